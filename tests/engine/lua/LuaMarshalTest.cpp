// Values crossing the bridge: integer ranges, floats, strings with NUL, containers,
// enums, value types, out parameters, userdata identity, callbacks.

#include <limits>

#include "LuaTestSupport.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::LuaError;
using engine::LuaFunctionRef;
using engine::LuaTableRef;
using engine::LuaValue;
using engine::SceneObject;
using engine::Vector3;

// The gap before 7 makes a value differ from its position, so a mix-up of the two would show.
enum class Mode { Slow = 0, Fast = 1, Boost = 7 };
ZAN_ENUM(Mode, Slow, Fast, Boost)

struct Probe {
    // Keeps the number as native code received it. Lua has only signed integers, so the returned
    // value alone could not show whether the upper half of the range arrived intact.
    static inline std::uint64_t lastUInt64 = 0;
};

// A small type used both through shared pointers, where identity must hold, and by value, where
// every push is a new object.
struct Token {
    int id = 0;
};

// Most Probe functions return their argument unchanged, so one script call tests the conversion
// into C++ and the one back to Lua.
class LuaMarshalTest : public luatest::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        ASSERT_TRUE(vm().Class<Token>("Token").Field("id", &Token::id).Commit());
        bool ok = vm().Class<Probe>("Probe")
                      .Static("Int32", [](std::int32_t v) { return v; })
                      .Static("UInt32", [](std::uint32_t v) { return v; })
                      .Static("Int64", [](std::int64_t v) { return v; })
                      .Static("UInt64",
                              [](std::uint64_t v) {
                                  // Stored before returning, so a test can check the inbound
                                  // conversion apart from the outbound one.
                                  Probe::lastUInt64 = v;
                                  return v;
                              })
                      .Static("Int8", [](std::int8_t v) { return v; })
                      .Static("Float", [](float v) { return v; })
                      .Static("Double", [](double v) { return v; })
                      .Static("Bool", [](bool v) { return v; })
                      .Static("String", [](const std::string& v) { return v; })
                      .Static("Length", [](std::string_view v) { return v.size(); })
                      .Static("Vector", [](const std::vector<int>& v) { return v; })
                      .Static("Sum", [](const std::vector<double>& v) {
                          double s = 0;
                          for (double d : v) s += d;
                          return s;
                      })
                      .Static("Map", [](std::map<std::string, int> m) { return m; })
                      .Static("Enum", [](Mode m) { return m; })
                      .Static("Vec", [](Vector3 v) { return v; })
                      .Static("Divide",
                              [](int a, int b, int& remainder) {
                                  // A non-const int& is an out parameter: the script passes only a
                                  // and b, and remainder comes back after the quotient. b must not
                                  // be zero.
                                  remainder = a % b;
                                  return a / b;
                              })
                      .Static("Split",
                              [](const std::string& s, std::string& head, std::string& tail) {
                                  // With a void return the out parameters are the only results, in
                                  // declaration order. The text must have at least one character,
                                  // since substr(1) throws on an empty string.
                                  head = s.substr(0, 1);
                                  tail = s.substr(1);
                              })
                      .Static("Pair", [](int a) { return std::tuple<int, std::string>(a, "second"); })
                      .Static("Maybe", [](std::optional<int> v) { return v ? *v * 2 : -1; })
                      .Static("Apply", [](const std::function<int(int)>& f, int x) { return f(x); })
                      .Static("Keep", [](std::function<int(int)> f) { return f; })
                      .Static("Adder", [](int base) { return std::function<int(int)>([base](int x) { return base + x; }); })
                      .Static("Token", [](int id) { return Token{id}; })
                      .Commit();
        ASSERT_TRUE(ok);
        // Makes the names available to scripts as a table called Mode; the conversion of the
        // values themselves is tested through Probe.Enum.
        ASSERT_TRUE(vm().Enum<Mode>("Mode"));
    }
};

