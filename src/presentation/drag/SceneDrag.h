#pragma once
// The touch surface of a run: a script component on an invisible hit area of a combat
// view. The UI event system hands it the press, every drag movement and the release of
// each pointer that lands on the area; it raises each one, with the event system's
// record unchanged, to its subscribers, and decides nothing itself:
//
//     drag->pointerDrag.Add({this, &Hud::OnPointerDrag});   // steering and aiming
//     drag->pointerUp.Add({this, &Hud::OnPointerUp});
//     drag->pointerDown.Add({this, &Hud::OnPointerDown});
//
// A drag is seen as a pointer-down, a run of drag deliveries and a pointer-up; the
// begin-drag and end-drag deliveries are not answered. OnPointerDown, OnDrag and
// OnPointerUp are public: a script calling them with a record of its own reaches the
// subscribers like a delivery from the event system. Adding a handler twice makes it
// run twice; removing takes out the last added occurrence and ignores an absent one.
// The subscribers stay with the component until it is gone. Main thread only.

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/EventData.h"

namespace ZanGame {

class SceneDrag : public engine::ScriptComponent {
public:
    engine::Event<engine::PointerEventData&> pointerDrag;
    engine::Event<engine::PointerEventData&> pointerUp;
    engine::Event<engine::PointerEventData&> pointerDown;

    void OnPointerDown(engine::PointerEventData& data) override { pointerDown.Raise(data); }
    void OnDrag(engine::PointerEventData& data) override { pointerDrag.Raise(data); }
    void OnPointerUp(engine::PointerEventData& data) override { pointerUp.Raise(data); }
};

ZAN_COMPONENT(SceneDrag, engine::ScriptComponent)

}  // namespace ZanGame
