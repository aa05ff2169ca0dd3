/*
 * Logs a start-up failure, then passes the reason to the one installed reporter.
 */
#include "base/StartupFailure.h"

#include <utility>

#include "engine/core/Log.h"

namespace ZanGame {

namespace {

StartupFailure::Reporter& Installed() {
    // Built on first use, so a reporter can be installed during static initialisation elsewhere.
    static StartupFailure::Reporter reporter;
    return reporter;
}

}  // namespace

void StartupFailure::SetReporter(Reporter reporter) { Installed() = std::move(reporter); }

void StartupFailure::Report(const std::string& reason) {
    engine::Log::Error("Start-up failed: {0}", reason);
    // A copy: the reporter may remove itself.
    if (Reporter reporter = Installed()) reporter(reason);
}

}  // namespace ZanGame
