#pragma once
// Input: the pointer, touch and key state of the current frame, and the queue that
// feeds it.
//
// Nothing is read from a device. Input arrives as queued events (tests, the input
// script player, a platform layer): every event queued before a frame's Input phase
// is applied there, in order, and delivered to the UI event system (EventSystem.h).
// The queries below then describe that frame until the next Input phase:
//
//     Input::QueuePointerDown({640, 360});             // the mouse's left button
//     Engine::Current().Frame();
//     Input::GetMouseButtonDown(0);                    // true during this frame
//     Input::PrimaryPointerHeld();                     // true until the release
//
// Pointers: the mouse (buttons 0 left, 1 right, 2 middle, one position) and touches by
// finger id (0, 1, ...). A pointer event names its pointer by PointerEventData's ids:
// kMouseLeftId / kMouseRightId / kMouseMiddleId for the mouse's buttons, the finger
// id for a touch. A touch exists from its down to its up: it is reported with phase
// Began in the frame of its down, Moved or Stationary while held, and Ended in the
// frame of its up (then dropped). A second down of a held pointer, and a move or up of
// a pointer that is not held (touches), are ignored.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/EventData.h"

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
};

// Key names: "space", "return" (also "enter"), "escape", "backspace", "tab", "delete",
// "up", "down", "left", "right", "a".."z", "0".."9" (any letter case). None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string KeyCodeName(KeyCode key);

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Scroll, KeyDown, KeyUp };

    Kind kind = Kind::PointerMove;
    int pointerId = PointerEventData::kMouseLeftId;
    Vector2 position;
    Vector2 scrollDelta;  // Scroll
    KeyCode key = KeyCode::None;

    static InputEvent Down(Vector2 position, int pointerId = PointerEventData::kMouseLeftId);
    static InputEvent Move(Vector2 position, int pointerId = PointerEventData::kMouseLeftId);
    static InputEvent Up(Vector2 position, int pointerId = PointerEventData::kMouseLeftId);
    // The mouse's scroll wheel at a position.
    static InputEvent Scroll(Vector2 position, Vector2 delta);
    static InputEvent KeyDown(KeyCode key);
    static InputEvent KeyUp(KeyCode key);

    bool IsMouse() const { return pointerId < 0; }
    bool operator==(const InputEvent&) const = default;
};

class Input {
public:
    // Queues an event for the next Input phase (events queued during that phase's
    // delivery wait for the following frame).
    static void Queue(const InputEvent& event);
    static void QueuePointerDown(Vector2 position, int pointerId = PointerEventData::kMouseLeftId) {
        Queue(InputEvent::Down(position, pointerId));
    }
    static void QueuePointerMove(Vector2 position, int pointerId = PointerEventData::kMouseLeftId) {
        Queue(InputEvent::Move(position, pointerId));
    }
    static void QueuePointerUp(Vector2 position, int pointerId = PointerEventData::kMouseLeftId) {
        Queue(InputEvent::Up(position, pointerId));
    }
    static void QueueScroll(Vector2 position, Vector2 delta) { Queue(InputEvent::Scroll(position, delta)); }
    static void QueueKeyDown(KeyCode key) { Queue(InputEvent::KeyDown(key)); }
    static void QueueKeyUp(KeyCode key) { Queue(InputEvent::KeyUp(key)); }
    static int QueuedCount();

    // The mouse. Buttons outside 0..2 read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // The mouse's last position (z 0); (0, 0, 0) before any mouse event.
    static Vector3 MousePosition();
    static bool MousePresent();
    // The scroll of this frame.
    static Vector2 MouseScrollDelta();

    // Touches of this frame in the order they began (ended ones included in their frame).
    static int TouchCount();
    // Index into the touches; out of range gives a default touch (logged).
    static Touch GetTouch(int index);
    static std::vector<Touch> Touches();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    // The primary pointer: the mouse's left button or any touch.
    static bool PrimaryPointerHeld();
    // The left button or a touch went down this frame.
    static bool PrimaryPointerWentDown();
    // Where the primary pointer is: the first held touch, else the mouse.
    static Vector2 PrimaryPointerPosition();
};

}  // namespace engine
