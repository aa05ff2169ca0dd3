/*
 * Checks the command-line parser in three ways: a full set of options with their values, single
 * faulty options that must give an error text, and the defaults when nothing is passed.
 */
#include <gtest/gtest.h>

#include "main/RunOptions.h"

namespace {

using zanmain::ParseRunOptions;

// The seed is the largest 64-bit unsigned value, so parsing through a signed or floating type
// would show. The setting splits at its first equals sign only, leaving Test=1 as the value.
TEST(RunOptions, ReadsEveryOption) {
    auto r = ParseRunOptions({"--content", "c", "--data", "d", "--frames", "120", "--seconds", "2.5",
                              "--realtime", "--seed", "18446744073709551615", "--input", "in.txt",
                              "--server", "localhost:30000", "--content-server", "http://127.0.0.1:8080",
                              "--log", "run.log", "--set", "device.model=Test=1", "--frame-interval", "0.02"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_TRUE(o.realtime);
    EXPECT_EQ(*o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.inputScript, "in.txt");
    EXPECT_EQ(o.server, "localhost:30000");
    EXPECT_EQ(o.contentServer, "http://127.0.0.1:8080");
    EXPECT_EQ(o.logFile, "run.log");
    ASSERT_EQ(o.settings.size(), 1u);
    EXPECT_EQ(o.settings[0].first, "device.model");
    EXPECT_EQ(o.settings[0].second, "Test=1");
    EXPECT_DOUBLE_EQ(o.frameInterval, 0.02);
}

// The cases cover a missing value, negative, fractional, non-numeric and infinite numbers, a
// setting without a name or equals sign, a zero interval and an unknown option.
TEST(RunOptions, RejectsBadInput) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},          {"--frames", "-1"},      {"--frames", "1.5"}, {"--seconds", "x"},
        {"--seconds", "inf"},  {"--seed", "-3"},        {"--set", "novalue"}, {"--set", "=v"},
        {"--frame-interval", "0"}, {"--bogus"},
    };
    for (const auto& args : bad) {
        auto r = ParseRunOptions(args);
        EXPECT_FALSE(r.ok) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(RunOptions, DefaultsWithoutArguments) {
    auto r = ParseRunOptions({});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.options.contentDir, "content");
    // Frames and seed stay unset, which callers can tell apart from an explicit zero.
    EXPECT_FALSE(r.options.frames.has_value());
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_FALSE(r.options.help);
    EXPECT_TRUE(ParseRunOptions({"--help"}).options.help);
}

}  // namespace
