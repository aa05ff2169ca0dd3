// The VM: sandbox, module searcher, chunks, tables and paths, references and their
// lifetime, logging, seeding, errors with tracebacks, the main-thread rule.

#include <thread>

#include "LuaTestSupport.h"
#include "engine/core/Dispatcher.h"

namespace {

using engine::LogLevel;
using engine::LuaCastError;
using engine::LuaError;
using engine::LuaFunctionRef;
using engine::LuaTableRef;
using engine::LuaValue;

// Drives a LuaVm both from C++ and from chunks and checks that the two sides agree. Chunk results
// arrive as LuaValue and are then read as plain values or as table and function references; a
// value of the wrong type raises LuaCastError, a failing script LuaError. The searcher tests serve
// modules from the fixture's script map, whose callback also records the paths asked for. Some
// tests swap the allocator or shut the VM down early, which works because each test gets a fresh
// VM.
class LuaVmTest : public luatest::VmTest {};

TEST_F(LuaVmTest, SandboxOpensOnlyTheAllowedLibraries) {
    struct Case {
        const char* expr;
        const char* type;
    };
    // type() of an absent field gives "nil", so one comparison covers both removed and kept
    // functions. The package.loaded rows check that the same tables cannot be reached complete by
    // another route.
    const Case cases[] = {
        {"io", "nil"},
        {"debug.traceback", "function"},
        {"debug.getinfo", "nil"},
        {"debug.sethook", "nil"},
        {"debug.getlocal", "nil"},
        {"debug.setmetatable", "nil"},
        {"debug.getregistry", "nil"},
        {"debug.upvalueid", "nil"},
        {"package.loaded.debug.getinfo", "nil"},
        {"dofile", "nil"},
        {"loadfile", "nil"},
        {"os.execute", "nil"},
        {"os.exit", "nil"},
        {"os.getenv", "nil"},
        {"os.remove", "nil"},
        {"os.rename", "nil"},
        {"os.tmpname", "nil"},
        {"package.loadlib", "nil"},
        {"package.searchpath", "nil"},
        {"rapidjson", "nil"},
        {"os.time", "function"},
        {"os.clock", "function"},
        {"os.date", "function"},
        {"os.difftime", "function"},
        {"coroutine.wrap", "function"},
        {"string.format", "function"},
        {"table.concat", "function"},
        {"math.floor", "function"},
        {"utf8.char", "function"},
        {"require", "function"},
        {"package.loaded.os.execute", "nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("return type(") + c.expr + ")").AsString(), c.type) << c.expr;
    }
    EXPECT_EQ(Run("return package.path .. '|' .. package.cpath").AsString(), "|");
    // Stock Lua installs four searchers. The two left match the two places a failed require
    // reports in the searcher tests: package.preload and the script source.
    EXPECT_EQ(Run("return #package.searchers").AsInteger(), 2);
    EXPECT_NE(ErrorOf("require 'io'").find("module 'io' not found"), std::string::npos);
    // Counting the entries also catches debug functions that the table above does not name;
    // traceback is the one left.
    EXPECT_EQ(Run("local n = 0; for _ in pairs(debug) do n = n + 1 end; return n").AsInteger(), 1);
    EXPECT_TRUE(Run("return require('debug') == debug").AsBool());
    const std::string trace = Run("local function f() return debug.traceback('here', 1) end; return f()").AsString();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(trace.rfind("here\nstack traceback:", 0), 0u) << trace;
}

TEST_F(LuaVmTest, LoadCompilesTextOnly) {
    EXPECT_EQ(Run("return load('return 1 + 1')()").AsInteger(), 2);
    // The environment argument still works, and an explicit binary mode is overridden.
    EXPECT_EQ(Run("return load('return x', 'n', 'b', {x = 5})()").AsInteger(), 5);
    // load reports failure by returning nil and a message instead of raising, and nil cannot be
    // concatenated, hence the tostring.
    const std::string refused = Run(R"(
        local f, err = load(string.dump(function() return 1 end))
        return tostring(f) .. ' ' .. err)").AsString();
    EXPECT_NE(refused.find("nil"), std::string::npos);
    EXPECT_NE(refused.find("binary chunk"), std::string::npos) << refused;
}

class LuaSearcherTest : public luatest::VmTest {
protected:
    void SetUp() override {
        // Keys are lower case because the VM asks for lower-cased paths. The global count goes up
        // each time the file runs, which tells a fresh load from a cached one.
        scripts["lua/client/combat/combatdataproxy.lua.txt"] = "count = (count or 0) + 1; return {name = 'proxy'}";
        scripts["lua/bom.lua.txt"] = "\xEF\xBB\xBFreturn 'bom'";
        scripts["lua/bad.lua.txt"] = "return {";
        scripts["lua/args.lua.txt"] = "return {...}";
        scripts["lua/thrower.lua.txt"] = "\nerror('thrown here')";
        scripts["lua/odd'); os = nil --.lua.txt"] = "return 'odd'";
        VmTest::SetUp();
        // Needs a running VM to produce the bytecode, so it follows SetUp. Adding it late works
        // because the callback searches the map at each request.
        scripts["lua/binary.lua.txt"] = Run("return string.dump(function() return 1 end)").AsString();
    }
};

TEST_F(LuaSearcherTest, DotsAndSlashesReachOneScriptButAreCachedApart) {
    EXPECT_EQ(Run("return require('Client.Combat.CombatDataProxy').name").AsString(), "proxy");
    EXPECT_EQ(Run("return require('Client/Combat/CombatDataProxy').name").AsString(), "proxy");
    // Repeats the first spelling, so it comes from package.loaded and does not raise count.
    EXPECT_EQ(Run("return require('Client.Combat.CombatDataProxy').name").AsString(), "proxy");
    // Two spellings, two package.loaded entries: the file ran twice.
    EXPECT_EQ(Run("return count").AsInteger(), 2);
    // Shows how a name becomes a path: dots turn into slashes, the lua/ prefix and .lua.txt suffix
    // are added, and the whole is lower-cased.
    EXPECT_EQ(requested.front(), "lua/client/combat/combatdataproxy.lua.txt");
}

TEST_F(LuaSearcherTest, LookupIgnoresLetterCase) {
    EXPECT_EQ(Run("return require('CLIENT.combat.COMBATDATAPROXY').name").AsString(), "proxy");
}

// Lua skips a byte order mark when it loads a file itself, but not in a chunk given as a string,
// so the searcher has to remove it before compiling.
TEST_F(LuaSearcherTest, ByteOrderMarkIsDropped) { EXPECT_EQ(Run("return require 'Bom'").AsString(), "bom"); }

TEST_F(LuaSearcherTest, LoaderGetsNameAndPath) {
    // The loader sees the path in the spelling of the require call, although the lookup used lower
    // case.
    EXPECT_EQ(Run("local t = require 'Args'; return t[1] .. '|' .. t[2]").AsString(), "Args|Lua/Args.lua.txt");
}

TEST_F(LuaSearcherTest, FailuresRaiseInTheRequiringChunk) {
    struct Case {
        const char* module;
        std::vector<const char*> parts;
    };
    // Bad and Binary fail while compiling and get the "error loading module" prefix. Thrower
    // compiles and fails as it runs, so its own position and text are expected.
    const Case cases[] = {
        {"Missing.Module", {"module 'Missing.Module' not found", "no field package.preload['Missing.Module']",
                            "no file 'Lua/Missing/Module.lua.txt'"}},
        {"Bad", {"error loading module 'Bad' from file 'Lua/Bad.lua.txt'", "Lua/Bad.lua.txt:1:"}},
        {"Binary", {"error loading module 'Binary'", "attempt to load a binary chunk"}},
        {"Thrower", {"Lua/Thrower.lua.txt:2: thrown here"}},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(std::string("require '") + c.module + "'");
        for (const char* part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << c.module << ": " << message;
    }
}

TEST_F(LuaSearcherTest, RequireFromNativePassesTheNameAsAnArgument) {
    // A quote in the name cannot change the code that runs.
    std::vector<LuaValue> r = vm().Require("Odd'); os = nil --");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].AsString(), "odd");
    // The module name contains "os = nil"; os still being a table shows that this text was not run
    // as code.
    EXPECT_EQ(Run("return type(os)").AsString(), "table");
    try {
        vm().Require("Nope'); x = 1 --");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("module 'Nope'); x = 1 --' not found"), std::string::npos) << e.Message();
        EXPECT_NE(e.Traceback().find("stack traceback"), std::string::npos);
    }
    EXPECT_TRUE(Run("return x == nil").AsBool());
}

