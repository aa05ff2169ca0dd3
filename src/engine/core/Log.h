#pragma once
// The engine log: info, warning and error lines, "{0}" formatting, UTF-8, whole
// lines, safe from any thread. Lines go to every attached sink: stderr by default,
// a file when one is opened, and capture sinks in tests.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Text.h"

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);

    template <class... Args>
    static void Info(std::string_view format, const Args&... args) {
        Write(LogLevel::Info, Format(format, args...));
    }
    template <class... Args>
    static void Warning(std::string_view format, const Args&... args) {
        Write(LogLevel::Warning, Format(format, args...));
    }
    template <class... Args>
    static void Error(std::string_view format, const Args&... args) {
        Write(LogLevel::Error, Format(format, args...));
    }

    // Lines below this level are dropped (default: Info, everything passes).
    static void SetMinimumLevel(LogLevel level);
    // Turns the stderr sink on or off (on by default).
    static void SetStderr(bool enabled);
    // Appends lines to a file; an empty path closes it. False when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    // Extra sinks, e.g. for tests. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects log lines while it lives; tests assert on them.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // True when some line of at least `level` contains `needle`.
    bool Contains(std::string_view needle, LogLevel level = LogLevel::Info) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> state_;
    int id_;
    bool restoreStderr_;
};

}  // namespace engine
