// The Lua host on a real content pack: the loader preloading the "Lua" folder of the
// bundles, the script service started by the service host, module search through the
// preloaded scripts, the entry module, chunks and table operations, the periodic tick,
// shutdown, and the resource manager as the scripts use it.

#include <string>
#include <vector>

#include "ScriptingTestSupport.h"
#include "base/EventManager.h"
#include "config/IDataCacheManager.h"
#include "engine/lua/LuaInterface.h"
#include "scripting/ScriptLoader.h"
#include "scripting/ScriptService.h"
#include "scripting/exports/ScriptInterfaces.h"

namespace {

using engine::LuaValue;
using ZanGame::EventManager;
using ZanGame::EventType;
using ZanGame::ScriptLoader;
using ZanGame::ScriptService;
using ZanGame::ServiceManager;

// Adds nothing to HostTest; the separate name gives the loader's tests their own suite. The
// helpers used below without a declaration (StartResources, RunToEnd, E(), host_, log) come from
// that base.
class ScriptLoaderTest : public scriptingtest::HostTest {};

TEST_F(ScriptLoaderTest, PreloadsEveryTextOfTheLuaFolderByLowerCasePath) {
    StartResources();
    ScriptLoader loader;
    EXPECT_EQ(RunToEnd(loader.LoadCoroutine()), 1);  // stores one frame later
    // The vector comparison depends on order, so the expected names stand in the order in which
    // iterating loader.scripts yields them. A script added to the test pack needs its entry here,
    // and also changes the count of 6 that two ScriptServiceTest cases expect.
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : loader.scripts) paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{"lua/bom.lua.txt", "lua/broken.lua.txt",
                                               "lua/client/combat/combatdataproxy.lua.txt", "lua/main.lua.txt",
                                               "lua/quote'd.lua.txt", "lua/util/strings.lua.txt"}));
    // Lookups ignore letter case; the bytes are the asset's as they are.
    ASSERT_TRUE(loader.GetScript("Lua/Util/Strings.LUA.txt"));
    EXPECT_NE(loader.GetScript("Lua/Util/Strings.LUA.txt")->find("function Strings.Join"), std::string::npos);
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // the text still begins with the three UTF-8 byte order mark bytes. The loader keeps them, and
    // the module test below requires this same script successfully with them in place.
    EXPECT_EQ(loader.GetScript("lua/bom.lua.txt")->rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_FALSE(loader.GetScript("lua/nope.lua.txt"));
    // The handles were given back once read.
    auto bundle = ZanGame::ResourceManager::Instance()->LoadAssetBundle("lua.bundle");
    ASSERT_NE(bundle, nullptr);
    // The bundle was fetched by name just above and the count is still 0, so that fetch takes no
    // reference of its own. A handle left unreleased by the loader would show up here as a higher
    // number.
    EXPECT_EQ(bundle->GetRefCount(), 0);
}

TEST_F(ScriptLoaderTest, OutsideBundleModeNothingIsPreloaded) {
    RunToEnd(ZanGame::ResourceManager::Instance()->Initialize(ZanGame::ResourceManager::AssetMode::AssetDatabase,
                                                              nullptr));
    ScriptLoader loader;
    // The entry planted beforehand separates clearing from merely skipping: a loader that returned
    // early in this mode would still hold one script, and the count of 0 would fail.
    loader.scripts["lua/stale.lua.txt"] = "return 1";
    RunToEnd(loader.LoadCoroutine());
    EXPECT_EQ(loader.Count(), 0u);
}

TEST_F(ScriptLoaderTest, ALoaderDestroyedWhileLoadingIsLeftAlone) {
    StartResources();
    engine::RoutineHandle r;
    {
        // The inner scope ends the loader's life while its routine is still waiting. A load takes
        // one frame to finish, as the first test measures, and no frame has run when the loader
        // goes away.
        ScriptLoader loader;
        r = host_->StartRoutine(loader.LoadCoroutine());
    }
    // This frame resumes the routine after its loader is gone. It has to notice that and end
    // without storing anything, which is why the handle then reports it as no longer running.
    E().Frame();
    EXPECT_FALSE(r.IsRunning());
}

