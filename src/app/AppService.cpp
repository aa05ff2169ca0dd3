/*
 * Loads the game's configuration tables and drives the game services. The constructor lays out the
 * table list, and Initialize returns a routine that first sets up the service manager, then loads
 * one table per frame and finally links records across tables. Update, LateUpdate and FixedUpdate
 * pass through Manager(), which yields the manager only while it is the live, initialised one. The
 * routine can outlast the service, so it carries a weak token and tests it around each wait.
 */
#include "app/AppService.h"

#include <utility>

#include "app/App.h"
#include "base/TimeService.h"
#include "config/CustomJsonUtility.h"
#include "config/GameConst.h"
#include "config/Records.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "entity/GameplayService.h"

namespace ZanGame {

namespace {

// Describes a file that holds a list of T records. Without settings the entry keeps a null
// pointer, which LoadTables passes on as it is.
template <class T>
ConfigTableEntry Table(std::string_view path, std::shared_ptr<engine::json::Settings> settings = nullptr) {
    return ConfigTableEntry{path, &engine::TypeInfoOf<T>(), JsonDataType::ListOf(engine::TypeInfoOf<T>()),
                            std::move(settings)};
}

// Links every record of `Info` to the `Default` record named by its defaultInfoId (null
// where there is none).
template <class Info, class Default>
void LinkDefaults(DataManager& store) {
    // Needs both tables in the store, which is why it runs after the whole load: CharacterInfo is
    // the 4th entry of the list, but DefaultCharacterInfo only the 23rd.
    for (const std::shared_ptr<Info>& record : store.GetDataList<Info>()) {
        record->defaultInfo = store.GetData<Default>(record->defaultInfoId);
    }
}

}  // namespace

AppService::AppService() {
    // One settings object is shared by the two tables that ask for it, PropsInfo and
    // DefaultGunInfo.
    const std::shared_ptr<engine::json::Settings> polymorphic = CustomJsonUtility::Instance()->jsonSerializerSettings;
    // The order here is the load order. The first entry is written out because its file is read as
    // a single record and not as a list. LoadTables walks kTableCount entries, so the count and
    // this list must agree.
    arrayList = {
        ConfigTableEntry{GameConst::GAME_CONST_INFO_PATH, &engine::TypeInfoOf<GameConstInfo>(),
                         JsonDataType::Record(engine::TypeInfoOf<GameConstInfo>()), nullptr},
        Table<MonsterGrowInfo>(GameConst::MONSTER_GROW_INFO_PATH),
        Table<MapInfo>(GameConst::MAP_INFO_PATH),
        Table<CharacterInfo>(GameConst::CHARACTER_INFO_PATH),
        Table<CharacterInfoUpgrade>(GameConst::CHARACTER_INFO_UPGRADE_PATH),
        Table<BulletInfo>(GameConst::BULLET_INFO_PATH),
        Table<EffectInfo>(GameConst::EFFECT_INFO_PATH),
        Table<MapRoadInfo>(GameConst::MAP_ROAD_INFO_PATH),
        Table<RoadDataInfo>(GameConst::ROAD_DATA_INFO_PATH),
        Table<PropsInfo>(GameConst::PROPS_INFO_PATH, polymorphic),
        Table<GunInfo>(GameConst::GUN_INFO_PATH),
        Table<GuideInfo>(GameConst::GUIDE_INFO_PATH),
        Table<ItemInfo>(GameConst::ITEM_INFO_PATH),
        Table<ItemUpgradeInfo>(GameConst::ITEM_UPGRADE_PATH),
        Table<RoleInfo>(GameConst::ROLE_INFO_PATH),
        Table<SpawnMonsterInfo>(GameConst::SPAWN_MONSTER_INFO_PATH),
        Table<DefaultEquipmentInfo>(GameConst::EQUIPMENT_INFO_PATH),
        Table<ParkourMonsterFollowInfo>(GameConst::PARKOUR_MONSTER_FOLLOW_INFO_PATH),
        Table<PreloadInfo>(GameConst::PRELOAD_INFO_PATH),
        Table<StuntInfo>(GameConst::STUNT_INFO_PATH),
        Table<MeshSplitInfo>(GameConst::MESH_SPLIT_INFO_PATH),
        Table<GraphicsDeviceInfo>(GameConst::GRAPHICS_DEVICE_INFO_PATH),
        Table<DefaultCharacterInfo>(GameConst::DEFAULT_CHARACTER_INFO_PATH),
        Table<DefaultGunInfo>(GameConst::DEFAULT_GUN_INFO_PATH, polymorphic),
        Table<MonsterInfo>(GameConst::MONSTER_INFO_PATH),
        Table<DefaultRoleInfo>(GameConst::DEFAULT_ROLE_INFO_PATH),
        Table<SkillInfo>(GameConst::SKILL_INFO_PATH),
        Table<ChapterInfo>(GameConst::CHAPTER_INFO_PATH),
        Table<StageInfo>(GameConst::STAGE_INFO_PATH),
        Table<HitInfo>(GameConst::HIT_INFO_PATH),
        Table<ColorInfo>(GameConst::COLOR_INFO_PATH),
        Table<RelativeForceInfo>(GameConst::RELATIVE_FORCE_INFO_PATH),
        Table<RollInfo>(GameConst::ROLL_INFO_PATH),
        Table<SpeedInfo>(GameConst::SPEED_INFO_PATH),
        Table<ShootMomentMonsterInfo>(GameConst::SHOOT_MOMENT_MONSTER_INFO_PATH),
        Table<QuestionInfo>(GameConst::QUESTION_INFO_PATH),
    };
}

// Not a coroutine itself: app and uiRoot are set during the call, before the returned routine does
// its work. uiRoot is cleared first, so it stays empty when the application, its owner or the
// canvas is missing.
engine::Routine AppService::Initialize(App* application, ProgressCallback progress) {
    app = engine::Handle<App>(application);
    uiRoot = {};
    if (application != nullptr && application->Owner() != nullptr) {
        if (engine::SceneObject* canvas = application->Owner()->Find("UI/Canvas")) {
            uiRoot = engine::Handle<engine::Transform>(canvas->GetTransform());
        }
    }
    return LoadTables(alive_, this, std::move(progress));
}

// The parameters are taken by value because they must live in the coroutine frame across the frame
// waits.
engine::Routine AppService::LoadTables(std::weak_ptr<Token> alive, AppService* self, ProgressCallback progress) {
    // The flag is set before the first wait, so it means started, not finished; a second run ends
    // at once without loading or reporting progress.
    if (self->inited) co_return;
    self->inited = true;
    GameServiceManager* manager = GameServiceManager::Instance();
    self->gameServiceManager = manager;
    // Both services are added before the manager is initialised. If that fails, the error is
    // logged and the tables still load.
    manager->AddGameService(GameplayService::Instance());
    manager->AddGameService(TimeService::Instance());
    if (!manager->Initialize()) engine::Log::Error("AppService: the game services did not start");

    for (std::size_t i = 0; i < kTableCount; ++i) {
        const ConfigTableEntry& entry = self->arrayList[i];
        DataManager::Instance()->LoadJsonData(entry.path, *entry.recordType, entry.listType, entry.settings.get());
        // Counts attempts, since the outcome of the load is not looked at: the first table reports
        // 1/36, about 0.028, the 18th 0.5 and the last 1.
        if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(kTableCount), ELoadMode::Config);
        // The callback runs foreign code that may have ended the service, so the token is tested
        // here as well as after the wait.
        if (alive.expired()) co_return;
        co_await engine::NextFrame{};
        // The service may be gone meanwhile (the end of the process, a test).
        if (alive.expired()) co_return;
    }
    // Reached one frame after the last table.
    LinkRecords();
}

