#pragma once
// A service front of the engine log, kept for code that logs through a service object.
//
//     LogService::Instance()->LogWarning("no road");              // one warning entry
//     LogService::Instance()->LogInfoFormat("{0} of {1}", {"3", "7"});
//
// Debug and info texts go out as information entries. Values are written as every log
// line writes them (engine::ToText). Nothing in the game logs through it.

#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "base/Singleton.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace ZanGame {

class LogService : public Singleton<LogService> {
public:
    bool Initialize() { return true; }
    void Shutdown() {}

    template <class T>
    void LogDebug(const T& message) {
        engine::Log::Write(engine::LogLevel::Info, engine::ToText(message));
    }
    template <class T>
    void LogInfo(const T& message) {
        engine::Log::Write(engine::LogLevel::Info, engine::ToText(message));
    }
    template <class T>
    void LogWarning(const T& message) {
        engine::Log::Write(engine::LogLevel::Warning, engine::ToText(message));
    }
    template <class T>
    void LogError(const T& message) {
        engine::Log::Write(engine::LogLevel::Error, engine::ToText(message));
    }
    // An error entry "Exception: " + what the exception says.
    void LogException(const std::exception& exception);

    // The format's "{0}", "{1}", ... replaced by the arguments in order.
    void LogDebugFormat(std::string_view format, std::span<const std::string> args);
    void LogInfoFormat(std::string_view format, std::span<const std::string> args);
    void LogWarningFormat(std::string_view format, std::span<const std::string> args);
    void LogErrorFormat(std::string_view format, std::span<const std::string> args);
};

}  // namespace ZanGame
