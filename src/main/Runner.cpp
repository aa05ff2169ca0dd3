#include "main/Runner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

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
    engine::AssetDatabase::Current().SetBuiltinFolder(device.Paths().BuiltinResourcesFolder());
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
    engine::Application::RemoveQuitHook(saveHook);
    engine::DeviceServices::Install(nullptr);
    engine::Log::CloseFile();
    return result.exitCode;
}

}  // namespace zanmain
