/*
 * Works out which templates and documents a level needs and loads them over several frames, on top
 * of cached path joining. LoadCombatResource resolves the level's records, draws the road sequence
 * and environments, fills a GameLoaderInfo and passes it to LoadGameplay, which stores the
 * callbacks and starts RunLoad as a routine. RunLoad reads documents, then templates, and finishes
 * through NotifyComplete. The _isLoading flag turns away a second load, and the _alive token tells
 * a resumed routine whether the utility still exists. The road-sequence builder has to be
 * installed before a level is loaded if its sequence is to be drawn anew.
 */
#include "assets/GameLoaderUtility.h"

#include <algorithm>

#include "base/StrExt.h"
#include "assets/AssetHost.h"
#include "assets/RealtimeSlice.h"
#include "assets/ResourceManager.h"
#include "assets/SceneObjectPoolService.h"
#include "config/GameConst.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMonster.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace ZanGame {

namespace {

// A kind without a template folder, such as Role, gives an empty folder, so the joined path is
// just the name and the suffix.
std::string_view PrefabFolder(EJointStringType kind) {
    switch (kind) {
        case EJointStringType::Combat: return GameConst::COMBAT_PATH;
        case EJointStringType::Gun: return GameConst::GUN_PATH;
        case EJointStringType::Props: return GameConst::PROPS_PATH;
        case EJointStringType::Bullet: return GameConst::BULLET_PATH;
        case EJointStringType::Monster: return GameConst::MONSTER_PATH;
        case EJointStringType::Effect: return GameConst::EFFECT_PATH;
        case EJointStringType::Map: return GameConst::MAP_ROAD_PATH;
        case EJointStringType::Character: return GameConst::CHARACTER_PATH;
        case EJointStringType::Environment: return GameConst::ENVIRONMENT_PATH;
        default: return {};
    }
}

std::string_view JsonFolder(EJointStringType kind) {
    switch (kind) {
        case EJointStringType::Behavior: return GameConst::BEHAVIOR_SKILL_PATH;
        case EJointStringType::Animation: return GameConst::ANIMATION_PATH;
        case EJointStringType::Config: return GameConst::CONFIG_PATH;
        default: return {};
    }
}

std::string_view ImageFolder(EJointStringType kind) {
    switch (kind) {
        case EJointStringType::Combat: return GameConst::IMAGE_COMBAT_PATH;
        case EJointStringType::Role: return GameConst::IMAGE_ROLE_PATH;
        case EJointStringType::Battle: return GameConst::IMAGE_BATTLE_PATH;
        case EJointStringType::Main: return GameConst::IMAGE_MAIN_PATH;
        case EJointStringType::Item: return GameConst::IMAGE_ITEM_PATH;
        default: return {};
    }
}

// The key holds kind and name but not folder or extension, so each joiner needs its own cache:
// Combat with one name stands for a template in one cache and for an image in another.
template <class Cache>
std::string Join(Cache& cache, std::string_view name, EJointStringType kind, std::string_view folder,
                 std::string_view extension) {
    auto key = std::make_pair(kind, std::string(name));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::string path = StrExt::Format("{0}{1}{2}", folder, name, extension);
    cache.emplace(std::move(key), path);
    return path;
}

// The builder lives in a function-local static, so it exists from first use, even before the
// singleton does, and UnInit leaves it installed.
GameLoaderUtility::RoadSequenceBuilder& InstalledBuilder() {
    static GameLoaderUtility::RoadSequenceBuilder builder;
    return builder;
}

// What keeps a built road sequence from being laid, or null: the road needs segments,
// and a loop segment after the first entry to go on with after the shoot moment.
const char* RoadSequenceFault(const MapRoadInfo& info) {
    if (info.roads.empty()) return "has an empty road list";
    // The search starts at index 1: a list holding just one loop segment is refused, while a
    // segment, a null and then a loop passes at index 2.
    for (std::size_t i = 1; i < info.roads.size(); ++i) {
        if (info.roads[i] && info.roads[i]->type == EMapRoadType::ShootMomentLoop) return nullptr;
    }
    return "has no loop segment";
}

// Runs a callback behind the frame-callback boundary: a throwing callback is logged.
template <class F>
void Guarded(std::string_view what, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        engine::Log::Error("{0}: {1}", what, ex.what());
    } catch (...) {
        engine::Log::Error("{0}: unknown exception", what);
    }
}

}  // namespace

