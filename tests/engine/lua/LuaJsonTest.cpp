// The scripts' "rapidjson" module: round trips, kinds kept, encode and decode errors.

#include "LuaTestSupport.h"

namespace {

class LuaJsonTest : public luatest::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        Run("json = require 'rapidjson'");
    }
    // The text is pasted into a chunk as source, so it must be valid as call arguments and
    // backslashes need escaping once for C++ and once for Lua.
    std::string Encode(const std::string& luaExpr) { return Run("return json.encode(" + luaExpr + ")").AsString(); }
};

// Each text is decoded and encoded again. Where the output differs from the input, the row gives
// the normal form: sorted keys, no spaces, UTF-8 in place of escapes, and floats rewritten. Empty
// lists and empty maps must stay distinct, although both are empty tables in Lua.
TEST_F(LuaJsonTest, RoundTrips) {
    struct Case {
        const char* text;
        const char* encoded;  // null: the same text
    };
    const Case cases[] = {
        {R"({"a":1,"b":[1,2,3]})", nullptr},
        {R"({"b":1,"a":{"d":true,"c":false}})", R"({"a":{"c":false,"d":true},"b":1})"},  // keys sorted
        {"[]", nullptr},
        {"{}", nullptr},
        {R"({"list":[],"map":{}})", nullptr},
        {"[1,null,3]", nullptr},
        {"null", nullptr},
        {R"("text")", nullptr},
        {"9223372036854775807", nullptr},
        {"-9223372036854775808", nullptr},
        {"18446744073709551615", "18446744073709551616.0"},  // beyond int64: a float
        {"0.1", nullptr},
        {"1.0", nullptr},
        {"-0.5", nullptr},
        {"1e300", "1e+300"},
        {"2.5e-3", "0.0025"},
        {R"("caf\u00e9 \ud83d\ude00")", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {R"("tab\tquote\"back\\slash\u0000nul")", R"("tab\tquote\"back\\slash\u0000nul")"},
        {R"({"nested":{"deep":[{"x":[[]]},{"y":{}}]}})", nullptr},
        {" [ 1 , 2 ] ", "[1,2]"},
    };
    for (const Case& c : cases) {
        // The text goes in as a global instead of being pasted into the chunk, so Lua's own escape
        // rules do not touch its backslashes.
        vm().Global().Set("text", std::string(c.text));
        const std::string out = Run("return json.encode(json.decode(text))").AsString();
        // For example, 18446744073709551615 is above the int64 maximum, so it becomes the nearest
        // double, 2^64, and prints as 18446744073709551616.0. The largest int64,
        // 9223372036854775807, stays an integer and keeps all its digits.
        EXPECT_EQ(out, c.encoded ? c.encoded : c.text) << c.text;
    }
}

// A JSON null becomes the json.null userdata and not nil, because a nil element would leave a hole
// in the array. When a key is repeated the last value wins. The escaped NUL counts as one
// character, so that string has length 2.
TEST_F(LuaJsonTest, DecodedValues) {
    struct Case {
        const char* expr;
        const char* result;
    };
    const Case cases[] = {
        {"math.type(json.decode('[5]')[1])", "integer"},
        {"math.type(json.decode('5.0'))", "float"},
        {"json.decode('9223372036854775807') == math.maxinteger", "true"},
        {"json.decode('null') == json.null", "true"},
        {"json.decode('[null]')[1] == json.null", "true"},
        {"type(json.null)", "userdata"},
        {"json.decode('{\"a\":{\"b\":[10,20]}}').a.b[2]", "20"},
        {"#json.decode('\"\\\\u0000x\"')", "2"},
        {"json.decode('true')", "true"},
        {"json.decode('{\"k\":1,\"k\":2}').k", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(std::string("return tostring(") + c.expr + ")").AsString(), c.result) << c.expr;
}

// A plain empty table encodes as an object; json.array or a decoded "[]" marks it as an array.
// Keys come out sorted, so the text does not depend on Lua's table order. A float keeps its ".0",
// so 3.0 does not turn into an integer when read back.
TEST_F(LuaJsonTest, EncodingOfLuaValues) {
    struct Case {
        const char* lua;
        const char* json;
    };
    const Case cases[] = {
        {"{}", "{}"},
        {"json.array({})", "[]"},
        {"json.object({})", "{}"},
        {"{1, 2, 3}", "[1,2,3]"},
        {"{z = 1, a = 'x', m = {true}}", R"({"a":"x","m":[true],"z":1})"},
        {"{1, json.null, 3}", "[1,null,3]"},
        {"math.maxinteger", "9223372036854775807"},
        {"math.mininteger", "-9223372036854775808"},
        {"0.1", "0.1"},
        {"3.0", "3.0"},
        {"-0.0", "-0.0"},
        {"1/3", "0.3333333333333333"},
        {"'a\\0b'", R"("a\u0000b")"},
        {"'\\xC3\\xA9'", "\"\xC3\xA9\""},
        {"nil", "null"},
        {"json.null", "null"},
        {"json.array({[1] = 'a', [2] = 'b'})", R"(["a","b"])"},
        {"json.object({name = 'n'})", R"({"name":"n"})"},
        {"json.decode('[]')", "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.lua), c.json) << c.lua;
    // The mark is put on the table passed in and the same table is returned, so references held
    // elsewhere see it as well.
    EXPECT_TRUE(Run("local t = {}; return rawequal(json.array(t), t)").AsBool());
    EXPECT_EQ(Run("return json.encode({a = {1, 2}, b = 'x'}, {pretty = true})").AsString(),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": \"x\"\n}");
}

TEST_F(LuaJsonTest, EncodeErrors) {
    // The outer table counts as a level: 128 steps build 129 levels, one too many, while 127 steps
    // build exactly the 128 that are allowed.
    Run(R"(
        cyclic = {}; cyclic.self = cyclic
        deep = {}; local t = deep; for i = 1, 128 do t[1] = {}; t = t[1] end
        okDeep = {}; t = okDeep; for i = 1, 127 do t[1] = {}; t = t[1] end
    )");
    struct Case {
        const char* lua;
        const char* message;
    };
    // Array keys start at 1, so index 0 is reported as a plain number key. The bytes C0 80 are an
    // overlong form of NUL, which UTF-8 forbids. Bad values are also found below the top level, as
    // in {x = -math.huge}.
    const Case cases[] = {
        {"0/0", "cannot encode NaN or infinity"},
        {"math.huge", "cannot encode NaN or infinity"},
        {"{x = -math.huge}", "cannot encode NaN or infinity"},
        {"{1, a = 2}", "cannot encode a table with mixed keys"},
        {"{[1] = 1, [3] = 3}", "cannot encode an array with holes"},
        {"{[1.5] = 1}", "cannot encode a table with a number key"},
        {"{[true] = 1}", "cannot encode a table with a boolean key"},
        {"{[0] = 'zero'}", "cannot encode a table with a number key"},
        {"{f = print}", "cannot encode a function"},
        {"{v = Vector3.new()}", "cannot encode a userdata"},
        {"coroutine.create(print)", "cannot encode a thread"},
        {"cyclic", "cannot encode a table that contains itself"},
        {"deep", "nesting deeper than 128"},
        {"'\\xff'", "cannot encode a string that is not UTF-8"},
        {"{['\\xC0\\x80'] = 1}", "cannot encode a key that is not UTF-8"},
        {"json.array({a = 1})", "cannot encode an array with string keys"},
        {"json.object({1})", "cannot encode an object with integer keys"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(std::string("json.encode(") + c.lua + ")");
        EXPECT_NE(message.find(c.message), std::string::npos) << c.lua << " -> " << message;
        // The prefix is the module's own name, even though the script reaches it through a global
        // called json.
        EXPECT_NE(message.find("rapidjson.encode: "), std::string::npos) << message;
    }
    // The text is 127 opening brackets, a "{}" for the empty innermost table, and 127 closing
    // brackets: 256 characters for 128 levels.
    EXPECT_EQ(Encode("okDeep").size(), 128u * 2);
    // Shared (not cyclic) tables are fine.
    EXPECT_EQ(Encode("(function() local s = {1}; return {s, s} end)()"), "[[1],[1]]");
}

// Unlike encode, decode reports bad input as nil plus a message, so a script checks the second
// result and needs no pcall.
TEST_F(LuaJsonTest, DecodeErrorsNeverRaise) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Offsets count bytes from 0. In "[1,]" the bracket that stands where a value should be is at
    // 3, and with 129 opening brackets the first one past the limit is at 128.
    const Case cases[] = {
        {"", "offset 0: The document is empty."},
        {"{", "offset 1: Missing a name for object member."},
        {"[1,]", "offset 3: Invalid value."},
        {R"({"a" 1})", "offset 5: Missing a colon after a name of object member."},
        {"nul", "offset 3: Invalid value."},
        {"1 2", "offset 2: The document root must not be followed by other values."},
        {"\"\xff\"", "offset 1: Invalid encoding in string."},
        {"[NaN]", "offset 1: Invalid value."},
        {std::string(129, '[') + std::string(129, ']'), "offset 128: nesting deeper than 128"},
    };
    for (const Case& c : cases) {
        vm().Global().Set("text", c.text);
        // DoString is used because both results are needed, the nil and the message.
        std::vector<engine::LuaValue> r = vm().DoString("return json.decode(text)");
        ASSERT_EQ(r.size(), 2u) << c.text;
        EXPECT_TRUE(r[0].IsNil()) << c.text;
        EXPECT_EQ(r[1].AsString(), c.message) << c.text;
    }
    // Exactly 128 levels are still accepted, the same limit as in encode.
    vm().Global().Set("text", std::string(128, '[') + std::string(128, ']'));
    EXPECT_TRUE(Run("return type(json.decode(text)) == 'table'").AsBool());
    // A wrong argument type also comes back as the second result and is not raised as an argument
    // error.
    EXPECT_EQ(Run("local v, e = json.decode(5); return e").AsString(), "string expected, got number");
}

}  // namespace
