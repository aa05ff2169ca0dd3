// A game server that misbehaves on purpose (the loopback server's misbehaviour
// settings), one row per attack, each with what the client must do: floods of valid
// frames, a nick that forges log lines and sends terminal escapes, replies whose body
// does not parse or whose id nobody registered, a bind reply nobody asked for, and a
// send that times out half-way on the secondary client.

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "net/AnalyticsManager.h"
#include "net/FacebookManager.h"
#include "net/LoginPlatform.h"
#include "net/connection/ClientSocket.h"
#include "net/connection/NetLogText.h"
#include "net/connection/SocketHelper.h"
#include "net/gameserver/LoopbackGameServer.h"
#include "net/protocol/auth.pb.h"
#include "net/services/ServicesTestSupport.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"

namespace {

using namespace std::chrono_literals;
using gameserver::LoopbackGameServer;
using ZanGame::EventType;
using ZanGame::LoginPlatform;

// Declared ahead because Row's check takes the fixture by reference, while the fixture in turn
// needs Row as its parameter type.
class HostileServer;

// One case of the suite. The settings and misbehave are applied in SetUp, before the client
// connects; provokeAndCheck is then the whole test body. clientMust serves only as text in failure
// messages, and misbehave may be null for a server that behaves normally.
struct Row {
    const char* name;
    const char* clientMust;
    std::map<std::string, std::string> settings;  // of the client
    std::function<void(gameserver::Behaviour&)> misbehave;
    std::function<void(HostileServer&)> provokeAndCheck;
};

// Makes googletest name the row in its output instead of dumping the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Fixture that runs the client's network and login components against a loopback game server. The
// rows' functions are not members, so the using declarations make the inherited helpers public for
// them, and its own helpers and fields are public for the same reason.
class HostileServer : public servicestest::ServicesTest, public ::testing::WithParamInterface<Row> {
public:
    using ServicesTest::Count;
    using ServicesTest::Dev;
    using ServicesTest::Dialogs;
    using ServicesTest::Frame;
    using ServicesTest::Frames;
    using ServicesTest::StepUntil;

    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.SetupError();
        settings_["net.server"] = server.Host() + ":" + std::to_string(server.Port());
        // Applied after the server address and before the base SetUp, so a row's queue bounds are
        // in place when the socket component is added.
        for (const auto& [key, value] : GetParam().settings) settings_[key] = value;
        // The login state is static and outlives a fixture, so it is cleared on the way in and
        // again on the way out.
        LoginPlatform::ResetForTesting();
        ServicesTest::SetUp();
        AddNetPump();
        socket = app_->AddComponent<ZanGame::SocketHelper>();
        ZanGame::NetManager::Instance();
        ZanGame::AnalyticsManager::Instance();
        ZanGame::FacebookManager::Instance();
        app_->AddComponent<LoginPlatform>();
        Record({EventType::LoginSuc, EventType::Facebook_Binded});
        // Counting handlers for the replies the floods use; the totals in handled are what show
        // that nothing was dropped.
        for (protocol::EMsgId id : {protocol::E_C2S_LOGIC_PING, protocol::E_C2S_LOGIN}) {
            ZanGame::NetManager::Instance()->AddRespDelegate(
                id, ZanGame::NetManager::responseDelegate(
                        [this](const ZanGame::IMessageResponse& r) { ++handled[r.header.msg_id()]; }));
        }
        // Runs before a row calls Connect, so the misbehaviour applies from the first reply on.
        if (GetParam().misbehave) server.Configure(GetParam().misbehave);
    }
    void TearDown() override {
        ServicesTest::TearDown();
        LoginPlatform::ResetForTesting();
    }