// Tests that need a running service call StartService. Those about the stages before it, or about
// a start that must not happen, build the pieces themselves.
class ScriptServiceTest : public scriptingtest::HostTest {
protected:
    // The resource manager, then the script service through the service host.
    std::shared_ptr<ScriptService> StartService() {
        // The order matters: the loader reads its scripts through the resource manager, so that
        // must be up first, and the factory must be installed before Initialize, because a service
        // host without one starts no script service.
        StartResources();
        ScriptService::InstallFactory();
        EXPECT_EQ(RunToEnd(ServiceManager::Instance()->Initialize()), 2);  // loader frame, VM frame
        EXPECT_TRUE(ServiceManager::Instance()->Inited());
        std::shared_ptr<ScriptService> service = ScriptService::Current();
        // These checks are EXPECT and not ASSERT because a fatal gtest assertion returns from the
        // function without a value, which does not compile here. The function can therefore return
        // null, so its callers test both the service and Env() before going on.
        EXPECT_NE(service, nullptr);
        if (service) {
            EXPECT_NE(service->Env(), nullptr);
        }
        return service;
    }

    // Turns a failed require into its message. When nothing is thrown the result is the empty
    // string, in which a search for a non-empty fragment finds nothing, so an unexpected success
    // fails the caller's check too.
    static std::string RequireError(ScriptService& s, std::string_view name) {
        try {
            s.Require(name);
        } catch (const engine::LuaError& e) {
            return e.Message();
        }
        return "";
    }
};

TEST_F(ScriptServiceTest, TheVmExistsFromInitializeUntilShutdown) {
    StartResources();
    // Built directly instead of through the service host, so that the test can advance Initialize
    // frame by frame and look at Env() between the steps.
    auto service = std::make_shared<ScriptService>();
    EXPECT_EQ(service->Env(), nullptr);
    EXPECT_THROW(service->DoString("return 1"), engine::LuaError);
    engine::RoutineHandle r = host_->StartRoutine(service->Initialize());
    EXPECT_EQ(service->Env(), nullptr);  // the loader's frame comes first
    E().Frame();
    ASSERT_NE(service->Env(), nullptr);
    EXPECT_TRUE(r.IsRunning());  // then one more frame
    E().Frame();
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(service->Loader()->Count(), 6u);
    EXPECT_TRUE(service->Env()->HasClass("DataManager"));  // exports installed

    // A second start while the VM exists changes nothing.
    engine::LuaVm* vm = service->Env();
    RunToEnd(service->Initialize());
    EXPECT_EQ(service->Env(), vm);

    // The reference is kept across Shutdown on purpose. It must turn invalid together with the VM,
    // so that code still holding one can ask IsValid() instead of reaching into a closed state.
    engine::LuaTableRef kept = service->NewTable();
    service->Shutdown();
    EXPECT_EQ(service->Env(), nullptr);
    EXPECT_EQ(service->Loader(), nullptr);
    EXPECT_FALSE(kept.IsValid());
    EXPECT_THROW(service->Require("Main"), engine::LuaError);
    service->Shutdown();  // again: nothing
}

TEST_F(ScriptServiceTest, WithoutAFactoryTheServiceHostStartsNothing) {
    StartResources();
    // Initialize still runs to its end without a factory; the missing service shows in Inited()
    // and in the null Current(), not as an exception or a routine that never finishes.
    RunToEnd(ServiceManager::Instance()->Initialize());
    EXPECT_FALSE(ServiceManager::Instance()->Inited());
    EXPECT_EQ(ScriptService::Current(), nullptr);
}

