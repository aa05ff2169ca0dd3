#pragma once
// The outcome of reading JSON: success, or a message and the member path where the
// reading stopped (e.g. "[3].guns[1].damage"; empty for errors in the text itself).

#include <string>

namespace engine::json {

struct Status {
    bool ok = true;
    std::string message;
    std::string path;

    explicit operator bool() const { return ok; }
    // "path: message", or the message alone.
    std::string ToString() const { return path.empty() ? message : path + ": " + message; }

    static Status Error(std::string message, std::string path = {}) {
        return Status{false, std::move(message), std::move(path)};
    }
};

}  // namespace engine::json
