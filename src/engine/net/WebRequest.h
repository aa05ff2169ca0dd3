#pragma once
// Web requests: HTTP and HTTPS GET, POST and other methods on a worker thread, and
// reads of local files through the same interface.
//
//     auto req = engine::WebRequest::Get(engine::Url::Join(server, "download.json.txt"));
//     ...each frame: if (req->IsDone()) { if (req->Error().empty()) use(req->Body()); }
//     co_await req;                                   // or inside a routine
//
//     auto post = engine::WebRequest::Create("https://quest.example.org/exam", "POST");
//     post->SetBody(json);
//     post->SetHeader("Content-Type", "application/json");
//     post->SetTimeout(std::chrono::milliseconds(10000));
//     post->OnCompleted([](engine::WebRequest& r) { engine::Log::Info("{0}", r.StatusCode()); });
//     post->Send();
//
// A WebRequest is a main-thread object. The transfer runs on the HTTP worker thread;
// its progress and its result reach the request through the main-thread dispatcher
// (engine::Dispatcher, drained at the start of every frame), so everything read from
// a request stays the same for the rest of a frame and changes only between frames.
// A request never completes inside the call that starts it. Once sent, a request is
// kept alive until it completes, whether or not anybody still holds it; Abort() ends
// it early.
//
// Addresses: "http://..." and "https://..." go to the network. A plain path
// ("/data/content/download.json.txt") or a file address ("file:///data/...") reads that
// file from disk: status 200 and its bytes, or a ConnectionError saying why it could
// not be read. Other schemes fail.
//
// HTTPS always validates the server's certificate chain against the system's trusted
// authorities and checks the host name; there is no way to turn this off. Redirects
// are followed (at most 10), only to http and https addresses, and never from https
// to plain http. Proxies come only from SetProxy, never from the environment.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

namespace detail {
class HttpClient;
struct HttpTransfer;
struct HttpResult;
}  // namespace detail

enum class WebRequestResult {
    InProgress,       // not done yet
    Success,          // a response with a status below 400 (or a file that was read)
    ConnectionError,  // no complete response: refused, timed out, certificate rejected, file unreadable, ...
    HttpError,        // a response with status 400 or above
    Aborted,          // Abort() ended it
};

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
    struct Key {};

public:
    using Header = std::pair<std::string, std::string>;

    // A request that is not sent yet. The method is upper-cased ("get" -> "GET").
    static std::shared_ptr<WebRequest> Create(std::string url, std::string method = "GET");
    // Made and sent at once. A timeout of 0 means none.
    static std::shared_ptr<WebRequest> Get(std::string url, std::chrono::milliseconds timeout = {});
    // Made and sent at once, with `body` as the request body; an empty content type
    // sends no Content-Type header.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType,
                                            std::chrono::milliseconds timeout = {});

    WebRequest(Key, std::string url, std::string method);
    ~WebRequest() override;

    // Set-up; only before Send (later calls are ignored with a warning).
    // A header replaces an earlier one of the same name (names match without regard to case).
    void SetHeader(std::string name, std::string value);
    void SetBody(std::string body);
    // Limit for the whole request, connecting included; 0 = none.
    void SetTimeout(std::chrono::milliseconds timeout);
    // Sends through the HTTP proxy at host:port.
    void SetProxy(std::string host, std::uint16_t port);
    // Asks for the bytes from `offset` to the end (a Range header).
    void SetRangeFrom(std::uint64_t offset);

    // Starts the request. False when it was sent (or aborted) before, or when its
    // set-up is invalid (bad method, header, address); an invalid request still
    // completes, as a ConnectionError with the reason, through the dispatcher.
    bool Send();
    bool IsSent() const { return sent_; }

    // Ends the request at once: it is done, as Aborted with status 0, and its
    // completion callbacks run now. Nothing happens when it is done already.
    void Abort();

    // Runs on the main thread when the request is done; a callback added after that
    // runs at once.
    void OnCompleted(std::function<void(WebRequest&)> callback);

    const std::string& Url() const { return url_; }
    const std::string& Method() const { return method_; }

    WebRequestResult Result() const { return result_; }
    // The HTTP status of the last response (after redirects); 0 without a response.
    long StatusCode() const { return status_; }
    // Empty for Success; otherwise what went wrong (for an HttpError the status line).
    const std::string& Error() const { return error_; }
    // Body bytes received so far, and the expected total (0 while unknown).
    std::uint64_t DownloadedBytes() const { return downloaded_; }
    std::uint64_t TotalBytes() const { return total_; }
    // The response body once done (whatever arrived, for a failed transfer).
    const std::vector<std::uint8_t>& Body() const { return body_; }
    std::string Text() const { return std::string(body_.begin(), body_.end()); }
    // Headers of the last response in arrival order; a lookup matches names without
    // regard to case and gives the first value.
    const std::vector<Header>& ResponseHeaders() const { return responseHeaders_; }
    std::optional<std::string> ResponseHeader(std::string_view name) const;

private:
    friend class detail::HttpClient;

    void ApplyProgress(std::uint64_t downloaded, std::uint64_t total);
    void Complete(detail::HttpResult&& result);
    void FailAtSend(std::string error);
    bool CheckNotSent(const char* what) const;

    std::string url_;
    std::string method_;
    std::vector<Header> headers_;
    std::string requestBody_;
    std::chrono::milliseconds timeout_{0};
    std::string proxyHost_;
    std::uint16_t proxyPort_ = 0;
    std::optional<std::uint64_t> rangeFrom_;

    bool sent_ = false;
    std::shared_ptr<detail::HttpTransfer> transfer_;
    std::vector<std::function<void(WebRequest&)>> callbacks_;

    WebRequestResult result_ = WebRequestResult::InProgress;
    long status_ = 0;
    std::string error_;
    std::uint64_t downloaded_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::uint8_t> body_;
    std::vector<Header> responseHeaders_;
};

}  // namespace engine
