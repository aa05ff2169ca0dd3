// The event records the scripts receive from the UI event system, the forwarders and
// the touch-surface relay, and the contact record of the collision forwarder (copies;
// see EventRecords.h).

#include "engine/lua/LuaVm.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/EventRecords.h"

namespace ZanGame::lua_exports {

namespace {

using engine::Handle;
using engine::SceneObject;

// Resolves the handle when the script reads the member, not when the record is copied. A script
// may keep its copy long after the gesture, and an object destroyed meanwhile then reads as null
// instead of a dangling pointer.
SceneObject* Live(const Handle<SceneObject>& h) { return h.Get(); }

}  // namespace

// No class here declares a base, so scripts see on each record just the members listed for it.
void ExportEventRecords(engine::LuaVm& vm) {
    LuaExportCheck check("event records");
    check(vm.Class<engine::BaseEventData>("BaseEventData")
              .ReadOnly("used", &engine::BaseEventData::Used)
              .ReadOnly("selectedObject", [](const engine::BaseEventData& e) { return e.SelectedObject(); })
              .Commit(),
          "BaseEventData");
    // Field binds the data member for reading and writing; a write changes the script's own copy
    // of the record.
    check(vm.Class<engine::AxisEventData>("AxisEventData")
              .Field("moveVector", &engine::AxisEventData::moveVector)
              .Field("moveDir", &engine::AxisEventData::moveDir)
              .Commit(),
          "AxisEventData");
    using P = engine::PointerEventData;
    // The plain values are writable so that a script can fill in a record it made with new(). The
    // object references are read-only and go through Live, so a script-made record keeps the ones
    // it was constructed with.
    check(vm.Class<P>("PointerEventData")
              .Constructor<>()
              .Field("pointerId", &P::pointerId)
              .Field("button", &P::button)
              .Field("position", &P::position)
              .Field("delta", &P::delta)
              .Field("pressPosition", &P::pressPosition)
              .Field("scrollDelta", &P::scrollDelta)
              .Field("clickCount", &P::clickCount)
              .Field("clickTime", &P::clickTime)
              .Field("eligibleForClick", &P::eligibleForClick)
              .Field("dragging", &P::dragging)
              .Field("useDragThreshold", &P::useDragThreshold)
              .ReadOnly("pointerEnter", [](const P& e) { return Live(e.pointerEnter); })
              .ReadOnly("pointerPress", [](const P& e) { return Live(e.pointerPress); })
              .ReadOnly("rawPointerPress", [](const P& e) { return Live(e.rawPointerPress); })
              .ReadOnly("pointerDrag", [](const P& e) { return Live(e.pointerDrag); })
              .ReadOnly("pointerCurrentRaycastObject", [](const P& e) { return e.CurrentRaycastObject(); })
              .ReadOnly("isPointerMoving", &P::IsPointerMoving)
              .ReadOnly("isScrolling", &P::IsScrolling)
              .Commit(),
          "PointerEventData");
    // Contacts are for reading only: there is no constructor, and relativeVelocity and impulse use
    // ReadOnly because Field would make them writable.
    check(vm.Class<engine::Collision>("Collision")
              .ReadOnly("sceneObject", [](const engine::Collision& c) { return c.GetObject(); })
              .ReadOnly("relativeVelocity", [](const engine::Collision& c) { return c.relativeVelocity; })
              .ReadOnly("impulse", [](const engine::Collision& c) { return c.impulse; })
              .ReadOnly("contactCount", &engine::Collision::ContactCount)
              .ReadOnly("contactPoints",
                        [](const engine::Collision& c) {
                            // Copies only the position out of each contact, in the order of
                            // `contacts`: two contacts give two vectors, none gives an empty list.
                            // The list is built anew at each read, so a script that loops over it
                            // does better to keep it in a local.
                            std::vector<engine::Vector3> points;
                            for (const engine::ContactPoint& p : c.contacts) points.push_back(p.point);
                            return points;
                        })
              .Commit(),
          "Collision");
    check.Finish();
}

}  // namespace ZanGame::lua_exports
