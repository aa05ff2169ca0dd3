// The game-server connection against the loopback game server: connect, guest
// authentication, the session, ping and lag, the response watchdog, error code 28, a
// server that closes, bad frames, a name that does not resolve, reconnects, split and
// coalesced replies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/net/support/LoopbackTcpServer.h"
#include "net/connection/ConnectionTestSupport.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/enum.pb.h"

namespace {

using namespace std::chrono_literals;
using gameserver::LoopbackGameServer;
using ZanGame::IMessageResponse;
using ZanGame::NetManager;

const std::string kDeviceId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

std::unique_ptr<protocol::req_E_C2S_AUTH_ACCOUNT> GuestAuth(const std::string& account = kDeviceId) {
    auto m = std::make_unique<protocol::req_E_C2S_AUTH_ACCOUNT>();
    m->set_kind(0);
    m->set_account(account);
    return m;
}

class NetConnection : public nettest::ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_TRUE(server.IsRunning()) << server.SetupError();
    }

    // Records every reply of the id.
    void Record(protocol::EMsgId id) {
        net->AddRespDelegate(id,
                             NetManager::responseDelegate([this](const IMessageResponse& r) { replies.push_back(r); }));
    }
    std::size_t RepliesOf(std::uint32_t id) const {
        std::size_t n = 0;
        for (const IMessageResponse& r : replies) n += r.header.msg_id() == id ? 1 : 0;
        return n;
    }
    // Sends a guest authentication and waits for its reply (and the login push).
    bool Authenticate() {
        const std::size_t before = RepliesOf(2);
        helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
        return StepUntil([&] { return RepliesOf(2) > before; });
    }

    LoopbackGameServer server;
    std::vector<IMessageResponse> replies;
};

TEST_F(NetConnection, ConnectRaisesLoginAuthOnTheNextFrame) {
    StartApp(server);
    engine::LogCapture log;
    EXPECT_EQ(net->serverIpOrHostName(), "127.0.0.1");
    EXPECT_EQ(net->serverGamePort, server.Port());
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(loginAuth, 1);
    EXPECT_TRUE(helper->isConnect());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(server.WaitForConnections(1, 2s));
    EXPECT_TRUE(log.Contains("Connect to:127.0.0.1:" + std::to_string(server.Port())));
    EXPECT_TRUE(log.Contains("Connect IPV4"));
    EXPECT_TRUE(log.Contains("server connected"));
    // A connect that completed before the call returned leaves the countdown disarmed.
    EXPECT_EQ(helper->ConnectTimePassed(), 0.0f);
    Steps(400);  // well past the 5 s countdown
    EXPECT_TRUE(helper->isConnect());
}

TEST_F(NetConnection, GuestAuthenticationAdoptsTheSessionAndSendsItBack) {
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    Record(protocol::E_C2S_LOGIN);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(net->GatewaySession(), 0u);
    ASSERT_TRUE(Authenticate());
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(1000) == 1; }));

    // The request as the server read it: id 2, no session yet, the guest account alone.
    const std::vector<gameserver::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header.msg_id(), 2u);
    EXPECT_EQ(requests[0].header.gateway_session(), 0u);
    EXPECT_EQ(requests[0].header.errcode(), 0u);
    protocol::req_E_C2S_AUTH_ACCOUNT sent;
    ASSERT_TRUE(sent.ParseFromString(requests[0].body));
    EXPECT_EQ(sent.account(), kDeviceId);
    EXPECT_EQ(sent.kind(), 0u);

    // The reply handlers got the parsed messages with their headers.
    const IMessageResponse& auth = replies[0];
    ASSERT_NE(auth.As<protocol::rep_E_C2S_AUTH_ACCOUNT>(), nullptr);
    EXPECT_EQ(auth.As<protocol::rep_E_C2S_AUTH_ACCOUNT>()->uid(), 10001u);
    EXPECT_EQ(auth.header.gateway_session(), server.SessionOf(0));
    ASSERT_NE(replies[1].As<protocol::rep_E_C2S_LOGIN>(), nullptr);
    EXPECT_EQ(replies[1].As<protocol::rep_E_C2S_LOGIN>()->nick(), "Rider");

    // Session adoption, and the next header carries it.
    EXPECT_EQ(net->GatewaySession(), server.SessionOf(0));
    helper->SendMessage(protocol::E_C2S_LOGIN, protocol::req_E_C2S_LOGIN());
    ASSERT_TRUE(server.WaitForRequests(protocol::E_C2S_LOGIN, 1, 0ms) ||
                StepUntil([&] { return server.RequestCount(protocol::E_C2S_LOGIN) == 1; }));
    EXPECT_EQ(server.Requests().back().header.gateway_session(), server.SessionOf(0));

    // Secrets: neither the device identifier nor the session nor the server's token is
    // written whole; the masked forms show their last four characters.
    const std::string session = std::to_string(server.SessionOf(0));
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kDeviceId), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(session), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("server-session-token"), std::string::npos) << line.text;
    }
    EXPECT_TRUE(log.Contains("****" + kDeviceId.substr(kDeviceId.size() - 4)));
    EXPECT_TRUE(log.Contains("m_gatewaySession:****" + session.substr(session.size() - 4), engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("SendMessage protocal:E_C2S_AUTH_ACCOUNT id:2"));
    EXPECT_TRUE(log.Contains("recieve msg : 2"));
}

