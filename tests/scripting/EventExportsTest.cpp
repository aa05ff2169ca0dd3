// The event bus from Lua: Lua functions registered by event kind receive the payload
// values; scripts send payloads and strings to native handlers; identity of handlers,
// errors in handlers, and the handlers leaving the bus with their VM.

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ScriptingTestSupport.h"
#include "base/EventManager.h"

namespace {

using ZanGame::EventInfo;
using ZanGame::EventManager;
using ZanGame::EventType;

// The bus is a single shared instance, so handlers registered from Lua and from C++ for an event
// type end up in the same place, and a send from either side can reach both. Most tests register
// on one side, send from the other and compare what was recorded: Lua handlers append to the
// global trace or count calls, native ones fill local vectors. Sends take effect before they
// return, so the checks follow at once.
class EventExportsTest : public scriptingtest::ExportsTest {
protected:
    EventManager& Bus() { return *EventManager::Instance(); }
    // The chunk under test must have set trace as a global string beforehand; a local would not be
    // visible to this separate chunk.
    std::string Trace() { return Run("return trace").AsString(); }
};

TEST_F(EventExportsTest, LuaHandlersReceiveThePayloadValues) {
    // show writes a scalar as value:type and a table as its sorted key=value pairs, because pairs
    // has no fixed order. Keys are turned into strings for sorting, so a list entry is found again
    // through tonumber. table.pack records the argument count in n, which keeps a nil in the
    // middle from cutting the list short.
    Run(R"(
        trace = ''
        local function show(v)
            if type(v) ~= 'table' then return tostring(v) .. ':' .. (math.type(v) or type(v)) end
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = tostring(k) end
            table.sort(keys)
            local parts = {}
            for _, k in ipairs(keys) do parts[#parts + 1] = k .. '=' .. tostring(v[k] or v[tonumber(k)]) end
            return '{' .. table.concat(parts, ',') .. '}'
        end
        EventManager.Instance:Register(EventType.Analytics_Node, function(...)
            local values = table.pack(...)
            local parts = {}
            for i = 1, values.n do parts[i] = show(values[i]) end
            trace = trace .. table.concat(parts, ' ') .. ';'
        end)
    )");
    // The text is wrapped in std::string because a bare literal would be stored in the std::any as
    // a const char*.
    std::map<std::string, std::any> properties{{"level", 3}, {"mode", std::string("easy")}};
    // One value of each kind: the empty std::any must arrive as nil and still hold its position,
    // and the vector must become a sequence counted from 1.
    Bus().Send(EventType::Analytics_Node,
               EventInfo({std::string("device_active"), properties, std::any(), 2.5, true,
                          std::vector<std::any>{std::int64_t(7), std::string("x")}}));
    Bus().Send(EventType::Analytics_Node);  // no payload: no arguments
    // This is -(2^53 + 1), which a double cannot hold: passing through a float would turn the last
    // digit into 2, so the integer has to travel as 64 bits.
    Bus().Send(EventType::Analytics_Node, EventInfo({std::int64_t(-9007199254740993LL)}));
    EXPECT_EQ(Trace(),
              "device_active:string {level=3,mode=easy} nil:nil 2.5:float true:boolean {1=7,2=x};"
              ";"
              "-9007199254740993:integer;");
    // Only payload sends reach them: a string send goes to the string handlers.
    Bus().Send(EventType::Analytics_Node, std::string("text"));
    // gsub returns the number of replacements as its second result, so this counts the calls:
    // still the three from the payload sends.
    EXPECT_EQ(Run("return select(2, trace:gsub(';', ''))").AsInteger(), 3);
}

TEST_F(EventExportsTest, HandlerIdentityFollowsTheFunction) {
    // handlers is a global so that the second chunk can fetch the very same function again.
    Run(R"(
        calls = 0
        handlers = { f = function() calls = calls + 1 end }
        local bus = EventManager.Instance
        bus:Register(EventType.QueueUp, handlers.f)
        bus:Register(EventType.QueueUp, handlers.f)          -- twice: runs twice
        bus:Register(EventType.LoginSuc, handlers.f)
    )");
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 2u);
    Bus().Send(EventType::QueueUp);
    // Only QueueUp was sent, so the registration under LoginSuc adds nothing to the two calls.
    EXPECT_EQ(Run("return calls").AsInteger(), 2);
    // The same function fetched again removes one registration; an absent one nothing.
    Run(R"(
        local bus = EventManager.Instance
        bus:Remove(EventType.QueueUp, handlers.f)
        bus:Remove(EventType.QueueUp, function() end)
        bus:Remove(EventType.FBTips, handlers.f)
    )");
    // One of the two equal registrations is left. The new empty function matched nothing, because
    // handlers are compared by identity, and the FBTips call found no entry under that event.
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 1u);
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::LoginSuc), 1u);
    Bus().Send(EventType::QueueUp);
    // Two calls from the first send plus one from the registration that is left.
    EXPECT_EQ(Run("return calls").AsInteger(), 3);
    // A missing handler is refused when it is registered, not later when the event is sent.
    EXPECT_NE(ErrorOf("EventManager.Instance:Register(EventType.QueueUp, nil)")
                  .find("bad argument #2 to 'EventManager.Register' (function expected, got nil)"),
              std::string::npos);
}

