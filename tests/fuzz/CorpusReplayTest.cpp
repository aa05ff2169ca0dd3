// Replays every seed corpus of the fuzz targets through their entry points, so the
// sanitizer build checks each kept input without a fuzzing run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace zanfuzz {
// Test names and messages show the target's name.
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }
}  // namespace zanfuzz

namespace {

namespace fs = std::filesystem;

fs::path Corpus(const char* target) { return fs::path(ZAN_SOURCE_DIR) / "tests/fuzz/corpus" / target; }

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplayTest : public ::testing::TestWithParam<zanfuzz::Target> {};

TEST_P(CorpusReplayTest, EveryKeptInputPassesTheTarget) {
    const zanfuzz::Target& target = GetParam();
    const fs::path folder = Corpus(target.name);
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int inputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::vector<std::uint8_t> bytes = Bytes(entry.path());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
        ++inputs;
    }
    EXPECT_GE(inputs, 3) << "a seed corpus keeps a few inputs";
    // The empty input too.
    EXPECT_EQ(target.entry(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(zanfuzz::Targets().begin(), zanfuzz::Targets().end()),
                         [](const ::testing::TestParamInfo<zanfuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