// ---- GameConst joiners ----

std::string GameConst::JointPrefab(std::string_view name, EJointStringType kind) {
    // Without the utility the result is an empty string, which differs from the fixed path that an
    // empty name gets.
    GameLoaderUtility* loader = GameLoaderUtility::Instance();
    return loader ? loader->JointPrefab(name, kind) : std::string();
}

std::string GameConst::JointJson(std::string_view name, EJointStringType kind) {
    GameLoaderUtility* loader = GameLoaderUtility::Instance();
    return loader ? loader->JointJson(name, kind) : std::string();
}

std::string GameConst::JointImage(std::string_view name, EJointStringType kind) {
    GameLoaderUtility* loader = GameLoaderUtility::Instance();
    return loader ? loader->JointImage(name, kind) : std::string();
}

// ---- GameLoaderInfo ----

void GameLoaderInfo::AddResourceName(const std::string& path) {
    // The linear search keeps the order of addition. A segment used five times in a road is listed
    // once and counts as one progress step.
    if (std::find(resources.begin(), resources.end(), path) == resources.end()) resources.push_back(path);
}

void GameLoaderInfo::AddJsonName(const std::string& path, const JsonDataType& type) {
    auto listed = std::find_if(jsons.begin(), jsons.end(), [&](const auto& e) { return e.first == path; });
    if (listed == jsons.end()) jsons.emplace_back(path, type);
}

void GameLoaderInfo::Clear() {
    resources.clear();
    resources.shrink_to_fit();
    jsons.clear();
    jsons.shrink_to_fit();
}

// ---- GameLoaderUtility ----

GameLoaderUtility::GameLoaderUtility() = default;
// Members are destroyed in reverse order of declaration, so _alive goes before _routine and the
// callbacks. A routine resumed or destroyed after that finds its token expired and leaves the
// object alone.
GameLoaderUtility::~GameLoaderUtility() = default;

std::string GameLoaderUtility::JointPrefab(std::string_view name, EJointStringType kind) {
    // The fixed path is returned as it stands, with no folder or suffix and without touching the
    // cache. The other two joiners treat an empty name like any other name.
    if (name.empty()) return std::string(EMPTY_PREFAB_PATH);
    return Join(jointPrefabDict, name, kind, PrefabFolder(kind), GameConst::PREFAB_SUFFIX);
}

std::string GameLoaderUtility::JointJson(std::string_view name, EJointStringType kind) {
    return Join(jointJsonDict, name, kind, JsonFolder(kind), GameConst::JSON_SUFFIX);
}

std::string GameLoaderUtility::JointImage(std::string_view name, EJointStringType kind) {
    return Join(jointImageDict, name, kind, ImageFolder(kind), GameConst::IMAGE_SUFFIX);
}

// Replaces the previous builder. Passing an empty function uninstalls it, and InitMapRoadInfo then
// logs and leaves records as they are.
void GameLoaderUtility::SetRoadSequenceBuilder(RoadSequenceBuilder builder) { InstalledBuilder() = std::move(builder); }

void GameLoaderUtility::InitMapRoadInfo(MapRoadInfo& mapRoadInfo, std::int32_t environment) {
    const RoadSequenceBuilder& builder = InstalledBuilder();
    if (!builder) {
        engine::Log::Error("No road-sequence builder is installed; the road plan {0} keeps its last sequence",
                           mapRoadInfo.id);
        return;
    }
    builder(mapRoadInfo, environment);
}

