/*
 * Carries each test from a clean process state to a combat run that it can drive frame by frame.
 * HudTest::SetUp resets the shared state, loads the packed content, waits for the resource manager
 * and then fills the utility slots, so a test only has to call StartRun before touching the HUD.
 * Frames moves the engine on, and with it whatever waits for an update. The fakes answer with
 * fixed or test-set values and leave what they were asked in their own fields or in the one shared
 * journal. TearDown ends the run before it clears the links and hooks the run relies on.
 */
#pragma once
// The combat HUD on a fresh engine: the content pack's HUD, flash, reticle and HP
// templates and their images packed once per process and served by the resource
// manager, an application object with the UI canvas and its "NormalLayer", the combat
// host with recording fakes of the parts the HUD reaches (status, camera, shoot moment,
// particles, riders, combat proxy), the real attribute and settlement utilities, and a
// drag relay that forwards the engine's pointer deliveries.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Packer.h"
#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "assets/SceneObjectPoolService.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "entity/EntityTestSupport.h"
#include "entity/EntityWorld.h"
#include "entity/SettlementData.h"
#include "entity/StatusComponent.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/attribute/AttributeUtility.h"
#include "entity/components/GunComponent.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/IRoleUtility.h"
#include "entity/status/SettlementUtility.h"
#include "presentation/hud/CombatView.h"
#include "presentation/hud/EmptyRaycast.h"
#include "presentation/hud/HpUtility.h"
#include "presentation/hud/HpView.h"
#include "presentation/hud/HudAppLinks.h"
#include "presentation/hud/HudSetup.h"

namespace hudtest {

namespace fs = std::filesystem;
using namespace ZanGame;
using entitytest::FakeUtility;
using entitytest::Journal;

// The process id in the path keeps test processes running at the same time out of each other's
// folders.
inline fs::path ScratchRoot() {
    return fs::path(ZAN_BINARY_DIR) / "test-scratch" / ("hud-" + std::to_string(::getpid()));
}

// The content pack's templates and images packed once per process.
inline const std::string& PackedFolder() {
    // The static is initialised by the lambda on the first call only; later tests in the process
    // get the same path without packing again.
    static const std::string folder = [] {
        const fs::path content = ScratchRoot() / "content";
        const fs::path out = ScratchRoot() / "packed";
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(ScratchRoot());
        const fs::path source = fs::path(ZAN_SOURCE_DIR) / "content";
        // The HUD's own templates and images only: other areas' templates in the same
        // folders carry components this suite does not register.
        const fs::path from = source / "Assets" / "BundleResources";
        const fs::path to = content / "Assets" / "BundleResources";
        for (const char* part : {"Prefabs/hp", "Prefabs/combat/Anim", "Images"}) {
            fs::create_directories(to / part);
            fs::copy(from / part, to / part, fs::copy_options::recursive);
        }
        for (const char* prefab : {"CombatUIView", "characterHit", "monsterAttack", "collimation_rifle",
                                   "collimation_scatter"}) {
            const std::string name = std::string(prefab) + ".prefab";
            // The target folder already exists, because "Prefabs/combat/Anim" was created in the
            // loop above.
            fs::copy_file(from / "Prefabs" / "combat" / name, to / "Prefabs" / "combat" / name);
        }
        fs::copy_file(source / "ProjectSettings.json", content / "ProjectSettings.json");
        fs::create_directories(out);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the packer reads the folder.
        std::ofstream(content / "pack.json")
            << R"({"version": "1.0.0", "downloadpath": "http://127.0.0.1:8000/", "preload": [], "bundles": {}})";
        // Component types are registered before packing, since the templates name the components
        // they carry.
        engine::RegisterAllEngineComponents();
        RegisterHudComponents();
        const zanpack::PackReport report = zanpack::Pack({content.string(), out.string(), ""});
        std::string messages;
        for (const auto& m : report.messages) messages += m.ToString() + "\n";
        // EXPECT is used because ASSERT returns void and would not compile in a lambda that
        // returns a string. The packer's messages go into the failure text.
        EXPECT_FALSE(report.HasErrors()) << messages;
        // Leaves no project settings behind from packing; SetUp loads them from the packed folder
        // for each test.
        engine::ProjectSettings::Reset();
        // Removes the scratch folder at process exit. The error_code overload keeps a failed
        // removal from throwing at that point.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchRoot(), ec);
        });
        return out.string();
    }();
    return folder;
}

