/*
 * Checks how values become text and how log lines are captured. Format replaces numbered
 * placeholders, using the EnumTraits specialization below to print enum names, and logging accepts
 * the same placeholders. The log test writes from several threads into one capture and reads it
 * after they have joined.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace {

enum class Fruit { Apple = 1, Pear = 2 };

}  // namespace

// The specialization has to be visible before Format is first used with Fruit, so it stands ahead
// of the tests.
template <>
struct engine::EnumTraits<Fruit> {
    static constexpr bool known = true;
    static std::span<const EnumEntry> Entries() {
        // The array is static because the returned span does not own its entries.
        static const EnumEntry entries[] = {{1, "Apple"}, {2, "Pear"}};
        return entries;
    }
};

namespace {

TEST(Text, FormatsPlaceholdersAndValues) {
    struct Case {
        std::string got;
        std::string want;
    };
    // Indexes may repeat or come in any order: "{1}{0}{1}" with 1 and 2 gives "212". A placeholder
    // without an argument stays as written, and an enum value without a name prints as its number.
    const Case cases[] = {
        {engine::Format("a {0} b {1}", 3, "x"), "a 3 b x"},
        {engine::Format("{1}{0}{1}", 1, 2), "212"},
        {engine::Format("{2} kept", 1), "{2} kept"},
        {engine::Format("{{0}} {0}", 7), "{0} 7"},
        {engine::Format("{0}", true), "True"},
        {engine::Format("{0}", false), "False"},
        {engine::Format("{0}", 0.1f), "0.1"},
        {engine::Format("{0}", 1.0f / 3.0f), "0.33333334"},
        {engine::Format("{0}", -2.5), "-2.5"},
        {engine::Format("{0}", Fruit::Pear), "Pear"},
        {engine::Format("{0}", static_cast<Fruit>(9)), "9"},
        {engine::Format("{0}", -1234567890123LL), "-1234567890123"},
        {engine::Format("名字 {0}", "龙"), "名字 龙"},
        {engine::Format("unterminated {0", 1), "unterminated {0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Text, FloatsIgnoreTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the returned string.
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(engine::ToText(1.5f), "1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Log, CapturesWholeLinesFromManyThreads) {
    engine::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) engine::Log::Info("thread {0} line {1}", t, i);
        });
    }
    for (auto& th : threads) th.join();
    engine::Log::Warning("警告 {0}", 1);
    auto lines = capture.Lines();
    // Four threads write 100 lines each, and the warning makes 401.
    ASSERT_EQ(lines.size(), 401u);
    EXPECT_TRUE(capture.Contains("警告 1", engine::LogLevel::Warning));
    EXPECT_FALSE(capture.Contains("警告 1", engine::LogLevel::Error));
    EXPECT_EQ(capture.Count(engine::LogLevel::Info), 400u);
}

}  // namespace
