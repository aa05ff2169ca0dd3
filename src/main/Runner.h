#pragma once
// The zangame run: sets up the log, the random seed, the engine clock and the
// device services from the options, runs the frame loop and reports a summary.

#include <iosfwd>

#include "main/RunOptions.h"

namespace zanmain {

// Runs the game with the given options, writing progress and the summary to `out`.
// Returns the process exit code.
int RunGame(const RunOptions& options, std::ostream& out);

}  // namespace zanmain
