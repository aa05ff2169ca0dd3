#pragma once
// One TCP connection with a worker thread.
//
//     engine::TcpSocket::Handlers h;
//     h.onConnect = [&](bool ok, const std::string& error) { connected = ok; };   // worker thread
//     h.onReceive = [&](std::span<const std::uint8_t> bytes) { frames.Push(bytes); };
//     h.onClosed  = [&](engine::TcpCloseReason why, const std::string& error) { lost = true; };
//     engine::TcpSocket socket(std::move(h));
//     socket.Connect("game.example.net", 30000, std::chrono::seconds(5));   // resolves here
//     socket.WaitForConnect(std::chrono::seconds(5));                       // optional bounded wait
//     socket.Send(bytes, std::chrono::seconds(5));                          // bounded wait
//     socket.Close();                                                       // or let it go out of scope
//
// A socket makes one connection: Idle -> Connecting -> Connected -> Closed, or
// Connecting -> Closed when the connect fails. To connect again, make a new socket.
//
// The worker thread connects (bounded by the time-out given to Connect), then reads
// the byte stream and hands every piece to onReceive as it arrives, in order. The
// handlers run on that worker thread only, one at a time, and must not block on the
// main thread; they should only cut bytes into messages and queue them, or set flags.
//   onConnect  once per Connect that returned true: true when connected, else false
//              with the reason (refused, timed out, ...).
//   onReceive  every piece of received data.
//   onClosed   once, when a connection that was up ends for any reason other than
//              Close(): the peer closed it, a receive failed, or a send failed.
// After Close() has returned on a thread other than the worker, no handler runs any
// more. Close() (or the destructor) ends the worker and joins it; it is safe while
// the worker is blocked in a receive or a handler. Close() may also be called from a
// handler: the worker then ends once the handler returns, and the thread is joined by
// the destructor. A socket must not be destroyed from its own handlers.
//
// Send, Close and the state accessors are safe from any thread. TCP no-delay is on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine {

enum class TcpState { Idle, Connecting, Connected, Closed };

enum class TcpCloseReason {
    None,             // not closed
    Closed,           // Close() was called
    ConnectFailed,    // no address accepted the connection (or Connect refused to start)
    ConnectTimedOut,  // the connect time-out passed
    PeerClosed,       // the peer ended the stream
    Error,            // a receive or send failed
};

enum class TcpSendResult {
    Sent,          // every byte is with the system's send buffer
    NotConnected,  // the socket is not connected (or was closed during the wait)
    TimedOut,      // the time-out passed; part of the data may have been sent
    Failed,        // the send failed; the connection is closed (onClosed follows)
};

class TcpSocket {
public:
    struct Handlers {
        std::function<void(bool connected, const std::string& error)> onConnect;
        std::function<void(std::span<const std::uint8_t> bytes)> onReceive;
        std::function<void(TcpCloseReason reason, const std::string& error)> onClosed;
    };

    explicit TcpSocket(Handlers handlers = {});
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts connecting to address:port on the worker thread and returns at once.
    // The worker gives up after `timeout` (at least 1 ms). False, without any handler
    // call and with the reason in LastError(), when the socket was used before or
    // the port is 0; the socket is then Closed.
    bool Connect(const IpAddress& address, std::uint16_t port, std::chrono::milliseconds timeout);
    // Resolves `host` on the calling thread (blocking, see Dns::Resolve), then
    // connects as above, trying the addresses in order within the one time-out.
    // False when the name does not resolve.
    bool Connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout);

    // Blocks until the connect attempt has finished (onConnect has returned, or the
    // attempt was abandoned by Close), at most `maxWait`. True when it finished.
    // False at once for a socket that never started connecting.
    bool WaitForConnect(std::chrono::milliseconds maxWait);

    // Writes all of `data`, waiting at most `timeout` for room in the send buffer.
    // `error` receives the reason for anything but Sent.
    TcpSendResult Send(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout,
                       std::string* error = nullptr);
    TcpSendResult Send(std::string_view data, std::chrono::milliseconds timeout, std::string* error = nullptr);

    // Shuts the connection down in both directions, stops the worker and releases
    // the socket. Idempotent.
    void Close();

    TcpState State() const { return state_.load(); }
    bool IsConnected() const { return state_.load() == TcpState::Connected; }
    // Why the socket is closed (None while it is not).
    TcpCloseReason CloseReason() const;
    // The text of the failure that closed the socket or failed the connect.
    std::string LastError() const;
    // The address the connection was made to, once connected.
    std::optional<IpAddress> RemoteAddress() const;

private:
    bool Start(std::vector<IpAddress> addresses, std::uint16_t port, std::chrono::milliseconds timeout);
    void FailToStart(std::string error);
    void Run();
    int ConnectPhase(std::string& error, bool& timedOut, IpAddress& connectedTo);
    void ReceiveLoop(int fd);
    // Moves to Closed with the reason unless already closed; wakes the worker and any
    // waiting Send and shuts the connection down. True when this call closed it.
    bool MarkClosed(TcpCloseReason reason, std::string error);
    void FinishConnect();
    bool OnWorkerThread() const { return workerId_.load() == std::this_thread::get_id(); }

    const Handlers handlers_;

    std::atomic<TcpState> state_{TcpState::Idle};
    mutable std::mutex stateMutex_;
    std::condition_variable connectCv_;
    TcpCloseReason reason_ = TcpCloseReason::None;  // stateMutex_
    std::string error_;                              // stateMutex_
    bool connectDone_ = false;                       // stateMutex_
    std::optional<IpAddress> remote_;                // stateMutex_

    std::mutex closeMutex_;  // Connect and Close from threads other than the worker
    std::mutex ioMutex_;     // a Send in progress against the final release of the descriptors
    std::atomic<int> fd_{-1};  // published by the worker once connected
    int wakeFd_ = -1;          // signalled (and never drained) once the socket closes

    std::vector<IpAddress> addresses_;
    std::uint16_t port_ = 0;
    std::chrono::milliseconds timeout_{0};

    std::thread worker_;
    std::atomic<std::thread::id> workerId_{};
};

}  // namespace engine
