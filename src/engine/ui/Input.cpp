/*
 * Turns queued input events into per-frame state and answers queries from it. Input::Queue hands
 * an event to InputState, TakeQueue gives out the waiting batch, and Apply folds events into the
 * state one at a time. BeginFrame must come before the frame's Apply calls, since it wipes the
 * presses, releases and scrolling that last a single frame. The query methods look the state up
 * with Find and answer false, zero or empty when there is none.
 */
#include "engine/ui/Input.h"

#include <array>
#include <cctype>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/InputState.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

struct KeyName {
    KeyCode key;
    std::string_view name;
};

// Order matters where a key has two names: KeyCodeName takes the first match, so Return is written
// "return", while "enter" is only understood when reading.
constexpr std::array<KeyName, 12> kNamedKeys = {{
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Return, "enter"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Tab, "tab"},
    {KeyCode::Delete, "delete"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::None, "none"},
}};

// Mouse pointers have negative ids: -1 is button 0, -2 is button 1 and -3 is button 2.
int MouseButtonOf(int pointerId) { return -1 - pointerId; }

// Checked before a button number is used as an index into the per-button arrays.
bool ValidButton(int button) { return button >= 0 && button < 3; }

}  // namespace

// Ignores case. An unknown name gives None, the same result as the name "none", so callers cannot
// tell the two apart.
KeyCode KeyCodeFromName(std::string_view name) {
    std::string lower(name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1) {
        const char c = lower[0];
        // Relies on the letters having consecutive key codes: "c" becomes A + 2.
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    for (const KeyName& k : kNamedKeys) {
        if (k.name == lower) return k.key;
    }
    return KeyCode::None;
}

std::string KeyCodeName(KeyCode key) {
    const int v = static_cast<int>(key);
    if (v >= static_cast<int>(KeyCode::A) && v <= static_cast<int>(KeyCode::Z)) {
        return std::string(1, static_cast<char>('a' + (v - static_cast<int>(KeyCode::A))));
    }
    if (v >= static_cast<int>(KeyCode::Alpha0) && v <= static_cast<int>(KeyCode::Alpha9)) {
        return std::string(1, static_cast<char>('0' + (v - static_cast<int>(KeyCode::Alpha0))));
    }
    for (const KeyName& k : kNamedKeys) {
        if (k.key == key) return std::string(k.name);
    }
    // A key without a name is written as its number. This does not read back: "300" gives None in
    // KeyCodeFromName.
    return std::to_string(v);
}

InputEvent InputEvent::Down(Vector2 position, int pointerId) {
    InputEvent e;
    e.kind = Kind::PointerDown;
    e.position = position;
    e.pointerId = pointerId;
    return e;
}

InputEvent InputEvent::Move(Vector2 position, int pointerId) {
    InputEvent e = Down(position, pointerId);
    e.kind = Kind::PointerMove;
    return e;
}

InputEvent InputEvent::Up(Vector2 position, int pointerId) {
    InputEvent e = Down(position, pointerId);
    e.kind = Kind::PointerUp;
    return e;
}

InputEvent InputEvent::Scroll(Vector2 position, Vector2 delta) {
    // The left mouse id only marks the event as coming from the mouse; Apply handles scrolling
    // before it looks at buttons, so nothing is pressed.
    InputEvent e = Down(position, PointerEventData::kMouseLeftId);
    e.kind = Kind::Scroll;
    e.scrollDelta = delta;
    return e;
}

InputEvent InputEvent::KeyDown(KeyCode key) {
    InputEvent e;
    e.kind = Kind::KeyDown;
    e.key = key;
    return e;
}

InputEvent InputEvent::KeyUp(KeyCode key) {
    InputEvent e = KeyDown(key);
    e.kind = Kind::KeyUp;
    return e;
}

namespace detail {

InputState& InputState::Current() {
    UiSystem::Current();  // hooks the Input phase
    return Engine::Current().Service<InputState>();
}

// Unlike Current, does not create the state, so a mere query leaves the engine as it was.
InputState* InputState::Find() { return Engine::Current().FindService<InputState>(); }

// Swapping empties the queue in one step, so events queued while the returned batch is being
// applied wait for the next call.
std::vector<InputEvent> InputState::TakeQueue() {
    std::vector<InputEvent> out;
    out.swap(queue_);
    return out;
}

// Finished touches stay in the list until the next BeginFrame, so they are skipped here. A finger
// lifted and put down again within one frame thus has two entries, and only the new one is found.
int InputState::HeldTouch(int fingerId) const {
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Clears what is true for one frame only and leaves held keys, held buttons and the mouse position
// alone.
void InputState::BeginFrame() {
    for (int b = 0; b < 3; ++b) buttonDown[b] = buttonUp[b] = false;
    scrollDelta = Vector2::Zero();
    touchBegan = false;
    keysDown.clear();
    keysUp.clear();
    std::vector<Touch> kept;
    for (Touch t : touches) {
        // A touch that ended was visible for the frame it ended in and is dropped now.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::Zero();
        kept.push_back(t);
    }
    touches = std::move(kept);
}

// Returns whether the event was accepted. A refused event, such as a second press of a held key or
// a release of something not held, changes nothing.
bool InputState::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown:
            // Repeated KeyDown events for a held key stop here, so GetKeyDown reports one press
            // only once.
            if (keysHeld.count(e.key) != 0) return false;
            keysHeld.insert(e.key);
            keysDown.insert(e.key);
            return true;
        case K::KeyUp:
            if (keysHeld.erase(e.key) == 0) return false;
            // keysDown is left as it is, so a key pressed and released within one frame reports
            // both down and up, though it is no longer held.
            keysUp.insert(e.key);
            return true;
        case K::Scroll:
            mousePresent = true;
            mousePosition = e.position;
            // Several scroll events in a frame add up: (0, 1) and (0, 2) read as (0, 3).
            scrollDelta += e.scrollDelta;
            return true;
        default: break;
    }
    if (e.IsMouse()) {
        const int b = MouseButtonOf(e.pointerId);
        if (!ValidButton(b)) return false;
        if (e.kind == K::PointerDown && buttonHeld[b]) return false;
        if (e.kind == K::PointerUp && !buttonHeld[b]) return false;
        // Comes after the checks so that a refused press or release does not move the mouse. A
        // plain move passes them with no button held.
        mousePresent = true;
        mousePosition = e.position;
        if (e.kind == K::PointerDown) {
            buttonHeld[b] = true;
            buttonDown[b] = true;
        } else if (e.kind == K::PointerUp) {
            buttonHeld[b] = false;
            buttonUp[b] = true;
        }
        return true;
    }
    const int i = HeldTouch(e.pointerId);
    if (e.kind == K::PointerDown) {
        if (i >= 0) return false;
        touches.push_back(Touch{e.pointerId, e.position, Vector2::Zero(), TouchPhase::Began});
        // Kept apart from the phase because a quick tap may turn from Began to Ended within the
        // frame; PrimaryPointerWentDown still sees it through this flag.
        touchBegan = true;
        return true;
    }
    // A finger that is not down cannot move or lift, unlike the mouse, which may move freely.
    if (i < 0) return false;
    Touch& t = touches[static_cast<size_t>(i)];
    // Collects the movement of the whole frame and must run before the position is overwritten.
    // Moves from x 10 to 14 and then to 20 give 4 + 6 = 10.
    t.deltaPosition += e.position - t.position;
    t.position = e.position;
    if (e.kind == K::PointerUp) {
        t.phase = TouchPhase::Ended;
    } else if (t.phase != TouchPhase::Began && t.deltaPosition != Vector2::Zero()) {
        // Not reached by a touch that began in this frame: it keeps Began even when it moves, so
        // readers do not miss its start.
        t.phase = TouchPhase::Moved;
    }
    return true;
}

}  // namespace detail

