#include "main/Runner.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameSetup.h"
#include "app/launcher/UpdateLauncher.h"
#include "base/StartupFailure.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkWait.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/InputScript.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/core/Numeric.h"
#include "net/LoginPlatform.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetManager.h"
#include "scripting/ScriptService.h"

namespace zanmain {

namespace {

constexpr const char* kNetworkWaitSetting = "run.networkWait";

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
    // The runner's own names; --set may replace them.
    settings.Set("paths.dataName", kDataFolderName);
    settings.Set("bridge.package", kPluginPackage);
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

// What the scripts' combat proxy holds when the application object shuts down (the Lua
// host closes right after): its one-line summary when a run reported anything.
struct CombatRecord {
    bool watching = false;
    std::string summary;
};

constexpr const char* kCombatSummaryChunk = R"(
local proxy = rawget(_G, "CombatDataProxy")
if type(proxy) ~= "table" or type(proxy.instance) ~= "table" then return nil end
if (proxy.instance.total or 0) == 0 then return nil end
return proxy.instance:Summary()
)";

void WatchCombat(CombatRecord& record) {
    ZanGame::App* app = ZanGame::App::Instance.Get();
    if (record.watching || app == nullptr) return;
    record.watching = true;
    app->OnShutdown.Add([&record] {
        std::shared_ptr<ZanGame::ScriptService> lua = ZanGame::ScriptService::Current();
        if (!lua) return;
        std::vector<engine::LuaValue> results = lua->DoString(kCombatSummaryChunk, "combat summary");
        if (!results.empty() && results.front().Type() == engine::LuaType::String) {
            record.summary = results.front().AsString();
        }
    });
}

std::string CombatSummary(const CombatRecord& record) {
    if (record.summary.empty()) return "zangame: combat: no run reported to the scripts\n";
    return "zangame: combat: " + record.summary + "\n";
}

// Lets a fraction in [0, 1] through once per whole percent: the printers below write a
// line only when the shown percent changes.
class PercentGate {
public:
    // The whole percent of `fraction` when it is new, else -1 (also for values outside [0, 1]).
    int Pass(float fraction) {
        if (!(fraction >= 0.0f && fraction <= 1.0f)) return -1;
        const int percent = engine::TruncToInt(fraction * 100.0f);
        if (percent == last_) return -1;
        last_ = percent;
        return percent;
    }

private:
    int last_ = -1;
};

// Prints the start-up progress as the boot screen shows it (its whole percent), once per
// change of the shown text.
ZanGame::App::ProgressReporter ProgressPrinter(std::ostream& out, CombatRecord& combat) {
    return [&out, &combat, gate = PercentGate()](float shown, ZanGame::ELoadMode mode) mutable {
        WatchCombat(combat);
        const int percent = gate.Pass(shown);
        if (percent < 0) return;
        char line[96];
        std::snprintf(line, sizeof line, "zangame: start-up %d%% (%.4f, %s)\n", percent, static_cast<double>(shown),
                      StageName(mode));
        out << line << std::flush;
    };
}

// Prints the hot-update download as the launcher's bar is given it (bytes and fraction),
// once per change of the whole percent, and the outcome of each check.
ZanGame::UpdateLauncher::ProgressReporter DownloadPrinter(std::ostream& out) {
    return [&out, gate = PercentGate()](std::uint64_t done, std::uint64_t total, float fraction) mutable {
        if (gate.Pass(fraction) < 0) return;
        char line[128];
        std::snprintf(line, sizeof line, "zangame: hot update %llu/%llu bytes (%.4f)\n",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                      static_cast<double>(fraction));
        out << line << std::flush;
    };
}

ZanGame::UpdateLauncher::OutcomeReporter OutcomePrinter(std::ostream& out) {
    return [&out](EUpgradeResult result) {
        out << "zangame: hot update check ended: " << engine::ToText(result) << " at frame "
            << engine::Time::FrameCount() << "\n"
            << std::flush;
    };
}

// The frame pacing of the virtual clock: at the end of every frame, wait (wall time, at
// most `bound`) for the network work the game is waiting for (web requests in transfer,
// replies the game server owes), so that a server that answers promptly is heard after
// the same number of frames on any machine. Work that outlasts a whole bound is not
// waited for again (engine::NetworkWait), so a silent server still times out on the
// game's clock.
void PaceByNetwork(engine::Engine& engine, std::chrono::milliseconds bound) {
    if (bound.count() <= 0) return;
    engine.AddHook(
        engine::FramePhase::Cleanup, [bound] { engine::NetworkWait::WaitForPending(bound); },
        std::numeric_limits<int>::max());
}

// The setting "run.networkWait" (seconds, 0 = no waiting) as a wall-time bound.
std::chrono::milliseconds NetworkWaitBound(const engine::DeviceSettings& settings) {
    constexpr double kDefaultSeconds = 1.0;
    double seconds = settings.GetDouble(kNetworkWaitSetting, kDefaultSeconds);
    if (!(seconds >= 0.0 && seconds <= 3600.0)) {
        engine::Log::Warning("the setting {0} must be between 0 and 3600 seconds; {1} is used", kNetworkWaitSetting,
                             kDefaultSeconds);
        seconds = kDefaultSeconds;
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

// Prints the frame in which the game-server authentication was accepted, once.
void WatchLogin(engine::Engine& engine, std::ostream& out) {
    // The hook is copied when the hooks run: the flag lives outside it.
    engine.AddHook(engine::FramePhase::Cleanup, [&out, printed = std::make_shared<bool>(false)] {
        if (*printed || !ZanGame::LoginPlatform::IsAuthenticated()) return;
        *printed = true;
        out << "zangame: logged in at frame " << engine::Time::FrameCount() << "\n" << std::flush;
    });
}

const char* AccountKind(ZanGame::PlatformType type) {
    switch (type) {
        case ZanGame::PlatformType::Local: return "guest";
        case ZanGame::PlatformType::Facebook: return "facebook";
        case ZanGame::PlatformType::Google: return "google";
    }
    return "?";
}

// The login outcome as the network manager and the login component hold it at the end of
// the run (the session masked as the log masks it). The connection itself has been closed
// by then with the scene.
std::string LoginSummary() {
    if (!ZanGame::NetManager::HasInstance()) return "zangame: login not attempted (no network manager)\n";
    const ZanGame::NetManager& net = *ZanGame::NetManager::Instance();
    const std::string server = net.serverIpOrHostName() + ":" + std::to_string(net.serverGamePort);
    if (net.ConnectAttempts() == 0) return "zangame: login not attempted, server " + server + "\n";
    const bool accepted = ZanGame::LoginPlatform::IsAuthenticated();
    std::string line = std::string("zangame: login ") + (accepted ? "succeeded" : "failed") + ", account " +
                       AccountKind(ZanGame::LoginPlatform::mPlatformType) + ", user id " +
                       std::to_string(ZanGame::LoginPlatform::mUserId) + ", server " + server + ", session " +
                       ZanGame::netlog::MaskSession(net.GatewaySession()) + ", ping ";
    if (net.LastPingLagMs() >= 0) {
        line += "lag " + std::to_string(net.LastPingLagMs()) + " ms";
    } else {
        line += net.IsPinging() ? "unanswered" : "off";
    }
    return line + "\n";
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
    CombatRecord combat;
    ZanGame::App::SetProgressReporter(ProgressPrinter(out, combat));
    if (!device.Settings().Get("net.contentServer").empty()) {
        ZanGame::UpdateLauncher::SetProgressReporter(DownloadPrinter(out));
        ZanGame::UpdateLauncher::SetOutcomeReporter(OutcomePrinter(out));
    }
    if (!options.realtime) PaceByNetwork(engine, NetworkWaitBound(device.Settings()));
    WatchLogin(engine, out);
    // A start-up that fails ends the run at once; the failure decides the exit code.
    std::string startupFailure;
    ZanGame::StartupFailure::SetReporter([&startupFailure](const std::string& reason) {
        if (startupFailure.empty()) startupFailure = reason;
        engine::Application::Quit(kStartupFailedExitCode);
    });
    engine::RunLimits limits;
    limits.maxFrames = options.frames;
    limits.maxSeconds = options.seconds;
    limits.realTime = options.realtime;
    engine::RunResult result = engine.Run(limits);

    double speed = result.wallSeconds > 0 ? result.unscaledSeconds / result.wallSeconds : 0.0;
    char summary[200];
    std::snprintf(summary, sizeof summary, "zangame: frames %lld, simulated %.3f s, wall %.3f s (%.1fx real time)\n",
                  result.frames, result.simulatedSeconds, result.wallSeconds, speed);
    if (!startupFailure.empty()) out << "zangame: start-up failed: " << startupFailure << "\n";
    out << "zangame: run ended by " << (result.quitRequested ? "quit" : "budget") << ", exit code "
        << result.exitCode << "\n"
        << summary << LoginSummary() << CombatSummary(combat);
    ZanGame::StartupFailure::SetReporter(nullptr);
    ZanGame::App::SetProgressReporter(nullptr);
    ZanGame::UpdateLauncher::SetProgressReporter(nullptr);
    ZanGame::UpdateLauncher::SetOutcomeReporter(nullptr);
    engine::Application::RemoveQuitHook(saveHook);
    engine::DeviceServices::Install(nullptr);
    engine::Log::CloseFile();
    return startupFailure.empty() ? result.exitCode : kStartupFailedExitCode;
}

}  // namespace zanmain
