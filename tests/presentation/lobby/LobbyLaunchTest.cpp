// The lobby showcase: the enter pose and its driver, the launch waiting for the enter
// phase, the drive with the camera follow and the combat camera, the door breaking the
// pre-broken models, and the crash handing over to the run.

#include <gtest/gtest.h>

#include "LobbyTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/setup/EngineSetup.h"
#include "entity/CombatLinks.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/WorldParts.h"
#include "entity/interfaces/ICameraUtility.h"
#include "presentation/lobby/LobbyLinks.h"
#include "presentation/lobby/LobbySetup.h"
#include "presentation/lobby/UI3DCamera.h"

namespace {

using ZanGame::DoorBreakCheck;
using ZanGame::MainCharacterMove;
using ZanGame::ObjectSplitMono;

// Fixture that builds the showcase scene by hand, with no asset files. Tests work it the way the
// lobby does, by setting request flags on the showcase camera, then step the engine frame by frame
// and read the outcome through the handles below. Gtest makes a new fixture for each test, so one
// test's drive leaves nothing behind in the next.
class LobbyLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: reset first, then register, then build, since BuildShowcase adds
        // components of the registered kinds.
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterLobbyComponents();
        lobbytest::RegisterWheelMarker();
        BuildShowcase();
        // The lambda looks the panel up through the handle at the time of the call. It captures
        // this fixture, so TearDown has to clear it before the fixture goes away.
        ZanGame::LobbyLinks::SetUI3DPanelSource([this] { return panel.Get(); });
    }
    void TearDown() override {
        ZanGame::LobbyLinks::SetUI3DPanelSource(nullptr);
        // The world is reached through the GameplayService singleton, so it is released before
        // DestroyAll takes the singletons down.
        ZanGame::GameplayService::Instance()->world.reset();
        ZanGame::WorldParts::Reset();
        ZanGame::CombatLinks::Reset();
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
    }
    // Time advances only through this call, so durations convert directly: 50 frames are one
    // second, 25 are half a second.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame(0.02);  // one physics step each
    }

    // Builds a controller with one layer, the named states and no parameters, so states can be
    // entered only by name. The name ends up in the asset path, as "Motorbike" does in
    // ".../Anim/Motorbike.controller". The asset database takes ownership; the returned pointer is
    // just a reference to it.
    static engine::AnimatorController* Controller(const std::string& name, std::vector<std::string> states) {
        engine::AnimatorLayer layer;
        layer.name = "Base Layer";
        for (const std::string& s : states) {
            engine::AnimatorState state;
            state.name = s;
            layer.states.push_back(state);
        }
        return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimatorController>(
            "Assets/BundleResources/Anim/" + name + ".controller", std::vector<engine::AnimatorParameter>{},
            std::vector<engine::AnimatorLayer>{layer}, std::vector<engine::AimRigBone>{}));
    }
    // Walks a slash-separated path from root and creates the missing levels, returning the last
    // one. Calling it with "MainActor_new/lun_1" and then "MainActor_new/lun_2" makes
    // MainActor_new once and puts both wheels below it.
    static engine::SceneObject* At(const std::string& path, engine::SceneObject* root) {
        engine::SceneObject* o = root;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            engine::SceneObject* next = o->Find(name);
            o = next ? next : engine::SceneObject::Create(name, o);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return o;
    }
    // A pre-broken model of `pieces` bodies, high above the bike's path.
    static ObjectSplitMono* Broken(const std::string& name, engine::SceneObject* parent, float x, int pieces = 3) {
        engine::SceneObject* model = engine::SceneObject::Create(name, parent);
        model->GetTransform()->SetLocalPosition({x, 20.0f, 0.0f});
        for (int i = 0; i < pieces; ++i) {
            engine::SceneObject* p = engine::SceneObject::Create(name + "_" + std::to_string(i), model);
            // Pieces stand 2 apart along z (0, 2, 4) with boxes 0.2 wide, so they don't touch and
            // push one another, which would spoil the exact velocities checked later.
            p->GetTransform()->SetLocalPosition({0.0f, 0.0f, 2.0f * static_cast<float>(i)});
            p->AddComponent<engine::Rigidbody>();
            p->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        }
        // Added last, when the pieces already exist below the model for it to gather.
        return model->AddComponent<ObjectSplitMono>();
    }

    void BuildShowcase() {
        engine::SceneObject* ui3d = engine::SceneObject::Create("UI3D");
        engine::SceneObject* p = engine::SceneObject::Create("UI3DPanel", ui3d);
        panel = p;
        light = p->AddComponent<engine::Light>();

        // The bike, driven by transform along x, with its wheels and the rider.
        engine::SceneObject* b = engine::SceneObject::Create("MotorBike", p);
        // The stranger in the door test carries no such tag.
        b->SetTag("Character");
        bike = b;
        b->AddComponent<lobbytest::WheelMarker>();
        b->AddComponent<engine::Animator>()->SetController(Controller("Motorbike", {"Idle", "DriveFast", "Collide"}));
        auto* body = b->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the bike stays where its transform puts it. The launch
        // test later checks that gravity has been switched on.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        b->AddComponent<engine::BoxCollider>();
        At("MainActor_new/lun_1", b);
        At("MainActor_new/lun_2", b);
        At(MainCharacterMove::kRolePath, b)
            ->AddComponent<engine::Animator>()
            ->SetController(Controller("Role", {"Idle", "Launch", "DriveFast"}));

        // The door: a trigger volume across the path, the door body and its pieces.
        engine::SceneObject* trigger = engine::SceneObject::Create("DoorTrigger", p);
        // With a width of 1 the trigger spans x from 2.5 to 3.5, so the bike, starting at 0, has
        // to cross it and come out on the far side.
        trigger->GetTransform()->SetLocalPosition({3.0f, 0.0f, 0.0f});
        auto* volume = trigger->AddComponent<engine::BoxCollider>();
        volume->SetIsTrigger(true);
        volume->SetSize({1.0f, 4.0f, 6.0f});
        // Must exist before DoorBreakCheck is added below, because that component looks for its
        // pieces under itself when it is created.
        doorPieces = Broken("DoorPieces", trigger, 0.0f);
        engine::SceneObject* doorObject = engine::SceneObject::Create("Door", p);
        // At height 30 the door body is clear of both the bike's path and the pieces at height 20.
        // It starts kinematic, so the drive test can tell the break by that flag turning false.
        doorObject->GetTransform()->SetLocalPosition({3.0f, 30.0f, 0.0f});
        auto* doorBody = doorObject->AddComponent<engine::Rigidbody>();
        doorBody->SetIsKinematic(true);
        doorBody->SetUseGravity(false);
        door = doorBody;
        auto* check = trigger->AddComponent<DoorBreakCheck>();
        check->rigidbody = doorBody;
        check->fenseMeshMono = Broken("Fence", p, 10.0f);
        // The monsters stand at x = 20, 30, 40, 50 and 60. Five of them are enough to show the
        // launch speeds repeating after the third.
        for (int i = 0; i < 5; ++i) check->monsterSplitMonoList.emplace_back(Broken("Monster" + std::to_string(i), p, 20.0f + 10.0f * static_cast<float>(i)));
        doorCheck = check;

        engine::SceneObject* c = engine::SceneObject::Create("UI3DCamera", ui3d);
        c->AddComponent<engine::Camera>();
        showcase = c->AddComponent<UI3DCamera>();

        // The run's camera as the combat rig would show it.
        engine::SceneObject* combatObject = engine::SceneObject::Create("CombatCamera");
        // The drive test expects exactly this position again once the launch is over.
        combatObject->GetTransform()->SetLocalPosition({1.0f, 3.0f, -10.0f});
        combat = combatObject->AddComponent<engine::Camera>();
    }
    // Publishes a world whose camera utility hands out the combat camera. Tests that need the
    // launch to take over that camera call this first; the camera utility is set before the world
    // becomes visible through the service.
    void StartRun() {
        auto world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        auto cameraUtility = std::make_shared<lobbytest::RigCamera>();
        cameraUtility->camera = combat;
        world->utilitiesGather()->SetCameraUtility(cameraUtility);
        ZanGame::GameplayService::Instance()->world = world;
    }
    // Null until the first enter pose, since the scene is built without a driver. The bike must
    // still exist when this is called.
    MainCharacterMove* Driver() const { return bike->GetComponent<MainCharacterMove>(); }
    // Tests the current state against a fixed list of names, so a state added to a controller must
    // be added here too or it reads as "?".
    static std::string State(engine::Animator* a) {
        const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        for (const char* s : {"Idle", "Launch", "DriveFast", "Collide"}) {
            if (info.IsName(s)) return s;
        }
        return "?";
    }
    engine::Animator* RoleAnimator() const {
        return bike->Find(MainCharacterMove::kRolePath)->GetComponent<engine::Animator>();
    }
    // The enter pose, then the launch, as the lobby asks for them; frames until the launch runs.
    void EnterAndLaunch() {
        // Both requests are made before any frame runs; the launch then has to hold back by itself
        // until the enter phase is over.
        showcase->isPlayEnter = true;
        showcase->isPlayLaunch = true;
        // The enter phase takes about 50 frames. The cap of 200 ends the loop if it never
        // finishes, leaving the failure to the caller's checks.
        int frames = 0;
        while (showcase->isPlayEnter && frames++ < 200) Frames(1);
    }

    engine::Handle<engine::SceneObject> panel;
    engine::Handle<engine::SceneObject> bike;
    engine::Handle<engine::Light> light;
    engine::Handle<engine::Rigidbody> door;
    engine::Handle<ObjectSplitMono> doorPieces;
    engine::Handle<DoorBreakCheck> doorCheck;
    engine::Handle<UI3DCamera> showcase;
    engine::Handle<engine::Camera> combat;
};

