// The message layer without a server: registration, dispatch order, the log texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/connection/ConnectionTestSupport.h"
#include "net/connection/NetLogText.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"
#include "net/protocol/auth.pb.h"

namespace {

using ZanGame::IMessageResponse;
using ZanGame::NetManager;

// An empty body still parses, since a protobuf message without any bytes has all its fields at
// their defaults. The tests can therefore drive dispatch with an id alone.
std::vector<std::uint8_t> Frame(std::uint32_t id, std::uint32_t errcode = 0, std::uint64_t session = 0) {
    return gameserver::LoopbackGameServer::Frame(id, errcode, session, "");
}

// Two instances share one method, so a test can tell whether delegates are compared by object as
// well as by method.
struct Listener {
    int calls = 0;
    void OnReply(const IMessageResponse&) { ++calls; }
};

class NetManagerTest : public nettest::ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        StartApp("");
    }
};

// The first three expectations record the state the fixture leaves after start-up. Further Init
// calls must not change it, because a handler registered twice would run twice for one event.
TEST_F(NetManagerTest, InitTwiceRegistersOnce) {
    EXPECT_EQ(bus->InfoHandlerCount(ZanGame::EventType::Net_Disconnected), 1u);
    EXPECT_EQ(net->DelegateCount(0), 1u);
    EXPECT_EQ(net->ParserCount(), 4u);
    net->Init();
    net->Init();
    EXPECT_EQ(bus->InfoHandlerCount(ZanGame::EventType::Net_Disconnected), 1u);
    EXPECT_EQ(net->DelegateCount(0), 1u);
    EXPECT_EQ(net->ParserCount(), 4u);
    for (int id : {0, 2, 1000, 10}) EXPECT_TRUE(net->HasParser(id)) << id;
    // An id outside the four shows that HasParser does not simply accept everything.
    EXPECT_FALSE(net->HasParser(11));
    // UnInit takes the handlers off; the parsers stay.
    net->UnInit();
    EXPECT_EQ(bus->InfoHandlerCount(ZanGame::EventType::Net_Disconnected), 0u);
    EXPECT_EQ(net->DelegateCount(0), 0u);
    EXPECT_EQ(net->ParserCount(), 4u);
    // Init has to register again after UnInit. A guard that only remembered an earlier Init would
    // leave the count at 0 here.
    net->Init();
    EXPECT_EQ(bus->InfoHandlerCount(ZanGame::EventType::Net_Disconnected), 1u);
}

TEST_F(NetManagerTest, TheSameObjectAndMethodIsAddedOnce) {
    Listener a, b;
    net->AddRespDelegate(protocol::E_C2S_LOGIN, NetManager::responseDelegate(&a, &Listener::OnReply));
    net->AddRespDelegate(protocol::E_C2S_LOGIN, NetManager::responseDelegate(&a, &Listener::OnReply));
    net->AddRespDelegate(protocol::E_C2S_LOGIN, NetManager::responseDelegate(&b, &Listener::OnReply));
    // Three additions leave two delegates, because the second one for a equals the first.
    EXPECT_EQ(net->DelegateCount(1000), 2u);
    net->TryDeserialize(Frame(1000));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // The delegate passed for removal is built afresh, so it has to be found by equality and not
    // by identity.
    net->DelRespDelegate(protocol::E_C2S_LOGIN, NetManager::responseDelegate(&a, &Listener::OnReply));
    // Nothing was added under this id, and removing from it must not touch the delegates of the
    // login id. After the next reply a stays at 1 and b reaches 2.
    net->DelRespDelegate(protocol::E_C2S_BIND_ACCOUNT, NetManager::responseDelegate(&a, &Listener::OnReply));
    net->TryDeserialize(Frame(1000));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
}