TEST_F(LuaMarshalTest, ScalarArguments) {
    struct Case {
        const char* call;
        const char* result;  // tostring of the result, or the error text when `error`
        // Rows that expect success leave this out. For an error row, result may be just a part of
        // the message.
        bool error = false;
    };
    // The limits are tested on both sides of each edge. A float is accepted as an integer only
    // when it has no fraction, so 3.0 passes and 3.5 does not. Numbers convert to strings but
    // strings do not convert to numbers, and bool takes no other type. A surplus argument is an
    // error unless it is nil. 2^63 is a float one above the int64 maximum, so Int64 refuses it.
    const Case cases[] = {
        {"Probe.Int32(2147483647)", "2147483647"},
        {"Probe.Int32(-2147483648)", "-2147483648"},
        {"Probe.Int32(2147483648)", "bad argument #1 to 'Probe.Int32' (value out of range for int32)", true},
        {"Probe.Int32(-2147483649)", "value out of range for int32", true},
        {"Probe.Int32(3.0)", "3"},
        {"Probe.Int32(3.5)", "bad argument #1 to 'Probe.Int32' (number has no integer representation)", true},
        {"Probe.Int32('3')", "bad argument #1 to 'Probe.Int32' (integer expected, got string)", true},
        {"Probe.Int32()", "bad argument #1 to 'Probe.Int32' (integer expected, got no value)", true},
        {"Probe.Int32(1, 2)", "wrong number of arguments to 'Probe.Int32' (expected 1, got 2)", true},
        {"Probe.Int32(1, nil)", "1"},
        {"Probe.UInt32(4294967295)", "4294967295"},
        {"Probe.UInt32(-1)", "value out of range for uint32", true},
        {"Probe.Int8(-128)", "-128"},
        {"Probe.Int8(128)", "value out of range for int8", true},
        {"Probe.Int64(math.maxinteger) == math.maxinteger", "true"},
        {"Probe.Int64(math.mininteger) == math.mininteger", "true"},
        {"Probe.Int64(2^63)", "number has no integer representation", true},
        {"Probe.UInt64(-1)", "-1"},
        {"Probe.UInt64(math.mininteger) == math.mininteger", "true"},
        {"Probe.Float(0.5)", "0.5"},
        {"Probe.Float(3)", "3.0"},
        {"Probe.Double(0.1) == 0.1", "true"},
        {"math.type(Probe.Double(2))", "float"},
        {"Probe.Bool(false)", "false"},
        {"Probe.Bool(nil)", "bad argument #1 to 'Probe.Bool' (boolean expected, got nil)", true},
        {"Probe.Bool(0)", "boolean expected, got number", true},
        {"Probe.String(12)", "12"},
        {"Probe.String(1.5)", "1.5"},
        {"Probe.String({})", "string expected, got table", true},
        {"Probe.Length('a\\0b\\0')", "4"},
        {"#Probe.String('a\\0b')", "3"},
        {"Probe.Enum(7)", "7"},
        {"Probe.Enum(Mode.Fast)", "1"},
        {"Probe.Maybe(nil)", "-1"},
        {"Probe.Maybe(4)", "8"},
        {"Probe.Maybe('x')", "integer expected, got string", true},
    };
    for (const Case& c : cases) {
        const std::string chunk = std::string("return tostring(") + c.call + ")";
        if (c.error) {
            // The text is searched for, not compared whole, because a Lua error message can carry
            // its source position in front.
            EXPECT_NE(ErrorOf(chunk).find(c.result), std::string::npos) << c.call << " -> " << ErrorOf(chunk);
        } else {
            EXPECT_EQ(Run(chunk).AsString(), c.result) << c.call;
        }
    }
}

