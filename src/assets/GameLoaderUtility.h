#pragma once
// Asset path joiners and the combat resource loader.
//
// The joiners turn a configured bare name and a kind into an asset path below the bundle
// resource root and remember it, per kind and name:
//
//     GameConst::JointPrefab("e201003", EJointStringType::Effect)   // "Prefabs/effect/e201003.prefab"
//     GameConst::JointJson("MapInfo", EJointStringType::Config)     // "Config/MapInfo.json.txt"
//
// Before a run the loader lists every template and data file the level needs (sky, bike,
// rider, guns, road segments with their environments and the props and monsters placed
// on them, the level's preloaded animation and behaviour files), then loads the list on
// the asset host (AssetHost) in slices of at most about 0.1 s of real time per frame:
// templates go into the scene-object pool (one ready instance each), data files into the
// configuration store's document cache.
//
//     GameLoaderUtility::Instance()->LoadCombatResource(data, [] { ready(); }, [](float p) { show(p); });
//
// Every request ends with its completion callback: a refused request (another load
// runs), an unknown level and missing records are logged and the load goes on with what
// exists (or ends at once), so no caller is left waiting.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "assets/GameplayDataInfo.h"
#include "config/ActionRecords.h"
#include "config/DataManager.h"
#include "config/DocumentRecords.h"
#include "config/RecordsMap.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace ZanGame {

enum class EJointStringType : std::int32_t {
    Combat = 0,
    Gun = 1,
    Props = 2,
    Bullet = 3,
    Monster = 4,
    Effect = 5,
    Map = 6,
    Character = 7,
    Behavior = 8,
    Animation = 9,
    Role = 10,
    Battle = 11,
    Main = 12,
    Config = 13,
    Environment = 14,
    Item = 15,
};
ZAN_ENUM(EJointStringType, Combat, Gun, Props, Bullet, Monster, Effect, Map, Character, Behavior, Animation, Role,
         Battle, Main, Config, Environment, Item)

// One combat load list.
class GameLoaderInfo {
public:
    // Template paths in the order of first addition.
    std::vector<std::string> resources;
    // Data-file paths in the order of first addition, each with the type to read it as.
    std::vector<std::pair<std::string, JsonDataType>> jsons;

    // Appends the path unless it is listed already.
    void AddResourceName(const std::string& path);
    // Adds the path with its type unless it is listed already (the first type stays).
    void AddJsonName(const std::string& path, const JsonDataType& type);
    // Template paths plus data files.
    int numTotalResources() const { return static_cast<int>(resources.size() + jsons.size()); }
    void Clear();
};

class GameLoaderUtility : public Singleton<GameLoaderUtility> {
public:
    using CompleteCallback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;
    // Fills a level's road record for this run (`roads` and `introRoadInfo`) from its
    // plan, with the level's environment number.
    using RoadSequenceBuilder = std::function<void(MapRoadInfo& mapRoadInfo, std::int32_t environment)>;

    // The fixed path given for a template without a name.
    static constexpr std::string_view EMPTY_PREFAB_PATH = "a011_split";
    // Real time a loading slice may spend before it waits for the next frame.
    static constexpr double SLICE_SECONDS = 0.1;

    GameLoaderUtility();
    ~GameLoaderUtility() override;

    // ---- joiners ----
    std::string JointPrefab(std::string_view name, EJointStringType kind);
    std::string JointJson(std::string_view name, EJointStringType kind);
    std::string JointImage(std::string_view name, EJointStringType kind);

    // ---- loading ----
    // Builds the level's load list and loads it (see the file comment). Either callback
    // may be empty.
    void LoadCombatResource(const GameplayDataInfo& data, CompleteCallback complete, ProgressCallback progress);
    // Loads a list on the asset host; a request while a load runs is refused (logged) and
    // its completion callback runs at once.
    void LoadGameplay(std::shared_ptr<GameLoaderInfo> info, CompleteCallback complete, ProgressCallback progress);
    // The same list loaded with asynchronous template requests, one template at a time
    // and without time slices (a path without a bundle is skipped without a step). Run it
    // on a host; it ends like the sliced load (progress 1, `isLoading` cleared, the
    // completion callback).
    engine::Routine LoadResourcesAsyncCoroutine(std::shared_ptr<GameLoaderInfo> info);

    // Documents through the store's document cache, loaded on first use.
    std::shared_ptr<BehaviorData> LoadBehaviorJsonFile(std::string_view path);
    std::optional<std::vector<std::shared_ptr<AnimationStateData>>> LoadAnimationJsonFile(std::string_view path);
    // The first element of a road object list; null when the document is missing or empty.
    std::shared_ptr<MapRoadObjectsInfo> LoadMapRoadObjectsInfoJsonFile(std::string_view path);

    // Null themes: true; empty: false; else whether they hold the theme of the current
    // level's road record (CurrentMapRoadInfo).
    bool CheckMonsterTheme(const std::vector<std::int32_t>* themes) const;

    // Runs the installed road-sequence builder on the record; without one the record is
    // left as it is (logged).
    void InitMapRoadInfo(MapRoadInfo& mapRoadInfo, std::int32_t environment);
    static void SetRoadSequenceBuilder(RoadSequenceBuilder builder);

    void NotifyProgress(float progress);
    void NotifyComplete();
    void NotifyLoadingStart() { _isLoading = true; }
    void NotifyResourceLoaded() { _isLoading = false; }

    void UnInit() override;

    bool isLoading() const { return _isLoading; }
    const std::shared_ptr<GameLoaderInfo>& gameLoaderInfo() const { return _gameLoaderInfo; }
    // The road record of the level loaded last (the theme test reads it).
    const std::shared_ptr<MapRoadInfo>& CurrentMapRoadInfo() const { return _currentMapRoadInfo; }
    void SetCurrentMapRoadInfo(std::shared_ptr<MapRoadInfo> info) { _currentMapRoadInfo = std::move(info); }

    // Work lists of the road-sequence builder.
    std::vector<std::shared_ptr<RoadDataInfo>> findTypeRoadDataInfos;
    std::vector<std::shared_ptr<RoadDataInfo>> findDifficultyRoadDataInfos;

private:
    struct Token {};
    using JoinCache = std::map<std::pair<EJointStringType, std::string>, std::string, std::less<>>;
    static engine::Routine RunLoad(std::weak_ptr<Token> alive, GameLoaderUtility* self,
                                   std::shared_ptr<GameLoaderInfo> info);
    static engine::Routine RunAsyncLoad(std::weak_ptr<Token> alive, std::shared_ptr<GameLoaderInfo> info);
    void AddRoadResources(GameLoaderInfo& info, const RoadDataInfo& road);
    void AddMonsters(GameLoaderInfo& info, std::int32_t type);
    void AddEnvironment(GameLoaderInfo& info, RoadDataInfo& road, std::int32_t environment);
    // Loads one template into the pool when the pool lacks it.
    static void LoadTemplate(const std::string& path);

    CompleteCallback completeCallback;
    ProgressCallback progressCallBack;
    bool _isLoading = false;
    std::shared_ptr<GameLoaderInfo> _gameLoaderInfo;
    JoinCache jointPrefabDict;
    JoinCache jointJsonDict;
    JoinCache jointImageDict;
    std::shared_ptr<MapRoadInfo> _currentMapRoadInfo;
    engine::RoutineHandle _routine;
    std::shared_ptr<Token> _alive = std::make_shared<Token>();
};

}  // namespace ZanGame
