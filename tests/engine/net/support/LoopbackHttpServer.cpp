/*
 * Runs a small HTTP/1.1 server on the loopback interface, with or without TLS, that answers from
 * registered routes or folders and can delay, pause or cut off its replies. The constructor binds,
 * listens and starts one accept thread, which hands each connection to a thread of its own; that
 * thread reads one request, records it, sends one response and closes. Those threads and the
 * public methods share the routes, the recorded requests, the open descriptors and the stop and
 * release flags, all under one mutex, and a single condition variable announces changes. Routes
 * and folders can be added while the server runs. Destruction stops the accept thread first and
 * then joins the connection threads.
 */
#include "engine/net/support/LoopbackHttpServer.h"

#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/net/Url.h"
#include "engine/net/support/SelfSignedCertificate.h"

namespace engine::nettest {

namespace {

// Limit on the bytes gathered while looking for the end of the request head. It is tested before
// each read, so the last read may go past it: with 65535 bytes held, a 16384-byte read can still
// bring the total to 81919.
constexpr size_t kMaxHead = 64 * 1024;

// Compares without regard to case, as HTTP header names require. The casts matter because
// std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The back also loses '\r', so a stray carriage return does not end up in a header value.
std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// Used when a response brings no reason of its own. An unlisted status still gets a word, so the
// status line keeps its three parts.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Affects the calling thread and the threads it starts afterwards. SSL_write sends through the
// socket without MSG_NOSIGNAL, so without this a client that hangs up during a TLS write could end
// the whole process.
void BlockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// True when the client has ended or broken the connection.
bool PeerGone(int fd) {
    // POLLRDHUP also counts a client that has closed only its sending side as gone. The zero
    // timeout makes this a quick check, not a wait.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) return true;
    char c;
    // MSG_PEEK leaves the byte in the socket, so a later read still gets it. A result of 0 means
    // end of stream, while EAGAIN and EINTR say nothing about the connection.
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

// Returns a copy of the first match in arrival order, so later duplicates of a header are ignored
// here. A missing header gives nullopt, which differs from one that is present but empty.
std::optional<std::string> HttpRequestRecord::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return value;
    }
    return std::nullopt;
}

struct LoopbackHttpServer::Tls {
    SSL_CTX* context = nullptr;
    // SSL_CTX_free accepts null, so this also holds when creating the context failed.
    ~Tls() { SSL_CTX_free(context); }
};

// A connection's byte stream, plain or TLS.
class LoopbackHttpServer::Stream {
public:
    // Takes ownership of ssl but not of fd, which Serve closes later. A null ssl selects the plain
    // socket path.
    Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    ~Stream() {
        if (ssl_) SSL_free(ssl_);
    }
    // Bytes read, 0 at the end of the stream or on failure.
    size_t Read(char* buffer, size_t size) {
        if (ssl_) {
            // SSL_read takes an int length, so the size is capped at 1 MiB before the cast.
            const int n = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)));
            return n > 0 ? static_cast<size_t>(n) : 0;
        }
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<size_t>(n) : 0;
        }
    }
    // Loops until everything is sent, since one call may take only part of the data. Empty data
    // returns true without touching the socket, which Serve relies on for HEAD replies and empty
    // bodies.
    bool Write(std::string_view data) {
        while (!data.empty()) {
            if (ssl_) {
                const int n = SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 20)));
                if (n <= 0) return false;
                data.remove_prefix(static_cast<size_t>(n));
            } else {
                const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                data.remove_prefix(static_cast<size_t>(n));
            }
        }
        return true;
    }
    // Sends the TLS close notification, which tells the client that the stream ended on purpose. A
    // plain connection has no counterpart, so nothing happens there.
    void Finish() {
        if (ssl_) SSL_shutdown(ssl_);
    }

private:
    int fd_;
    SSL* ssl_;
};

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Options{}) {}