// Compares with _currentMapRoadInfo, so that must be set before monsters are collected. With a
// road theme of 3, the list {1, 3} passes and {1, 2} does not; with no road record, just a null
// list passes.
bool GameLoaderUtility::CheckMonsterTheme(const std::vector<std::int32_t>* themes) const {
    if (themes == nullptr) return true;
    if (themes->empty() || !_currentMapRoadInfo) return false;
    return std::find(themes->begin(), themes->end(), _currentMapRoadInfo->theme) != themes->end();
}

std::shared_ptr<BehaviorData> GameLoaderUtility::LoadBehaviorJsonFile(std::string_view path) {
    DataManager* store = DataManager::Instance();
    return store ? store->LoadJsonData<BehaviorData>(path) : nullptr;
}

std::optional<std::vector<std::shared_ptr<AnimationStateData>>> GameLoaderUtility::LoadAnimationJsonFile(
    std::string_view path) {
    DataManager* store = DataManager::Instance();
    if (store == nullptr) return std::nullopt;
    return store->LoadJsonData<std::vector<std::shared_ptr<AnimationStateData>>>(path);
}

std::shared_ptr<MapRoadObjectsInfo> GameLoaderUtility::LoadMapRoadObjectsInfoJsonFile(std::string_view path) {
    DataManager* store = DataManager::Instance();
    if (store == nullptr) return nullptr;
    auto list = store->LoadJsonData<std::vector<std::shared_ptr<MapRoadObjectsInfo>>>(path);
    if (!list || list->empty()) return nullptr;
    // The first element can itself be null; AddRoadResources treats that like a missing document.
    return list->front();
}

void GameLoaderUtility::NotifyProgress(float progress) {
    engine::Log::Info("NotifyProgress progress={0}", progress);
    if (progressCallBack) {
        // Calling through a copy keeps the callable alive while it runs, even if UnInit clears the
        // member meanwhile.
        ProgressCallback callback = progressCallBack;  // the callback may start another load
        callback(progress);
    }
}

void GameLoaderUtility::NotifyComplete() {
    engine::Log::Info("NotifyComplete");
    // Both members are emptied before the call, because the callback may start a new load that
    // stores its own callbacks here; clearing them afterwards would wipe those. It also means a
    // second call finds nothing left to run.
    progressCallBack = nullptr;
    CompleteCallback callback = std::move(completeCallback);
    // A moved-from std::function has an unspecified state, so it is set to null explicitly.
    completeCallback = nullptr;
    if (callback) callback();
}

void GameLoaderUtility::UnInit() {
    Singleton<GameLoaderUtility>::UnInit();
    // The callbacks go before the routine is stopped: if stopping destroys a running RunLoad
    // frame, its Finish guard calls NotifyComplete, which then has nobody to call.
    completeCallback = nullptr;
    progressCallBack = nullptr;
    // The routine must stop before the list is cleared, since RunLoad iterates over the vectors of
    // that same shared GameLoaderInfo.
    _routine.Stop();
    _isLoading = false;
    if (_gameLoaderInfo) _gameLoaderInfo->Clear();
    _gameLoaderInfo.reset();
    jointPrefabDict.clear();
    jointJsonDict.clear();
    jointImageDict.clear();
    findTypeRoadDataInfos.clear();
    findDifficultyRoadDataInfos.clear();
    _currentMapRoadInfo.reset();
}

// ---- building the load list ----

