/*
 * Gives the road and props tests a run they can step by hand, with fakes only where the road world
 * meets movement, camera, shoot moment and combat proxy. SetUp loads the tables, fixes the tuning
 * and registers the parts, but makes no world; a test must call MakeRun before it uses the road,
 * the bike or the stepping helpers. From then on a test writes the bike's position to its body,
 * and the road world reads it back through the movement fake. The fakes and the proxy report into
 * one shared journal, whose lines the tests count.
 */
#pragma once
// A world with the road, objects, props, particle and sound parts, the real combat rules
// (attributes, effects, status, skills, settlement), the sample pack's tables and
// templates, and a scripted bike: a body tagged "Character" with a kinematic rigid body
// that the test moves along the road, reached by the road world through a movement fake.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/DataManager.h"
#include "config/CustomJsonUtility.h"
#include "config/ITextAssetSource.h"
#include "config/RecordsCombat.h"
#include "config/RecordsMap.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entity/ObjectExtension.h"
#include "entity/EntityLink.h"
#include "entity/components/MapRoadComponent.h"
#include "entity/components/ObjectsComponent.h"
#include "entity/interfaces/IMapRoadUtility.h"
#include "entity/StatusComponent.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/effect/EffectSetup.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/status/SkillComponent.h"
#include "entity/status/StatusSetup.h"
#include "entity/status/StatusTestSupport.h"
#include "world/WorldContent.h"
#include "world/WorldTestSupport.h"
#include "world/particle/ParticleSetup.h"
#include "world/props/PropsComponent.h"
#include "world/props/PropsSetup.h"
#include "world/road/RoadSequenceBuilder.h"
#include "world/road/RoadSetup.h"
#include "world/sound/SoundSetup.h"