TEST_F(EventExportsTest, AHandlerAddedDuringASendRunsFromTheNextSend) {
    Run(R"(
        trace = ''
        local bus = EventManager.Instance
        local function late() trace = trace .. 'late ' end
        bus:Register(EventType.LoginSuc, function()
            trace = trace .. 'first '
            bus:Register(EventType.LoginSuc, late)
        end)
    )");
    Bus().Send(EventType::LoginSuc);
    EXPECT_EQ(Trace(), "first ");
    Bus().Send(EventType::LoginSuc);
    // The second send runs the late handler added during the first one. That send registers late
    // once more, and the new entry would first run in a third send.
    EXPECT_EQ(Trace(), "first first late ");
}

TEST_F(EventExportsTest, ScriptsSendPayloadsAndStringsToNativeHandlers) {
    std::vector<std::string> seen;
    std::vector<std::string> texts;
    // The explicit InfoHandler type selects the kind of handler; the bus also takes string
    // handlers and plain ones without arguments.
    Bus().Register(EventType::Analytics_TormickNode, EventManager::InfoHandler([&](const EventInfo* info) {
                       // A send without a payload reaches this kind of handler as a null pointer.
                       if (info == nullptr) {
                           seen.push_back("null");
                           return;
                       }
                       const auto* name = info->Param<std::string>(0);
                       const auto* props = info->Param<std::map<std::string, std::any>>(1);
                       const auto* list = info->Param<std::vector<std::any>>(2);
                       std::string s = name ? *name : "?";
                       if (props) {
                           // at throws on a missing key and any_cast on another type, so these
                           // lines also prove that a Lua integer arrives as int64_t, a float as
                           // double and a boolean as bool.
                           s += " level=" + std::to_string(std::any_cast<std::int64_t>(props->at("level")));
                           s += " rate=" + std::to_string(std::any_cast<double>(props->at("rate")));
                           s += std::any_cast<bool>(props->at("ok")) ? " ok" : " not ok";
                       }
                       if (list) s += " list=" + std::to_string(list->size());
                       s += " count=" + std::to_string(info->Count());
                       // The script's table holds three values but says n = 4, so the fourth is
                       // there for Count and has no value.
                       s += (*info)[3].has_value() ? " 4th" : " no 4th";
                       seen.push_back(s);
                   }));
    Bus().Register(EventType::Analytics_LuaNode,
                   EventManager::StringHandler([&](const std::string& text) { texts.push_back(text); }));
    Bus().Register(EventType::Analytics_TormickNode, EventManager::Handler([&] { seen.push_back("plain"); }));
    Run(R"(
        local bus = EventManager.Instance
        bus:Send(EventType.Analytics_TormickNode,
                 { 'lua_event', { level = 4, rate = 0.5, ok = true }, { 1, 2, 3 }, n = 4 })
        bus:Send(EventType.Analytics_TormickNode)
        bus:SendString(EventType.Analytics_LuaNode, '{"event":"quest"}')
    )");
    // Each send runs the payload handler and then the plain one, in the order they were
    // registered, which gives two entries per send.
    EXPECT_EQ(seen, (std::vector<std::string>{"lua_event level=4 rate=0.500000 ok list=3 count=4 no 4th", "plain",
                                              "null", "plain"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"{\"event\":\"quest\"}"}));

    struct Case {
        const char* chunk;
        const char* message;
    };
    // In turn: a function has no payload form; a table with both list entries and string keys is
    // neither a list nor a map; keys 1 and 3 leave a gap; a table that contains itself would never
    // end without a depth limit; and Send takes a table, while text goes through SendString.
    const Case cases[] = {
        {"EventManager.Instance:Send(EventType.FBTips, { print })", "payload value 1 holds a function"},
        {"EventManager.Instance:Send(EventType.FBTips, { { 1, x = 2 } })", "payload value 1 mixes string and"},
        {"EventManager.Instance:Send(EventType.FBTips, { { [1] = 1, [3] = 3 } })", "is not a sequence"},
        {"local t = {}; t.t = t; EventManager.Instance:Send(EventType.FBTips, { t })", "nested too deeply"},
        {"EventManager.Instance:Send(EventType.FBTips, 'text')", "bad argument #2 to 'EventManager.Send'"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.chunk);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.chunk << " -> " << message;
    }
}