void GameLoaderUtility::LoadCombatResource(const GameplayDataInfo& data, CompleteCallback complete,
                                           ProgressCallback progress) {
    // A refusal leaves the running load's list, road record and callbacks untouched. The refused
    // caller's completion runs inside this call, before it returns.
    if (_isLoading) {
        engine::Log::Warning("A combat resource load is running; the load of level {0} is refused", data.levelId);
        if (complete) Guarded("Combat load completion", complete);
        return;
    }
    DataManager* store = DataManager::Instance();
    std::shared_ptr<MapInfo> mapInfo = store ? store->GetData<MapInfo>(data.levelId) : nullptr;
    // A missing store ends here too, so the code below can use the store without a check.
    if (!mapInfo) {
        engine::Log::Error("Can not find MapInfo id : {0}", data.levelId);
        if (complete) Guarded("Combat load completion", complete);
        return;
    }

    auto info = std::make_shared<GameLoaderInfo>();
    _gameLoaderInfo = info;

    // Sky, bike, rider, guns.
    info->AddResourceName(JointPrefab(mapInfo->skyPrefab, EJointStringType::Character));
    auto character = store->GetData<CharacterInfo>(data.characterId);
    // A record whose defaultInfo is null counts as missing: it is logged and the list goes on
    // without its template.
    if (character && character->defaultInfo) {
        info->AddResourceName(JointPrefab(character->defaultInfo->prefab, EJointStringType::Character));
    } else {
        engine::Log::Error("Can not find CharacterInfo id : {0}", data.characterId);
    }
    auto role = store->GetData<RoleInfo>(data.roleId);
    if (role && role->defaultInfo) {
        info->AddResourceName(JointPrefab(role->defaultInfo->prefab, EJointStringType::Character));
    } else {
        engine::Log::Error("Can not find RoleInfo id : {0}", data.roleId);
    }
    for (std::int32_t gunId : data.gunIds) {
        auto gun = store->GetData<GunInfo>(gunId);
        if (gun && gun->defaultInfo) {
            info->AddResourceName(JointPrefab(gun->defaultInfo->prefab, EJointStringType::Gun));
        } else {
            engine::Log::Error("Can not find GunInfo id : {0}", gunId);
        }
    }

    // Roads with their environments, props and monsters. The run gets its own copy of the
    // road record and of every segment occurrence, so the values drawn for this run (the
    // sequence, each occurrence's environment) never overwrite the shared records or one
    // another.
    std::shared_ptr<MapRoadInfo> sharedRoadInfo = store->GetData<MapRoadInfo>(mapInfo->mapRoadId);
    std::shared_ptr<MapRoadInfo> mapRoadInfo =
        sharedRoadInfo ? std::make_shared<MapRoadInfo>(*sharedRoadInfo) : nullptr;
    // Must be set before the roads are walked, because AddMonsters filters by this record's theme
    // through CheckMonsterTheme.
    _currentMapRoadInfo = mapRoadInfo;
    if (!mapRoadInfo) {
        engine::Log::Error("Can not find MapRoadInfo id : {0}", mapInfo->mapRoadId);
    } else {
        InitMapRoadInfo(*mapRoadInfo, mapInfo->environment);
        // Copying the record copied only pointers to its segments. The segments are duplicated
        // after the builder has run, since it may fill in pointers of its own; a segment that
        // appears twice in the sequence becomes two objects.
        if (mapRoadInfo->introRoadInfo) {
            mapRoadInfo->introRoadInfo = std::make_shared<RoadDataInfo>(*mapRoadInfo->introRoadInfo);
        }
        for (std::shared_ptr<RoadDataInfo>& road : mapRoadInfo->roads) {
            if (road) road = std::make_shared<RoadDataInfo>(*road);
        }
        if (!mapRoadInfo->introRoadInfo) engine::Log::Error("The road plan {0} has no intro road", mapRoadInfo->id);
        if (const char* fault = RoadSequenceFault(*mapRoadInfo)) {
            engine::Log::Error("The level {0} cannot be played: its road plan {1} {2}", data.levelId, mapRoadInfo->id,
                               fault);
            // The record and the unfinished list are dropped together, so the accessors do not
            // present a level that will not be loaded.
            _currentMapRoadInfo.reset();
            _gameLoaderInfo.reset();
            if (complete) Guarded("Combat load completion", complete);
            return;
        }
        if (std::shared_ptr<RoadDataInfo> intro = mapRoadInfo->introRoadInfo) {
            // An intro slot holding a segment of another type gets no draw and keeps the
            // environment it was copied with.
            if (intro->type == EMapRoadType::Intro) AddEnvironment(*info, *intro, mapInfo->environment);
            AddRoadResources(*info, *intro);
        }
        for (const std::shared_ptr<RoadDataInfo>& road : mapRoadInfo->roads) {
            if (!road) continue;
            AddRoadResources(*info, *road);
            // The loop variable is a const pointer to a non-const segment, so AddEnvironment can
            // write the drawn name into the run's copy.
            AddEnvironment(*info, *road, mapInfo->environment);
        }
    }

    // Preloaded documents.
    if (auto preload = store->GetData<PreloadInfo>(mapInfo->preloadId)) {
        for (const MapPreloadInfo& group : preload->preloadList) {
            // The types given here match those that LoadBehaviorJsonFile and LoadAnimationJsonFile
            // request, so change both sides together. Groups of another type are passed over.
            if (group.type == EMapPreloadJsonType::Behavior) {
                for (const std::string& name : group.names)
                    info->AddJsonName(JointJson(name, EJointStringType::Behavior), JsonDataType::Of<BehaviorData>());
            } else if (group.type == EMapPreloadJsonType::Animation) {
                for (const std::string& name : group.names)
                    info->AddJsonName(JointJson(name, EJointStringType::Animation),
                                      JsonDataType::Of<std::vector<std::shared_ptr<AnimationStateData>>>());
            }
        }
    } else {
        engine::Log::Error("Can not find PreloadInfo id : {0}", mapInfo->preloadId);
    }

    // The listing above runs within a single call with _isLoading still false; LoadGameplay raises
    // the flag and spreads the loading over frames.
    LoadGameplay(info, std::move(complete), std::move(progress));
}

