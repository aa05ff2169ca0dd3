/*
 * Runs a loopback TCP peer on one background thread that polls the listening socket, a wake-up
 * eventfd and the open connections. The thread appends received bytes to per-connection records
 * under mutex_ and signals changed_, so waiting test threads check their condition again. Close,
 * Reset and SetReading set flags under the lock and then wake the thread, which closes the
 * descriptors itself. Ended connections stay in the vector, so an id remains a valid index for the
 * server's lifetime. StalledListener is separate: it fills its own accept queue and has no thread.
 */
#include "engine/net/support/LoopbackTcpServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace engine::nettest {

namespace {

// Writing to a socket whose peer has gone raises SIGPIPE, which by default ends the process. The
// mask applies to the calling thread, so Run sets it before any callback can write there.
void BlockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Binds to port 0 so that the system picks a free port, and reports that port in host byte order.
// The caller owns the returned descriptor; on failure the result is -1 and `port` is untouched.
int ListenOn(const IpAddress& address, int backlog, std::uint16_t& port) {
    const int fd = ::socket(address.IsIPv6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_storage local;
    socklen_t length = address.ToSockaddr(0, local);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return fd;
}

}  // namespace

LoopbackTcpServer::LoopbackTcpServer(AddressFamily family)
    : family_(family), address_(family == AddressFamily::IPv6 ? IpAddress::LoopbackV6() : IpAddress::LoopbackV4()) {
    listenFd_ = ListenOn(address_, 64, port_);
    if (listenFd_ < 0) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because Run uses both descriptors straight away.
    thread_ = std::thread([this] { Run(); });
}

// The thread is joined before any descriptor is closed, since Run polls them until it returns.
// Setting stop_ alone would not end it: its poll has no time-out, so it must also be woken.
LoopbackTcpServer::~LoopbackTcpServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    for (auto& c : connections_) {
        if (c->fd >= 0) ::close(c->fd);
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Adds 1 to the eventfd counter, which makes the poll in Run return. Several wakes before the next
// read add up and are cleared by that one read.
void LoopbackTcpServer::Wake() {
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void LoopbackTcpServer::OnAccept(std::function<void(int)> callback) {
    std::lock_guard lock(mutex_);
    onAccept_ = std::move(callback);
}

void LoopbackTcpServer::OnReceive(std::function<void(int, std::span<const std::uint8_t>)> callback) {
    std::lock_guard lock(mutex_);
    onReceive_ = std::move(callback);
}

void LoopbackTcpServer::Run() {
    BlockSigpipe();
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (;;) {
        fds.clear();
        ids.clear();
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            for (size_t i = 0; i < connections_.size(); ++i) {
                Connection& c = *connections_[i];
                // Live connections are closed here, on the server thread, so ReadFrom, which runs
                // on the same thread, can use a descriptor after letting go of the lock.
                if (c.fd >= 0 && (c.closed || c.resetRequested)) {
                    if (c.resetRequested) {
                        // Linger switched on with a time of 0 makes close discard unsent data and
                        // send a reset.
                        linger hard{1, 0};
                        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    }
                    ::close(c.fd);
                    c.fd = -1;
                    c.closed = true;
                    changed_.notify_all();
                }
                // A socket at end of stream stays readable, so keeping it in the list would turn
                // the loop into a busy one. Its descriptor stays open, and Send can still reach a
                // client that has shut down just its sending side.
                if (c.fd >= 0 && !c.peerClosed && reading_) {
                    fds.push_back({c.fd, POLLIN, 0});
                    ids.push_back(static_cast<int>(i));
                }
            }
        }
        // These two follow the connections: with 2 connections listed, fds[2] is the wake-up
        // descriptor and fds[3] the listening socket, while ids has entries for fds[0] and fds[1].
        fds.push_back({wakeFd_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0) continue;
        const size_t count = ids.size();
        if (fds[count].revents) {
            std::uint64_t value;
            [[maybe_unused]] ssize_t r = ::read(wakeFd_, &value, sizeof value);
        }
        if (fds[count + 1].revents) AcceptOne();
        for (size_t i = 0; i < count; ++i) {
            // Errors and hang-ups appear in revents without being asked for, so any event leads to
            // a read, which then records the end of the connection.
            if (fds[i].revents) ReadFrom(ids[i]);
        }
    }
}

void LoopbackTcpServer::AcceptOne() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int id;
    std::function<void(int)> callback;
    {
        std::lock_guard lock(mutex_);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        connections_.push_back(std::move(c));
        id = static_cast<int>(connections_.size() - 1);
        // Copied under the lock but called after it is released, so the callback may itself call
        // Send or another method that locks mutex_.
        callback = onAccept_;
        changed_.notify_all();
    }
    if (callback) callback(id);
}

void LoopbackTcpServer::ReadFrom(int id) {
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = connections_[static_cast<size_t>(id)]->fd;
    }
    if (fd < 0) return;
    std::uint8_t buffer[16384];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    std::function<void(int, std::span<const std::uint8_t>)> callback;
    {
        std::lock_guard lock(mutex_);
        Connection& c = *connections_[static_cast<size_t>(id)];
        // 0 means end of stream and a negative value an error that will not pass. Either way the
        // callback stays empty, so the span below is built with a positive n.
        if (n <= 0) {
            c.peerClosed = true;
        } else {
            c.received.insert(c.received.end(), buffer, buffer + n);
            callback = onReceive_;
        }
        changed_.notify_all();
    }
    if (callback) callback(id, std::span<const std::uint8_t>(buffer, static_cast<size_t>(n)));
}

template <class Pred>
bool LoopbackTcpServer::WaitFor(std::chrono::milliseconds timeout, Pred pred) const {
    // The predicate runs with mutex_ held: it may read shared state directly but must not call a
    // method that locks.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, pred);
}

size_t LoopbackTcpServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

bool LoopbackTcpServer::WaitForConnections(size_t count, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] { return connections_.size() >= count; });
}

