/*
 * Listens on a loopback TCP port, cuts what clients send into frames, records them and answers
 * according to a configurable Behaviour. One thread accepts, and each connection has its own
 * thread, which alone reads and writes its socket. Public calls change shared state under mutex_
 * and, where a thread has to react, signal an eventfd that its poll also watches. Serve runs the
 * rounds of a connection, Handle cuts the frames and Answer builds the replies, which wait in a
 * queue until due. Waiting calls sleep on changed_. Connections stay in their list until
 * destruction, so a connection number is its index and pointers outlive the lock.
 */
#include "net/gameserver/LoopbackGameServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/protocol/auth.pb.h"
#include "net/protocol/enum.pb.h"

namespace gameserver {

namespace {

// The two length words alone make 8 bytes: a frame with an empty header and an empty body.
constexpr std::uint32_t kMinFrame = 8;
// A larger announced length is refused once its four bytes are in, so input is not collected for
// it.
constexpr std::uint32_t kMaxFrame = 205537;

// Shifting gives the same byte order on any host: 1000 (0x3E8) goes out as E8 03 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Each byte is widened before its shift. Otherwise a top byte of 0x80 or more would be shifted
// into the sign bit of an int.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Adds 1 to the eventfd counter, which makes a poll on it return. A negative descriptor means
// setup did not get that far. The result can be ignored: the write would fail on a full counter,
// and the descriptor is readable then anyway.
void Signal(int fd) {
    if (fd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

// The first read resets the counter and the next one fails because it is 0, which ends the loop.
// This needs a non-blocking descriptor, or the second read would wait for the next signal.
void Drain(int fd) {
    std::uint64_t value;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

std::string Serialize(const google::protobuf::Message& m) {
    std::string out;
    m.SerializeToString(&out);
    return out;
}

}  // namespace

LoopbackGameServer::LoopbackGameServer() : LoopbackGameServer(Options{}) {}

// Failures are not thrown: they leave text in setupError_ and listenFd_ at -1, which is what
// IsRunning looks at.
LoopbackGameServer::LoopbackGameServer(Options options) : options_(options) {
    const int family = options_.ipv6 ? AF_INET6 : AF_INET;
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setupError_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Large enough for either address family; length tells the calls which one is in it.
    sockaddr_storage local{};
    socklen_t length = 0;
    if (options_.ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&local);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        a->sin6_port = htons(options_.port);
        length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&local);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a->sin_port = htons(options_.port);
        length = sizeof(sockaddr_in);
    }
    // getsockname comes last because the kernel has picked the port by then if 0 was asked for.
    // The chain stops at the first failure, so errno belongs to that call.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // The text is made before the close, which could change errno.
        setupError_ = std::string("cannot listen: ") + std::strerror(errno);
        ::close(fd);
        return;
    }
    port_ = ntohs(options_.ipv6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    // Both descriptors are in place before the thread starts, because AcceptLoop reads them
    // without the lock.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listenFd_ = fd;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackGameServer::~LoopbackGameServer() {
    std::vector<Connection*> all;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        for (auto& c : connections_) all.push_back(c.get());
    }
    Signal(wakeFd_);
    // The accept thread ends first, so no connection can be added any more. The list is then
    // collected again, since one may have come in after the first pass.
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard lock(mutex_);
        all.clear();
        for (auto& c : connections_) all.push_back(c.get());
    }
    // All are woken before the first join, so the threads wind down side by side.
    for (Connection* c : all) Wake(*c);
    for (Connection* c : all) {
        if (c->thread.joinable()) c->thread.join();
        // Closed only after the join, because the thread polls it until its end. The socket itself
        // is closed by Serve.
        if (c->wakeFd >= 0) ::close(c->wakeFd);
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The first word counts the whole frame including both words, the second counts itself and the
// header. A 4-byte header with a 5-byte body gives 17 and 8.
std::vector<std::uint8_t> LoopbackGameServer::Frame(std::uint32_t msgId, std::uint32_t errcode, std::uint64_t session,
                                                    std::string_view body) {
    protocol::MessageHeader header;
    header.set_msg_id(msgId);
    header.set_errcode(errcode);
    header.set_gateway_session(session);
    const std::string h = Serialize(header);
    std::vector<std::uint8_t> out;
    out.reserve(8 + h.size() + body.size());
    PutU32(out, static_cast<std::uint32_t>(8 + h.size() + body.size()));
    PutU32(out, static_cast<std::uint32_t>(h.size() + 4));
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// ---- behaviour ------------------------------------------------------------------------------

void LoopbackGameServer::Configure(const std::function<void(Behaviour&)>& change) {
    std::vector<Connection*> all;
    {
        std::lock_guard lock(mutex_);
        // The callback runs with mutex_ held, so it must not call methods of this server that lock
        // it.
        change(behaviour_);
        for (auto& c : connections_) all.push_back(c.get());
    }
    for (Connection* c : all) Wake(*c);  // reading may have been paused or resumed
}

Behaviour LoopbackGameServer::Current() const {
    std::lock_guard lock(mutex_);
    return behaviour_;
}

// Only one code is held: a second call before the next reply replaces the first, and 0 takes it
// back. Answer uses it up when it builds a reply, so a delayed reply already queued is not
// affected.
void LoopbackGameServer::InjectErrorCode(std::uint32_t errcode) {
    std::lock_guard lock(mutex_);
    injectedErrcode_ = errcode;
}

// Pure arithmetic; the connection need not exist yet.
std::uint64_t LoopbackGameServer::SessionOf(int connection) const {
    std::lock_guard lock(mutex_);
    return behaviour_.sessionBase == 0 ? 0 : behaviour_.sessionBase + static_cast<std::uint64_t>(connection);
}

// ---- records ---------------------------------------------------------------------------------

template <class Pred>
bool LoopbackGameServer::WaitFor(std::chrono::milliseconds timeout, Pred pred) const {
    // The predicate runs with mutex_ held, so it has to read the fields directly; a locking
    // accessor would deadlock. On timeout the result is whatever the predicate says then.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, pred);
}

std::vector<Request> LoopbackGameServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackGameServer::RequestCount(std::uint32_t msgId) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                  [&](const Request& r) { return r.header.msg_id() == msgId; }));
}