TEST_F(LuaVmTest, DoStringReturnsEveryResult) {
    std::vector<LuaValue> r = vm().DoString("return 1, 2.5, 'three', nil, true, {}", "chunk");
    // The nil in the middle counts as a result, so the size is 6; a chunk that returns nothing
    // gives an empty vector.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_TRUE(r[0].IsInteger());
    EXPECT_EQ(r[0].AsInteger(), 1);
    EXPECT_EQ(r[1].AsNumber(), 2.5);
    EXPECT_FALSE(r[1].IsInteger());
    EXPECT_EQ(r[2].AsString(), "three");
    EXPECT_TRUE(r[3].IsNil());
    EXPECT_TRUE(r[4].AsBool());
    EXPECT_TRUE(r[5].IsTable());
    EXPECT_TRUE(vm().DoString("local x = 1").empty());
}

TEST_F(LuaVmTest, EnvironmentTableBecomesEnv) {
    LuaTableRef env = vm().NewTable();
    env.Set("y", 41);
    // The environment replaces the globals completely: x lands in env, and print is not found
    // there, so seen stays nil.
    vm().DoString("x = y + 1; seen = print", "chunk", env);
    EXPECT_EQ(env.Get<int>("x"), 42);
    EXPECT_TRUE(env.Get("seen").IsNil());
    EXPECT_TRUE(Run("return x").IsNil());
    EXPECT_THROW(vm().DoString("return 1", "chunk", LuaValue(5)), LuaCastError);
    EXPECT_THROW(vm().LoadString("return 1", "chunk", LuaValue("env")), LuaCastError);
}

