/*
 * Isolates each test from process-wide state and makes the framework's outward calls visible as
 * text. The fixture resets everything on both sides of a test; the test then fills the stores and
 * calls PlaceFake, which registers makers that a world later runs to fill its utility slots. The
 * fakes write to one Journal through a plain pointer, so calls to different parts can be compared
 * in one order, and the journal must outlive them. Game status comes back through RecordingHud,
 * found by way of CombatLinks. Such setup belongs after SetUp, which clears it, and before the
 * world makes its parts.
 */
#pragma once
// Shared pieces of the entity framework tests: a fresh engine, singletons and world
// catalogue per test, frames of an exact delta, a HUD template in the pool, level records
// in the configuration store, and recording fakes of the utilities the framework calls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "base/TimeService.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsMap.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "entity/CombatLinks.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/WorldParts.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/IBehaviorUtility.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IMapRoadUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace entitytest {

// Everything process-wide back to its start state.
inline void ResetAll() {
    // The order goes from users to what they stand on: the script source is cut off before the
    // services that could ask for it are destroyed, and the engine goes last so that the steps
    // before it still find one.
    ZanGame::GameplayService::SetScriptVmSource(nullptr);
    ZanGame::Singletons::DestroyAll();
    ZanGame::WorldParts::Reset();
    ZanGame::CombatLinks::Reset();
    // Tuning installs a record here, so without this line one test's values would be read by the
    // next.
    ZanGame::GameConst::gameConstInfo.reset();
    engine::Engine::Reset();
}

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    // Resetting on the way out as well drops the makers and callbacks that captured this test's
    // objects.
    void TearDown() override { ResetAll(); }

    // Frames of an exact delta (1/64 s is exact in binary).
    static void Frames(int count, double delta = 1.0 / 64.0) {
        // With the default delta, 64 frames add up to exactly 1.0 s with no rounding, so time
        // checks may compare for equality. One frame is enough to carry out a pending Destroy. A
        // count of 0 runs nothing.
        for (int i = 0; i < count; ++i) engine::Engine::Current().Frame(delta);
    }
};

// A script component that ticks the game services as the application object does.
class ServiceTicker : public engine::ScriptComponent {
public:
    void Update() override {
        // The game service is ticked ahead of the time service, so in each frame game logic acts
        // before the time service moves on. Swapping the two would shift what a test sees by a
        // frame.
        ZanGame::GameplayService::Instance()->Update();
        ZanGame::TimeService::Instance()->Update();
    }
    // Fixed and late ticks go to the game service alone; the time service is ticked once per
    // Update.
    void FixedUpdate() override { ZanGame::GameplayService::Instance()->FixedUpdate(); }
    void LateUpdate() override { ZanGame::GameplayService::Instance()->LateUpdate(); }
};

// Used both to read the template and to file it in the pool, so the two cannot drift apart.
inline constexpr const char* kHudPath = "Prefabs/combat/CombatUIView.prefab";

// Puts a HUD template ("CombatUIView" with the child "UIView") into the pool.
inline void AddHudTemplate() {
    static constexpr const char* text =
        R"({"root": {"name": "CombatUIView", "children": [{"name": "UIView"}, {"name": "Other"}]}})";
    std::string error;
    std::unique_ptr<engine::Template> t = engine::Template::Read(kHudPath, text, &error);
    // A failed ASSERT leaves only this function, not the test that called it, so the test goes on
    // without a HUD template. The macro also requires the function to return void.
    ASSERT_TRUE(t) << error;
    // The database takes ownership and the pool gets the plain pointer, so adopting has to come
    // before AddPrefab.
    engine::Template* adopted = engine::AssetDatabase::Current().Adopt(std::move(t));
    ZanGame::SceneObjectPoolService::Instance()->AddPrefab(kHudPath, adopted);
}

// A level record (and its road record) in the configuration store.
inline void AddLevel(int levelId, int mapRoadId = 7, const std::string& sky = "sky_1") {
    auto map = std::make_shared<ZanGame::MapInfo>();
    map->id = levelId;
    map->mapRoadId = mapRoadId;
    map->skyPrefab = sky;
    ZanGame::DataManager::Instance()->RetrieveDataDict<ZanGame::MapInfo>().Put(levelId, map);
    auto road = std::make_shared<ZanGame::MapRoadInfo>();
    // The road is filed under the number the level names, so going from level to road finds it.
    // AddLevel(3) stores level 3 with mapRoadId 7 and a road under key 7; levels added with the
    // default all use that same road key.
    road->id = mapRoadId;
    ZanGame::DataManager::Instance()->RetrieveDataDict<ZanGame::MapRoadInfo>().Put(mapRoadId, road);
}

