#pragma once
// How the parts that start the game (the hot-update launcher, the application object's
// start-up) say that the game cannot start: a reason logged as an error and handed to
// the reporter the host installed. The headless runner installs one that ends the run
// and exits with a failure code; without a reporter only the log tells.
//
//     StartupFailure::SetReporter([](const std::string& reason) { ... });
//     StartupFailure::Report("the bundle manifest cannot be opened");
//
// Main thread only; the reporter is process-wide.

#include <functional>
#include <string>

namespace ZanGame {

class StartupFailure {
public:
    using Reporter = std::function<void(const std::string& reason)>;
    // Installs the reporter (null removes it).
    static void SetReporter(Reporter reporter);
    // Logs "Start-up failed: " + reason and calls the reporter.
    static void Report(const std::string& reason);
};

}  // namespace ZanGame