TEST_F(LobbyLaunchTest, EnablingTheShowcaseCameraShowsTheLayerAgain) {
    panel->SetActive(false);
    showcase->camera->SetEnabled(false);  // as a run hides the lobby's 3D layer
    // The component starts out enabled, so it is switched off first to make the next call a real
    // change. No frame runs in this test: the effects must come from enabling alone.
    showcase->SetEnabled(false);
    showcase->SetEnabled(true);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_TRUE(showcase->camera->Enabled());
    EXPECT_TRUE(showcase->isPlayWait);
    EXPECT_FLOAT_EQ(showcase->leastTime, 0.0f);
}

TEST_F(LobbyLaunchTest, TheEnterPoseLastsASecondAndGivesTheBikeOneDriver) {
    showcase->isPlayEnter = true;
    // Leftover values from an earlier launch, set so that the enter pose's resets below can be
    // seen.
    showcase->isCharacterStartMove = true;
    showcase->cameraOffsetDis = 4.0f;
    Frames(1);
    EXPECT_FALSE(light->Enabled());
    ASSERT_NE(Driver(), nullptr);
    EXPECT_EQ(showcase->mainMove.Get(), Driver());
    EXPECT_EQ(State(RoleAnimator()), "Launch");
    EXPECT_FALSE(showcase->isCharacterStartMove);
    EXPECT_FLOAT_EQ(showcase->cameraOffsetDis, 0.0f);
    const engine::Transform* t = showcase->GetTransform();
    EXPECT_EQ(t->LocalPosition(), (engine::Vector3{-6.8f, 6.6f, 0.0f}));
    // Compared by distance with a small tolerance, as Euler angles read back from a rotation are
    // rarely bit-exact.
    EXPECT_LT(engine::Vector3::Distance(t->LocalEulerAngles(), {26.0f, 90.0f, 0.0f}), 1e-3f);
    EXPECT_EQ(Driver()->doorBreak.Get(), doorCheck.Get()) << "the door below the lobby's 3D panel";
    // Nothing in the fixture sets this callback, so it must have been hooked up by the enter pose.
    EXPECT_TRUE(static_cast<bool>(doorCheck->onStartBattle));

    Frames(48);  // 0.98 s: still entering
    EXPECT_TRUE(showcase->isPlayEnter);
    // Now 52 frames, or 1.04 s. Checking on either side of 1 s leaves room for rounding in the
    // summed frame times.
    Frames(3);
    EXPECT_FALSE(showcase->isPlayEnter);
    EXPECT_TRUE(showcase->isPlayWait);

    // A second enter pose gets the same driver and resets it.
    Driver()->isStart = true;
    showcase->isPlayEnter = true;
    Frames(1);
    EXPECT_EQ(bike->GetComponents<MainCharacterMove>().size(), 1u);
    EXPECT_FALSE(Driver()->isStart);
}

