// The web message service: packet handlers, posts to the endpoint and their outcomes,
// and the connection-state part.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/support/LoopbackHttpServer.h"
#include "net/HoskWebNetwork.h"
#include "net/NetworkService.h"
#include "net/services/ServicesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using ZanGame::HoskWebNetwork;
using ZanGame::NetworkPacketHandler;
using ZanGame::NetworkService;
using ZanGame::NetworkStatus;

// Drives the web message service against a loopback HTTP server and checks what is posted and what
// comes back. A packet given to DispatchPacket reaches the handlers of its type, and each of them
// posts it to the address in the web.url setting. HoskWebNetwork is also used alone, where the
// text of a good answer goes to the caller's callback and a failed one leaves an error line in the
// log. Answers take some frames to arrive, so the tests step frames until a condition holds,
// within a time limit.
class NetworkServiceTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning()) << server_.SetupError();
        server_.Route("/", {.status = 200, .body = "{\"ack\":1}"});
        server_.Route("/missing", {.status = 404, .body = "no"});
        server_.Route("/empty", {.status = 200, .body = ""});
        // The address goes into settings_ before the base SetUp, because ConfigureSettings copies
        // that map into the device settings. A test that needs another address later changes the
        // device settings directly.
        settings_["web.url"] = server_.Url("/");
        ServicesTest::SetUp();
    }
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    engine::nettest::LoopbackHttpServer server_;
};

TEST_F(NetworkServiceTest, HandlersAreKeptOnceAndDroppedByUnInit) {
    NetworkService* service = NetworkService::Instance();
    auto a = std::make_shared<NetworkPacketHandler>(1);
    auto b = std::make_shared<NetworkPacketHandler>(2);
    service->AddPacketHandler(a);
    service->AddPacketHandler(a);
    service->AddPacketHandler(b);
    // Three adds leave two handlers, since the same pointer was added twice.
    EXPECT_EQ(service->PacketHandlerCount(), 2u);
    service->RemovePacketHandler(b);
    EXPECT_EQ(service->PacketHandlerCount(), 1u);
    service->AddPacketHandler(b);
    service->DispatchPacket(9, Bytes("{}"));  // no handler of that type
    // A post would not have to show at once, so a few frames pass before the count of zero means
    // anything.
    Steps(5);
    EXPECT_EQ(server_.RequestCount(), 0u);
    service->UnInit();
    EXPECT_EQ(service->PacketHandlerCount(), 0u);
}

TEST_F(NetworkServiceTest, EachMatchingHandlerPostsThePacket) {
    NetworkService* service = NetworkService::Instance();
    // i = 0 and 1 give type 7 and i = 2 gives type 8, so the packet below has two takers and one
    // handler that must stay quiet.
    for (int i = 0; i < 3; ++i) service->AddPacketHandler(std::make_shared<NetworkPacketHandler>(i < 2 ? 7 : 8));
    service->DispatchPacket(7, Bytes("{\"cmd\":\"hello\"}"));
    ASSERT_TRUE(StepUntil([&] { return server_.RequestCount() >= 2; }));
    // The wait ends at the second request; these frames give a wrong third one time to arrive
    // before the exact count is checked.
    Steps(10);
    ASSERT_EQ(server_.RequestCount(), 2u);
    for (const auto& r : server_.Requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "{\"cmd\":\"hello\"}");
        EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/json");
    }
}

TEST_F(NetworkServiceTest, PostOutcomes) {
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> answer;  // none: no callback, an error line
    };
    const std::vector<Case> cases = {
        {"answer", "/", std::string("{\"ack\":1}")},
        {"empty answer", "/empty", std::string("")},
        {"404", "/missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dev().Settings().Set("web.url", server_.Url(c.path));
        HoskWebNetwork web;
        engine::LogCapture log;
        std::optional<std::string> got;
        // The server's count runs on through the whole table, so each case waits for one request
        // more than it found.
        const size_t before = server_.RequestCount();
        // True means only that the post was started: the 404 case gets it too, and its failure
        // shows later.
        ASSERT_TRUE(web.Request(Bytes("{}"), [&](const std::string& text) { got = text; }));
        ASSERT_TRUE(StepUntil([&] { return server_.RequestCount() > before; }));
        // The test is whether got holds a value, not whether its text is empty. The empty answer
        // sets it to "", which ends the wait, while the 404 leaves it unset and ends the wait
        // through the log.
        ASSERT_TRUE(StepUntil([&] { return got || log.Contains("Server reponse is error.", engine::LogLevel::Error); }));
        // Further frames would let a second outcome show, such as an error line after a callback.
        Steps(3);
        EXPECT_EQ(got, c.answer);
        // Exactly one of the two outcomes is allowed: an answer without the error line, or the
        // error line without an answer.
        EXPECT_EQ(log.Contains("Server reponse is error.", engine::LogLevel::Error), !c.answer.has_value());
    }
}

TEST_F(NetworkServiceTest, WithoutAnEndpointNothingIsPosted) {
    Dev().Settings().Remove("web.url");
    HoskWebNetwork web;
    engine::LogCapture log;
    // The refusal is the return value itself, with no frame stepped, and the null callback is not
    // needed for it.
    EXPECT_FALSE(web.Request(Bytes("{}"), nullptr));
    EXPECT_TRUE(log.Contains("no endpoint", engine::LogLevel::Error));
}

TEST_F(NetworkServiceTest, ConnectionStateChangesOnlyFromItsStartingState) {
    HoskWebNetwork web;
    EXPECT_EQ(web.networkStatus(), NetworkStatus::None);
    // None of the three notifications may move the state away from None or add a received message.
    web.NotifyIOError(true);
    web.NotifyConnectionSuccess(true);
    web.NotifyConnectionFailed(true);
    EXPECT_EQ(web.networkStatus(), NetworkStatus::None);
    EXPECT_EQ(web.ReceivedMessageCount(), 0u);
    // A posted message is counted even though no connection was ever made.
    web.PostNetworkMessage(ZanGame::NetworkMessage(ZanGame::NetworkMessageType::Packet));
    EXPECT_EQ(web.ReceivedMessageCount(), 1u);
}

}  // namespace
