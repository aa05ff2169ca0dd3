/*
 * Checks both kinds of bridge that MakePluginBridge can build from the settings: a Linux one that
 * answers by itself and a hosted one that forwards to static methods of a plug-in class.
 * TestPluginHost takes scripted replies and failures from the settings and records calls and
 * handles, so the tests can look at both ends. Answers travel the other way through the Dispatcher
 * queue, and reach the handler when the main thread drains it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/PluginBridge.h"

namespace engine {
namespace {

class PluginBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue and the main-thread mark belong to the static Dispatcher, so they are set
        // afresh here to keep one test's entries from running in another.
        Dispatcher::MarkMainThread();
        Dispatcher::Clear();
        settings.Set("bridge.kind", "test");
        settings.Set("bridge.package", "com.example.runner");
    }
    void TearDown() override { Dispatcher::Clear(); }

    DeviceSettings settings;
};

// Every member of a bridge, called once.
void CallAll(PluginBridge& bridge) {
    // The last argument is a raw string, so the JSON quotes and the Chinese text must reach the
    // plug-in unchanged.
    bridge.Event("updata", "更新", R"({"app_version":"1.0","to_version":"1.1","source":"2","result":1})");
    (void)bridge.GetChannel();
    (void)bridge.GetDeviceInfo();
    bridge.Guest();
    bridge.Facebook();
    (void)bridge.IsEmulator();
    bridge.LoadAd("reward");
    bridge.PollAd("reward");
}

// Uses plain TEST and its own settings, since the fixture would set bridge.kind to "test".
TEST(LinuxPluginBridgeTest, AnswersLocally) {
    DeviceSettings settings;  // bridge.kind defaults to linux
    auto bridge = MakePluginBridge(settings);
    ASSERT_NE(dynamic_cast<LinuxPluginBridge*>(bridge.get()), nullptr);
    EXPECT_NO_THROW(CallAll(*bridge));
    EXPECT_EQ(bridge->GetChannel(), "");
    EXPECT_EQ(bridge->GetDeviceInfo(), "");
    EXPECT_FALSE(bridge->IsEmulator());
}

TEST_F(PluginBridgeTest, CallsTheStaticMethodsOfThePackageClass) {
    settings.Set("bridge.getChannel", "store-a");
    settings.Set("bridge.getDeviceInfo", "{\"model\":\"X\"}");
    settings.Set("bridge.isEmulator", "true");
    auto bridge = MakePluginBridge(settings);
    auto* hosted = dynamic_cast<HostedPluginBridge*>(bridge.get());
    ASSERT_NE(hosted, nullptr);
    // The class name is the configured package with ".GameSdk" added.
    EXPECT_EQ(hosted->ClassName(), "com.example.runner.GameSdk");
    auto& host = dynamic_cast<TestPluginHost&>(hosted->Host());

    EXPECT_EQ(bridge->GetChannel(), "store-a");
    EXPECT_EQ(bridge->GetDeviceInfo(), "{\"model\":\"X\"}");
    EXPECT_TRUE(bridge->IsEmulator());
    CallAll(*bridge);

    const auto& calls = host.Calls();
    // Three calls are made directly above and eight more by CallAll.
    ASSERT_EQ(calls.size(), 11u);
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"event", {"updata", "更新", R"({"app_version":"1.0","to_version":"1.1","source":"2","result":1})"}},
        {"getChannel", {}},
        {"getDeviceInfo", {}},
        {"guest", {}},
        {"facebook", {}},
        {"isEmulator", {}},
        {"loadAd", {"reward"}},
        {"pollAd", {"reward"}},
    };
    for (size_t i = 0; i < 8; ++i) {
        // Skips the three direct calls, so the rows of expected line up with the order inside
        // CallAll.
        const auto& call = calls[3 + i];
        EXPECT_EQ(call.className, "com.example.runner.GameSdk");
        EXPECT_EQ(call.method, expected[i].first);
        EXPECT_EQ(call.args, expected[i].second) << call.method;
    }
    // A new handle per call, each one released.
    EXPECT_EQ(host.HandlesOpened(), 11);
    EXPECT_EQ(host.OpenHandles(), 0);
}

TEST_F(PluginBridgeTest, AFailedCallReleasesTheHandleAndPropagates) {
    settings.Set("bridge.fail.getChannel", "plug-in exception: no channel");
    settings.Set("bridge.fail.loadAd", "ads down");
    auto bridge = MakePluginBridge(settings);
    // Casting to a reference throws on a wrong type, so no separate null check is needed.
    auto& host = dynamic_cast<TestPluginHost&>(dynamic_cast<HostedPluginBridge&>(*bridge).Host());
    LogCapture cap;
    EXPECT_THROW((void)bridge->GetChannel(), PluginCallError);
    // The exception has already left the bridge here, so the handle must have been released on the
    // way out.
    EXPECT_EQ(host.OpenHandles(), 0);
    try {
        bridge->LoadAd("banner");
        // Reached just when LoadAd does not throw; without it the test would pass silently.
        ADD_FAILURE() << "no failure";
    } catch (const PluginCallError& e) {
        EXPECT_NE(std::string(e.what()).find("ads down"), std::string::npos) << e.what();
    }
    EXPECT_EQ(host.OpenHandles(), 0);
    // A failing call opens a handle too, one for each of the two calls.
    EXPECT_EQ(host.HandlesOpened(), 2);
    EXPECT_TRUE(cap.Contains("getChannel failed", LogLevel::Error));
    // Other members still work.
    EXPECT_NO_THROW(bridge->Guest());
}

TEST_F(PluginBridgeTest, AMissingClassIsAFailure) {
    auto host = std::make_shared<TestPluginHost>(settings, "com.example.runner");
    // The host knows the class of com.example.runner, so a bridge for another package fails at the
    // lookup, before a handle is opened or a call recorded.
    HostedPluginBridge bridge("com.other.app", host);
    LogCapture cap;
    EXPECT_THROW(bridge.Guest(), PluginCallError);
    EXPECT_EQ(host->HandlesOpened(), 0);
    EXPECT_TRUE(host->Calls().empty());
}

TEST_F(PluginBridgeTest, AnswersReachTheHandlerOnTheMainThreadNextDrain) {
    settings.Set("bridge.reply.guest", "guest:ok");
    auto bridge = MakePluginBridge(settings);
    std::vector<std::string> answers;
    std::vector<bool> onMain;
    // The handler fills both vectors without a lock, which works because it runs inside Drain on
    // the main thread and not on the worker.
    bridge->SetAnswerHandler([&](const std::string& m) {
        answers.push_back(m);
        onMain.push_back(Dispatcher::IsMainThread());
    });
    bridge->Guest();
    bridge->Facebook();  // no reply scripted
    // Guest was called on the main thread, yet its reply is queued as well, so callers never see
    // the handler run inside their own call.
    EXPECT_TRUE(answers.empty());
    std::thread worker([&] { bridge->DeliverAnswer("from plug-in thread"); });
    // Joining before the drain fixes the order: "guest:ok" was queued first and the worker's
    // answer second.
    worker.join();
    EXPECT_TRUE(answers.empty());
    Dispatcher::Drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"guest:ok", "from plug-in thread"}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
}

TEST_F(PluginBridgeTest, AnswersWithoutAHandlerOrABridgeAreDropped) {
    auto bridge = MakePluginBridge(settings);
    bridge->DeliverAnswer("nobody listens");
    // The answer is queued even with no handler set, so Drain counts one entry, which then does
    // nothing.
    EXPECT_EQ(Dispatcher::Drain(), 1u);

    int got = 0;
    bridge->SetAnswerHandler([&](const std::string&) { ++got; });
    bridge->DeliverAnswer("late");
    // The entry is still queued when the bridge goes away, so it must notice that and not call the
    // handler.
    bridge.reset();
    Dispatcher::Drain();
    EXPECT_EQ(got, 0);
}

}  // namespace
}  // namespace engine
