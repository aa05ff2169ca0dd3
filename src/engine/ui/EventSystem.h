#pragma once
// The UI event system: turns the frame's queued pointer and key input (Input.h) into
// pointer events for the script components of the UI objects under the pointers.
//
// Receivers. Script components receive events through their callbacks
// (ScriptComponent::OnPointerDown, ...); a component "handles" a kind when its class
// overrides that callback. Events go to the topmost raycast target under the pointer
// and bubble: the receiver is the nearest object, from the hit object up through its
// ancestors, with an enabled handler of that kind, and every enabled handler component
// on it gets the event in component order (a Button and a click-sound script on one
// object both hear the click). Enter and exit go to each object entered or left (the
// hit object and its ancestors up to the one shared with the previous hit).
//
// Hit test: graphics that are raycast targets, enabled on active objects, on a canvas,
// whose rectangle contains the point seen through their canvas's event camera (and
// inside that camera's pixel rect). Only the topmost one counts, with no fall-through:
// overlays above camera canvases, then the higher camera depth, then the higher
// sorting order of the canvas, then the later one in the hierarchy (drawn last).
//
// Per pointer (each mouse button, each finger), one gesture at a time:
//   - down: the nearest down receiver takes the press (else the nearest click
//     receiver); the selection moves to the nearest select receiver (or none);
//   - moves: a drag begins once the pointer is DragThreshold() pixels from the press
//     (begin-drag, then a drag event, on the nearest receiver of any drag kind); then
//     one drag event per frame with movement; the press receiver, when it is not the
//     drag receiver, gets its up at the begin-drag;
//   - up: the press receiver gets the up; a click goes out when the pointer is over
//     the receiver the press would have clicked and no drag began; after a drag, a drop
//     goes to the nearest drop receiver under the pointer, then the end-drag;
//   - hover: enter and exit as the object under the mouse changes (re-tested every
//     frame), for touches at the press and the release (and while moving);
//   - scroll: to the nearest scroll receiver under the mouse.
// Consecutive moves of one pointer within a frame are delivered as one. A receiver
// that is destroyed or inactive when its pointer's next event comes gets nothing more
// of that gesture. The same PointerEventData goes to every receiver of a pointer.
//
// Keys: the arrow keys send a move event to the selected object; the selected object
// gets an update-selected event every frame.
//
// Also in the Input phase, the object under the primary pointer seen by the main
// camera's ray hears the mouse-over-collider events (MouseColliderEvents, physics).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/EventData.h"

namespace engine {

class SceneObject;
class ScriptComponent;

enum class UiEventKind {
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    PointerEnter,
    PointerExit,
    Scroll,
    Drop,
    Move,
    Select,
    UpdateSelected,
    Deselect,
};
inline constexpr int kUiEventKindCount = 14;

class EventSystem {
public:
    static constexpr int kDefaultDragThreshold = 10;

    // Pixels a pressed pointer moves before its drag begins: the value set here, else
    // the device setting "input.dragThreshold", else 10. Scripted runs may use 0.
    static int DragThreshold();
    static void SetDragThreshold(int pixels);
    static void ResetDragThreshold();

    static SceneObject* SelectedObject();
    // Deselects the old object and selects the new one (each hears it when it handles it).
    static void SetSelectedObject(SceneObject* object);

    // The topmost raycast target under a screen point (an invalid result when none).
    static RaycastResult Raycast(Vector2 screenPoint);

    // The live record of a pointer, or null when it has none (a touch that is not held).
    static const PointerEventData* PointerData(int pointerId);

    // Whether the class of `component` overrides the callback of that kind.
    static bool Handles(const ScriptComponent& component, UiEventKind kind);
    // The nearest object from `object` upward with an enabled handler of that kind.
    static SceneObject* FindReceiver(SceneObject* object, UiEventKind kind);
    // Sends an event to every enabled handler of that kind on `object`, in component
    // order; the data must suit the kind (pointer kinds take PointerEventData, Move
    // takes AxisEventData). Returns how many components got it.
    static int Send(SceneObject* object, UiEventKind kind, BaseEventData& data);

    // The frame's input step (the Input phase runs it).
    static void ProcessFrame();
};

}  // namespace engine
