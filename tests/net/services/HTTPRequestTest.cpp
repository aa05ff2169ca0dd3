// The HTTP request class against the loopback HTTP(S) server, the response's file
// writing, and the questionnaire post.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/support/LoopbackHttpServer.h"
#include "engine/net/NetTestUtil.h"
#include "net/HTTPRequest.h"
#include "net/LuaCallHoskManager.h"
#include "net/services/ServicesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using engine::nettest::CannedResponse;
using engine::nettest::LoopbackHttpServer;
using ZanGame::HTTPRequest;
using ZanGame::HTTPResponse;

// Fixture that gives each test its own loopback server, with no routes and no requests counted
// yet. A test sets its routes, sends through Run and then checks both ends: the response the
// callback got and the request the server recorded.
class HTTPRequestTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning()) << server_.SetupError();
        // Points the app data folder at scratch space before the base SetUp, so the file-writing
        // test stays out of the real user folder.
        settings_["paths.appdata"] = (dialogstest::ScratchRoot() / "appdata").string();
        ServicesTest::SetUp();
    }

    // Starts a request and steps frames until its callback ran.
    std::optional<HTTPResponse> Run(HTTPRequest& request, bool isHttps = false) {
        // Stays empty if the callback never ran before StepUntil gave up, which is why callers
        // assert the result before they use it.
        std::optional<HTTPResponse> got;
        int calls = 0;
        // Replaces the callback given to the constructor, so tests that use Run can pass nullptr
        // there.
        request.callback = [&](const HTTPResponse& r) {
            got = r;
            ++calls;
        };
        request.Start(isHttps);
        StepUntil([&] { return calls > 0; });
        // A few more frames give a wrongly repeated callback the chance to show up.
        Steps(3);
        // Zero calls are allowed here, because the caller sees them as an empty result.
        EXPECT_LE(calls, 1);
        return got;
    }
    // The placeholder keeps a response without text apart from one whose text is empty.
    static std::string Text(const HTTPResponse& r) { return r.GetResponseText().value_or("<none>"); }

    LoopbackHttpServer server_;
};

TEST_F(HTTPRequestTest, PostSendsTheBodyAndReportsTheBytes) {
    server_.Route("/exam", {.status = 200, .body = "{\"ok\":true}"});
    HTTPRequest request(server_.Url("/exam"), "post", 5000, nullptr);
    // The method is given in lower case and must be stored in upper case.
    EXPECT_EQ(request.method, "POST");
    // Successive calls append to the body, they do not replace it; the server must see both pieces
    // joined.
    request.SetPostData("{\"a\":");
    request.SetPostData("\"é\"}");  // back to back, sent as its UTF-8 bytes
    auto r = Run(request);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->StatusCode, 200);
    EXPECT_FALSE(r->Error.has_value());
    EXPECT_EQ(Text(*r), "{\"ok\":true}");
    ASSERT_EQ(server_.RequestCount(), 1u);
    const auto sent = server_.Requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "{\"a\":\"\xC3\xA9\"}");
    // A raw body gets no Content-Type unless SetContentType is called, as the form test does.
    EXPECT_FALSE(sent.Header("Content-Type").has_value());
}

TEST_F(HTTPRequestTest, OutcomesByStatusAndMethod) {
    const std::string big(5000, 'z');
    server_.Route("/big", {.status = 200, .body = big});
    server_.Route("/missing", {.status = 404, .body = "gone"});
    server_.Route("/empty", {.status = 204});
    server_.Route("/head", {.status = 200, .body = std::string(321, 'h')});
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        int status;
        // No value and an empty text are different outcomes: the 5000-byte reply has no Error,
        // while the 204 has one that is present but empty.
        std::optional<std::string> error;  // none: bytes expected
        size_t bytes;
    };
    const std::vector<Case> cases = {
        {"200 of 5000 bytes", "GET", "/big", 200, std::nullopt, 5000},
        {"HEAD: the length as text", "HEAD", "/head", 200, std::string("321"), 0},
        {"204: status and no text", "GET", "/empty", 204, std::string(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest request(server_.Url(c.path), c.method, 5000, nullptr);
        auto r = Run(request);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->StatusCode, c.status);
        // Compares the optionals themselves, so an absent error does not pass for an empty one.
        EXPECT_EQ(r->Error, c.error);
        if (!c.error) {
            ASSERT_TRUE(r->Bytes());
            EXPECT_EQ(r->Bytes()->size(), c.bytes);
        } else {
            // Whenever Error holds a value there are no bytes, even for the HEAD request that
            // succeeded with 200 and reports 321 as its text.
            EXPECT_FALSE(r->HasBytes());
        }
    }
    // A status the client treats as a failure.
    HTTPRequest missing(server_.Url("/missing"), "GET", 5000, nullptr);
    auto r = Run(missing);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->StatusCode, HTTPRequest::ERR_EXCEPTION);
    // StatusCode gives no hint of the 404; only the error text tells it.
    EXPECT_NE(r->Error.value_or("").find("404"), std::string::npos);
}

