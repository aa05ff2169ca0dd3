/*
 * Keeps one process-wide logging state behind one mutex and fans each accepted message out from
 * Write. Write filters by level, builds one stamped line for stderr and the file, then hands the
 * bare level and text to the registered sinks, all under that lock. A LogCapture is such a sink:
 * it appends to a buffer with its own mutex, which its query methods read. Sinks run with the log
 * mutex held, and it is not recursive, so a sink must not call back into Log.
 */
#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minimum = LogLevel::Info;
    bool toStderr = true;
    std::ofstream file;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: usable during static teardown
    return *state;
}

std::string Stamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm has no sub-second part, so milliseconds come from the epoch count: 1700000000123 % 1000
    // gives 123.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "Info";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The level check comes before every destination, so sinks and captures miss dropped lines
    // too.
    if (level < s.minimum) return;
    if (s.toStderr || s.file.is_open()) {
        std::string line = Stamp();
        line += " [";
        line += LogLevelName(level);
        line += "] ";
        line += message;
        line += '\n';
        if (s.toStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        if (s.file.is_open()) {
            s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
            s.file.flush();
        }
    }
    // Ids only grow and the map is ordered, so sinks run in the order they were added.
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // An ofstream that is already open refuses a second open, so the old file is closed first.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return s.file.is_open();
}

void Log::CloseFile() { OpenFile(""); }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Erasing an unknown id does nothing. Because Write holds the same lock while calling sinks,
    // the removed sink is not running once this returns.
    s.sinks.erase(id);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture(bool silenceStderr) : state_(std::make_shared<State>()), restoreStderr_(false) {
    // The lambda shares ownership of the buffer instead of capturing this.
    auto state = state_;
    id_ = Log::AddSink([state](LogLevel level, std::string_view text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({level, std::string(text)});
    });
    if (silenceStderr) {
        // Inside LogCapture plain State means the nested struct, hence the qualification. Saving
        // the old flag makes nesting work: an inner capture sees false and leaves stderr off when
        // it ends.
        std::lock_guard lock(engine::State().mutex);
        restoreStderr_ = engine::State().toStderr;
        engine::State().toStderr = false;
    }
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
    if (restoreStderr_) Log::SetStderr(true);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::Contains(std::string_view needle, LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    for (const Line& l : state_->lines) {
        // Matches this level or higher, whereas Count wants the exact level.
        if (l.level >= level && l.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    size_t n = 0;
    for (const Line& l : state_->lines) n += l.level == level ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