TEST_F(LobbyLaunchTest, TheLaunchWaitsForTheEnterPhaseThenTakesTheCombatCamera) {
    StartRun();
    int gestures = 0;
    showcase->onOpenGestureView.Add([&] { ++gestures; });
    showcase->isPlayEnter = true;
    showcase->isPlayLaunch = true;
    Frames(1);
    // The request flag is consumed in the first frame, although the launch itself is still
    // waiting.
    EXPECT_FALSE(showcase->isPlayLaunch);
    EXPECT_FALSE(Driver()->isStart) << "waiting for the enter phase";
    int frames = 1;
    while (showcase->isPlayEnter) {
        EXPECT_FALSE(Driver()->isStart);
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(Driver()->isStart) << "in the frame the enter phase ended";
    EXPECT_TRUE(showcase->isLaunchStart);
    // The camera's x of -6.8 less the bike's x of 0.
    EXPECT_FLOAT_EQ(showcase->offsetDis, -6.8f);
    EXPECT_FLOAT_EQ(Driver()->speed, 18.0f);
    EXPECT_EQ(State(bike->GetComponent<engine::Animator>()), "DriveFast");
    EXPECT_EQ(State(RoleAnimator()), "DriveFast");
    EXPECT_TRUE(bike->GetComponent<engine::Rigidbody>()->UseGravity());
    // The door is armed for this launch.
    EXPECT_FALSE(doorCheck->isEnter);

    // The first physics step takes the combat camera, while the bike still stands.
    Frames(1);
    EXPECT_EQ(Driver()->combatMapCamera.Get(), combat.Get());
    EXPECT_TRUE(Driver()->isSpawnCamera);
    EXPECT_EQ(Driver()->mapCameraInitPos, (engine::Vector3{1.0f, 3.0f, -10.0f}));
    EXPECT_EQ(gestures, 1);
    // Five more steps must not announce the gesture view again. The bike stays at 0 because
    // isCharacterStartMove has not been set.
    Frames(5);
    EXPECT_EQ(gestures, 1);
    EXPECT_FLOAT_EQ(bike->GetTransform()->LocalPosition().x, 0.0f);
}

TEST_F(LobbyLaunchTest, TheBikeDrivesTheCamerasFollowAndTheDoorBreaksIntoTheRun) {
    StartRun();
    int plays = 0;
    showcase->onCloseMainPlay.Add([&] { ++plays; });
    EnterAndLaunch();
    Frames(1);  // the combat camera is taken
    showcase->isCharacterStartMove = true;
    Frames(5);
    // Speed 18 times a step of 0.02 s gives 0.36 per step, so 1.8 after five steps.
    EXPECT_NEAR(bike->GetTransform()->LocalPosition().x, 5 * 0.36f, 1e-4f);
    // The wheel's angle grows by the same number as the distance driven, 1.8 degrees here.
    EXPECT_NEAR(bike->Find("MainActor_new/lun_1")->GetTransform()->LocalEulerAngles().x, 5 * 0.36f, 1e-3f);
    // The showcase camera keeps its offset to the bike (within the step it follows by);
    // the combat camera moves along z in step with it.
    const float camX = showcase->GetTransform()->LocalPosition().x;
    EXPECT_NEAR(camX, -6.8f + bike->GetTransform()->LocalPosition().x, 0.36f + 1e-4f);
    // More than one step from the start, so the camera is really following and not just within the
    // tolerance above.
    EXPECT_GT(camX, -6.8f + 0.36f);
    // The combat camera's z of -10 less the showcase camera's x of -6.8 gives -3.2; one step of
    // slack covers the bike having moved before it was measured.
    EXPECT_NEAR(showcase->cameraOffsetDis, -3.2f, 0.36f + 1e-4f) << "measured at the first follow step";
    EXPECT_NEAR(combat->GetTransform()->LocalPosition().z, camX + showcase->cameraOffsetDis, 1e-4f);
    EXPECT_FLOAT_EQ(combat->GetTransform()->LocalPosition().x, 1.0f);

    // On through the door: it breaks once the bike has left the trigger.
    int frames = 0;
    while (!doorCheck->isEnter && frames++ < 100) Frames(1);
    ASSERT_TRUE(doorCheck->isEnter);
    // Past the trigger's far face at 3.5, so the break came on leaving and not on entering.
    EXPECT_GT(bike->GetTransform()->LocalPosition().x, 3.5f);
    EXPECT_EQ(State(bike->GetComponent<engine::Animator>()), "Collide");
    EXPECT_FALSE(door->IsKinematic());

    // Each further piece flies 0.35 times the base speed faster. Door pieces have base speed 3,
    // giving 3, 4.05 and 5.1.
    const float factors[3] = {1.0f, 1.35f, 1.7f};
    for (size_t i = 0; i < doorPieces->rigidbodyList.size(); ++i) {
        engine::Rigidbody* piece = doorPieces->rigidbodyList[i].Get();
        // Only x is compared, since gravity changes y as soon as the piece is released.
        EXPECT_NEAR(piece->Velocity().x, 3.0f * factors[i], 1e-3f) << "door piece " << i;
        EXPECT_TRUE(piece->UseGravity());
        EXPECT_EQ(piece->Owner()->Parent()->Name(), "DoorTrigger") << "one level up";
    }
    // The base speeds cycle through 4, 8 and 12, so the fourth monster starts again at 4. The
    // third monster's last piece gets 12 * 1.7 = 20.4.
    const float monsterSpeeds[5] = {4, 8, 12, 4, 8};
    for (size_t m = 0; m < 5; ++m) {
        const auto& list = doorCheck->monsterSplitMonoList[m]->rigidbodyList;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_NEAR(list[i]->Velocity().x, monsterSpeeds[m] * factors[i], 1e-3f) << "monster " << m << " piece " << i;
        }
    }

    // 0.5 s later the launch ends: the bike stops and the combat camera goes back.
    Frames(24);
    EXPECT_TRUE(Driver()->isStart);
    EXPECT_EQ(plays, 0);
    Frames(2);
    EXPECT_FALSE(Driver()->isStart);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(combat->GetTransform()->LocalPosition(), (engine::Vector3{1.0f, 3.0f, -10.0f}));
    EXPECT_FALSE(Driver()->isSpawnCamera);
    EXPECT_EQ(Driver()->combatMapCamera.Get(), combat.Get()) << "kept";
    const float stopped = bike->GetTransform()->LocalPosition().x;
    Frames(5);
    EXPECT_FLOAT_EQ(bike->GetTransform()->LocalPosition().x, stopped);
}

