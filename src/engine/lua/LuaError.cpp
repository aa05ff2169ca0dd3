/*
 * Turns caught exceptions into log text: the exception's dynamic type picks the wording, and an
 * optional location is put in front of it.
 */
#include "engine/lua/LuaError.h"

#include "engine/core/Log.h"

namespace engine {

// The base class is initialised first and copies the message, so moving it into message_
// afterwards leaves what() intact.
LuaError::LuaError(std::string message, std::string traceback)
    : std::runtime_error(message), message_(std::move(message)), traceback_(std::move(traceback)) {}

std::string LuaError::Describe() const {
    std::string text = "LuaError: " + message_;
    if (!traceback_.empty()) {
        text += '\n';
        text += traceback_;
    }
    return text;
}

void LogLuaError(const std::exception& error, std::string_view where) {
    std::string text;
    if (const auto* lua = dynamic_cast<const LuaError*>(&error)) {
        text = lua->Describe();
    } else if (dynamic_cast<const LuaCastError*>(&error) != nullptr) {
        text = std::string("LuaCastError: ") + error.what();
    } else {
        text = error.what();
    }
    if (where.empty()) {
        Log::Error("{0}", text);
    } else {
        Log::Error("{0}: {1}", where, text);
    }
}

}  // namespace engine
