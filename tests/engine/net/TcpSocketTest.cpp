/*
 * Runs TcpSocket against loopback peers in the same process. A socket's handlers run on its worker
 * thread, where Events records them under a mutex and signals a condition variable, while the test
 * thread waits with a time limit and then compares. The fixture owns the server and one Events.
 * Sockets are locals of the tests, so they are destroyed before the fixture's Events that their
 * handlers write to.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>

#include "NetTestUtil.h"
#include "engine/core/Log.h"
#include "engine/net/TcpSocket.h"
#include "engine/net/support/LoopbackTcpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using nettest::LoopbackTcpServer;

// What a socket's handlers saw, collected from its worker thread.
struct Events {
    // Guards the fields below. It is mutable so that the const Text() can lock it too.
    mutable std::mutex mutex;
    std::condition_variable changed;
    // A count and not a flag, so that a report delivered twice shows up as 2.
    int connects = 0;
    bool connected = false;
    std::string connectError;
    std::vector<std::uint8_t> received;
    int closes = 0;
    TcpCloseReason closeReason = TcpCloseReason::None;
    std::string closeError;
    // Set by the connect report only. The receive and close reports leave it alone.
    std::thread::id handlerThread;

    // The handlers capture this object by address, so it must outlive the socket they are given to
    // and stay in place.
    TcpSocket::Handlers Handlers() {
        TcpSocket::Handlers h;
        h.onConnect = [this](bool ok, const std::string& error) {
            std::lock_guard lock(mutex);
            ++connects;
            connected = ok;
            connectError = error;
            handlerThread = std::this_thread::get_id();
            changed.notify_all();
        };
        h.onReceive = [this](std::span<const std::uint8_t> bytes) {
            std::lock_guard lock(mutex);
            // TCP keeps no message borders, and one send may arrive in several pieces. Appending
            // them makes the total comparable whatever the split.
            received.insert(received.end(), bytes.begin(), bytes.end());
            changed.notify_all();
        };
        h.onClosed = [this](TcpCloseReason reason, const std::string& error) {
            std::lock_guard lock(mutex);
            ++closes;
            closeReason = reason;
            closeError = error;
            changed.notify_all();
        };
        return h;
    }
    // Waits until the condition holds and returns its last value, so false means the time ran out.
    // The condition runs with the mutex held: it reads the fields directly and must not call
    // Text(), which would lock the same mutex again.
    template <class Pred>
    bool Wait(Pred pred, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, pred);
    }
    bool WaitReceived(size_t n) {
        return Wait([&] { return received.size() >= n; });
    }
    std::string Text() const {
        std::lock_guard lock(mutex);
        return std::string(received.begin(), received.end());
    }
};

class TcpSocketTest : public ::testing::Test {
protected:
    LoopbackTcpServer server;
    Events events;

    // A fatal failure here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(server.IsListening()); }

    // Connects `socket` to the server and waits until both ends see the connection.
    void ConnectToServer(TcpSocket& socket, int expectedConnection = 0) {
        ASSERT_TRUE(socket.Connect(server.Address(), server.Port(), 2000ms));
        // True means only that the attempt is over, even if it failed, so the state is checked
        // separately on the next line.
        ASSERT_TRUE(socket.WaitForConnect(3000ms));
        ASSERT_TRUE(socket.IsConnected()) << socket.LastError();
        // The argument is an index and the server waits for a count, so connection 0 needs one
        // accepted connection. The client can see the connection before the server has accepted
        // it, hence the extra wait.
        ASSERT_TRUE(server.WaitForConnections(static_cast<size_t>(expectedConnection) + 1, 3000ms));
    }
};

TEST_F(TcpSocketTest, ConnectsExchangesBytesBothWaysAndClosesQuietly) {
    TcpSocket socket(events.Handlers());
    EXPECT_EQ(socket.State(), TcpState::Idle);
    ConnectToServer(socket);
    {
        // The worker is still alive and may write these fields, so they are read under the lock.
        std::lock_guard lock(events.mutex);
        EXPECT_EQ(events.connects, 1);
        EXPECT_TRUE(events.connected);
        EXPECT_NE(events.handlerThread, std::this_thread::get_id());  // handlers run on the worker
    }
    EXPECT_EQ(socket.RemoteAddress(), server.Address());

    EXPECT_EQ(socket.Send(std::string_view("hello"), 1000ms), TcpSendResult::Sent);
    ASSERT_TRUE(server.WaitForReceived(0, 5, 3000ms));
    EXPECT_EQ(server.ReceivedText(0), "hello");

    ASSERT_TRUE(server.Send(0, "world"));
    ASSERT_TRUE(events.WaitReceived(5));
    EXPECT_EQ(events.Text(), "world");

    socket.Close();
    EXPECT_EQ(socket.State(), TcpState::Closed);
    EXPECT_EQ(socket.CloseReason(), TcpCloseReason::Closed);
    EXPECT_TRUE(server.WaitForPeerClosed(0, 3000ms));
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.closes, 0) << "a local Close() reports nothing";
}

TEST_F(TcpSocketTest, ConnectsByHostNameAndOverIPv6) {
    {
        // This socket ends with its block, before the second one starts to report into the same
        // Events.
        TcpSocket socket(events.Handlers());
        ASSERT_TRUE(socket.Connect("localhost", server.Port(), 2000ms)) << socket.LastError();
        ASSERT_TRUE(socket.WaitForConnect(3000ms));
        EXPECT_TRUE(socket.IsConnected()) << socket.LastError();
        // The name may stand for more than one loopback address, so no exact address is expected.
        EXPECT_TRUE(socket.RemoteAddress()->IsLoopback());
    }
    LoopbackTcpServer server6(AddressFamily::IPv6);
    if (!server6.IsListening()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    TcpSocket socket(events.Handlers());
    ASSERT_TRUE(socket.Connect(IpAddress::LoopbackV6(), server6.Port(), 2000ms));
    ASSERT_TRUE(socket.WaitForConnect(3000ms));
    EXPECT_TRUE(socket.IsConnected()) << socket.LastError();
    EXPECT_EQ(socket.Send(std::string_view("v6"), 1000ms), TcpSendResult::Sent);
    EXPECT_TRUE(server6.WaitForReceived(0, 2, 3000ms));
}

TEST_F(TcpSocketTest, RefusedConnectionReportsFailureOnce) {
    TcpSocket socket(events.Handlers());
    ASSERT_TRUE(socket.Connect(IpAddress::LoopbackV4(), nettest::ClosedLoopbackPort(), 2000ms));
    // The wait succeeds although the connection was refused, because a failed attempt is a
    // finished one.
    ASSERT_TRUE(socket.WaitForConnect(3000ms));
    EXPECT_EQ(socket.State(), TcpState::Closed);
    EXPECT_EQ(socket.CloseReason(), TcpCloseReason::ConnectFailed);
    EXPECT_NE(socket.LastError().find("refused"), std::string::npos) << socket.LastError();
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.connects, 1);
    EXPECT_FALSE(events.connected);
    EXPECT_EQ(events.connectError, socket.LastError());
    // A failed connect is reported through onConnect alone. onClosed is kept for connections that
    // once stood.
    EXPECT_EQ(events.closes, 0);
}

TEST_F(TcpSocketTest, ConnectGivesUpAfterItsTimeOut) {
    // Connects to this listener stay pending, which leaves the socket's own time limit as the
    // thing that ends the attempt.
    nettest::StalledListener stalled;
    ASSERT_TRUE(stalled.IsReady());
    TcpSocket socket(events.Handlers());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(socket.Connect(IpAddress::LoopbackV4(), stalled.Port(), 150ms));
    // 20 ms is well inside the 150 ms limit, so the attempt must still be running here.
    EXPECT_FALSE(socket.WaitForConnect(20ms)) << "still connecting";
    EXPECT_EQ(socket.State(), TcpState::Connecting);
    ASSERT_TRUE(socket.WaitForConnect(3000ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 10 ms of slack for clock rounding, and the upper one is wide to allow
    // for a busy machine.
    EXPECT_GE(elapsed, 140ms);
    EXPECT_LT(elapsed, 2000ms);
    EXPECT_EQ(socket.CloseReason(), TcpCloseReason::ConnectTimedOut);
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.connects, 1);
    EXPECT_FALSE(events.connected);
    EXPECT_NE(events.connectError.find("timed out"), std::string::npos) << events.connectError;
}

TEST_F(TcpSocketTest, CloseDuringConnectAbandonsItWithoutHandlers) {
    nettest::StalledListener stalled;
    ASSERT_TRUE(stalled.IsReady());
    TcpSocket socket(events.Handlers());
    ASSERT_TRUE(socket.Connect(IpAddress::LoopbackV4(), stalled.Port(), 10000ms));
    const auto start = std::chrono::steady_clock::now();
    socket.Close();
    // The attempt had 10 s to run, so returning within 1 s shows that Close() does not wait for it
    // to end by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    // A wait of zero still returns true, because closing has already settled the attempt.
    EXPECT_TRUE(socket.WaitForConnect(0ms));
    EXPECT_EQ(socket.CloseReason(), TcpCloseReason::Closed);
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.connects, 0);
    EXPECT_EQ(events.closes, 0);
}

TEST_F(TcpSocketTest, ServerEndingTheStreamIsReportedAfterTheLastBytes) {
    struct Case {
        const char* name;
        bool reset;
        TcpCloseReason reason;
    };
    const Case cases[] = {{"orderly close", false, TcpCloseReason::PeerClosed},
                          {"reset", true, TcpCloseReason::Error}};
    // The fixture's server lives through both rounds, so the second socket is its connection 1.
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has its own record. A shared one would carry the first round's bytes and
        // close count into the second.
        Events ev;
        TcpSocket socket(ev.Handlers());
        ConnectToServer(socket, connection);
        ASSERT_TRUE(server.Send(connection, "partial fra"));
        // Waits for all 11 bytes before ending the stream, since a reset may throw away data the
        // receiver has not read yet.
        ASSERT_TRUE(ev.WaitReceived(11));
        if (c.reset) {
            server.Reset(connection);
        } else {
            server.Close(connection);
        }
        ASSERT_TRUE(ev.Wait([&] { return ev.closes > 0; }));
        // Text() takes the lock itself, so it is called before the block below that holds it.
        EXPECT_EQ(ev.Text(), "partial fra");
        EXPECT_EQ(socket.State(), TcpState::Closed);
        EXPECT_EQ(socket.CloseReason(), c.reason);
        {
            std::lock_guard lock(ev.mutex);
            EXPECT_EQ(ev.closes, 1);
            EXPECT_EQ(ev.closeReason, c.reason);
            if (c.reset) {
                EXPECT_NE(ev.closeError.find("reset"), std::string::npos) << ev.closeError;
            }
        }
        // A send on a connection the peer ended fails at once.
        std::string error;
        EXPECT_EQ(socket.Send(std::string_view("more"), 1000ms, &error), TcpSendResult::NotConnected);
        EXPECT_FALSE(error.empty());
        // Must move on together with the socket, or the second round would act on the first
        // round's connection.
        ++connection;
    }
}

TEST_F(TcpSocketTest, SendsOutsideAConnectionAreRefused) {
    TcpSocket socket(events.Handlers());
    EXPECT_EQ(socket.Send(std::string_view("x"), 100ms), TcpSendResult::NotConnected);  // never connected
    ConnectToServer(socket);
    socket.Close();
    EXPECT_EQ(socket.Send(std::string_view("x"), 100ms), TcpSendResult::NotConnected);  // closed locally
    // Neither refused send put a byte on the wire, although a connection existed in between.
    EXPECT_EQ(server.ReceivedText(0), "");
}

TEST_F(TcpSocketTest, SendWaitsAtMostItsTimeOutWhenThePeerDoesNotRead) {
    // Set before connecting, so that nothing is drained and the bytes pile up in the socket
    // buffers.
    server.SetReading(false);
    TcpSocket socket(events.Handlers());
    ConnectToServer(socket);
    // 64 MiB, meant to be far more than the buffers of both ends take, so the send has to block
    // until its time is up.
    const std::vector<std::uint8_t> lots(64u << 20, 0x5A);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_EQ(socket.Send(lots, 100ms, &error), TcpSendResult::TimedOut);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 90ms);
    EXPECT_LT(elapsed, 2000ms);
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    EXPECT_TRUE(socket.IsConnected()) << "a timed-out send leaves the connection to its owner";
}

TEST_F(TcpSocketTest, LargeTransfersArriveWholeAndInOrder) {
    TcpSocket socket(events.Handlers());
    ConnectToServer(socket);
    std::vector<std::uint8_t> payload(1u << 20);
    // The first term alone would repeat every 256 bytes. The second shifts it, so byte 0 is 0 but
    // byte 256 is 1793, cut to 1, and swapped or lost blocks are noticed.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    ASSERT_TRUE(server.Send(0, payload));
    ASSERT_TRUE(events.WaitReceived(payload.size()));
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.received, payload);
}

TEST_F(TcpSocketTest, HandlerMayCloseItsOwnSocket) {
    // Written by the test thread and read by the worker. It is set before connecting, so no bytes
    // can arrive while it is still null.
    std::atomic<TcpSocket*> self{nullptr};
    std::atomic<int> pieces{0};
    TcpSocket::Handlers h;
    h.onReceive = [&](std::span<const std::uint8_t>) {
        ++pieces;
        // Close() is called from inside a handler here, on the thread that delivers the bytes, so
        // it must not wait for that thread to finish.
        self.load()->Close();
    };
    TcpSocket socket(std::move(h));
    self = &socket;
    ConnectToServer(socket);
    ASSERT_TRUE(server.Send(0, "first"));
    ASSERT_TRUE(server.WaitForPeerClosed(0, 3000ms));
    // The result is ignored, because the client has already closed and the send may fail.
    server.Send(0, "second");
    // Gives a wrongly delivered second piece time to show up before the count is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(pieces.load(), 1);
    EXPECT_EQ(socket.State(), TcpState::Closed);
    EXPECT_EQ(socket.CloseReason(), TcpCloseReason::Closed);
}

TEST_F(TcpSocketTest, DestroyingAConnectedSocketStopsItsWorker) {
    {
        TcpSocket socket(events.Handlers());
        ConnectToServer(socket);
    }
    // Only the destructor ran, so the server seeing the end shows that it closes the connection,
    // and it reports no more than a local Close() does.
    EXPECT_TRUE(server.WaitForPeerClosed(0, 3000ms));
    std::lock_guard lock(events.mutex);
    EXPECT_EQ(events.closes, 0);
}

TEST_F(TcpSocketTest, HandlerExceptionsAreLoggedAndReceivingGoesOn) {
    LogCapture log;
    std::atomic<int> pieces{0};
    TcpSocket::Handlers h;
    h.onReceive = [&](std::span<const std::uint8_t>) {
        // Only the first piece throws, so the second can show that the worker survived.
        if (++pieces == 1) throw std::runtime_error("bad frame");
    };
    TcpSocket socket(std::move(h));
    ConnectToServer(socket);
    ASSERT_TRUE(server.Send(0, "one"));
    // The first piece must be handled before the second is sent. Otherwise both could arrive as
    // one piece and the count would never reach 2.
    ASSERT_TRUE(nettest::PumpUntil([&] { return pieces.load() == 1; }));
    ASSERT_TRUE(server.Send(0, "two"));
    ASSERT_TRUE(nettest::PumpUntil([&] { return pieces.load() == 2; }));
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_TRUE(log.Contains("bad frame", LogLevel::Error));
}

TEST_F(TcpSocketTest, ConnectRefusesReuseBadPortsAndUnresolvableNames) {
    TcpSocket used(events.Handlers());
    ConnectToServer(used);
    // A socket object connects once in its life. Even while connected, a second call fails and
    // only sets the error text.
    EXPECT_FALSE(used.Connect(server.Address(), server.Port(), 100ms));
    EXPECT_NE(used.LastError().find("used before"), std::string::npos) << used.LastError();
    EXPECT_TRUE(used.IsConnected()) << "the refused call leaves the connection alone";

    TcpSocket portZero;
    EXPECT_FALSE(portZero.Connect(IpAddress::LoopbackV4(), 0, 100ms));
    EXPECT_EQ(portZero.CloseReason(), TcpCloseReason::ConnectFailed);

    TcpSocket noName;
    EXPECT_FALSE(noName.Connect("", server.Port(), 100ms));
    EXPECT_EQ(noName.State(), TcpState::Closed);
    EXPECT_FALSE(noName.LastError().empty());
    std::lock_guard lock(events.mutex);
    // Still the single report of the first connect: the refused reuse did not call the handler.
    EXPECT_EQ(events.connects, 1);
}

}  // namespace
}  // namespace engine