TEST_F(NetManagerTest, HandlersRunInOrderAndChangesCountFromTheNextReply) {
    std::vector<std::string> order;
    Listener late;
    // It has a name so that the first handler can hand the same delegate to DelRespDelegate while
    // a reply is being dispatched.
    NetManager::responseDelegate second([&](const IMessageResponse&) { order.push_back("second"); });
    net->AddRespDelegate(protocol::E_C2S_BIND_ACCOUNT, NetManager::responseDelegate([&](const IMessageResponse& r) {
                             order.push_back("first");
                             EXPECT_NE(r.As<protocol::rep_E_C2S_BIND_ACCOUNT>(), nullptr);
                             // This runs on both replies. The second addition of late finds it
                             // already there, which is why late is called once and not twice on
                             // the second reply.
                             net->AddRespDelegate(protocol::E_C2S_BIND_ACCOUNT,
                                                  NetManager::responseDelegate(&late, &Listener::OnReply));
                             net->DelRespDelegate(protocol::E_C2S_BIND_ACCOUNT, second);
                         }));
    net->AddRespDelegate(protocol::E_C2S_BIND_ACCOUNT, second);
    net->AddRespDelegate(protocol::E_C2S_BIND_ACCOUNT, NetManager::responseDelegate([&](const IMessageResponse&) {
                             order.push_back("third");
                             // The exception must stay inside TryDeserialize. If it escaped, the
                             // test would end here as failed and the second reply would not be
                             // sent.
                             throw std::runtime_error("a handler that fails");
                         }));
    net->TryDeserialize(Frame(10));
    // Although it was removed during this reply, second still runs, and late does not run yet.
    // Both changes show in the next round.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(late.calls, 0);
    order.clear();
    net->TryDeserialize(Frame(10));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(late.calls, 1);
}

TEST_F(NetManagerTest, SendMessageWithoutASocketRaisesTheEventAndShowsTheDialog) {
    helper->SendMessage(protocol::E_C2S_AUTH_ACCOUNT, protocol::req_E_C2S_AUTH_ACCOUNT());
    EXPECT_EQ(disconnectedEvents, 1);
    EXPECT_EQ(dialogs, 1);
    // The message is not kept for a later connection.
    EXPECT_EQ(helper->SendQueueCount(), 0u);
    // Ping without a socket: the same, and the ping stops.
    net->StartPing();
    // The counter runs on from the send above, so 2 means one more event for the ping.
    EXPECT_EQ(disconnectedEvents, 2);
    EXPECT_FALSE(net->IsPinging());
}

TEST_F(NetManagerTest, TheWatchdogFallsBackToATimerWithoutAHostAndStopsOnAParsedNonZeroReply) {
    app->SetActive(false);  // the transport's component cannot host routines
    net->CheckServerResponseTimeOut(2);
    EXPECT_TRUE(net->IsWatchdogRunning());
    net->TryDeserialize(Frame(0));  // a ping reply: no
    EXPECT_TRUE(net->IsWatchdogRunning());
    net->TryDeserialize(Frame(12345));  // an id without parser: no, it answers nothing
    EXPECT_TRUE(net->IsWatchdogRunning());
    net->TryDeserialize(Frame(2));  // an authentication reply (empty body): yes
    EXPECT_FALSE(net->IsWatchdogRunning());
    net->CheckServerResponseTimeOut(10);
    // 79 steps of 0.25 add up to 19.75, just short of the limit. The eightieth reaches 20.0 and
    // must bring up the dialog.
    Steps(79, 0.25);
    EXPECT_EQ(dialogs, 0);
    Step(0.25);
    EXPECT_EQ(dialogs, 1);
}