// Unsigned values keep their 64 bits and are only read differently: -1 has all bits set, so C++
// sees 18446744073709551615, and returning that gives -1 again.
TEST_F(LuaMarshalTest, UInt64CrossesBitExact) {
    EXPECT_EQ(Run("return Probe.UInt64(-1)").AsInteger(), -1);
    EXPECT_EQ(Probe::lastUInt64, std::numeric_limits<std::uint64_t>::max());
    // 2^63 is 9223372036854775808, too large for int64 but within uint64. The bridge has to
    // convert such a float by its value and not go through a signed integer.
    Run("Probe.UInt64(2^63)");  // a float at the top half still fits
    EXPECT_EQ(Probe::lastUInt64, std::uint64_t(1) << 63);
    // The same rule holds when a native value is stored directly, without a function call.
    vm().Global().Set("big", std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(Run("return big").AsInteger(), -1);
}

TEST_F(LuaMarshalTest, NativeValuesRoundTripThroughGlobals) {
    LuaTableRef g = vm().Global();
    g.Set("imax", std::numeric_limits<std::int64_t>::max());
    g.Set("imin", std::numeric_limits<std::int64_t>::min());
    g.Set("tenth", 0.1);
    // The float is widened to Lua's double and narrowed again on the way back. Widening is exact,
    // so the comparison with 0.1f can be strict.
    g.Set("floatTenth", 0.1f);
    // The length is given explicitly, because the constructor without it would stop at the NUL and
    // keep only "a".
    g.Set("nul", std::string("a\0b", 3));
    EXPECT_TRUE(Run("return imax == math.maxinteger and imin == math.mininteger").AsBool());
    EXPECT_TRUE(Run("return tenth == 0.1 and math.type(tenth) == 'float'").AsBool());
    EXPECT_EQ(g.Get<float>("floatTenth"), 0.1f);
    EXPECT_EQ(Run("return #nul").AsInteger(), 3);
    EXPECT_EQ(g.Get<std::string>("nul"), std::string("a\0b", 3));
    EXPECT_EQ(g.Get<std::int64_t>("imin"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Run("return 'x\\0y'").AsString(), std::string("x\0y", 3));
}

TEST_F(LuaMarshalTest, ContainersCrossAsFreshCopies) {
    EXPECT_EQ(Run("local t = Probe.Vector({3, 2, 1}); return #t .. ':' .. t[1] .. t[2] .. t[3]").AsString(), "3:321");
    // b is a new table built from the C++ vector, so writing to it leaves a unchanged.
    EXPECT_EQ(Run("local a = {1, 2}; local b = Probe.Vector(a); b[1] = 9; return a[1]").AsInteger(), 1);
    EXPECT_EQ(Run("return Probe.Sum({1, 2.5, 3})").AsNumber(), 6.5);
    // The index in the message is the Lua one, counted from 1, so it points at the 'x'.
    EXPECT_NE(ErrorOf("Probe.Vector({1, 'x'})").find("(element [2]: integer expected, got string)"), std::string::npos);
    EXPECT_NE(ErrorOf("Probe.Vector(5)").find("table expected, got number"), std::string::npos);
    EXPECT_EQ(Run("local m = Probe.Map({a = 1, b = 2}); return m.a + m.b").AsInteger(), 3);
    // A map error says whether the key or the value failed to convert.
    EXPECT_NE(ErrorOf("Probe.Map({a = 'x'})").find("value: integer expected"), std::string::npos);
    vm().Global().Set("list", std::vector<std::string>{"x", "y"});
    EXPECT_EQ(Run("return table.concat(list, ',')").AsString(), "x,y");
    // The table made from the vector can be read back into an equal vector, so both directions
    // agree on order and indexes.
    EXPECT_EQ(vm().Global().Get<std::vector<std::string>>("list"), (std::vector<std::string>{"x", "y"}));
}

// An enum value is a plain integer in Lua; the Mode table only supplies names. An unknown name
// raises an error instead of reading as nil, so a typo cannot pass unnoticed.
TEST_F(LuaMarshalTest, EnumsAreIntegersWithAReadOnlyNameTable) {
    EXPECT_EQ(Run("return Mode.Boost").AsInteger(), 7);
    EXPECT_EQ(Run("return math.type(Probe.Enum(Mode.Slow))").AsString(), "integer");
    EXPECT_NE(ErrorOf("Mode.Fast = 3").find("Mode is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("return Mode.Turbo").find("Mode has no member 'Turbo'"), std::string::npos);
    // The table can still be iterated although it is read-only: 0 + 1 + 7 = 8.
    EXPECT_EQ(Run("local n = 0; for k, v in pairs(Mode) do n = n + v end; return n").AsInteger(), 8);
    // A string result means that the __metatable field is set, which hides the real metatable from
    // scripts and stops setmetatable from replacing it.
    EXPECT_EQ(Run("return getmetatable(Mode)").AsString(), "Mode");
}

TEST_F(LuaMarshalTest, ValueTypesAreCopies) {
    EXPECT_TRUE(Run("local a = Vector3.new(1, 2, 3); return Probe.Vec(a) == a").AsBool());
    // The returned vector is a separate value, so setting b.x to 9 leaves a.x at 1.
    EXPECT_EQ(Run("local a = Vector3.new(1, 2, 3); local b = Probe.Vec(a); b.x = 9; return a.x").AsNumber(), 1.0);
    // Each read of Vector3.zero makes a new userdata, so a script that changes the one it got
    // cannot alter the constant for others. The == operator compares by value and is still true.
    EXPECT_FALSE(Run("return rawequal(Vector3.zero, Vector3.zero)").AsBool());
    EXPECT_TRUE(Run("return Vector3.zero == Vector3.new()").AsBool());
    struct Case {
        const char* expr;
        const char* text;
    };
    // In 2 * v the left operand is a number, so the vector's __mul must accept either order.
    // Cross(up, forward) is (0,1,0) x (0,0,1) = (1,0,0). A quarter turn about y takes forward to
    // the same direction. Color gets an alpha of 1 when none is given, and scaling by 0.5 halves
    // the alpha too.
    const Case cases[] = {
        {"Vector3.new(1, 2, 3) + Vector3.one", "(2.00, 3.00, 4.00)"},
        {"Vector3.new(1, 2, 3) - Vector3.one", "(0.00, 1.00, 2.00)"},
        {"2 * Vector3.new(1, 2, 3)", "(2.00, 4.00, 6.00)"},
        {"Vector3.new(2, 4, 6) / 2", "(1.00, 2.00, 3.00)"},
        {"-Vector3.new(1, 0, 0)", "(-1.00, 0.00, 0.00)"},
        {"Vector3.Cross(Vector3.up, Vector3.forward)", "(1.00, 0.00, 0.00)"},
        {"Vector2.new(3, 4).magnitude", "5.0"},
        {"Quaternion.Euler(0, 90, 0) * Vector3.forward", "(1.00, 0.00, 0.00)"},
        {"Color.new(1, 0.5, 0) * 0.5", "RGBA(0.500, 0.250, 0.000, 0.500)"},
        {"Color.new(1, 1, 1).a", "1.0"},
        {"Quaternion.identity", "(0.00000, 0.00000, 0.00000, 1.00000)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(std::string("return tostring(") + c.expr + ")").AsString(), c.text) << c.expr;
    // __mul has several overloads, so the error says that none fits instead of naming one expected
    // type.
    EXPECT_NE(ErrorOf("return Vector3.new(1, 2, 3) * 'x'").find("no overload of 'Vector3.__mul'"), std::string::npos);
    EXPECT_NE(ErrorOf("Probe.Vec(Vector2.new())").find("Vector3 expected, got Vector2"), std::string::npos);
    EXPECT_NE(ErrorOf("local v = Vector3.new(); v.w = 1").find("Vector3 has no member 'w'"), std::string::npos);
    // The chunk sets the global v and returns its name, which then serves as the key for Get.
    Vector3 back = vm().Global().Get<Vector3>(Run("v = Vector3.new(4, 5, 6); return 'v'"));
    EXPECT_EQ(back, Vector3(4, 5, 6));
}

TEST_F(LuaMarshalTest, OutParametersComeBackAsExtraResults) {
    // 17 / 5 gives 3 with remainder 2: the return value comes first and the out parameter follows.
    std::vector<LuaValue> r = vm().DoString("return Probe.Divide(17, 5)");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AsInteger(), 3);
    EXPECT_EQ(r[1].AsInteger(), 2);
    r = vm().DoString("return Probe.Split('hello')");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AsString(), "h");
    EXPECT_EQ(r[1].AsString(), "ello");
    // A tuple is spread into separate results and does not arrive as a table.
    r = vm().DoString("return Probe.Pair(4)");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].AsString(), "second");
}

// A raw pointer and a handle to the same object must give the same userdata. Otherwise == would be
// unreliable in scripts, and an object used as a table key could not be found again.
TEST_F(LuaMarshalTest, EngineObjectsPushOneUserdataPerObject) {
    SceneObject* player = SceneObject::Create("Player");
    ASSERT_TRUE(vm().Class<SceneObject>("SceneObject").ReadOnly("name", &SceneObject::Name).Commit());
    LuaTableRef g = vm().Global();
    g.Set("a", player);
    g.Set("b", engine::Handle<SceneObject>(player));
    EXPECT_TRUE(Run("return rawequal(a, b)").AsBool());
    // Table keys are compared raw, without __eq, so the lookup succeeds only if a and b are the
    // very same userdata.
    EXPECT_EQ(Run("local t = {[a] = 'found'}; return t[b]").AsString(), "found");
    EXPECT_EQ(Run("return tostring(a)").AsString(), "SceneObject: Player");
    EXPECT_EQ(g.Get<SceneObject*>("a"), player);
    EXPECT_EQ(g.Get<engine::Handle<SceneObject>>("b").Get(), player);
    // A dead handle pushes nil.
    engine::Handle<SceneObject> dead = SceneObject::Create("Gone");
    // The handle outlives its object. Pushing it has to notice this and give nil, so a script can
    // test it with a plain nil check.
    engine::Object::DestroyImmediate(dead.Get());
    g.Set("c", dead);
    EXPECT_TRUE(Run("return c == nil").AsBool());
}

TEST_F(LuaMarshalTest, SharedObjectsPushOneUserdataPerObject) {
    auto token = std::make_shared<Token>(Token{5});
    auto other = std::make_shared<Token>(Token{6});
    LuaTableRef g = vm().Global();
    g.Set("a", token);
    g.Set("b", token);
    g.Set("c", other);
    // A weak pointer to a live object joins the same identity as the shared ones.
    g.Set("w", std::weak_ptr<Token>(token));
    EXPECT_TRUE(Run("return rawequal(a, b) and rawequal(a, w)").AsBool());
    EXPECT_FALSE(Run("return a == c").AsBool());
    // The userdata refers to the shared object and not to a copy, so the write shows on the C++
    // side.
    Run("a.id = 50");
    EXPECT_EQ(token->id, 50);
    EXPECT_EQ(g.Get<std::shared_ptr<Token>>("b"), token);
    // A copy is a fresh object each time.
    EXPECT_FALSE(Run("return rawequal(Probe.Token(1), Probe.Token(1))").AsBool());
    // The returned Token is a temporary in C++, so the userdata needs a value of its own to read
    // the id from.
    EXPECT_EQ(Run("return Probe.Token(3).id").AsInteger(), 3);
    EXPECT_NE(ErrorOf("local x = Probe.Token(1); return x.nope").find("Token has no member 'nope'"),
              std::string::npos);
}

TEST_F(LuaMarshalTest, CallbacksFromInsideACoroutine) {
    // In the first resume the callback returns 2 and the yield happens after Apply has finished,
    // which is allowed. In the second the callback yields while Apply is still on the C++ stack;
    // Lua cannot suspend that frame, so it raises an error and the coroutine ends.
    std::vector<LuaValue> r = vm().DoString(R"(
        local co = coroutine.create(function()
            local a = Probe.Apply(function(x) return x + 1 end, 1)
            coroutine.yield(a)
            return Probe.Apply(function(x) coroutine.yield(x) return x end, 5)
        end)
        local _, first = coroutine.resume(co)
        local ok, err = coroutine.resume(co)
        return first, ok, err)");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].AsInteger(), 2);
    EXPECT_FALSE(r[1].AsBool());  // a yield cannot cross the native call
    EXPECT_NE(r[2].AsString().find("attempt to yield across a C-call boundary"), std::string::npos) << r[2].AsString();
}

TEST_F(LuaMarshalTest, AMemberAtOffsetZeroIsNotMistakenForItsOwner) {
    // inner is the first member, so it has the same address as the Outer that contains it.
    struct Outer {
        Token inner;
        int other = 8;
    };
    ASSERT_TRUE(vm().Class<Outer>("Outer").Field("other", &Outer::other).Commit());
    auto outer = std::make_shared<Outer>();
    outer->inner.id = 3;
    LuaTableRef g = vm().Global();
    g.Set("o", outer);
    // The aliasing constructor shares ownership of outer but points at inner, so o and i have
    // equal addresses and different types. Telling userdata apart by address alone would return
    // the Outer for i, which has no id. With both correct the sum is 3 + 8 = 11.
    g.Set("i", std::shared_ptr<Token>(outer, &outer->inner));
    EXPECT_EQ(Run("return i.id + o.other").AsInteger(), 11);
    // Pushing the Token in between must not displace the userdata already known for outer.
    g.Set("o2", outer);
    EXPECT_TRUE(Run("return rawequal(o, o2)").AsBool());
}

TEST_F(LuaMarshalTest, FunctionsBecomeTypedCallbacks) {
    EXPECT_EQ(Run("return Probe.Apply(function(x) return x * 3 end, 5)").AsInteger(), 15);
    // A Lua error in the callback reaches the script with the same message.
    EXPECT_EQ(Run("local ok, e = pcall(Probe.Apply, function() error('inside', 0) end, 1); return e").AsString(),
              "inside");
    // A result that does not fit the callback's type.
    EXPECT_NE(ErrorOf("Probe.Apply(function() return 'x' end, 1)").find("integer expected, got string"),
              std::string::npos);
    // A callback made from a Lua function goes back as the same function.
    EXPECT_TRUE(Run("local f = function(x) return x end; return rawequal(Probe.Keep(f), f)").AsBool());
    // Nil becomes an empty std::function, and an empty one goes back as nil.
    EXPECT_TRUE(Run("return Probe.Keep(nil) == nil").AsBool());
    // A native function becomes a Lua function.
    EXPECT_EQ(Run("local add = Probe.Adder(10); return add(5)").AsInteger(), 15);
    // A function returned from C++ was never registered under a name, so its argument errors use a
    // general one.
    EXPECT_NE(ErrorOf("Probe.Adder(1)('x')").find("bad argument #1 to 'native function' (integer expected"),
              std::string::npos);

    LuaFunctionRef f = Run("return function(a, b) return a .. b, #a end").AsFunction();
    // The signature asks for one result, so the second one returned, #a, is dropped and
    // typed("ab", "cd") gives "abcd".
    std::function<std::string(std::string, std::string)> typed = f.As<std::string(std::string, std::string)>();
    EXPECT_EQ(typed("ab", "cd"), "abcd");
    // The first result is the string "ab", which does not convert to int. The failed conversion
    // surfaces as LuaCastError, while an error raised inside the function surfaces as LuaError.
    EXPECT_THROW(f.Invoke<int>("a", "b"), engine::LuaCastError);
    LuaFunctionRef raising = Run("return function() error('cb failed') end").AsFunction();
    EXPECT_THROW(raising.Call(), LuaError);
}

}  // namespace