// Compares the remembered pointer with the live instance before using it, so a manager that was
// destroyed or replaced is not called. HasInstance is asked first, and the result is null until
// start-up has set the manager up.
GameServiceManager* AppService::Manager() const {
    if (!inited || gameServiceManager == nullptr || !GameServiceManager::HasInstance()) return nullptr;
    GameServiceManager* live = GameServiceManager::Instance();
    return live == gameServiceManager && live->Inited() ? live : nullptr;
}

// Tuning comes from record id 1. A default-constructed record stands in when it is absent, so
// gameConstInfo is non-null afterwards.
void AppService::LinkRecords() {
    DataManager& store = *DataManager::Instance();
    GameConst::gameConstInfo = store.GetData<GameConstInfo>(1);
    if (!GameConst::gameConstInfo) {
        engine::Log::Error("AppService: no tuning record (GameConstInfo id 1) in {0}; the defaults are used",
                           GameConst::GAME_CONST_INFO_PATH);
        GameConst::gameConstInfo = std::make_shared<GameConstInfo>();
    }
    LinkDefaults<CharacterInfo, DefaultCharacterInfo>(store);
    LinkDefaults<GunInfo, DefaultGunInfo>(store);
    LinkDefaults<RoleInfo, DefaultRoleInfo>(store);
}

// Does nothing before set-up. The services can already be updated in the frames between two table
// loads.
void AppService::Update() {
    if (GameServiceManager* manager = Manager()) manager->Update();
}

void AppService::LateUpdate() {
    if (GameServiceManager* manager = Manager()) manager->LateUpdate();
}

void AppService::FixedUpdate() {
    if (GameServiceManager* manager = Manager()) manager->FixedUpdate();
}

// Tests the pointer itself instead of using Manager(), so the services are removed even when their
// initialisation failed. The inited flag stays set, so a later Initialize on this object loads
// nothing.
void AppService::ShutDown() {
    if (gameServiceManager != nullptr && GameServiceManager::HasInstance() &&
        GameServiceManager::Instance() == gameServiceManager) {
        gameServiceManager->RemoveAll();
    }
}

}  // namespace ZanGame
