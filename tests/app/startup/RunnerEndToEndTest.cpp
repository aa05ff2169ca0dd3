// The runner on the sample content pack: it starts the start scene, whose launcher starts
// the application object, and prints the start-up progress as the boot screen shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "StartupTestSupport.h"
#include "main/RunOptions.h"
#include "main/Runner.h"

namespace {

namespace fs = std::filesystem;

// Keeps the lines that begin with the prefix and reads the number after it. std::stoi stops at the
// first character that is not a digit, so "zangame: start-up 40% (0.4000, asset bundles)" gives
// 40.
std::vector<int> PrintedPercents(const std::string& out) {
    std::vector<int> percents;
    std::istringstream lines(out);
    std::string line;
    const std::string prefix = "zangame: start-up ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        percents.push_back(std::stoi(line.substr(prefix.size())));
    }
    return percents;
}

// The fixture is used for its TearDown, which clears the global state that RunGame leaves. Boot is
// never called, so writable_ stays empty and the test removes its own scratch folder.
class RunnerEndToEnd : public startuptest::StartupTest {};

TEST_F(RunnerEndToEnd, TheSamplePackStartsUpThroughAllStagesAndPrintsItsProgress) {
    const fs::path scratch = startuptest::Scratch() / "e2e";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    zanmain::RunOptions options;
    options.contentDir = std::string(ZAN_BINARY_DIR) + "/packaged";
    options.dataDir = (scratch / "data").string();
    options.logFile = (scratch / "run.log").string();
    options.frames = 300;
    options.seed = 7;
    std::ostringstream out;
    const int code = zanmain::RunGame(options, out);
    EXPECT_EQ(code, 0) << out.str();

    const std::string printed = out.str();
    const std::vector<int> percents = PrintedPercents(printed);
    ASSERT_FALSE(percents.empty()) << printed;
    // The rise is strict although one table adds only 30 / 36, about 0.83 of a percent, so a
    // progress step that leaves the whole percent unchanged must not print a line.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]) << printed;
    EXPECT_EQ(percents.back(), 100);
    for (const char* stage : {"40% (0.4000, asset bundles)", "70% (0.7000, configuration tables)",
                              "100% (1.0000, scripts)"}) {
        EXPECT_NE(printed.find(stage), std::string::npos) << stage << "\n" << printed;
    }
    EXPECT_NE(printed.find("frames 300"), std::string::npos);

    const std::string log = startuptest::ReadFile(scratch / "run.log");
    for (const char* line : {"App: start-up stage 1", "App: start-up stage 2", "App: start-up stage 3",
                             "App: start-up stage 4", "App: start-up stage 5", "Main: started", "品质0",
                             "App: start-up done"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // A missing table is logged as a warning, so this also requires the sample pack to hold a file
    // for each table that start-up loads.
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Warning]"), std::string::npos) << log;
    fs::remove_all(scratch);
}

}  // namespace
