/*
 * Keeps one TCP connection on a worker thread: Start launches Run, which gets a connected
 * descriptor from ConnectPhase, publishes it in fd_ and stays in ReceiveLoop until the end. A
 * running connection ends through MarkClosed, where the first caller fixes the reason and signals
 * wakeFd_, which the polls of the connect, the receive and Send all watch. The published
 * descriptor is closed only in Close, after the worker is joined. Where locks nest, the order is
 * closeMutex_, ioMutex_, stateMutex_.
 */
#include "engine/net/TcpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "engine/core/Log.h"
#include "engine/net/Dns.h"

namespace engine {

namespace {

constexpr size_t kReceiveChunk = 64 * 1024;

std::string ErrnoText(int error) { return std::strerror(error); }

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    // Round up so a wait never ends just before the deadline.
    return static_cast<int>(std::min<long long>(left.count() + 1, 24LL * 3600 * 1000));
}

// Nothing reads the counter back, so after one write the descriptor stays readable and later polls
// on it return at once too.
void Signal(int eventFd) {
    if (eventFd < 0) return;
    const std::uint64_t one = 1;
    // A full counter only means it is signalled already.
    [[maybe_unused]] ssize_t n = ::write(eventFd, &one, sizeof one);
}

// Runs a handler, keeping exceptions inside the worker thread.
template <class F, class... Args>
void CallHandler(const char* name, const F& handler, Args&&... args) {
    if (!handler) return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        Log::Error("TcpSocket: {0} handler failed: {1}", name, e.what());
    } catch (...) {
        Log::Error("TcpSocket: {0} handler failed", name);
    }
}

}  // namespace

TcpSocket::TcpSocket(Handlers handlers) : handlers_(std::move(handlers)) {}

TcpSocket::~TcpSocket() { Close(); }

bool TcpSocket::Connect(const IpAddress& address, std::uint16_t port, std::chrono::milliseconds timeout) {
    return Start({address}, port, timeout);
}

bool TcpSocket::Connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout) {
    if (state_.load() != TcpState::Idle) return Start({}, port, timeout);  // reports the reuse
    std::string error;
    std::vector<IpAddress> addresses = Dns::Resolve(host, &error);
    if (addresses.empty()) {
        // The lookup ran without a lock, so another thread may have closed or started the socket
        // meanwhile; that outcome must stand.
        std::lock_guard lock(closeMutex_);
        if (state_.load() == TcpState::Idle) FailToStart(error);
        return false;
    }
    return Start(std::move(addresses), port, timeout);
}

// Callers hold closeMutex_ with the state still Idle. No worker exists to finish the attempt, so
// connectDone_ is set here and WaitForConnect returns true at once.
void TcpSocket::FailToStart(std::string error) {
    {
        std::lock_guard lock(stateMutex_);
        state_.store(TcpState::Closed);
        reason_ = TcpCloseReason::ConnectFailed;
        error_ = std::move(error);
        connectDone_ = true;
    }
    connectCv_.notify_all();
}

bool TcpSocket::Start(std::vector<IpAddress> addresses, std::uint16_t port, std::chrono::milliseconds timeout) {
    std::lock_guard lock(closeMutex_);
    if (state_.load() != TcpState::Idle) {
        std::lock_guard stateLock(stateMutex_);
        error_ = "the socket was used before; make a new one to connect again";
        return false;
    }
    if (port == 0) {
        FailToStart("port 0 is not a valid destination");
        return false;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        FailToStart("cannot create the wake-up descriptor: " + ErrnoText(errno));
        return false;
    }
    {
        std::lock_guard ioLock(ioMutex_);
        wakeFd_ = wake;
    }
    addresses_ = std::move(addresses);
    port_ = port;
    timeout_ = std::max(timeout, std::chrono::milliseconds(1));
    // The worker reads the fields set above without a lock, so they must be complete before it
    // starts. The state must be Connecting by then as well, or ConnectPhase would take the attempt
    // for abandoned.
    state_.store(TcpState::Connecting);
    worker_ = std::thread([this] { Run(); });
    return true;
}

// True means finished, not connected. Called from inside onConnect it waits out maxWait, because
// connectDone_ is set only after that handler returns.
bool TcpSocket::WaitForConnect(std::chrono::milliseconds maxWait) {
    std::unique_lock lock(stateMutex_);
    if (state_.load() == TcpState::Idle) return false;
    return connectCv_.wait_for(lock, maxWait, [this] { return connectDone_; });
}