TEST(NetLogText, SecretsShowTheirLastFourCharactersOnly) {
    using ZanGame::netlog::MaskSecret;
    using ZanGame::netlog::MaskSession;
    EXPECT_EQ(MaskSecret(""), "");
    // A secret of four characters is starred completely, because showing its last four would show
    // all of it.
    EXPECT_EQ(MaskSecret("abcd"), "****");
    EXPECT_EQ(MaskSecret("0123456789abcdef"), "****cdef");
    // Zero stays readable, so a log tells "no session" from a hidden one.
    EXPECT_EQ(MaskSession(0), "0");
    EXPECT_EQ(MaskSession(6799205633298616884ULL), "****6884");

    protocol::req_E_C2S_AUTH_ACCOUNT fb;
    fb.set_kind(1);
    fb.set_account("100020003000");
    fb.set_passwd("EAABsecret");
    const std::string text = ZanGame::netlog::MessageText(fb);
    // The last four of the twelve digits remain. The search includes the quotes, so the masked
    // value must be the whole value.
    EXPECT_NE(text.find("\"account\":\"****3000\""), std::string::npos) << text;
    EXPECT_EQ(text.find("EAAB"), std::string::npos) << text;
    EXPECT_EQ(text.find("100020003000"), std::string::npos) << text;

    protocol::MessageHeader h;
    h.set_msg_id(2);
    h.set_errcode(28);
    h.set_gateway_session(6799205633298616884ULL);
    const std::string header = ZanGame::netlog::MessageText(h);
    EXPECT_NE(header.find("\"gatewaySession\":\"****6884\""), std::string::npos) << header;
    EXPECT_NE(header.find("28"), std::string::npos) << header;
    // Quotes and control characters in a masked tail cannot break the line.
    EXPECT_EQ(ZanGame::netlog::MaskJsonValues(R"({"account":"abcdef\"\n"})", "account"), R"({"account":"****ef\"?"})");
}

TEST(NetLogText, OutsideTextStaysOnItsLineAndIsCut) {
    using ZanGame::netlog::OutsideText;
    struct Case {
        std::string in;
        std::size_t limit;
        std::string out;
    };
    // The limit counts input bytes: ten x with limit 4 keep four and report six. Limit 3 falls
    // inside the three-byte character after "ab", which is then kept whole, without a note. The
    // literal before "31m" is split because a hex escape would swallow the digits, and the NUL
    // case passes its length because the literal would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"Rider", 1024, "Rider"},
        {"a\nb\r\tc", 1024, "a\\x0ab\\x0d\\x09c"},
        {"\x1b[2J\x07\x7f", 1024, "\\x1b[2J\\x07\\x7f"},
        {"\xc2\x9b" "31m", 1024, "\\u009b31m"},                      // C1 control
        {"\xe6\x98\xb5\xe7\xa7\xb0", 1024, "\xe6\x98\xb5\xe7\xa7\xb0"},  // UTF-8 kept
        {"\xff\xc3(\xed\xa0\x80", 1024, "\\xff\\xc3(\\xed\\xa0\\x80"},    // not UTF-8
        {std::string(10, 'x'), 4, "xxxx...(6 more bytes)"},
        {"ab\xe6\x98\xb5", 3, "ab\xe6\x98\xb5"},                         // whole characters
        {std::string("a\0b", 3), 1024, "a\\x00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(OutsideText(c.in, c.limit), c.out) << c.in;

    // A message's diagnostic text is cut too.
    protocol::rep_E_C2S_LOGIN login;
    login.set_nick(std::string(100000, 'n'));
    const std::string text = ZanGame::netlog::MessageText(login);
    // The 32 extra bytes leave room for the note on how much was cut.
    EXPECT_LE(text.size(), ZanGame::netlog::kMaxLoggedTextBytes + 32);
    EXPECT_NE(text.find("more bytes)"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(NetManagerTest, TheDefaultDialogGoesThroughComfirmTipsUtils) {
    // Clearing the hook sends the requests down the default path, where the log is the evidence.
    ZanGame::NetDialogs::SetShowDisconnectTips({});
    engine::LogCapture log;
    net->ShowDisconnectUI("title", "content");  // no dialog template here: refused, and nothing breaks
    net->ShowDisconnectUI();
    EXPECT_FALSE(helper->HasSocket());
    // Both requests reached the dialog utility, which could not build the dialog and so
    // left the way open for the next one.
    size_t refused = 0;
    for (const auto& line : log.Lines()) {
        // rfind with position 0 can match only at the start, so this counts error lines that begin
        // with the prefix.
        refused += line.level == engine::LogLevel::Error && line.text.rfind("ComfirmTipsUtils: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(refused, 2u);
    EXPECT_FALSE(ZanGame::ComfirmTipsUtils::isShowConfirmPanel);
}

}  // namespace