// A touch surface that hands the engine's press, drag and release on to its handlers.
class TestDragRelay : public engine::ScriptComponent {
public:
    // Each bind appends to these lists, and an event runs the handlers in the order they were
    // bound, all on the same event object.
    std::vector<CombatView::PointerHandler> drag, up, down;
    void OnPointerDown(engine::PointerEventData& e) override {
        for (auto& h : down) h(e);
    }
    void OnDrag(engine::PointerEventData& e) override {
        for (auto& h : drag) h(e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        for (auto& h : up) h(e);
    }
};

inline void InstallTestRelay() {
    CombatView::SetDragRelayBinder(
        [](engine::SceneObject* node, bool add, const CombatView::PointerHandlers& h) -> engine::Component* {
            // With add set, the relay component is put on the node; without it, only an existing
            // relay is looked up, and null tells the caller there is none. Handlers are appended
            // rather than replaced, so two binds on one node both receive events.
            TestDragRelay* relay =
                add ? ObjectExtension::AddComponentTarget<TestDragRelay>(node) : node->GetComponent<TestDragRelay>();
            if (relay == nullptr) return nullptr;
            relay->drag.push_back(h.drag);
            relay->up.push_back(h.up);
            relay->down.push_back(h.down);
            return relay;
        });
}

// Records the steering and aiming deltas; everything else answers nothing.
class StatusFake final : public FakeUtility<IStatusUtility> {
public:
    using FakeUtility::FakeUtility;
    using Status = std::shared_ptr<StatusComponent>;
    using Attribute = std::shared_ptr<AttributeComponent>;
    Status mainStatus() override { return nullptr; }
    void MainCharacterDecHp(float, EKillType) override {}
    void MainCharacterIncHp(std::int32_t) override {}
    bool DecHp(Status, std::int32_t, EKillType, EDamageNumberType) override { return false; }
    bool SetHp(Status, std::int32_t, EKillType, EDamageNumberType) override { return false; }
    void ShowHpBar(Status, bool) override {}
    void Kill(Status, EKillType) override {}
    void RemovStatus(Status) override {}
    // The range searches return references, so they hand out the member list "none", which lives
    // as long as the fake, rather than a temporary.
    const StatusList& FindStatusInRect(const engine::Matrix4x4&, float, float) override { return none; }
    const StatusList& FindRadiusRangeEnemyInCircle(const engine::Vector3&, float, ETeamType) override { return none; }
    Status GetStatusByEntityId(std::uint64_t) override { return nullptr; }
    Status FindRandomEnemyStatusByEntityId(std::uint64_t) override { return nullptr; }
    Status FindTurretEnemyStatusByEntityId(std::uint64_t, engine::Transform*) override { return nullptr; }
    void SetPrefabLayer(engine::SceneObject*, const std::string&, const std::string&) override {}
    // Keeps each delta in order but only the status of the last call.
    void CharacterSwingMove(Status status, const engine::Vector2& delta) override {
        swings.push_back(delta);
        swungStatus = status;
    }
    void CharacterStopSwingMove(Status) override {}
    // Works like the swing: the deltas pile up while aimPoint holds just the latest point.
    void CharacterShootCollimation(const engine::Vector2& delta, const engine::Vector3& point) override {
        aims.push_back(delta);
        aimPoint = point;
    }
    void ShockWaveDamage(float, std::int32_t, EKillType) override {}
    void OilDamage(const engine::Vector3&, float, std::int32_t, EKillType, Attribute) override {}
    void ShootExplodeDamage(const engine::Vector3&, float, std::int32_t, EKillType, Status, Attribute) override {}
    void HitMonsterDamage(Status, const engine::Vector3&, float, std::int32_t, EKillType, EDamageType,
                          Attribute) override {}
    void UpdateCharacterHp(Status) override {}
    void CharacterDead(Status) override {}
    void CharacterRevive(Status) override { Note("CharacterRevive"); }
    std::vector<engine::Vector2> swings;
    std::vector<engine::Vector2> aims;
    Status swungStatus;
    // Starts at a value unlike the zero vector, so a test can tell a call that passed zero from no
    // call.
    engine::Vector3 aimPoint{9, 9, 9};
    StatusList none;
};

// Tests steer it through its two fields: whether it is a shoot moment, and which camera is
// current.
class CameraFake final : public FakeUtility<ICameraUtility> {
public:
    using FakeUtility::FakeUtility;
    std::shared_ptr<CameraComponent> mainCamera() const override { return nullptr; }
    void SetMainCamera(std::shared_ptr<CameraComponent>) override {}
    bool CheckIsShootMoment() override { return shootMoment; }
    void StartEntryCamera(std::shared_ptr<CameraComponent>) override {}
    void StartInGameCamera(std::shared_ptr<CameraComponent>) override {}
    void SetMainCameraEnabled(bool) override {}
    engine::Camera* currentCamera() const override { return camera.Get(); }
    bool shootMoment = false;
    // Empty until a test assigns a camera, so currentCamera answers null before that.
    engine::Handle<engine::Camera> camera;
};

class ShootMomentFake final : public FakeUtility<IShootMomentUtility> {
public:
    using FakeUtility::FakeUtility;
    void DelayGameOver(EGameResult) override {}
    bool HasBoss() override { return false; }
    engine::Vector3 GetCollimationScreenPoint() override { return point; }
    // In screen pixels and away from the centre, which is (540, 960) here, so an offset counted
    // from the wrong origin shows up in the result.
    engine::Vector3 point{640, 360, 0};
};

class ParticleFake final : public FakeUtility<IParticleUtility> {
public:
    using FakeUtility::FakeUtility;
    // Notes the name of the transform's owner, or "none" for null, and returns an empty list, so
    // callers get no particle systems to work with.
    std::vector<engine::ParticleSystem*> PlayParticle(engine::Transform* t) override {
        Note("Play(" + (t ? t->Owner()->Name() : "none") + ")");
        return {};
    }
    void StopParticle(engine::Transform* t) override { Note("Stop(" + (t ? t->Owner()->Name() : "none") + ")"); }
};

// Stands between the gun panel and role selection: the panel asks for a gun's index and then
// selects by it.
class RoleFake final : public FakeUtility<IRoleUtility> {
public:
    using FakeUtility::FakeUtility;
    // Only notes the index; no gun becomes current, so tests read the choice from the journal.
    void ShootMomentSelectGun(int index) override { Note("Select(" + std::to_string(index) + ")"); }
    // Compares pointers, not gun ids, so two guns with the same id remain distinct. A gun that is
    // not in the list gives -1.
    int GetShootMomentGunIndex(const std::shared_ptr<GunComponent>& gun) override {
        for (size_t i = 0; i < guns.size(); ++i) {
            if (guns[i] == gun) return static_cast<int>(i);
        }
        return -1;
    }
    // The position in this list is the index that selection uses; tests fill it after the run
    // starts.
    std::vector<std::shared_ptr<GunComponent>> guns;
};

// The combat proxy's gun switch, settlement and boss calls.
class ProxyRecorder final : public ICombatProxy {
public:
    void onUpdateCurrency(int) override {}
    void onUpdateBullet(int) override {}
    void onUpdateMonsterRemnantCount(int) override {}
    void onUpdateMonsterCount(int) override {}
    void onUpdateMonsterDeadCount(int) override {}
    void onUpdateMonsterHeadShoot(int) override {}
    void onUpdateCharacaterSpeed(int) override {}
    void onUpdateCharcterHp(int, int) override {}
    void onDurabilityCollide(EEquipmentType, int) override {}
    void onUpdateArmorDefense(int, int) override {}
    void onShootingStopPause(bool, std::shared_ptr<GunInfo>) override {}
    void onCharacterAttach(engine::SceneObject*) override {}
    void onSettlementResult(std::shared_ptr<SettlementData> result) override { settlements.push_back(result); }
    // Keeps the call name in calls for order checks and only the latest pair in shown.
    void onShowChangeGun(std::shared_ptr<EntityComponent> a, std::shared_ptr<EntityComponent> b) override {
        calls.push_back("onShowChangeGun");
        shown = {a, b};
    }
    void onChangeGunClearData() override { calls.push_back("onChangeGunClearData"); }
    void onGameOver() override {}
    void onCurrentSpeed(int) override {}
    void onCurrentGun(std::shared_ptr<GunInfo>) override {}
    void onEnterShootMoment(bool) override {}
    void onAutoChangeGun() override { calls.push_back("onAutoChangeGun"); }
    void onShowBossWarning(std::shared_ptr<MonsterInfo>) override {}
    // Collects the boss HP as fractions, for example 0.25 for 30 of 120.
    void onBossHpChange(float percent) override { boss.push_back(percent); }
    std::vector<std::shared_ptr<SettlementData>> settlements;
    std::vector<std::string> calls;
    std::pair<std::shared_ptr<EntityComponent>, std::shared_ptr<EntityComponent>> shown;
    std::vector<float> boss;
};

// Clears hooks and links held in statics, which would otherwise pass from one test to the next.
// SetUp and TearDown both call it, so a test starts clean even after something else in the process
// has used them.
inline void ResetHud() {
    entitytest::ResetAll();
    HudAppLinks::Reset();
    CombatView::SetDragRelayBinder(nullptr);
    HpUtility::SetBossCheck(nullptr);
    SettlementUtility::SetPlayerInfoPanel(nullptr, nullptr);
    engine::EventSystem::ResetDragThreshold();
}

class HudTest : public ::testing::Test {
public:
    // A portrait screen; screen points become anchored positions by subtracting half of each side,
    // 540 and 960.
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    void SetUp() override {
        // The first test in the process pays for the packing here, before the reset and the
        // loading of settings.
        const std::string packed = PackedFolder();
        ResetHud();
        ASSERT_TRUE(engine::LoadProjectSettings(packed));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            // Parameterised tests have a slash in their names, which would otherwise split the
            // data folder into nested ones.
            if (c == '/') c = '_';
        }
        writable_ = (ScratchRoot() / "data" / name).string();
        // Each test starts with an empty data folder of its own, so nothing saved by another is
        // read back.
        fs::remove_all(writable_);
        fs::create_directories(writable_);
        engine::DeviceSettings settings;
        // The content and data paths have to be installed before the resource manager initialises
        // further down.
        settings.Set("paths.content", packed);
        settings.Set("paths.data", writable_);
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
        engine::Screen::SetResolution(kWidth, kHeight, false);
        // A fixed seed makes every test draw the same random sequence on each run.
        engine::Random::InitState(7);
        // With no threshold even the smallest movement counts as a drag; ResetHud restores the
        // default afterwards.
        engine::EventSystem::SetDragThreshold(0);

