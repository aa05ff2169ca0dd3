// The export area "app": the application object and the loading screen's link as the
// scripts see them.
//
//   App              App.Instance (nil before start-up and after shutdown);
//                    CloseStartupView(); the events OnInit, OnUpdate, OnLateUpdate,
//                    OnFixedUpdate, OnShutdown; read-only: the cameras MainCamera,
//                    UICamera, UI3DCamera, UI3DCameraForward, the canvases UICanvas,
//                    UITopCanvas, UI3DCanvas, UI3DCanvasForward, the panels UIPanel,
//                    UI3DPanel, UI3DPanelForward (transforms), totalProgress and the
//                    launch settings (FastCombat, sceneName, levelId, ...)
//   Camera, Canvas   opaque components (what the App members hand out)
//   LoadingProgress  the events OnLoadingStart, OnLoadingProgress(percent),
//                    OnLoadingReady, OnLoadingComplete, OnLoadedGameStart
//   UI3DCamera       the lobby showcase camera: the fields isPlayEnter, isPlayLaunch,
//                    isCharacterStartMove, cameraOffsetDis and the events
//                    onOpenGestureView, onCloseMainPlay

#include "app/App.h"
#include "app/GameSetup.h"
#include "engine/lua/LuaVm.h"
#include "presentation/boot/LoadingProgress.h"
#include "presentation/lobby/UI3DCamera.h"
#include "scripting/LuaExports.h"