// A failure sets setupError_ and returns before the accept thread starts, so the destructor must
// cope with a half-built server.
LoopbackHttpServer::LoopbackHttpServer(Options options) : options_(options) {
    if (options_.tls) {
        std::string error;
        SelfSignedCertificate certificate = SelfSignedCertificate::Generate(&error);
        if (!certificate.IsValid()) {
            setupError_ = "certificate: " + error;
            return;
        }
        tls_ = std::make_unique<Tls>();
        tls_->context = SSL_CTX_new(TLS_server_method());
        // The memory BIOs read straight from the certificate's strings without copying them, so
        // certificate has to outlive them.
        BIO* certBio = BIO_new_mem_buf(certificate.certificatePem.data(), static_cast<int>(certificate.certificatePem.size()));
        BIO* keyBio = BIO_new_mem_buf(certificate.privateKeyPem.data(), static_cast<int>(certificate.privateKeyPem.size()));
        X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        const bool ok = tls_->context && cert && key && SSL_CTX_use_certificate(tls_->context, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(tls_->context, key) == 1;
        // The context holds its own references to the certificate and key, so the local ones are
        // released on success and failure alike.
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
        if (!ok) {
            setupError_ = "cannot set up the TLS context";
            // OpenSSL keeps its error queue per thread. Emptying it stops old entries from
            // confusing later TLS calls on this thread.
            ERR_clear_error();
            return;
        }
    }
    const IpAddress address = options_.family == AddressFamily::IPv6 ? IpAddress::LoopbackV6() : IpAddress::LoopbackV4();
    const int fd = ::socket(address.IsIPv6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setupError_ = "socket failed";
        return;
    }
    sockaddr_storage local;
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    // getsockname then overwrites local with the port actually chosen.
    socklen_t length = address.ToSockaddr(0, local);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        setupError_ = std::string("cannot listen: ") + std::strerror(errno);
        ::close(fd);
        return;
    }
    port_ = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    listenFd_ = fd;
    // Lets the destructor interrupt the accept thread's endless poll.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last because AcceptLoop uses both descriptors. The socket is already listening, so
    // clients can connect as soon as the constructor returns.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Wakes connection threads blocked in a read or write. The descriptors are only shut down
        // here, because each Serve closes its own.
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    // Has to come before the connection threads are collected: once this thread has ended, nothing
    // adds to connectionThreads_.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(connectionThreads_);
    }
    // Joined without the mutex, because Serve needs it to finish and would otherwise deadlock with
    // this loop.
    for (auto& t : threads) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::string LoopbackHttpServer::BaseUrl() const {
    // An IPv6 literal needs brackets in a URL so that its colons are not taken for the port
    // separator.
    const std::string host = options_.family == AddressFamily::IPv6 ? "[::1]" : "127.0.0.1";
    return std::string(options_.tls ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

std::string LoopbackHttpServer::Url(std::string_view path) const { return BaseUrl() + std::string(path); }

void LoopbackHttpServer::Route(std::string path, CannedResponse response) {
    // The handler keeps its own copy of the response and returns a fresh copy for each request.
    Route(std::move(path), Handler([response](const HttpRequestRecord&) { return response; }));
}

void LoopbackHttpServer::Route(std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    // Registering the same path again replaces the earlier handler. The key is compared with the
    // request path without its query.
    routes_[std::move(path)] = std::move(handler);
}

// Trailing slashes are dropped because Respond expects the slash right after the prefix: "/files/"
// is stored as "/files". A prefix of "/" becomes empty and so covers any path with a name after
// its leading slash.
void LoopbackHttpServer::ServeFolder(std::string prefix, std::string folder) {
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    std::lock_guard lock(mutex_);
    folders_.emplace_back(std::move(prefix), std::move(folder));
}

std::vector<HttpRequestRecord> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Met by count or more requests, so extra ones do no harm. The result is false if the timeout
    // passes first.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::ReleasePaused() {
    {
        std::lock_guard lock(mutex_);
        // The flag stays set after this call, so responses that reach their pause later go on
        // without waiting.
        released_ = true;
    }
    changed_.notify_all();
}

size_t LoopbackHttpServer::OpenConnections() const {
    std::lock_guard lock(mutex_);
    return openFds_.size();
}

bool LoopbackHttpServer::WaitForOpenConnections(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Asks for the exact count, unlike WaitForRequests, so it can wait for connections to open as
    // well as to end.
    return changed_.wait_for(lock, timeout, [&] { return openFds_.size() == count; });
}

size_t LoopbackHttpServer::TlsHandshakeFailures() const {
    std::lock_guard lock(mutex_);
    return tlsFailures_;
}

void LoopbackHttpServer::AcceptLoop() {
    BlockSigpipe();
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Held from the stop check until the descriptor is registered. A connection is therefore
        // either in openFds_ when the destructor shuts them down or not accepted at all.
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Registered before its thread starts, so a shutdown reaches the connection even if Serve
        // has not run yet.
        openFds_.push_back(fd);
        changed_.notify_all();
        connectionThreads_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Returns true once ready() holds or the deadline passes, and false when the server stops or the
// client leaves. ready is called with the mutex held, so it may read shared state but must not
// lock again; null means that only the deadline counts.
bool LoopbackHttpServer::WaitWhileConnected(int fd, std::chrono::steady_clock::time_point until,
                                            const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return false;
        if (ready && ready()) return true;
        if (std::chrono::steady_clock::now() >= until) return true;
        // The short limit is needed because a client hanging up does not signal the condition
        // variable, so the socket has to be checked again and again.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
        // The socket check needs no shared state, so other threads may take the mutex meanwhile.
        lock.unlock();
        const bool gone = PeerGone(fd);
        lock.lock();
        if (gone) return false;
    }
}

// Exact routes win over folders, and among folders the first registered match wins. The choice is
// copied out under the mutex and run after releasing it, so a handler may call methods that lock,
// such as Requests(), and a slow one does not hold up other connections.
CannedResponse LoopbackHttpServer::Respond(const HttpRequestRecord& request) {
    Handler handler;
    std::string folder;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) {
            handler = it->second;
        } else {
            for (const auto& [prefix, dir] : folders_) {
                // With prefix "/files", the path "/files/a.bin" has 12 characters, more than 7,
                // and yields the name "a.bin". "/files/" has exactly 7 and is refused for lack of
                // a name, and "/filesystem/x" fails the slash test.
                if (request.path.size() > prefix.size() + 1 && request.path.compare(0, prefix.size(), prefix) == 0 &&
                    request.path[prefix.size()] == '/') {
                    folder = dir;
                    name = request.path.substr(prefix.size() + 1);
                    break;
                }
            }
        }
    }
    if (handler) return handler(request);
    CannedResponse notFound;
    notFound.status = 404;
    notFound.body = "not found";
    if (folder.empty()) return notFound;
    if (request.method != "GET" && request.method != "HEAD") {
        CannedResponse notAllowed;
        notAllowed.status = 405;
        return notAllowed;
    }
    // Escapes are decoded before the join, so JoinInside judges the name that will really be
    // opened. A failure in decoding, joining or reading ends in the same 404.
    std::optional<std::string> decoded = engine::Url::Unescape(name);
    if (!decoded) return notFound;
    std::optional<std::string> path = Paths::JoinInside(folder, *decoded);
    if (!path) return notFound;
    auto bytes = Files::ReadBytes(*path);
    if (!bytes) return notFound;
    CannedResponse ok;
    ok.body.assign(bytes->begin(), bytes->end());
    ok.headers.emplace_back("Content-Type", "application/octet-stream");
    return ok;
}