// One prefab name serves twice: with kind Map it gives the segment's template, with kind Config
// the document of objects placed on it. That document is read at once instead of being listed,
// because its entries decide what else goes on the list.
void GameLoaderUtility::AddRoadResources(GameLoaderInfo& info, const RoadDataInfo& road) {
    info.AddResourceName(JointPrefab(road.prefab, EJointStringType::Map));
    std::shared_ptr<MapRoadObjectsInfo> objects =
        LoadMapRoadObjectsInfoJsonFile(JointJson(road.prefab, EJointStringType::Config));
    if (!objects) return;
    // No null check is needed: the objects could not have been read without a store.
    DataManager* store = DataManager::Instance();
    for (const ObjectsDataInfo& entry : objects->props) {
        if (entry.type == EObjectsType::Props) {
            if (auto props = store->GetData<PropsInfo>(entry.objectId)) {
                info.AddResourceName(JointPrefab(props->prefab, EJointStringType::Props));
            } else {
                engine::Log::Error("Can not find PropsInfo id : {0}", entry.objectId);
            }
        } else if (entry.type == EObjectsType::Monster) {
            // For a monster entry the objectId is a monster type, not a record id, so one entry
            // can add the templates of several monsters.
            AddMonsters(info, entry.objectId);
        }
    }
}

void GameLoaderUtility::AddMonsters(GameLoaderInfo& info, std::int32_t type) {
    for (const std::shared_ptr<MonsterInfo>& monster : DataManager::Instance()->GetDataList<MonsterInfo>()) {
        if (static_cast<std::int32_t>(monster->type) != type || !CheckMonsterTheme(monster->themes.get())) continue;
        // The empty test matters because JointPrefab turns an empty name into the fixed path,
        // which would then be listed as a template to load.
        if (!monster->prefabs.empty()) info.AddResourceName(JointPrefab(monster->prefabs, EJointStringType::Monster));
        if (!monster->splitPrefabs.empty())
            info.AddResourceName(JointPrefab(monster->splitPrefabs, EJointStringType::Monster));
    }
}

