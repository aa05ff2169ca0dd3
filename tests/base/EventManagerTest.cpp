/*
 * Checks how events travel from Send on the shared event bus to the handlers registered for an
 * EventType, which come in three forms: plain, with an EventInfo pointer, and with a string.
 * Handlers add a record to one static list, and the bus tests compare that list, taken and emptied
 * by Take, with the calls they expect. The fixture destroys the singletons before and after its
 * tests, so registrations do not leak from one to the next. The tests at the end need no bus: they
 * cover the numbering of the event kinds and the typed reading of a payload.
 */
#include "base/EventManager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace ZanGame {
namespace {

// One list for free functions, listeners and lambdas. Being static it outlives a test, which is
// why SetUp clears it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void FreeA() { Calls().push_back("A"); }
void FreeB() { Calls().push_back("B"); }

struct Listener {
    std::string name;
    void OnInfo(const EventInfo* info) {
        // A missing payload is recorded as "null", which keeps it apart from an empty one, whose
        // count would be 0.
        Calls().push_back(name + ".info:" + (info ? std::to_string(info->Count()) : std::string("null")));
    }
    void OnPlain() { Calls().push_back(name + ".plain"); }
    void OnText(const std::string& text) { Calls().push_back(name + ".text:" + text); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Instance(): destroying the singletons afterwards would leave bus
        // pointing at a dead object.
        Singletons::DestroyAll();
        Calls().clear();
        bus = EventManager::Instance();
    }
    void TearDown() override { Singletons::DestroyAll(); }
    // The swap empties the shared list, so a second check in the same test sees only what happened
    // since the first.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Calls());
        return out;
    }
    EventManager* bus = nullptr;
};

using H = EventManager::Handler;
using IH = EventManager::InfoHandler;
using SH = EventManager::StringHandler;

