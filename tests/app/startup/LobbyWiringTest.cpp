// The lobby's 3D layer as the wiring links it: the showcase finds the application
// object's 3D panel, a run hides the panel and its camera, and the scripts see the
// showcase camera's flags and events.

#include <algorithm>

#include "StartupTestSupport.h"
#include "app/GameSetup.h"
#include "engine/lua/LuaVm.h"
#include "entity/CombatLinks.h"
#include "presentation/lobby/LobbyLinks.h"
#include "scripting/LuaExports.h"

namespace {

using startuptest::StartupTest;
using startuptest::Variant;

TEST_F(StartupTest, ARunHidesTheLobbys3DLayerThatTheShowcaseFinds) {
    ZanGame::App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    engine::SceneObject* panel = app->UI3DPanel->Owner();
    EXPECT_EQ(ZanGame::LobbyLinks::UI3DPanel(), panel);
    ASSERT_TRUE(panel->ActiveSelf());
    ASSERT_TRUE(app->UI3DCamera->Enabled());
    ZanGame::CombatLinks::HideLobby3D();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(app->UI3DCamera->Enabled());
}

TEST(LobbyExports, TheScriptsSeeTheShowcaseCamerasFlagsAndEvents) {
    engine::Engine::Reset();
    ZanGame::RegisterGameLuaExports();
    {
        engine::LuaVm vm;
        EXPECT_TRUE(ZanGame::LuaExports::InstallAll(vm));
        std::vector<std::string> members;
        for (const engine::LuaMemberInfo& m : vm.Members("UI3DCamera", false)) {
            members.push_back(m.name + " " + std::string(engine::LuaMemberKindCode(m.kind)));
        }
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, (std::vector<std::string>{"cameraOffsetDis F", "isCharacterStartMove F", "isPlayEnter F",
                                                     "isPlayLaunch F", "onCloseMainPlay E", "onOpenGestureView E"}));
        ZanGame::LuaExports::ReleaseAll(vm);
        vm.Shutdown();
    }
    engine::Engine::Reset();
}

}  // namespace
