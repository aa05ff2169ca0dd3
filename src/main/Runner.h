#pragma once
// The zangame run: sets up the log, the random seed, the engine clock and the
// device services from the options, runs the frame loop and reports a summary.

#include <iosfwd>

#include "main/RunOptions.h"

namespace zanmain {

// The exit code of a run whose start-up failed (the launcher or the application
// object could not start the game): the run ends at once and `out` gets the line
// "zangame: start-up failed: <reason>". 2 stands for bad options and set-up errors.
inline constexpr int kStartupFailedExitCode = 3;

// Runs the game with the given options, writing progress and the summary to `out`.
// Returns the process exit code.
int RunGame(const RunOptions& options, std::ostream& out);

}  // namespace zanmain