void GameLoaderUtility::AddEnvironment(GameLoaderInfo& info, RoadDataInfo& road, std::int32_t environment) {
    // Intro segments draw from a different number range than the others. Environment 3 with a draw
    // of 2 gives "3_2"; the name is stored in the segment as well as listed, so the segment refers
    // to the template that gets loaded.
    const int variant = road.type == EMapRoadType::Intro ? engine::Random::Range(6, 7) : engine::Random::Range(1, 5);
    road.environment = StrExt::Format("{0}_{1}", environment, variant);
    info.AddResourceName(JointPrefab(road.environment, EJointStringType::Environment));
}

// ---- loading the list ----

void GameLoaderUtility::LoadGameplay(std::shared_ptr<GameLoaderInfo> info, CompleteCallback complete,
                                     ProgressCallback progress) {
    // The test is repeated here because this method is public and can be called without
    // LoadCombatResource.
    if (_isLoading) {
        engine::Log::Warning("A combat resource load is running; another load is refused");
        if (complete) Guarded("Combat load completion", complete);
        return;
    }
    // A null list is loaded as an empty one: the routine still reports progress 0 and 1 and
    // completes.
    if (!info) info = std::make_shared<GameLoaderInfo>();
    engine::ScriptComponent* host = AssetHost::RoutineHost();
    if (host == nullptr) {
        engine::Log::Error("The combat resource load has no routine host");
        if (complete) Guarded("Combat load completion", complete);
        return;
    }
    // The callbacks are taken over only after the host check, so the failure path above still has
    // its completion to run and changes no state.
    completeCallback = std::move(complete);
    progressCallBack = std::move(progress);
    // The flag, callbacks and list are in place before the start, in case the routine runs up to
    // its first wait inside StartRoutine.
    _isLoading = true;
    _gameLoaderInfo = info;
    _routine = host->StartRoutine(RunLoad(_alive, this, info));
}

void GameLoaderUtility::LoadTemplate(const std::string& path) {
    SceneObjectPoolService* pool = SceneObjectPoolService::Instance();
    // The pool is asked first, so a template it already holds is not loaded again. A failed load
    // adds nothing, and RunLoad still counts the step.
    if (pool == nullptr || pool->GetPrefab(path) != nullptr) return;
    ResourceManager* resources = ResourceManager::Instance();
    engine::Template* prefab = resources ? resources->Load<engine::Template>(path) : nullptr;
    if (prefab != nullptr) pool->AddPrefab(path, prefab);
}

// Static, with its inputs as parameters that are copied into the coroutine frame: after a wait the
// utility may be gone, and the token has to be testable without it. The shared list also stays
// valid if _gameLoaderInfo is replaced.
engine::Routine GameLoaderUtility::RunLoad(std::weak_ptr<Token> alive, GameLoaderUtility* self,
                                           std::shared_ptr<GameLoaderInfo> info) {
    // Whatever ends the routine (its host going away included), the caller hears of it.
    struct Finish {
        std::weak_ptr<Token> alive;
        GameLoaderUtility* self;
        bool done = false;
        ~Finish() {
            // Runs whenever the frame is destroyed, by an early end or an exception as well. An
            // expired token means self is dangling, so it must be tested before self is used.
            if (done || alive.expired()) return;
            engine::Log::Warning("The combat resource load was stopped before it finished");
            self->_isLoading = false;
            // An exception leaving a destructor would terminate the program, hence the guard
            // around the caller's callback.
            Guarded("Combat load completion", [this] { self->NotifyComplete(); });
        }
    } finish{alive, self};

    const int total = info->numTotalResources();
    // An empty list gets a step of 0 instead of a division by zero. With three templates and two
    // documents the step is 0.2, so progress is 0.6 after three items.
    const float step = total > 0 ? 1.0f / static_cast<float>(total) : 0.0f;
    float progress = 0.0f;
    self->NotifyProgress(progress);
    co_await engine::NextFrame{};
    // This check follows each wait and comes before self is touched again.
    if (alive.expired()) co_return;

    RealtimeSlice slice(SLICE_SECONDS);
    for (const auto& [path, type] : info->jsons) {
        if (DataManager* store = DataManager::Instance()) store->LoadJsonData(path, type);
        progress += step;
        // The time is tested after an item, so each slice handles at least one, and a slow item
        // can overrun the limit. Progress is reported only when a slice runs out; a quick load may
        // go straight from 0 to 1.
        if (slice.Over()) {
            self->NotifyProgress(progress);
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            // Without the restart the slice would stay over, and each later frame would handle a
            // single item.
            slice.Restart();
        }
    }
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    slice.Restart();
    for (const std::string& path : info->resources) {
        LoadTemplate(path);
        progress += step;
        if (slice.Over()) {
            self->NotifyProgress(progress);
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            slice.Restart();
        }
    }
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    // Reports exactly 1, whatever rounding the added steps have left in progress.
    self->NotifyProgress(1.0f);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    // isLoading() turns false one frame before the completion callback, so a load requested from
    // that callback is not refused because of this one.
    self->_isLoading = false;
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    // Set before the notification, so a callback that throws does not make Finish report a second
    // completion.
    finish.done = true;
    self->NotifyComplete();
}

