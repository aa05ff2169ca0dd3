// Start-up cost: the whole program, in a fresh process each time, from an empty writable
// folder through the application object's five stages (bundles, tables, Lua host,
// services, entry module) to the end of start-up, on the packaged sample content, with
// the virtual clock. The wall time is the measure (the work runs in the child).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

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

// One start-up in a child process: the program's singletons start fresh each time, as
// they do when the program starts. 0 when the start-up reached its end.
int StartUpOnce(const fs::path& data) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        zanmain::RunOptions options;
        options.contentDir = ZAN_PACKAGED_DIR;
        options.dataDir = data.string();
        options.frames = kStartupFrames;
        options.seed = 1;
        std::ostringstream out;
        const int code = zanmain::RunGame(options, out);
        const bool finished = code == 0 && out.str().find("start-up 100%") != std::string::npos;
        ::_exit(finished ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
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

}  // namespace

BENCHMARK_MAIN();