TEST_F(LuaVmTest, LoadStringCompilesACallable) {
    LuaTableRef env = vm().NewTable();
    env.Set("n", 0);
    // Compiling does not run the chunk, so n is still 0 until the first call. The environment
    // stays bound to the function, and the calls return 1 and then 2.
    LuaFunctionRef f = vm().LoadString("n = n + 1; return n, ...", "counter", env);
    EXPECT_EQ(f.Invoke<int>(), 1);
    // Call arguments reach the chunk as "...", so the results are the counter 2 followed by "a"
    // and 2.
    std::vector<LuaValue> r = f.Call(std::string("a"), 2);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].AsInteger(), 2);
    EXPECT_EQ(r[1].AsString(), "a");
    EXPECT_EQ(r[2].AsInteger(), 2);
    try {
        // A leading "=" tells Lua to use the rest of the chunk name as it stands, giving
        // "broken:1:" instead of a quoted source excerpt.
        vm().LoadString("return +", "=broken");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("broken:1:"), std::string::npos) << e.Message();
    }
    // Escape followed by "Lua" is the signature of precompiled chunks, which are refused here as
    // well as in load.
    EXPECT_THROW(vm().DoString("\x1bLua binary"), LuaError);
}

TEST_F(LuaVmTest, ErrorsCarryMessageAndTraceback) {
    try {
        // outer calls inner without "return": a tail call would drop outer's frame, and the
        // traceback could no longer show script:2.
        vm().DoString("local function inner() error('deep trouble') end\nlocal function outer() inner() end\nouter()",
                      "=script");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.Message(), "script:1: deep trouble");
        // The traceback has to be taken while the failed frames are still on the stack, before the
        // error unwinds them.
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.Traceback().find("in function 'error'"), std::string::npos) << e.Traceback();
        EXPECT_NE(e.Traceback().find("script:2: in"), std::string::npos) << e.Traceback();
        EXPECT_NE(e.Describe().find("LuaError: script:1: deep trouble\nstack traceback:"), std::string::npos);
    }
    // Non-string error values.
    EXPECT_EQ(ErrorOf("error(setmetatable({}, {__tostring = function() return 'custom' end}))"), "custom");
    EXPECT_EQ(ErrorOf("error(42)"), "42");
    EXPECT_EQ(ErrorOf("error({})"), "(error object is a table value)");
}