bool LoopbackGameServer::WaitForRequests(std::uint32_t msgId, std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    // Counts everything since the server started, not since this call. To wait for a second
    // request, pass 2.
    return WaitFor(timeout, [&] {
        return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
                   return r.header.msg_id() == msgId;
               })) >= count;
    });
}

std::size_t LoopbackGameServer::BadFrames() const {
    std::lock_guard lock(mutex_);
    return badFrames_;
}

std::size_t LoopbackGameServer::FramesSent() const {
    std::lock_guard lock(mutex_);
    return framesSent_;
}

std::size_t LoopbackGameServer::PendingFrames() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : connections_) {
        // Connections asked to close are left out, because Serve drops their queues. A flood frame
        // counts until its last byte is written.
        if (c->open && !c->closeRequested) n += c->outgoing.size() + c->floodLeft;
    }
    return n;
}

bool LoopbackGameServer::Flood(int connection, std::span<const std::uint8_t> frame, std::size_t count) {
    Connection* c = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || static_cast<std::size_t>(connection) >= connections_.size()) return false;
        // The pointer may be used after the lock is released, since the list holds owning pointers
        // and a growing vector moves only those.
        c = connections_[static_cast<std::size_t>(connection)].get();
        if (!c->open || c->closeRequested) return false;
        c->floodFrame.assign(frame.begin(), frame.end());
        c->floodLeft = count;
    }
    Wake(*c);
    return true;
}

std::size_t LoopbackGameServer::FloodLeft(int connection) const {
    std::lock_guard lock(mutex_);
    if (connection < 0 || static_cast<std::size_t>(connection) >= connections_.size()) return 0;
    // Frames that a closed connection did not get to write stay in this count.
    return connections_[static_cast<std::size_t>(connection)]->floodLeft;
}

std::vector<std::uint8_t> LoopbackGameServer::RawInput(int connection) const {
    std::lock_guard lock(mutex_);
    if (connection < 0 || static_cast<std::size_t>(connection) >= connections_.size()) return {};
    return connections_[static_cast<std::size_t>(connection)]->rawInput;
}