void LoopbackHttpServer::Serve(int fd) {
    BlockSigpipe();
    SSL* ssl = nullptr;
    bool handshakeOk = true;
    if (tls_) {
        ssl = SSL_new(tls_->context);
        // The handshake runs on the connection's own thread, so a slow client does not keep the
        // accept loop from taking others.
        if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
            handshakeOk = false;
            ERR_clear_error();
        }
    }
    {
        // The stream's scope ends before the socket is shut down below, so the TLS object is freed
        // while its descriptor is still open.
        Stream stream(fd, ssl);
        if (!handshakeOk) {
            std::lock_guard lock(mutex_);
            ++tlsFailures_;
        } else {
            std::string data;
            char buffer[16384];
            size_t headEnd = std::string::npos;
            // The end marker is searched for before the size is tested, so a head completed by the
            // last read is still accepted. If no marker turns up, the connection ends without a
            // record or a reply.
            while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxHead) {
                const size_t n = stream.Read(buffer, sizeof buffer);
                if (n == 0) break;
                data.append(buffer, n);
            }
            if (headEnd != std::string::npos) {
                HttpRequestRecord request;
                std::string_view head(data.data(), headEnd);
                size_t lineEnd = head.find("\r\n");
                std::string_view requestLine = head.substr(0, lineEnd);
                const size_t s1 = requestLine.find(' ');
                const size_t s2 = requestLine.find(' ', s1 == std::string_view::npos ? 0 : s1 + 1);
                if (s1 != std::string_view::npos && s2 != std::string_view::npos) {
                    request.method = std::string(requestLine.substr(0, s1));
                    // For "GET /a?b HTTP/1.1", s1 is 3 and s2 is 8, so the target is the 4
                    // characters "/a?b". If a space is missing, method and target stay empty, yet
                    // the request is still recorded and answered.
                    request.target = std::string(requestLine.substr(s1 + 1, s2 - s1 - 1));
                }
                // head stops before the blank line, so the last header has no line break after it;
                // the search then gives npos and ends the loop. Lines without a colon are skipped.
                while (lineEnd != std::string_view::npos) {
                    const size_t start = lineEnd + 2;
                    lineEnd = head.find("\r\n", start);
                    std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                                                  : lineEnd - start);
                    const size_t colon = line.find(':');
                    if (colon != std::string_view::npos)
                        request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
                }
                std::string_view target = request.target;
                if (target.starts_with("http://") || target.starts_with("https://")) {
                    const size_t hostStart = target.find("://") + 3;
                    const size_t slash = target.find('/', hostStart);
                    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
                }
                const size_t question = target.find('?');
                request.path = std::string(target.substr(0, question));
                if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

                // Stays 0 if the header is missing or not a number, and then no more body is read
                // than what came with the head.
                size_t contentLength = 0;
                if (auto value = request.Header("Content-Length"))
                    std::from_chars(value->data(), value->data() + value->size(), contentLength);
                // A client that sends this header may hold back its body until it gets the interim
                // reply, so the reply must go out before the body loop or both sides would wait.
                if (auto expect = request.Header("Expect"); expect && SameName(*expect, "100-continue"))
                    stream.Write("HTTP/1.1 100 Continue\r\n\r\n");
                request.body = data.substr(headEnd + 4);
                while (request.body.size() < contentLength) {
                    const size_t n = stream.Read(buffer, sizeof buffer);
                    // A client that stops early leaves a short body, which is still recorded and
                    // answered.
                    if (n == 0) break;
                    request.body.append(buffer, n);
                }
                {
                    std::lock_guard lock(mutex_);
                    // Recorded before the response is worked out, so a test can wait for the
                    // request while its reply is still delayed or paused.
                    requests_.push_back(request);
                }
                changed_.notify_all();

                CannedResponse response = Respond(request);
                bool go = true;
                if (response.delay.count() > 0)
                    go = WaitWhileConnected(fd, std::chrono::steady_clock::now() + response.delay, nullptr);
                if (go) {
                    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                                      (response.reason.empty() ? ReasonPhrase(response.status) : response.reason) +
                                      "\r\n";
                    for (const auto& [key, value] : response.headers) out += key + ": " + value + "\r\n";
                    // Gives the full body size even for HEAD or when dropAfter cuts the body
                    // short, which is how a client can tell that bytes are missing.
                    if (response.contentLength) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
                    out += "Connection: close\r\n\r\n";
                    const bool head = request.method == "HEAD";
                    std::string_view body = head ? std::string_view() : std::string_view(response.body);
                    // limit is how much is sent in all and first is how much goes out before the
                    // pause. With a 100-byte body, dropAfter 40 and pauseAfter 10, 10 bytes are
                    // sent, then 30 after the release, and 60 never follow. A pause at or beyond
                    // limit has no effect.
                    size_t limit = body.size();
                    if (response.dropAfter) limit = std::min(limit, *response.dropAfter);
                    size_t first = limit;
                    if (response.pauseAfter) first = std::min(first, *response.pauseAfter);
                    go = stream.Write(out) && stream.Write(body.substr(0, first));
                    if (go && first < limit) {
                        // The deadline is never reached, so only ReleasePaused, a stop or the
                        // client leaving ends this wait.
                        go = WaitWhileConnected(fd, std::chrono::steady_clock::time_point::max(),
                                                [this] { return released_; });
                        if (go) go = stream.Write(body.substr(first, limit - first));
                    }
                    // With dropAfter set, the TLS closing message is left out, so the client sees
                    // a broken connection and not an orderly end.
                    if (go && !response.dropAfter) stream.Finish();
                }
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Removed before the close, since the system may give the same number to a new connection
        // and the destructor must not shut down a stranger. Shutting down only the sending side
        // marks the end of the response while input can still be drained.
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
        ::shutdown(fd, SHUT_WR);
    }
    // Let the client read the whole response before the socket goes away.
    pollfd p{fd, POLLIN, 0};
    char sink[4096];
    // Closing a TCP socket with unread input can reset the connection and lose response data still
    // on its way. Input is therefore discarded until the client closes or about 200 ms pass.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until && ::poll(&p, 1, 20) >= 0) {
        if (p.revents) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        std::lock_guard lock(mutex_);
        // The descriptor has left openFds_, so the destructor can no longer interrupt this loop
        // through the socket; checking the flag keeps shutdown quick.
        if (stop_) break;
    }
    ::close(fd);
    changed_.notify_all();
}

}  // namespace engine::nettest