TEST_F(NetConnection, AReplyOfANonZeroIdSetsTheSessionEvenToZeroAndAPingReplyLeavesIt) {
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    Record(protocol::E_C2S_LOGIC_PING);
    ASSERT_TRUE(ConnectAndWait());
    // Before any session: a ping reply carrying one changes nothing.
    net->StartPing();
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(0) == 1; }));
    EXPECT_EQ(replies.back().header.gateway_session(), server.SessionOf(0));
    EXPECT_EQ(net->GatewaySession(), 0u);
    net->StopPing();
    ASSERT_TRUE(Authenticate());
    EXPECT_EQ(net->GatewaySession(), server.SessionOf(0));
    // A reply of id 2 without a session sets the held one to 0.
    ASSERT_TRUE(server.Push(0, 2, "", 0, 0));
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(2) == 2; }));
    EXPECT_EQ(net->GatewaySession(), 0u);
    // ClearGateWaySession and Connect start without one as well.
    ASSERT_TRUE(server.Push(0, 2, "", 0, 77));
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(2) == 3; }));
    EXPECT_EQ(net->GatewaySession(), 77u);
    net->ClearGateWaySession();
    EXPECT_EQ(net->GatewaySession(), 0u);
}

TEST_F(NetConnection, PingEveryFiveSecondsOfGameTimeWithItsLag) {
    StartApp(server);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    net->StartPing();
    EXPECT_TRUE(net->IsPinging());
    // The first ping goes out at the next pump; its reply logs the lag from its own send.
    ASSERT_TRUE(StepUntil([&] { return net->LastPingLagMs() >= 0; }));
    EXPECT_TRUE(log.Contains("recieve ping lag:" + std::to_string(net->LastPingLagMs()) + "ms"));
    EXPECT_LT(net->LastPingLagMs(), 20000);
    // The ping request: id 0 with no session, an empty header and body (8-byte frame).
    std::vector<gameserver::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header.ByteSizeLong(), 0u);
    EXPECT_TRUE(requests[0].body.empty());
    // Ping sends do not arm the watchdog.
    EXPECT_FALSE(net->IsWatchdogRunning());

    // 5 s of game time per ping: at 0.25 s per frame, 20 frames.
    const double start = engine::Time::GameTime();
    while (engine::Time::GameTime() - start < 10.1) Step(0.25);
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount(0) >= 3; }, 2000ms, 0.0));
    EXPECT_EQ(server.RequestCount(0), 3u);
    // Frozen at time scale 0.
    engine::Time::SetTimeScale(0.0f);
    Steps(200, 0.25);
    engine::Time::SetTimeScale(1.0f);
    Steps(3, 0.0);
    EXPECT_EQ(server.RequestCount(0), 3u);
    net->StopPing();
    EXPECT_FALSE(net->IsPinging());
    Steps(100, 0.25);
    EXPECT_EQ(server.RequestCount(0), 3u);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(NetConnection, TheWatchdogFiresAfterTwentySecondsOfGameTimeAndFreezesAtScaleZero) {
    server.Configure([](gameserver::Behaviour& b) { b.withhold.insert(2); });
    StartApp(server);
    ASSERT_TRUE(ConnectAndWait());
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
    Step(0.25);  // sent in this frame's pump: the watchdog starts now
    ASSERT_TRUE(server.WaitForRequests(2, 1, 2s));
    EXPECT_TRUE(net->IsWatchdogRunning());
    // Time scale 0: no game time passes, however long.
    engine::Time::SetTimeScale(0.0f);
    Steps(400, 0.25);
    engine::Time::SetTimeScale(1.0f);
    Step(0.0);
    EXPECT_TRUE(net->IsWatchdogRunning());
    EXPECT_EQ(dialogs, 0);
    // 19.75 s of game time: still waiting.
    Steps(79, 0.25);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(helper->isConnect());
    // 20 s: the connection is closed and the dialog shown.
    Step(0.25);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(helper->HasSocket());
    EXPECT_FALSE(net->IsWatchdogRunning());
    Steps(200, 0.25);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(NetConnection, TheWatchdogMeasuresFromTheLatestNonPingSend) {
    server.Configure([](gameserver::Behaviour& b) {
        b.withhold.insert(2);
        b.withhold.insert(10);
    });
    StartApp(server);
    Record(protocol::E_C2S_LOGIC_PING);
    ASSERT_TRUE(ConnectAndWait());
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
    Step(0.25);
    Steps(39, 0.25);  // 10 s later
    helper->SendMessage(protocol::E_C2S_BIND_ACCOUNT, protocol::req_E_C2S_BIND_ACCOUNT());
    Step(0.25);
    // A ping and its reply in between change nothing.
    net->StartPing();
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(0) == 1; }, 2000ms, 0.0));
    net->StopPing();
    Steps(40, 0.25);  // 20 s after the first send
    EXPECT_EQ(dialogs, 0);
    Steps(39, 0.25);  // 19.75 s after the second
    EXPECT_EQ(dialogs, 0);
    Step(0.25);
    EXPECT_EQ(dialogs, 1);
}

