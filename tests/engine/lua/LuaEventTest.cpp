// Engine events seen from Lua: Add/Remove by function identity, snapshots during a
// raise, payloads, handler errors going to the raiser, lifetime.

#include "LuaTestSupport.h"

namespace {

using engine::LogLevel;
using engine::LuaError;
using engine::Vector3;

// Native owner of the events under test. Tests raise from the engine side by calling Click or
// Raise on the C++ object, and from the script side through the bound Click method, which matters
// for where a handler's error ends up.
struct Button {
    engine::Event<int> clicked;
    engine::Event<std::string, Vector3> moved;
    void Click(int n) { clicked.Raise(n); }
    // Static, so one event is shared by every Button and outlives each test; handlers left on it
    // would carry over into the next one.
    static inline engine::Event<> ticked;
};

class LuaEventTest : public luatest::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        // An event can be bound by member pointer or by an accessor. The accessor has to return a
        // reference: Add must reach the event stored in the Button.
        ASSERT_TRUE(vm().Class<Button>("Button")
                        .Event("clicked", &Button::clicked)
                        .Event("moved", [](Button& b) -> engine::Event<std::string, Vector3>& { return b.moved; })
                        .Method("Click", &Button::Click)
                        .StaticEvent("ticked", &Button::ticked)
                        .Commit());
        button = std::make_shared<Button>();
        vm().Global().Set("b", button);
        Run("calls = 0; trace = ''");
    }
    void TearDown() override {
        // The static event is emptied before the base TearDown, so no Lua handler stays on it once
        // the fixture is gone.
        Button::ticked.Clear();
        VmTest::TearDown();
    }
    std::int64_t Calls() { return Run("return calls").AsInteger(); }
    std::string Trace() { return Run("return trace").AsString(); }

    std::shared_ptr<Button> button;
};

TEST_F(LuaEventTest, DoubleAddRunsTwiceAndRemoveTakesOneOccurrence) {
    Run("f = function(n) calls = calls + n end; b.clicked:Add(f); b.clicked:Add(f)");
    button->Click(1);
    EXPECT_EQ(Calls(), 2);
    // Only one of the two entries goes, so the next Click(1) adds 1 and calls moves from 2 to 3.
    Run("b.clicked:Remove(f)");
    button->Click(1);
    EXPECT_EQ(Calls(), 3);
    Run("b.clicked:Remove(f); b.clicked:Remove(f); b.clicked:Remove(function() end)");  // absent: ignored
    button->Click(1);
    EXPECT_EQ(Calls(), 3);
    EXPECT_EQ(button->clicked.Count(), 0u);
}

// The list is first, second, first. Dropping the last match leaves first, second and the trace
// "fs"; dropping the earliest match would give "sf".
TEST_F(LuaEventTest, RemoveTakesTheLastEqualOccurrence) {
    Run(R"(
        first = function() trace = trace .. 'f' end
        second = function() trace = trace .. 's' end
        b.clicked:Add(first); b.clicked:Add(second); b.clicked:Add(first)
        b.clicked:Remove(first))");
    button->Click(0);
    EXPECT_EQ(Trace(), "fs");
}

TEST_F(LuaEventTest, RemoveOfTheSameFunctionFetchedTwice) {
    Run("handlers = {on = function(n) calls = calls + n end}; b.clicked:Add(handlers.on)");
    EXPECT_EQ(button->clicked.Count(), 1u);
    // The function reaches the bridge a second time through another variable. Removal still has to
    // match it, because both variables hold the same Lua function.
    Run("local again = handlers.on; b.clicked:Remove(again)");
    EXPECT_EQ(button->clicked.Count(), 0u);
    button->Click(5);
    EXPECT_EQ(Calls(), 0);
    // Equal-looking closures are different functions.
    Run("local function make() return function() calls = calls + 1 end end; b.clicked:Add(make()); "
        "b.clicked:Remove(make())");
    EXPECT_EQ(button->clicked.Count(), 1u);
}

