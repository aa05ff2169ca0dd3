// The Lua class binding: the order of the class's callbacks over a component's life with
// a recording class, the silent and the raising failures, a second Init, the generic
// call and the delayed calls; and the screen root's view table, sorting broadcast and
// lookups.

#include "presentation/lua/LuaBehaviour.h"

#include <string>

#include "LuaTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "presentation/lua/LuaView.h"
#include "presentation/lua/ViewContent.h"

namespace {

using ZanGame::LuaBehaviour;

// Notes every callback as "<callback> <instance id>"; luaFunc also its arguments.
constexpr const char* kRecorder = R"(
Recorder = Recorder or { log = {}, made = 0 }
local function note(text) Recorder.log[#Recorder.log + 1] = text end
function Recorder.new(cls)
    cls.made = cls.made + 1
    return setmetatable({ id = cls.made }, { __index = cls })
end
function Recorder:awake()
    note("awake " .. self.id .. " " .. self.sceneObject.name .. " " .. tostring(self.component ~= nil))
end
function Recorder:onEnable() note("onEnable " .. self.id) end
function Recorder:start() note("start " .. self.id) end
function Recorder:update() note("update " .. self.id) end
function Recorder:onDisable() note("onDisable " .. self.id) end
function Recorder:onDestroy() note("onDestroy " .. self.id .. " " .. tostring(self.sceneObject ~= nil)) end
function Recorder:luaFunc(method, value) note("luaFunc " .. self.id .. " " .. method .. " " .. tostring(value)) end
function Recorder.Take()
    local text = table.concat(Recorder.log, ", ")
    Recorder.log = {}
    return text
end
)";

// Fixture with one small Lua module per situation, from a class that records its calls to modules
// that cannot be bound. Nothing is bound until a test calls Init.
class LuaBehaviourTest : public luatest::LuaComponentTest {
protected:
    void SetUp() override {
        LuaComponentTest::SetUp();
        // The modules are registered under "Client/", while the components are given names without
        // it. Init puts the prefix in front, so "Test/Recorder" loads "Client/Test/Recorder".
        AddModule("Client/Test/Recorder", kRecorder);
        AddModule("Client/Test/OnlyNew", "OnlyNew = {}; function OnlyNew.new(cls) return {} end");
        // This awake raises an error, so calling it on a class without new would not go unnoticed.
        AddModule("Client/Test/NoNew", "NoNew = { awake = function() error('never') end }");
        AddModule("Client/Test/NilNew", "NilNew = { new = function() return nil end }");
        AddModule("Client/Test/Broken", "error('the module breaks')");
        // The counter rises before the error is raised, so it shows how often update was entered
        // although no call finishes.
        AddModule("Client/Test/Raising", R"(
            Raising = { updates = 0 }
            function Raising.new(cls) return setmetatable({}, { __index = cls }) end
            function Raising:update() Raising.updates = Raising.updates + 1; error('update fails') end)");
    }

