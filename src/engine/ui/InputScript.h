#pragma once
// Input scripts: timed pointer and key events for headless runs, read from text and
// fed into the input queue (Input.h) as the run's time passes.
//
// One event per line; fields are separated by spaces, tabs or commas; "#" starts a
// comment; blank lines are skipped:
//
//     # time   kind      x     y     [pointer]
//     0.50     down      640   360              the mouse's left button
//     0.60     move      700   360
//     1.00     up        700   360
//     2.00     down      200   300   0          finger 0
//     2.10     up        200   300   0
//     3.00     scroll    640   360   0  -1      position, then the scroll delta
//     4.00     keydown   space
//     4.10     keyup     space
//
// Time is seconds of unscaled time since the script started playing (so pauses and
// slow motion of the game do not move it); times must not decrease. Pointers: "mouse"
// (the default, left button), "mouse-right", "mouse-middle", or a finger id (0 or
// more). Keys are named as KeyCodeFromName reads them.
//
//     std::string error;
//     auto script = engine::InputScript::LoadFile(path, &error);
//     if (script) engine::InputScriptPlayer::Start(std::move(*script));
//
// The player queues, at the start of each frame's Input phase, every event whose time
// has come; the events then reach the UI in that same phase.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Input.h"

namespace engine {

struct TimedInputEvent {
    double time = 0.0;
    InputEvent event;
    int line = 0;  // source line, for messages
};

class InputScript {
public:
    // Null (the first problem, with its line number, in `error`) when the text is not
    // a valid script.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error = nullptr);
    static std::optional<InputScript> LoadFile(const std::string& path, std::string* error = nullptr);

    const std::vector<TimedInputEvent>& Events() const { return events_; }
    bool Empty() const { return events_.empty(); }
    // Time of the last event (0 when empty).
    double Duration() const { return events_.empty() ? 0.0 : events_.back().time; }

private:
    std::vector<TimedInputEvent> events_;
};

class InputScriptPlayer {
public:
    // Plays the script in the current engine from now on, replacing one that plays.
    static void Start(InputScript script);
    // Loads and starts a file; false (logged) when it cannot be read or parsed.
    static bool StartFile(const std::string& path);
    static void Stop();
    static bool IsPlaying();
    // Events queued so far and still to come.
    static int PlayedCount();
    static int RemainingCount();
};

}  // namespace engine