        app_ = engine::SceneObject::Create("App");
        // Keeps the application object, with its canvas and ticker, alive when scenes are loaded.
        engine::SceneObject::DontDestroyOnLoad(app_);
        ticker_ = app_->AddComponent<entitytest::ServiceTicker>();
        AssetHost::Install(ticker_);
        engine::SceneObject* ui = engine::SceneObject::Create("UI", app_);
        uiCanvas_ = ui->AddComponent<engine::Canvas>();
        normalLayer_ = engine::SceneObject::Create("NormalLayer", ui);
        engine::RectTransform* layer = engine::RectTransform::GetOrAdd(normalLayer_);
        // Anchors at opposite corners and a zero size delta make the layer fill its parent
        // whatever the size.
        layer->SetAnchors({0, 0}, {1, 1});
        layer->SetSizeDelta({0, 0});

        engine::RoutineHandle r = ticker_->StartRoutine(
            ResourceManager::Instance()->Initialize(ResourceManager::AssetMode::AssetBundle, nullptr));
        // Initialisation is a routine that advances only with frames. The cap of 100 lets a stuck
        // one fail at the assertion below instead of hanging the suite.
        for (int i = 0; i < 100 && r.IsRunning(); ++i) Frames(1);
        ASSERT_FALSE(r.IsRunning());

