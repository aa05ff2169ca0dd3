#include "main/Runner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/App.h"
#include "app/GameSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/InputScript.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/core/Numeric.h"

namespace zanmain {

namespace {

void SeedRandom(const RunOptions& options) {
    if (options.seed) {
        engine::Random::InitState(*options.seed);
        engine::Log::Info("Random seed: {0}", *options.seed);
    } else {
        engine::Random::InitFromClock();
    }
}

std::unique_ptr<engine::Clock> MakeClock(const RunOptions& options) {
    if (options.realtime) return std::make_unique<engine::RealClock>();
    return std::make_unique<engine::VirtualClock>(options.frameInterval);
}

engine::DeviceSettings MakeSettings(const RunOptions& options) {
    engine::DeviceSettings settings;
    settings.Set("paths.content", options.contentDir);
    if (!options.dataDir.empty()) settings.Set("paths.data", options.dataDir);
    if (!options.server.empty()) settings.Set("net.server", options.server);
    if (!options.contentServer.empty()) settings.Set("net.contentServer", options.contentServer);
    if (!options.inputScript.empty()) settings.Set("input.script", options.inputScript);
    for (const auto& [key, value] : options.settings) settings.Set(key, value);
    return settings;
}

const char* StageName(ZanGame::ELoadMode mode) {
    switch (mode) {
        case ZanGame::ELoadMode::AssetBundle: return "asset bundles";
        case ZanGame::ELoadMode::Config: return "configuration tables";
        case ZanGame::ELoadMode::LuaMain: return "scripts";
    }
    return "?";
}

// Prints the start-up progress as the boot screen shows it (its whole percent), once per
// change of the shown text.
ZanGame::App::ProgressReporter ProgressPrinter(std::ostream& out) {
    return [&out, last = -1](float shown, ZanGame::ELoadMode mode) mutable {
        if (!(shown >= 0.0f && shown <= 1.0f)) return;
        const int percent = engine::TruncToInt(shown * 100.0f);
        if (percent == last) return;
        last = percent;
        char line[96];
        std::snprintf(line, sizeof line, "zangame: start-up %d%% (%.4f, %s)\n", percent, static_cast<double>(shown),
                      StageName(mode));
        out << line << std::flush;
    };
}

}  // namespace

int RunGame(const RunOptions& options, std::ostream& out) {
    if (!options.logFile.empty() && !engine::Log::OpenFile(options.logFile)) {
        out << "zangame: cannot open the log file " << options.logFile << "\n";
        return 2;
    }
    SeedRandom(options);

    engine::Engine::Reset(MakeClock(options));
    engine::Engine& engine = engine::Engine::Current();

    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(MakeSettings(options)));
    engine::DeviceServices& device = *engine::DeviceServices::Current();
    device.SetClock([&engine] { return engine.GetClock().WallNow(); });
    int saveHook = engine::Application::AddQuitHook([] {
        if (auto* services = engine::DeviceServices::Current()) services->Prefs().Save();
    });

    engine::RegisterAllEngineComponents();
    ZanGame::RegisterGameComponents();
    ZanGame::RegisterGameLuaExports();
    engine::AssetDatabase::Current().SetBuiltinFolder(device.Paths().BuiltinResourcesFolder());
    if (!ZanGame::RegisterGameShaders()) out << "zangame: the game's shader declarations are missing (see the log)\n";
    if (!engine::LoadProjectSettings(device.Paths().PackagedDataFolder())) {
        out << "zangame: no project settings in " << device.Paths().PackagedDataFolder()
            << " (is it a packaged data folder?)\n";
        engine::DeviceServices::Install(nullptr);
        return 2;
    }
    if (!options.inputScript.empty() && !engine::InputScriptPlayer::StartFile(options.inputScript)) {
        out << "zangame: cannot read the input script " << options.inputScript << "\n";
        engine::DeviceServices::Install(nullptr);
        return 2;
    }
    std::string startScene = engine::SceneManager::StartSceneName();
    if (startScene.empty() || !engine::SceneManager::LoadScene(startScene)) {
        out << "zangame: the packaged data folder names no loadable start scene\n";
        engine::DeviceServices::Install(nullptr);
        return 2;
    }

    out << "zangame: content " << device.Paths().PackagedDataFolder() << ", data " << device.Paths().WritableDataFolder()
        << ", start scene " << startScene << ", " << (options.realtime ? "real-time clock" : "virtual clock") << "\n";

    // The start scene's application object does the start-up; its progress is printed.
    ZanGame::App::SetProgressReporter(ProgressPrinter(out));
    engine::RunLimits limits;
    limits.maxFrames = options.frames;
    limits.maxSeconds = options.seconds;
    limits.realTime = options.realtime;
    engine::RunResult result = engine.Run(limits);

    double speed = result.wallSeconds > 0 ? result.unscaledSeconds / result.wallSeconds : 0.0;
    char summary[200];
    std::snprintf(summary, sizeof summary, "zangame: frames %lld, simulated %.3f s, wall %.3f s (%.1fx real time)\n",
                  result.frames, result.simulatedSeconds, result.wallSeconds, speed);
    out << "zangame: run ended by " << (result.quitRequested ? "quit" : "budget") << ", exit code "
        << result.exitCode << "\n"
        << summary;
    ZanGame::App::SetProgressReporter(nullptr);
    engine::Application::RemoveQuitHook(saveHook);
    engine::DeviceServices::Install(nullptr);
    engine::Log::CloseFile();
    return result.exitCode;
}

}  // namespace zanmain