TEST_F(ScriptServiceTest, ModulesAreFoundByDotsOrSlashesInAnyCase) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    struct Case {
        const char* name;
        const char* check;  // a Lua expression on the module `m`
    };
    const Case cases[] = {
        {"Util.Strings", "m.Join({'a', 'b'}, '-') == 'a-b'"},
        {"Util/Strings", "m.Join({'a'}, '') == 'a'"},
        {"util.STRINGS", "type(m.Join) == 'function'"},
        {"Client.Combat.CombatDataProxy", "type(m.instance) == 'table'"},
        {"client/combat/combatdataproxy", "type(m.instance) == 'table'"},
        {"Bom", "m == 'bom'"},
        {"Quote'd", "m == 'quoted'"},
    };
    // Builds a small evaluator: it gets the module and an expression, wraps the expression in a
    // chunk that names the module m, and runs it. The first case becomes "local m = ...; return
    // m.Join({'a', 'b'}, '-') == 'a-b'". Passing the module as an argument keeps it out of the
    // globals.
    engine::LuaFunctionRef check = service->LoadString<engine::LuaFunctionRef>("local m, expr = ...; "
                                                                               "return load('local m = ...; return ' "
                                                                               ".. expr)(m)");
    for (const Case& c : cases) {
        // The result is checked for emptiness before front() is used, since front() on an empty
        // vector is undefined behaviour. The ASSERT stops the test at the first name that yields
        // nothing.
        std::vector<LuaValue> r = service->Require(c.name);
        ASSERT_FALSE(r.empty()) << c.name;
        EXPECT_TRUE(check.Call(r.front(), c.check).front().AsBool()) << c.name;
    }
    // One asset, but each spelling is its own entry of package.loaded: the file ran once
    // per spelling, whatever the letter case did.
    EXPECT_EQ(service->DoString("return CombatDataProxy.loads").front().AsInteger(), 2);
    // Two runs of the file make two tables, and ~= compares plain tables by identity. State that a
    // module keeps in its own table is therefore not shared between callers that spell its name
    // differently.
    EXPECT_TRUE(service->DoString("return package.loaded['Util.Strings'] ~= package.loaded['Util/Strings']")
                    .front()
                    .AsBool());
    // require from a chunk uses the same search.
    EXPECT_EQ(service->DoString("return require('Bom')").front().AsString(), "bom");
}

TEST_F(ScriptServiceTest, FailedRequiresRaiseToTheCaller) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    struct Case {
        const char* name;
        std::vector<const char*> fragments;
    };
    const Case cases[] = {
        {"Nope", {"module 'Nope' not found", "no file 'Lua/Nope.lua.txt'"}},
        {"Util.Nope", {"module 'Util.Nope' not found", "no file 'Lua/Util/Nope.lua.txt'"}},
        {"Broken", {"error loading module 'Broken' from file 'Lua/Broken.lua.txt'", "Broken.lua.txt:3:"}},
        // A quote in a name is part of the name, never code.
        {"x') print('injected", {"module 'x') print('injected' not found"}},
        {"x\" .. error('injected') .. \"", {"not found"}},
    };
    // Messages are matched by fragments, so the text around them may change freely. For a missing
    // module, the path fragment shows how the name was mapped: 'Util.Nope' becomes
    // 'Lua/Util/Nope.lua.txt', with the dot as a slash and the caller's letter case kept.
    for (const Case& c : cases) {
        const std::string message = RequireError(*service, c.name);
        for (const char* f : c.fragments) EXPECT_NE(message.find(f), std::string::npos) << c.name << " -> " << message;
    }
    EXPECT_FALSE(log.Contains("LUA: injected"));
    // Errors of a chunk come with the Lua traceback.
    try {
        // The error is raised one call deep so that there is a stack to report. Message() and
        // Traceback() are separate: the thrown text is looked for in the first and the stack in
        // the second.
        service->DoString("local function f() error('boom') end\nf()", "chunk");
        ADD_FAILURE() << "no error";
    } catch (const engine::LuaError& e) {
        EXPECT_NE(e.Message().find("boom"), std::string::npos);
        EXPECT_NE(e.Traceback().find("stack traceback"), std::string::npos);
    }
}

