/*
 * Checks a request when it is sent, passes it to HttpClient as a shared HttpTransfer and stores
 * the outcome in Complete. Web addresses go out through Submit, while local files and refused
 * requests hand a ready result to PostResult. A request is used once: setters work only before
 * Send, and the first result to reach Complete, including the one Abort makes, is final. Until it
 * is released, the transfer's owner reference keeps the request alive even if the caller drops it.
 */
#include "engine/net/WebRequest.h"

#include <cctype>
#include <exception>

#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"

namespace engine {

namespace {

// Header names compare without regard to case, so "content-type" finds "Content-Type".
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// RFC 9110 token characters.
bool IsToken(std::string_view text) {
    // The loop below would accept an empty text, which is no valid method or header name.
    if (text.empty()) return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) continue;
        if (std::string_view("!#$%&'*+-.^_`|~").find(ch) == std::string_view::npos) return false;
    }
    return true;
}

// A line break would end the header line and turn the rest into a line of its own, and a zero byte
// would cut a C string short. An empty value is allowed.
bool IsHeaderValue(std::string_view text) {
    for (char ch : text) {
        if (ch == '\r' || ch == '\n' || ch == '\0') return false;
    }
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Send and Abort call shared_from_this, which needs an object already owned by a shared_ptr, so
// requests are made here.
std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    return std::make_shared<WebRequest>(Key{}, std::move(url), std::move(method));
}

// The request comes back already sent, so later setter calls are ignored; use Create to add
// headers or a proxy. The result of Send can be dropped because a refusal also arrives as a
// ConnectionError.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url, std::chrono::milliseconds timeout) {
    auto request = Create(std::move(url), "GET");
    request->SetTimeout(timeout);
    request->Send();
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType,
                                             std::chrono::milliseconds timeout) {
    auto request = Create(std::move(url), "POST");
    request->SetBody(std::move(body));
    if (!contentType.empty()) request->SetHeader("Content-Type", std::move(contentType));
    request->SetTimeout(timeout);
    request->Send();
    return request;
}

// Upper-casing lets "get" pass the comparison with "GET" in Send.
WebRequest::WebRequest(Key, std::string url, std::string method)
    : url_(std::move(url)), method_(Upper(std::move(method))) {}

WebRequest::~WebRequest() {
    // Only reached once the transfer let go of the request (delivered or aborted),
    // or for a request never sent; make sure the worker drops what is left.
    if (transfer_ && result_ == WebRequestResult::InProgress) {
        transfer_->aborted.store(true);
        transfer_->inFlight.Done();
        detail::HttpClient::Wake();
    }
}

bool WebRequest::CheckNotSent(const char* what) const {
    // The second test catches a request that was aborted before it was ever sent.
    if (!sent_ && result_ == WebRequestResult::InProgress) return true;
    Log::Warning("WebRequest: {0} after the request was sent is ignored ({1})", what, url_);
    return false;
}