// A reply of an id without a parser answers nothing: logged, the session kept, and the
// watchdog runs on to its dialog.
TEST_F(NetConnection, AReplyOfAnIdWithoutAParserLeavesTheWatchdogRunning) {
    StartApp(server);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    // Id 11 has no parser; the server answers it with an empty reply.
    protocol::req_E_C2S_BIND_INQUIRE inquire;
    helper->SendMessage(protocol::E_C2S_BIND_INQUIRE, inquire);
    Step(0.0);
    EXPECT_TRUE(net->IsWatchdogRunning());
    ASSERT_TRUE(StepUntil([&] { return log.Contains("no register protocol : 11!please reg to RegisterResponse Script.",
                                                    engine::LogLevel::Error); },
                          5000ms, 0.0));
    EXPECT_TRUE(net->IsWatchdogRunning());
    EXPECT_EQ(net->GatewaySession(), 0u);
    Steps(79, 0.25);
    EXPECT_EQ(dialogs, 0);
    Step(0.25);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(NetConnection, ErrorCode28ClosesShowsOneDialogAndStillDispatches) {
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    server.InjectErrorCode(28);
    ASSERT_TRUE(Authenticate());
    EXPECT_EQ(replies[0].header.errcode(), 28u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(helper->HasSocket());
    EXPECT_TRUE(log.Contains("error : ", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"errcode\":28", engine::LogLevel::Error));
    EXPECT_TRUE(server.WaitForPeerClosed(0, 2s));
    // The login push behind it was dropped with the connection.
    Steps(30, 0.0);
    EXPECT_EQ(RepliesOf(1000), 0u);
}

TEST_F(NetConnection, OtherErrorCodesAreLoggedAndLeftToTheHandlers) {
    server.Configure([](gameserver::Behaviour& b) { b.authErrcode = 4; });
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    ASSERT_TRUE(ConnectAndWait());
    ASSERT_TRUE(Authenticate());
    EXPECT_EQ(replies[0].header.errcode(), 4u);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(helper->isConnect());
}

TEST_F(NetConnection, AServerThatClosesIsNoticedAtTheNextSend) {
    StartApp(server);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    server.Close(0);
    // The worker marks the socket closed before its close handler logs.
    ASSERT_TRUE(StepUntil(
        [&] { return !helper->isConnect() && log.Contains("socket i<0", engine::LogLevel::Error); }));
    // Quietly: the socket is still held, nothing raised yet.
    EXPECT_TRUE(helper->HasSocket());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(disconnectedEvents, 0);
    // The keep-alive ping turns it into the disconnect dialog.
    net->StartPing();
    EXPECT_EQ(disconnectedEvents, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(helper->HasSocket());
    EXPECT_FALSE(net->IsPinging());
    EXPECT_TRUE(log.Contains("Disconnected with Server.", engine::LogLevel::Error));
    // Without a socket: "socket is null", and again the event.
    helper->SendMessage(protocol::E_C2S_LOGIC_PING, protocol::req_E_C2S_LOGIC_PING());
    EXPECT_EQ(disconnectedEvents, 2);
    EXPECT_TRUE(log.Contains("socket is null", engine::LogLevel::Error));
    EXPECT_EQ(helper->SendQueueCount(), 0u);
}

TEST_F(NetConnection, ABadFrameFromTheServerClosesTheConnection) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"total length 7", {7, 0, 0, 0, 4, 0, 0, 0}},
        {"total length 0", {0, 0, 0, 0}},
        {"total length above 205537", {0xE2, 0x22, 0x03, 0x00, 4, 0, 0, 0}},
        {"header length field 2", {12, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"header longer than the frame", {12, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}},
    };
    StartApp(server);
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::LogCapture log;
        ASSERT_TRUE(ConnectAndWait());
        ASSERT_TRUE(server.WaitForConnections(static_cast<std::size_t>(connection + 1), 2s));
        ASSERT_TRUE(server.SendRaw(connection, c.bytes));
        ASSERT_TRUE(StepUntil([&] { return !helper->isConnect(); }));
        EXPECT_TRUE(log.Contains("bad frame from the server", engine::LogLevel::Error));
        EXPECT_TRUE(server.WaitForPeerClosed(connection, 2s));
        EXPECT_LE(helper->ReceiveBufferCapacity(), static_cast<std::size_t>(ZanGame::DataHolder::kMaxFrameSize));
        ++connection;
    }
    EXPECT_EQ(dialogs, 0);
}

