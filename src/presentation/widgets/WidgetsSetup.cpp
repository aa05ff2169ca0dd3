/*
 * Connects the widgets to the rest of the program in two separate ways: the component registry
 * gets each class under its name, and the Lua export list gets Install, which describes the
 * classes that scripts may use. RegisterWidgetComponents does its work at once and returns whether
 * all of it succeeded, while RegisterWidgetExports only hands Install over as a function. A class
 * registered in one place isn't thereby known in the other, so a new widget for scripts needs an
 * entry in both.
 */
#include "presentation/widgets/WidgetsSetup.h"

#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaVm.h"
#include "presentation/lua/LuaBehaviour.h"
#include "presentation/widgets/ButtonClick.h"
#include "presentation/widgets/DebugWidgets.h"
#include "presentation/widgets/InputFieldEx.h"
#include "presentation/widgets/SafeArea.h"
#include "presentation/widgets/ScreenClickFx.h"
#include "presentation/widgets/SortingOrder.h"
#include "presentation/widgets/TextSpacing.h"
#include "presentation/widgets/TextureFrameAnimator.h"
#include "presentation/widgets/TollvanGridView.h"
#include "presentation/widgets/UIBezierFlyImgs.h"
#include "scripting/LuaExports.h"
#include "world/sound/SoundManager.h"

