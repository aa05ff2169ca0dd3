#pragma once
// GameplayService: the combat host. The scripts start a run with its start data and end
// it; in between the host owns the run's EntityWorld, steps it in fixed steps from the
// frame loop (fixedTime, 0.02 s by default) and every engine fixed step, holds the state
// that gameplay parts read (the bike's status, the rider team, the level records, the
// effect-road flag, the pause flag, the start data) and the combat proxy through which
// the run's counters reach the scripts.
//
//     GameplayService* host = GameplayService::Instance();
//     host->Start(data);            // HUD, proxy, world, bike and road, status Start
//     ...                           // Update/FixedUpdate/LateUpdate from the service manager
//     host->End();                  // world torn down, pool emptied, time scale reset
//
// Behaviour worth knowing:
// - A run for a level without a MapInfo record is refused (logged) before anything is built.
// - Without a script proxy a logging stand-in takes its place, so every report still goes out.
// - End called while the host is stepping the world (from a system, or from the scripts
//   through a callback) takes effect when that step returns; stepping stops at once.
// - End also resets the time scale, gives the HUD back to the pool and forgets the HUD
//   view. Work that belongs to a run checks its RunToken after every wait.
// - A fixedTime below 0.001 s (or not finite) written by the scripts is refused (logged).
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/IGameService.h"
#include "base/Singleton.h"
#include "assets/GameplayDataInfo.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "entity/ICombatProxy.h"

namespace engine {
class LuaVm;
}

namespace ZanGame {

class EntityWorld;
class IUtilitiesGather;
class StatusComponent;
struct MapInfo;
struct MapRoadInfo;

// Identifies one run; work started for a run does nothing once another has begun or the
// run has ended.
struct RunToken {
    std::uint64_t id = 0;
    bool operator==(const RunToken&) const = default;
};

class GameplayService : public Singleton<GameplayService>, public IGameService {
public:
    static constexpr std::string_view NAME = "GameplayService";
    static constexpr std::string_view COMBAT_PROXY_MODULE = "Client/Combat/CombatDataProxy";
    static constexpr std::string_view COMBAT_PROXY_PATH = "CombatDataProxy.instance";
    // The shortest world step the scripts may set, in seconds.
    static constexpr float MIN_FIXED_TIME = 0.001f;

    GameplayService();
    ~GameplayService() override;

    // ---- IGameService ----
    std::string_view name() const override { return NAME; }
    bool Initialize() override { return true; }
    // While a run is inited, started and not paused: the scaled frame time joins the
    // accumulator, and every whole step (strictly more than fixedTime) runs a world step.
    void Update() override;
    // The same conditions: one fixed step of the world with the engine's fixed step.
    void FixedUpdate() override;
    void LateUpdate() override;
    // Ends the run.
    void Shutdown() override { End(); }
    void OnAppPause(bool) override {}

    // ---- script-facing ----
    void Start(const GameplayDataInfo& data);
    // The id-based Start and LoadingCombatResource, PauseGame and ResumeGame stay callable
    // from the scripts and do nothing: runs start from GameplayDataInfo, and pausing goes
    // through `paused`. The id-based load reports neither progress nor completion.
    void Start(int id, bool isEffectRoad) {
        (void)id;
        (void)isEffectRoad;
    }
    void End();
    // Clears `started`: the world stays but is not stepped.
    void StopGameplay() { started = false; }
    // One world step of that many milliseconds when a world exists, whatever
    // `started` and `paused` say.
    void FrameUpdate(int frameDuration);
    // A new world, stored and initialised.
    void CreateWorld();
    // Once per run: the bike, the sky and road, the start time, game status Start.
    void StartGameplay(int id);
    // The level's records into mapInfo and mapRoadInfo, then the run's resources load.
    void LoadingCombatResource(const GameplayDataInfo& data, std::function<void()> complete,
                               std::function<void(float)> progress);
    void LoadingCombatResource(int id, std::function<void()> complete, std::function<void(float)> progress) {
        (void)id;
        (void)complete;
        (void)progress;
    }
    void PauseGame() {}
    void ResumeGame() {}

    // The current world's registry, or null without a world.
    std::shared_ptr<IUtilitiesGather> utilitiesGather() const;
    // Real seconds since the run's gameplay started.
    float CurrentGamePlayTime() const;

    // The script-side fixedTime setter: false (logged, unchanged) below MIN_FIXED_TIME
    // or not finite.
    bool SetFixedTime(float seconds);

    // ---- runs ----
    RunToken CurrentRunToken() const { return RunToken{runId_}; }
    // The token's run is the one inited now.
    bool IsCurrentRun(RunToken token) const { return inited && token.id != 0 && token.id == runId_; }
    // True while a WorldCallScope is open (the host is stepping the world, or starting a run).
    bool IsStepping() const { return stepping_ > 0; }

    // Where the host finds the Lua VM for the combat proxy (the script service's by
    // default; tests give their own). Null restores the default.
    static void SetScriptVmSource(std::function<engine::LuaVm*()> source);

    // ---- state (read by gameplay parts; `S` fields are writable from the scripts) ----
    float accumulativeTime = 0.0f;  // frame time not yet stepped, seconds
    float fixedTime = 0.02f;        // S: one world step, seconds
    bool started = false;
    bool paused = false;            // S: no world step of any kind while set
    int frameTime = 0;              // milliseconds stepped in this run
    bool inited = false;            // a run exists
    std::shared_ptr<StatusComponent> mainCharacter;
    std::vector<std::shared_ptr<StatusComponent>> characterTeam;
    int frameId = 0;  // world steps in this run
    std::shared_ptr<EntityWorld> world;
    std::shared_ptr<MapInfo> mapInfo;
    std::shared_ptr<MapRoadInfo> mapRoadInfo;
    bool isSpawnComplete = false;  // S: for the scripts only
    std::shared_ptr<ICombatProxy> combatProxy;
    bool isEffectRoad = false;  // S
    float gameCurrentTime = 0.0f;
    GameplayDataInfo gameplayDataInfo;

    // The HUD instance taken from the pool for this run, or null.
    engine::SceneObject* hudObject() const { return hud_.Get(); }

    // Held while the host steps the world, and by code outside a step that calls into
    // the run's parts (the run's start, the delayed opening): an End asked for meanwhile
    // runs when the outermost scope closes.
    class WorldCallScope {
    public:
        explicit WorldCallScope(GameplayService& host);
        ~WorldCallScope();
        WorldCallScope(const WorldCallScope&) = delete;
        WorldCallScope& operator=(const WorldCallScope&) = delete;

    private:
        GameplayService& host_;
    };

private:
    void BindHud();
    void BindCombatProxy();
    void EndNow();

    engine::Handle<engine::SceneObject> hud_;
    std::uint64_t runId_ = 0;
    int stepping_ = 0;
    bool endPending_ = false;
    bool warnedFixedTime_ = false;
};

}  // namespace ZanGame