// Goes through Current, so the first queued event creates the state when needed.
void Input::Queue(const InputEvent& event) { detail::InputState::Current().Queue(event); }

int Input::QueuedCount() {
    const auto* s = detail::InputState::Find();
    return s ? s->QueuedCount() : 0;
}

bool Input::GetMouseButton(int button) {
    const auto* s = detail::InputState::Find();
    return s && ValidButton(button) && s->buttonHeld[button];
}

bool Input::GetMouseButtonDown(int button) {
    const auto* s = detail::InputState::Find();
    return s && ValidButton(button) && s->buttonDown[button];
}

bool Input::GetMouseButtonUp(int button) {
    const auto* s = detail::InputState::Find();
    return s && ValidButton(button) && s->buttonUp[button];
}

Vector3 Input::MousePosition() {
    const auto* s = detail::InputState::Find();
    return s ? Vector3{s->mousePosition.x, s->mousePosition.y, 0.0f} : Vector3::Zero();
}

bool Input::MousePresent() {
    const auto* s = detail::InputState::Find();
    return s && s->mousePresent;
}

Vector2 Input::MouseScrollDelta() {
    const auto* s = detail::InputState::Find();
    return s ? s->scrollDelta : Vector2::Zero();
}

int Input::TouchCount() {
    const auto* s = detail::InputState::Find();
    return s ? static_cast<int>(s->touches.size()) : 0;
}

Touch Input::GetTouch(int index) {
    const auto* s = detail::InputState::Find();
    // An index outside the list is logged and answered with a default Touch, so callers should
    // stay below TouchCount.
    if (!s || index < 0 || index >= static_cast<int>(s->touches.size())) {
        Log::Error("Input.GetTouch: no touch {0} of {1}", index, TouchCount());
        return Touch{};
    }
    return s->touches[static_cast<size_t>(index)];
}

std::vector<Touch> Input::Touches() {
    const auto* s = detail::InputState::Find();
    return s ? s->touches : std::vector<Touch>{};
}

bool Input::GetKey(KeyCode key) {
    const auto* s = detail::InputState::Find();
    return s && s->keysHeld.count(key) != 0;
}

bool Input::GetKeyDown(KeyCode key) {
    const auto* s = detail::InputState::Find();
    return s && s->keysDown.count(key) != 0;
}

bool Input::GetKeyUp(KeyCode key) {
    const auto* s = detail::InputState::Find();
    return s && s->keysUp.count(key) != 0;
}

bool Input::AnyKey() {
    const auto* s = detail::InputState::Find();
    return s && !s->keysHeld.empty();
}

bool Input::AnyKeyDown() {
    const auto* s = detail::InputState::Find();
    return s && !s->keysDown.empty();
}

bool Input::PrimaryPointerHeld() {
    const auto* s = detail::InputState::Find();
    if (!s) return false;
    if (s->buttonHeld[0]) return true;
    // Touches that ended this frame are still listed, so the phase has to be checked and not just
    // the count.
    for (const Touch& t : s->touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    }
    return false;
}

bool Input::PrimaryPointerWentDown() {
    const auto* s = detail::InputState::Find();
    if (!s) return false;
    return s->buttonDown[0] || s->touchBegan;
}

Vector2 Input::PrimaryPointerPosition() {
    const auto* s = detail::InputState::Find();
    if (!s) return Vector2::Zero();
    // The first touch still down, in list order, wins over the mouse. Once no finger is down, the
    // answer jumps back to the last mouse position, not to where the finger was lifted.
    for (const Touch& t : s->touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return t.position;
    }
    return s->mousePosition;
}

}  // namespace engine