namespace ZanGame {

namespace {

// One description serves the three order components. T must have an OnOrderChanged method and an
// orderOffset field; `.template` is required because the builder's type depends on T.
template <class T>
bool ExportOrderReceiver(engine::LuaVm& vm, const char* name) {
    return vm.Class<T>(name)
        .template Base<engine::Component>()
        .Method("OnOrderChanged", &T::OnOrderChanged)
        .Field("orderOffset", &T::orderOffset)
        .Commit();
}

// Each class is committed separately and its result goes to `check` with the class's name, so a
// failed entry can be told from the others. A failure doesn't skip the entries after it.
void Install(engine::LuaVm& vm) {
    LuaExportCheck check("presentation.widgets");
    check(ExportOrderReceiver<CanvasOrder>(vm, "CanvasOrder"), "CanvasOrder");
    check(ExportOrderReceiver<SpriteRendererOrder>(vm, "SpriteRendererOrder"), "SpriteRendererOrder");
    check(ExportOrderReceiver<ParticleSystemOrder>(vm, "ParticleSystemOrder"), "ParticleSystemOrder");

    check(vm.Class<SafeArea>("SafeArea")
              .Base<engine::Component>()
              .Method("UpdateSafeArea", &SafeArea::UpdateSafeArea)
              .Field("ignoreX", &SafeArea::ignoreX)
              .Field("ignoreY", &SafeArea::ignoreY)
              .StaticField("Sim", &SafeArea::Sim)
              .Commit(),
          "SafeArea");
    // The enum is nested in SafeArea in C++, but scripts get it under the plain name "SimDevice".
    check(vm.Enum<SafeArea::SimDevice>("SimDevice"), "SimDevice");

    // The record of a flight event, for handlers to read only. `go` unwraps the handle at each
    // read, so a script gets the object itself and not a handle.
    check(vm.Class<UAFlyData>("UAFlyData")
              .ReadOnly("frame", [](const UAFlyData& d) { return d.frame; })
              .ReadOnly("idx", [](const UAFlyData& d) { return d.idx; })
              .ReadOnly("go", [](const UAFlyData& d) { return d.go.Get(); })
              .Commit(),
          "UAFlyData");
    // The four tuning fields are writable from scripts and are read while a flight runs: a new
    // flyMoveSpeed acts in the next frame, but a new time_perDelay only in the next DoAnimation,
    // which computes the delays. The curve functions are static and need no component.
    check(vm.Class<UIBezierFlyImgs>("UIBezierFlyImgs")
              .Base<engine::Component>()
              .Field("time_perDelay", &UIBezierFlyImgs::time_perDelay)
              .Field("flyMoveSpeed", &UIBezierFlyImgs::flyMoveSpeed)
              .Field("radius", &UIBezierFlyImgs::radius)
              .Field("time_stop1", &UIBezierFlyImgs::time_stop1)
              .Event("startAction", &UIBezierFlyImgs::startAction)
              .Event("stepEndAction", &UIBezierFlyImgs::stepEndAction)
              .Event("endAction", &UIBezierFlyImgs::endAction)
              .Method("DoAnimation", &UIBezierFlyImgs::DoAnimation)
              .Method("GenControlPoints", &UIBezierFlyImgs::GenControlPoints)
              .Static("GenRandomPos", &UIBezierFlyImgs::GenRandomPos)
              .Static("Bezier3P", &UIBezierFlyImgs::Bezier3P)
              .Static("Bezier4P", &UIBezierFlyImgs::Bezier4P)
              .Commit(),
          "UIBezierFlyImgs");

    // Exported without members of its own, so that scripts can hold a list view and assign it to a
    // grid's mLoopListView.
    check(vm.Class<engine::RecyclingListView>("RecyclingListView").Base<engine::Component>().Commit(),
          "RecyclingListView");
    // The two handles are exposed as properties that convert to and from plain pointers. isInit is
    // writable: setting it to false makes the next ResetCount call Init again instead of changing
    // the row count. A new mItemTotalCount set directly isn't passed to the list view, whereas
    // ResetCount stores the total and updates the rows.
    check(vm.Class<TollvanGridView>("TollvanGridView")
              .Base<engine::Component>()
              .Property(
                  "mLoopListView", [](const TollvanGridView& g) { return g.mLoopListView.Get(); },
                  [](TollvanGridView& g, engine::RecyclingListView* v) { g.mLoopListView = v; })
              .Field("mItemCountPerRow", &TollvanGridView::mItemCountPerRow)
              .Field("mItemTotalCount", &TollvanGridView::mItemTotalCount)
              .Field("RowPrefab", &TollvanGridView::RowPrefab)
              .Field("isInit", &TollvanGridView::isInit)
              .Property(
                  "luaBehaviour", [](const TollvanGridView& g) { return g.luaBehaviour.Get(); },
                  [](TollvanGridView& g, LuaBehaviour* b) { g.luaBehaviour = b; })
              .Method("ResetCount", &TollvanGridView::ResetCount)
              .Method("SceneObjectInitByLua", &TollvanGridView::SceneObjectInitByLua)
              .Method("InitRowGOByLua", &TollvanGridView::InitRowGOByLua)
              .Method("OnClickItem", &TollvanGridView::OnClickItem)
              .Commit(),
          "TollvanGridView");
    // Must stay after the last entry so that it covers all the results.
    check.Finish();
}

}  // namespace

// Gives ButtonClick its sound through a callback. The lambda captures nothing and asks for the
// SoundManager instance at each call, so the manager isn't needed yet when this runs.
void InstallButtonClickSound() {
    ButtonClick::SetVoicePlayer(
        [](const std::string& clip, bool loop) { SoundManager::Instance()->PlayVoiceSound(clip, loop); });
}

bool RegisterWidgetComponents() {
    InstallButtonClickSound();
    using engine::ComponentRegistry;
    bool ok = ComponentRegistry::Register<CanvasOrder>("CanvasOrder");
    // Register stands to the left of `&&` so that it runs even after an earlier failure; with `ok`
    // first, one failed class would keep all later ones from being registered. The result is true
    // only if every call succeeded.
    ok = ComponentRegistry::Register<SpriteRendererOrder>("SpriteRendererOrder") && ok;
    ok = ComponentRegistry::Register<ParticleSystemOrder>("ParticleSystemOrder") && ok;
    ok = ComponentRegistry::Register<UIDepth>("UIDepth") && ok;
    ok = ComponentRegistry::Register<ButtonClick>("ButtonClick") && ok;
    ok = ComponentRegistry::Register<TextureFrameAnimator>("TextureFrameAnimator") && ok;
    ok = ComponentRegistry::Register<InputFieldEx>("InputFieldEx") && ok;
    ok = ComponentRegistry::Register<SafeArea>("SafeArea") && ok;
    ok = ComponentRegistry::Register<TextSpacing>("TextSpacing") && ok;
    ok = ComponentRegistry::Register<ScreenClickFx>("ScreenClickFx") && ok;
    ok = ComponentRegistry::Register<GameDebugger>("GameDebugger") && ok;
    ok = ComponentRegistry::Register<FPSCounter>("FPSCounter") && ok;
    ok = ComponentRegistry::Register<UIBezierFlyImgs>("UIBezierFlyImgs") && ok;
    ok = ComponentRegistry::Register<TollvanGridView>("TollvanGridView") && ok;
    return ok;
}

// The name is the same one that Install gives to its check, so keep the two alike.
void RegisterWidgetExports() { LuaExports::Add("presentation.widgets", &Install); }

}  // namespace ZanGame