std::size_t LoopbackGameServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

bool LoopbackGameServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] { return connections_.size() >= count; });
}

std::size_t LoopbackGameServer::OpenConnections() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->open; }));
}

bool LoopbackGameServer::WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] {
        // An exact count, unlike WaitForConnections, so that 0 can wait until every connection has
        // ended.
        return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                      [](const auto& c) { return c->open; })) == count;
    });
}

// Set when reading meets the end or an error, or when writing fails. After a close asked for on
// this side it can stay false.
bool LoopbackGameServer::PeerClosed(int connection) const {
    std::lock_guard lock(mutex_);
    return connection >= 0 && static_cast<std::size_t>(connection) < connections_.size() &&
           connections_[static_cast<std::size_t>(connection)]->peerClosed;
}

bool LoopbackGameServer::WaitForPeerClosed(int connection, std::chrono::milliseconds timeout) const {
    return WaitFor(timeout, [&] {
        return connection >= 0 && static_cast<std::size_t>(connection) < connections_.size() &&
               connections_[static_cast<std::size_t>(connection)]->peerClosed;
    });
}

// ---- control ---------------------------------------------------------------------------------

void LoopbackGameServer::Wake(const Connection& c) const { Signal(c.wakeFd); }

bool LoopbackGameServer::SendRaw(int connection, std::span<const std::uint8_t> bytes) {
    Connection* c = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || static_cast<std::size_t>(connection) >= connections_.size()) return false;
        c = connections_[static_cast<std::size_t>(connection)].get();
        if (!c->open || c->closeRequested) return false;
        // With the present moment as due time, the bytes go after replies already due and ahead of
        // delayed ones. True means queued, not written.
        c->outgoing.push_back(
            {std::chrono::steady_clock::now(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    Wake(*c);
    return true;
}

bool LoopbackGameServer::Push(int connection, std::uint32_t msgId, std::string_view body, std::uint32_t errcode,
                              std::uint64_t session) {
    const std::vector<std::uint8_t> frame = Frame(msgId, errcode, session, body);
    return SendRaw(connection, frame);
}

bool LoopbackGameServer::Push(int connection, std::uint32_t msgId, const google::protobuf::Message& body,
                              std::uint32_t errcode) {
    // The session is the one the connection's own replies carry. SendRaw then rejects a number
    // that does not exist.
    return Push(connection, msgId, Serialize(body), errcode, SessionOf(connection));
}

void LoopbackGameServer::Close(int connection) {
    Connection* c = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || static_cast<std::size_t>(connection) >= connections_.size()) return;
        c = connections_[static_cast<std::size_t>(connection)].get();
        // Serve sees the flag at the top of its next round and leaves without writing what is
        // still queued. closeAfterRequests, in contrast, lets the queue go out first.
        c->closeRequested = true;
    }
    Wake(*c);
}

void LoopbackGameServer::CloseAll() {
    // Connections accepted after this count is taken stay open.
    std::size_t n = ConnectionCount();
    for (std::size_t i = 0; i < n; ++i) Close(static_cast<int>(i));
}

// ---- threads ---------------------------------------------------------------------------------

void LoopbackGameServer::AcceptLoop() {
    for (;;) {
        // The wake descriptor ends a poll that would otherwise last until the next client. It is
        // not drained, because only the destructor signals it.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        if (n <= 0 || (fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Small writes leave at once instead of being gathered by the kernel, which matters for
        // replies sent in pieces.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::lock_guard lock(mutex_);
        // The destructor may have set stop_ since the check above. The new socket has no thread
        // yet to close it, so that happens here.
        if (stop_) {
            ::close(fd);
            ::close(c->wakeFd);
            return;
        }
        const int id = static_cast<int>(connections_.size());
        Connection* raw = c.get();
        connections_.push_back(std::move(c));
        // Started under the lock that Serve takes first, so the new thread finds its entry in the
        // list and the thread member already assigned.
        raw->thread = std::thread([this, id] { Serve(id); });
        changed_.notify_all();
    }
}

