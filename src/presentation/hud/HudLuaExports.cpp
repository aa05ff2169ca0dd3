// The export area "hud":
//
//   CombatView     CombatView.Instance; the reticle (ShowCollimation, HideCollimation,
//                  CollimationPlay, CollimationStop, HideCollimationFrame,
//                  ShowCollimationFrame, GetCollimationScreenPos, GetCollimationPos ->
//                  found, point), the effects, the gun switch hand-off (guns as entity
//                  components), OnGame, the pointer handlers, OnDelayPointerUp,
//                  isMouseDown, AddComponentTarget(transform, type name), and its public
//                  fields
//   ChangeGunView  Selected, AutoChangeGun, ClearData, SetProgressText, ChangeGunInfo,
//                  ChangeImage (its four forms), SetProgress (two forms), currentSelect,
//                  gunBackground and the slot parts

#include "presentation/hud/HudLuaExports.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaVm.h"
#include "entity/components/GunComponent.h"
#include "presentation/hud/ChangeGunView.h"
#include "presentation/hud/CombatView.h"
#include "scripting/LuaExports.h"

namespace ZanGame {

namespace {

// Lets scripts pass a gun as a plain EntityComponent, the form the script-facing gun methods below
// accept. The result shares ownership with the argument, so the gun stays alive for the length of
// the call.
std::shared_ptr<GunComponent> AsGun(const std::shared_ptr<EntityComponent>& component) {
    // The cast gives null both for a null component and for one that is not a GunComponent.
    // Nothing is logged here, so the called HUD method receives the null gun and cannot tell the
    // two cases apart.
    return std::dynamic_pointer_cast<GunComponent>(component);
}

// Returns the frame list by value. A caller that adds or removes entries changes its own copy, not
// the view's list, while the handles in the copy still refer to the same scene objects.
std::vector<engine::Handle<engine::SceneObject>> Frames(const CombatView& v) { return v.collimationFrameRtf; }

// Builds both script classes in the VM it is given. Each chain runs up to Commit as an argument of
// check, so a class is committed before check receives the result together with the class name.
void Install(engine::LuaVm& vm) {
    LuaExportCheck check("hud");
    // The quoted strings are what scripts write, so a spelling such as collimationAnaimtionName is
    // part of the script interface and must change together with the scripts. The small lambdas
    // fix one exact signature per script method. Those that only call a view method without return
    // pass nothing back, even if that method gains a result later. Instance is read when its
    // getter runs, not at registration, so a HUD created after this point is still found.
    // GetCollimationPos hands its point out through the reference parameter beside its return
    // value.
    check(vm.Class<CombatView>("CombatView")
              .Base<engine::Component>()
              .StaticReadOnly("Instance", [] { return CombatView::Instance; })
              .Static("AddComponentTarget",
                      [](engine::Transform* transform, const std::string& typeName) -> engine::Component* {
                          // Scripts cannot name a C++ type, so the component arrives as a string
                          // and is looked up here. The text must match a registered name exactly,
                          // such as "HpView" from RegisterHudComponents.
                          const engine::ComponentType* type = engine::ComponentRegistry::Find(typeName);
                          // This test must stay ahead of the call below, which dereferences the
                          // type. An unknown name leaves the transform untouched and gives the
                          // script a null component.
                          if (type == nullptr) {
                              engine::Log::Error("CombatView.AddComponentTarget: unknown component type {0}", typeName);
                              return nullptr;
                          }
                          return CombatView::AddComponentTarget(transform, *type);
                      })
              .Property("gameOver", [](const CombatView& v) { return v.gameOver; },
                        [](CombatView& v, engine::SceneObject* o) { v.gameOver = o; })
              .Property("collimationRtf", [](const CombatView& v) { return v.collimationRtf; },
                        [](CombatView& v, engine::RectTransform* r) { v.collimationRtf = r; })
              .ReadOnly("collimationFrameRtf", &Frames)
              .Property("progress", [](const CombatView& v) { return v.progress; },
                        [](CombatView& v, engine::Image* i) { v.progress = i; })
              .Field("collimationAnaimtionName", &CombatView::collimationAnaimtionName)
              .Field("stopCollimationAnimation", &CombatView::stopCollimationAnimation)
              .Property("shootMomentTransform", [](const CombatView& v) { return v.shootMomentTransform; },
                        [](CombatView& v, engine::Transform* t) { v.shootMomentTransform = t; })
              .Property("characterSpeedTransform", [](const CombatView& v) { return v.characterSpeedTransform; },
                        [](CombatView& v, engine::Transform* t) { v.characterSpeedTransform = t; })
              .ReadOnly("changeGunView", [](const CombatView& v) { return v.changeGunView; })
              .Field("changeGunDuration", &CombatView::changeGunDuration)
              .Field("changeGunMaxDuration", &CombatView::changeGunMaxDuration)
              .Method("ShowCollimation", [](CombatView& v, std::shared_ptr<DefaultGunInfo> info) { v.ShowCollimation(info); })
              .Method("HideCollimation", [](CombatView& v) { v.HideCollimation(); })
              .Method("CollimationPlay", [](CombatView& v) { v.CollimationPlay(); })
              .Method("CollimationStop", [](CombatView& v) { v.CollimationStop(); })
              .Method("HideCollimationFrame", [](CombatView& v, float seconds) { v.HideCollimationFrame(seconds); })
              .Method("ShowCollimationFrame", [](CombatView& v) { v.ShowCollimationFrame(); })
              .Method("UpdateCollimationAnimation", [](CombatView& v) { v.UpdateCollimationAnimation(); })
              .Method("UpdateChangeBullet", [](CombatView& v) { v.UpdateChangeBullet(); })
              .Method("UpdateCollimationPos", [](CombatView& v, engine::Vector2 p) { v.UpdateCollimationPos(p); })
              .Method("GetCollimationScreenPos", [](const CombatView& v) { return v.GetCollimationScreenPos(); })
              .Method("GetCollimationPos", [](const CombatView& v, engine::Vector3& p) { return v.GetCollimationPos(p); })
              .Method("ShowSpeedEffect", [](CombatView& v) { v.ShowSpeedEffect(); })
              .Method("HideSpeedEffect", [](CombatView& v) { v.HideSpeedEffect(); })
              .Method("ShowCharacterHitEffect", [](CombatView& v) { v.ShowCharacterHitEffect(); })
              .Method("ShowMonsterAttackEffect", [](CombatView& v) { v.ShowMonsterAttackEffect(); })
              .Method("ShowChangeGunView",
                      [](CombatView& v, std::shared_ptr<EntityComponent> a, std::shared_ptr<EntityComponent> b) {
                          // The guns are converted one by one, so one of them can arrive as null
                          // while the other is valid. Their order is kept: a stays first and b
                          // second.
                          v.ShowChangeGunView(AsGun(a), AsGun(b));
                      })
              .Method("AutoChangeGun", [](CombatView& v) { v.AutoChangeGun(); })
              .Method("HideChangeGunView", [](CombatView& v) { v.HideChangeGunView(); })
              .Method("ClickResetCd", [](CombatView& v) { v.ClickResetCd(); })
              .Method("OnGame", [](CombatView& v, EGameStatus s, EGameResult r) { v.OnGame(s, r); })
              .Method("OnDelayPointerUp", [](CombatView& v) { v.OnDelayPointerUp(); })
              .Method("isMouseDown", [](const CombatView& v) { return v.isMouseDown(); })
              .Commit(),
          "CombatView");

    // Only currentSelect and gunBackground are bound as plain fields. The parts of the selected
    // and the default slot have getters alone, so a script can reach a part but cannot make the
    // panel refer to another one. Methods that share a script name, ChangeImage and SetProgress,
    // are told apart by the number and types of their arguments.
    check(vm.Class<ChangeGunView>("ChangeGunView")
              .Base<engine::Component>()
              .Field("currentSelect", &ChangeGunView::currentSelect)
              .Field("gunBackground", &ChangeGunView::gunBackground)
              .ReadOnly("goSelect", [](const ChangeGunView& v) { return v.goSelect; })
              .ReadOnly("selectImage", [](const ChangeGunView& v) { return v.selectImage; })
              .ReadOnly("selectIconImage", [](const ChangeGunView& v) { return v.selectIconImage; })
              .ReadOnly("selectQualityImage", [](const ChangeGunView& v) { return v.selectQualityImage; })
              .ReadOnly("selectProgressImage", [](const ChangeGunView& v) { return v.selectProgressImage; })
              .ReadOnly("selectLevel", [](const ChangeGunView& v) { return v.selectLevel; })
              .ReadOnly("selectLeftCharger", [](const ChangeGunView& v) { return v.selectLeftCharger; })
              .ReadOnly("selectTotalCharger", [](const ChangeGunView& v) { return v.selectTotalCharger; })
              .ReadOnly("goDefault", [](const ChangeGunView& v) { return v.goDefault; })
              .ReadOnly("defaultImage", [](const ChangeGunView& v) { return v.defaultImage; })
              .ReadOnly("defaultIconImage", [](const ChangeGunView& v) { return v.defaultIconImage; })
              .ReadOnly("defaultQualityImage", [](const ChangeGunView& v) { return v.defaultQualityImage; })
              .ReadOnly("defaultProgressImage", [](const ChangeGunView& v) { return v.defaultProgressImage; })
              .ReadOnly("defaultLevel", [](const ChangeGunView& v) { return v.defaultLevel; })
              .ReadOnly("defaultLeftCharger", [](const ChangeGunView& v) { return v.defaultLeftCharger; })
              .ReadOnly("defaultTotalCharger", [](const ChangeGunView& v) { return v.defaultTotalCharger; })
              .Method("Selected",
                      [](ChangeGunView& v, std::shared_ptr<EntityComponent> a, std::shared_ptr<EntityComponent> b) {
                          // The same conversion as in ShowChangeGunView: a component of another
                          // type reaches Selected as a null gun, in its original position.
                          v.Selected(AsGun(a), AsGun(b));
                      })
              .Method("AutoChangeGun", [](ChangeGunView& v) { v.AutoChangeGun(); })
              .Method("ClearData", [](ChangeGunView& v) { v.ClearData(); })
              .Method("SetProgressText",
                      [](ChangeGunView& v, std::shared_ptr<EntityComponent> gun, engine::Text* left, engine::Text* total) {
                          // Only the gun needs converting. The two text targets follow in the
                          // order left, then total, and as they have the same type a swap would
                          // compile unnoticed.
                          v.SetProgressText(AsGun(gun), left, total);
                      })
              .Method("ChangeGunInfo",
                      [](ChangeGunView& v, EItemQuality q, int level, int capacity, engine::Image* quality,
                         engine::Text* levelText, engine::Text* total) {
                          // Three values come first, then the three widgets. Level and capacity
                          // are both int, and levelText and total are both Text, so the compiler
                          // does not catch a swap within either pair.
                          v.ChangeGunInfo(q, level, capacity, quality, levelText, total);
                      })
              .Method("ChangeImage", [](ChangeGunView& v, bool select) { v.ChangeImage(select); })
              .Method("ChangeImage",
                      [](ChangeGunView& v, std::vector<std::string> name, engine::Image* image, engine::Image* icon) {
                          // The form for a list of names with two image targets. The list belongs
                          // to this lambda and ends with the call, so a reference to it must not
                          // be kept.
                          v.ChangeImage(name, image, icon);
                      })
              .Method("ChangeImage",
                      [](ChangeGunView& v, const std::string& name, engine::Image* image, EJointStringType type) {
                          // Also three arguments, but with a single name first and an
                          // EJointStringType last, which sets it apart from the list forms.
                          v.ChangeImage(name, image, type);
                      })
              .Method("ChangeImage",
                      [](ChangeGunView& v, std::vector<std::string> name, int s, int d) { v.ChangeImage(name, s, d); })
              .Method("SetProgress",
                      [](ChangeGunView& v, std::shared_ptr<EntityComponent> gun, engine::Image* bar) {
                          // The two-argument form takes the progress from a gun component, which
                          // may be null after the cast.
                          v.SetProgress(AsGun(gun), bar);
                      })
              .Method("SetProgress", [](ChangeGunView& v, int current, int max, engine::Image* bar) {
                  // The three-argument form needs no gun: the caller supplies the numbers itself,
                  // the current value before the maximum, for example 12 and 30 for a bar at 12 of
                  // 30.
                  v.SetProgress(current, max, bar);
              })
              .Commit(),
          "ChangeGunView");
    // Closes the check after both classes have passed through it. A further class of this area
    // belongs above this line.
    check.Finish();
}

}  // namespace

// Hands over only the area name and a function pointer. No Lua VM is needed here, as Install gets
// one as its argument. The name is the same "hud" that Install gives to its check.
void RegisterHudLuaExports() { LuaExports::Add("hud", &Install); }

}  // namespace ZanGame