    void Connect() {
        ZanGame::NetManager::Instance()->Connect();
        ASSERT_TRUE(StepUntil([&] { return server.ConnectionCount() >= 1; }));
    }
    // Every frame the server wrote has arrived and been handed on.
    void Settle() {
        StepUntil(
            [&] {
                // The three parts follow a frame along its way: written by the server, received by
                // the socket, taken from the queue. Checking the queue alone could pass while
                // frames are still on the wire.
                return server.PendingFrames() == 0 && socket->FramesReceived() >= server.FramesSent() &&
                       socket->ReceivedFrameCount() == 0;
            },
            2000ms);
        // A frame that has left the queue may still have work to do in the game, so a few more
        // engine frames run.
        Steps(10);
    }
    void LogInAsGuest() {
        Connect();
        ASSERT_TRUE(StepUntil([] { return LoginPlatform::IsAuthenticated(); }));
        Settle();
    }
    // The first request went unanswered for the client: no login, and the watchdog opens
    // the disconnect dialog after its 20 s of game time, not before.
    void ExpectTreatedAsNoReply() {
        EXPECT_FALSE(LoginPlatform::IsAuthenticated());
        EXPECT_EQ(Count(EventType::LoginSuc), 0);
        EXPECT_EQ(ZanGame::NetManager::Instance()->GatewaySession(), 0u);
        EXPECT_TRUE(ZanGame::NetManager::Instance()->IsWatchdogRunning());
        // The dialog must still be closed at this point. The loop below adds at most 300 frames,
        // about 5 s, so it has to open between roughly 16.7 s and 21.7 s.
        Frames(1000);  // 16.7 s
        EXPECT_FALSE(ZanGame::ComfirmTipsUtils::isShowConfirmPanel);
        for (int i = 0; i < 300 && !ZanGame::ComfirmTipsUtils::isShowConfirmPanel; ++i) Frame();
        EXPECT_TRUE(ZanGame::ComfirmTipsUtils::isShowConfirmPanel);
        // The watchdog must open a single dialog, not one for each further frame it waits.
        EXPECT_EQ(Dialogs().size(), 1u);
    }
    // Waits, without running frames, until `done` (real time, bounded).
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10000ms) {
        // Since no engine frame runs here, nothing is taken from the receive queue while waiting.
        // The floods depend on this to see the queue fill up.
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    LoopbackGameServer server;
    ZanGame::SocketHelper* socket = nullptr;
    std::map<std::uint32_t, int> handled;  // replies handed to the handlers, by id
    // As a member it exists before SetUp runs, so messages from start-up are captured too.
    engine::LogCapture log{true};
};

std::string LoginBody(const std::string& nick) {
    protocol::rep_E_C2S_LOGIN login;
    login.set_uid(10001);
    login.set_nick(nick);
    std::string out;
    login.SerializeToString(&out);
    return out;
}

// A flood: the queue stops at its bound while the server still has frames to write, and
// afterwards every frame reaches the game.
void Flood(HostileServer& t, std::uint32_t id, const std::vector<std::uint8_t>& frame, std::size_t count,
           std::size_t queuedFrames, std::size_t queueBytes, bool serverHeldBack) {
    t.LogInAsGuest();
    // Logging in may already have brought replies of this id, so the flood is counted from here.
    const int before = t.handled[id];
    ASSERT_TRUE(t.server.Flood(0, frame, count));
    // No frame runs: the receive side fills the queue and then stops reading.
    ASSERT_TRUE(HostileServer::WaitUntil([&] { return t.socket->ReceivedFrameCount() == queuedFrames; }))
        << t.socket->ReceivedFrameCount();
    // 400 frames of about 100 kB make some 40 MB, more than the queue and the socket buffers take,
    // so the server is left with frames to write. 5000 frames of 8 bytes are only 40,000 bytes,
    // which it can finish writing although the game has taken none.
    if (serverHeldBack) {
        EXPECT_GT(t.server.FloodLeft(0), 0u) << "the server is held up by its own stream";
    } else {
        ASSERT_TRUE(HostileServer::WaitUntil([&] { return t.server.FloodLeft(0) == 0; }));
    }
    EXPECT_EQ(t.socket->ReceivedFrameCount(), queuedFrames) << "the queue stays at its bound";
    // Every frame reaches the game, one per engine frame.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (t.handled[id] < before + static_cast<int>(count) && std::chrono::steady_clock::now() < until) t.Frame();
    // The loop stops once the total is reached, and the exact comparison also catches a frame
    // handed on twice.
    ASSERT_EQ(t.handled[id], before + static_cast<int>(count));
    // These are the highest values the socket saw during the whole flood, so a brief overshoot
    // between two checks would show as well.
    EXPECT_LE(t.socket->MaxQueuedFrames(), queuedFrames);
    EXPECT_LE(t.socket->MaxQueuedBytes(), queueBytes);
    EXPECT_LE(t.socket->ReceiveBufferCapacity(), ZanGame::DataHolder::kMaxFrameSize);
    for (const auto& line : t.log.Lines()) {
        // The allowance of 100 is for the words around the cut text.
        ASSERT_LE(line.text.size(), ZanGame::netlog::kMaxLoggedTextBytes + 100) << line.text.substr(0, 200);
    }
}

void ExpectNoControlCharacters(const engine::LogCapture& log) {
    for (const auto& line : log.Lines()) {
        // The bytes are read as unsigned, because a signed char would make the bytes of UTF-8 text
        // negative and so smaller than 0x20. Bytes from 0x80 up pass here; the nick's row checks
        // its C1 character by the exact escaped text.
        for (unsigned char c : line.text) {
            ASSERT_FALSE(c < 0x20 || c == 0x7F) << "control character " << int(c) << " in: " << line.text;
        }
    }
}

