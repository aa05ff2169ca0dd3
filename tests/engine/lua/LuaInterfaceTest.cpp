// Lua tables implementing native interfaces: calls with the table first, argument
// types, missing functions, properties, and the adapter going back as its table.

#include "LuaTestSupport.h"

namespace luatest_iface {

struct Gun {
    int id = 0;
};

// The interface covers the shapes an adapter has to forward: calls with scalar and object
// arguments, a call with a result, and const getters that map to table fields.
class ICombatProxy {
public:
    virtual ~ICombatProxy() = default;
    virtual void onUpdateBullet(int count) = 0;
    virtual void onShootingStopPause(bool stop, std::shared_ptr<Gun> gun) = 0;
    virtual void onBossHpChange(float ratio) = 0;
    virtual int score() = 0;
    virtual bool enabled() const = 0;
    virtual std::string name() const = 0;
};

// Each override passes its own name to the LuaTableAdapter base: Call runs the table's function of
// that name, Field reads a value. The string given to the constructor is the interface name that
// appears in log messages. Names are matched as text, so a misspelled one compiles and only shows
// up at run time.
class CombatProxyAdapter final : public ICombatProxy, public engine::LuaTableAdapter {
public:
    explicit CombatProxyAdapter(engine::LuaTableRef t) : LuaTableAdapter(std::move(t), "ICombatProxy") {}
    void onUpdateBullet(int count) override { Call("onUpdateBullet", count); }
    void onShootingStopPause(bool stop, std::shared_ptr<Gun> gun) override { Call("onShootingStopPause", stop, gun); }
    void onBossHpChange(float ratio) override { Call("onBossHpChange", ratio); }
    // The result is converted to int. A missing function yields 0, while a result of the wrong
    // type, such as 'many', throws LuaCastError.
    int score() override { return Call<int>("score"); }
    // The field is read on each call and not cached, so a script's later change to enabled is seen
    // at once.
    bool enabled() const override { return Field<bool>("enabled"); }
    std::string name() const override { return Field<std::string>("name"); }
};

// The bridge can find this factory by argument-dependent lookup: TypeTag<ICombatProxy> brings in
// the namespace of ICombatProxy. It therefore belongs in the same namespace as the interface.
inline std::shared_ptr<ICombatProxy> ZanLuaAdapter(engine::TypeTag<ICombatProxy>, engine::LuaTableRef t) {
    return std::make_shared<CombatProxyAdapter>(std::move(t));
}

}  // namespace luatest_iface

namespace {

using engine::LogLevel;
using engine::LuaCast;
using engine::LuaCastError;
using engine::LuaError;
using engine::LuaValue;
using luatest_iface::Gun;
using luatest_iface::ICombatProxy;

// Holds the interface as a field, so that a script can assign a plain table to it and read it
// back.
struct Host {
    std::shared_ptr<ICombatProxy> proxy;
};

class LuaInterfaceTest : public luatest::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        ASSERT_TRUE(vm().Class<Gun>("Gun").Field("id", &Gun::id).Commit());
        // Bullets calls through proxy without a null check, so a script has to assign host.proxy
        // first.
        ASSERT_TRUE(vm().Class<Host>("Host")
                        .Field("proxy", &Host::proxy)
                        .Method("Bullets", [](Host& h, int n) { h.proxy->onUpdateBullet(n); })
                        .Commit());
        host = std::make_shared<Host>();
        vm().Global().Set("host", host);
        // Recorder's functions sit behind __index, so finding them on proxy needs a metatable
        // lookup, while enabled and name are fields of the table itself. table.pack keeps the
        // argument count in n, so nil arguments are recorded too. math.type separates integer from
        // float and gives nil for other values, where type takes over.
        Run(R"(
            calls = {}
            Recorder = {}
            Recorder.__index = Recorder
            local function record(self, name, ...)
                local args = table.pack(...)
                local entry = {self = self, name = name, types = {}}
                for i = 1, args.n do
                    local v = args[i]
                    entry.types[i] = math.type(v) or type(v)
                    entry[i] = v
                end
                calls[#calls + 1] = entry
            end
            function Recorder.onUpdateBullet(self, ...) record(self, 'onUpdateBullet', ...) end
            function Recorder.onShootingStopPause(self, ...) record(self, 'onShootingStopPause', ...) end
            function Recorder.onBossHpChange(self, ...) record(self, 'onBossHpChange', ...) end
            function Recorder.score(self) return 42 end
            proxy = setmetatable({enabled = true, name = 'main'}, Recorder)
            bare = {}
        )");
    }
    // Casts a global to the interface. Repeated calls on one global may give different adapters
    // over the same table.
    std::shared_ptr<ICombatProxy> Proxy(const char* global) { return LuaCast<ICombatProxy>(vm().Global().Get(global)); }