std::vector<std::uint8_t> LoopbackTcpServer::Received(int connection) const {
    std::lock_guard lock(mutex_);
    if (connection < 0 || static_cast<size_t>(connection) >= connections_.size()) return {};
    return connections_[static_cast<size_t>(connection)]->received;
}

std::string LoopbackTcpServer::ReceivedText(int connection) const {
    auto bytes = Received(connection);
    return std::string(bytes.begin(), bytes.end());
}

// An id not accepted yet counts as not ready, so a test may wait before the client connects.
// Waiting for 0 bytes still waits for the connection to exist.
bool LoopbackTcpServer::WaitForReceived(int connection, size_t bytes, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] {
        return connection >= 0 && static_cast<size_t>(connection) < connections_.size() &&
               connections_[static_cast<size_t>(connection)]->received.size() >= bytes;
    });
}

bool LoopbackTcpServer::PeerClosed(int connection) const {
    std::lock_guard lock(mutex_);
    return connection >= 0 && static_cast<size_t>(connection) < connections_.size() &&
           connections_[static_cast<size_t>(connection)]->peerClosed;
}

bool LoopbackTcpServer::WaitForPeerClosed(int connection, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] {
        return connection >= 0 && static_cast<size_t>(connection) < connections_.size() &&
               connections_[static_cast<size_t>(connection)]->peerClosed;
    });
}

bool LoopbackTcpServer::Send(int connection, std::string_view bytes) {
    return Send(connection,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The 5 s deadline covers the whole call, however many partial sends it takes. On false, a leading
// part of the bytes may already have gone out. mutex_ is held throughout, so the server thread
// cannot close the descriptor in the middle.
bool LoopbackTcpServer::Send(int connection, std::span<const std::uint8_t> bytes) {
    std::lock_guard sendLock(sendMutex_);
    std::lock_guard lock(mutex_);
    if (connection < 0 || static_cast<size_t>(connection) >= connections_.size()) return false;
    Connection& c = *connections_[static_cast<size_t>(connection)];
    if (c.fd < 0 || c.closed || c.resetRequested) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{c.fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
            continue;
        }
        return false;
    }
    return true;
}

void LoopbackTcpServer::Close(int connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || static_cast<size_t>(connection) >= connections_.size()) return;
        Connection& c = *connections_[static_cast<size_t>(connection)];
        if (c.closed || c.fd < 0) return;
        ::shutdown(c.fd, SHUT_RDWR);
        // Set at once, so a following Send is refused even before the server thread has closed the
        // descriptor.
        c.closed = true;
    }
    Wake();
}

void LoopbackTcpServer::Reset(int connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || static_cast<size_t>(connection) >= connections_.size()) return;
        Connection& c = *connections_[static_cast<size_t>(connection)];
        if (c.closed || c.fd < 0) return;
        c.resetRequested = true;
    }
    Wake();
    // The reset goes out when the server thread closes the socket.
    WaitFor(std::chrono::seconds(5), [&] { return connections_[static_cast<size_t>(connection)]->fd < 0; });
}

void LoopbackTcpServer::SetReading(bool reading) {
    {
        std::lock_guard lock(mutex_);
        reading_ = reading;
    }
    // The thread may be waiting on a list built with the old value; waking it makes it build a new
    // one.
    Wake();
}

StalledListener::StalledListener() {
    listenFd_ = ListenOn(IpAddress::LoopbackV4(), 0, port_);
    if (listenFd_ < 0) return;
    const IpAddress loopback = IpAddress::LoopbackV4();
    // Connect until one attempt hangs: from then on the accept queue is full and new
    // handshakes are dropped.
    for (int i = 0; i < 16 && !ready_; ++i) {
        // Non-blocking, so connect returns at once and the poll below decides the outcome. If all
        // 16 attempts complete, ready_ stays false.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        sockaddr_storage target;
        const socklen_t length = loopback.ToSockaddr(port_, target);
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), length);
        pollfd p{fd, POLLOUT, 0};
        // A result of 0 means nothing happened for 100 ms, so the queue is full. Attempts with an
        // outcome are kept open as fillers.
        if (::poll(&p, 1, 100) == 0) {
            ::close(fd);
            ready_ = true;
        } else {
            fillers_.push_back(fd);
        }
    }
}

StalledListener::~StalledListener() {
    for (int fd : fillers_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

}  // namespace engine::nettest