    // Sets the two names after the component has been added and leaves Init to the caller, which
    // lets a test choose whether binding happens from C++ or Lua, and before or after the first
    // frame.
    LuaBehaviour* Make(const std::string& module, const std::string& cls, const std::string& name = "Screen") {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        auto* b = o->AddComponent<LuaBehaviour>();
        b->_scriptName = module;
        b->_scriptClassName = cls;
        return b;
    }
    // Empties the log as well, so consecutive checks see separate stretches of the component's
    // life. It needs the Recorder module to be loaded, which happens only through a successful
    // load in Init.
    std::string Take() { return LuaString("return Recorder.Take()"); }
};

// Follows one instance from Init to destruction. Each expectation relies on the state left by the
// step before it, so the blocks cannot be reordered.
TEST_F(LuaBehaviourTest, TheClassHearsTheComponentsLifeInOrder) {
    LuaBehaviour* b = Make("Test/Recorder", "Recorder");
    SetGlobal("screen", b);
    Lua("screen:Init()");  // the scripts bind it
    // Both calls come from inside Init, before any frame. The trailing "true" shows that component
    // is already set on the instance when awake runs, so awake may use it.
    EXPECT_EQ(Take(), "awake 1 Screen true, onEnable 1");
    EXPECT_TRUE(Lua("return screen.LuaObject.sceneObject == screen.sceneObject").AsBool());
    EXPECT_TRUE(Lua("return screen.LuaObject.component == screen").AsBool());

    Step(2);
    // start waits for the first frame and comes once, directly before that frame's update.
    EXPECT_EQ(Take(), "start 1, update 1, update 1");

    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(Take(), "onDisable 1") << "enabling again calls no onEnable";
    b->Owner()->SetActive(false);
    Step();
    b->Owner()->SetActive(true);
    // Deactivating the object gives onDisable just as disabling the component did, and activating
    // it again is equally silent. While inactive, the frame in between relays no update.
    EXPECT_EQ(Take(), "onDisable 1");

    // A generic call goes to the class's luaFunc with the method name as its first argument, not
    // to a Lua function called refresh. A value left out arrives as nil.
    b->CallLuaMethod("refresh", 7);
    Lua("screen:CallLuaMethod('close')");
    EXPECT_EQ(Take(), "luaFunc 1 refresh 7, luaFunc 1 close nil");

    // The instance is kept in a global because it is inspected after its component has been
    // destroyed.
    Lua("instance = screen.LuaObject");
    engine::Object::DestroyImmediate(b->Owner());
    // onDestroy still sees its sceneObject, as the "true" says. The links are cleared only after
    // it returns, so a script holding the instance longer finds nil instead of a destroyed object.
    EXPECT_EQ(Take(), "onDisable 1, onDestroy 1 true");
    EXPECT_TRUE(Lua("return instance.sceneObject == nil and instance.component == nil").AsBool());
}

// start belongs to the component's own first frame. Binding after two frames misses it, while
// awake, onEnable and later updates arrive as usual.
TEST_F(LuaBehaviourTest, ABindingAfterTheFirstFrameNeverSeesStart) {
    LuaBehaviour* b = Make("Test/Recorder", "Recorder");
    Step(2);
    b->Init();
    EXPECT_EQ(Take(), "awake 1 Screen true, onEnable 1");
    Step(2);
    EXPECT_EQ(Take(), "update 1, update 1");
}

// Init must return without raising in all these cases. Only module names holding a quote, a space
// or a backslash leave an error line; the others leave no trace in the log.
TEST_F(LuaBehaviourTest, SilentFailuresBindNothing) {
    struct Case {
        const char* name;
        std::string module;
        std::string cls;
        bool withVm;
        bool refusedLine;  // the module name is refused with a logged error
    };
    const Case cases[] = {
        {"empty module name", "", "Recorder", true, false},
        {"empty class name", "Test/Recorder", "", true, false},
        {"no VM yet", "Test/Recorder", "Recorder", false, false},
        {"class without new", "Test/NoNew", "NoNew", true, false},
        {"new gives nil", "Test/NilNew", "NilNew", true, false},
        {"a quote in the module name", "Test/Recorder') os.exit() --", "Recorder", true, true},
        {"a space in the module name", "Test/Recorder x", "Recorder", true, true},
        {"a backslash in the module name", "Test\\Recorder", "Recorder", true, true},
    };
    for (const Case& c : cases) {
        LuaBehaviour* b = Make(c.module, c.cls);
        // Simulates a component initialised before the VM exists. The source is put back straight
        // after Init, so the following rows run with the fixture's VM again.
        if (!c.withVm) LuaBehaviour::SetVmSource([] { return nullptr; });
        // The log is shared by the rows, so the check is on the difference: one more error for a
        // refused name, none otherwise.
        const size_t errors = log.Count(engine::LogLevel::Error);
        EXPECT_NO_THROW(b->Init()) << c.name;
        LuaBehaviour::SetVmSource([this] { return vm_.get(); });
        EXPECT_FALSE(b->IsBound()) << c.name;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), errors + (c.refusedLine ? 1 : 0)) << c.name;
        Step();
        // The Recorder module must not have been loaded by any row, so an empty class name, a
        // missing VM and a refused module name are all noticed before the module is required.
        EXPECT_TRUE(Lua("return package.loaded['Client/Test/Recorder'] == nil").AsBool()) << c.name;
        engine::Object::DestroyImmediate(b->Owner());
    }
    EXPECT_TRUE(log.Contains("the module name \"Test\\Recorder\" is refused", engine::LogLevel::Error));
}

