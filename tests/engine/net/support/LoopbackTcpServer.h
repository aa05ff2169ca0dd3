#pragma once
// A TCP server on the loopback interface for tests: listens on 127.0.0.1 (or ::1)
// at an ephemeral port, accepts any number of connections, records what each one
// sends, and lets the test send, close or reset each connection.
//
//     engine::nettest::LoopbackTcpServer server;
//     client.Connect(server.Address(), server.Port(), 1s);
//     ASSERT_TRUE(server.WaitForConnections(1, 2s));
//     server.Send(0, "hello");
//     ASSERT_TRUE(server.WaitForReceived(0, 5, 2s));
//     EXPECT_EQ(server.ReceivedText(0), "world");
//     server.Close(0);                 // orderly end of stream; Reset(0) for an abortive one
//
// Connections are numbered 0, 1, ... in accept order. The callbacks run on the
// server's thread; everything else may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine::nettest {

class LoopbackTcpServer {
public:
    explicit LoopbackTcpServer(AddressFamily family = AddressFamily::IPv4);
    ~LoopbackTcpServer();
    LoopbackTcpServer(const LoopbackTcpServer&) = delete;
    LoopbackTcpServer& operator=(const LoopbackTcpServer&) = delete;

    // False when the socket could not be set up (e.g. no IPv6 on this machine).
    bool IsListening() const { return listenFd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    const IpAddress& Address() const { return address_; }

    // Run on the server thread when a connection is accepted / sends data.
    void OnAccept(std::function<void(int connection)> callback);
    void OnReceive(std::function<void(int connection, std::span<const std::uint8_t> bytes)> callback);

    size_t ConnectionCount() const;
    bool WaitForConnections(size_t count, std::chrono::milliseconds timeout) const;

    // Everything a connection has sent so far.
    std::vector<std::uint8_t> Received(int connection) const;
    std::string ReceivedText(int connection) const;
    bool WaitForReceived(int connection, size_t bytes, std::chrono::milliseconds timeout) const;
    // True once the client has ended its side of the connection (or it failed).
    bool PeerClosed(int connection) const;
    bool WaitForPeerClosed(int connection, std::chrono::milliseconds timeout) const;

    // Sends to a connection; false when it is closed or the bytes do not go out
    // within 5 s.
    bool Send(int connection, std::span<const std::uint8_t> bytes);
    bool Send(int connection, std::string_view bytes);
    // Ends the connection with an orderly shutdown (the client reads end of stream).
    void Close(int connection);
    // Ends the connection abortively (the client gets a reset).
    void Reset(int connection);
    // While false, nothing is read from any connection, so a client's sends back up.
    void SetReading(bool reading);

private:
    struct Connection {
        int fd = -1;
        std::vector<std::uint8_t> received;
        bool peerClosed = false;
        bool closed = false;
        bool resetRequested = false;
    };

    void Run();
    void Wake();
    void AcceptOne();
    void ReadFrom(int id);
    template <class Pred>
    bool WaitFor(std::chrono::milliseconds timeout, Pred pred) const;

    AddressFamily family_;
    IpAddress address_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::unique_ptr<Connection>> connections_;  // mutex_
    bool reading_ = true;                                    // mutex_
    bool stop_ = false;                                      // mutex_
    std::function<void(int)> onAccept_;                      // mutex_
    std::function<void(int, std::span<const std::uint8_t>)> onReceive_;  // mutex_
    std::mutex sendMutex_;  // one Send at a time
    std::thread thread_;
};

// A listening socket on 127.0.0.1 whose accept queue is full and is never served, so
// a further connect to it neither succeeds nor fails until its time-out passes.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    bool IsReady() const { return ready_; }
    std::uint16_t Port() const { return port_; }

private:
    int listenFd_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
    bool ready_ = false;
};

}  // namespace engine::nettest
