/*
 * Makes the scripted presentation components reachable in two independent ways: by class name in
 * the component registry, and as Lua classes in the export area "presentation.lua".
 * RegisterLuaComponents does the first directly and reports the outcome as a bool.
 * RegisterLuaComponentExports hands over Install, which takes a VM and passes one LuaExportCheck
 * through three binding functions before finishing it. The two lists differ: SceneClick,
 * UIDragEventHandler, AnimationHandler, TransformHandler and RenderVis are registered by name but
 * get no Lua class here, so a new component has to be considered for both.
 */
#include "presentation/lua/LuaComponentsSetup.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaVm.h"
#include "presentation/drag/SceneDrag.h"
#include "presentation/lua/ContactForwarders.h"
#include "presentation/lua/EngineForwarders.h"
#include "presentation/lua/LuaBehaviour.h"
#include "presentation/lua/LuaView.h"
#include "presentation/lua/PointerForwarders.h"
#include "presentation/lua/ViewContent.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/EventRecords.h"
#include "scripting/exports/ExportSupport.h"

namespace ZanGame {

namespace {

using engine::AxisEventData;
using engine::BaseEventData;
using engine::PointerEventData;

// An answer a script calls with a record of its own: the subscribers get a copy of it.
template <class T, class Record>
auto Answer(void (T::*answer)(Record&)) {
    // The member pointer is captured by value, so the returned callable stays valid after Answer
    // has returned. Calling through it still dispatches virtually, as with a direct call of the
    // method.
    return [answer](T& self, const Record& record) {
        // The answers take a non-const reference while the script's record arrives const. The copy
        // bridges the two, and what a subscriber writes into the copy's own fields does not show
        // in the record the script still holds.
        Record copy = record;
        (self.*answer)(copy);
    };
}

// Binds the components that carry behaviour of their own, as opposed to the plain forwarders
// further down. Lambdas stand in where the C++ signature does not suit a script: overloads,
// handles, optional arguments and callbacks.
void ExportBinding(engine::LuaVm& vm, LuaExportCheck& check) {
    // CallLuaMethod is bound twice under one Lua name, without and with a value; the lambdas also
    // pick the C++ overload, which a bare member pointer would leave ambiguous.
    check(vm.Class<LuaBehaviour>("LuaBehaviour")
              .Base<engine::Component>()
              .Method("Init", &LuaBehaviour::Init)
              .ReadOnly("LuaObject", [](const LuaBehaviour& b) { return b.LuaObject(); })
              .Method("CallLuaMethod", [](LuaBehaviour& b, const std::string& name) { b.CallLuaMethod(name); })
              .Method("CallLuaMethod", [](LuaBehaviour& b, const std::string& name,
                                          const engine::LuaValue& value) { b.CallLuaMethod(name, value); })
              .Method("CallDelay",
                      [](LuaBehaviour& b, engine::LuaFunctionRef action, float time, bool realtime) {
                          // The handle is put into a shared_ptr so that the script can hold it and
                          // give the same object back to StopDelayCall below. The Lua function is
                          // moved into a ReportingCallback, which is what CallDelay receives as
                          // its action.
                          return std::make_shared<engine::RoutineHandle>(
                              b.CallDelay(ReportingCallback<>(std::move(action)), time, realtime));
                      })
              .Method("StopDelayCall",
                      [](LuaBehaviour& b, const std::shared_ptr<engine::RoutineHandle>& handle) {
                          // An empty pointer is ignored, so the dereference only happens when
                          // there is a handle to stop.
                          if (handle) b.StopDelayCall(*handle);
                      })
              .Method("CallStop", &LuaBehaviour::CallStop)
              .Field("_scriptName", &LuaBehaviour::_scriptName)
              .Field("_scriptClassName", &LuaBehaviour::_scriptClassName)
              .Commit(),
          "LuaBehaviour");
    // Adds no members of its own: through this class a script sees what LuaBehaviour binds, and
    // GetUIScreenPoint remains a C++ call. Its base is committed just above, so keep that order.
    check(vm.Class<LuaView>("LuaView").Base<LuaBehaviour>().Commit(), "LuaView");

    // OnDestroyed is a property rather than a field because the two sides differ in type: a script
    // assigns a Lua function, while the component stores a std::function taking the view table.
    check(vm.Class<ViewContent>("ViewContent")
              .Base<engine::Component>()
              .Field("View", &ViewContent::View)
              .Property(
                  "OnDestroyed", [](const ViewContent& v) { return v.OnDestroyed; },
                  [](ViewContent& v, engine::LuaFunctionRef fn) {
                      // Assigning replaces the whole stored callback, so only the last function
                      // set is called at destruction.
                      v.OnDestroyed = ReportingCallback<engine::LuaTableRef>(std::move(fn));
                  })
              .Method("ChangeOrder", &ViewContent::ChangeOrder)
              .Method("GetComponentInPath",
                      [](const ViewContent& v, const std::optional<std::string>& path, const ComponentTypeArg& type) {
                          // A missing path becomes the empty string, which ViewContent resolves to
                          // its own object. The type is reduced to its name to use the overload
                          // looking up by name. The temporary string lives until the call has
                          // returned, long enough for the string_view parameter.
                          return v.GetComponentInPath(path.value_or(""), type.type->Name());
                      })
              .Method("DestroySceneObject", &ViewContent::DestroySceneObject)
              .Method("DestroySceneObjectImmediate", &ViewContent::DestroySceneObjectImmediate)
              .Commit(),
          "ViewContent");

    // The events and the answers are separate entries: a script subscribes through the lower-case
    // names and feeds in a record through the On names, which go through Answer and its copy.
    check(vm.Class<SceneDrag>("SceneDrag")
              .Base<engine::Component>()
              .Event("pointerDown", &SceneDrag::pointerDown)
              .Event("pointerDrag", &SceneDrag::pointerDrag)
              .Event("pointerUp", &SceneDrag::pointerUp)
              .Method("OnPointerDown", Answer<SceneDrag, PointerEventData>(&SceneDrag::OnPointerDown))
              .Method("OnDrag", Answer<SceneDrag, PointerEventData>(&SceneDrag::OnDrag))
              .Method("OnPointerUp", Answer<SceneDrag, PointerEventData>(&SceneDrag::OnPointerUp))
              .Commit(),
          "SceneDrag");
}

// Binds the UI forwarders, each with its events and the answers that raise them. For example, a
// script's OnPointerClick(record) is copied by Answer, reaches PointerHandler::OnPointerClick and
// raises PointerClick with the copy, so subscribers run as they do for a delivery from the event
// system.
void ExportUiForwarders(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<PointerHandler>("PointerHandler")
              .Base<engine::Component>()
              .Event("PointerClick", &PointerHandler::PointerClick)
              .Event("PointerDown", &PointerHandler::PointerDown)
              .Event("PointerUp", &PointerHandler::PointerUp)
              .Event("PointerEnter", &PointerHandler::PointerEnter)
              .Event("PointerExit", &PointerHandler::PointerExit)
              .Method("OnPointerClick", Answer<PointerHandler, PointerEventData>(&PointerHandler::OnPointerClick))
              .Method("OnPointerDown", Answer<PointerHandler, PointerEventData>(&PointerHandler::OnPointerDown))
              .Method("OnPointerUp", Answer<PointerHandler, PointerEventData>(&PointerHandler::OnPointerUp))
              .Method("OnPointerEnter", Answer<PointerHandler, PointerEventData>(&PointerHandler::OnPointerEnter))
              .Method("OnPointerExit", Answer<PointerHandler, PointerEventData>(&PointerHandler::OnPointerExit))
              .Commit(),
          "PointerHandler");
    check(vm.Class<DragDropHandler>("DragDropHandler")
              .Base<engine::Component>()
              .Event("BeginDrag", &DragDropHandler::BeginDrag)
              .Event("Drag", &DragDropHandler::Drag)
              .Event("EndDrag", &DragDropHandler::EndDrag)
              .Event("Drop", &DragDropHandler::Drop)
              .Method("OnBeginDrag", Answer<DragDropHandler, PointerEventData>(&DragDropHandler::OnBeginDrag))
              .Method("OnDrag", Answer<DragDropHandler, PointerEventData>(&DragDropHandler::OnDrag))
              .Method("OnEndDrag", Answer<DragDropHandler, PointerEventData>(&DragDropHandler::OnEndDrag))
              .Method("OnDrop", Answer<DragDropHandler, PointerEventData>(&DragDropHandler::OnDrop))
              .Commit(),
          "DragDropHandler");
    check(vm.Class<ScrollHandler>("ScrollHandler")
              .Base<engine::Component>()
              .Event("Scroll", &ScrollHandler::Scroll)
              .Method("OnScroll", Answer<ScrollHandler, PointerEventData>(&ScrollHandler::OnScroll))
              .Commit(),
          "ScrollHandler");
    // Navigation has its own record type. The second template argument has to match the parameter
    // of the answer, so PointerEventData would not compile here.
    check(vm.Class<MoveHandler>("MoveHandler")
              .Base<engine::Component>()
              .Event("Move", &MoveHandler::Move)
              .Method("OnMove", Answer<MoveHandler, AxisEventData>(&MoveHandler::OnMove))
              .Commit(),
          "MoveHandler");
    // Selection answers work on BaseEventData. The copy made by Answer has exactly that type, so
    // of a derived record only the base part would reach the subscribers.
    check(vm.Class<SelectHandler>("SelectHandler")
              .Base<engine::Component>()
              .Event("Select", &SelectHandler::Select)
              .Event("UpdateSelected", &SelectHandler::UpdateSelected)
              .Event("Deselect", &SelectHandler::Deselect)
              .Method("OnSelect", Answer<SelectHandler, BaseEventData>(&SelectHandler::OnSelect))
              .Method("OnUpdateSelected", Answer<SelectHandler, BaseEventData>(&SelectHandler::OnUpdateSelected))
              .Method("OnDeselect", Answer<SelectHandler, BaseEventData>(&SelectHandler::OnDeselect))
              .Commit(),
          "SelectHandler");
}

// Binds forwarders with events only. No On methods are exposed here, so unlike the UI group these
// give scripts no bound answer for raising an event themselves.
void ExportEngineForwarders(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<MouseHandler>("MouseHandler")
              .Base<engine::Component>()
              .Event("MouseDown", &MouseHandler::MouseDown)
              .Event("MouseDrag", &MouseHandler::MouseDrag)
              .Event("MouseEnter", &MouseHandler::MouseEnter)
              .Event("MouseExit", &MouseHandler::MouseExit)
              .Event("MouseOver", &MouseHandler::MouseOver)
              .Event("MouseUp", &MouseHandler::MouseUp)
              .Event("MouseUpAsButton", &MouseHandler::MouseUpAsButton)
              .Commit(),
          "MouseHandler");
    check(vm.Class<CollisionHandler>("CollisionHandler")
              .Base<engine::Component>()
              .Event("CollisionEnter", &CollisionHandler::CollisionEnter)
              .Event("CollisionExit", &CollisionHandler::CollisionExit)
              .Event("CollisionStay", &CollisionHandler::CollisionStay)
              .Commit(),
          "CollisionHandler");
    // The event name repeats the spelling of the C++ member, and scripts must subscribe with
    // exactly this spelling; changing the string alone would break them.
    check(vm.Class<ParticleSystemHandler>("ParticleSystemHandler")
              .Base<engine::Component>()
              .Event("ParticleSystemStoped", &ParticleSystemHandler::ParticleSystemStoped)
              .Commit(),
          "ParticleSystemHandler");
    check(vm.Class<AnimatorHandler>("AnimatorHandler")
              .Base<engine::Component>()
              .Event("AnimatorIK", &AnimatorHandler::AnimatorIK)
              .Event("AnimatorMove", &AnimatorHandler::AnimatorMove)
              .Commit(),
          "AnimatorHandler");
    // These event names carry the On prefix themselves, unlike those of the other forwarders, and
    // here they are events to subscribe to, not methods to call.
    check(vm.Class<UpdateHandler>("UpdateHandler")
              .Base<engine::Component>()
              .Event("OnStart", &UpdateHandler::OnStart)
              .Event("OnUpdate", &UpdateHandler::OnUpdate)
              .Event("OnFixedUpdate", &UpdateHandler::OnFixedUpdate)
              .Event("OnLateUpdate", &UpdateHandler::OnLateUpdate)
              .Commit(),
          "UpdateHandler");
    check(vm.Class<EnableHandler>("EnableHandler")
              .Base<engine::Component>()
              .Event("Enabled", &EnableHandler::Enabled)
              .Event("Disabled", &EnableHandler::Disabled)
              .Commit(),
          "EnableHandler");
    check(vm.Class<DestroyHandler>("DestroyHandler")
              .Base<engine::Component>()
              .Event("Destroyed", &DestroyHandler::Destroyed)
              .Commit(),
          "DestroyHandler");
    check(vm.Class<ApplicationHandler>("ApplicationHandler")
              .Base<engine::Component>()
              .Event("Focus", &ApplicationHandler::Focus)
              .Event("Pause", &ApplicationHandler::Pause)
              .Event("Quit", &ApplicationHandler::Quit)
              .Commit(),
          "ApplicationHandler");
    check(vm.Class<IMGUIHandler>("IMGUIHandler")
              .Base<engine::Component>()
              .Event("DrawGUI", &IMGUIHandler::DrawGUI)
              .Commit(),
          "IMGUIHandler");
}

