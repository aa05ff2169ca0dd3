/*
 * Hosts one combat run at a time. Start checks the level, binds the HUD and the script proxy,
 * builds the world and spawns into it; the update methods then turn frame time into millisecond
 * steps. Calls that step or fill the world sit in a WorldCallScope, whose counter makes an End
 * from inside a step wait until the outermost scope closes before EndNow tears things down. Each
 * accepted start and each end takes a fresh run id, so delayed work holding an older token stops
 * by itself.
 */
#include "entity/GameplayService.h"

#include <cmath>
#include <exception>

#include "base/TimeService.h"
#include "assets/AssetHost.h"
#include "assets/GameLoaderUtility.h"
#include "assets/GameLoadingService.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsMap.h"
#include "engine/core/Log.h"
#include "engine/core/Numeric.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaVm.h"
#include "entity/CombatLinks.h"
#include "entity/EntityLuaExports.h"
#include "entity/EntityWorld.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IMapRoadUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "scripting/ScriptService.h"

namespace ZanGame {

namespace {

// Run ids are unique for the whole process (a host made again does not reuse them).
std::uint64_t& LastRunId() {
    static std::uint64_t id = 0;
    return id;
}

std::function<engine::LuaVm*()>& VmSource() {
    static std::function<engine::LuaVm*()> source;
    return source;
}

engine::LuaVm* CurrentVm() {
    // A source that has been set decides alone: if it returns null, ScriptService is not asked and
    // the run gets the logging proxy.
    if (VmSource()) return VmSource()();
    std::shared_ptr<ScriptService> lua = ScriptService::Current();
    return lua ? lua->Env() : nullptr;
}

// Milliseconds of a step given in seconds: × 1000 in single precision, truncated.
int StepMilliseconds(float seconds) {
    // Single precision matters: 0.02f is slightly below 0.02, and in double its product 19.9999996
    // would truncate to 19, while the float product rounds to 20.
    const float ms = seconds * 1000.0f;
    return engine::TruncToInt(ms);
}

// The delayed opening of a run: the rig's main camera stays off for 0.5 s of game time,
// then it comes on, the loading screen hears that the game started and the rider's HP
// display is refreshed. Nothing happens once the run has ended or another has begun.
engine::Routine DelayedOpening(RunToken token) {
    {
        GameplayService* host = GameplayService::Instance();
        if (host == nullptr || !host->IsCurrentRun(token)) co_return;
        // This scope closes before the wait below. Held across it, it would keep stepping_ above
        // zero and put off an End for the whole 0.5 s.
        GameplayService::WorldCallScope scope(*host);
        if (auto gather = host->utilitiesGather()) {
            if (const auto& camera = gather->CameraUtility()) camera->SetMainCameraEnabled(false);
        }
    }
    co_await engine::WaitForSeconds(0.5f);
    GameplayService* host = GameplayService::HasInstance() ? GameplayService::Instance() : nullptr;
    if (host == nullptr || !host->IsCurrentRun(token)) co_return;
    GameplayService::WorldCallScope scope(*host);
    std::shared_ptr<IUtilitiesGather> gather = host->utilitiesGather();
    if (gather) {
        if (const auto& camera = gather->CameraUtility()) camera->SetMainCameraEnabled(true);
    }
    if (GameLoadingService* loading = GameLoadingService::Instance()) loading->NotifyLoadedGameStart();
    if (!host->IsCurrentRun(token)) co_return;
    gather = host->utilitiesGather();
    if (gather) {
        if (const auto& status = gather->StatusUtility()) status->UpdateCharacterHp(host->mainCharacter);
    }
}

}  // namespace

GameplayService::WorldCallScope::WorldCallScope(GameplayService& host) : host_(host) { ++host_.stepping_; }

GameplayService::WorldCallScope::~WorldCallScope() {
    // Only the outermost scope ends the run. StartGameplay's scope inside Start's takes the
    // counter from 2 to 1 and nothing happens; Start's own takes it to 0 and runs a pending
    // EndNow.
    if (--host_.stepping_ == 0 && host_.endPending_) host_.EndNow();
}

GameplayService::GameplayService() {
    // The loading screen's combat step goes through the host, so the level records are
    // known to it before the run starts.
    GameLoadingService::SetCombatLoader([](const GameplayDataInfo& data, GameLoadingService::Callback complete) {
        GameplayService::Instance()->LoadingCombatResource(data, std::move(complete), nullptr);
    });
    // The scripts see the host's classes in every VM made from now on.
    RegisterEntityLuaExports();
}

GameplayService::~GameplayService() {
    GameLoadingService::SetCombatLoader(nullptr);
}

void GameplayService::SetScriptVmSource(std::function<engine::LuaVm*()> source) { VmSource() = std::move(source); }

void GameplayService::Update() {
    if (!inited || !started || paused) return;
    accumulativeTime += engine::Time::DeltaTime();
    // Written as a negation so that NaN is caught too. It also keeps a zero divisor out of the
    // division below. The error is logged once until SetFixedTime accepts a value.
    if (!(fixedTime >= MIN_FIXED_TIME)) {
        if (!warnedFixedTime_) engine::Log::Error("GameplayService: fixedTime {0} is too short; the world is not stepped", fixedTime);
        warnedFixedTime_ = true;
        return;
    }
    if (!(accumulativeTime > fixedTime)) return;
    // With fixedTime 0.02 and 0.05 s gathered this gives 2 steps of 20 ms, and about 0.01 s stays
    // for the next frame.
    const int steps = engine::FloorToInt(accumulativeTime / fixedTime);
    WorldCallScope scope(*this);
    // An End during a step sets endPending_, which drops the remaining steps; the scope then ends
    // the run on leaving.
    for (int i = 0; i < steps && !endPending_; ++i) {
        std::shared_ptr<EntityWorld> w = world;
        if (!w) break;
        const int ms = StepMilliseconds(fixedTime);
        w->Update(ms);
        ++frameId;
        frameTime += ms;
        accumulativeTime -= fixedTime;
    }
}

void GameplayService::FixedUpdate() {
    if (!inited || !started || paused || !world) return;
    std::shared_ptr<EntityWorld> w = world;
    WorldCallScope scope(*this);
    w->FixedUpdate(StepMilliseconds(engine::Time::FixedDeltaTime()));
}

void GameplayService::LateUpdate() {
    if (!inited || !started || paused || !world) return;
    std::shared_ptr<EntityWorld> w = world;
    WorldCallScope scope(*this);
    w->LateUpdate(StepMilliseconds(engine::Time::DeltaTime()));
}

// A single step on request: it ignores started and paused, and does not touch frameId, frameTime
// or the accumulated time.
void GameplayService::FrameUpdate(int frameDuration) {
    std::shared_ptr<EntityWorld> w = world;
    if (!w) return;
    WorldCallScope scope(*this);
    w->Update(frameDuration);
}

bool GameplayService::SetFixedTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < MIN_FIXED_TIME) {
        engine::Log::Error("GameplayService.fixedTime: {0} refused (at least {1} s)", seconds, MIN_FIXED_TIME);
        return false;
    }
    fixedTime = seconds;
    warnedFixedTime_ = false;
    return true;
}