        entitytest::Tuning();
        // StartRun asks for level 1, so that level has to exist.
        entitytest::AddLevel(1);
        RegisterHudParts();
        InstallTestRelay();  // after the parts, which install the real SceneDrag binder
        RegisterAttributeParts();
        WorldParts::SetUtility<UtilitySlot::SettlementUtility, SettlementUtility>();
        // Each call gets the address of a fixture pointer through which tests reach the fake. All
        // of them share the journal, so the notes of different fakes stay in the order the calls
        // were made.
        entitytest::PlaceFake<UtilitySlot::StatusUtility, StatusFake>(&journal, &status);
        entitytest::PlaceFake<UtilitySlot::CameraUtility, CameraFake>(&journal, &camera);
        entitytest::PlaceFake<UtilitySlot::ShootMomentUtility, ShootMomentFake>(&journal, &shootMoment);
        entitytest::PlaceFake<UtilitySlot::ParticleUtility, ParticleFake>(&journal, &particles);
        entitytest::PlaceFake<UtilitySlot::RoleUtility, RoleFake>(&journal, &roles);
    }

    void TearDown() override {
        // The check avoids creating the service just to end it. The run ends first, while the
        // links, hooks and device services it may use are still in place.
        if (GameplayService::HasInstance()) GameplayService::Instance()->End();
        ResetHud();
        AssetHost::Install(nullptr);
        engine::ProjectSettings::Reset();
        engine::DeviceServices::Install(nullptr);
        std::error_code ec;
        fs::remove_all(writable_, ec);
    }