void TcpSocket::FinishConnect() {
    {
        std::lock_guard lock(stateMutex_);
        connectDone_ = true;
    }
    connectCv_.notify_all();
}

// The test and the change share one lock, so of two racing closers only the first sets reason and
// text. That choice also decides in ReceiveLoop whether onClosed runs.
bool TcpSocket::MarkClosed(TcpCloseReason reason, std::string error) {
    {
        std::lock_guard lock(stateMutex_);
        if (state_.load() == TcpState::Closed) return false;
        state_.store(TcpState::Closed);
        reason_ = reason;
        error_ = std::move(error);
    }
    connectCv_.notify_all();
    Signal(wakeFd_);
    // shutdown ends the traffic but keeps the descriptor number taken, so a Send still using it
    // cannot hit an unrelated file opened meanwhile. During the connect fd_ is -1 and the signal
    // alone ends the wait.
    const int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    return true;
}

void TcpSocket::Close() {
    // A thread cannot join itself, and another Close may hold closeMutex_ while it waits for this
    // worker, so only the mark is made here.
    if (OnWorkerThread()) {
        MarkClosed(TcpCloseReason::Closed, "");
        return;
    }
    std::lock_guard lock(closeMutex_);
    MarkClosed(TcpCloseReason::Closed, "");
    // Needed even when MarkClosed returned false: after the peer ended the stream, the thread and
    // descriptors are still to be released. The join comes first because the worker polls both
    // descriptors.
    if (worker_.joinable()) worker_.join();
    FinishConnect();
    std::lock_guard ioLock(ioMutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

TcpCloseReason TcpSocket::CloseReason() const {
    std::lock_guard lock(stateMutex_);
    return reason_;
}

std::string TcpSocket::LastError() const {
    std::lock_guard lock(stateMutex_);
    return error_;
}

std::optional<IpAddress> TcpSocket::RemoteAddress() const {
    std::lock_guard lock(stateMutex_);
    return remote_;
}

void TcpSocket::Run() {
    // Stored before any handler can run, so that Close recognises a call from one.
    workerId_.store(std::this_thread::get_id());
    std::string error;
    bool timedOut = false;
    IpAddress connectedTo;
    const int fd = ConnectPhase(error, timedOut, connectedTo);
    if (fd < 0) {
        // Nothing is reported for an attempt abandoned by Close().
        if (state_.load() == TcpState::Connecting &&
            MarkClosed(timedOut ? TcpCloseReason::ConnectTimedOut : TcpCloseReason::ConnectFailed, error)) {
            CallHandler("onConnect", handlers_.onConnect, false, error);
        }
        FinishConnect();
        return;
    }
    // Published before the state is tested: if Close() got in first, it finds the descriptor here
    // after the join and closes it; a later one can shut it down.
    fd_.store(fd);
    bool up = false;
    {
        std::lock_guard lock(stateMutex_);
        if (state_.load() == TcpState::Connecting) {
            remote_ = connectedTo;
            state_.store(TcpState::Connected);
            up = true;
        }
    }
    if (!up) {
        FinishConnect();
        return;  // closed while the connect completed; Close() releases the descriptor
    }
    // Runs before the first receive, so data never precedes it. The state is already Connected, so
    // the handler may call Send.
    CallHandler("onConnect", handlers_.onConnect, true, std::string());
    FinishConnect();
    ReceiveLoop(fd);
}

// Returns a connected descriptor, or -1. All addresses share one deadline: with 5 s and a first
// address refused after 1 s, the second has 4 s left, while an address that never answers uses up
// the rest.
int TcpSocket::ConnectPhase(std::string& error, bool& timedOut, IpAddress& connectedTo) {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    error = "no address to connect to";
    for (const IpAddress& address : addresses_) {
        if (state_.load() != TcpState::Connecting) return -1;
        const int remaining = RemainingMs(deadline);
        if (remaining <= 0) {
            timedOut = true;
            error = "connection timed out";
            return -1;
        }
        const int family = address.IsIPv6() ? AF_INET6 : AF_INET;
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = "cannot create a socket: " + ErrnoText(errno);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_storage target;
        const socklen_t length = address.ToSockaddr(port_, target);
        int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), length);
        int failure = rc == 0 ? 0 : errno;
        if (rc != 0 && failure == EINPROGRESS) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
            int n;
            do {
                n = ::poll(fds, 2, RemainingMs(deadline));
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                failure = errno;
            } else if (fds[1].revents != 0) {
                ::close(fd);
                return -1;  // closed meanwhile
            } else if (n == 0) {
                ::close(fd);
                timedOut = true;
                error = "connection to " + address.ToString() + " port " + std::to_string(port_) + " timed out";
                return -1;
            } else {
                // Writable only means the attempt is over; SO_ERROR tells how, with 0 for success.
                socklen_t len = sizeof failure;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &len) != 0) failure = errno;
            }
        }
        if (failure == 0) {
            connectedTo = address;
            return fd;
        }
        ::close(fd);
        error = "cannot connect to " + address.ToString() + " port " + std::to_string(port_) + ": " +
                ErrnoText(failure);
    }
    return -1;
}

