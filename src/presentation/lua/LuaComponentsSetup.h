#pragma once
// The Lua-facing script components of the presentation layer:
// - RegisterLuaComponents: LuaBehaviour, LuaView, ViewContent, SceneDrag and every event
//   forwarder by class name in the component registry, so templates and scripts name them;
// - RegisterLuaComponentExports: the export area "presentation.lua" (LuaExports.h):
//
//   LuaBehaviour   Init(), LuaObject (read-only), CallLuaMethod(name[, value]),
//                  CallDelay(fn, seconds, realtime) -> RoutineHandle, StopDelayCall(handle),
//                  CallStop(), the fields _scriptName and _scriptClassName
//   LuaView        a LuaBehaviour
//   ViewContent    View, OnDestroyed (read-write), ChangeOrder(order),
//                  GetComponentInPath(path, type or type name), DestroySceneObject(),
//                  DestroySceneObjectImmediate()
//   SceneDrag      the events pointerDown, pointerDrag, pointerUp and the answers
//                  OnPointerDown, OnDrag, OnPointerUp (a record: PointerEventData.new())
//   the forwarders AnimatorHandler, ApplicationHandler, CollisionHandler, DragDropHandler,
//                  EnableHandler, IMGUIHandler, MouseHandler, MoveHandler,
//                  ParticleSystemHandler, PointerHandler, ScrollHandler, SelectHandler,
//                  UpdateHandler, DestroyHandler: their events, and the answers of the
//                  UI forwarders
//
// Both are idempotent. Main thread only.

namespace ZanGame {

bool RegisterLuaComponents();
void RegisterLuaComponentExports();

}  // namespace ZanGame
