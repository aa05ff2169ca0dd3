// The secondary TCP client (TessGame::ClientSocket) against a loopback TCP server.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/NetTestUtil.h"
#include "engine/net/support/LoopbackTcpServer.h"
#include "net/connection/ClientSocket.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using TessGame::ClientSocket;
using TessGame::NetworkMessage;
using TessGame::NetworkMessageType;
using TessGame::NetworkStatus;

// Drives one ClientSocket against a loopback TCP server and checks both sides: the bytes the
// server receives, and the messages and status the client reports. Connect starts the work, and
// its outcome comes back as a NetworkMessage that the test polls for with Next. Most tests first
// run ConnectClient, which takes the Connected message off the queue so that the next message
// polled belongs to the test itself. Frames are built with the client's own BuildFrame once its
// layout has been pinned against literal bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Polls the client until a message arrives or the time is up.
std::optional<NetworkMessage> Next(ClientSocket& c, std::chrono::milliseconds timeout = 3000ms) {
    // The queue is polled before the deadline is checked, so even a zero timeout looks once. Tests
    // that expect silence pass a short timeout, because the full wait is spent whenever nothing
    // arrives.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto m = c.GetMessage()) return m;
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(1ms);
    }
}

class ClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsListening()); }

    // Connects and takes the Connected message.
    void ConnectClient() {
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
        auto m = Next(client);
        ASSERT_TRUE(m.has_value());
        ASSERT_EQ(m->type, NetworkMessageType::Connected);
        ASSERT_EQ(client.networkStatus(), NetworkStatus::Connected);
        ASSERT_TRUE(client.Connected());
        // The client can report Connected before the server has accepted, and the tests address
        // connections by index, so this waits until at least one is known to the server.
        ASSERT_TRUE(server.WaitForConnections(server.ConnectionCount() > 0 ? server.ConnectionCount() : 1, 2s));
    }

    engine::nettest::LoopbackTcpServer server;
    ClientSocket client;
};

TEST_F(ClientSocketTest, FramesHaveTheSixByteHeader) {
    // The header is two 0xAA bytes, then type and payload length as little-endian 16-bit values.
    // 0x12345 is cut to 0x2345 and goes out as 45 23.
    const Bytes frame = ClientSocket::BuildFrame(0x12345, Text("hi"));
    EXPECT_EQ(frame, (Bytes{0xAA, 0xAA, 0x45, 0x23, 0x02, 0x00, 'h', 'i'}));  // only the type's low 16 bits
    EXPECT_EQ(ClientSocket::BuildFrame(7, {}), (Bytes{0xAA, 0xAA, 7, 0, 0, 0}));
}

TEST_F(ClientSocketTest, ConnectSendAndReceive) {
    ConnectClient();
    client.SendPacket(0x10007, Text("hello"));
    // 6 header bytes plus the 5 of "hello" make 11. The type 0x10007 arrives as 7, the same cut to
    // 16 bits.
    ASSERT_TRUE(server.WaitForReceived(0, 11, 2s));
    EXPECT_EQ(server.Received(0), (Bytes{0xAA, 0xAA, 7, 0, 5, 0, 'h', 'e', 'l', 'l', 'o'}));

    // Two frames in one piece, then one split in the middle of its header.
    Bytes two = ClientSocket::BuildFrame(1, Text("ab"));
    const Bytes second = ClientSocket::BuildFrame(2, {});
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(server.Send(0, two));
    auto a = Next(client);
    auto b = Next(client);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->type, NetworkMessageType::Packet);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(a->data, Text("ab"));
    EXPECT_EQ(b->id, 2);
    EXPECT_FALSE(b->data.has_value());  // an empty payload has no data

    const Bytes split = ClientSocket::BuildFrame(3, Text("xyz"));
    // Three bytes are both magic bytes and the low byte of the type, so the client has to hold
    // them without posting a message or taking the stream for a bad one.
    ASSERT_TRUE(server.Send(0, std::span<const std::uint8_t>(split.data(), 3)));
    EXPECT_FALSE(Next(client, 100ms).has_value());
    ASSERT_TRUE(server.Send(0, std::span<const std::uint8_t>(split.data() + 3, split.size() - 3)));
    auto c = Next(client);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, 3);
    EXPECT_EQ(c->data, Text("xyz"));
    EXPECT_FALSE(client.GetMessage().has_value());
}

TEST_F(ClientSocketTest, APacketSentBeforeConnectingWaitsForALaterSend) {
    client.SendPacket(9, Text("early"));
    ConnectClient();
    // Gives a wrongly sent packet time to arrive; without the pause the empty check could pass too
    // early. Connecting alone must not flush the queue.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server.Received(0).empty());
    client.SendPacket(10, Text("late"));
    // 6 + 5 bytes for "early" and 6 + 4 for "late". The later send pushes out both, in the order
    // they were queued.
    ASSERT_TRUE(server.WaitForReceived(0, 11 + 10, 2s));
    Bytes expected = ClientSocket::BuildFrame(9, Text("early"));
    const Bytes late = ClientSocket::BuildFrame(10, Text("late"));
    expected.insert(expected.end(), late.begin(), late.end());
    EXPECT_EQ(server.Received(0), expected);
}

