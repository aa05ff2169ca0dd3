/*
 * Prepares an engine web request from the fields of an HTTPRequest and turns its outcome into one
 * HTTPResponse for the callback. Proxy, content type, range and body are read when Start runs, so
 * they have to be set before it. Start checks the settings, gives the completion its own copy of
 * the method and callback, and sends; Finish later sorts the result into failure text, bare
 * status, HEAD length or body bytes. Each of these paths goes through ReportText or ReportBytes,
 * which log and then call RunCallback.
 */
#include "net/HTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "net/connection/NetLogText.h"

namespace ZanGame {

namespace {

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // above 127 are where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Catches whatever the callback throws, so a failing callback ends in the log and not in the
// engine's completion or in Start's caller.
void RunCallback(const HTTPRequest::Callback& callback, const HTTPResponse& response) {
    if (!callback) return;
    try {
        callback(response);
    } catch (const std::exception& e) {
        engine::Log::Error("HTTPRequest: the callback failed: {0}", e.what());
    } catch (...) {
        engine::Log::Error("HTTPRequest: the callback failed");
    }
}

void ReportText(const HTTPRequest::Callback& callback, int code, std::string text) {
    engine::Log::Info("Handle Http Callback, code:{0}, message:{1}", code, netlog::OutsideText(text));
    // The text is moved only here, after the log line above has read it.
    RunCallback(callback, HTTPResponse(code, std::move(text)));
}

void ReportBytes(const HTTPRequest::Callback& callback, int code, std::vector<std::uint8_t> bytes) {
    engine::Log::Info("Handle Http Callback, code:{0}", code);
    RunCallback(callback, HTTPResponse(code, std::move(bytes)));
}

// Turns a finished engine request into the report.
void Finish(const engine::WebRequest& r, const std::string& method, bool ranged, const HTTPRequest::Callback& cb) {
    if (r.Result() != engine::WebRequestResult::Success) {
        // No complete response, a status the client treats as a failure (400 and above),
        // or an aborted request.
        ReportText(cb, HTTPRequest::ERR_EXCEPTION, r.Error().empty() ? std::string("request failed") : r.Error());
        return;
    }
    const long status = r.StatusCode();
    // A ranged request is answered with 206 Partial Content, which carries the bytes.
    const bool withBody = status == 200 || (ranged && status == 206);
    // A status without a usable body is reported with an empty text: 204 gives (204, ""), and so
    // does 206 when no range was asked for. A ranged request may also be answered with 200, in
    // which case the bytes are the whole resource; the callback can tell by the code.
    if (!withBody) {
        ReportText(cb, static_cast<int>(status), "");
        return;
    }
    if (method == "HEAD") {
        // A HEAD reply has no body, so its length is reported as text, taken from the header or
        // else from the engine's byte count.
        std::string length = r.ResponseHeader("Content-Length").value_or(std::to_string(r.TotalBytes()));
        ReportText(cb, static_cast<int>(status), std::move(length));
        return;
    }
    ReportBytes(cb, static_cast<int>(status), r.Body());
}

}  // namespace

// The method is upper-cased once here because Start and Finish compare it with "POST" and "HEAD"
// exactly.
HTTPRequest::HTTPRequest(std::string url_, std::string method_, int timeout_, Callback callback_)
    : url(std::move(url_)), timeout(timeout_), callback(std::move(callback_)), method(Upper(std::move(method_))) {}

HTTPRequest::~HTTPRequest() = default;

void HTTPRequest::SetPostData(const std::string& data) {
    if (!postBuilder) {
        postBuilder.emplace();
        postBuilder->reserve(data.size());
    }
    // Appended as it is, without a separator: "a=1" followed by "b=2" makes "a=1b=2".
    postBuilder->append(data);
    engine::Log::Info("{0}", data);
}

std::string HTTPRequest::EncodeFormValue(const std::string& value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        // One byte becomes three characters, high half first: "A" (0x41) gives "%41".
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}

void HTTPRequest::AddPostData(const std::string& key, const std::string& value) {
    if (!postBuilder) postBuilder.emplace();
    // Fields ("a", "1") and ("b", "2") make "a=%31&b=%32". Only the value is encoded, so the key
    // must already be fit for a form body.
    if (!postBuilder->empty()) postBuilder->push_back('&');
    postBuilder->append(key);
    postBuilder->push_back('=');
    postBuilder->append(EncodeFormValue(value));
}

void HTTPRequest::SetProxy(const std::string& ip, int port) {
    proxy.host = ip;
    proxy.port = port;
}

void HTTPRequest::Start(bool isHttps) {
    engine::Log::Info("Handle Http Request Start");
    if (isHttps && engine::Url::Scheme(url) != "https") {
        // Never send what was meant to go over TLS in the clear.
        ReportText(callback, ERR_EXCEPTION, "an https request needs an https address: " + url);
        return;
    }
    // Checked before the cast to 16 bits below, which would turn 65536 into 0. The check applies
    // even when no proxy host is set.
    if (proxy.port < 0 || proxy.port > 65535) {
        ReportText(callback, ERR_EXCEPTION, "bad proxy port " + std::to_string(proxy.port));
        return;
    }
    request = engine::WebRequest::Create(url, method);
    request->SetTimeout(std::chrono::milliseconds(std::max(timeout, 0)));
    if (!proxy.host.empty()) request->SetProxy(proxy.host, static_cast<std::uint16_t>(proxy.port));
    if (contentType) request->SetHeader("Content-Type", *contentType);
    if (range != -1) {
        // Refused before the cast to unsigned, which would turn -2 into a huge offset.
        if (range < 0) {
            ReportText(callback, ERR_EXCEPTION, "bad range " + std::to_string(range));
            request.reset();
            return;
        }
        request->SetRangeFrom(static_cast<std::uint64_t>(range));
    }
    // Other methods go out without the body, even if one was built.
    if (method == "POST" && postBuilder && !postBuilder->empty()) request->SetBody(*postBuilder);
    // The completion must not reach back into this object, which may be gone by then.
    request->OnCompleted([method = method, ranged = range != -1, cb = callback](engine::WebRequest& r) {
        Finish(r, method, ranged, cb);
    });
    // An invalid set-up still completes (as a failure with the reason) through the
    // completion above.
    request->Send();
}

}  // namespace ZanGame
