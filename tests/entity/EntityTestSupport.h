#pragma once
// Shared pieces of the entity framework tests: a fresh engine, singletons and world
// catalogue per test, frames of an exact delta, a HUD template in the pool, level records
// in the configuration store, and recording fakes of the utilities the framework calls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/Singleton.h"
#include "app/base/TimeService.h"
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
    ZanGame::GameplayService::SetScriptVmSource(nullptr);
    ZanGame::Singletons::DestroyAll();
    ZanGame::WorldParts::Reset();
    ZanGame::CombatLinks::Reset();
    ZanGame::GameConst::gameConstInfo.reset();
    engine::Engine::Reset();
}

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // Frames of an exact delta (1/64 s is exact in binary).
    static void Frames(int count, double delta = 1.0 / 64.0) {
        for (int i = 0; i < count; ++i) engine::Engine::Current().Frame(delta);
    }
};

// A script component that ticks the game services as the application object does.
class ServiceTicker : public engine::ScriptComponent {
public:
    void Update() override {
        ZanGame::GameplayService::Instance()->Update();
        ZanGame::TimeService::Instance()->Update();
    }
    void FixedUpdate() override { ZanGame::GameplayService::Instance()->FixedUpdate(); }
    void LateUpdate() override { ZanGame::GameplayService::Instance()->LateUpdate(); }
};

inline constexpr const char* kHudPath = "Prefabs/combat/CombatUIView.prefab";

// Puts a HUD template ("CombatUIView" with the child "UIView") into the pool.
inline void AddHudTemplate() {
    static constexpr const char* text =
        R"({"root": {"name": "CombatUIView", "children": [{"name": "UIView"}, {"name": "Other"}]}})";
    std::string error;
    std::unique_ptr<engine::Template> t = engine::Template::Read(kHudPath, text, &error);
    ASSERT_TRUE(t) << error;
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
    road->id = mapRoadId;
    ZanGame::DataManager::Instance()->RetrieveDataDict<ZanGame::MapRoadInfo>().Put(mapRoadId, road);
}

// A tuning record with the values the game status reads.
inline std::shared_ptr<ZanGame::GameConstInfo> Tuning(int delayInGame = 0) {
    auto t = std::make_shared<ZanGame::GameConstInfo>();
    t->delayInGame = delayInGame;
    t->pauseTimeScale = 0.2f;
    t->pauseTransitionTime = 300;
    t->pauseRecoverTime = 100;
    t->pauseMusicVolume = 0.3f;
    t->musicSettingKey = "MusicKey";
    t->voiceSettingKey = "VoiceKey";
    ZanGame::GameConst::gameConstInfo = t;
    return t;
}

// A shared journal the fakes write "Part.Call" lines to.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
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
    FakeUtility(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather> gather) override {
        registry = std::move(gather);
        Note("Init");
    }
    void UnInit() override {
        registry.reset();
        Note("UnInit");
    }
    std::shared_ptr<ZanGame::IUtilitiesGather> registry;

protected:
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
    bool CheckIsShootMoment() override { return shootMoment; }
    // The entry animation ends in the in-game camera only when the test says so.
    void StartEntryCamera(std::shared_ptr<ZanGame::CameraComponent>) override { Note("StartEntryCamera"); }
    void StartInGameCamera(std::shared_ptr<ZanGame::CameraComponent>) override {
        Note("StartInGameCamera");
        if (registry && registry->GameUtility()) registry->GameUtility()->SetGameStatus(ZanGame::EGameStatus::InGame);
    }
    void SetMainCameraEnabled(bool enabled) override { Note(enabled ? "MainCameraOn" : "MainCameraOff"); }
    bool shootMoment = false;
};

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
        Note("DelayGameOver(" + std::to_string(static_cast<int>(result)) + ")");
    }
    bool HasBoss() override { return boss; }
    bool boss = false;
};

class FakeStatus final : public FakeUtility<ZanGame::IStatusUtility> {
public:
    using FakeUtility::FakeUtility;
    void UpdateCharacterHp(std::shared_ptr<ZanGame::StatusComponent>) override { Note("UpdateCharacterHp"); }
    void CharacterRevive(std::shared_ptr<ZanGame::StatusComponent>) override { Note("CharacterRevive"); }
};

class FakeCharacter final : public FakeUtility<ZanGame::ICharacterUtility> {
public:
    using FakeUtility::FakeUtility;
    void StartSpawnCharacter(std::int32_t id) override { Note("StartSpawnCharacter(" + std::to_string(id) + ")"); }
};

class FakeMapRoad final : public FakeUtility<ZanGame::IMapRoadUtility> {
public:
    using FakeUtility::FakeUtility;
    std::shared_ptr<ZanGame::MapRoadInfo> StartSpawnMapRoad(std::int32_t id) override {
        Note("StartSpawnMapRoad(" + std::to_string(id) + ")");
        return nullptr;
    }
    void ShowSky(const std::string& sky) override { Note("ShowSky(" + sky + ")"); }
};

// Answers HP reads in order from a list the test fills; counts the reads.
class FakeAttribute final : public FakeUtility<ZanGame::IAttributeUtility> {
public:
    using FakeUtility::FakeUtility;
    float GetHp(const std::shared_ptr<ZanGame::AttributeComponent>&) override {
        return reads < hps.size() ? hps[reads++] : 0.0f;
    }
    std::vector<float> hps;
    size_t reads = 0;
};

// Puts a fake at its world position; `made` receives each fake the world makes.
template <ZanGame::UtilitySlot S, class Fake>
void PlaceFake(Journal* journal, std::shared_ptr<Fake>* made = nullptr) {
    ZanGame::WorldParts::SetUtilityMaker(S, [journal, made](ZanGame::IUtilitiesGather& g) {
        auto fake = std::make_shared<Fake>(journal, ZanGame::UtilitySlotName(S));
        ZanGame::UtilitySlotTraits<S>::Store(g, fake);
        if (made != nullptr) *made = fake;
        return std::static_pointer_cast<ZanGame::IUtility>(fake);
    });
}

// A HUD view that records every status it hears and registers itself when made.
class RecordingHud : public engine::ScriptComponent, public ZanGame::ICombatView {
public:
    void Awake() override { ZanGame::CombatLinks::SetHudView(this); }
    void OnGame(ZanGame::EGameStatus status, ZanGame::EGameResult result) override {
        heard.emplace_back(status, result);
        if (onGame) onGame(status, result);
    }
    std::vector<std::pair<ZanGame::EGameStatus, ZanGame::EGameResult>> heard;
    std::function<void(ZanGame::EGameStatus, ZanGame::EGameResult)> onGame;
};

// Installs the binder that gives "UIView" a RecordingHud.
inline void InstallRecordingHud() {
    ZanGame::CombatLinks::SetHudBinder([](engine::SceneObject* uiView) {
        if (uiView->GetComponent<RecordingHud>() == nullptr) uiView->AddComponent<RecordingHud>();
    });
}

inline RecordingHud* Hud() { return dynamic_cast<RecordingHud*>(ZanGame::CombatLinks::HudViewComponent()); }

}  // namespace entitytest
