// The analytics router, the second listener and the scripts' node-string bridge, as
// the analytics services' file records what reached them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "net/AnalyticsManager.h"
#include "net/FBAnalytics.h"
#include "net/LuaCallHoskManager.h"
#include "net/services/ServicesTestSupport.h"
#include "net/connection/NetWorkDataManager.h"

namespace {

using ZanGame::AnalyticsManager;
using ZanGame::AnalyticsParams;
using ZanGame::EventInfo;
using ZanGame::EventType;
using ZanGame::FBAnalytics;
using ZanGame::LuaCallHoskManager;

// Fixture whose tests send events on the bus and then read the lines the analytics services wrote
// to their file. The router, the second listener and the script bridge exist before each test body
// runs, so a test that needs one of them gone has to destroy it.
class AnalyticsRoutingTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so the id is in the settings before the router is created.
        // Its last four characters are the ones the log test looks for.
        settings_["device.id"] = "0123456789abcdef0123456789abcdef";
        ServicesTest::SetUp();
        // As start-up does it.
        AnalyticsManager::Instance();
        FBAnalytics::Instance();
        LuaCallHoskManager::Instance();
    }
};

// Node strings of the scripts and what the services receive.
TEST_F(AnalyticsRoutingTest, NodeStringsAreRoutedByName) {
    struct Case {
        std::string node;
        std::string op;    // "track" (product analytics) or "sendEvent" (attribution)
        std::string name;  // the event name that arrives
        std::map<std::string, std::string> props;  // the event's own properties, as JSON
    };
    // A node string is split at its semicolons: the first field is the name and the rest pair with
    // that name's keys by position. LoadGame has three keys, so d and e are dropped, and Shop has
    // none, so its 1 is dropped. Values stay texts, which is why 3 arrives with quotes around it.
    // The last two names go to attribution.
    const std::vector<Case> cases = {
        {"StageWin;3;120;4500", "track", "StageWin", {{"stage", "\"3\""}, {"killnum", "\"120\""}, {"profit", "\"4500\""}}},
        {"EquipUpgrade;e7;55;2", "track", "EquipUpgrade", {{"equipData", "\"e7\""}, {"equipid", "\"55\""}, {"level", "\"2\""}}},
        {"LoadGame;a;b;c;d;e", "track", "LoadGame", {{"null1", "\"a\""}, {"null2", "\"b\""}, {"null3", "\"c\""}}},
        // Fewer fields than keys: the values present.
        {"Die;4", "track", "Die", {{"stage", "\"4\""}}},
        {"Shop;1", "track", "Shop", {}},
        {"", "track", "", {}},
        {"FirstGameStart", "sendEvent", "FirstGameStart", {}},
        {"SceondGameEnd;1;2;3", "sendEvent", "SceondGameEnd", {}},
    };
    const std::vector<std::string> superKeys = {"newbie", "current_gold", "power", "history_consume_power",
                                                "maxchapter"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // The file keeps growing over the loop, so the count taken before the send marks where
        // this case's lines begin.
        const size_t before = AnalyticsLines().size();
        bus_->Send(EventType::Analytics_LuaNode, c.node);
        std::vector<servicestest::AnalyticsLine> lines = AnalyticsLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        std::vector<servicestest::AnalyticsLine> events;
        for (auto& l : lines) {
            // Lines of other operations, such as the super properties being set, are passed over.
            // A stray trackFirst still counts and would break the expected total of one.
            if (l.op == "track" || l.op == "trackFirst" || l.op == "sendEvent") events.push_back(l);
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].op, c.op);
        EXPECT_EQ(events[0].name, c.name);
        // The super keys are erased from a copy for tracked events only. An attribution event that
        // carried one would therefore fail the comparison below.
        std::map<std::string, std::string> own = events[0].props;
        if (c.op == "track") {
            // Every tracked event carries the five super properties, set just before it.
            for (const std::string& key : superKeys) {
                EXPECT_EQ(own.count(key), 1u) << key;
                own.erase(key);
            }
        }
        // Comparing whole maps catches a surplus property as well as a missing one.
        EXPECT_EQ(own, c.props);
    }
}

TEST_F(AnalyticsRoutingTest, SuperPropertiesComeFromThePlayerSummary) {
    ZanGame::NetWorkDataManager* data = ZanGame::NetWorkDataManager::Instance();
    // Each number differs from the others, so two properties swapped by mistake would show.
    data->IsNewBie = true;
    data->Gold = 250;
    data->Power = 12;
    data->HistoryPower = 40;
    data->MaxChapter = 3;
    bus_->Send(EventType::Analytics_Node, EventInfo({std::string("MainUI")}));
    const auto tracks = Lines("track");
    // Analytics_Node has two handlers, and one tracked line shows that the second listener adds
    // none of its own.
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].props.at("newbie"), "true");
    EXPECT_EQ(tracks[0].props.at("current_gold"), "250");
    EXPECT_EQ(tracks[0].props.at("power"), "12");
    EXPECT_EQ(tracks[0].props.at("history_consume_power"), "40");
    EXPECT_EQ(tracks[0].props.at("maxchapter"), "3");
}

TEST_F(AnalyticsRoutingTest, DeviceActiveIsAFirstTimeEventAndSetsThePreference) {
    EXPECT_EQ(Dev().Prefs().GetInt(ZanGame::GameConst::KEY_ANALYTICS_DEVICE), 0);
    bus_->Send(EventType::Analytics_Node, EventInfo({std::string("device_active")}));
    EXPECT_EQ(Dev().Prefs().GetInt(ZanGame::GameConst::KEY_ANALYTICS_DEVICE), 1);
    // The flag must already be saved, not merely set in memory, or a restart could lose it.
    EXPECT_FALSE(Dev().Prefs().HasUnsavedChanges());
    const auto first = Lines("trackFirst");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].name, "device_active");
    // The event goes out as a first-time event instead of an ordinary one, not in addition to it.
    EXPECT_TRUE(Lines("track").empty());
}