void GameplayService::Start(const GameplayDataInfo& data) {
    if (inited) {
        if (endPending_) engine::Log::Warning("GameplayService.Start: the run that is ending is still stepping; not started");
        return;
    }
    DataManager* store = DataManager::Instance();
    // Checked before anything is changed, so a start with an unknown level leaves the host as it
    // was.
    if (store == nullptr || !store->GetData<MapInfo>(data.levelId)) {
        engine::Log::Error("Can not find MapInfo id : {0}", data.levelId);
        return;
    }
    gameplayDataInfo = data;
    runId_ = ++LastRunId();
    // The HUD comes before the world: GameUtility reports UnStart from its constructor, and the
    // HUD must be bound by then to hear it.
    BindHud();
    BindCombatProxy();
    frameId = 0;
    frameTime = 0;
    accumulativeTime = 0.0f;
    isEffectRoad = data.isEffectRoad;
    const RunToken token = CurrentRunToken();
    {
        // An End called while the run is being built takes effect when this block closes, before
        // the token check below.
        WorldCallScope scope(*this);
        CreateWorld();
        // Set before StartGameplay, since EndNow shuts the world down only when inited is true.
        inited = true;
        characterTeam.clear();
        StartGameplay(0);
    }
    CombatLinks::HideLobby3D();
    if (!IsCurrentRun(token)) return;  // ended by what the start ran
    if (engine::ScriptComponent* host = AssetHost::RoutineHost()) host->StartRoutine(DelayedOpening(token));
}

void GameplayService::BindHud() {
    SceneObjectPoolService* pool = SceneObjectPoolService::Instance();
    engine::SceneObject* hud =
        pool ? pool->RetrievePrefab(std::string(GameConst::COMBAT_UI_VIEW_PATH), engine::Vector3(), engine::Vector3(),
                                    nullptr, true)
             : nullptr;
    hud_ = hud;
    if (hud == nullptr) {
        engine::Log::Warning("GameplayService: no combat HUD ({0})", GameConst::COMBAT_UI_VIEW_PATH);
        return;
    }
    if (engine::SceneObject* uiView = hud->Find("UIView")) {
        CombatLinks::BindHud(uiView);
    } else {
        engine::Log::Warning("GameplayService: the combat HUD has no child UIView");
    }
}

