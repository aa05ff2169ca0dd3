#pragma once
// An HTTP/1.1 server on the loopback interface for tests (and HTTPS with a
// self-signed certificate made at start-up). It serves canned responses by path,
// responses computed by a handler, and files from a folder; it records every request.
//
//     engine::nettest::LoopbackHttpServer server;
//     server.Route("/version.json", {.status = 200, .body = "{\"version\":\"1.0.0\"}"});
//     server.ServeFolder("/Android", contentFolder);          // GET /Android/a.bundle
//     auto req = engine::WebRequest::Get(server.Url("/version.json"));
//
// Every response carries "Connection: close" and the connection ends after it. A path
// without a route or file answers 404. Paths are matched without the query.
// Handlers run on connection threads; everything else may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine::nettest {

struct HttpRequestRecord {
    std::string method;
    std::string target;  // as sent: "/a/b?x=1", or a whole address when sent to a proxy
    std::string path;    // the target without the query (and without scheme and host)
    std::string query;   // after "?", without it
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // First value of a header; names match without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
};

struct CannedResponse {
    int status = 200;
    std::string reason;  // default: the usual phrase for the status
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Wait this long before sending anything.
    std::chrono::milliseconds delay{0};
    // Send this many body bytes, then wait for ReleasePaused() before the rest.
    std::optional<size_t> pauseAfter;
    // Send this many body bytes, then drop the connection (Content-Length still
    // announces the whole body).
    std::optional<size_t> dropAfter;
    // Without a Content-Length header the body ends when the connection closes.
    bool contentLength = true;
};

class LoopbackHttpServer {
public:
    struct Options {
        AddressFamily family = AddressFamily::IPv4;
        bool tls = false;  // HTTPS with a fresh self-signed certificate
    };
    using Handler = std::function<CannedResponse(const HttpRequestRecord&)>;

    LoopbackHttpServer();
    explicit LoopbackHttpServer(Options options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the server could not start (see SetupError()).
    bool IsRunning() const { return listenFd_ >= 0; }
    const std::string& SetupError() const { return setupError_; }
    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://", "[::1]" as the options say).
    std::string BaseUrl() const;
    // BaseUrl() + path.
    std::string Url(std::string_view path) const;

    void Route(std::string path, CannedResponse response);
    void Route(std::string path, Handler handler);
    // GET and HEAD of prefix + "/" + name serve folder/name; names that would leave the
    // folder answer 404.
    void ServeFolder(std::string prefix, std::string folder);

    std::vector<HttpRequestRecord> Requests() const;
    size_t RequestCount() const;
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // Lets responses waiting at their pauseAfter point go on (also later ones).
    void ReleasePaused();
    // Connections accepted and not finished yet.
    size_t OpenConnections() const;
    bool WaitForOpenConnections(size_t count, std::chrono::milliseconds timeout) const;
    // TLS handshakes the client broke off or that failed.
    size_t TlsHandshakeFailures() const;

private:
    struct Tls;
    class Stream;

    void AcceptLoop();
    void Serve(int fd);
    CannedResponse Respond(const HttpRequestRecord& request);
    // Waits until `ready` or stop; false when the client went away or the server stops.
    bool WaitWhileConnected(int fd, std::chrono::steady_clock::time_point until, const std::function<bool()>& ready);

    Options options_;
    std::string setupError_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::unique_ptr<Tls> tls_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;                                   // mutex_
    bool released_ = false;                               // mutex_
    std::map<std::string, Handler> routes_;               // mutex_
    std::vector<std::pair<std::string, std::string>> folders_;  // mutex_
    std::vector<HttpRequestRecord> requests_;             // mutex_
    std::vector<int> openFds_;                            // mutex_
    size_t tlsFailures_ = 0;                              // mutex_
    std::vector<std::thread> connectionThreads_;          // mutex_
    std::thread acceptThread_;
};

}  // namespace engine::nettest