TEST_F(ScriptServiceTest, MainRunsFromThePackAndFollowsTheBus) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    std::vector<LuaValue> r = service->Require("Main");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(service->GetInPath<std::string>(r.front(), "name"), "Main");
    EXPECT_TRUE(service->GetInPath<bool>(service->Global(), "fixture.started"));
    EXPECT_TRUE(log.Contains("LUA: Main started"));
    // This test requires nothing but Main, so a count of 1 shows that running Main loaded
    // CombatDataProxy as well, and did so once.
    EXPECT_EQ(service->DoString("return CombatDataProxy.loads").front().AsInteger(), 1);

    EventManager* bus = EventManager::Instance();
    // The four values reach Lua in order and are recorded there as text. The empty std::any in
    // third place becomes null and keeps its position, so the true after it stays the fourth
    // value.
    bus->Send(EventType::LoginSuc, ZanGame::EventInfo({std::string("u1"), 5, std::any(), true}));
    bus->Send(EventType::QueueUp);
    bus->Send(EventType::QueueUp);
    EXPECT_EQ(service->DoString("return fixture.logins[1]").front().AsString(), "[\"u1\",5,null,true]");
    EXPECT_EQ(service->DoString("return #fixture.logins").front().AsInteger(), 1);
    EXPECT_EQ(service->GetInPath<int>(service->Global(), "fixture.queue"), 2);

    // At shutdown the VM's handlers leave the bus.
    EXPECT_EQ(bus->InfoHandlerCount(EventType::LoginSuc), 1u);
    // The local variable service still owns the object here, so the handlers must leave the bus
    // during Shutdown itself. Cleanup that waited for the destructor would leave the counts below
    // above zero.
    ServiceManager::Instance()->Shutdown();
    EXPECT_EQ(ScriptService::Current(), nullptr);
    EXPECT_EQ(bus->InfoHandlerCount(EventType::LoginSuc), 0u);
    EXPECT_EQ(bus->InfoHandlerCount(EventType::QueueUp), 0u);
    bus->Send(EventType::QueueUp);  // nothing left to run
}

TEST_F(ScriptServiceTest, UpdateTicksAtMostOncePerTwoSeconds) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    // The first calls do not tick: the interval has to pass once before there is anything to
    // count.
    service->Update();
    service->Update();
    EXPECT_EQ(service->TickCount(), 0);
    for (int i = 0; i < 125; ++i) E().Frame();  // a little over 2 s at 1/60 s per frame
    // 125 frames at 1/60 s are about 2.08 s, just past the interval. Of the two calls in the same
    // frame the first ticks and the second finds the interval started anew, which gives 1 and not
    // 2.
    service->Update();
    service->Update();
    EXPECT_EQ(service->TickCount(), 1);
    for (int i = 0; i < 125; ++i) E().Frame();
    ServiceManager::Instance()->Update();  // the host's tick reaches it too
    EXPECT_EQ(service->TickCount(), 2);
    // A script replacing collectgarbage does not change the tick.
    service->DoString("collectgarbage = function() error('replaced') end");
    for (int i = 0; i < 125; ++i) E().Frame();
    service->Update();
    EXPECT_EQ(service->TickCount(), 3);
    // A higher count alone would not show which function ran. The replacement raises an error with
    // this text, so its absence from the log shows that the tick does not go through the global a
    // script can overwrite.
    EXPECT_FALSE(log.Contains("replaced", engine::LogLevel::Error));
}