// A tuning record with the values the game status reads.
inline std::shared_ptr<ZanGame::GameConstInfo> Tuning(int delayInGame = 0) {
    auto t = std::make_shared<ZanGame::GameConstInfo>();
    t->delayInGame = delayInGame;
    // 0.2 and 0.3 have no exact binary form, so compare these fields with float literals such as
    // 0.2f; the double 0.2 is a different number.
    t->pauseTimeScale = 0.2f;
    t->pauseTransitionTime = 300;
    t->pauseRecoverTime = 100;
    t->pauseMusicVolume = 0.3f;
    t->musicSettingKey = "MusicKey";
    t->voiceSettingKey = "VoiceKey";
    // The installed record and the returned one are the same object, so a test can change a field
    // afterwards and the framework reads the new value.
    ZanGame::GameConst::gameConstInfo = t;
    return t;
}

// A shared journal the fakes write "Part.Call" lines to.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Hands over the lines and leaves the journal empty, so the next comparison sees only what
    // happened since.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // Compares whole lines and removes nothing. A call recorded with its argument, such as
    // "DelayGameOver(1)", is not counted under the bare name.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
};

// Base of the utility fakes: records Init and UnInit.
template <class Interface>
class FakeUtility : public Interface, public ZanGame::IUtility {
public:
    // The journal is borrowed, not owned, and may be null; the fake then works without recording.
    FakeUtility(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // The view points into `name_`, so it is valid only as long as the fake lives.
    std::string_view name() const override { return name_; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather> gather) override {
        // Stored before the line is noted, so the registry is ready for any later call.
        registry = std::move(gather);
        Note("Init");
    }
    void UnInit() override {
        registry.reset();
        Note("UnInit");
    }
    // An owning reference, taken in Init and given up in UnInit. A fake that never gets UnInit
    // keeps the gather alive for as long as it lives itself.
    std::shared_ptr<ZanGame::IUtilitiesGather> registry;

protected:
    // Const, so that read-only overrides can record too. The name in front keeps the lines of
    // different fakes apart in a shared journal.
    void Note(const std::string& call) const {
        if (journal_ != nullptr) journal_->Add(name_ + "." + call);
    }
    Journal* journal_;
    std::string name_;
};

class FakeCamera final : public FakeUtility<ZanGame::ICameraUtility> {
public:
    using FakeUtility::FakeUtility;
    std::shared_ptr<ZanGame::CameraComponent> mainCamera() const override { return nullptr; }
    void SetMainCamera(std::shared_ptr<ZanGame::CameraComponent>) override {}
    // Answers the field the test sets and leaves no line, so polling it does not fill the journal.
    bool CheckIsShootMoment() override { return shootMoment; }
    // The entry animation ends in the in-game camera only when the test says so.
    void StartEntryCamera(std::shared_ptr<ZanGame::CameraComponent>) override { Note("StartEntryCamera"); }
    void StartInGameCamera(std::shared_ptr<ZanGame::CameraComponent>) override {
        // Noted before the status changes, so lines caused by InGame come after this one.
        Note("StartInGameCamera");
        // The change happens inside the call: when StartInGameCamera returns, the game is already
        // InGame. Before Init and after UnInit the registry is empty, and a gather may have no
        // game utility, so both are checked.
        if (registry && registry->GameUtility()) registry->GameUtility()->SetGameStatus(ZanGame::EGameStatus::InGame);
    }
    // The flag goes into the line, so a test can tell switching on from switching off.
    void SetMainCameraEnabled(bool enabled) override { Note(enabled ? "MainCameraOn" : "MainCameraOff"); }
    bool shootMoment = false;
};

// Records the three calls and changes no state, so a test sees the order in which they were asked
// for and nothing of their effects.
class FakeBehavior final : public FakeUtility<ZanGame::IBehaviorUtility> {
public:
    using FakeUtility::FakeUtility;
    void StartAllBehavior() override { Note("StartAllBehavior"); }
    void StopAllBehavior() override { Note("StopAllBehavior"); }
    void SlowAllBehavior() override { Note("SlowAllBehavior"); }
};

class FakeShootMoment final : public FakeUtility<ZanGame::IShootMomentUtility> {
public:
    using FakeUtility::FakeUtility;
    void DelayGameOver(ZanGame::EGameResult result) override {
        // The result is written as its number, so expected lines depend on the enumerator values
        // of EGameResult; reordering that enum changes them.
        Note("DelayGameOver(" + std::to_string(static_cast<int>(result)) + ")");
    }
    // Answers `boss`, false unless the test sets it, and leaves no line.
    bool HasBoss() override { return boss; }
    bool boss = false;
};

// Records the calls the framework makes; the searches find nothing, the HP changes are
// refused, and mainStatus answers the status the test sets.
class FakeStatus final : public FakeUtility<ZanGame::IStatusUtility> {
public:
    using FakeUtility::FakeUtility;
    using Status = std::shared_ptr<ZanGame::StatusComponent>;
    using Attribute = std::shared_ptr<ZanGame::AttributeComponent>;
    // Null until the test sets `main`, so code under test also meets the case of having no main
    // character.
    Status mainStatus() override { return main; }
    void MainCharacterDecHp(float, ZanGame::EKillType) override { Note("MainCharacterDecHp"); }
    void MainCharacterIncHp(std::int32_t) override { Note("MainCharacterIncHp"); }
    // The line carries no target or amount. The false answer tells the caller that no HP changed,
    // so whatever depends on an applied hit does not follow.
    bool DecHp(Status, std::int32_t, ZanGame::EKillType, ZanGame::EDamageNumberType) override {
        Note("DecHp");
        return false;
    }
    bool SetHp(Status, std::int32_t, ZanGame::EKillType, ZanGame::EDamageNumberType) override {
        Note("SetHp");
        return false;
    }
    void ShowHpBar(Status, bool) override { Note("ShowHpBar"); }
    void Kill(Status, ZanGame::EKillType) override { Note("Kill"); }
    void RemovStatus(Status) override { Note("RemovStatus"); }
    const StatusList& FindStatusInRect(const engine::Matrix4x4&, float, float) override { return found; }
    const StatusList& FindRadiusRangeEnemyInCircle(const engine::Vector3&, float, ZanGame::ETeamType) override {
        return found;
    }
    // The three lookups by id answer null and are not recorded, so a test cannot tell from the
    // journal whether they were called.
    Status GetStatusByEntityId(std::uint64_t) override { return nullptr; }
    Status FindRandomEnemyStatusByEntityId(std::uint64_t) override { return nullptr; }
    Status FindTurretEnemyStatusByEntityId(std::uint64_t, engine::Transform*) override { return nullptr; }
    void SetPrefabLayer(engine::SceneObject*, const std::string&, const std::string&) override { Note("SetPrefabLayer"); }
    void CharacterSwingMove(Status, const engine::Vector2&) override { Note("CharacterSwingMove"); }
    void CharacterStopSwingMove(Status) override { Note("CharacterStopSwingMove"); }
    void CharacterShootCollimation(const engine::Vector2&, const engine::Vector3&) override {
        Note("CharacterShootCollimation");
    }
    void ShockWaveDamage(float, std::int32_t, ZanGame::EKillType) override { Note("ShockWaveDamage"); }
    void OilDamage(const engine::Vector3&, float, std::int32_t, ZanGame::EKillType, Attribute) override {
        Note("OilDamage");
    }
    void ShootExplodeDamage(const engine::Vector3&, float, std::int32_t, ZanGame::EKillType, Status,
                            Attribute) override {
        Note("ShootExplodeDamage");
    }
    void HitMonsterDamage(Status, const engine::Vector3&, float, std::int32_t, ZanGame::EKillType,
                          ZanGame::EDamageType, Attribute) override {
        Note("HitMonsterDamage");
    }
    void UpdateCharacterHp(Status) override { Note("UpdateCharacterHp"); }
    void CharacterDead(Status) override { Note("CharacterDead"); }
    void CharacterRevive(Status) override { Note("CharacterRevive"); }
    Status main;
    // Both list searches return this one member by reference, which is why it is a field and not a
    // local. It is empty unless a test fills it, and then both give the same entries.
    StatusList found;
};

class FakeCharacter final : public FakeUtility<ZanGame::ICharacterUtility> {
public:
    using FakeUtility::FakeUtility;
    // The id is part of the line, so a test checks which character was asked for: id 5 gives
    // "StartSpawnCharacter(5)".
    void StartSpawnCharacter(std::int32_t id) override { Note("StartSpawnCharacter(" + std::to_string(id) + ")"); }
};

class FakeMapRoad final : public FakeUtility<ZanGame::IMapRoadUtility> {
public:
    using FakeUtility::FakeUtility;
    // Answers null even when AddLevel has stored a road record, because the fake does not look in
    // the store. Callers under test have to get by without the record.
    std::shared_ptr<ZanGame::MapRoadInfo> StartSpawnMapRoad(std::int32_t id) override {
        Note("StartSpawnMapRoad(" + std::to_string(id) + ")");
        return nullptr;
    }
    void ShowSky(const std::string& sky) override { Note("ShowSky(" + sky + ")"); }
};

// Answers HP reads in order from a list the test fills and counts them; every other
// read answers 0 (false) and every write is ignored.
class FakeAttribute final : public FakeUtility<ZanGame::IAttributeUtility> {
public:
    using FakeUtility::FakeUtility;
    using E = ZanGame::EAttributeType;
    using V = ZanGame::EAttributeValueType;
    // With hps {30, 10} the calls give 30, 10 and then 0 for ever, and `reads` stops at 2, since a
    // read past the end does not advance it. The Attr argument is ignored, so reads for different
    // owners draw on the same list, in the order of the calls.
    float GetHp(const Attr&) override { return reads < hps.size() ? hps[reads++] : 0.0f; }
    std::vector<float> hps;
    size_t reads = 0;

