#pragma once
// Command-line options of the zangame runner.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zanmain {

// The runner's per-user data folder name (paths.dataName) and the package of its
// plug-in class (bridge.package), unless --set gives others.
inline constexpr const char* kDataFolderName = "zangame";
inline constexpr const char* kPluginPackage = "org.zangame.game";

struct RunOptions {
    std::string contentDir = "content";       // the packaged, read-only data folder
    std::string dataDir;                      // the writable data folder ("" = per-user default)
    std::optional<long long> frames;          // stop after this many frames
    std::optional<double> seconds;            // stop after this much game time
    bool realtime = false;                    // pace frames by the wall clock at the target frame rate
    std::optional<uint64_t> seed;             // random seed (else from the clock, logged)
    std::string inputScript;                  // file of scripted pointer events
    std::string server;                       // game server "host[:port]"
    std::string contentServer;                // base address of the content server
    std::string logFile;                      // append the log to this file
    double frameInterval = 1.0 / 60.0;        // virtual clock step per frame
    std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
    bool help = false;
};

struct ParseResult {
    bool ok = true;
    std::string error;
    RunOptions options;
};

ParseResult ParseRunOptions(const std::vector<std::string>& args);
std::string RunOptionsHelp();

}  // namespace zanmain
