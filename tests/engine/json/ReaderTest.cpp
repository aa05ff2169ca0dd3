// Reading documents into the record family: binding rules, numbers, enumerations,
// nesting, encodings and error paths.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/json/Reader.h"
#include "TestRecords.h"

namespace {

using namespace JsonTest;
using engine::json::Read;
using engine::json::Status;

// One document and the check to run on the record read from it. The name becomes part of the
// test's name, so it must be unique in the table and consist of letters and digits.
struct GunCase {
    const char* name;
    std::string json;  // one GunInfo object
    std::function<void(const GunInfo&)> check;
};

class GunDocuments : public ::testing::TestWithParam<GunCase> {};

// Each case reads into a fresh GunInfo, so a member the document leaves out shows its default. The
// assertion stops the test before the check looks at a record from a failed read.
TEST_P(GunDocuments, Bind) {
    const GunCase& c = GetParam();
    GunInfo gun;
    Status s = Read(c.json, gun);
    ASSERT_TRUE(s) << s.ToString();
    c.check(gun);
}

const GunCase kGunCases[] = {
    {"MissingMembersKeepDefaults", "{}",
     [](const GunInfo& g) { EXPECT_EQ(g, GunInfo{}); }},
    {"LetterCaseIgnored", R"({"ID":3,"Name":"rifle","level":4,"DAMAGE":2.5,"class":6})",
     [](const GunInfo& g) {
         // "ID" finds id and "level" finds Level. "class" reaches the member class_, because the
         // table holds a name that C++ does not allow for a member.
         EXPECT_EQ(g.id, 3);
         EXPECT_EQ(g.name, "rifle");
         EXPECT_EQ(g.Level, 4);
         EXPECT_EQ(g.damage, 2.5f);
         EXPECT_EQ(g.class_, 6);
     }},
    {"UnknownMembersSkipped", R"({"unknown":[1,{"deep":null}],"id":1,"also":{"x":"y"}})",
     [](const GunInfo& g) {
         // The id stands between two unknown members with nested values. It is read correctly only
         // if the reader steps over the first value as a whole and resumes right behind it.
         EXPECT_EQ(g.id, 1);
         EXPECT_EQ(g.name, "gun");
     }},
    {"RepeatedMembersLastWins", R"({"id":1,"id":2,"ID":3,"name":"a","name":"b"})",
     [](const GunInfo& g) {
         // "ID" matches the same field as "id", so it counts as a repetition: the field takes 1,
         // then 2, then 3.
         EXPECT_EQ(g.id, 3);
         EXPECT_EQ(g.name, "b");
     }},
    {"NullKeepsDefault", R"({"name":null,"damage":null,"ids":null,"offset":null,"type":null})",
     [](const GunInfo& g) { EXPECT_EQ(g, GunInfo{}); }},
    {"IntegralNumbersFitIntFields", R"({"id":3.0,"ammo":3e2,"Level":-0,"class":-2147483648})",
     [](const GunInfo& g) {
         // What counts is the value, not the spelling: 3.0 is 3 and 3e2 is 300. A real fraction
         // such as 3.5 is an error, as the FractionInInt case shows.
         EXPECT_EQ(g.id, 3);
         EXPECT_EQ(g.ammo, 300u);
         EXPECT_EQ(g.Level, 0);
         EXPECT_EQ(g.class_, INT32_MIN);
     }},
    {"SixtyFourBitIntegersExact", R"({"big":-9223372036854775808,"size":18446744073709551615})",
     [](const GunInfo& g) {
         // Both ends of the 64-bit ranges must arrive exactly. A detour through double would turn
         // 18446744073709551615 into 2^64, which no longer fits the field.
         EXPECT_EQ(g.big, INT64_MIN);
         EXPECT_EQ(g.size, UINT64_MAX);
     }},
    {"Int64Max", R"({"big":9223372036854775807,"size":9007199254740993,"ammo":4294967295})",
     [](const GunInfo& g) {
         EXPECT_EQ(g.big, INT64_MAX);
         EXPECT_EQ(g.size, 9007199254740993u);  // not representable as a double
         EXPECT_EQ(g.ammo, UINT32_MAX);
     }},
    {"FloatsTakeAnyNumber", R"({"damage":0.1,"range":3,"automatic":true})",
     [](const GunInfo& g) {
         // The field holds the float nearest to 0.1, so the comparison needs 0.1f; the double 0.1
         // would not be equal.
         EXPECT_EQ(g.damage, 0.1f);
         EXPECT_EQ(g.range, 3.0);
         EXPECT_TRUE(g.automatic);
     }},
    {"FloatBeyondRangeIsInfinite", R"({"damage":1e39,"range":-1e300})",
     [](const GunInfo& g) {
         // 1e39 exceeds the largest float, about 3.4e38, and becomes infinity instead of an error.
         // Integer fields differ here: a value out of range fails the read.
         EXPECT_TRUE(std::isinf(g.damage));
         EXPECT_EQ(g.range, -1e300);
     }},
    {"EnumByNameInAnyCase", R"({"type":"heavy","quality":"BLUE"})",
     [](const GunInfo& g) {
         EXPECT_EQ(g.type, EGunType::Heavy);
         EXPECT_EQ(g.quality, Blue);
     }},
    {"EnumByNumberKeepsUndeclaredValues", R"({"type":0,"quality":200})",
     [](const GunInfo& g) {
         EXPECT_EQ(g.type, EGunType::Noraml);
         // No name is declared for 200, but the enumeration's underlying type can hold it, so it
         // is kept as a number. 256 is beyond that type and fails in EnumOutOfItsRange.
         EXPECT_EQ(static_cast<int>(g.quality), 200);
     }},
    {"NestedRecordFilledInPlace", R"({"offset":{"x":1,"Y":2.5}})",
     [](const GunInfo& g) { EXPECT_EQ(g.offset, (Vec3{1, 2.5f, 0})); }},
    {"ArraysReplaceDefaults", R"({"ids":[1,2,3],"tags":["a","名字"]})",
     [](const GunInfo& g) {
         // The list is replaced, not extended: the default of ids is {7}, and no 7 remains in
         // front of 1, 2, 3.
         EXPECT_EQ(g.ids, (std::vector<int>{1, 2, 3}));
         EXPECT_EQ(g.tags, (std::vector<std::string>{"a", "名字"}));
     }},
    {"EmptyArrayClears", R"({"ids":[]})", [](const GunInfo& g) { EXPECT_TRUE(g.ids.empty()); }},
    {"StringsRawAndEscaped", R"({"name":"é\u00e9\"\\\n\u4e2d","tags":["\ud83d\ude00"]})",
     [](const GunInfo& g) {
         EXPECT_EQ(g.name, "éé\"\\\n中");
         EXPECT_EQ(g.tags, (std::vector<std::string>{"😀"}));
     }},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF{\"id\":5}", [](const GunInfo& g) { EXPECT_EQ(g.id, 5); }},
    {"TopLevelNullKeepsAll", "null", [](const GunInfo& g) { EXPECT_EQ(g, GunInfo{}); }},
};

