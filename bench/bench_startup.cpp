// Start-up cost: the whole program, in a fresh process each time, from an empty writable
// folder through the application object's five stages (bundles, tables, Lua host,
// services, entry module) to the end of start-up, on the packaged sample content, with
// the virtual clock. The wall time is the measure (the work runs in the child).
//
// The idle frame of the sample run: the CPU time of a run that goes on for many frames
// past the start-up, less that of a run that stops at its end, per extra frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "main/RunOptions.h"
#include "main/Runner.h"

namespace {

namespace fs = std::filesystem;

// One frame per bundle and per table, then the script stage fills its share over one
// second of frames: 150 frames at 60 per second see the start-up through with a margin.
constexpr long long kStartupFrames = 150;

// Frames after the start-up whose cost is the idle frame's.
constexpr long long kIdleFrames = 6000;

// One start-up in a child process: the program's singletons start fresh each time, as
// they do when the program starts. 0 when the start-up reached its end; the child's CPU
// time (user and system) in `cpuSeconds` when asked for.
int StartUpOnce(const fs::path& data, long long frames = kStartupFrames, double* cpuSeconds = nullptr) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        zanmain::RunOptions options;
        options.contentDir = ZAN_PACKAGED_DIR;
        options.dataDir = data.string();
        options.frames = frames;
        options.seed = 1;
        std::ostringstream out;
        const int code = zanmain::RunGame(options, out);
        const bool finished = code == 0 && out.str().find("start-up 100%") != std::string::npos;
        ::_exit(finished ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return -1;
    if (cpuSeconds) {
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartUp(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const fs::path data = fs::temp_directory_path() / "zangame-bench-startup";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(data, ec);
        state.ResumeTiming();
        if (StartUpOnce(data) != 0) {
            state.SkipWithError("start-up did not finish");
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleFrameOfTheSampleRun(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const fs::path data = fs::temp_directory_path() / "zangame-bench-idle";
    for (auto _ : state) {
        std::error_code ec;
        double shortRun = 0.0;
        double longRun = 0.0;
        fs::remove_all(data, ec);
        const int a = StartUpOnce(data, kStartupFrames, &shortRun);
        fs::remove_all(data, ec);
        const int b = StartUpOnce(data, kStartupFrames + kIdleFrames, &longRun);
        if (a != 0 || b != 0) {
            state.SkipWithError("the sample run did not finish its start-up");
            break;
        }
        state.SetIterationTime(std::max(0.0, longRun - shortRun) / static_cast<double>(kIdleFrames));
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
// CPU time per frame; measured on the code before this work: about two thirds of it in
// dynamic_cast scans.
BENCHMARK(BM_IdleFrameOfTheSampleRun)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
