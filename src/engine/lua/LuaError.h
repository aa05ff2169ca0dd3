#pragma once
// Errors crossing between Lua and native code.
//
// - LuaError: a Lua error seen from native code (a failed chunk, call, or table
//   operation whose metamethod raised). It carries the message and the Lua
//   traceback of the point where the error was raised. what() is the message.
// - LuaCastError: a Lua value of the wrong kind where native code needs a certain
//   one: a table operation on a non-table, a cast of a value to an interface, a
//   typed read that does not fit.
//
// Engine callback boundaries catch both (and any std::exception), log them with
// LogLuaError and carry on.

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class LuaError : public std::runtime_error {
public:
    explicit LuaError(std::string message, std::string traceback = {});

    const std::string& Message() const { return message_; }
    const std::string& Traceback() const { return traceback_; }
    // "LuaError: <message>" followed by the traceback on the next lines, when there is one.
    std::string Describe() const;

private:
    std::string message_;
    std::string traceback_;
};

class LuaCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Logs an exception caught at an engine boundary as an error: a LuaError with its
// traceback, anything else with its message. `where` names the boundary (may be empty).
void LogLuaError(const std::exception& error, std::string_view where = {});

}  // namespace engine