TEST_F(AnalyticsRoutingTest, EventsWithAndWithoutPropertiesAndUserProperties) {
    bus_->Send(EventType::Analytics_Node,
               EventInfo({std::string("login_success"), AnalyticsParams{{"accountid", 10001u}}}));
    // A user-property event has no name: its parameters are the first and only entry, whereas the
    // other two sends put the name first.
    bus_->Send(EventType::Analytics_UserSet, EventInfo({AnalyticsParams{{"account", 10001u}, {"account_type", 1}}}));
    bus_->Send(EventType::Analytics_TormickNode,
               EventInfo({std::string("FirstGameEnd"), AnalyticsParams{{"stage", 3}, {"won", true}}}));
    const auto tracks = Lines("track");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].props.at("accountid"), "10001");
    const auto users = Lines("userSet");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].props.at("account_type"), "1");
    const auto attribution = Lines("sendEvent");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0].name, "FirstGameEnd");
    // Attribution values are texts.
    EXPECT_EQ(attribution[0].props.at("stage"), "\"3\"");
    // Here true becomes the quoted text True with a capital T, while account_type above stays a
    // bare 1.
    EXPECT_EQ(attribution[0].props.at("won"), "\"True\"");
}

// Start-up runs Init a second time through the scripts' exports; nothing is doubled.
TEST_F(AnalyticsRoutingTest, InitTwiceRoutesEachEventOnce) {
    // The instances already subscribed when SetUp created them, so a further Init must not
    // subscribe again; otherwise the count below would be higher and StageWin would be tracked
    // twice.
    AnalyticsManager::Instance()->Init();
    FBAnalytics::Instance()->Init();
    LuaCallHoskManager::Instance()->Init();
    EXPECT_EQ(bus_->InfoHandlerCount(EventType::Analytics_Node), 2u);  // the router and the second listener
    EXPECT_EQ(bus_->StringHandlerCount(EventType::Analytics_LuaNode), 1u);
    bus_->Send(EventType::Analytics_LuaNode, std::string("StageWin;1;2;3"));
    EXPECT_EQ(Lines("track").size(), 1u);

    AnalyticsManager::DestroyInstance();
    FBAnalytics::DestroyInstance();
    LuaCallHoskManager::DestroyInstance();
    // Handlers have to leave the bus with their owner, or a later send would call into a destroyed
    // object.
    EXPECT_EQ(bus_->InfoHandlerCount(EventType::Analytics_Node), 0u);
    EXPECT_EQ(bus_->InfoHandlerCount(EventType::Analytics_UserSet), 0u);
    EXPECT_EQ(bus_->InfoHandlerCount(EventType::Analytics_TormickNode), 0u);
    EXPECT_EQ(bus_->StringHandlerCount(EventType::Analytics_LuaNode), 0u);
    bus_->Send(EventType::Analytics_Node, EventInfo({std::string("after")}));  // no one left to call
    // Still the one line from StageWin: the send after destruction added nothing.
    EXPECT_EQ(Lines("track").size(), 1u);
}

TEST_F(AnalyticsRoutingTest, TheDeviceIdIsMaskedInTheLog) {
    // SetUp has already created the router, so it is destroyed and created again to make its
    // start-up messages fall inside the capture.
    AnalyticsManager::DestroyInstance();
    engine::LogCapture log;
    AnalyticsManager::Instance();
    EXPECT_TRUE(log.Contains("****cdef"));
    // The id is one run of sixteen characters written twice, so finding that run in a line means
    // at least half of the id leaked.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("0123456789abcdef"), std::string::npos) << line.text;
    // The ids reach the service unmasked: they are its own.
    EXPECT_EQ(Dev().ProductAnalytics().GetDeviceId(), "0123456789abcdef0123456789abcdef");
}

TEST_F(AnalyticsRoutingTest, DebugLogKeepsTheNewestWholeLinesWithinTheLimit) {
    FBAnalytics* fb = FBAnalytics::Instance();
    fb->InitializeKestrum();
    EXPECT_EQ(fb->logText, "Enabling data collection.\nSet user properties.\n");
    const std::string line(99, 'x');  // 100 characters with its line feed
    // The lines together must overflow the limit, since the checks below expect a log that has
    // been trimmed and is nearly full.
    for (int i = 0; i < 200; ++i) fb->DebugLog(line + std::to_string(i % 10));
    EXPECT_LE(fb->logText.size(), FBAnalytics::kMaxLogSize);
    // The lower bound shows that trimming removes only about as much as is needed, not the whole
    // log.
    EXPECT_GT(fb->logText.size(), FBAnalytics::kMaxLogSize - 200);
    // Each line is 99 x's, a digit and a line feed, so 99 x's at the front are possible only if
    // the cut fell between two lines.
    EXPECT_EQ(fb->logText.substr(0, 99), line);  // starts at a line
    // The last pass has i = 199, and 199 % 10 is 9.
    EXPECT_EQ(fb->logText.substr(fb->logText.size() - 3), "x9\n");
    // Switched on, it still forwards nothing.
    FBAnalytics::DestroyInstance();
    // The flag is set by hand on a fresh instance, and the router is destroyed next, so a tracked
    // line could come only from the second listener.
    FBAnalytics::Instance()->kestrumInitialized = true;
    AnalyticsManager::DestroyInstance();
    bus_->Send(EventType::Analytics_Node, EventInfo({std::string("x"), AnalyticsParams{{"a", 1}}}));
    EXPECT_TRUE(Lines("track").empty());
}

}  // namespace
