// The sample lobby showcase template under a 3D panel: the enter pose finds its bike,
// driver, wheels and animators, and the launch drives it through its door, which breaks
// its door, fence and monsters and ends the launch.

#include <gtest/gtest.h>

#include "LobbyTestSupport.h"
#include "presentation/SampleContentSupport.h"

#include <memory>

#include "base/Singleton.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/ScriptComponent.h"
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

class SampleShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZanGame::RegisterLobbyComponents();
        lobbytest::RegisterWheelMarker();
        const std::string& packed = presentationtest::PackSampleContent({"Prefabs/lobby", "Lobby"});
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        presentationtest::OpenSampleContent(packed);
    }
    void TearDown() override {
        ZanGame::LobbyLinks::SetUI3DPanelSource(nullptr);
        ZanGame::GameplayService::Instance()->world.reset();
        ZanGame::WorldParts::Reset();
        ZanGame::CombatLinks::Reset();
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
        engine::ProjectSettings::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame(0.02);
    }
};

TEST_F(SampleShowcaseTest, TheSampleShowcaseLaunchesThroughItsDoor) {
    // The application object's 3D layer, as the application scene holds it.
    engine::SceneObject* ui3d = engine::SceneObject::Create("UI3D");
    engine::SceneObject* cameraObject = engine::SceneObject::Create("UI3DCamera", ui3d);
    cameraObject->AddComponent<engine::Camera>();
    engine::SceneObject* panel = engine::SceneObject::Create("UI3DPanel", ui3d);
    panel->AddComponent<engine::Light>();
    ZanGame::LobbyLinks::SetUI3DPanelSource([panel] { return panel; });

    auto* t = presentationtest::LoadSample<engine::Template>("Prefabs/lobby/LobbyShowcase.prefab");
    ASSERT_NE(t, nullptr);
    engine::Handle<engine::SceneObject> showcaseRoot = engine::Instantiate(*t, panel);
    ASSERT_TRUE(showcaseRoot);
    engine::SceneObject* bike = showcaseRoot->Find("MotorBike");
    ASSERT_NE(bike, nullptr);
    bike->AddComponent<lobbytest::WheelMarker>();  // the rider's wheel component, not part of this template
    auto* showcase = cameraObject->AddComponent<UI3DCamera>();

    auto world = std::make_shared<ZanGame::EntityWorld>();
    world->Init();
    auto rig = std::make_shared<lobbytest::RigCamera>();
    rig->camera = engine::SceneObject::Create("RigCamera")->AddComponent<engine::Camera>();
    world->utilitiesGather()->SetCameraUtility(rig);
    ZanGame::GameplayService::Instance()->world = world;

    int gestures = 0;
    int plays = 0;
    showcase->onOpenGestureView.Add([&] { ++gestures; });
    showcase->onCloseMainPlay.Add([&] { ++plays; });
    showcase->isPlayEnter = true;
    showcase->isPlayLaunch = true;
    Frames(1);
    MainCharacterMove* driver = bike->GetComponent<MainCharacterMove>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(bike->GetComponents<MainCharacterMove>().size(), 1u) << "the template's driver, not a second one";
    EXPECT_TRUE(driver->frontTrans && driver->backTrans);
    EXPECT_TRUE(driver->animator) << "a \"Motorbike\" controller";
    EXPECT_TRUE(driver->roleAnimator) << "a \"Role\" controller";
    DoorBreakCheck* door = driver->doorBreak.Get();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->rigidbody && door->fenseMeshMono);
    // The door finds its pieces below itself when it is created; while a template is
    // released its children may not count as active yet, so the test does not rely on it.
    if (!door->meshSplitMono) {
        door->meshSplitMono = showcaseRoot->Find("DoorTrigger/DoorPieces")->GetComponent<ZanGame::ObjectSplitMono>();
    }
    EXPECT_EQ(door->monsterSplitMonoList.size(), 3u);

    int frames = 0;
    while (!driver->isStart && frames++ < 100) Frames(1);
    ASSERT_TRUE(driver->isStart);
    Frames(1);
    EXPECT_EQ(gestures, 1);
    showcase->isCharacterStartMove = true;
    frames = 0;
    while (!door->isEnter && frames++ < 200) Frames(1);
    ASSERT_TRUE(door->isEnter) << "the bike left the door's trigger";
    for (const auto& monster : door->monsterSplitMonoList) {
        for (const auto& piece : monster->rigidbodyList) EXPECT_GT(piece->Velocity().x, 3.9f);
    }
    Frames(30);
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(driver->isStart);
}

}  // namespace
