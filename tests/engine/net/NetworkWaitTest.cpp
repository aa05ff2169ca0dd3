// Pending network work for the runner's frame pacing: a web request counts from its send
// until its result is queued for the main thread (so the next frame delivers it), an
// abort ends it at once, and work that outlasts a whole bounded wait is given up on.

#include <gtest/gtest.h>

#include "engine/core/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/net/NetworkWait.h"
#include "engine/net/WebRequest.h"
#include "engine/net/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(NetworkWait, AWebRequestIsPendingUntilItsResultIsQueuedAndAnAbortEndsIt) {
    Engine::Reset();
    nettest::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.SetupError();
    server.Route("/held", nettest::CannedResponse{.status = 200, .body = "abcdef", .pauseAfter = 2});
    ASSERT_TRUE(NetworkWait::WaitForPending(10000ms)) << "nothing left over from elsewhere";

    // Aborted while the server holds the body back: it ends at once.
    auto aborted = WebRequest::Get(server.Url("/held"));
    EXPECT_EQ(NetworkWait::Pending(), 1u);
    aborted->Abort();
    EXPECT_EQ(NetworkWait::Pending(), 0u);
    EXPECT_TRUE(aborted->IsDone());

    // Completed: pending while held, and once the wait ends the next frame delivers it.
    auto request = WebRequest::Get(server.Url("/held"));
    EXPECT_EQ(NetworkWait::Pending(), 1u);
    server.ReleasePaused();
    EXPECT_TRUE(NetworkWait::WaitForPending(10000ms));
    EXPECT_EQ(NetworkWait::Pending(), 0u);
    EXPECT_FALSE(request->IsDone()) << "the result reaches the request at the next frame";
    Engine::Current().Frame();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text(), "abcdef");
    Engine::Reset();
}

TEST(NetworkWait, WorkThatOutlastsAWholeWaitIsGivenUpOn) {
    ASSERT_TRUE(NetworkWait::WaitForPending(10000ms));
    NetworkWait::Ticket silent = NetworkWait::Begin();
    EXPECT_TRUE(silent.IsPending());
    EXPECT_EQ(NetworkWait::Pending(), 1u);
    EXPECT_FALSE(NetworkWait::WaitForPending(5ms));
    EXPECT_EQ(NetworkWait::Pending(), 0u) << "not waited for again";
    EXPECT_TRUE(NetworkWait::WaitForPending(0ms));

    // New work is waited for as usual; done, moved or dropped, it ends once.
    NetworkWait::Ticket next = NetworkWait::Begin();
    EXPECT_EQ(NetworkWait::Pending(), 1u);
    NetworkWait::Ticket moved = std::move(next);
    EXPECT_FALSE(next.IsPending());
    EXPECT_EQ(NetworkWait::Pending(), 1u);
    moved.Done();
    moved.Done();
    EXPECT_EQ(NetworkWait::Pending(), 0u);
    { NetworkWait::Ticket dropped = NetworkWait::Begin(); }
    EXPECT_EQ(NetworkWait::Pending(), 0u);
    silent.Done();
    EXPECT_EQ(NetworkWait::Pending(), 0u);
}

}  // namespace
}  // namespace engine
