/*
 * Turns a text of timed events into a checked, time-ordered list and replays it into the input
 * queue. Parse stops at the first bad line and returns either the whole script or nothing. Start
 * hands a script to a per-engine player state, whose hook runs in each Input phase and queues the
 * events that have come due. The position in the script and the playing flag live in that state,
 * so the static player functions act on the current engine.
 */
#include "engine/ui/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The fields are views into the line, so the text must outlive them. A run of separators counts as
// one, so "1, 2" gives two fields, and taking '\r' as a separator lets files with Windows line
// ends parse.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseNumber(std::string_view text, double& out) {
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must fill the whole field, so "1.5s" fails. from_chars also reads "inf" and
    // "nan", which the last test refuses.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

bool ParsePointer(std::string_view text, int& id) {
    if (text == "mouse" || text == "mouse-left") {
        id = PointerEventData::kMouseLeftId;
        return true;
    }
    if (text == "mouse-right") {
        id = PointerEventData::kMouseRightId;
        return true;
    }
    if (text == "mouse-middle") {
        id = PointerEventData::kMouseMiddleId;
        return true;
    }
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Negative ids stand for mouse buttons, so a number may only name a finger.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return false;
    id = v;
    return true;
}

// The state of the current engine's player.
struct PlayerState {
    InputScript script;
    // Index of the first event not queued yet, which is also the number already played.
    size_t next = 0;
    double start = 0.0;
    bool playing = false;
    bool hooked = false;
};

PlayerState& Player() {
    detail::UiSystem::Current();  // the event system's hooks exist before the first event
    PlayerState& p = Engine::Current().Service<PlayerState>();
    // The hook is added once per engine state and then stays; while nothing plays it returns
    // early.
    if (!p.hooked) {
        p.hooked = true;
        // Before the event system's hook (order 0) in the same phase.
        Engine::Current().AddHook(
            FramePhase::Input,
            [] {
                PlayerState* s = Engine::Current().FindService<PlayerState>();
                if (s == nullptr || !s->playing) return;
                const double now = Time::UnscaledTime() - s->start;
                const auto& events = s->script.Events();
                // Takes every due event in script order: with frames at 0.48 and 0.52, an event at
                // 0.50 is queued in the second. The small tolerance keeps rounding in the
                // subtraction from holding an event back for a frame.
                while (s->next < events.size() && events[s->next].time <= now + 1e-9) {
                    Input::Queue(events[s->next].event);
                    ++s->next;
                }
                // The index stays at the end, so PlayedCount still gives the full count after
                // playback finishes.
                if (s->next >= events.size()) s->playing = false;
            },
            -100);
    }
    return p;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    int lineNumber = 0;
    double last = 0.0;
    auto fail = [&](const std::string& message) -> std::optional<InputScript> {
        if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + message;
        return std::nullopt;
    };
    size_t pos = 0;
    // The test includes the end position so that a last line without a newline is still read. A
    // text that ends in a newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // The comment goes before the split, so a line holding only a comment has no fields. It
        // still counts in the line numbers of messages.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> f = Fields(line);
        if (f.empty()) continue;

        TimedInputEvent timed;
        timed.line = lineNumber;
        if (!ParseNumber(f[0], timed.time) || timed.time < 0.0) return fail("bad time '" + std::string(f[0]) + "'");
        // Equal times are allowed and play in file order. The player stops at the first event that
        // is not due, and Duration reads the last one, so both rely on times never decreasing.
        if (timed.time < last) return fail("the time goes back");
        last = timed.time;
        if (f.size() < 2) return fail("no event kind");
        const std::string_view kind = f[1];
        InputEvent& e = timed.event;

        if (kind == "keydown" || kind == "keyup") {
            if (f.size() != 3) return fail(std::string(kind) + " takes one key name");
            const KeyCode key = KeyCodeFromName(f[2]);
            if (key == KeyCode::None) return fail("unknown key '" + std::string(f[2]) + "'");
            e = kind == "keydown" ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key);
        } else if (kind == "down" || kind == "move" || kind == "up" || kind == "scroll") {
            const bool scroll = kind == "scroll";
            // The counts include the time and the kind: a scroll has exactly 6 fields, the others
            // 4, or 5 with a pointer.
            const size_t wanted = scroll ? 6 : 4;
            if (f.size() < wanted || f.size() > (scroll ? wanted : wanted + 1)) {
                return fail(scroll ? "scroll takes x, y, dx and dy" : std::string(kind) + " takes x, y and a pointer");
            }
            double x = 0.0, y = 0.0;
            if (!ParseNumber(f[2], x) || !ParseNumber(f[3], y)) return fail("bad position");
            const Vector2 position{static_cast<float>(x), static_cast<float>(y)};
            if (scroll) {
                double dx = 0.0, dy = 0.0;
                if (!ParseNumber(f[4], dx) || !ParseNumber(f[5], dy)) return fail("bad scroll delta");
                e = InputEvent::Scroll(position, {static_cast<float>(dx), static_cast<float>(dy)});
            } else {
                int pointer = PointerEventData::kMouseLeftId;
                if (f.size() == 5 && !ParsePointer(f[4], pointer)) {
                    return fail("bad pointer '" + std::string(f[4]) + "'");
                }
                if (kind == "down") e = InputEvent::Down(position, pointer);
                if (kind == "move") e = InputEvent::Move(position, pointer);
                if (kind == "up") e = InputEvent::Up(position, pointer);
            }
        } else {
            return fail("unknown event kind '" + std::string(kind) + "'");
        }
        script.events_.push_back(timed);
    }
    return script;
}

std::optional<InputScript> InputScript::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    auto script = Parse(text.str(), &parseError);
    if (!script && error != nullptr) *error = path + ": " + parseError;
    return script;
}

void InputScriptPlayer::Start(InputScript script) {
    // Player() also installs the hook if this is the first script in this engine.
    PlayerState& p = Player();
    p.script = std::move(script);
    p.next = 0;
    // Event times count from here, so an event at time 0 is due the next time the hook runs. An
    // empty script leaves the player idle.
    p.start = Time::UnscaledTime();
    p.playing = !p.script.Empty();
}

bool InputScriptPlayer::StartFile(const std::string& path) {
    std::string error;
    auto script = InputScript::LoadFile(path, &error);
    if (!script) {
        Log::Error("Input script: {0}", error);
        return false;
    }
    // Logged before the move below, which hands the script's contents to the player.
    Log::Info("Input script: {0} events over {1} s from {2}", script->Events().size(), script->Duration(), path);
    Start(std::move(*script));
    return true;
}

void InputScriptPlayer::Stop() {
    // FindService is used so that stopping does not create a player state. The script and its
    // position are kept, so the counts stay readable.
    if (auto* p = Engine::Current().FindService<PlayerState>()) p->playing = false;
}

bool InputScriptPlayer::IsPlaying() {
    const auto* p = Engine::Current().FindService<PlayerState>();
    return p && p->playing;
}

int InputScriptPlayer::PlayedCount() {
    const auto* p = Engine::Current().FindService<PlayerState>();
    return p ? static_cast<int>(p->next) : 0;
}

int InputScriptPlayer::RemainingCount() {
    const auto* p = Engine::Current().FindService<PlayerState>();
    // After Stop this still counts the events that were not played.
    return p ? static_cast<int>(p->script.Events().size() - p->next) : 0;
}

}  // namespace engine