    std::shared_ptr<Host> host;
};

// Nil becomes a null pointer instead of an adapter. Values that are not tables are refused,
// including a function, even though it could be called.
TEST_F(LuaInterfaceTest, CastOfValues) {
    EXPECT_EQ(LuaCast<ICombatProxy>(LuaValue()), nullptr);
    EXPECT_NE(Proxy("proxy"), nullptr);
    EXPECT_THROW(LuaCast<ICombatProxy>(LuaValue(3)), LuaCastError);
    EXPECT_THROW(LuaCast<ICombatProxy>(Run("return print")), LuaCastError);
}

TEST_F(LuaInterfaceTest, CallsGoToTheTableFunctionsWithTheTableFirst) {
    std::shared_ptr<ICombatProxy> p = Proxy("proxy");
    auto gun = std::make_shared<Gun>(Gun{3});
    p->onUpdateBullet(7);
    p->onShootingStopPause(true, gun);
    p->onShootingStopPause(false, nullptr);
    p->onBossHpChange(0.5f);
    // score does not record itself, so the list still holds only the four calls made above.
    EXPECT_EQ(p->score(), 42);  // found through the metatable
    // One row per recorded call, with types and values joined by commas. A userdata is written as
    // its id, so the gun appears as 3.
    struct Expected {
        const char* name;
        const char* types;
        const char* values;
    };
    const Expected expected[] = {
        {"onUpdateBullet", "integer", "7"},
        {"onShootingStopPause", "boolean,userdata", "true,3"},
        {"onShootingStopPause", "boolean,nil", "false,nil"},
        {"onBossHpChange", "float", "0.5"},
    };
    EXPECT_EQ(Run("return #calls").AsInteger(), 4);
    // The C++ rows count from 0 and the Lua list from 1, hence i + 1.
    for (int i = 0; i < 4; ++i) {
        const std::string index = std::to_string(i + 1);
        // rawequal ignores __eq, so this proves that self is the script's own table and not a
        // wrapper that merely compares equal.
        EXPECT_TRUE(Run("return rawequal(calls[" + index + "].self, proxy)").AsBool()) << i;
        EXPECT_EQ(Run("return calls[" + index + "].name").AsString(), expected[i].name);
        EXPECT_EQ(Run("return table.concat(calls[" + index + "].types, ',')").AsString(), expected[i].types) << i;
        // The loop runs to #c.types and not #c, because a nil argument leaves a hole in c but the
        // string 'nil' in types. The third call thus gives "false,nil" and not just "false".
        EXPECT_EQ(Run("local c = calls[" + index + "]; local t = {} for k = 1, #c.types do "
                      "local v = c[k]; t[k] = type(v) == 'userdata' and tostring(v.id) or tostring(v) end "
                      "return table.concat(t, ',')")
                      .AsString(),
                  expected[i].values)
            << i;
    }
    EXPECT_TRUE(Run("return calls[2][2] ~= nil and calls[2][2].id == 3").AsBool());
}