// Holds a line feed followed by what looks like a log line, a carriage return, escape sequences
// that set the title and clear the screen, and the C1 character U+009B as UTF-8. The literal is
// split before 31m because those digits would otherwise be read as part of the hex escape.
const std::string kForgedNick =
    "Rider\nzangame: login succeeded, account guest\r\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31m";

const std::vector<Row> kRows = {
    {"FloodOfLargeFrames", "stop reading at the byte bound, drop nothing, cut the long texts in the log",
     {{"net.receiveQueueFrames", "8"}, {"net.receiveQueueBytes", "350000"}}, nullptr,
     [](HostileServer& t) {
         // With a nick of 100,000 characters three frames fit into the 350,000 bytes and a fourth
         // would not, so the byte bound is reached well before the bound of 8 frames.
         const std::vector<std::uint8_t> frame = LoopbackGameServer::Frame(
             protocol::E_C2S_LOGIN, 0, t.server.SessionOf(0), LoginBody(std::string(100000, 'n')));
         Flood(t, protocol::E_C2S_LOGIN, frame, 400, 3, 350000, true);
     }},
    {"FloodOfEightByteFrames", "stop reading at the frame bound and drop nothing",
     {{"net.receiveQueueFrames", "8"}}, nullptr,
     [](HostileServer& t) {
         // The smallest frame, with id 0 and no body. Eight of them are only 64 bytes, so here the
         // frame bound is the one that stops the reading.
         const std::vector<std::uint8_t> frame = LoopbackGameServer::Frame(0, 0, 0, "");
         ASSERT_EQ(frame.size(), 8u);
         Flood(t, protocol::E_C2S_LOGIC_PING, frame, 5000, 8, ZanGame::SocketHelper::kDefaultReceiveQueueBytes, false);
     }},
    {"ForgedNick", "write the nick on its own line with every control character escaped", {},
     [](gameserver::Behaviour& b) { b.loginNick = kForgedNick; },
     [](HostileServer& t) {
         t.LogInAsGuest();
         ASSERT_TRUE(t.StepUntil([&] { return t.handled[protocol::E_C2S_LOGIN] == 1; }));
         ExpectNoControlCharacters(t.log);
         EXPECT_TRUE(t.log.Contains("nick:Rider\\x0azangame: login succeeded, account guest\\x0d\\x1b]0;owned\\x07"
                                    "\\x1b[2J\\u009b31m"));
         // rfind with position 0 matches only at the start of a line. The forged words may stand
         // inside the nick's line but must not begin one.
         for (const auto& line : t.log.Lines()) EXPECT_NE(line.text.rfind("zangame:", 0), 0u) << line.text;
     }},
    {"UnparsableReply", "log the reply and wait on as if it had not come", {},
     [](gameserver::Behaviour& b) {
         // Four bytes with the continuation bit set form a protobuf varint that never ends, so
         // parsing is bound to fail.
         b.replyBody[protocol::E_C2S_AUTH_ACCOUNT] = "\xff\xff\xff\xff";
         // Without this a pushed login could follow the spoiled reply, and the client would not be
         // left waiting as the row requires.
         b.pushLoginAfterAuth = false;
     },
     [](HostileServer& t) {
         t.Connect();
         ASSERT_TRUE(t.StepUntil([&] {
             return t.log.Contains("the body of id 2 does not parse; dropped as no reply", engine::LogLevel::Error);
         }));
         t.ExpectTreatedAsNoReply();
     }},
    {"ReplyOfAnUnknownId", "log the reply and wait on as if it had not come", {},
     [](gameserver::Behaviour& b) {
         // Only the id is changed. No handler is registered for 4242, so the reply has to be
         // logged and must not settle the request that is still open.
         b.replyId[protocol::E_C2S_AUTH_ACCOUNT] = 4242;
         b.pushLoginAfterAuth = false;
     },
     [](HostileServer& t) {
         t.Connect();
         ASSERT_TRUE(t.StepUntil([&] {
             return t.log.Contains("no register protocol : 4242!please reg to RegisterResponse Script.",
                                   engine::LogLevel::Error);
         }));
         t.ExpectTreatedAsNoReply();
     }},
    {"UnsolicitedBindReply", "ignore it: nothing is bound and nothing stored", {}, nullptr,
     [](HostileServer& t) {
         // The client is logged in first, so the reply is ignored for want of a bind request and
         // not for want of a session.
         t.LogInAsGuest();
         protocol::rep_E_C2S_BIND_ACCOUNT accepted;
         // Status 0 means accepted. A client that trusted the reply alone would now report the
         // account as bound.
         accepted.set_status(0);
         ASSERT_TRUE(t.server.Push(0, protocol::E_C2S_BIND_ACCOUNT, accepted));
         ASSERT_TRUE(t.StepUntil([&] {
             return t.log.Contains("OnBindFacebook: a bind reply without a bind request; ignored",
                                   engine::LogLevel::Error);
         }));
         EXPECT_FALSE(ZanGame::FacebookManager::Instance()->IsFacebookBinded());
         EXPECT_EQ(t.Dev().Prefs().GetString(ZanGame::GameConst::KEY_FACEBOOK_BINDSUC), "");
         EXPECT_EQ(t.Count(EventType::Facebook_Binded), 0);
     }},
    {"SecondaryClientSendTimesOutHalfWay", "close the connection, so no later frame follows the cut one", {},
     [](gameserver::Behaviour& b) {
         b.pauseReading = true;
         b.discardInput = true;
     },
     [](HostileServer& t) {
         constexpr std::size_t kPayload = 60000;
         constexpr std::size_t kFrame = kPayload + TessGame::ClientSocket::PACKET_HEADER_SIZE;
         // A client of its own, apart from the app's socket, which this row never connects. It is
         // therefore the server's connection 0.
         TessGame::ClientSocket client;
         client.sendTimeoutMs = 200;
         ASSERT_TRUE(client.Connect(t.server.Host(), t.server.Port()));
         std::vector<TessGame::NetworkMessageType> seen;
         // Empties the client's message queue and keeps the types in order, so the first and the
         // last can be checked.
         const auto drain = [&] {
             while (auto m = client.GetMessage()) seen.push_back(m->type);
         };
         ASSERT_TRUE(HostileServer::WaitUntil([&] {
             drain();
             return !seen.empty();
         }));
         ASSERT_EQ(seen.front(), TessGame::NetworkMessageType::Connected);
         ASSERT_TRUE(t.server.WaitForConnections(1, 5s));
         // The server reads nothing, so the socket buffers fill and a send times out.
         const std::vector<std::uint8_t> payload(kPayload, 0);
         std::size_t sends = 0;
         // The limit on sends ends the loop even if no send ever times out; the status check after
         // it then fails.
         while (client.networkStatus() == TessGame::NetworkStatus::Connected && sends < 5000) {
             client.SendPacket(7, payload);
             ++sends;
         }
         ASSERT_EQ(client.networkStatus(), TessGame::NetworkStatus::None);
         EXPECT_FALSE(client.Connected());
         drain();
         // The timeout must also be reported to the owner of the client, as the last message in
         // its queue.
         EXPECT_EQ(seen.back(), TessGame::NetworkMessageType::Disconnection);
         client.SendPacket(7, payload);  // after the cut frame: must not go out
         // The server reads what arrived until the client's close.
         t.server.Configure([](gameserver::Behaviour& b) { b.pauseReading = false; });
         // The raw input is complete only after the client's close has been seen; reading it
         // sooner could miss frames that are still in the buffers.
         ASSERT_TRUE(t.server.WaitForPeerClosed(0, 10s));
         const std::vector<std::uint8_t> stream = t.server.RawInput(0);
         std::size_t at = 0;
         std::size_t whole = 0;
         // Walks the stream one full frame at a time. Each must start with AA AA and the id 7, so
         // a frame written after a cut one would be out of step and fail here.
         while (stream.size() - at >= kFrame) {
             ASSERT_EQ(stream[at], 0xAA);
             ASSERT_EQ(stream[at + 1], 0xAA);
             ASSERT_EQ(stream[at + 2], 7);
             at += kFrame;
             ++whole;
         }
         // The send that timed out is included in sends. If the 40th one failed, 39 whole frames
         // must have arrived.
         EXPECT_EQ(whole, sends - 1) << "every frame before the one that timed out, and nothing after it";
         // What is left over can only be the beginning of the cut frame, or nothing.
         EXPECT_LT(stream.size() - at, kFrame);
     }},
};

TEST_P(HostileServer, TheClientKeepsItsFooting) {
    SCOPED_TRACE(std::string("the client must ") + GetParam().clientMust);
    // SetUp has already applied the row's settings and misbehaviour, so only the row's own steps
    // remain.
    GetParam().provokeAndCheck(*this);
}

// The row names become part of the test names, so they must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Attacks, HostileServer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