TEST_F(NetConnection, AFrameTheMessageLayerCannotTakeApartIsDroppedAndTheNextOneHandled) {
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    // A header that is not protobuf, then a good reply.
    const std::vector<std::uint8_t> broken = {11, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(server.SendRaw(0, broken));
    protocol::rep_E_C2S_AUTH_ACCOUNT ok;
    ok.set_uid(5);
    ASSERT_TRUE(server.Push(0, 2, ok));
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(2) == 1; }));
    EXPECT_TRUE(log.Contains("is not a MessageHeader", engine::LogLevel::Error));
    EXPECT_TRUE(helper->isConnect());
    // And directly: frames too short or with a header length that does not fit.
    EXPECT_EQ(net->TryDeserialize(std::vector<std::uint8_t>{8, 0, 0, 0}), nullptr);
    EXPECT_EQ(net->TryDeserialize(std::vector<std::uint8_t>{8, 0, 0, 0, 3, 0, 0, 0}), nullptr);
    EXPECT_EQ(net->TryDeserialize(std::vector<std::uint8_t>{8, 0, 0, 0, 5, 0, 0, 0}), nullptr);
    // An empty body parses as the reply type at its defaults.
    auto empty = net->TryDeserialize(LoopbackGameServer::Frame(10, 0, 0, ""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetTypeName(), "protocol.rep_E_C2S_BIND_ACCOUNT");
}

TEST_F(NetConnection, ANameThatDoesNotResolveIsAFailedConnect) {
    StartApp("no-such-host.invalid:30000");
    engine::LogCapture log;
    net->Connect();  // no exception
    Step();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(loginAuth, 0);
    EXPECT_FALSE(helper->HasSocket());
    EXPECT_TRUE(log.Contains("server connectfailed"));
    EXPECT_TRUE(log.Contains("does not resolve", engine::LogLevel::Error));
}

TEST_F(NetConnection, ARefusedConnectShowsTheDialog) {
    StartApp("127.0.0.1:" + std::to_string(engine::nettest::ClosedLoopbackPort()));
    engine::LogCapture log;
    net->Connect();
    ASSERT_TRUE(StepUntil([&] { return dialogs == 1; }));
    EXPECT_EQ(loginAuth, 0);
    EXPECT_FALSE(helper->isConnect());
    EXPECT_TRUE(log.Contains("Failed to clientSocket server."));
    EXPECT_TRUE(log.Contains("ConnectedCallback", engine::LogLevel::Error));
    // The socket stays held and not connected: a send raises the disconnect event.
    helper->SendMessage(protocol::E_C2S_LOGIC_PING, protocol::req_E_C2S_LOGIC_PING());
    EXPECT_EQ(disconnectedEvents, 1);
}