TEST_F(LobbyLaunchTest, TheDoorFiresOnceForTheBikeOnly) {
    int battles = 0;
    // No enter pose runs in this test, so this counter stays in place as the door's callback.
    doorCheck->onStartBattle = [&] { ++battles; };
    Frames(1);  // the pieces are gathered and hang still
    for (const auto& h : doorPieces->rigidbodyList) EXPECT_FALSE(h->UseGravity());

    engine::SceneObject* stranger = engine::SceneObject::Create("Stranger");
    auto* other = stranger->AddComponent<engine::BoxCollider>();
    // The exit is reported by a direct call, which tests the door's own filter without physics or
    // a drive.
    doorCheck->OnTriggerExit(other);
    EXPECT_EQ(battles, 0);
    EXPECT_FALSE(doorCheck->isEnter);

    auto* bikeCollider = bike->GetComponent<engine::BoxCollider>();
    doorCheck->OnTriggerExit(bikeCollider);
    EXPECT_EQ(battles, 1);
    EXPECT_TRUE(doorCheck->isEnter);
    // isEnter is still set from the first exit, so this one is ignored.
    doorCheck->OnTriggerExit(bikeCollider);
    EXPECT_EQ(battles, 1) << "fired until the next launch re-arms it";
}

TEST_F(LobbyLaunchTest, WithoutAShowcaseBikeTheEnterPosePlacesTheCameraAndTheLaunchDoesNothing) {
    // Destroyed at once, so the bike is already gone when the first frame looks for it.
    engine::Object::DestroyImmediate(bike.Get());
    // Moved away from the enter pose, so the position check below proves that the pose was
    // applied.
    showcase->GetTransform()->SetLocalPosition({1, 1, 1});
    EnterAndLaunch();
    EXPECT_EQ(showcase->GetTransform()->LocalPosition(), (engine::Vector3{-6.8f, 6.6f, 0.0f}));
    EXPECT_FALSE(showcase->isLaunchStart);
    // The launch must not leave a routine behind that waits for a bike.
    EXPECT_EQ(showcase->RoutineCount(), 0);
}

}  // namespace