INSTANTIATE_TEST_SUITE_P(Json, GunDocuments, ::testing::ValuesIn(kGunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A document that must fail, with the expected place and a piece of the message. The json member
// is a std::string with its own length because one case contains a zero byte.
struct ErrorCase {
    const char* name;
    std::string json;  // a list of PlayerInfo
    std::string path;
    std::string message;  // a part of the message
};

class BadDocuments : public ::testing::TestWithParam<ErrorCase> {};

// The path is compared exactly but the message only in part, so wording around the expected piece
// can change without touching the table.
TEST_P(BadDocuments, FailWithPathAndMessage) {
    const ErrorCase& c = GetParam();
    std::vector<PlayerInfo> players;
    Status s = Read(c.json, players);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.path, c.path) << s.ToString();
    EXPECT_NE(s.message.find(c.message), std::string::npos) << s.ToString();
}

// Errors in binding carry the path of the value: in [{},{"guns":[{"ammo":-1}]}] that is
// [1].guns[0].ammo. Errors in the JSON text itself have an empty path, and so does a wrong type at
// the top level. SecondLine expects the position where the second object starts, since that is
// where the missing comma shows. NulByte gives its length, 10 + 1 + 2 = 13, because a plain
// literal would end at the zero byte and leave a valid document.
const ErrorCase kErrorCases[] = {
    {"FractionInInt", R"([{"id":3.5}])", "[0].id", "expected an integer"},
    {"Int32Overflow", R"([{"id":2147483648}])", "[0].id", "out of range for int32"},
    {"NegativeUnsigned", R"([{},{"guns":[{"ammo":-1}]}])", "[1].guns[0].ammo", "out of range for uint32"},
    {"UInt64Overflow", R"([{"guns":[{"size":18446744073709551616}]}])", "[0].guns[0].size", "out of range"},
    {"Int64Overflow", R"([{"guns":[{"big":9223372036854775808}]}])", "[0].guns[0].big", "out of range"},
    {"StringInFloat", R"([{},{},{},{"guns":[{},{"damage":"x"}]}])", "[3].guns[1].damage", "expected a number"},
    {"NumberInBool", R"([{"flags":[true,1]}])", "[0].flags[1]", "expected a boolean"},
    {"StringInBool", R"([{"guns":[{"automatic":"true"}]}])", "[0].guns[0].automatic", "expected a boolean"},
    {"NumberInString", R"([{"guns":[{"name":5}]}])", "[0].guns[0].name", "expected a string"},
    {"UnknownEnumName", R"([{"guns":[{"type":"Slow"}]}])", "[0].guns[0].type", "\"Slow\" is not a name of EGunType"},
    {"FractionInEnum", R"([{"guns":[{"type":1.5}]}])", "[0].guns[0].type", "expected an integer"},
    {"EnumOutOfItsRange", R"([{"guns":[{"quality":256}]}])", "[0].guns[0].quality", "out of range"},
    {"ScalarForRecord", R"([{"guns":[{"offset":[1,2,3]}]}])", "[0].guns[0].offset", "expected an object"},
    {"ScalarForArray", R"([{"guns":{"id":1}}])", "[0].guns", "expected an array"},
    {"NestedArrayElement", R"([{"grid":[[1],[2,"x"]]}])", "[0].grid[1][1]", "expected an integer"},
    {"OptionalRecordNotObject", R"([{"spawn":3}])", "[0].spawn", "expected an object"},
    {"ObjectAtTopLevel", R"({"id":1})", "", "expected an array"},
    {"TrailingComma", R"([{"id":1},])", "", "invalid JSON at line 1"},
    {"Comment", "[{\"id\":1} // note\n]", "", "invalid JSON"},
    {"NotANumber", R"([{"id":NaN}])", "", "invalid JSON"},
    {"LeadingZero", R"([{"id":01}])", "", "invalid JSON"},
    {"SingleQuotes", R"([{'id':1}])", "", "invalid JSON"},
    {"TrailingText", R"([{"id":1}] x)", "", "invalid JSON"},
    {"Empty", "", "", "invalid JSON"},
    {"SecondLine", "[\n{\"id\":1}\n{\"id\":2}]", "", "line 3, column 1"},
    {"InvalidUtf8", "[{\"extra\":\"\xC3\x28\"}]", "", "invalid JSON"},
    {"OverlongUtf8", "[{\"extra\":\"\xC0\xAF\"}]", "", "invalid JSON"},
    {"SurrogateUtf8", "[{\"extra\":\"\xED\xA0\x80\"}]", "", "invalid JSON"},
    {"TruncatedUtf8", "[{\"extra\":\"\xE4\xB8\"}]", "", "invalid JSON"},
    {"Utf8OutsideString", "[{\"id\":1}\xC3\xA9]", "", "invalid JSON"},
    {"LoneSurrogateEscape", R"([{"extra":"\ud800"}])", "", "invalid JSON"},
    {"NulByte", std::string("[{\"id\":1}]\0[]", 13), "", "NUL"},
};

INSTANTIATE_TEST_SUITE_P(Json, BadDocuments, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One document goes through the composite field kinds of PlayerInfo together. The second player
// gives only an id, which shows what the other fields hold when they are absent.
TEST(JsonReader, ListOfRecordsWithNestingTreeAndOptionalRecord) {
    const char* text = R"([
      {"id":1,"guns":[{"id":10,"name":"a"},{"id":11,"type":"Noraml","ids":[4]}],
       "flags":[true,false,null,true],"grid":[[1,2],[],[3]],
       "extra":{"list":[1,2.5,"s",null,{"k":true}],"n":-7},"spawn":{"y":2}},
      {"id":2}
    ])";
    std::vector<PlayerInfo> players;
    Status s = Read(text, players);
    ASSERT_TRUE(s) << s.ToString();
    ASSERT_EQ(players.size(), 2u);
    const PlayerInfo& p = players[0];
    ASSERT_EQ(p.guns.size(), 2u);
    EXPECT_EQ(p.guns[0].name, "a");
    EXPECT_EQ(p.guns[0].ids, std::vector<int>{7});  // the element's own default
    EXPECT_EQ(p.guns[1].type, EGunType::Noraml);
    EXPECT_EQ(p.guns[1].ids, std::vector<int>{4});
    // A null element keeps its place in the list and takes the element type's default, false, just
    // as a null member keeps its field's default.
    EXPECT_EQ(p.flags, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(p.grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
    // The tree field takes any JSON value without a declared shape, so its elements may differ in
    // kind.
    ASSERT_TRUE(p.extra.IsObject());
    EXPECT_EQ(p.extra.Find("n")->AsInt64(), -7);
    // This refers to the tree inside players[0], so it is valid only while the list of players
    // stays unchanged.
    const engine::json::Tree& list = *p.extra.Find("list");
    ASSERT_EQ(list.Size(), 5u);
    EXPECT_EQ(list[1].AsDouble(), 2.5);
    EXPECT_EQ(list[2].AsString(), "s");
    EXPECT_TRUE(list[3].IsNull());
    EXPECT_TRUE(list[4].Find("k")->AsBool());
    ASSERT_NE(p.spawn, nullptr);
    // The object in the document creates the record. Only y is given, so x and z keep their
    // default of 0.
    EXPECT_EQ(*p.spawn, (Vec3{0, 2, 0}));
    EXPECT_EQ(players[1].id, 2);
    // Without a "spawn" member no record is created and the pointer stays null, so absent and
    // all-default can be told apart.
    EXPECT_EQ(players[1].spawn, nullptr);
    EXPECT_TRUE(players[1].extra.IsNull());
}

TEST(JsonReader, ExactFieldNameWinsOverCaseInsensitiveOne) {
    struct Case {
        const char* json;
        int value, Value, other;
    };
    // "VALUE" equals neither field exactly and goes to the first one declared, value. In the last
    // case "Value" comes first in the text, yet each member still reaches its exact match.
    const Case cases[] = {
        {R"({"value":1})", 1, 0, 0},
        {R"({"Value":2})", 0, 2, 0},
        {R"({"VALUE":3})", 3, 0, 0},
        {R"({"Value":2,"value":1,"OTHER":5})", 1, 2, 5},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that no value is carried over from the one before.
        Cased r;
        ASSERT_TRUE(Read(c.json, r)) << c.json;
        EXPECT_EQ(r.value, c.value) << c.json;
        EXPECT_EQ(r.Value, c.Value) << c.json;
        EXPECT_EQ(r.other, c.other) << c.json;
    }
}

TEST(JsonReader, TopLevelScalarsAndGlobalNamespaceTypes) {
    GlobalMode mode = ModeOff;
    // The quotes belong to the JSON: the document is a single string, matched to the enumeration's
    // name regardless of case.
    ASSERT_TRUE(Read(R"("modeon")", mode));
    EXPECT_EQ(mode, ModeOn);

    GlobalRecord r;
    // Names and numbers can be mixed in one list of an enumeration; 1 is ModeOn and 0 is ModeOff.
    ASSERT_TRUE(Read(R"({"mode":0,"modes":["ModeOn",0,1]})", r));
    EXPECT_EQ(r.mode, ModeOff);
    EXPECT_EQ(r.modes, (std::vector<GlobalMode>{ModeOn, ModeOff, ModeOn}));
    // Without a fixed underlying type the enumeration can hold only what its declared
    // values' bits can: a larger number would be undefined, so it is an error.
    Status s = Read(R"({"modes":[1,2]})", r);
    EXPECT_FALSE(s);
    // The declared values 0 and 1 need one bit, so 1 is accepted and 2 is refused. The path points
    // to the second element.
    EXPECT_EQ(s.path, "modes[1]");

    std::vector<std::uint64_t> sizes;
    ASSERT_TRUE(Read("[0, 18446744073709551615, 1e3]", sizes));
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{0, UINT64_MAX, 1000}));
}