TEST_F(EventManagerTest, SendingAKindWithoutHandlersDoesNothing) {
    engine::LogCapture log;
    bus->Send(EventType::QueueUp);
    bus->Send(EventType::QueueUp, std::string("x"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventManagerTest, DeliversInRegistrationOrderInfoFormsFirst) {
    Listener a{"a"}, b{"b"};
    // The forms are mixed here: b plain, a info, a plain, b info. Order is kept within a form, but
    // both info handlers run before the first plain one.
    bus->Register(EventType::LoginAuth, H(&b, &Listener::OnPlain));
    bus->Register(EventType::LoginAuth, IH(&a, &Listener::OnInfo));
    bus->Register(EventType::LoginAuth, H(&a, &Listener::OnPlain));
    bus->Register(EventType::LoginAuth, IH(&b, &Listener::OnInfo));
    bus->Register(EventType::LoginSuc, H(&a, &Listener::OnPlain));  // another kind

    EventInfo info({std::string("x"), 2});
    bus->Send(EventType::LoginAuth, info);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.info:2", "b.info:2", "b.plain", "a.plain"}));
    bus->Send(EventType::LoginAuth, nullptr);  // the info handlers get null, the others still run
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.info:null", "b.info:null", "b.plain", "a.plain"}));
}

TEST_F(EventManagerTest, StringEventsReachOnlyStringHandlers) {
    Listener a{"a"};
    bus->Register(EventType::Analytics_LuaNode, SH(&a, &Listener::OnText));
    bus->Register(EventType::Analytics_LuaNode, H(&a, &Listener::OnPlain));
    bus->Register(EventType::Analytics_LuaNode, IH(&a, &Listener::OnInfo));
    bus->Register(EventType::Analytics_Node, SH(&a, &Listener::OnText));

    // The literal must pick the string overload. Only a.text is recorded: the other two forms of
    // this kind stay silent, and so does the string handler under Analytics_Node.
    bus->Send(EventType::Analytics_LuaNode, "text");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.text:text"}));
    // Without an argument the string handler is passed over, while the info handler still runs and
    // gets null.
    bus->Send(EventType::Analytics_LuaNode);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.info:null", "a.plain"}));
}

TEST_F(EventManagerTest, TwiceRegisteredRunsTwiceAndRemoveTakesTheMostRecent) {
    bus->Register(EventType::FBTips, H(&FreeA));
    bus->Register(EventType::FBTips, H(&FreeB));
    bus->Register(EventType::FBTips, H(&FreeA));
    bus->Send(EventType::FBTips);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A", "B", "A"}));

    // The list is A, B, A. Removing the first A would leave B, A, so the A, B below shows that the
    // newest match goes.
    bus->Remove(EventType::FBTips, H(&FreeA));
    bus->Send(EventType::FBTips);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A", "B"}));  // the later A is gone

    bus->Remove(EventType::Google_Auth, H(&FreeA));  // a kind never registered
    bus->Remove(EventType::FBTips, SH([](const std::string&) {}));
    bus->Remove(EventType::FBTips, H([] {}));  // never registered: unchanged
    // Three registrations less one leaves A and B. The removals above, of another kind, another
    // form and an unknown handler, take nothing away.
    EXPECT_EQ(bus->HandlerCount(EventType::FBTips), 2u);
}

TEST_F(EventManagerTest, ChangesDuringASendCountFromTheNextSend) {
    Listener late{"late"};
    int runs = 0;
    // Changes its own kind while a send is running. The first send still calls B, although B was
    // removed before its turn, and does not call late. The second send finds what the first one
    // added: late.info leads because info handlers go first, then "first", then late.plain. It
    // also adds late twice more, which only a third send would show.
    bus->Register(EventType::Net_Disconnected, H([&] {
                      ++runs;
                      Calls().push_back("first");
                      bus->Register(EventType::Net_Disconnected, H(&late, &Listener::OnPlain));
                      bus->Register(EventType::Net_Disconnected, IH(&late, &Listener::OnInfo));
                      bus->Remove(EventType::Net_Disconnected, H(&FreeB));
                  }));
    bus->Register(EventType::Net_Disconnected, H(&FreeB));
    bus->Send(EventType::Net_Disconnected);
    EXPECT_EQ(Take(), (std::vector<std::string>{"first", "B"}));
    bus->Send(EventType::Net_Disconnected);
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.info:null", "first", "late.plain"}));
    EXPECT_EQ(runs, 2);
}

TEST_F(EventManagerTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    engine::LogCapture log;
    // Info handlers run before plain ones, so both failures happen before FreeA. The A recorded
    // below shows that delivery goes on after them.
    bus->Register(EventType::Analytics_Node, IH([](const EventInfo*) { throw std::runtime_error("bad node"); }));
    bus->Register(EventType::Analytics_Node, IH([](const EventInfo* info) {
                      // A payload of the wrong type throws from Param and is logged the same way.
                      (void)info->Param<int>(0);
                  }));
    bus->Register(EventType::Analytics_Node, H(&FreeA));
    EventInfo info({std::string("device_active")});
    bus->Send(EventType::Analytics_Node, info);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log.Contains("bad node", engine::LogLevel::Error));
    // One error for each of the two throwing handlers; neither exception reaches the caller of
    // Send.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(EventManagerTest, RemoveAllDropsEveryFormOfOneKindOnly) {
    Listener a{"a"};
    bus->Register(EventType::Facebook_Binded, H(&a, &Listener::OnPlain));
    bus->Register(EventType::Facebook_Binded, IH(&a, &Listener::OnInfo));
    bus->Register(EventType::Facebook_Binded, SH(&a, &Listener::OnText));
    bus->Register(EventType::Facebook_LoginError, H(&FreeB));
    // Must empty all three forms of this kind. The sends without and with text would each reveal a
    // handler left behind, so B, under another kind, is the only record.
    bus->RemoveAll(EventType::Facebook_Binded);
    bus->Send(EventType::Facebook_Binded);
    bus->Send(EventType::Facebook_Binded, "t");
    bus->Send(EventType::Facebook_LoginError);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B"}));

    bus->Clear();
    bus->Send(EventType::Facebook_LoginError);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventManagerTest, InitAgainRegistersNothing) {
    bus->Init();
    bus->Init();
    // Covers the numbers 0 to 25, matching the 26 entries that the next test expects. The sum is 0
    // only if no form has a handler.
    for (int kind = 0; kind <= 25; ++kind) {
        auto type = static_cast<EventType>(kind);
        EXPECT_EQ(bus->HandlerCount(type) + bus->InfoHandlerCount(type) + bus->StringHandlerCount(type), 0u);
    }
}

TEST(EventTypeTest, KeepsItsNumbersAndNames) {
    // Pins numbers at both ends and in between: a kind inserted before one of them shifts its
    // value and fails here.
    EXPECT_EQ(static_cast<int>(EventType::Net_Closed), 0);
    EXPECT_EQ(static_cast<int>(EventType::LoginAuth), 3);
    EXPECT_EQ(static_cast<int>(EventType::Analytics_Node), 22);
    EXPECT_EQ(static_cast<int>(EventType::Analytics_TormickNode), 25);
    EXPECT_EQ(engine::ToText(EventType::NetData_All_Recieved), "NetData_All_Recieved");
    EXPECT_EQ(engine::EnumEntries<EventType>().size(), 26u);
}

TEST(EventInfoTest, IsAReadOnlyListOfValues) {
    EventInfo info({std::string("device_active")});
    EXPECT_EQ(info.Count(), 1);
    ASSERT_NE(info.Param<std::string>(0), nullptr);
    EXPECT_EQ(*info.Param<std::string>(0), "device_active");
    // An index past the end or below zero gives an empty value instead of throwing.
    EXPECT_FALSE(info[1].has_value());
    EXPECT_FALSE(info[-1].has_value());
    EXPECT_EQ(info.Param<std::string>(1), nullptr);
    // A wrong type is not treated like a missing value: index 0 holds a string, so asking for an
    // int throws instead of returning null.
    EXPECT_THROW((void)info.Param<int>(0), std::bad_any_cast);

    EventInfo empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Param<std::string>(0), nullptr);

    std::map<std::string, std::string> props{{"k", "v"}};
    EventInfo withNull({std::string("node"), std::any(), props});
    // An empty std::any still takes up a position, so the count is 3 and the map stays at index 2.
    EXPECT_EQ(withNull.Count(), 3);
    EXPECT_EQ(withNull.Param<std::string>(1), nullptr);  // a null value
    EXPECT_EQ(withNull.Param<decltype(props)>(2)->at("k"), "v");
}

}  // namespace
}  // namespace ZanGame