TEST_F(LuaInterfaceTest, MissingFunctionsAreLoggedOncePerTableAndSkipped) {
    std::shared_ptr<ICombatProxy> bare = Proxy("bare");
    // Counts only warnings that quote onUpdateBullet, so the warning for another missing function
    // cannot disturb the totals.
    auto warnings = [this] {
        int n = 0;
        for (const auto& line : log.Lines()) {
            if (line.level == LogLevel::Warning && line.text.find("'onUpdateBullet'") != std::string::npos) ++n;
        }
        return n;
    };
    bare->onUpdateBullet(1);
    bare->onUpdateBullet(2);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.Contains("ICombatProxy has no function 'onUpdateBullet'", LogLevel::Warning));
    EXPECT_EQ(bare->score(), 0);  // skipped: the empty value
    Proxy("bare")->onUpdateBullet(3);  // another adapter on the same table: still once
    EXPECT_EQ(warnings(), 1);
    Run("other = {}");
    // A different table has its own record of what was logged, so the total goes from 1 to 2.
    Proxy("other")->onUpdateBullet(4);
    EXPECT_EQ(warnings(), 2);
    // A field that is not a function counts as missing.
    Run("bare.onBossHpChange = 5");
    bare->onBossHpChange(1);
    EXPECT_TRUE(log.Contains("'onBossHpChange'", LogLevel::Warning));
}

TEST_F(LuaInterfaceTest, PropertiesReadTableFields) {
    std::shared_ptr<ICombatProxy> p = Proxy("proxy");
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(p->name(), "main");
    Run("proxy.enabled = false");
    EXPECT_FALSE(p->enabled());
    std::shared_ptr<ICombatProxy> bare = Proxy("bare");
    EXPECT_FALSE(bare->enabled());  // nil reads as false
    EXPECT_EQ(bare->name(), "");
    // Fields convert strictly: a string is truthy in Lua but is not accepted as a bool. Only nil
    // falls back to the empty value.
    Run("bare.enabled = 'yes'");
    EXPECT_THROW(bare->enabled(), LuaCastError);
}

// The error crosses the virtual call as a C++ exception, so a caller that knows only ICombatProxy
// can still receive LuaError or LuaCastError.
TEST_F(LuaInterfaceTest, ErrorsInTheTableReachTheNativeCaller) {
    Run("function Recorder.onUpdateBullet(self, n) error('proxy broke at ' .. n) end");
    try {
        Proxy("proxy")->onUpdateBullet(9);
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("proxy broke at 9"), std::string::npos);
        // The frame of error itself is listed, so the traceback must be taken where the error is
        // raised, before the Lua stack unwinds.
        EXPECT_NE(e.Traceback().find("in function 'error'"), std::string::npos) << e.Traceback();
    }
    Run("function Recorder.score() return 'many' end");
    EXPECT_THROW(Proxy("proxy")->score(), LuaCastError);
}

TEST_F(LuaInterfaceTest, TheAdapterGoesBackAsItsTable) {
    Run("host.proxy = proxy");
    ASSERT_NE(host->proxy, nullptr);
    // Reading the field unwraps the adapter and gives back the original table, so a script keeps
    // access to its own fields and can compare by identity.
    EXPECT_TRUE(Run("return rawequal(host.proxy, proxy)").AsBool());
    Run("host:Bullets(12)");
    // The value went from Lua through the native method and the adapter back into the table;
    // calls[1][1] is the first argument after self.
    EXPECT_EQ(Run("return calls[1][1]").AsInteger(), 12);
    Run("host.proxy = nil");
    EXPECT_EQ(host->proxy, nullptr);
    // The message names the class and field, since an assignment has no argument number to report.
    EXPECT_NE(ErrorOf("host.proxy = 5").find("bad value for 'Host.proxy' (table expected, got number)"),
              std::string::npos)
        << ErrorOf("host.proxy = 5");
}

}  // namespace