TEST_F(NetConnection, PortZeroAndNoReachabilityFailAtOnce) {
    StartApp("127.0.0.1:1");
    net->serverGamePort = 0;
    net->Connect();
    Step();
    EXPECT_EQ(dialogs, 1);
    engine::DeviceServices::Current()->Settings().Set("device.reachability", "none");
    net->serverGamePort = server.Port();
    net->Connect();
    Step();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(NetConnection, ReconnectClosesTheOldConnectionBeforeTheNewReaderStarts) {
    StartApp(server);
    Record(protocol::E_C2S_LOGIC_PING);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ConnectAndWait());
        ASSERT_TRUE(server.WaitForConnections(static_cast<std::size_t>(round + 1), 2s));
        if (round > 0) {
            EXPECT_TRUE(server.WaitForPeerClosed(round - 1, 2s));
        }
        EXPECT_EQ(helper->LiveReceiveThreads(), 1);
        net->StartPing();
        ASSERT_TRUE(StepUntil([&] { return RepliesOf(0) == static_cast<std::size_t>(round + 1); }));
        net->StopPing();
    }
    EXPECT_EQ(helper->ConnectionCount(), 4);
    EXPECT_EQ(helper->MaxConcurrentReceivers(), 1);
    EXPECT_TRUE(server.WaitForOpenConnections(1, 2s));
    // After the server closed: a new connect works as the first one did.
    server.Close(3);
    ASSERT_TRUE(StepUntil([&] { return !helper->isConnect(); }));
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(helper->LiveReceiveThreads(), 1);
    helper->Closed();
    EXPECT_EQ(helper->LiveReceiveThreads(), 0);
    EXPECT_TRUE(helper->isStopReceive());
    EXPECT_EQ(dialogs, 0);
}

TEST_F(NetConnection, SplitRepliesAreCutOnceTheirLastByteArrives) {
    server.Configure([](gameserver::Behaviour& b) {
        b.splitBytes = 3;
        b.splitPauseMs = 1;
    });
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    Record(protocol::E_C2S_LOGIN);
    ASSERT_TRUE(ConnectAndWait());
    ASSERT_TRUE(Authenticate());
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(1000) == 1; }));
    EXPECT_EQ(replies[0].As<protocol::rep_E_C2S_AUTH_ACCOUNT>()->uid(), 10001u);
}

TEST_F(NetConnection, CoalescedRepliesAreHandedOnOnePerFrame) {
    server.Configure([](gameserver::Behaviour& b) {
        b.coalesce = true;
        b.delayMs[2] = 50;  // the reply and the login push go out together, in one write
    });
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    Record(protocol::E_C2S_LOGIN);
    ASSERT_TRUE(ConnectAndWait());
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
    Step(0.0);
    ASSERT_TRUE(server.WaitForRequests(2, 1, 2s));
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (helper->ReceivedFrameCount() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(helper->ReceivedFrameCount(), 2u);
    Step(0.0);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].header.msg_id(), 2u);
    Step(0.0);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].header.msg_id(), 1000u);
}

TEST_F(NetConnection, ADelayedReplyArrivesWithinTheWatchdog) {
    server.Configure([](gameserver::Behaviour& b) { b.delayMs[2] = 300; });
    StartApp(server);
    Record(protocol::E_C2S_AUTH_ACCOUNT);
    ASSERT_TRUE(ConnectAndWait());
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
    Step(0.0);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntil([&] { return RepliesOf(2) == 1; }, 5000ms, 0.01));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 250ms);
    EXPECT_FALSE(net->IsWatchdogRunning());
    EXPECT_EQ(dialogs, 0);
}

TEST_F(NetConnection, SendsOneMessagePerFrameInOrder) {
    StartApp(server);
    ASSERT_TRUE(ConnectAndWait());
    for (int i = 0; i < 3; ++i) helper->SendMessage(protocol::E_C2S_LOGIC_PING, protocol::req_E_C2S_LOGIC_PING());
    helper->SendMessage(protocol::E_C2S_LOGIN, protocol::req_E_C2S_LOGIN());
    EXPECT_EQ(helper->SendQueueCount(), 4u);
    Step(0.0);
    EXPECT_EQ(helper->SendQueueCount(), 3u);
    Steps(3, 0.0);
    EXPECT_EQ(helper->SendQueueCount(), 0u);
    ASSERT_TRUE(server.WaitForRequests(1000, 1, 2s));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].header.msg_id(), 1000u);
}