TEST_F(ClientSocketTest, AFrameTooLargeForTheSendBufferIsDroppedAndTheNextGoesOut) {
    ConnectClient();
    client.SendPacket(1, Bytes(ClientSocket::SEND_BUFFER_SIZE, 0));  // 65536 + 6 bytes: does not fit
    client.SendPacket(2, Text("ok"));
    ASSERT_TRUE(server.WaitForReceived(0, 8, 2s));
    // Equality with the second frame alone shows that no part of the oversized one, not even its
    // header, reached the wire.
    EXPECT_EQ(server.Received(0), ClientSocket::BuildFrame(2, Text("ok")));
    // The largest payload that fits goes out whole.
    client.SendPacket(3, Bytes(ClientSocket::SEND_BUFFER_SIZE - ClientSocket::PACKET_HEADER_SIZE, 1));
    // The payload of 65530 bytes plus the 6-byte header fills the 65536-byte buffer exactly. The 8
    // bytes of the earlier "ok" frame are still counted in the server's total.
    ASSERT_TRUE(server.WaitForReceived(0, 8 + ClientSocket::SEND_BUFFER_SIZE, 5s));
}

TEST_F(ClientSocketTest, ABadMagicNumberPostsDisconnectionAndCloses) {
    ConnectClient();
    // Apart from the magic this is a well-formed frame of type 1 with no payload, so the first two
    // bytes alone cause the disconnection.
    ASSERT_TRUE(server.Send(0, Bytes{0x12, 0x34, 1, 0, 0, 0}));
    auto m = Next(client);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::Disconnection);
    EXPECT_EQ(client.networkStatus(), NetworkStatus::None);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(server.WaitForPeerClosed(0, 2s));
    // One bad header posts one Disconnection; closing the socket must not add a second.
    EXPECT_FALSE(Next(client, 100ms).has_value());
}

TEST_F(ClientSocketTest, ALengthAboveTheReceiveBufferPostsDisconnectionAndCloses) {
    ConnectClient();
    ASSERT_TRUE(server.Send(0, Bytes{0xAA, 0xAA, 1, 0, 0xFF, 0xFF}));  // 65535 + 6 > 65536
    auto m = Next(client);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::Disconnection);
    EXPECT_TRUE(server.WaitForPeerClosed(0, 2s));
}

TEST_F(ClientSocketTest, ThePeerClosingPostsDisconnectionAndLeavesTheStatus) {
    ConnectClient();
    server.Close(0);
    auto m = Next(client);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::Disconnection);
    // Unlike a bad frame, which resets the status to None, a close by the peer leaves it at
    // Connected until Close is called. Code that reads the status alone would miss the loss, so
    // the message has to be handled.
    EXPECT_EQ(client.networkStatus(), NetworkStatus::Connected);
    client.Close();
    EXPECT_EQ(client.networkStatus(), NetworkStatus::None);
}

TEST_F(ClientSocketTest, ConnectFailures) {
    ClientSocket refused;
    // Connect returns true here because the attempt was started; the refusal follows as a
    // ConnectFailed message.
    EXPECT_TRUE(refused.Connect("127.0.0.1", engine::nettest::ClosedLoopbackPort()));
    auto m = Next(refused);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::ConnectFailed);
    EXPECT_EQ(refused.networkStatus(), NetworkStatus::None);

    ClientSocket unresolved;
    EXPECT_FALSE(unresolved.Connect("no-such-host.invalid", 4000));
    // A name that does not resolve fails inside Connect, so the message is already queued when it
    // returns false and is read without polling. It is posted once.
    m = unresolved.GetMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::ConnectFailed);
    EXPECT_FALSE(unresolved.GetMessage().has_value());
}

TEST_F(ClientSocketTest, ConnectAgainClosesTheOlderSocketAndCloseEmptiesTheQueues) {
    ConnectClient();
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    EXPECT_TRUE(server.WaitForPeerClosed(0, 2s));
    auto m = Next(client);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, NetworkMessageType::Connected);
    // Connection 1 must exist on the server before the calls below address it by that index.
    ASSERT_TRUE(server.WaitForConnections(2, 2s));
    // A partial frame left by the old connection does not disturb the new one.
    client.SendPacket(4, Text("new"));
    ASSERT_TRUE(server.WaitForReceived(1, 9, 2s));
    ASSERT_TRUE(server.Send(1, ClientSocket::BuildFrame(5, Text("p"))));
    ASSERT_TRUE(server.Send(1, ClientSocket::BuildFrame(6, Text("q"))));
    // Lets both frames reach the client unread, so that Close has received messages to discard.
    std::this_thread::sleep_for(100ms);
    client.Close();
    EXPECT_FALSE(client.GetMessage().has_value());
    EXPECT_EQ(client.networkStatus(), NetworkStatus::None);
    EXPECT_FALSE(client.Connected());
    client.Stop();
}

}  // namespace
