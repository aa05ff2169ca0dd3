#pragma once
// The HTTP worker behind WebRequest (not for direct use): one thread running a curl
// multi handle that carries every transfer, and the records passed between it and
// the main thread.
//
// Ownership: a sent WebRequest holds its transfer; the transfer holds the request
// (`owner`) until the result is delivered, which keeps a request nobody else holds
// alive until it completes. `owner` is touched on the main thread only, so a request
// is never destroyed on the worker. The worker hands progress and the result over by
// posting to the Dispatcher.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/NetworkWait.h"
#include "engine/net/WebRequest.h"

namespace engine::detail {

struct HttpRequestSetup {
    std::string url;
    std::string method;
    std::vector<WebRequest::Header> headers;
    std::string body;
    long timeoutMs = 0;
    std::string proxy;  // "host:port" or empty
    std::optional<std::uint64_t> rangeFrom;
};

struct HttpResult {
    WebRequestResult result = WebRequestResult::ConnectionError;
    long status = 0;
    std::string error;
    std::vector<std::uint8_t> body;
    std::vector<WebRequest::Header> headers;
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
};

struct HttpTransfer {
    HttpRequestSetup setup;  // fixed once submitted
    std::atomic<std::uint64_t> downloaded{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> progressQueued{false};
    std::atomic<bool> aborted{false};
    std::shared_ptr<WebRequest> owner;  // main thread only
    // Pending from Submit until the result is posted to the main thread (or the
    // request is aborted): the runner's frame pacing waits for it.
    NetworkWait::Ticket inFlight;
};

class HttpClient {
public:
    // Queues the transfer for the worker (started on first use); it counts as pending
    // network work until its result is posted.
    static void Submit(std::shared_ptr<HttpTransfer> transfer);
    // Tells the worker to drop an aborted transfer.
    static void Wake();

    // Called by the worker (and for requests that fail before reaching it).
    static void PostProgress(const std::shared_ptr<HttpTransfer>& transfer);
    static void PostResult(const std::shared_ptr<HttpTransfer>& transfer, HttpResult&& result);

    // Main thread: hand the result to the request.
    static void Complete(WebRequest& request, HttpResult&& result) { request.Complete(std::move(result)); }
};

}  // namespace engine::detail