TEST_F(LuaVmTest, TableOperations) {
    LuaTableRef g = vm().Global();
    g.Set("answer", 42);
    g.Set("name", std::string("zed"));
    EXPECT_EQ(Run("return answer + 1").AsInteger(), 43);
    EXPECT_EQ(vm().Get<std::string>(g, "name"), "zed");
    EXPECT_TRUE(vm().ContainsKey(g, "answer"));
    EXPECT_FALSE(vm().ContainsKey(g, "missing"));

    LuaTableRef t = vm().NewTable();
    for (int i = 1; i <= 3; ++i) t.Set(i, i * 10);
    EXPECT_EQ(t.Length(), 3);
    std::vector<std::int64_t> seen;
    // Packs each pair into one number so that key and value are checked together: key 2 with value
    // 20 gives 2020.
    vm().ForEach(t, [&](const LuaValue& k, const LuaValue& v) { seen.push_back(k.AsInteger() * 1000 + v.AsInteger()); });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1010, 2020, 3030}));
    // Lua promises no order for string keys; collecting into a sorted map makes the comparison
    // independent of it.
    std::map<std::string, int> typed;
    Run("kv = {a = 1, b = 2}");
    vm().ForEach<std::string, int>(g.Get("kv"), [&](const std::string& k, const int& v) { typed[k] = v; });
    EXPECT_EQ(typed, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    auto ignore = [](const std::string&, const int&) {};
    EXPECT_THROW((vm().ForEach<std::string, int>(Run("return {1, 'x'}"), ignore)), LuaCastError);

    // Metamethods apply to Get, Set and Length.
    LuaValue proxy = Run(R"(
        log = {}
        return setmetatable({}, {
            __index = function(_, k) return 'got ' .. k end,
            __newindex = function(_, k, v) log[#log + 1] = k .. '=' .. tostring(v) end,
            __len = function() return 7 end})
    )");
    EXPECT_EQ(vm().Get<std::string>(proxy, "x"), "got x");
    vm().Set(proxy, "y", 5);
    EXPECT_EQ(Run("return log[1]").AsString(), "y=5");
    EXPECT_EQ(vm().Length(proxy), 7);
    LuaValue raising = Run("return setmetatable({}, {__index = function() error('no reads') end})");
    EXPECT_THROW(vm().Get(raising, "x"), LuaError);
    // The key exists but holds "zed", so the failure lies in the conversion to int and not in the
    // lookup.
    EXPECT_THROW(vm().Get<int>(g, "name"), LuaCastError);
}

TEST_F(LuaVmTest, TableOperationsOnNonTablesAreCastErrors) {
    // The string matters most: Lua itself can index a string and take its length, so waiting for
    // Lua to raise an error would let it through.
    const LuaValue notTables[] = {LuaValue(), LuaValue(1), LuaValue("s"), Run("return print")};
    for (const LuaValue& v : notTables) {
        EXPECT_THROW(vm().Get(v, "k"), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().Set(v, "k", 1), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().ContainsKey(v, "k"), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().Length(v), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().ForEach(v, [](const LuaValue&, const LuaValue&) {}), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().GetInPath(v, "a.b"), LuaCastError) << v.ToString();
        EXPECT_THROW(vm().SetInPath(v, "a.b", 1), LuaCastError) << v.ToString();
    }
}

TEST_F(LuaVmTest, DottedPaths) {
    Run("Game = {player = {lives = 3, name = 'p'}, count = 5}");
    LuaTableRef g = vm().Global();
    EXPECT_EQ(vm().GetInPath(g, "Game.player.lives").AsInteger(), 3);
    EXPECT_EQ(vm().GetInPath("Game.count").AsInteger(), 5);
    EXPECT_TRUE(vm().GetInPath(g, "Game.nothing.lives").IsNil());
    EXPECT_TRUE(vm().GetInPath(g, "Game.count.lives").IsNil());  // a non-table step
    // In Lua source, indexing the string 'p' with len would find string.len; a path stops at a
    // value that is not a table and gives nil.
    EXPECT_TRUE(vm().GetInPath(g, "Game.player.name.len").IsNil());

    vm().SetInPath(g, "Game.player.lives", 9);
    vm().SetInPath(g, "Game.player.title", std::string("hero"));
    EXPECT_EQ(Run("return Game.player.lives .. Game.player.title").AsString(), "9hero");
    // Reading through a missing step gives nil, but writing does not create the missing table; it
    // throws.
    EXPECT_THROW(vm().SetInPath(g, "Game.missing.lives", 1), LuaCastError);
    EXPECT_THROW(vm().SetInPath(g, "Game.count.lives", 1), LuaCastError);
    vm().SetInPath(g, "top", 1);
    EXPECT_EQ(Run("return top").AsInteger(), 1);
}

TEST_F(LuaVmTest, FunctionReferencesCompareByIdentity) {
    Run("function f() return 1 end; holder = {f = f, g = function() return 1 end}");
    // f and g have the same body but are separate closures, so a and b, fetched by different
    // routes, must be equal while c differs.
    LuaFunctionRef a = Run("return f").AsFunction();
    LuaFunctionRef b = vm().GetInPath("holder.f").AsFunction();
    LuaFunctionRef c = vm().GetInPath("holder.g").AsFunction();
    EXPECT_EQ(a, b);
    // Equal references must hash alike, or they could not serve as keys in unordered containers.
    EXPECT_EQ(std::hash<LuaFunctionRef>()(a), std::hash<LuaFunctionRef>()(b));
    EXPECT_NE(a, c);
    EXPECT_EQ(LuaValue(a), LuaValue(b));
    LuaFunctionRef copy = a;
    EXPECT_EQ(copy, a);
}

TEST_F(LuaVmTest, ReferencesAreInertAfterShutdown) {
    LuaTableRef t = vm().NewTable();
    t.Set("x", 1);
    LuaFunctionRef f = vm().LoadString("return 1");
    // Stays alive until the end of the test without a Reset, so its destructor also runs against
    // the closed VM.
    LuaValue held = Run("return {}");
    ASSERT_TRUE(t.IsValid());
    vm().Shutdown();
    EXPECT_FALSE(vm().IsOpen());
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t.Vm(), nullptr);
    try {
        f.Call();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.Message(), "VM closed");
    }
    EXPECT_THROW(t.Get("x"), LuaError);
    EXPECT_THROW(t.Length(), LuaError);
    EXPECT_THROW(vm().DoString("return 1"), LuaError);
    EXPECT_THROW(vm().NewTable(), LuaError);
    // The fixture's TearDown calls Shutdown yet again, so repeated calls must be allowed.
    vm().Shutdown();  // twice is harmless
    // The references die after their VM closed: nothing to release (ASan checks).
    t.Reset();
    f.Reset();
}