TEST_F(ScriptServiceTest, TableOperations) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    LuaValue t = service->DoString("return { a = { b = { c = 7 } }, list = { 10, 20, 30 }, flag = false }").front();
    EXPECT_EQ(service->GetInPath<int>(t, "a.b.c"), 7);
    EXPECT_EQ(service->GetInPath<int>(t, "a.x.c"), 0);  // a missing step gives the empty value
    EXPECT_TRUE(service->GetInPath<LuaValue>(t, "a.b.c.d").IsNil());
    // Writing is stricter than reading. A new last key is created in an existing table, but a
    // missing table on the way is not: a.b exists and takes d, while a.x does not, so the write to
    // a.x.d throws where the read of a.x.c gave 0.
    service->SetInPath(t, "a.b.d", std::string("new"));
    EXPECT_EQ(service->GetInPath<std::string>(t, "a.b.d"), "new");
    EXPECT_THROW(service->SetInPath(t, "a.x.d", 1), engine::LuaCastError);

    LuaValue list = service->Get<LuaValue>(t, "list");
    EXPECT_EQ(service->Length(list), 3);
    EXPECT_EQ((service->Get<int, int>(list, 2)), 20);
    // Starts at -1 so that both writes are visible. Index 3 is the last element, as Lua counts
    // from 1, and gives 30; index 4 returns false and also resets the variable to 0, so a caller
    // never keeps the previous value after a miss.
    int value = -1;
    EXPECT_TRUE((service->Get<int, int>(list, 3, value)));
    EXPECT_EQ(value, 30);
    EXPECT_FALSE((service->Get<int, int>(list, 4, value)));
    EXPECT_EQ(value, 0);
    service->Set<std::string, int>(t, "n", 5);
    EXPECT_TRUE(service->ContainsKey<std::string>(t, "n"));
    EXPECT_FALSE(service->ContainsKey<std::string>(t, "flagless"));
    EXPECT_TRUE(service->ContainsKey<std::string>(t, "flag"));  // false is a value
    int sum = 0;
    service->ForEach<int, int>(list, [&](const int& k, const int& v) { sum += k * v; });
    // The callback adds key times value: 1*10 + 2*20 + 3*30 = 140. Using the keys as factors also
    // catches keys that start at 0, which the values alone would not.
    EXPECT_EQ(sum, 10 + 40 + 90);
    EXPECT_THROW((service->Get<std::string, int>(t, "a")), engine::LuaCastError);  // a table is no int

    // Any table operation on a value that is not a table is a cast error.
    const LuaValue notTables[] = {LuaValue(), LuaValue(3), LuaValue("text")};
    // The leniency of GetInPath covers steps inside a table, not the value it starts from. The
    // string matters as a case because plain Lua can index a string and take its length, yet here
    // it is refused like nil and the number.
    for (const LuaValue& v : notTables) {
        EXPECT_THROW(service->Length(v), engine::LuaCastError);
        EXPECT_THROW((service->Get<std::string, int>(v, "a")), engine::LuaCastError);
        EXPECT_THROW((service->Set<std::string, int>(v, "a", 1)), engine::LuaCastError);
        EXPECT_THROW(service->ContainsKey<std::string>(v, "a"), engine::LuaCastError);
        EXPECT_THROW(service->GetInPath<int>(v, "a.b"), engine::LuaCastError);
        EXPECT_THROW(service->SetInPath(v, "a", 1), engine::LuaCastError);
        EXPECT_THROW((service->ForEach<int, int>(v, [](const int&, const int&) {})), engine::LuaCastError);
    }

    // Chunks: environments, compiled callables.
    LuaValue env = service->NewTable();
    // The environment table takes the place of the globals for that chunk, so x is looked up in it
    // and 4 * 2 gives 8.
    service->Set<std::string, int>(env, "x", 4);
    EXPECT_EQ(service->DoString("return x * 2", "chunk", env).front().AsInteger(), 8);
    EXPECT_THROW(service->DoString("return 1", "chunk", LuaValue(1)), engine::LuaCastError);
    auto twice = service->LoadString<std::function<int(int)>>("local n = ...; return n * 2", "twice");
    EXPECT_EQ(twice(21), 42);
    EXPECT_THROW(service->LoadString<engine::LuaFunctionRef>("return", "chunk", LuaValue("env")),
                 engine::LuaCastError);
    engine::LuaRef ref = service->NewTable();
    service->Dispose(ref);
    // Dispose takes the caller's own reference and empties it, so the variable cannot be used
    // afterwards as if it still held the table.
    EXPECT_TRUE(ref.IsEmpty());
}

TEST_F(ScriptServiceTest, TablesCastToScriptImplementedInterfaces) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    // The three kinds of input differ: nil gives a null pointer, a number throws, and a table
    // gives an object whose calls are forwarded to the table's functions.
    EXPECT_EQ(service->Cast<ZanGame::IDataCacheManager>(LuaValue()), nullptr);
    EXPECT_THROW(service->Cast<ZanGame::IDataCacheManager>(LuaValue(5)), engine::LuaCastError);
    // loads is deliberately a global, because a local would be out of reach for the later chunk
    // that reads the number of calls back.
    LuaValue t = service->DoString("loads = 0; return { Load = function(self) loads = loads + 1 end }").front();
    std::shared_ptr<ZanGame::IDataCacheManager> cache = service->Cast<ZanGame::IDataCacheManager>(t);
    ASSERT_NE(cache, nullptr);
    cache->Load();
    cache->Load();
    cache->Unload();  // missing: logged once, skipped
    EXPECT_EQ(service->DoString("return loads").front().AsInteger(), 2);
    EXPECT_TRUE(log.Contains("IDataCacheManager has no function 'Unload'", engine::LogLevel::Warning));
}