void Install(engine::LuaVm& vm) {
    // The name equals the one given to LuaExports::Add below; keep both the same when renaming the
    // area.
    LuaExportCheck check("presentation.lua");
    ExportBinding(vm, check);
    ExportUiForwarders(vm, check);
    ExportEngineForwarders(vm, check);
    // Comes after all three groups, once each class has handed its Commit result to the check.
    check.Finish();
}

}  // namespace

// Registers each component and returns true only if every registration succeeded.
bool RegisterLuaComponents() {
    using engine::ComponentRegistry;
    bool ok = ComponentRegistry::Register<LuaBehaviour>("LuaBehaviour");
    // The call stands left of && so that it runs even after an earlier failure. If LuaView failed,
    // ok would become false, ViewContent and the rest would still be registered, and the result
    // would be false. Writing ok first would skip them.
    ok = ComponentRegistry::Register<LuaView>("LuaView") && ok;
    ok = ComponentRegistry::Register<ViewContent>("ViewContent") && ok;
    ok = ComponentRegistry::Register<SceneDrag>("SceneDrag") && ok;
    ok = ComponentRegistry::Register<PointerHandler>("PointerHandler") && ok;
    // SceneClick is declared outside ZanGame, at global scope, and is found from here by ordinary
    // name lookup.
    ok = ComponentRegistry::Register<SceneClick>("SceneClick") && ok;
    ok = ComponentRegistry::Register<DragDropHandler>("DragDropHandler") && ok;
    // The registered name leaves out the MirGame namespace, so it must not clash with a name from
    // ZanGame.
    ok = ComponentRegistry::Register<MirGame::UIDragEventHandler>("UIDragEventHandler") && ok;
    ok = ComponentRegistry::Register<ScrollHandler>("ScrollHandler") && ok;
    ok = ComponentRegistry::Register<MoveHandler>("MoveHandler") && ok;
    ok = ComponentRegistry::Register<SelectHandler>("SelectHandler") && ok;
    ok = ComponentRegistry::Register<MouseHandler>("MouseHandler") && ok;
    ok = ComponentRegistry::Register<CollisionHandler>("CollisionHandler") && ok;
    ok = ComponentRegistry::Register<ParticleSystemHandler>("ParticleSystemHandler") && ok;
    ok = ComponentRegistry::Register<AnimatorHandler>("AnimatorHandler") && ok;
    ok = ComponentRegistry::Register<AnimationHandler>("AnimationHandler") && ok;
    ok = ComponentRegistry::Register<UpdateHandler>("UpdateHandler") && ok;
    ok = ComponentRegistry::Register<EnableHandler>("EnableHandler") && ok;
    ok = ComponentRegistry::Register<DestroyHandler>("DestroyHandler") && ok;
    ok = ComponentRegistry::Register<TransformHandler>("TransformHandler") && ok;
    ok = ComponentRegistry::Register<ApplicationHandler>("ApplicationHandler") && ok;
    ok = ComponentRegistry::Register<IMGUIHandler>("IMGUIHandler") && ok;
    ok = ComponentRegistry::Register<RenderVis>("RenderVis") && ok;
    return ok;
}

// Passes on only the address of Install; the binding itself needs the VM that Install takes as its
// argument.
void RegisterLuaComponentExports() { LuaExports::Add("presentation.lua", &Install); }

}  // namespace ZanGame
