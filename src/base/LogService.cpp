/*
 * Writes each message straight to the engine log as one entry. The format variants first expand
 * their placeholders with engine::FormatArgs, and the method chosen fixes the level.
 */
#include "base/LogService.h"

namespace ZanGame {

// Keeps just the what() text; the exception's type is not recorded.
void LogService::LogException(const std::exception& exception) {
    engine::Log::Write(engine::LogLevel::Error, std::string("Exception: ") + exception.what());
}

// Shares the Info level with LogInfoFormat, so the level does not tell debug entries apart.
void LogService::LogDebugFormat(std::string_view format, std::span<const std::string> args) {
    engine::Log::Write(engine::LogLevel::Info, engine::FormatArgs(format, args));
}

void LogService::LogInfoFormat(std::string_view format, std::span<const std::string> args) {
    engine::Log::Write(engine::LogLevel::Info, engine::FormatArgs(format, args));
}

void LogService::LogWarningFormat(std::string_view format, std::span<const std::string> args) {
    engine::Log::Write(engine::LogLevel::Warning, engine::FormatArgs(format, args));
}

void LogService::LogErrorFormat(std::string_view format, std::span<const std::string> args) {
    engine::Log::Write(engine::LogLevel::Error, engine::FormatArgs(format, args));
}

}  // namespace ZanGame