TEST_F(HTTPRequestTest, FailuresReportMinusOneWithTheReason) {
    server_.Route("/slow", {.status = 200, .body = "late", .delay = 2000ms});
    struct Case {
        const char* name;
        std::string url;
        int timeout;
    };
    // The rows fail at different points: nobody listens on the first port, the second reply is
    // held for 2000 ms against a limit of 200 ms, and the third has a scheme the client does not
    // accept.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(engine::nettest::ClosedLoopbackPort()) + "/x", 5000},
        {"time-out", server_.Url("/slow"), 200},
        {"bad address", "ftp://127.0.0.1/x", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest request(c.url, "GET", c.timeout, nullptr);
        auto r = Run(request);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->StatusCode, HTTPRequest::ERR_EXCEPTION);
        // An absent error is turned into an empty text, so it fails this check too.
        EXPECT_FALSE(r->Error.value_or("").empty());
    }
}

TEST_F(HTTPRequestTest, EmptyPostWritesNoBody) {
    server_.Route("/p", {.status = 200, .body = "x"});
    HTTPRequest request(server_.Url("/p"), "POST", 5000, nullptr);
    // Empty post data must not stop the request: the server still records one, with a body of no
    // bytes.
    request.SetPostData("");
    auto r = Run(request);
    ASSERT_TRUE(r);
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_TRUE(server_.Requests()[0].body.empty());
}

TEST_F(HTTPRequestTest, FormFieldsEncodeEveryByte) {
    // Letters and digits are encoded as well, not just reserved characters: a is byte 0x61 and
    // becomes %61. The hex digits are in lower case.
    EXPECT_EQ(HTTPRequest::EncodeFormValue("a b"), "%61%20%62");
    EXPECT_EQ(HTTPRequest::EncodeFormValue("\n"), "%0a");
    EXPECT_EQ(HTTPRequest::EncodeFormValue("\xC3\xA9"), "%c3%a9");
    server_.Route("/form", {.status = 200, .body = ""});
    HTTPRequest request(server_.Url("/form"), "POST", 5000, nullptr);
    request.AddPostData("name", "A1");
    request.AddPostData("note", "x y");
    request.SetContentType("application/x-www-form-urlencoded");
    Run(request);
    ASSERT_EQ(server_.RequestCount(), 1u);
    // Only the values are encoded. The field names and the = and & between them go out as they
    // are, so A1 becomes %41%31 behind a plain name=.
    EXPECT_EQ(server_.Requests()[0].body, "name=%41%31&note=%78%20%79");
    EXPECT_EQ(server_.Requests()[0].Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
}

TEST_F(HTTPRequestTest, RangeAsksFromTheOffset) {
    server_.Route("/part", [](const engine::nettest::HttpRequestRecord& req) {
        CannedResponse r;
        // The server answers 206 only if the header arrived, so the status checked below depends
        // on the range having been sent.
        r.status = req.Header("Range") ? 206 : 200;
        r.body = "tail";
        return r;
    });
    HTTPRequest request(server_.Url("/part"), "GET", 5000, nullptr);
    request.range = 100;
    auto r = Run(request);
    ASSERT_TRUE(r);
    // The range is open at its end: from byte 100 to wherever the content stops.
    EXPECT_EQ(server_.Requests()[0].Header("Range").value_or(""), "bytes=100-");
    EXPECT_EQ(r->StatusCode, 206);
    EXPECT_EQ(Text(*r), "tail");  // the partial content is kept
}

// An https request never goes out in the clear, and certificates are always checked.
TEST_F(HTTPRequestTest, HttpsIsNeverPlainAndCertificatesAreChecked) {
    server_.Route("/x", {.status = 200, .body = "plain"});
    // The server speaks plain HTTP while the request is started as https. It has to fail before
    // the body leaves, so the server may not count a single request.
    HTTPRequest plain(server_.Url("/x"), "POST", 5000, nullptr);
    plain.SetPostData("secret");
    auto r = Run(plain, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->StatusCode, HTTPRequest::ERR_EXCEPTION);
    EXPECT_EQ(server_.RequestCount(), 0u);

    LoopbackHttpServer tls({.tls = true});
    ASSERT_TRUE(tls.IsRunning()) << tls.SetupError();
    tls.Route("/x", {.status = 200, .body = "secure"});
    // The flag must make no difference to an https address: the certificate is refused with it and
    // without it.
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        HTTPRequest secure(tls.Url("/x"), "GET", 5000, nullptr);
        auto s = Run(secure, flag);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->StatusCode, HTTPRequest::ERR_EXCEPTION);  // self-signed: refused
    }
    // The handshake fails first, so no HTTP request gets through to be counted.
    EXPECT_EQ(tls.RequestCount(), 0u);
    EXPECT_GE(tls.TlsHandshakeFailures(), 1u);
}