TEST(JsonReader, DeepNestingIsRefusedNotFatal) {
    // The brackets are balanced, so the document is well formed and only its depth can be the
    // reason for refusing it. It must come back as a failed status instead of using up the stack.
    std::string deep(100000, '[');
    engine::json::Tree tree;
    Status s = engine::json::Parse(deep + std::string(100000, ']'), tree);
    EXPECT_FALSE(s);
    PlayerInfo p;
    // 600 levels inside a tree field are too many as well. The path stops at the field and does
    // not list the levels inside the tree.
    s = Read("{\"extra\":" + std::string(600, '[') + std::string(600, ']') + "}", p);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.path, "extra");
}

TEST(JsonReader, LongDecimalsWithTinyExponentsReadAsNumbers) {
    // Many digits and an exponent far below the smallest double: read as (nearly) zero,
    // never out of bounds.
    const std::string zeros(400, '0');
    // The first number lies below the smallest double, about 4.9e-324, and the middle two are
    // smaller still.
    std::vector<double> values;
    ASSERT_TRUE(Read("[1.6666666666666666666e-330, 0." + zeros + "17, 1." + std::string(140, '6') + "e-400, 2.5]",
                     values));
    ASSERT_EQ(values.size(), 4u);
    // Only a bound is checked here, so a result that is tiny rather than exactly zero is accepted
    // too.
    EXPECT_LT(values[0], 1e-300);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 0.0);
    // An ordinary number follows the long ones to show that reading goes on at the right
    // character.
    EXPECT_EQ(values[3], 2.5);
}

}  // namespace
