// The plug-in bridge: local answers on this platform, calls into a recording plug-in
// host, failures, and answers that come back from another thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Dispatcher.h"
#include "engine/device/PluginBridge.h"
#include "net/SdkManager.h"
#include "net/services/ServicesTestSupport.h"

namespace {

// Checks the static SdkManager calls over two bridges: the platform's own, which answers with
// empty texts and false, and a hosted test plug-in that records calls and answers from settings.
// HostedSdkManagerTest picks the second by filling settings_ before the base SetUp. Messages come
// back through the static listener: one sent from another thread waits in the dispatcher until a
// frame runs, one sent on the main thread is delivered at once. TearDown clears the listener
// because the tests' lambdas capture locals that are gone by then.
class SdkManagerTest : public servicestest::ServicesTest {
protected:
    void TearDown() override {
        SdkManager::listener = nullptr;
        ServicesTest::TearDown();
    }
    // Only for tests that run with the hosted bridge, since the host is reached through it. The
    // reference cast throws std::bad_cast if the host is of another type.
    engine::TestPluginHost& Host() {
        auto* hosted = dynamic_cast<engine::HostedPluginBridge*>(&Dev().Bridge());
        EXPECT_NE(hosted, nullptr);
        return dynamic_cast<engine::TestPluginHost&>(hosted->Host());
    }
    std::vector<std::string> heard_;
};

TEST_F(SdkManagerTest, ThisPlatformAnswersLocally) {
    EXPECT_EQ(SdkManager::GetChannel(), "");
    EXPECT_EQ(SdkManager::GetChannel() + ".apk", ".apk");
    EXPECT_EQ(SdkManager::GetDeviceInfo(), "");
    EXPECT_FALSE(SdkManager::IsEmulator());
    // These calls return nothing to compare; the test passes when none of them throws.
    SdkManager::Event("updata", "更新", "{}");
    SdkManager::Guest();
    SdkManager::Facebook();
    SdkManager::LoadAd("home");
    SdkManager::PollAd("home");
    SdkManager::Callback("nobody listens");  // no listener: nothing happens
    SUCCEED();
}

class HostedSdkManagerTest : public SdkManagerTest {
protected:
    void SetUp() override {
        settings_["bridge.kind"] = "test";
        settings_["bridge.package"] = "org.example.runner";
        // The key's form decides what the host does: "bridge." and a method name gives the direct
        // answer, "bridge.fail." makes the call fail, and "bridge.reply." gives a message that
        // reaches the listener later.
        settings_["bridge.getChannel"] = "googleplay";
        settings_["bridge.getDeviceInfo"] = "{\"model\":\"X\"}";
        // Settings are texts, so IsEmulator has to turn "true" into a bool.
        settings_["bridge.isEmulator"] = "true";
        settings_["bridge.fail.loadAd"] = "no ad network";
        settings_["bridge.reply.pollAd"] = "ad-ready";
        SdkManagerTest::SetUp();
    }
};

TEST_F(HostedSdkManagerTest, EachMemberCallsItsPluginMethod) {
    EXPECT_EQ(SdkManager::GetChannel(), "googleplay");
    EXPECT_EQ(SdkManager::GetDeviceInfo(), "{\"model\":\"X\"}");
    EXPECT_TRUE(SdkManager::IsEmulator());
    SdkManager::Event("updata", "更新", "{\"result\":1}");
    SdkManager::Guest();
    SdkManager::Facebook();
    const auto& calls = Host().Calls();
    // Stops the test here on a wrong count, because the checks below index calls 0 to 5.
    ASSERT_EQ(calls.size(), 6u);
    // The class name is the bridge.package setting with ".GameSdk" added.
    EXPECT_EQ(calls[0].className, "org.example.runner.GameSdk");
    const std::vector<std::string> methods = {"getChannel", "getDeviceInfo", "isEmulator", "event", "guest",
                                              "facebook"};
    for (size_t i = 0; i < methods.size(); ++i) EXPECT_EQ(calls[i].method, methods[i]);
    EXPECT_EQ(calls[3].args, (std::vector<std::string>{"updata", "更新", "{\"result\":1}"}));
    // Six calls opened six handles, one for each, and none is still open, so every handle was
    // closed again.
    EXPECT_EQ(Host().OpenHandles(), 0);
    EXPECT_EQ(Host().HandlesOpened(), 6);
}

TEST_F(HostedSdkManagerTest, APluginFailureReachesTheCallerAfterTheHandleIsReleased) {
    EXPECT_THROW(SdkManager::LoadAd("home"), engine::PluginCallError);
    // The count is back to zero although LoadAd left by an exception, so the release must not
    // depend on a normal return.
    EXPECT_EQ(Host().OpenHandles(), 0);
}

TEST_F(HostedSdkManagerTest, PluginAnswersReachTheListenerOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    SdkManager::listener = [&](const std::string& m) {
        heard_.push_back(m);
        threads.push_back(std::this_thread::get_id());
    };
    SdkManager::PollAd("home");
    EXPECT_TRUE(heard_.empty());  // the answer comes later
    ASSERT_TRUE(StepUntil([&] { return !heard_.empty(); }));
    EXPECT_EQ(heard_, std::vector<std::string>{"ad-ready"});
    // Each listener call adds to both vectors, so the single message heard means threads has its
    // one entry here.
    EXPECT_EQ(threads[0], mainThread);
}

TEST_F(SdkManagerTest, CallbackFromAnotherThreadRunsTheListenerOnTheMainThread) {
    // Makes the test's own thread the main one, so that the worker's call is queued and the later
    // direct call is not.
    engine::Dispatcher::MarkMainThread();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    SdkManager::listener = [&](const std::string& m) {
        heard_.push_back(m);
        threads.push_back(std::this_thread::get_id());
    };
    std::thread worker([] { SdkManager::Callback("from the plug-in"); });
    // Joining first means Callback has returned, so an empty heard_ proves the message was queued,
    // and no other thread touches the vectors any more.
    worker.join();
    EXPECT_TRUE(heard_.empty());  // not on the worker
    Frame();                      // the frame drains the dispatcher
    EXPECT_EQ(heard_, std::vector<std::string>{"from the plug-in"});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], mainThread);
    // On the main thread it runs at once.
    SdkManager::Callback("direct");
    EXPECT_EQ(heard_.back(), "direct");
}

}  // namespace