// An allocator that refuses growth beyond a budget while armed.
struct Budget {
    // The VM's own allocator does the real work; it is kept together with its user data so that
    // both can be put back.
    lua_Alloc base = nullptr;
    void* baseUd = nullptr;
    // Net bytes gained since the last reset. It falls when blocks shrink or are freed, and can
    // drop below zero when older blocks go.
    long long grown = 0;
    long long cap = 0;
    // While false, sizes are still counted but no request is refused.
    bool armed = false;
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto* b = static_cast<Budget*>(ud);
        // For a new block Lua passes a kind of object in osize, not a size, so the old size must
        // be taken as 0 when ptr is null.
        const long long old = ptr != nullptr ? static_cast<long long>(osize) : 0;
        const long long delta = static_cast<long long>(nsize) - old;
        // Refuses growth alone, because Lua relies on freeing and shrinking to succeed. With a cap
        // of 100 and 90 already grown, a block going from 16 to 32 bytes is refused, since 90 + 16
        // exceeds 100.
        if (nsize > 0 && delta > 0 && b->armed && b->grown + delta > b->cap) return nullptr;
        void* r = b->base(b->baseUd, ptr, osize, nsize);
        // A null result is normal when freeing (nsize 0) and must still be counted; for other
        // sizes it means the base allocator failed and nothing changed.
        if (nsize == 0 || r != nullptr) b->grown += delta;
        return r;
    }
};