namespace ZanGame {

namespace {

// Runs against the VM it is given and registers the classes one after another. Each chain ends in
// Commit, whose result goes to the check object together with the class name, so the string passed
// there should stay equal to the one passed to Class. Camera and Canvas come ahead of App, whose
// members hand them out.
void Install(engine::LuaVm& vm) {
    // Carries the same area name as the one RegisterAppLuaExports passes to LuaExports::Add; keep
    // the two strings equal.
    LuaExportCheck check("app");
    // Camera and Canvas add no members of their own here. A script can receive one from App and
    // pass it on, with only what the Component base offers.
    check(vm.Class<engine::Camera>("Camera").Base<engine::Component>().Commit(), "Camera");
    check(vm.Class<engine::Canvas>("Canvas").Base<engine::Component>().Commit(), "Canvas");

    // The singleton is a function and not a stored handle, because Instance is empty before the
    // application object exists and is cleared at shutdown; a handle taken at registration would
    // miss both changes. The ReadOnly getters take a const App and return by value, so a list such
    // as gunIds, {2, 4} by default, reaches the script as a copy and edits to it leave the launch
    // settings alone. The quoted names are what scripts use: renaming a C++ member does not rename
    // it in Lua, and a new setting stays hidden until it gets a line here.
    check(vm.Class<App>("App")
              .Base<engine::Component>()
              .Singleton([] { return App::Instance; })
              .Method("CloseStartupView", &App::CloseStartupView)
              .Event("OnInit", &App::OnInit)
              .Event("OnUpdate", &App::OnUpdate)
              .Event("OnLateUpdate", &App::OnLateUpdate)
              .Event("OnFixedUpdate", &App::OnFixedUpdate)
              .Event("OnShutdown", &App::OnShutdown)
              .ReadOnly("MainCamera", [](const App& a) { return a.MainCamera; })
              .ReadOnly("UICamera", [](const App& a) { return a.UICamera; })
              .ReadOnly("UI3DCamera", [](const App& a) { return a.UI3DCamera; })
              .ReadOnly("UI3DCameraForward", [](const App& a) { return a.UI3DCameraForward; })
              .ReadOnly("UICanvas", [](const App& a) { return a.UICanvas; })
              .ReadOnly("UITopCanvas", [](const App& a) { return a.UITopCanvas; })
              .ReadOnly("UI3DCanvas", [](const App& a) { return a.UI3DCanvas; })
              .ReadOnly("UI3DCanvasForward", [](const App& a) { return a.UI3DCanvasForward; })
              .ReadOnly("UIPanel", [](const App& a) { return a.UIPanel; })
              .ReadOnly("UI3DPanel", [](const App& a) { return a.UI3DPanel; })
              .ReadOnly("UI3DPanelForward", [](const App& a) { return a.UI3DPanelForward; })
              .ReadOnly("totalProgress", [](const App& a) { return a.totalProgress; })
              .ReadOnly("FastCombat", [](const App& a) { return a.FastCombat; })
              .ReadOnly("sceneName", [](const App& a) { return a.sceneName; })
              .ReadOnly("levelId", [](const App& a) { return a.levelId; })
              .ReadOnly("isStartEffect", [](const App& a) { return a.isStartEffect; })
              .ReadOnly("characterId", [](const App& a) { return a.characterId; })
              .ReadOnly("roleId", [](const App& a) { return a.roleId; })
              .ReadOnly("gunIds", [](const App& a) { return a.gunIds; })
              .ReadOnly("equipments", [](const App& a) { return a.equipments; })
              .ReadOnly("items", [](const App& a) { return a.items; })
              .ReadOnly("currentHp", [](const App& a) { return a.currentHp; })
              .ReadOnly("IsGiveDollar", [](const App& a) { return a.IsGiveDollar; })
              .ReadOnly("IsInfiniteBullet", [](const App& a) { return a.IsInfiniteBullet; })
              .ReadOnly("IsFastToShootmoment", [](const App& a) { return a.IsFastToShootmoment; })
              .ReadOnly("showLanguageValue", [](const App& a) { return a.showLanguageValue; })
              .ReadOnly("motorEquipment", [](const App& a) { return a.motorEquipment; })
              .ReadOnly("shootCheck", [](const App& a) { return a.shootCheck; })
              .ReadOnly("isShowBlood", [](const App& a) { return a.isShowBlood; })
              .Commit(),
          "App");

    // Exports events only, and no Singleton as App has, so this class entry gives scripts no
    // instance by itself. The events are bound as member pointers, so their argument lists, such
    // as the percent of OnLoadingProgress, come from the C++ declarations.
    check(vm.Class<LoadingProgress>("LoadingProgress")
              .Base<engine::Component>()
              .Event("OnLoadingStart", &LoadingProgress::OnLoadingStart)
              .Event("OnLoadingProgress", &LoadingProgress::OnLoadingProgress)
              .Event("OnLoadingReady", &LoadingProgress::OnLoadingReady)
              .Event("OnLoadingComplete", &LoadingProgress::OnLoadingComplete)
              .Event("OnLoadedGameStart", &LoadingProgress::OnLoadedGameStart)
              .Commit(),
          "LoadingProgress");

    // The leading :: picks the showcase component from the global namespace. It is not the value
    // behind App's UI3DCamera member, which is an engine::Camera and is exported as Camera,
    // although both carry the same name in Lua. The four fields are bound directly as member
    // pointers instead of through the ReadOnly getters used for App.
    check(vm.Class<::UI3DCamera>("UI3DCamera")
              .Base<engine::Component>()
              .Field("isPlayEnter", &::UI3DCamera::isPlayEnter)
              .Field("isPlayLaunch", &::UI3DCamera::isPlayLaunch)
              .Field("isCharacterStartMove", &::UI3DCamera::isCharacterStartMove)
              .Field("cameraOffsetDis", &::UI3DCamera::cameraOffsetDis)
              .Event("onOpenGestureView", &::UI3DCamera::onOpenGestureView)
              .Event("onCloseMainPlay", &::UI3DCamera::onCloseMainPlay)
              .Commit(),
          "UI3DCamera");
    // Must stay behind the last registration, so that the check has received all five results; put
    // a new class above this line.
    check.Finish();
}

}  // namespace

// Hands over the function pointer only, so no VM is needed when this is called. Install sits in
// the unnamed namespace, which makes this function the way to reach it from other sources.
void RegisterAppLuaExports() { LuaExports::Add("app", &Install); }

}  // namespace ZanGame