void WebRequest::SetHeader(std::string name, std::string value) {
    if (!CheckNotSent("SetHeader")) return;
    for (Header& h : headers_) {
        // A repeated name replaces the value but keeps the first spelling and position.
        if (SameName(h.first, name)) {
            h.second = std::move(value);
            return;
        }
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetBody(std::string body) {
    if (CheckNotSent("SetBody")) requestBody_ = std::move(body);
}

void WebRequest::SetTimeout(std::chrono::milliseconds timeout) {
    if (CheckNotSent("SetTimeout")) timeout_ = std::max(timeout, std::chrono::milliseconds(0));
}

void WebRequest::SetProxy(std::string host, std::uint16_t port) {
    if (!CheckNotSent("SetProxy")) return;
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void WebRequest::SetRangeFrom(std::uint64_t offset) {
    if (CheckNotSent("SetRangeFrom")) rangeFrom_ = offset;
}

// True means the request was accepted, not that it succeeded: an unreadable local file returns
// true and then completes with ConnectionError. A request refused by the checks below returns
// false but still gets a result; a second Send changes nothing.
bool WebRequest::Send() {
    if (sent_ || result_ != WebRequestResult::InProgress) {
        Log::Warning("WebRequest: a request is sent only once ({0})", url_);
        return false;
    }
    sent_ = true;
    // Made before the checks, because FailAtSend posts its result through the transfer.
    transfer_ = std::make_shared<detail::HttpTransfer>();
    transfer_->owner = shared_from_this();
    detail::HttpRequestSetup& setup = transfer_->setup;
    setup.url = url_;
    setup.method = method_;
    setup.headers = headers_;
    setup.body = requestBody_;
    // The cap of 2147483647 ms, about 24.8 days, fits even a 32-bit long.
    setup.timeoutMs = static_cast<long>(std::min<long long>(timeout_.count(), 0x7fffffff));
    setup.rangeFrom = rangeFrom_;

    if (!IsToken(method_)) {
        FailAtSend("invalid method '" + method_ + "'");
        return false;
    }
    for (const Header& h : headers_) {
        if (!IsToken(h.first) || !IsHeaderValue(h.second)) {
            FailAtSend("invalid header '" + h.first + "'");
            return false;
        }
    }
    if (!proxyHost_.empty()) {
        // These characters would change how the proxy address built below is split into user, host
        // and path.
        if (proxyPort_ == 0 || !IsHeaderValue(proxyHost_) || proxyHost_.find_first_of("/@ ") != std::string::npos) {
            FailAtSend("invalid proxy '" + proxyHost_ + "'");
            return false;
        }
        const bool v6 = proxyHost_.find(':') != std::string::npos && proxyHost_.front() != '[';
        setup.proxy = "http://" + (v6 ? "[" + proxyHost_ + "]" : proxyHost_) + ":" + std::to_string(proxyPort_);
    }
    const std::string scheme = Url::Scheme(url_);
    if (scheme == "http" || scheme == "https") {
        // Spaces are not escaped for the caller; the address must arrive encoded.
        if (!IsHeaderValue(url_) || url_.find(' ') != std::string::npos) {
            FailAtSend("invalid address '" + url_ + "'");
            return false;
        }
    } else if (scheme.empty() || scheme == "file") {
        std::optional<std::string> path = Url::FilePath(url_);
        if (!path || path->empty()) {
            FailAtSend("invalid file address '" + url_ + "'");
            return false;
        }
        if (method_ != "GET") {
            FailAtSend("a local file can only be read with GET, not " + method_);
            return false;
        }
        // A local file is read here, on the main thread: it completes at the next hand-over
        // of results whatever the machine's speed, so runs on the virtual clock repeat.
        detail::HttpResult result;
        std::string error;
        if (auto bytes = Files::ReadBytes(*path, &error)) {
            result.result = WebRequestResult::Success;
            result.status = 200;
            // The size is read before the next line moves the bytes away.
            result.downloaded = result.total = bytes->size();
            result.body = std::move(*bytes);
        } else {
            result.result = WebRequestResult::ConnectionError;
            result.error = error.empty() ? "cannot read " + *path : error;
        }
        detail::HttpClient::PostResult(transfer_, std::move(result));
        return true;
    } else {
        FailAtSend("unsupported protocol '" + scheme + "' in '" + url_ + "'");
        return false;
    }
    detail::HttpClient::Submit(transfer_);
    return true;
}

void WebRequest::FailAtSend(std::string error) {
    detail::HttpResult result;
    result.result = WebRequestResult::ConnectionError;
    result.error = std::move(error);
    detail::HttpClient::PostResult(transfer_, std::move(result));
}

void WebRequest::Abort() {
    if (result_ != WebRequestResult::InProgress) return;
    auto keep = shared_from_this();  // the transfer may hold the last reference
    if (transfer_) {
        // The flag is set before the wake-up, so the worker can see it when it looks.
        transfer_->aborted.store(true);
        transfer_->owner.reset();
        transfer_->inFlight.Done();
        detail::HttpClient::Wake();
    }
    // Complete overwrites the counters, so the progress so far is carried over. The callbacks run
    // before Abort returns, also for a request that was never sent.
    detail::HttpResult result;
    result.result = WebRequestResult::Aborted;
    result.error = "the request was aborted";
    result.downloaded = downloaded_;
    result.total = total_;
    Complete(std::move(result));
}

void WebRequest::OnCompleted(std::function<void(WebRequest&)> callback) {
    if (!callback) return;
    // On a finished request the callback runs before this returns, and an exception from it
    // reaches the caller, whereas Complete catches and logs them.
    if (IsDone()) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    // When a header occurs several times, the first one is returned.
    for (const Header& h : responseHeaders_) {
        if (SameName(h.first, name)) return h.second;
    }
    return std::nullopt;
}

void WebRequest::ApplyProgress(std::uint64_t downloaded, std::uint64_t total) {
    if (IsDone()) return;
    downloaded_ = downloaded;
    total_ = total;
    // 50 of 200 bytes gives 0.25; a total of 0 gives 0 instead of a division by zero.
    SetProgress(total > 0 ? static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(total)) : 0.0f);
}

void WebRequest::Complete(detail::HttpResult&& result) {
    // Drops a result that arrives after Abort, so the callbacks run only once.
    if (IsDone()) return;
    result_ = result.result;
    status_ = result.status;
    error_ = std::move(result.error);
    body_ = std::move(result.body);
    responseHeaders_ = std::move(result.headers);
    downloaded_ = result.downloaded;
    total_ = result.total;
    // Comes after the fields are stored, so whoever sees the request done finds the full result.
    MarkDone();
    // Working on a local list lets a callback call OnCompleted without changing the list being
    // walked. It also frees what the callbacks captured when this returns, such as a pointer to
    // this very request.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) {
        // Caught one by one, so a failing callback does not keep the others from running.
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Log::Error("WebRequest: completion callback failed: {0}", e.what());
        } catch (...) {
            Log::Error("WebRequest: completion callback failed");
        }
    }
}

}  // namespace engine
