#pragma once
// The per-engine input state behind Input (Input.h) and the queue that feeds it. The
// event system applies the queue in the frame's Input phase.

#include <set>
#include <vector>

#include "engine/ui/Input.h"

namespace engine::detail {

class InputState {
public:
    // The current engine's state (created on first use; hooks the UI into the frame).
    static InputState& Current();
    static InputState* Find();

    void Queue(const InputEvent& event) { queue_.push_back(event); }
    std::vector<InputEvent> TakeQueue();
    int QueuedCount() const { return static_cast<int>(queue_.size()); }

    // A new frame: the per-frame flags are cleared, ended touches are dropped and the
    // others become stationary.
    void BeginFrame();
    // Applies one event; false when it was ignored (a second down, an up of a pointer
    // that is not held, ...).
    bool Apply(const InputEvent& event);

    bool mousePresent = false;
    Vector2 mousePosition;
    bool buttonHeld[3] = {false, false, false};
    bool buttonDown[3] = {false, false, false};
    bool buttonUp[3] = {false, false, false};
    Vector2 scrollDelta;
    std::vector<Touch> touches;
    bool touchBegan = false;  // a touch began this frame (it may have ended too)
    std::set<KeyCode> keysHeld;
    std::set<KeyCode> keysDown;
    std::set<KeyCode> keysUp;

    // Index of the touch of that finger that is still held, or -1.
    int HeldTouch(int fingerId) const;

private:
    std::vector<InputEvent> queue_;
};

}  // namespace engine::detail