namespace worldtest {

using entitytest::FakeUtility;
using entitytest::Journal;

// The bike's movement as the road world asks for it, answered from the scripted body.
class MoveFake final : public FakeUtility<ZanGame::ICharacterMoveUtility> {
public:
    using FakeUtility::FakeUtility;
    // Answers the origin until MakeBike has set the body; the methods below guard against the
    // missing body in the same way.
    engine::Vector3 Position() const { return body ? body->Position() : engine::Vector3(); }
    float TargetToCharacterDistance(const engine::Vector3& p) override {
        return body ? engine::Vector3::Distance(Position(), p) : 0.0f;
    }
    engine::Vector3 GetMainCurrentPosition() override { return Position(); }
    // A point counts as passed only when it is at least objectsDestroyDistance away and lies
    // behind the bike's forward direction. With 10 set and a prop at z 50, a bike at 59 is 9 away
    // and gets false; at 60.5 the direction from prop to bike is forward, the dot product is 1 and
    // the answer is true. A prop straight ahead gives -1 and so false.
    bool CheckTargetIsCharacterBack(const engine::Vector3& p) override {
        if (!body) return false;
        const auto& tuning = ZanGame::GameConst::gameConstInfo;
        if (engine::Vector3::Distance(Position(), p) < (tuning ? tuning->objectsDestroyDistance : 0.0f)) return false;
        return engine::Vector3::Dot(body->Forward(), (Position() - p).Normalized()) > 0.0f;
    }
    // Searches under the bike's own object and gives null when there is no body or no child of
    // that name.
    engine::Transform* GetMountPointToName(const std::shared_ptr<ZanGame::CharacterMoveComponent>&,
                                           const std::string& name) override {
        engine::SceneObject* found = body ? body->Owner()->Find(name) : nullptr;
        return found ? found->GetTransform() : nullptr;
    }
    // Nothing is pushed: the bike stays on the test's path and only the force, cut to an int, goes
    // into the journal, as in Springboard(18).
    void SpringboardAddForce(const std::shared_ptr<ZanGame::PropsSpringboardAction>& board,
                             const std::shared_ptr<ZanGame::CharacterMoveComponent>&) override {
        Note(board ? "Springboard(" + std::to_string(static_cast<int>(board->upForce)) + ")" : "Springboard(none)");
    }
    engine::Handle<engine::Transform> body;
};

// Starts the shoot moment as the real one does for the road: the objects are cleared
// and the live camera becomes the shoot-moment camera.
class ShootMomentFake final : public FakeUtility<ZanGame::IShootMomentUtility> {
public:
    using FakeUtility::FakeUtility;
    void DelayGameOver(ZanGame::EGameResult) override {}
    bool HasBoss() override { return false; }
    // The camera flag is raised before the road is told, so whatever runs under ShootMomentStart
    // already finds the shoot moment on. Nothing here lowers the flag again; a test that goes on
    // afterwards does that itself.
    void StartShootMoment(std::int32_t id) override {
        Note("StartShootMoment(" + std::to_string(id) + ")");
        if (camera) camera->shootMoment = true;
        if (registry && registry->MapRoadUtility()) registry->MapRoadUtility()->ShootMomentStart();
    }
    std::shared_ptr<entitytest::FakeCamera> camera;
};

class RoadWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The names must be in place before a layer is looked up by name, as MakeBike does for
        // "Character".
        engine::Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Map", "Monster",
                                  "MonsterDead", "Props", "Character", "Bullet", "OverlayLayer", "Effect", "CharacterFly",
                                  "Collision"});
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without its content.
        ASSERT_TRUE(UseSampleContent(std::string(info->test_suite_name()) + "." + info->name()));
        ZanGame::TextAssets::SetSource(std::make_shared<ZanGame::FolderTextAssetSource>(
            std::string(ZAN_SOURCE_DIR) + "/content/Assets/BundleResources"));
        using namespace ZanGame;
        DataManager* store = DataManager::Instance();
        store->LoadJsonData<MapInfo, std::vector<MapInfo>>("Config/MapInfo.json.txt");
        store->LoadJsonData<MapRoadInfo, std::vector<MapRoadInfo>>("Config/MapRoadInfo.json.txt");
        store->LoadJsonData<RoadDataInfo, std::vector<RoadDataInfo>>("Config/RoadsDataInfo.json.txt");
        store->LoadJsonData<EffectInfo, std::vector<EffectInfo>>("Config/EffectInfo.json.txt");
        store->LoadJsonData("Config/PropsInfo.json.txt", engine::TypeInfoOf<PropsInfo>(),
                            JsonDataType::Of<std::vector<PropsInfo>>(),
                            CustomJsonUtility::Instance()->jsonSerializerSettings.get());
        // The positions in the tests are worked out from these numbers. With a spawn distance of
        // 60, the barrier at z 85 still waits when the bike is at 24, 61 away, and is due at 25.
        // Changing a value means reworking those positions.
        tuning = entitytest::Tuning();
        tuning->objectsSpawnDistance = 60;
        tuning->objectsSpawnTime = 100;
        tuning->objectsCheckSpawnTime = 200;
        tuning->objectsDestroyDistance = 10;
        tuning->mapRoadDestroyOffset = 20;
        tuning->pickUpBulletSoundTime = 1500;
        // Has to match the child that MakeBike creates, or the pickup particle finds no mount
        // point.
        tuning->pickUpMountPoint = "pickUpPoint";
        tuning->characterPickUpBulletSound = {"ItemAm01", "ItemAm02", "ItemAm03"};
        RegisterAttributeParts();
        RegisterEffectParts();
        RegisterStatusParts();
        RegisterRoadParts();
        RegisterPropsParts();
        RegisterParticleParts();
        RegisterSoundParts();
        entitytest::PlaceFake<UtilitySlot::CharacterMoveUtility, MoveFake>(&journal, &move);
        entitytest::PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal, &camera);
        entitytest::PlaceFake<UtilitySlot::ShootMomentUtility, ShootMomentFake>(&journal, &shootMoment);
    }
    // The world is torn down before the sample content it was built from.
    void TearDown() override {
        ZanGame::TextAssets::SetSource(nullptr);
        WorldTest::TearDown();
        LeaveSampleContent();
    }

    // The world in game with the recording proxy on the host, and the scripted bike.
    void MakeRun(int levelId = 1, bool effectRoad = false) {
        using namespace ZanGame;
        // The world comes first because MakeBike needs its entities, the registry and the movement
        // fake.
        MakeWorld();
        // The same camera object serves the camera slot, so a shoot moment started by the fake is
        // seen by the road.
        shootMoment->camera = camera;
        GameplayService* host = GameplayService::Instance();
        host->isEffectRoad = effectRoad;
        host->gameCurrentTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
        host->gameplayDataInfo.levelId = levelId;
        proxy = std::make_shared<statustest::RecordingProxy>(&journal);
        host->combatProxy = proxy;
        MakeBike();
        host->mapRoadInfo = BuildRoad(levelId);
    }
    // The level's road as the combat load builds it: the run's copy, each occurrence its own.
    std::shared_ptr<ZanGame::MapRoadInfo> BuildRoad(int levelId) {
        using namespace ZanGame;
        DataManager* store = DataManager::Instance();
        auto map = store->GetData<MapInfo>(levelId);
        // The run works on a copy, since InitMapRoadInfo fills the plan in and the table must stay
        // clean for the next run. Both the level and its mapRoadId need a record.
        auto run = std::make_shared<MapRoadInfo>(*store->GetData<MapRoadInfo>(map->mapRoadId));
        RoadSequenceBuilder(*GameLoaderUtility::Instance()).InitMapRoadInfo(*run, map->environment);
        // One road record may stand at several positions, so each slot first gets its own copy;
        // writing the environment in place would change the other occurrences too. Environment
        // 1005 with variant 1 becomes "1005_1".
        auto dress = [&](std::shared_ptr<RoadDataInfo>& road, int variant) {
            road = std::make_shared<RoadDataInfo>(*road);
            road->environment = std::to_string(map->environment) + "_" + std::to_string(variant);
        };
        // A plan can come back without an intro, for instance when its default list holds no known
        // road.
        if (run->introRoadInfo) dress(run->introRoadInfo, 6);
        for (auto& road : run->roads) dress(road, 1);
        return run;
    }
    void MakeBike() {
        using namespace ZanGame;
        engine::SceneObject* body = engine::SceneObject::Create("Bike");
        body->SetTag("Character");
        ObjectExtension::SetLayerRecursivelyByName(body, "Character");
        auto* rigidbody = body->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the body stays where PlaceBike puts it, while its box
        // still sets off the triggers it meets.
        rigidbody->SetIsKinematic(true);
        rigidbody->SetUseGravity(false);
        // The box is 2 long and the tests drive 0.4 per frame, so successive positions overlap and
        // no trigger is jumped over.
        body->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 1, 2});
        engine::SceneObject::Create("pickUpPoint", body);
        move->body = body->GetTransform();
        auto entity = world->CreateEntity();
        bike = entity->AddEntityComponent<StatusComponent>();
        bike->teamType = ETeamType::Blue;
        bike->statusType = EStatusType::Character;
        bike->isCheckNotDestroy = true;
        bike->radius = 0.5f;
        bike->radiusCenter = engine::Vector3(0, 0.5f, 0);
        bike->targetTransform = body->GetTransform();
        bike->attribute = entity->AddEntityComponent<AttributeComponent>();
        bike->skill = entity->AddEntityComponent<SkillComponent>();
        entity->LinkSceneObject(body);
        // Runs once the components and the body are on the entity; the attribute values are set
        // only after it.
        entity->Init();
        registry->AttributeUtility()->SetAttribute(bike->attribute, EAttributeType::MaxHp, 1000.0f);
        // Half of MaxHp leaves room both ways: in the scenario the barrier takes 100 and the
        // medical kit gives 200, which ends at 600, below the limit of 1000.
        registry->AttributeUtility()->SetAttribute(bike->attribute, EAttributeType::Hp, 500.0f);
        GameplayService::Instance()->mainCharacter = bike;
        GameplayService::Instance()->characterTeam = {bike};
    }
    // Takes z before x and jumps there without stepping anything; leaving x out puts the bike back
    // on the middle line.
    void PlaceBike(float z, float x = 0.0f) { move->body->SetPosition({x, 0.0f, z}); }
    // The final value of the bike's attribute.
    float Attr(ZanGame::EAttributeType type) {
        return registry->AttributeUtility()->GetCurrentAttribute(bike->attribute, type);
    }
    std::shared_ptr<ZanGame::IMapRoadUtility> Road() { return registry->MapRoadUtility(); }
    // The laid segments as (laying position, template), in laying order.
    std::vector<std::string> Segments() {
        std::vector<std::string> out;
        for (const auto& c : world->AllComponents<ZanGame::MapRoadComponent>().ToVector()) {
            auto road = std::static_pointer_cast<ZanGame::MapRoadComponent>(c);
            // Destroyed segments are left out even if the world still lists them; Props filters in
            // the same way.
            if (!road->isDestroyed()) out.push_back(std::to_string(road->roadIndex) + ":" + road->roadsData->prefab);
        }
        return out;
    }
    // The live props as template names, in spawn order.
    std::vector<std::string> Props() {
        std::vector<std::string> out;
        for (const auto& c : world->AllComponents<ZanGame::PropsComponent>().ToVector()) {
            if (!c->isDestroyed()) out.push_back(std::static_pointer_cast<ZanGame::PropsComponent>(c)->propsInfo->prefab);
        }
        return out;
    }
    // One frame of the engine (physics and contacts) and one world step, the bike moved first.
    void Drive(float z, float x) {
        PlaceBike(z, x);
        // The frame comes before the world step, so contacts raised at the new position are there
        // for that same step. 0.02 seconds and 20 milliseconds are the same span, and the two
        // should be changed together.
        Frames(1, 0.02);
        world->Update(20);
    }

    // The fakes and the proxy get its address. Declared ahead of them, it is destroyed after these
    // members.
    Journal journal;
    std::shared_ptr<ZanGame::GameConstInfo> tuning;
    std::shared_ptr<MoveFake> move;
    std::shared_ptr<entitytest::FakeCamera> camera;
    std::shared_ptr<ShootMomentFake> shootMoment;
    std::shared_ptr<statustest::RecordingProxy> proxy;
    std::shared_ptr<ZanGame::StatusComponent> bike;
};

}  // namespace worldtest
