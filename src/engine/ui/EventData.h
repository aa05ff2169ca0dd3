#pragma once
// The records the UI event system hands to its receivers.
//
// One PointerEventData lives per pointer (each mouse button, each finger) for the
// length of a gesture: the same record is passed, unchanged, to every receiver of
// every event of that pointer, and a handler may keep reading it during the call.
// Receivers must not keep the reference beyond the call; copy what they need.
//
// Pointer ids: a finger's id is its touch id (0, 1, ...); the mouse buttons have their
// own negative ids (kMouseLeftId, kMouseRightId, kMouseMiddleId).

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Graphic;
class Camera;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// What a pointer is over: the topmost raycast target under it.
struct RaycastResult {
    Handle<SceneObject> object;  // the hit graphic's object
    Handle<Graphic> graphic;
    Handle<Camera> camera;       // the camera of its canvas (none: a screen overlay)
    float distance = 0.0f;       // along the camera's ray to the hit (overlay: 0)
    Vector2 screenPosition;
    Vector3 worldPosition;
    int sortingOrder = 0;        // of the hit graphic's canvas

    SceneObject* Object() const { return object.Get(); }
    bool IsValid() const { return static_cast<bool>(object); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;

    // A receiver may mark the event as used; the event system clears the mark before
    // each delivery round of a pointer.
    void Use() { used_ = true; }
    bool Used() const { return used_; }
    void ResetUsed() { used_ = false; }

    // The event system's selected object at the time of the call (null when none).
    SceneObject* SelectedObject() const;

private:
    bool used_ = false;
};

// A navigation move (arrow keys) sent to the selected object.
class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    int pointerId = kMouseLeftId;
    PointerButton button = PointerButton::Left;
    // Screen pixels from the bottom left.
    Vector2 position;
    // Movement since this pointer's previous event.
    Vector2 delta;
    Vector2 pressPosition;
    // Scroll amount of a scroll event (zero otherwise).
    Vector2 scrollDelta;
    // Presses in a row on the same object, each within kMultiClickSeconds of the last.
    int clickCount = 0;
    // Unscaled time of the last press.
    double clickTime = 0.0;

    bool eligibleForClick = false;
    bool dragging = false;
    // False lets a drag begin with the first movement (see EventSystem::DragThreshold).
    bool useDragThreshold = true;

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The objects the pointer is over (those that got an enter and no exit yet),
    // from the hit object outward.
    std::vector<Handle<SceneObject>> hovered;
    // The object that got the last enter (the hit object under the pointer).
    Handle<SceneObject> pointerEnter;
    // The receiver of the press (gets the release); none when nothing took it.
    Handle<SceneObject> pointerPress;
    // The hit object at the press, whatever took it.
    Handle<SceneObject> rawPointerPress;
    // The receiver of this gesture's drag events.
    Handle<SceneObject> pointerDrag;
    // The receiver the press would click (the click goes out when the release finds it again).
    Handle<SceneObject> pointerClick;
    // The receiver of the previous press.
    Handle<SceneObject> lastPress;

    static constexpr double kMultiClickSeconds = 0.3;

    bool IsTouch() const { return pointerId >= 0; }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
    // The object under the pointer (the current raycast's object), or null.
    SceneObject* CurrentRaycastObject() const { return pointerCurrentRaycast.Object(); }
};

}  // namespace engine
