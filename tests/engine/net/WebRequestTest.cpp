/*
 * Sends WebRequest through whole exchanges with a loopback HTTP server, and with local files, and
 * compares what both sides saw. A transfer finishes away from the main thread and its result is
 * queued in the Dispatcher, so a request becomes done only when the test drains that queue or runs
 * an engine frame. An abort is the exception and takes effect inside the call. The fixture starts
 * a server for each test and empties the queue afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "NetTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "engine/net/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using nettest::HttpRequestRecord;
using nettest::CannedResponse;
using nettest::LoopbackHttpServer;
using nettest::PumpUntil;

// Drains the dispatcher while waiting, because that is what delivers the result. A plain sleep
// would run into the time limit. Returns false when the time is up.
bool WaitDone(const std::shared_ptr<WebRequest>& r, std::chrono::milliseconds timeout = 5000ms) {
    return PumpUntil([&] { return r->IsDone(); }, timeout);
}

CannedResponse Respond(int status, std::string body = {}) {
    CannedResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Makes lower-case text in which position matters. The first term repeats every 26 characters, and
// the second moves it on by one letter every 97, so character 0 is 'a' but character 97 is 's'.
// Missing or swapped parts of a body therefore change the text.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 31 + i / 97) % 26);
    return s;
}

class WebRequestTest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    // The server must be up before a test asks for its address.
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.SetupError(); }
    // Runs what is still queued, so that a late delivery does not spill into the next test.
    void TearDown() override { Dispatcher::Drain(); }
};

TEST_F(WebRequestTest, GetDeliversStatusBodyHeadersAndFinalProgress) {
    CannedResponse hello = Respond(200, "hi there");
    hello.headers.emplace_back("X-Test", "yes");
    server.Route("/hello", hello);

    // Get() creates and sends in one step, so the request counts as sent but cannot be done before
    // the queue is drained.
    auto req = WebRequest::Get(server.Url("/hello"));
    EXPECT_TRUE(req->IsSent());
    EXPECT_FALSE(req->IsDone()) << "never done inside the call that starts it";
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->Result(), WebRequestResult::Success);
    EXPECT_EQ(req->StatusCode(), 200);
    EXPECT_EQ(req->Error(), "");
    EXPECT_EQ(req->Text(), "hi there");
    // The lookup ignores case: the server sent X-Test.
    EXPECT_EQ(req->ResponseHeader("x-test").value_or("?"), "yes");
    EXPECT_FALSE(req->ResponseHeader("X-Missing"));
    EXPECT_EQ(req->DownloadedBytes(), 8u);
    // "hi there" is 8 bytes, and received and total agree once the request is done.
    EXPECT_EQ(req->TotalBytes(), 8u);
    EXPECT_FLOAT_EQ(req->Progress(), 1.0f);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/hello");
    EXPECT_FALSE(requests[0].Header("Content-Type")) << "no content type unless asked for";
}

TEST_F(WebRequestTest, StatusCodesMapToResults) {
    server.Route("/missing", Respond(404, "nope"));
    server.Route("/broken", Respond(500));
    server.Route("/empty", Respond(204));
    CannedResponse moved = Respond(302);
    moved.headers.emplace_back("Location", "/target");
    server.Route("/moved", moved);
    server.Route("/target", Respond(200, "arrived"));
    struct Case {
        const char* path;
        WebRequestResult result;
        long status;
        const char* error;  // expected part of Error()
        const char* body;
    };
    // An error status is still a complete answer, so its body can be read. For the redirect, the
    // status and body are those of the final address and not the 302.
    const Case cases[] = {
        {"/missing", WebRequestResult::HttpError, 404, "404 Not Found", "nope"},
        {"/broken", WebRequestResult::HttpError, 500, "500", ""},
        {"/empty", WebRequestResult::Success, 204, "", ""},
        {"/moved", WebRequestResult::Success, 200, "", "arrived"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = WebRequest::Get(server.Url(c.path));
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->Result(), c.result);
        EXPECT_EQ(req->StatusCode(), c.status);
        // An empty expectation means there must be no error at all. Searching for an empty text
        // would succeed on any message and prove nothing.
        if (*c.error == '\0') {
            EXPECT_EQ(req->Error(), "");
        } else {
            EXPECT_NE(req->Error().find(c.error), std::string::npos) << req->Error();
        }
        EXPECT_EQ(req->Text(), c.body);
    }
    EXPECT_EQ(server.Requests().back().path, "/target") << "the redirect was followed";
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
    // The answer repeats the method and body, so the reply alone shows what reached the server.
    server.Route("/echo", LoopbackHttpServer::Handler([](const HttpRequestRecord& r) {
                     return Respond(200, r.method + " " + r.body);
                 }));
    // The umlaut takes two bytes in UTF-8, so the length header checked below has to count bytes
    // and not characters.
    const std::string json = R"({"answers":[1,2,3],"text":"fünf"})";
    auto req = WebRequest::Create(server.Url("/echo"), "post");
    // The method was given in lower case and is stored in capitals.
    EXPECT_EQ(req->Method(), "POST");
    req->SetBody(json);
    req->SetHeader("Content-Type", "text/plain");
    req->SetHeader("content-type", "application/json");  // replaces the first
    req->SetHeader("X-Custom", "a b");
    req->SetTimeout(10000ms);
    ASSERT_TRUE(req->Send());
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->Text(), "POST " + json);
    const HttpRequestRecord r = server.Requests().at(0);
    EXPECT_EQ(r.Header("Content-Type").value_or("?"), "application/json");
    EXPECT_EQ(r.Header("X-Custom").value_or("?"), "a b");
    EXPECT_EQ(r.Header("Content-Length").value_or("?"), std::to_string(json.size()));
    // With this header a client may hold the body back until the server agrees to take it. The
    // body is meant to go out without that step.
    EXPECT_FALSE(r.Header("Expect"));

    // The convenience form; an empty body still goes out as a POST with length 0, and
    // an empty content type sends none.
    auto empty = WebRequest::Post(server.Url("/echo"), "", "");
    ASSERT_TRUE(WaitDone(empty));
    EXPECT_EQ(empty->Text(), "POST ");
    const HttpRequestRecord e = server.Requests().at(1);
    EXPECT_EQ(e.Header("Content-Length").value_or("?"), "0");
    EXPECT_FALSE(e.Header("Content-Type"));

    // A large body arrives whole.
    const std::string big = Pattern(300000);
    auto large = WebRequest::Post(server.Url("/echo"), big, "application/octet-stream");
    ASSERT_TRUE(WaitDone(large));
    // The answer is the 300000 bytes plus the five of "POST ", so the size is tested in both
    // directions.
    EXPECT_EQ(large->Text(), "POST " + big);
}

TEST_F(WebRequestTest, QueryValuesHeadRangeAndProxy) {
    server.Route("/f.bin", Respond(200, Pattern(5000)));
    const std::string stamp = "2024/05/01 10:00:00";
    // Only the value is escaped. Escaping the whole address would also turn its slashes and the
    // question mark into codes.
    auto get = WebRequest::Get(Url::Join(server.BaseUrl(), "/f.bin") + "?time=" + Url::Escape(stamp));
    ASSERT_TRUE(WaitDone(get));
    // The server keeps the query in escaped form. The records are numbered in order of arrival, so
    // a request added in between would shift the indexes used further down.
    EXPECT_EQ(server.Requests().at(0).query, "time=2024%2F05%2F01%2010%3A00%3A00");

    auto head = WebRequest::Create(server.Url("/f.bin"), "HEAD");
    head->Send();
    ASSERT_TRUE(WaitDone(head));
    EXPECT_EQ(head->Result(), WebRequestResult::Success);
    // A HEAD answer announces the size a GET would bring, but carries no body.
    EXPECT_EQ(head->ResponseHeader("Content-Length").value_or("?"), "5000");
    EXPECT_TRUE(head->Body().empty());
    EXPECT_EQ(server.Requests().at(1).method, "HEAD");

    auto ranged = WebRequest::Create(server.Url("/f.bin"));
    ranged->SetRangeFrom(100);
    ranged->Send();
    ASSERT_TRUE(WaitDone(ranged));
    // The range has no end: from byte 100 to the end of the file.
    EXPECT_EQ(server.Requests().at(2).Header("Range").value_or("?"), "bytes=100-");

    // Through a proxy: the loopback server plays it and sees the whole address.
    const std::string target = "http://127.0.0.1:" + std::to_string(nettest::ClosedLoopbackPort()) + "/f.bin";
    // Nothing listens on the target's own port, so a success can only have come through the proxy.
    auto proxied = WebRequest::Create(target);
    proxied->SetProxy("127.0.0.1", server.Port());
    proxied->Send();
    ASSERT_TRUE(WaitDone(proxied));
    EXPECT_EQ(proxied->Result(), WebRequestResult::Success) << proxied->Error();
    EXPECT_EQ(server.Requests().at(3).target, target);
}

TEST_F(WebRequestTest, EnvironmentProxiesAreNotUsed) {
    server.Route("/direct", Respond(200, "direct"));
    // Points at a port without a listener. If the request took its proxy from the environment, it
    // would be refused.
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(nettest::ClosedLoopbackPort());
    ::setenv("http_proxy", deadProxy.c_str(), 1);
    ::setenv("HTTP_PROXY", deadProxy.c_str(), 1);
    ::setenv("ALL_PROXY", deadProxy.c_str(), 1);
    auto req = WebRequest::Get(server.Url("/direct"));
    // The outcome is kept and checked after the variables are removed. A failed assertion returns
    // at once and would leave them set for later tests.
    const bool done = WaitDone(req);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("ALL_PROXY");
    ASSERT_TRUE(done);
    EXPECT_EQ(req->Text(), "direct") << req->Error();
}

TEST_F(WebRequestTest, ProgressIsReportedWhileTheBodyArrives) {
    const std::string body = Pattern(200000);
    CannedResponse slow = Respond(200, body);
    // The server stops after 50000 of 200000 bytes until it is released, which gives the progress
    // checks a steady point.
    slow.pauseAfter = 50000;
    server.Route("/big", slow);
    auto req = WebRequest::Get(server.Url("/big"));
    ASSERT_TRUE(PumpUntil([&] { return req->DownloadedBytes() >= 50000; }));
    EXPECT_FALSE(req->IsDone());
    // Exactly the part sent so far, which makes the progress 50000 / 200000 = 0.25.
    EXPECT_EQ(req->DownloadedBytes(), 50000u);
    EXPECT_EQ(req->TotalBytes(), 200000u);
    EXPECT_FLOAT_EQ(req->Progress(), 0.25f);
    server.ReleasePaused();
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->DownloadedBytes(), 200000u);
    EXPECT_EQ(req->Text(), body);

    // Without a Content-Length the total is unknown until the end.
    CannedResponse unsized = Respond(200, Pattern(30000));
    // Leaves the length header out. Once the request is done, the total is the size that arrived.
    unsized.contentLength = false;
    server.Route("/unsized", unsized);
    auto open = WebRequest::Get(server.Url("/unsized"));
    ASSERT_TRUE(WaitDone(open));
    EXPECT_EQ(open->Result(), WebRequestResult::Success);
    EXPECT_EQ(open->TotalBytes(), 30000u);
    EXPECT_EQ(open->Body().size(), 30000u);
}

TEST_F(WebRequestTest, TransportFailuresAreConnectionErrors) {
    CannedResponse slow = Respond(200, "late");
    // Far longer than the 200 ms limit of the request below.
    slow.delay = 3000ms;
    server.Route("/slow", slow);
    CannedResponse cut = Respond(200, Pattern(10000));
    // The connection ends after 4000 of 10000 bytes. A short body must count as a failure and not
    // as a small success.
    cut.dropAfter = 4000;
    server.Route("/cut", cut);

    const auto start = std::chrono::steady_clock::now();
    auto timedOut = WebRequest::Get(server.Url("/slow"), 200ms);
    ASSERT_TRUE(WaitDone(timedOut));
    // Less than the server's 3 s delay, so it was the time limit that ended the request and not
    // the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_EQ(timedOut->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(timedOut->Error().find("timed out"), std::string::npos) << timedOut->Error();

    auto truncated = WebRequest::Get(server.Url("/cut"));
    ASSERT_TRUE(WaitDone(truncated));
    EXPECT_EQ(truncated->Result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(truncated->Error().empty());
    EXPECT_EQ(truncated->StatusCode(), 200) << "the status line had arrived";

    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(nettest::ClosedLoopbackPort()) + "/");
    ASSERT_TRUE(WaitDone(refused));
    EXPECT_EQ(refused->Result(), WebRequestResult::ConnectionError);
    // No answer arrived at all, so there is no status to report.
    EXPECT_EQ(refused->StatusCode(), 0);
    EXPECT_FALSE(refused->Error().empty());
}

TEST_F(WebRequestTest, AbortEndsTheRequestAtOnceAndDropsTheTransfer) {
    CannedResponse held = Respond(200, Pattern(100000));
    // The rest of the body is held back, so the request cannot complete before it is aborted.
    held.pauseAfter = 1000;
    server.Route("/held", held);
    auto req = WebRequest::Get(server.Url("/held"));
    int completions = 0;
    req->OnCompleted([&](WebRequest& r) {
        ++completions;
        EXPECT_EQ(r.Result(), WebRequestResult::Aborted);
    });
    // Waits until data flows, so that the abort hits a transfer in progress with an open
    // connection.
    ASSERT_TRUE(PumpUntil([&] { return req->DownloadedBytes() >= 1000; }));
    ASSERT_EQ(server.OpenConnections(), 1u);
    req->Abort();
    EXPECT_TRUE(req->IsDone());
    // The handler has already run when Abort() returns, without a drain in between.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(req->Result(), WebRequestResult::Aborted);
    // The status is 0 again, although the body of a 200 answer had begun to arrive.
    EXPECT_EQ(req->StatusCode(), 0);
    EXPECT_FALSE(req->Error().empty());
    EXPECT_TRUE(server.WaitForOpenConnections(0, 3000ms)) << "the worker closed the connection";
    req->Abort();
    // If the aborted transfer had also queued a result, the drain would deliver it here and the
    // count would reach 2.
    Dispatcher::Drain();
    EXPECT_EQ(completions, 1);

    auto unsent = WebRequest::Create(server.Url("/held"));
    // Aborting before sending finishes the request for good, so a later Send() is refused.
    unsent->Abort();
    EXPECT_TRUE(unsent->IsDone());
    EXPECT_FALSE(unsent->Send());
}

TEST_F(WebRequestTest, CompletionRunsOnTheMainThreadAndKeepsUnheldRequestsAlive) {
    server.Route("/x", Respond(200, "kept"));
    std::string text;
    std::thread::id thread;
    {
        // The block drops the test's only reference while the request is under way. Whatever works
        // on it must keep it alive until the handler has run.
        auto req = WebRequest::Get(server.Url("/x"));
        req->OnCompleted([&](WebRequest& r) {
            text = r.Text();
            thread = std::this_thread::get_id();
        });
    }  // nobody holds it any more
    ASSERT_TRUE(PumpUntil([&] { return !text.empty(); }));
    EXPECT_EQ(text, "kept");
    // The transfer may end on another thread, but the handler runs on the one that drains the
    // queue.
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(Dispatcher::Pending(), 0u);

    auto done = WebRequest::Get(server.Url("/x"));
    ASSERT_TRUE(WaitDone(done));
    bool ranAtOnce = false;
    // A handler added to a finished request runs inside this call, so a late caller does not miss
    // the completion.
    done->OnCompleted([&](WebRequest&) { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST_F(WebRequestTest, InvalidSetUpFailsThroughTheDispatcher) {
    struct Case {
        const char* name;
        std::shared_ptr<WebRequest> request;
    };
    auto badHeader = WebRequest::Create(server.Url("/x"));
    // A line break in a value would start a header line of its own, so such a value makes the
    // request fail.
    badHeader->SetHeader("X-Bad", "a\r\nInjected: 1");
    auto badName = WebRequest::Create(server.Url("/x"));
    badName->SetHeader("Bad Name", "v");
    auto badProxy = WebRequest::Create(server.Url("/x"));
    // Port 0 cannot be connected to.
    badProxy->SetProxy("127.0.0.1", 0);
    const Case cases[] = {
        {"scheme", WebRequest::Create("ftp://127.0.0.1/x")},
        {"method", WebRequest::Create(server.Url("/x"), "GE T")},
        {"header value", badHeader},
        {"header name", badName},
        {"proxy", badProxy},
        {"space in address", WebRequest::Create(server.Url("/a b"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // False says that nothing was sent, yet the failure is still delivered like any other
        // result. Code that waits for completion therefore needs no separate path for a bad
        // set-up.
        EXPECT_FALSE(c.request->Send());
        EXPECT_FALSE(c.request->IsDone());
        ASSERT_TRUE(WaitDone(c.request));
        EXPECT_EQ(c.request->Result(), WebRequestResult::ConnectionError);
        EXPECT_FALSE(c.request->Error().empty());
        EXPECT_FALSE(c.request->Send()) << "sent only once";
    }
    // The failures were found before sending, so the server saw no request.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebRequestTest, LocalFilesAreServedThroughTheSameInterface) {
    nettest::TempFolder folder;
    // The length is given because the text holds a zero byte: 7 + 1 + 5 + 1 = 14. This shows that
    // file bodies are handled as bytes.
    const std::string bytes = std::string("version\0index\n", 14);
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before they are requested.
        std::ofstream(folder / "download.json.txt", std::ios::binary) << bytes;
        std::ofstream(folder / "with space.txt", std::ios::binary) << "spaced";
    }
    struct Case {
        std::string url;
        WebRequestResult result;
        std::string body;
    };
    // Plain paths and file addresses are both accepted. In the address form %20 stands for the
    // space in the name, and the host may be left out or be localhost.
    const Case cases[] = {
        {folder / "download.json.txt", WebRequestResult::Success, bytes},
        {"file://" + (folder / "with%20space.txt"), WebRequestResult::Success, "spaced"},
        {"file://localhost" + (folder / "download.json.txt"), WebRequestResult::Success, bytes},
        {folder / "missing.txt", WebRequestResult::ConnectionError, ""},
        {folder.Path(), WebRequestResult::ConnectionError, ""},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = WebRequest::Get(c.url);
        EXPECT_FALSE(req->IsDone());
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->Result(), c.result);
        EXPECT_EQ(req->Text(), c.body);
        if (c.result == WebRequestResult::Success) {
            // A file that was read reports 200 as a web answer would, so callers can treat both
            // alike.
            EXPECT_EQ(req->StatusCode(), 200);
            EXPECT_EQ(req->DownloadedBytes(), c.body.size());
            EXPECT_EQ(req->TotalBytes(), c.body.size());
        } else {
            EXPECT_EQ(req->StatusCode(), 0);
            // The message names the path, which tells the reader which file could not be read.
            EXPECT_NE(req->Error().find(folder.Path()), std::string::npos) << req->Error();
        }
    }
    auto post = WebRequest::Post(folder / "download.json.txt", "x", "");
    ASSERT_TRUE(WaitDone(post));
    // Local files can only be read, so a POST to an existing one fails.
    EXPECT_EQ(post->Result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, RequestsAreReleasedAfterDeliveryAndWhenDeliveriesAreDropped) {
    nettest::TempFolder folder;
    std::ofstream(folder / "a.txt") << "a";
    // A weak pointer watches the request without keeping it alive.
    std::weak_ptr<WebRequest> delivered;
    {
        auto req = WebRequest::Get(folder / "a.txt");
        delivered = req;
        ASSERT_TRUE(WaitDone(req));
    }
    // The test's reference ended with the block, so the delivery must have let go of its own as
    // well.
    EXPECT_TRUE(delivered.expired());

    // A result waiting in the dispatcher when it is cleared (an engine reset) lets
    // go of its request instead of keeping it alive for ever.
    std::weak_ptr<WebRequest> dropped;
    {
        auto req = WebRequest::Get(folder / "a.txt");
        dropped = req;
        // Watches the queue without draining it. WaitDone() would deliver the very result that has
        // to be thrown away here.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (Dispatcher::Pending() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        ASSERT_GT(Dispatcher::Pending(), 0u);
        Dispatcher::Clear();
        // Clearing discards the delivery without running it, so the request never becomes done.
        EXPECT_FALSE(req->IsDone());
    }
    EXPECT_TRUE(dropped.expired());
}

TEST_F(WebRequestTest, TestServerServesFoldersWithoutLeavingThem) {
    nettest::TempFolder root;
    std::filesystem::create_directories(root / "content/sub");
    std::ofstream(root / "content/a.bundle", std::ios::binary) << "bundle a";
    std::ofstream(root / "content/sub/b c.bin", std::ios::binary) << "bundle b";
    std::ofstream(root / "secret.txt") << "secret";
    // Only the content folder is served. The other text file lies next to it, one level above what
    // the address prefix may reach.
    server.ServeFolder("/Android/", root / "content");
    struct Case {
        const char* path;
        long status;
        const char* body;
    };
    // The slashes after the dots are escaped, since a client may resolve a plain "../" before
    // sending and the server would never see it. From sub, two steps up lead to the same file as
    // one step from the top. A null body is not compared.
    const Case cases[] = {
        {"/Android/a.bundle", 200, "bundle a"},
        {"/Android/sub/b%20c.bin?time=1", 200, "bundle b"},
        {"/Android/missing.bundle", 404, nullptr},
        {"/Android/..%2Fsecret.txt", 404, nullptr},
        {"/Android/sub/..%2F..%2Fsecret.txt", 404, nullptr},
        {"/Other/a.bundle", 404, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = WebRequest::Get(server.Url(c.path));
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->StatusCode(), c.status);
        if (c.body) {
            EXPECT_EQ(req->Text(), c.body);
        }
        EXPECT_EQ(req->Text().find("secret"), std::string::npos);
    }
}

class Fetcher : public ScriptComponent {
public:
    // The request is passed by value, so the suspended routine holds its own reference to it. The
    // output is a bare pointer, and the string behind it must outlive the routine.
    static Routine Fetch(std::shared_ptr<WebRequest> request, std::string* out) {
        // Suspends the routine until the request is done, so the text can be read right after it.
        co_await request;
        *out = request->Text();
    }
};

TEST_F(WebRequestTest, RoutinesCanWaitForARequest) {
    // Starts from a fresh engine. The reset at the end removes the host object again.
    Engine::Reset();
    server.Route("/awaited", Respond(200, "resumed"));
    auto* host = SceneObject::Create("Host")->AddComponent<Fetcher>();
    std::string out;
    host->StartRoutine(Fetcher::Fetch(WebRequest::Get(server.Url("/awaited")), &out));
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (out.empty() && std::chrono::steady_clock::now() < until) {
        // Runs frames instead of only draining, so that the engine can deliver the result and
        // carry the routine on. The text it writes ends the loop.
        Engine::Current().Frame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(out, "resumed");
    Engine::Reset();
}

// Stands outside the fixture because its server needs the TLS option set before it starts.
TEST(WebRequestHttpsTest, SelfSignedCertificateIsRejected) {
    LoopbackHttpServer::Options options;
    options.tls = true;
    LoopbackHttpServer server(options);
    // Without a TLS server there is nothing to test, so the test is skipped and does not fail.
    if (!server.IsRunning()) GTEST_SKIP() << "cannot start a TLS server: " << server.SetupError();
    server.Route("/secret", Respond(200, "must not arrive"));
    // Tries the server's own address and the localhost name, so that the refusal does not hang on
    // one way of writing the host.
    for (const std::string& url : {server.Url("/secret"), "https://localhost:" + std::to_string(server.Port()) + "/secret"}) {
        SCOPED_TRACE(url);
        auto req = WebRequest::Post(url, R"({"q":1})", "application/json", 10000ms);
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->Result(), WebRequestResult::ConnectionError);
        EXPECT_EQ(req->StatusCode(), 0);
        // The failure must come from the certificate check. A refused connection or a time-out
        // would give the same result value.
        EXPECT_NE(req->Error().find("certificate"), std::string::npos) << req->Error();
        EXPECT_TRUE(req->Body().empty());
    }
    // The server may notice the broken handshakes later than the client does, so the count is
    // waited for: one for each of the two addresses.
    EXPECT_TRUE(PumpUntil([&] { return server.TlsHandshakeFailures() >= 2; }));
    EXPECT_EQ(server.RequestCount(), 0u) << "nothing was sent over the unverified connection";
}

}  // namespace
}  // namespace engine