TEST_F(EventExportsTest, HandlerErrorsGoToTheSendingScriptOrTheLog) {
    Run(R"(
        trace = ''
        local bus = EventManager.Instance
        bus:Register(EventType.LoginSuc, function() error('bad handler') end)
        bus:Register(EventType.LoginSuc, function() trace = trace .. 'after ' end)
    )");
    // A native send: logged with the traceback, and the other handlers still run.
    Bus().Send(EventType::LoginSuc);
    // The failing handler was registered first, so this text shows that the send went on past it.
    EXPECT_EQ(Trace(), "after ");
    EXPECT_TRUE(log.Contains("bad handler", engine::LogLevel::Error));
    // A send from a script: the error comes back to that script once the send is done.
    const std::string message = ErrorOf("EventManager.Instance:Send(EventType.LoginSuc)");
    EXPECT_NE(message.find("bad handler"), std::string::npos) << message;
    // The second handler ran again before the error came back, so the error did not cut the send
    // short.
    EXPECT_EQ(Trace(), "after after ");
}

TEST_F(EventExportsTest, AClosingVmTakesItsHandlersOffTheBus) {
    std::vector<std::string> native;
    Bus().Register(EventType::QueueUp, EventManager::InfoHandler([&](const EventInfo*) { native.push_back("n"); }));
    Run("EventManager.Instance:Register(EventType.QueueUp, function() end)");
    // Another VM's handlers are its own.
    engine::LuaVm other;
    // A new VM knows none of the program's classes until the areas are installed in it, so this
    // must come before the chunk below.
    ZanGame::LuaExports::InstallAll(other);
    other.DoString("EventManager.Instance:Register(EventType.QueueUp, function() end)");
    // One native handler, one from the fixture's VM and one from the other VM.
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 3u);

    // Releasing takes away the registrations of the VM it is given and no others: the count goes
    // from 3 to 2 here and to 1 after the fixture's VM is released.
    ZanGame::LuaExports::ReleaseAll(other);
    other.Shutdown();
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 2u);
    ZanGame::LuaExports::ReleaseAll(vm());
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 1u);
    Bus().Send(EventType::QueueUp);
    EXPECT_EQ(native, (std::vector<std::string>{"n"}));
}

TEST_F(EventExportsTest, AHandlerOfAClosedVmDoesNothing) {
    engine::LuaVm other;
    ZanGame::LuaExports::InstallAll(other);
    other.DoString("EventManager.Instance:Register(EventType.QueueUp, function() error('must not run') end)");
    other.Shutdown();  // closed without the release step
    Bus().Send(EventType::QueueUp);
    // Neither the handler's own error nor a message about the closed VM may turn up: the leftover
    // registration is passed over silently.
    EXPECT_FALSE(log.Contains("must not run", engine::LogLevel::Warning));
    EXPECT_FALSE(log.Contains("VM closed", engine::LogLevel::Warning));
    // The LuaVm object has to exist still, although its Lua state is closed, because the
    // registrations are looked up by it.
    ZanGame::LuaExports::ReleaseAll(other);  // still takes the dead registrations away
    EXPECT_EQ(Bus().InfoHandlerCount(EventType::QueueUp), 0u);
}

TEST_F(EventExportsTest, MyUtilLogsObjectPaths) {
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* leaf = engine::SceneObject::Create("Leaf", root);
    vm().Global().Set(engine::LuaValue("leaf"), leaf);
    Run("MyUtil.LogObj(leaf); MyUtil.LogObj(nil)");
    // The path is written from the object upwards, so the leaf comes first and the root last.
    EXPECT_TRUE(log.Contains("/Leaf/Root"));
    // Without device services the identifier is empty (and an error is logged).
    EXPECT_EQ(Run("return MyUtil.GetUniqueIdentifier()").AsString(), "");
}

}  // namespace