// The first handler looks up the global victim when it runs, so victim may be assigned after that
// handler is added. The added flag limits the change to the first raise. That raise walks a, v and
// gives "av"; the second walks a, b and appends "ab".
TEST_F(LuaEventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
    Run(R"(
        added = false
        b.clicked:Add(function()
            trace = trace .. 'a'
            if not added then
                added = true
                b.clicked:Add(function() trace = trace .. 'b' end)
                b.clicked:Remove(victim)
            end
        end)
        victim = function() trace = trace .. 'v' end
        b.clicked:Add(victim))");
    button->Click(0);
    EXPECT_EQ(Trace(), "av");  // the new handler waits, the removed one still runs
    button->Click(0);
    EXPECT_EQ(Trace(), "avab");
}

TEST_F(LuaEventTest, HandlersReceiveThePayload) {
    Run("b.moved:Add(function(name, v) trace = name .. ':' .. v.x .. ',' .. v.z end)");
    button->moved.Raise("drag", Vector3(1.5f, 2, 3));
    EXPECT_EQ(Trace(), "drag:1.5,3.0");
    Run("Button.ticked:Add(function() calls = calls + 1 end)");
    Button::ticked.Raise();
    Button::ticked.Raise();
    EXPECT_EQ(Calls(), 2);
}

TEST_F(LuaEventTest, AHandlerErrorGoesToTheRaiser) {
    Run(R"(
        b.clicked:Add(function(n) trace = trace .. '1'; error('handler failed') end)
        b.clicked:Add(function(n) trace = trace .. '2' end))");
    // Raised by a script through an exported member: the script gets the error.
    EXPECT_EQ(Run("local ok, e = pcall(b.Click, b, 1); return tostring(ok) .. ' ' .. e").AsString(),
              "false [string \"chunk\"]:2: handler failed");
    EXPECT_EQ(Trace(), "12");  // the other handlers still ran
    // Raised by the engine: logged with the traceback, and the handlers stay.
    log.Clear();
    // No exception comes out of this call, unlike the scripted one. The trace grows by "12" on
    // each raise, which shows that a failing handler neither stops the next one nor gets removed.
    button->Click(1);
    EXPECT_EQ(Trace(), "1212");
    EXPECT_TRUE(log.Contains("LuaError: [string \"chunk\"]:2: handler failed\nstack traceback:", LogLevel::Error));
    button->Click(1);
    EXPECT_EQ(Trace(), "121212");
}

TEST_F(LuaEventTest, EventProxyErrors) {
    EXPECT_EQ(Run("return tostring(b.clicked)").AsString(), "event Button.clicked");
    // Argument numbers leave out self: 5 is argument #1 although the colon call passes the proxy
    // ahead of it.
    EXPECT_NE(ErrorOf("b.clicked:Add(5)").find("bad argument #1 to 'Button.clicked:Add' (function expected, got number)"),
              std::string::npos)
        << ErrorOf("b.clicked:Add(5)");
    EXPECT_NE(ErrorOf("b.clicked:Clear()").find("Event has no member 'Clear'"), std::string::npos);
    // A dot call puts 1 in the place of self, so the proxy type is checked before the function
    // argument matters.
    EXPECT_NE(ErrorOf("b.clicked.Add(1, print)").find("bad self to 'Event:Add'"), std::string::npos);
    EXPECT_NE(ErrorOf("b.clicked = nil").find("Button.clicked is read-only"), std::string::npos);
}

TEST_F(LuaEventTest, EventsOfAGoneOwnerReadAsDestroyed) {
    auto owner = std::make_shared<Button>();
    // The global holds a weak pointer, so owner is the only strong reference. The proxy kept in ev
    // must not extend the Button's life, and using it after the reset has to raise an error.
    vm().Global().Set("w", std::weak_ptr<Button>(owner));
    Run("ev = w.clicked");
    owner.reset();
    EXPECT_NE(ErrorOf("ev:Add(print)").find("destroyed object Button"), std::string::npos) << ErrorOf("ev:Add(print)");
}

TEST_F(LuaEventTest, HandlersOutlivingTheVmAreInert) {
    Run("b.clicked:Add(function() calls = calls + 1 end)");
    // The fixture's shared pointer keeps the Button and its handler list alive past the shutdown,
    // so the handler is still called with no VM behind it.
    vm().Shutdown();
    log.Clear();
    button->Click(1);  // the handler's VM is closed: it does nothing, silently
    EXPECT_FALSE(log.Contains("VM closed", LogLevel::Info));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Dropping a handler must also work after its VM has closed.
    button->clicked.Clear();
}

}  // namespace