void GameplayService::BindCombatProxy() {
    std::shared_ptr<ICombatProxy> proxy;
    if (engine::LuaVm* vm = CurrentVm()) {
        // A failing script must not stop the start: no VM, a standard exception, a value that is
        // no table or a cast that yields null all lead to the logging proxy, so combatProxy is set
        // when this returns.
        try {
            vm->Require(COMBAT_PROXY_MODULE);
            engine::LuaValue instance = vm->GetInPath(COMBAT_PROXY_PATH);
            if (instance.IsTable()) {
                proxy = engine::LuaCast<ICombatProxy>(instance);
            } else {
                engine::Log::Error("GameplayService: {0} is a {1}, not a table; no combat proxy", COMBAT_PROXY_PATH,
                                   engine::LuaTypeName(instance.Type()));
            }
        } catch (const std::exception& e) {
            engine::Log::Error("GameplayService: the combat proxy {0} failed: {1}", COMBAT_PROXY_MODULE, e.what());
        }
    }
    if (!proxy) proxy = std::make_shared<LoggingCombatProxy>();
    combatProxy = std::move(proxy);
}

void GameplayService::CreateWorld() {
    world = std::make_shared<EntityWorld>();
    world->Init();
}

void GameplayService::StartGameplay(int id) {
    (void)id;
    if (started) return;
    started = true;
    WorldCallScope scope(*this);
    // The loading screen may already have loaded the level through the combat loader; this covers
    // a run started without that step.
    if (!mapInfo) LoadingCombatResource(gameplayDataInfo, nullptr, nullptr);
    std::shared_ptr<IUtilitiesGather> gather = utilitiesGather();
    if (gather) {
        if (const auto& character = gather->CharacterUtility()) character->StartSpawnCharacter(gameplayDataInfo.characterId);
    }
    gather = utilitiesGather();
    if (gather && mapInfo) {
        if (auto road = gather->MapRoadUtility()) {
            road->ShowSky(mapInfo->skyPrefab);
            road->StartSpawnMapRoad(mapInfo->mapRoadId);
        }
    }
    gameCurrentTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
    gather = utilitiesGather();
    if (gather) {
        // Comes last, so that the entry delay is armed only after the character and road spawns
        // have been started.
        if (auto game = gather->GameUtility()) game->SetGameStatus(EGameStatus::Start);
    }
}

void GameplayService::LoadingCombatResource(const GameplayDataInfo& data, std::function<void()> complete,
                                            std::function<void(float)> progress) {
    DataManager* store = DataManager::Instance();
    mapInfo = store ? store->GetData<MapInfo>(data.levelId) : nullptr;
    if (!mapInfo) {
        engine::Log::Error("Can not find MapInfo id : {0}", data.levelId);
        return;
    }
    mapRoadInfo = store->GetData<MapRoadInfo>(mapInfo->mapRoadId);
    if (GameLoaderUtility* loader = GameLoaderUtility::Instance()) {
        loader->LoadCombatResource(data, std::move(complete), std::move(progress));
        // The run's own road record, as the load built it.
        const std::shared_ptr<MapRoadInfo>& built = loader->CurrentMapRoadInfo();
        // A record built for another road is ignored: if mapRoadId is 7 and the loader holds 5,
        // the configured record stays.
        if (built && built->id == mapInfo->mapRoadId) mapRoadInfo = built;
    }
}

std::shared_ptr<IUtilitiesGather> GameplayService::utilitiesGather() const {
    return world ? world->utilitiesGather() : nullptr;
}

float GameplayService::CurrentGamePlayTime() const {
    // Nothing is subtracted for pauses: started at 100.0 and read at 130.5 gives 30.5, however
    // long the run was paused.
    return static_cast<float>(engine::Time::RealtimeSinceStartup()) - gameCurrentTime;
}

void GameplayService::End() {
    started = false;
    if (stepping_ > 0) {
        endPending_ = true;
        return;
    }
    EndNow();
}

void GameplayService::EndNow() {
    endPending_ = false;
    started = false;
    // A run with id 4 ends under id 5 and the next start takes 6, so an old token does not match
    // again.
    runId_ = ++LastRunId();  // work of the ended run finds its token stale
    if (inited) {
        // The member is emptied first, so code run by the shutdown gets no registry from
        // utilitiesGather(). inited stays true until the shutdown is over, which makes a Start
        // from in there return.
        std::shared_ptr<EntityWorld> w = std::move(world);
        world.reset();
        if (w) w->Shutdown();
        inited = false;
    }
    // Must come before the pool is destroyed below, as the pool takes the HUD back; without a pool
    // the object is destroyed instead.
    if (engine::SceneObject* hud = hud_.Get()) {
        if (SceneObjectPoolService::HasInstance()) {
            SceneObjectPoolService::Instance()->ReleaseObject(hud);
        } else {
            engine::Object::Destroy(hud);
        }
    }
    hud_.Reset();
    CombatLinks::ClearHudView();
    SceneObjectPoolService::DestroyInstance();
    characterTeam.clear();
    combatProxy.reset();
    mainCharacter.reset();
    mapInfo.reset();
    if (TimeService* time = TimeService::Instance()) time->Clear();
}

}  // namespace ZanGame