// Every callback is optional. Only new is needed to bind, and sceneObject is set on the returned
// table even though the class defines no functions.
TEST_F(LuaBehaviourTest, AClassWithOnlyNewBindsAndRelaysNothing) {
    LuaBehaviour* b = Make("Test/OnlyNew", "OnlyNew");
    b->Init();
    ASSERT_TRUE(b->IsBound());
    SetGlobal("screen", b);
    EXPECT_TRUE(Lua("return screen.LuaObject.sceneObject == screen.sceneObject").AsBool());
    Step(2);
    b->CallLuaMethod("anything", 1);  // no luaFunc: nothing happens
    engine::Object::DestroyImmediate(b->Owner());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// Unlike the silent cases, a module that is missing or fails while loading raises its error into
// the calling script. LuaObject stays nil afterwards, so no half-made binding remains.
TEST_F(LuaBehaviourTest, LoadFailuresAreRaisedToTheScriptThatCalledInit) {
    const std::pair<const char*, const char*> cases[] = {
        {"Test/Missing", "module 'Client/Test/Missing' not found"},
        {"Test/Broken", "the module breaks"},
    };
    for (const auto& [module, message] : cases) {
        SetGlobal("screen", Make(module, "Recorder"));
        EXPECT_NE(ErrorOf("screen:Init()").find(message), std::string::npos) << module;
        EXPECT_FALSE(Lua("return screen.LuaObject ~= nil").AsBool()) << module;
    }
    // The module loads here, but the dotted class path is followed table by table and ends at a
    // missing field of Recorder.
    SetGlobal("screen", Make("Test/Recorder", "Recorder.Nope"));
    EXPECT_NE(ErrorOf("screen:Init()").find("the class path 'Recorder.Nope' names no table"), std::string::npos);
    EXPECT_FALSE(Lua("return screen.LuaObject ~= nil").AsBool());
}

TEST_F(LuaBehaviourTest, ASecondInitReplacesTheInstanceWithoutItsOnDestroy) {
    LuaBehaviour* b = Make("Test/Recorder", "Recorder");
    SetGlobal("screen", b);
    Lua("screen:Init(); first = screen.LuaObject");
    Step();
    // Throws away the first instance's lines, so the next check shows only what the second Init
    // causes.
    Take();
    Lua("screen:Init()");
    // Neither onDisable nor onDestroy is called on instance 1; it only loses its links. Scripts
    // that initialise twice cannot count on cleanup in the replaced instance.
    EXPECT_EQ(Take(), "awake 2 Screen true, onEnable 2");
    EXPECT_TRUE(Lua("return first.sceneObject == nil and first.component == nil").AsBool());
    EXPECT_EQ(Lua("return screen.LuaObject.id").AsInteger(), 2);
    Step();
    // Instance 2 gets no start, because the component's first frame passed while instance 1 was
    // bound.
    EXPECT_EQ(Take(), "update 2");
    engine::Object::DestroyImmediate(b->Owner());
    EXPECT_EQ(Take(), "onDisable 2, onDestroy 2 true");
}

TEST_F(LuaBehaviourTest, AnErrorOfARelayedFunctionIsLoggedAndTheBindingStays) {
    LuaBehaviour* b = Make("Test/Raising", "Raising");
    b->Init();
    Step(3);
    // Three frames give three entries into update, so an error in one frame does not stop the
    // relay in the next.
    EXPECT_EQ(Lua("return Raising.updates").AsInteger(), 3);
    EXPECT_TRUE(log.Contains("update fails", engine::LogLevel::Error));
    EXPECT_TRUE(b->IsBound());
}

// Delayed calls work without Init; the component is never bound here. The last argument chooses
// the clock: false counts scaled game time, true counts real time.
TEST_F(LuaBehaviourTest, DelayedCallsWaitTheirTimeAndCanBeStopped) {
    LuaBehaviour* b = Make("Test/Recorder", "Recorder");
    SetGlobal("screen", b);
    Lua("calls = {}; function mark(name) return function() calls[#calls + 1] = name end end");
    Lua(R"(
        screen:CallDelay(mark("now"), 0, false)
        stopped = screen:CallDelay(mark("stopped"), 0, false)
        screen:CallDelay(mark("game"), 0.1, false)
        screen:CallDelay(mark("real"), 0.1, true)
        screen:StopDelayCall(stopped))");
    // Even a delay of 0 waits for the next frame. That leaves the script time to stop a call with
    // the handle it was given, as happens to "stopped" before any frame has run.
    EXPECT_EQ(LuaString("return table.concat(calls, ',')"), "") << "never inside the call";
    Step();
    EXPECT_EQ(LuaString("return table.concat(calls, ',')"), "now");
    engine::Time::SetTimeScale(0.0f);  // game time stands still, real time goes on
    // Twelve frames of 1/60 s make 0.2 s, well past the delay of 0.1 s. The real-time call comes
    // due, while the game-time call has gained only the single frame before the clock was halted.
    Step(12);
    EXPECT_EQ(LuaString("return table.concat(calls, ',')"), "now,real");
    engine::Time::SetTimeScale(1.0f);
    Step(12);
    EXPECT_EQ(LuaString("return table.concat(calls, ',')"), "now,real,game");
}

// ---- the screen root ----------------------------------------------------------------

class ViewContentTest : public luatest::LuaComponentTest {};

// OnDestroyed holds one function, so the second assignment replaces the first and "first" is never
// heard. The callback receives the View table itself, from which it reads the name.
TEST_F(ViewContentTest, TheViewTableGoesToOnDestroyedOnce) {
    engine::SceneObject* root = engine::SceneObject::Create("View");
    SetGlobal("content", root->AddComponent<ZanGame::ViewContent>());
    Lua(R"(
        heard = {}
        content.View = { name = "lobby" }
        content.OnDestroyed = function(view) heard[#heard + 1] = "first" end
        content.OnDestroyed = function(view) heard[#heard + 1] = view.name end)");
    engine::Object::Destroy(root);
    EXPECT_EQ(LuaString("return table.concat(heard, ',')"), "") << "the end of the frame destroys it";
    Step();
    EXPECT_EQ(LuaString("return table.concat(heard, ',')"), "lobby");

    // Without a view or a callback there is nothing to do.
    engine::SceneObject* bare = engine::SceneObject::Create("Bare");
    // The immediate variant removes the object within the call, so it can no longer be found by
    // name although no frame has passed.
    bare->AddComponent<ZanGame::ViewContent>()->DestroySceneObjectImmediate();
    EXPECT_EQ(engine::SceneObject::FindByName("Bare"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ViewContentTest, ComponentsAreFoundByChildPathAndType) {
    engine::Canvas* canvas = MakeOverlay("View");
    // The inner MakeRect runs first and supplies the parent, which yields the hierarchy Bg/Des
    // below the view.
    engine::RectTransform* des = MakeRect("Des", MakeRect("Bg", canvas->Owner(), {100, 100})->Owner(), {50, 20});
    des->Owner()->AddComponent<engine::Text>();
    SetGlobal("content", canvas->Owner()->AddComponent<ZanGame::ViewContent>());
    struct Case {
        const char* chunk;
        const char* expected;
    };
    // The type may be given as the class or as its name, and an empty or nil path means the view's
    // own object. A wrong path and a missing component both give nil. The last row shows that the
    // search does not go deeper: Bg itself has no Text, although its child Des has one.
    const Case cases[] = {
        {"return tostring(content:GetComponentInPath('Bg/Des', Text) ~= nil)", "true"},
        {"return tostring(content:GetComponentInPath('Bg/Des', 'Text') ~= nil)", "true"},
        {"return tostring(content:GetComponentInPath('', ViewContent) == content)", "true"},
        {"return tostring(content:GetComponentInPath(nil, 'ViewContent') == content)", "true"},
        {"return tostring(content:GetComponentInPath('Bg/Nope', Text))", "nil"},
        {"return tostring(content:GetComponentInPath('Bg', Text))", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(LuaString(c.chunk), c.expected) << c.chunk;
}

TEST_F(ViewContentTest, ScreenPointsBecomeCanvasPointsOnlyThroughACamera) {
    engine::Canvas* canvas = MakeOverlay("View");
    auto* view = MakeRect("Panel", canvas->Owner(), {100, 100})->Owner()->AddComponent<ZanGame::LuaView>();
    // Without a camera the point is passed through unconverted with z set to 0, so (120, 80) gives
    // (120, 80, 0) wherever the panel lies.
    const engine::Vector3 p = view->GetUIScreenPoint({120, 80});
    EXPECT_EQ(p, engine::Vector3(120, 80, 0)) << "an overlay canvas has no camera";
}

}  // namespace