TEST_F(HTTPRequestTest, TheRequestMayBeDroppedBeforeItCompletes) {
    server_.Route("/x", {.status = 200, .body = "done", .delay = 50ms});
    int calls = 0;
    {
        // The request goes out of scope at the end of this block while the server is still holding
        // the reply back for 50 ms. Whatever delivers the callback therefore must not rely on the
        // request object being alive.
        HTTPRequest request(server_.Url("/x"), "GET", 5000, [&](const HTTPResponse& r) {
            EXPECT_EQ(r.StatusCode, 200);
            ++calls;
        });
        request.Start(false);
    }
    EXPECT_TRUE(StepUntil([&] { return calls == 1; }));
}

TEST_F(HTTPRequestTest, SaveResponseToFileStaysInsideItsFolder) {
    const HTTPResponse response(200, std::vector<std::uint8_t>{'a', 'b', 'c'});
    const std::filesystem::path folder = std::filesystem::path(Dev().Paths().AppDataFolder()) / "StreamingAssets";
    engine::LogCapture log;
    // Covers a step to the parent, a subfolder, a backslash and an empty name. The name x..y has
    // no separator and is still refused, so two dots in a row are enough for a refusal.
    for (const char* bad : {"../escape.txt", "..", "sub/file.txt", "a\\b", "", "x..y"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(response.SaveResponseToFile(bad));
    }
    // One step up from StreamingAssets is the app data folder, where the first name would have put
    // its file.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.txt"));
    EXPECT_TRUE(log.Contains("refused the file name", engine::LogLevel::Error));

    EXPECT_TRUE(response.SaveResponseToFile("answer.bin"));
    EXPECT_EQ(ReadFile((folder / "answer.bin").string()), "abc");
    // A response made from text has nothing to write, so the call returns false and must not leave
    // an empty file behind.
    EXPECT_FALSE(HTTPResponse(200, std::string("text")).SaveResponseToFile("none.bin"));  // no bytes
    EXPECT_FALSE(std::filesystem::exists(folder / "none.bin"));
}

// ---- questionnaire ---------------------------------------------------------------------------

class QuestTest : public HTTPRequestTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(tls_.IsRunning()) << tls_.SetupError();
        // The port is known only once the TLS server runs, and the setting has to be in place
        // before the base SetUp, hence this order.
        settings_["quest.host"] = "127.0.0.1:" + std::to_string(tls_.Port());
        HTTPRequestTest::SetUp();
    }
    LoopbackHttpServer tls_{{.tls = true}};
};

TEST_F(QuestTest, PostsOverHttpsToTheQuestionnairePath) {
    EXPECT_EQ(ZanGame::LuaCallHoskManager::QuestUrl(),
              "https://127.0.0.1:" + std::to_string(tls_.Port()) + "/quendrik/gm/exam_sav");
    // The capture starts before the post, so the line that quotes the body is caught as well.
    engine::LogCapture log;
    ZanGame::LuaCallHoskManager::Instance()->RequestQuest("{\"q1\":2}");
    // The loopback certificate is self-signed: the post is refused by the client, and the
    // failure is what the questionnaire logs.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Handle Http Callback, code:-1"); }));
    EXPECT_TRUE(log.Contains("发送问卷调查！{\"q1\":2}"));
    EXPECT_EQ(tls_.RequestCount(), 0u);
    // The server's side of the failed handshake is counted on its own thread.
    EXPECT_TRUE(StepUntil([&] { return tls_.TlsHandshakeFailures() >= 1u; }));
}

TEST_F(QuestTest, WithoutAHostNothingIsSent) {
    // The host is removed after start-up, so the manager has to look it up at the time of the
    // post.
    Dev().Settings().Remove("quest.host");
    engine::LogCapture log;
    ZanGame::LuaCallHoskManager::Instance()->RequestQuest("{}");
    Steps(5);
    EXPECT_TRUE(log.Contains("no questionnaire host", engine::LogLevel::Error));
    // A post sent anyway would reach this server as a failed handshake, as in the test above.
    EXPECT_EQ(tls_.TlsHandshakeFailures(), 0u);
}

}  // namespace