void TcpSocket::ReceiveLoop(int fd) {
    std::vector<std::uint8_t> buffer(kReceiveChunk);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            MarkClosed(TcpCloseReason::Error, "waiting for data failed: " + ErrnoText(errno));
            break;
        }
        if (fds[1].revents != 0) break;  // closed by Close() or a failed send
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            // The span points into buffer, which the next receive overwrites, so a handler that
            // keeps the bytes must copy them.
            CallHandler("onReceive", handlers_.onReceive,
                        std::span<const std::uint8_t>(buffer.data(), static_cast<size_t>(got)));
            continue;
        }
        if (got == 0) {
            MarkClosed(TcpCloseReason::PeerClosed, "the peer closed the connection");
            break;
        }
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        MarkClosed(TcpCloseReason::Error, "receive failed: " + ErrnoText(errno));
        break;
    }
    // Read back from the members because another thread may have closed first: after a failed Send
    // they hold its Error and text, after Close() the handler is skipped.
    TcpCloseReason reason;
    std::string error;
    {
        std::lock_guard lock(stateMutex_);
        reason = reason_;
        error = error_;
    }
    if (reason != TcpCloseReason::Closed) CallHandler("onClosed", handlers_.onClosed, reason, error);
}

TcpSendResult TcpSocket::Send(std::string_view data, std::chrono::milliseconds timeout, std::string* error) {
    return Send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                timeout, error);
}

// Holds ioMutex_ throughout, so data from two threads never interleaves and Close cannot release
// the descriptors midway. The deadline starts once the lock is held, so waiting for another Send
// is not counted.
TcpSendResult TcpSocket::Send(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout,
                              std::string* error) {
    std::lock_guard lock(ioMutex_);
    const int fd = fd_.load();
    if (state_.load() != TcpState::Connected || fd < 0) {
        if (error) *error = "not connected";
        return TcpSendResult::NotConnected;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t sent = 0;
    while (sent < data.size()) {
        // May take only part: of 10 bytes with 4 accepted, the next round offers 6 from offset 4.
        // MSG_NOSIGNAL turns a broken connection into EPIPE instead of a SIGPIPE that could end
        // the process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        const int failure = n < 0 ? errno : EPIPE;
        if (failure == EINTR) continue;
        if (failure == EAGAIN || failure == EWOULDBLOCK) {
            const int remaining = RemainingMs(deadline);
            if (remaining <= 0) {
                // The connection stays open with the first bytes already handed over; sending the
                // same data again would repeat them.
                if (error) *error = "send timed out after " + std::to_string(sent) + " of " +
                                    std::to_string(data.size()) + " bytes";
                return TcpSendResult::TimedOut;
            }
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
            const int ready = ::poll(fds, 2, remaining);
            if (ready > 0 && fds[1].revents != 0) {
                if (error) *error = "the socket was closed during the send";
                return TcpSendResult::NotConnected;
            }
            continue;
        }
        // A Close() from another thread makes send fail too; this tells it apart from a real
        // failure.
        if (state_.load() != TcpState::Connected) {
            if (error) *error = "the socket was closed during the send";
            return TcpSendResult::NotConnected;
        }
        std::string text = "send failed: " + ErrnoText(failure);
        if (error) *error = text;
        // MarkClosed does not take ioMutex_, so calling it here cannot deadlock; the woken worker
        // then reports onClosed.
        MarkClosed(TcpCloseReason::Error, std::move(text));
        return TcpSendResult::Failed;
    }
    return TcpSendResult::Sent;
}

}  // namespace engine