    // A delta of 1/64 is exact in binary, so 64 frames add up to exactly one second and time
    // checks do not drift.
    static void Frames(int count, double delta = 1.0 / 64.0) {
        for (int i = 0; i < count; ++i) engine::Engine::Current().Frame(delta);
    }

    // A run on the packaged HUD, in game, with a live bike and the recording proxy.
    void StartRun(bool fast, bool showBlood = true) {
        // Stored in members because the links below read them whenever they are called, not just
        // now.
        fast_ = fast;
        showBlood_ = showBlood;
        // The links capture the fixture; ResetHud in TearDown removes them before it is destroyed.
        HudAppLinks::Install({[this] { return fast_; }, [this] { return showBlood_; },
                              [this] { return uiCanvas_.Get(); }});
        GameplayDataInfo data;
        data.levelId = 1;
        GameplayService* host = GameplayService::Instance();
        host->Start(data);
        ASSERT_TRUE(host->inited);
        // The recorder is attached after Start, so it holds nothing from the start-up itself. Each
        // run gets a new one with empty lists.
        proxy = std::make_shared<ProxyRecorder>();
        host->combatProxy = proxy;
        // The HUD belongs to the run, so this raw pointer is replaced by each StartRun and must
        // not be kept across End.
        hud = CombatView::Instance.Get();
        ASSERT_NE(hud, nullptr);
        ASSERT_EQ(hud->Owner()->Name(), "UIView");
        // The bike needs the world that Start created. InGame comes last, when the proxy and the
        // main character are both in place.
        bike = MakeFighter();
        host->mainCharacter = bike;
        Game()->SetGameStatus(EGameStatus::InGame);
    }

    // Both getters go through the running service, so they need a started run.
    std::shared_ptr<IGameUtility> Game() const { return GameplayService::Instance()->utilitiesGather()->GameUtility(); }
    std::shared_ptr<IUtilitiesGather> Gather() const { return GameplayService::Instance()->utilitiesGather(); }

    // An entity of the run's world with a status and attributes (HP / max HP).
    std::shared_ptr<StatusComponent> MakeFighter(float hp = 100.0f, float maxHp = 100.0f) {
        auto entity = GameplayService::Instance()->world->CreateEntity();
        auto attribute = entity->AddEntityComponent<AttributeComponent>();
        auto s = entity->AddEntityComponent<StatusComponent>();
        // The status is linked to its attributes before Init runs on the entity.
        s->attribute = attribute;
        entity->Init();
        const auto& attributes = Gather()->AttributeUtility();
        // The maximum goes in first, so HP is set against its final limit.
        attributes->SetMaxHp(attribute, maxHp);
        attributes->SetHp(attribute, hp);
        return s;
    }

    // The path starts below the HUD root, with slashes between names. It needs StartRun first, as
    // hud is null until then.
    engine::SceneObject* HudChild(const std::string& path) const { return hud->Owner()->Find(path); }

    // Declared before the fakes that point to it, so it is destroyed after the fixture's own
    // references to them.
    Journal journal;
    std::shared_ptr<StatusFake> status;
    std::shared_ptr<CameraFake> camera;
    std::shared_ptr<ShootMomentFake> shootMoment;
    std::shared_ptr<ParticleFake> particles;
    std::shared_ptr<RoleFake> roles;
    std::shared_ptr<ProxyRecorder> proxy;
    std::shared_ptr<StatusComponent> bike;
    CombatView* hud = nullptr;
    engine::SceneObject* app_ = nullptr;
    entitytest::ServiceTicker* ticker_ = nullptr;
    engine::Handle<engine::Canvas> uiCanvas_;
    engine::SceneObject* normalLayer_ = nullptr;
    bool fast_ = false;
    bool showBlood_ = true;
    std::string writable_;
};

}  // namespace hudtest