TEST_F(NetConnection, ClosedDropsTheQueuesAndKeepsTheReloginQueue) {
    StartApp(server);
    ASSERT_TRUE(ConnectAndWait());
    helper->SaveReloginMessage(2, GuestAuth());
    helper->SendMessage(protocol::E_C2S_LOGIC_PING, protocol::req_E_C2S_LOGIC_PING());
    helper->Closed();
    EXPECT_EQ(helper->SendQueueCount(), 0u);
    EXPECT_EQ(helper->ReloginQueueCount(), 1u);
    EXPECT_FALSE(helper->HasSocket());
    helper->Closed();  // again, with no socket: only the log line
    ASSERT_TRUE(ConnectAndWait());
    helper->ReSendReloginSaveMessages();
    EXPECT_EQ(helper->ReloginQueueCount(), 0u);
    EXPECT_EQ(helper->SendQueueCount(), 1u);
    Step(0.0);
    ASSERT_TRUE(server.WaitForRequests(2, 1, 2s));
}

TEST_F(NetConnection, AStalledConnectGivesUpAfterFiveSecondsOfRealTime) {
    engine::nettest::StalledListener stalled;
    ASSERT_TRUE(stalled.IsReady());
    StartApp("127.0.0.1:" + std::to_string(stalled.Port()));
    const auto start = std::chrono::steady_clock::now();
    net->Connect();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 8000ms);
    Step();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(loginAuth, 0);
    // Reported once, whichever side gave up first.
    Steps(400);
    EXPECT_EQ(dialogs, 1);
}

}  // namespace

namespace {

// A server that stops reading: the sends back up until one does not finish within 5 s
// of real time; the connection is then closed quietly and the next message raises
// Net_Disconnected.
TEST_F(NetConnection, ASendThatDoesNotFinishClosesTheConnectionQuietly) {
    engine::nettest::LoopbackTcpServer stalled;
    ASSERT_TRUE(stalled.IsListening());
    stalled.SetReading(false);
    StartApp("127.0.0.1:" + std::to_string(stalled.Port()));
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    protocol::req_E_C2S_LOGIN big;
    big.set_token(std::string(200000, 't'));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (helper->HasSocket() && std::chrono::steady_clock::now() < until) {
        if (helper->SendQueueCount() == 0) helper->SendMessage(protocol::E_C2S_LOGIN, big);
        Step(0.0);
    }
    ASSERT_FALSE(helper->HasSocket());
    EXPECT_TRUE(log.Contains("协议发送失败!", engine::LogLevel::Error));
    EXPECT_EQ(disconnectedEvents, 0);
    EXPECT_EQ(dialogs, 0);
    helper->SendMessage(protocol::E_C2S_LOGIC_PING, protocol::req_E_C2S_LOGIC_PING());
    EXPECT_EQ(disconnectedEvents, 1);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(NetConnection, AMessageAboveTheFrameMaximumIsNotSentAndClosesTheConnection) {
    StartApp(server);
    engine::LogCapture log;
    ASSERT_TRUE(ConnectAndWait());
    protocol::req_E_C2S_LOGIN huge;
    huge.set_token(std::string(ZanGame::DataHolder::kMaxFrameSize, 't'));
    helper->SendMessage(protocol::E_C2S_LOGIN, huge);
    Step(0.0);
    EXPECT_TRUE(log.Contains("send error : the frame of", engine::LogLevel::Error));
    EXPECT_FALSE(helper->HasSocket());
    EXPECT_TRUE(server.WaitForPeerClosed(0, 2s));
    EXPECT_EQ(server.BadFrames(), 0u);
    EXPECT_EQ(server.RequestCount(1000), 0u);
}

}  // namespace

namespace {

TEST_F(NetConnection, ConnectsOverIPv6WithTheBracketedSetting) {
    LoopbackGameServer v6(LoopbackGameServer::Options{true, 0});
    if (!v6.IsRunning()) GTEST_SKIP() << "no IPv6 loopback: " << v6.SetupError();
    StartApp("[::1]:" + std::to_string(v6.Port()));
    engine::LogCapture log;
    EXPECT_EQ(net->serverIpOrHostName(), "::1");
    EXPECT_EQ(net->serverGamePort, v6.Port());
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_TRUE(log.Contains("Connect IPV6"));
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, GuestAuth());
    EXPECT_TRUE(StepUntil([&] { return net->GatewaySession() == v6.SessionOf(0); }));
}

}  // namespace