bool LoopbackGameServer::WriteAll(int fd, const std::uint8_t* data, std::size_t size, const Behaviour& b) {
    std::size_t sent = 0;
    while (sent < size) {
        std::size_t piece = size - sent;
        // With 10 bytes and splitBytes 4 the pieces are 4, 4 and 2, with a pause after the first
        // two.
        if (b.splitBytes > 0) piece = std::min(piece, b.splitBytes);
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the process.
        const ssize_t n = ::send(fd, data + sent, piece, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
        if (b.splitBytes > 0 && sent < size && b.splitPauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(b.splitPauseMs));
        }
    }
    return true;
}

// True means either that the flood is done or that the socket is full for now. In the second case
// Serve polls for POLLOUT and calls again.
bool LoopbackGameServer::WriteFlood(Connection& c) {
    for (;;) {
        std::vector<std::uint8_t> frame;
        {
            std::lock_guard lock(mutex_);
            if (c.floodLeft == 0) return true;
            frame = c.floodFrame;  // a copy: Flood may replace it meanwhile
        }
        // The offset outlives the call. If the socket takes 60 of 100 bytes, the next call goes on
        // with the remaining 40, so the client still sees whole frames.
        while (c.floodOffset < frame.size()) {
            const ssize_t n = ::send(c.fd, frame.data() + c.floodOffset, frame.size() - c.floodOffset,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // the client holds back
            if (n <= 0) return false;
            c.floodOffset += static_cast<std::size_t>(n);
        }
        c.floodOffset = 0;
        std::lock_guard lock(mutex_);
        // Tested again because the lock was released meanwhile and Flood may have set the count to
        // 0; the unsigned value would wrap.
        if (c.floodLeft > 0) --c.floodLeft;
        ++framesSent_;
        changed_.notify_all();
    }
}

void LoopbackGameServer::Serve(int id) {
    Connection* c = nullptr;
    {
        std::lock_guard lock(mutex_);
        c = connections_[static_cast<std::size_t>(id)].get();
    }
    // Set when Handle asks for the end. Reading stops, but replies already queued, delayed ones
    // too, still go out before the loop ends.
    bool closeWhenFlushed = false;
    bool reading = true;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        int timeoutMs = -1;
        Behaviour b;
        bool flooding = false;
        {
            std::lock_guard lock(mutex_);
            if (stop_ || c->closeRequested) break;
            // A copy, so the steps up to the read follow one setting without holding the lock. It
            // is refreshed before the writes.
            b = behaviour_;
            flooding = c->floodLeft > 0;
            const auto now = std::chrono::steady_clock::now();
            for (const Outgoing& o : c->outgoing) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(o.due - now).count();
                // The cast cuts off fractions, so one millisecond is added: 2.7 ms left gives 3,
                // and poll does not wake too early. What is due, or less than a millisecond away,
                // gives 0. With an empty queue the timeout stays -1 and poll waits for an event.
                const int ms = static_cast<int>(std::max<long long>(0, left) + (left > 0 ? 1 : 0));
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
            if (closeWhenFlushed && c->outgoing.empty()) break;
        }
        const bool readNow = reading && !b.pauseReading;
        // Only wanted events are asked for. Unread input on a paused connection, or a writable
        // socket without a flood, would otherwise make poll return at once in every round.
        const short events = static_cast<short>((readNow ? POLLIN : 0) | (flooding ? POLLOUT : 0));
        pollfd fds[2] = {{c->fd, events, 0}, {c->wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && fds[1].revents != 0) Drain(c->wakeFd);
        if (n > 0 && flooding && (fds[0].revents & POLLOUT) != 0 && !WriteFlood(*c)) {
            std::lock_guard lock(mutex_);
            c->peerClosed = true;
            changed_.notify_all();
            break;
        }
        // A hang-up or an error is read as well, because recv then reports how the connection
        // ended.
        if (n > 0 && readNow && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(c->fd, buffer.data(), buffer.size(), 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                std::lock_guard lock(mutex_);
                c->peerClosed = true;
                changed_.notify_all();
                break;
            }
            if (got > 0 && b.discardInput) {
                // rawInput is read by other threads and needs the lock. The input buffer below
                // belongs to this thread alone.
                std::lock_guard lock(mutex_);
                c->rawInput.insert(c->rawInput.end(), buffer.begin(), buffer.begin() + got);
                changed_.notify_all();
            } else if (got > 0) {
                c->input.insert(c->input.end(), buffer.begin(), buffer.begin() + got);
                if (!Handle(id, *c)) {
                    closeWhenFlushed = true;
                    reading = false;
                }
            }
        }
        // Write what is due, in order.
        std::vector<std::vector<std::uint8_t>> due;
        {
            // Due frames are taken out under the lock and written after it is released, since
            // WriteAll may block or pause and other threads need the mutex.
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            // Stable, so frames with the same due time keep their queue order: the login pushed
            // after an authentication must follow its reply.
            std::stable_sort(c->outgoing.begin(), c->outgoing.end(),
                             [](const Outgoing& x, const Outgoing& y) { return x.due < y.due; });
            auto it = c->outgoing.begin();
            while (it != c->outgoing.end() && it->due <= now) {
                due.push_back(std::move(it->bytes));
                ++it;
            }
            c->outgoing.erase(c->outgoing.begin(), it);
            framesSent_ += due.size();
            b = behaviour_;
        }
        bool ok = true;
        // The gathered bytes still pass through WriteAll, so splitBytes applies to them too.
        if (b.coalesce && due.size() > 1) {
            std::vector<std::uint8_t> all;
            for (const auto& d : due) all.insert(all.end(), d.begin(), d.end());
            ok = WriteAll(c->fd, all.data(), all.size(), b);
        } else {
            for (const auto& d : due) {
                // After the first failure the remaining frames are dropped.
                if (!(ok = WriteAll(c->fd, d.data(), d.size(), b))) break;
            }
        }
        if (!ok) {
            std::lock_guard lock(mutex_);
            c->peerClosed = true;
            break;
        }
    }
    ::shutdown(c->fd, SHUT_WR);
    ::close(c->fd);
    // The socket is closed before open turns false, so a caller woken by this change finds the
    // connection really ended.
    std::lock_guard lock(mutex_);
    c->fd = -1;
    c->open = false;
    changed_.notify_all();
}

bool LoopbackGameServer::Handle(int id, Connection& c) {
    // One read may bring several frames or part of one. True means that more bytes are needed, and
    // what is there stays in the buffer.
    for (;;) {
        if (c.input.size() < 4) return true;
        const std::uint32_t total = GetU32(c.input.data());
        bool bad = total < kMinFrame || total > kMaxFrame;
        std::uint32_t headerField = 0;
        if (!bad && c.input.size() >= 8) {
            headerField = GetU32(c.input.data() + 4);
            // The test for less than 4 comes first because the unsigned subtraction would wrap.
            // total is at least 8 here, so the right side cannot.
            bad = headerField < 4 || headerField - 4 > total - 8;
        }
        Request request;
        if (!bad) {
            // This also covers input shorter than 8 bytes, where headerField is still 0, because
            // total is at least 8.
            if (c.input.size() < total) return true;
            request.connection = id;
            // With total 17 and headerField 8, the header is the 4 bytes at offset 8, and the body
            // is the 5 bytes from offset 12, which is headerField + 4.
            bad = !request.header.ParseFromArray(c.input.data() + 8, static_cast<int>(headerField - 4));
            request.body.assign(reinterpret_cast<const char*>(c.input.data()) + headerField + 4,
                                total - headerField - 4);
        }
        if (bad) {
            std::lock_guard lock(mutex_);
            ++badFrames_;
            changed_.notify_all();
            return false;
        }
        c.input.erase(c.input.begin(), c.input.begin() + total);
        std::vector<Outgoing> replies;
        // Called without the lock, because Answer takes mutex_ itself.
        Answer(id, request, replies);
        std::lock_guard lock(mutex_);
        // Request and replies are stored under one lock, so a caller woken by WaitForRequests also
        // finds the replies in the queue.
        requests_.push_back(request);
        for (Outgoing& o : replies) c.outgoing.push_back(std::move(o));
        ++c.answered;
        changed_.notify_all();
        // A withheld request counts as answered too. Further frames already in the buffer are not
        // handled.
        if (behaviour_.closeAfterRequests >= 0 && c.answered >= behaviour_.closeAfterRequests) return false;
    }
}

void LoopbackGameServer::Answer(int id, const Request& request, std::vector<Outgoing>& out) {
    Behaviour b;
    std::uint32_t injected = 0;
    {
        std::lock_guard lock(mutex_);
        b = behaviour_;
        // A reference to the shared queue, not to the copy, so each status is used once across all
        // connections. With {5, 0} queued and authStatus 7, three authentications get 5, 0 and 7.
        // An entry is used up even if the reply is withheld.
        auto& queue = behaviour_.authStatusQueue;
        if (request.header.msg_id() == protocol::E_C2S_AUTH_ACCOUNT && !queue.empty()) {
            b.authStatus = queue.front();
            queue.erase(queue.begin());
        }
    }
    const std::uint32_t msgId = request.header.msg_id();
    // Returns before any reply is built, so an injected error code waits for the next one.
    if (b.withhold.count(msgId) != 0) return;
    // Looked up by the id of the reply, not of the request: a pushed login follows the entries for
    // 1000, not those for 2.
    const auto asSent = [&](std::uint32_t replyId, const std::string& body) {
        const auto otherBody = b.replyBody.find(replyId);
        const auto otherId = b.replyId.find(replyId);
        return std::pair(otherId != b.replyId.end() ? otherId->second : replyId,
                         otherBody != b.replyBody.end() ? otherBody->second : body);
    };
    const std::uint64_t session = b.sessionBase == 0 ? 0 : b.sessionBase + static_cast<std::uint64_t>(id);
    const auto delay = std::chrono::milliseconds(b.delayMs.count(msgId) ? b.delayMs.at(msgId) : 0);
    // Taken once per request, so an authentication reply and the login after it share the delay
    // and fall due together.
    const auto due = std::chrono::steady_clock::now() + delay;
    auto reply = [&](std::uint32_t replyId, std::uint32_t errcode, std::uint64_t replySession,
                     const std::string& body) {
        {
            // Read and cleared in one step, so two connections cannot both take the same code.
            std::lock_guard lock(mutex_);
            injected = injectedErrcode_;
            injectedErrcode_ = 0;
        }
        const auto [sentId, sentBody] = asSent(replyId, body);
        out.push_back({due, Frame(sentId, injected != 0 ? injected : errcode, replySession, sentBody)});
    };
    auto login = [&] {
        protocol::rep_E_C2S_LOGIN m;
        m.set_num(b.loginNum);
        m.set_uid(b.authUid);
        m.set_zone_id(b.loginZone);
        m.set_nick(b.loginNick);
        m.set_head_id(b.loginHead);
        return Serialize(m);
    };
    switch (msgId) {
        case protocol::E_C2S_LOGIC_PING:
            if (b.answerPing) reply(0, 0, b.pingCarriesSession ? session : 0, std::string());
            return;
        case protocol::E_C2S_AUTH_ACCOUNT: {
            protocol::rep_E_C2S_AUTH_ACCOUNT m;
            m.set_status_code(b.authStatus);
            m.set_uid(b.authUid);
            m.set_reg(b.authReg);
            m.set_token(b.authToken);
            reply(msgId, b.authErrcode, session, Serialize(m));
            // Looks at the configured values only. An injected code goes to the authentication
            // reply, and the login still follows with errcode 0.
            if (b.pushLoginAfterAuth && b.authStatus == 0 && b.authErrcode == 0) {
                reply(protocol::E_C2S_LOGIN, 0, session, login());
            }
            return;
        }
        case protocol::E_C2S_LOGIN:
            reply(msgId, 0, session, login());
            return;
        case protocol::E_C2S_BIND_ACCOUNT: {
            protocol::rep_E_C2S_BIND_ACCOUNT m;
            m.set_status(b.bindStatus);
            reply(msgId, b.bindErrcode, session, Serialize(m));
            return;
        }
        default:
            // Without a reply the request is still recorded, because Handle stores it in either
            // case.
            if (b.answerUnknown) reply(msgId, 0, session, std::string());
            return;
    }
}

}  // namespace gameserver
