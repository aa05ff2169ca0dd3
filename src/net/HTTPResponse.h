#pragma once
// The outcome of one HTTPRequest: the status code (-1 for a failure), a text (the
// failure's message, the content length of a HEAD request, "" for a status other than
// 200) or the response bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZanGame {

class HTTPResponse {
public:
    HTTPResponse() = default;
    HTTPResponse(int statusCode, std::string error) : StatusCode(statusCode), Error(std::move(error)) {}
    HTTPResponse(int statusCode, std::vector<std::uint8_t> bytes) : StatusCode(statusCode), bytes_(std::move(bytes)) {}

    int StatusCode = 0;
    // None when the response carries bytes.
    std::optional<std::string> Error;

    bool HasBytes() const { return bytes_.has_value(); }
    const std::optional<std::vector<std::uint8_t>>& Bytes() const { return bytes_; }

    // The response bytes as UTF-8 text; none without bytes.
    std::optional<std::string> GetResponseText() const;

    // Writes the bytes to `fileName` inside the folder "StreamingAssets" of the
    // application data folder (created or overwritten). Nothing without bytes. The name
    // must be a plain file name: one with a path separator or ".." is refused (logged).
    // True when the file was written.
    bool SaveResponseToFile(const std::string& fileName) const;

private:
    std::optional<std::vector<std::uint8_t>> bytes_;
};

}  // namespace ZanGame