    // The setters from here on drop their input and record nothing.
    void SetMonsterAttribute(const Attr&, const std::shared_ptr<ZanGame::MonsterGrowInfo>&,
                             const std::shared_ptr<ZanGame::MonsterInfo>&) override {}
    void SetCharacterAttribute(const Attr&, const std::shared_ptr<ZanGame::CharacterInfo>&,
                               const std::shared_ptr<ZanGame::RoleInfo>&) override {}
    void SetGunAttribute(const Attr&, const std::shared_ptr<ZanGame::GunInfo>&) override {}
    float GetAttribute(const Attr&, E) override { return 0.0f; }
    float GetAttribute(const Attr&, E, V) override { return 0.0f; }
    int CalculateAttribute(const Attr&, float, E) override { return 0; }
    float CalculateAttributeByType(const Attr&, float, E) override { return 0.0f; }
    float GetCurrentAttribute(const Attr&, E) override { return 0.0f; }
    float GetCurrentAttributeFormPercent(const Attr&, E) override { return 0.0f; }
    float GetCurrentAttributeFormAbsolute(const Attr&, E) override { return 0.0f; }
    void SetAttribute(const Attr&, int, float) override {}
    void SetAttribute(const Attr&, E, float) override {}
    void SetAttribute(const Attr&, E, float, V) override {}
    void IncAttribute(const Attr&, E, float, V) override {}
    void DecAttribute(const Attr&, E, float, V) override {}
    // Both bullet calls answer false, so code that asks here before firing sees no ammunition.
    bool CheckBullet(const Attr&) override { return false; }
    bool DecBullet(const Attr&) override { return false; }
    // Stays 0 whatever `hps` holds, and so does GetHpPercent; a test cannot get an HP ratio from
    // this fake.
    float GetMaxHp(const Attr&) override { return 0.0f; }
    float GetHpPercent(const Attr&) override { return 0.0f; }
    float GetDamage(const Attr&) override { return 0.0f; }
    float GetColliderDamage(const Attr&) override { return 0.0f; }
    float GetDefence(const Attr&) override { return 0.0f; }
    float GetBullet(const Attr&) override { return 0.0f; }
    float GetCurrency(const Attr&) override { return 0.0f; }
    float GetBaseSpeed(const Attr&) override { return 0.0f; }
    float GetSpeed(const Attr&) override { return 0.0f; }
    float GetSwingSpeed(const Attr&) override { return 0.0f; }
    float GetBaseMagazineCapacity(const Attr&) override { return 0.0f; }
    float GetMagazineCapacity(const Attr&) override { return 0.0f; }
    float GetBaseChargeTime(const Attr&) override { return 0.0f; }
    float GetChargeTime(const Attr&) override { return 0.0f; }
    float GetBaseShootTime(const Attr&) override { return 0.0f; }
    float GetShootTime(const Attr&) override { return 0.0f; }
    float GetHeadshotDamage(const Attr&) override { return 0.0f; }
    float GetCriticalDamage(const Attr&) override { return 0.0f; }
    float GetCriticalRate(const Attr&) override { return 0.0f; }
    float GetOpposeRate(const Attr&) override { return 0.0f; }
    float GetRecoilAngle(const Attr&) override { return 0.0f; }
    float GetTurnAngleTime(const Attr&) override { return 0.0f; }
    float GetShootDistance(const Attr&) override { return 0.0f; }
    float GetHitAngle(const Attr&) override { return 0.0f; }
    float GetHitCount(const Attr&) override { return 0.0f; }
    float GetHitRate(const Attr&) override { return 0.0f; }
    float GetDodgeRate(const Attr&) override { return 0.0f; }
    float GetDamageSpeed(const Attr&) override { return 0.0f; }
    float GetItemExplodeRate(const Attr&) override { return 0.0f; }
    // Does not touch `hps`, so a value written here is not read back by GetHp.
    void SetHp(const Attr&, float) override {}
    void SetMaxHp(const Attr&, float) override {}
    void SetDamage(const Attr&, float) override {}
    void SetColliderDamage(const Attr&, float) override {}
    void SetDefence(const Attr&, float) override {}
    void SetBullet(const Attr&, float) override {}
    void SetCurrency(const Attr&, float) override {}
    void SetSpeed(const Attr&, float) override {}
    void SetSwingSpeed(const Attr&, float) override {}
    void SetMagazineCapacity(const Attr&, float) override {}
    void SetChargeTime(const Attr&, float) override {}
    void SetShootTime(const Attr&, float) override {}
    void SetHeadshotDamage(const Attr&, float) override {}
    void SetCriticalDamage(const Attr&, float) override {}
    void SetCriticalRate(const Attr&, float) override {}
    void SetOpposeRate(const Attr&, float) override {}
    void SetRecoilAngle(const Attr&, float) override {}
    void SetTurnAngleTime(const Attr&, float) override {}
    void SetShootDistance(const Attr&, float) override {}
    void SetHitAngle(const Attr&, float) override {}
    void SetHitCount(const Attr&, float) override {}
    void SetHitRate(const Attr&, float) override {}
    void SetDodgeRate(const Attr&, float) override {}
    void SetDamageSpeed(const Attr&, float) override {}
    void SetItemExplodeRate(const Attr&, float) override {}
    int GetReductionPropsDamageFactor(const Attr&, float) override { return 0; }
    int GetPickUpDollarRate(const Attr&, float) override { return 0; }
    int GetReductionMonsterDamageFactor(const Attr&, float) override { return 0; }
    int GetDollarReduceConsume(const Attr&, float) override { return 0; }
};

// Puts a fake at its world position; `made` receives each fake the world makes.
template <ZanGame::UtilitySlot S, class Fake>
void PlaceFake(Journal* journal, std::shared_ptr<Fake>* made = nullptr) {
    // The maker runs when a world builds its parts, not here. It keeps copies of both raw
    // pointers, so the journal and the `made` variable must still exist at that time.
    ZanGame::WorldParts::SetUtilityMaker(S, [journal, made](ZanGame::IUtilitiesGather& g) {
        // The slot's name becomes the prefix of the fake's journal lines, so expected lines must
        // use that name.
        auto fake = std::make_shared<Fake>(journal, ZanGame::UtilitySlotName(S));
        // The fake is handed over twice: here under its own interface, for callers that look up
        // the slot, and below as a plain IUtility. Both pointers share one object and one owner
        // count.
        ZanGame::UtilitySlotTraits<S>::Store(g, fake);
        // The test becomes a co-owner and can read the fake after the world is gone. If a second
        // world is made, the variable then points to the newer fake.
        if (made != nullptr) *made = fake;
        return std::static_pointer_cast<ZanGame::IUtility>(fake);
    });
}

// A HUD view that records every status it hears and registers itself when made.
class RecordingHud : public engine::ScriptComponent, public ZanGame::ICombatView {
public:
    void Awake() override { ZanGame::CombatLinks::SetHudView(this); }
    void OnGame(ZanGame::EGameStatus status, ZanGame::EGameResult result) override {
        // Recorded before the callback, so if `onGame` causes another status change, the entries
        // still stand in the order in which the statuses began.
        heard.emplace_back(status, result);
        if (onGame) onGame(status, result);
    }
    std::vector<std::pair<ZanGame::EGameStatus, ZanGame::EGameResult>> heard;
    // Lets a test act from inside the notification; when empty it is skipped.
    std::function<void(ZanGame::EGameStatus, ZanGame::EGameResult)> onGame;
};

// Installs the binder that gives "UIView" a RecordingHud.
inline void InstallRecordingHud() {
    ZanGame::CombatLinks::SetHudBinder([](engine::SceneObject* uiView) {
        // The check makes a repeated bind harmless: the first RecordingHud stays, with what it has
        // heard, and no second one takes its place in CombatLinks.
        if (uiView->GetComponent<RecordingHud>() == nullptr) uiView->AddComponent<RecordingHud>();
    });
}

// Null when no view is registered or when the registered one is of another class. The pointer is
// borrowed, so the caller must not delete it.
inline RecordingHud* Hud() { return dynamic_cast<RecordingHud*>(ZanGame::CombatLinks::HudViewComponent()); }

}  // namespace entitytest
