// Start-up cost: the whole program from an empty writable folder through the application
// object's five stages (bundles, tables, Lua host, services, entry module) to the end of
// start-up, on the packaged sample content, with the virtual clock.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "main/RunOptions.h"
#include "main/Runner.h"

namespace {

namespace fs = std::filesystem;

// One frame per bundle and per table, then the script stage fills its share over one
// second of frames: 150 frames at 60 per second see the start-up through with a margin.
constexpr long long kStartupFrames = 150;

void BM_StartUp(benchmark::State& state) {
    engine::Log::SetStderr(getenv("BENCH_LOG") != nullptr);
    const fs::path data = fs::temp_directory_path() / "zangame-bench-startup";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(data, ec);
        zanmain::RunOptions options;
        options.contentDir = ZAN_PACKAGED_DIR;
        options.dataDir = data.string();
        options.frames = kStartupFrames;
        options.seed = 1;
        std::ostringstream out;
        state.ResumeTiming();
        const int code = zanmain::RunGame(options, out);
        if (code != 0 || out.str().find("start-up 100%") == std::string::npos) {
            state.SkipWithError(("start-up did not finish: " + out.str().substr(out.str().size() > 400 ? out.str().size() - 400 : 0)).c_str());
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