TEST_F(ScriptServiceTest, ALaterAreasExportsReachTheServicesVm) {
    int released = 0;
    // The entry has to be added before StartService, since exports are installed when the service
    // creates its VM.
    ZanGame::LuaExports::Add(
        "test.later",
        [](engine::LuaVm& vm) {
            struct Later {};
            ZanGame::LuaExportCheck check("test.later");
            check(vm.Class<Later>("Later").Static("Answer", [] { return 42; }).Commit(), "Later");
            check.Finish();
        },
        [&](engine::LuaVm& vm) { released += vm.HasClass("Later") ? 1 : 0; });
    auto service = StartService();
    // Removing the entry does not touch the VM that is already running, so Later.Answer() still
    // works below. The release callback also holds the local variable released by reference, so
    // the entry must be gone before this test returns.
    ZanGame::LuaExports::Remove("test.later");
    ASSERT_TRUE(service && service->Env());
    EXPECT_EQ(service->DoString("return Later.Answer()").front().AsInteger(), 42);
    EXPECT_EQ(released, 0);
    ServiceManager::Instance()->Shutdown();
    EXPECT_EQ(released, 0);  // removed before the shutdown: its release no longer runs
}

TEST_F(ScriptServiceTest, ResourceManagerAsTheScriptsUseIt) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    // The chunk stores its results in globals so that the separate chunks run below can inspect
    // them.
    service->DoString(R"(
        rm = ResourceManager.Instance
        ref = rm:LoadAsset("Lua/Util/Strings.lua.txt", "TextAsset")
        typed = rm:LoadAsset("Lua/Util/Strings.lua.txt", TextAsset)
        all = rm:LoadAssets("Lua")
        missing = rm:LoadAsset("Lua/Nope.lua.txt")
        none = rm:LoadAsset(nil)
        bundle = rm:LoadAssetBundle(rm:GetAssetBundleName("Lua/Main.lua.txt"))
    )");
    // Gives the first result, or nil for a chunk that returns nothing, such as the routine:Stop()
    // call at the end; front() alone would be undefined there.
    auto run = [&](const char* chunk) {
        std::vector<LuaValue> r = service->DoString(chunk);
        return r.empty() ? LuaValue() : r.front();
    };
    EXPECT_EQ(run("return ref.path").AsString(), "Lua/Util/Strings.lua.txt");
    EXPECT_EQ(run("return all[1].path").AsString(), "lua/bom.lua.txt");  // folder loads: lower case
    EXPECT_TRUE(run("return rawequal(ref.assetBundleRef, bundle)").AsBool());  // one userdata per object
    // The same asset was also loaded into typed and through the folder, yet this count is 1: a
    // load does not raise the count of a handle given out earlier.
    EXPECT_EQ(run("return ref.refCount").AsInteger(), 1);
    EXPECT_EQ(run("return tostring(getmetatable(ref.asset))").AsString(), "TextAsset");
    EXPECT_TRUE(run("return rawequal(ref.asset, typed.asset)").AsBool());  // one userdata per object
    EXPECT_EQ(run("return #all").AsInteger(), 6);
    EXPECT_TRUE(run("return missing == nil and none == nil").AsBool());
    EXPECT_TRUE(log.Contains("ResourceManager.LoadAsset: a nil path is refused", engine::LogLevel::Error));
    EXPECT_EQ(run("return rm:GetAssetBundleName('Lua/Main.lua.txt')").AsString(), "lua.bundle");
    // Other handles from the chunk above hold the bundle too, so its count is compared with a
    // starting value instead of a fixed number. The handle goes from 1 to 2 with Retain and to 0
    // with two Releases, and reaching 0 gives back one bundle reference.
    const std::int64_t before = run("return bundle:GetRefCount()").AsInteger();
    EXPECT_EQ(run("ref:Retain(); return ref.refCount").AsInteger(), 2);
    EXPECT_EQ(run("ref:Release(); ref:Release(); return ref.refCount").AsInteger(), 0);
    EXPECT_EQ(run("return bundle:GetRefCount()").AsInteger(), before - 1);
    EXPECT_TRUE(run("return ref.assetBundleRef == nil and ref.asset == nil").AsBool());  // the last release
    EXPECT_EQ(run("return ResourceManager.AssetBundleExt .. ResourceManager.AssetBundleDir").AsString(),
              ".bundleAssetBundles");

    struct Case {
        const char* chunk;
        const char* message;
    };
    // Argument numbers leave out the object before the colon, so the type is #2. 'Nope' is not a
    // known type at all, while 'GunInfo' is known but is no asset type, hence the two different
    // messages.
    const Case cases[] = {
        {"rm:LoadAsset('Lua/Main.lua.txt', 'Nope')", "bad argument #2 to 'ResourceManager.LoadAsset' (unknown type"},
        {"rm:LoadAsset('Lua/Main.lua.txt', 'GunInfo')",
         "bad argument #2 to 'ResourceManager.LoadAsset' (asset type expected, got 'GunInfo')"},
        {"rm:LoadAssets('Lua', 6)", "wrong number of arguments to 'ResourceManager.LoadAssets'"},
    };
    for (const Case& c : cases) {
        try {
            service->DoString(c.chunk);
            ADD_FAILURE() << c.chunk;
        } catch (const engine::LuaError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.chunk << " -> " << e.Message();
        }
    }

    // An asynchronous load: the Lua callback gets the finished handle.
    service->DoString(R"(
        got = nil
        async = rm:LoadAssetAsync("Lua/Main.lua.txt", nil, function(h) got = h end)
    )");
    // The frame limit makes a callback that never arrives fail at the next check instead of
    // hanging the test.
    for (int i = 0; i < 5 && !run("return got ~= nil").AsBool(); ++i) E().Frame();
    EXPECT_TRUE(run("return rawequal(got, async) and got.isDown and not got.keepWaiting").AsBool());
    EXPECT_EQ(run("return tostring(getmetatable(got.asset))").AsString(), "TextAsset");

    // A routine started from Lua runs on the application's host and can be stopped.
    service->DoString(R"(
        progress = {}
        routine = rm:LoadAsyncAssetBundle("lua.bundle", nil, function(f) progress[#progress + 1] = f end)
    )");
    EXPECT_EQ(run("return tostring(getmetatable(routine))").AsString(), "RoutineHandle");
    for (int i = 0; i < 3; ++i) E().Frame();
    EXPECT_FALSE(run("return routine.isRunning").AsBool());
    run("routine:Stop()");  // ended: nothing happens
}

TEST_F(ScriptServiceTest, TheLoadingServiceRunsARequestMadeInLua) {
    auto service = StartService();
    ASSERT_TRUE(service && service->Env());
    // The second LoadGameplay comes in the same chunk, before a frame can pass, so the first
    // request is certain to be still open when it is refused.
    service->DoString(R"(
        data = GameplayDataInfo.new()
        data.gunIds = { 3, 4 }
        info = GameLoadingInfo.new()
        info:AddBundleName("lua.bundle")
        info.gamePlayDataInfo = data            -- copied in
        data.roleId = 9                          -- the request's copy keeps 0
        done = false
        started = GameLoadingService.Instance:LoadGameplay(info, function() done = true end)
        again = GameLoadingService.Instance:LoadGameplay(GameLoadingInfo.new(), nil)
    )");
    auto run = [&](const char* chunk) { return service->DoString(chunk).front(); };
    EXPECT_TRUE(run("return started and not again").AsBool());  // one request at a time
    EXPECT_TRUE(run("return GameLoadingService.Instance:IsLoading()").AsBool());
    // Packs two checks into one number: two gun ids times 10 plus a role id of 0 is 20. Had the
    // request shared the table's object instead of copying it, the later roleId = 9 would make it
    // 29.
    EXPECT_EQ(run("return #info.gamePlayDataInfo.gunIds * 10 + info.gamePlayDataInfo.roleId").AsInteger(), 20);
    for (int i = 0; i < 20 && !run("return done").AsBool(); ++i) E().Frame();
    EXPECT_TRUE(run("return done").AsBool());
    EXPECT_FALSE(run("return GameLoadingService.Instance:IsLoading()").AsBool());
    try {
        // No request is running any more, as the check above confirms, so the error comes from the
        // nil argument and not from the rule of one request at a time.
        service->DoString("GameLoadingService.Instance:LoadState(nil, nil)");
        ADD_FAILURE() << "no error";
    } catch (const engine::LuaError& e) {
        EXPECT_NE(e.Message().find("GameLoadingInfo expected, got nil"), std::string::npos) << e.Message();
    }
}

}  // namespace