// A plain function, not a coroutine: it takes the token at the time of the call, while the object
// certainly exists. It does not raise the loading flag; NotifyLoadingStart does that.
engine::Routine GameLoaderUtility::LoadResourcesAsyncCoroutine(std::shared_ptr<GameLoaderInfo> info) {
    return RunAsyncLoad(_alive, std::move(info));
}

engine::Routine GameLoaderUtility::RunAsyncLoad(std::weak_ptr<Token> alive, std::shared_ptr<GameLoaderInfo> info) {
    // The routine may start later than it was created, so the token is tested before the instance
    // is fetched. A null list ends it without any notification.
    if (!info || alive.expired()) co_return;
    GameLoaderUtility* self = GameLoaderUtility::Instance();
    const int total = info->numTotalResources();
    const float step = total > 0 ? 1.0f / static_cast<float>(total) : 0.0f;
    float progress = 0.0f;
    self->NotifyProgress(progress);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    // Documents are still read in time slices here; it is the templates below that go one at a
    // time.
    RealtimeSlice slice(SLICE_SECONDS);
    for (const auto& [path, type] : info->jsons) {
        if (DataManager* store = DataManager::Instance()) store->LoadJsonData(path, type);
        progress += step;
        if (slice.Over()) {
            self->NotifyProgress(progress);
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            slice.Restart();
        }
    }
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    for (const std::string& path : info->resources) {
        SceneObjectPoolService* pool = SceneObjectPoolService::Instance();
        // A template already in the pool skips the request but still takes one frame and one
        // progress step.
        if (pool->GetPrefab(path) == nullptr) {
            ResourceManager* resources = ResourceManager::Instance();
            std::shared_ptr<AsyncAssetRef> handle =
                resources->LoadAssetAsync(path, engine::AssetTypes::Of<engine::Template>(), nullptr);
            if (!handle) continue;  // no bundle for the path: no step
            // The request was made without a callback, so its end is found by polling once per
            // frame.
            while (handle->keepWaiting()) {
                co_await engine::NextFrame{};
                if (alive.expired()) co_return;
            }
            // Frames may have passed during the wait, so the pool is fetched again instead of
            // using the earlier pointer.
            pool = SceneObjectPoolService::Instance();
            // A failed load or an asset of another kind casts to null and is not pooled, yet its
            // step is still counted below.
            if (auto* prefab = dynamic_cast<engine::Template*>(handle->asset())) pool->AddPrefab(path, prefab);
        }
        co_await engine::NextFrame{};
        if (alive.expired()) co_return;
        progress += step;
        self->NotifyProgress(progress);
    }
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    // Makes up for skipped paths: with four templates, one of them without a bundle, the loop ends
    // at 0.75.
    self->NotifyProgress(1.0f);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    self->_isLoading = false;
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    self->NotifyComplete();
}

}  // namespace ZanGame