TEST_F(LuaVmTest, OutOfMemoryBecomesLuaError) {
    struct Big {};
    // 40000 strings of 120 characters need at least 4,800,000 bytes, more than the cap of
    // 4,194,304. Strings this long are not interned by Lua, so equal contents do not collapse into
    // one copy.
    ASSERT_TRUE(vm().Class<Big>("Big")
                    .Static("Make", [] { return std::vector<std::string>(40000, std::string(120, 'x')); })
                    .Commit());
    lua_State* L = vm().State();
    Budget budget;
    budget.base = lua_getallocf(L, &budget.baseUd);
    lua_setallocf(L, &Budget::Alloc, &budget);
    budget.cap = 4 << 20;
    budget.armed = true;
    try {
        vm().DoString("local t = {} for i = 1, 1e7 do t[i] = {i} end");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.Message(), "not enough memory");
    }
    // The results of a native call that do not fit.
    vm().FullGC();
    // Reset after the collection, so the memory freed from the first failure is not credited to
    // this part and the native call starts with the whole budget.
    budget.grown = 0;
    EXPECT_EQ(ErrorOf("local t = Big.Make()"), "not enough memory");
    budget.armed = false;
    // The same call succeeds once the limit is lifted, which shows that the VM is still usable
    // after two failed allocations.
    EXPECT_EQ(Run("return #Big.Make()").AsInteger(), 40000);
    // Must happen before the test ends: budget is a local, and TearDown closes the VM, which frees
    // its memory through the installed allocator.
    lua_setallocf(L, budget.base, budget.baseUd);
}

TEST_F(LuaVmTest, FinalizerErrorsAtShutdownAreLoggedAndSwallowed) {
    // The global keeps the table reachable, so its finalizer runs when the state closes and not in
    // an earlier collection.
    Run("keep = setmetatable({}, {__gc = function() error('gc boom') end})");
    vm().Shutdown();
    EXPECT_TRUE(log.Contains("gc boom", LogLevel::Warning));
    EXPECT_FALSE(vm().IsOpen());
}

TEST_F(LuaVmTest, PrintAndWarningsGoToTheLog) {
    Run("print('a', 1, nil, true)");
    EXPECT_TRUE(log.Contains("LUA: a\t1\tnil\ttrue", LogLevel::Info));
    Run("warn('first ', 'piece')");
    EXPECT_TRUE(log.Contains("LUA warning: first piece", LogLevel::Warning));
    // Single messages starting with "@" are control messages for warn: '@off' silences what
    // follows and '@on' turns it back on, and neither is meant as text.
    Run("warn('@off'); warn('hidden'); warn('@on'); warn('shown')");
    EXPECT_FALSE(log.Contains("hidden"));
    EXPECT_TRUE(log.Contains("LUA warning: shown", LogLevel::Warning));
}

TEST_F(LuaVmTest, RandomSeedComesFromTheOptions) {
    auto draws = [this](std::uint64_t s) {
        // A second VM beside the fixture's, with its own seed but the same script source.
        engine::LuaVm other(MakeOptions(s));
        std::vector<LuaValue> r = other.DoString("return math.random(1, 1000000), math.random(1, 1000000)");
        other.Shutdown();
        // Joins both draws into one number, so equal results need both draws to match: 12 and 34
        // give 12000034.
        return r[0].AsInteger() * 1000000 + r[1].AsInteger();
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST_F(LuaVmTest, CoroutinesCanCallExportedMembers) {
    // The first call yields v.x = 1. The second resumes with b = 10 and returns 3 * 10 = 30.
    // Exported calls therefore have to work on the coroutine's own Lua stack, and v has to survive
    // the yield.
    std::vector<LuaValue> r = vm().DoString(R"(
        local co = coroutine.wrap(function(a)
            local v = Vector3.new(a, 2, 3)
            local b = coroutine.yield(v.x)
            return (v * b).z
        end)
        return co(1), co(10))");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AsNumber(), 1.0);
    EXPECT_EQ(r[1].AsNumber(), 30.0);
}

TEST_F(LuaVmTest, OffMainThreadEntriesAreDropped) {
    // The threadsafe style runs the test again in a new process for the death check, which suits a
    // statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Makes the current thread the main one, so the worker below counts as a different thread.
    engine::Dispatcher::MarkMainThread();
    Run("return 1");
    // In debug builds the statement must die with this message, in a child process. With NDEBUG it
    // simply runs here, and the worker's call must be dropped.
    EXPECT_DEBUG_DEATH(
        {
            std::thread worker([this] { vm().DoString("x = 1"); });
            worker.join();
        },
        "off the main thread");
    // Holds in both builds: the debug death happens in another process, and the release call never
    // reaches the VM.
    EXPECT_TRUE(Run("return x").IsNil());
}

}  // namespace
