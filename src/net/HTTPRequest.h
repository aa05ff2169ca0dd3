#pragma once
// One asynchronous HTTP request on the engine's web requests: URL, method, time-out,
// optional proxy, content type, byte range and body, and one completion callback that
// receives an HTTPResponse.
//
//     HTTPRequest req("https://host/path", "post", 10000, [](const HTTPResponse& r) { ... });
//     req.SetPostData(json);
//     req.Start(true);
//
// The request may be dropped once started: the transfer and its callback live on until
// it completes. The callback runs on the main thread (the engine hands the transfer's
// result over through its dispatcher), never inside Start.
//
// Certificates of https servers are always validated, whatever Start's flag says; an
// https request (flag set) to an address that is not https is refused rather than sent
// in the clear. The body is sent as the UTF-8 bytes of the text given.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/HTTPResponse.h"

namespace engine {
class WebRequest;
}

namespace ZanGame {

class HTTPRequest {
public:
    using Callback = std::function<void(const HTTPResponse&)>;

    static constexpr int ERR_EXCEPTION = -1;

    struct Proxy {
        std::string host;
        int port = 0;
    };

    HTTPRequest(std::string url, std::string method, int timeout, Callback callback);
    ~HTTPRequest();

    std::string url;
    int timeout = 0;  // milliseconds
    Callback callback;
    std::string method;  // upper-cased
    std::optional<std::string> contentType;
    Proxy proxy;
    // The first byte asked for (to the end), or -1 for the whole resource.
    std::int64_t range = -1;
    // The body; made by the first SetPostData or AddPostData.
    std::optional<std::string> postBuilder;
    // The engine request once started.
    std::shared_ptr<engine::WebRequest> request;

    // Appends `data` to the body (logged).
    void SetPostData(const std::string& data);
    // Appends a form field: "&" when the body is not empty, the key, "=", and the value
    // with every UTF-8 byte written as "%" and two lower-case hexadecimal digits.
    void AddPostData(const std::string& key, const std::string& value);
    void SetProxy(const std::string& ip, int port);
    void SetContentType(std::string type) { contentType = std::move(type); }

    // Sends the request. Failures (a bad address, an https request to a plain address)
    // reach the callback as ERR_EXCEPTION with the reason.
    void Start(bool isHttps);

    // The encoding of AddPostData's value.
    static std::string EncodeFormValue(const std::string& value);
};

}  // namespace ZanGame
