// Writing: exact texts, number and string forms, and round trips through the reader.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/core/Log.h"
#include "engine/json/Reader.h"
#include "engine/json/Writer.h"
#include "TestRecords.h"

namespace {

using namespace JsonTest;
using engine::json::Read;
using engine::json::Write;

TEST(JsonWriter, UpdateLogCompact) {
    UpdateLogData data{"1.0.0", "1.0.1", "x", 1};
    // The text has no spaces or line breaks by default, and members come in the order ZAN_RECORD
    // lists them.
    EXPECT_EQ(Write(data), R"({"app_version":"1.0.0","to_version":"1.0.1","source":"x","result":1})");
}

TEST(JsonWriter, VersionIndexIndentedByTwoSpaces) {
    VersionIndex index;
    // The first size is the largest unsigned 64-bit value. A signed integer or a double could not
    // hold it exactly, so the text and the read back below show that it stays unsigned both ways.
    index.files.push_back({"a/b.bundle", "da39a3ee5e6b4b0d3255bfef95601890afd80709", 18446744073709551615u, true});
    index.files.push_back({"c.bundle", "", 0, false});
    index.version = "1.0.1";
    index.downloadpath = "http://127.0.0.1/res/";
    const char* want = R"({
  "files": [
    {
      "fileName": "a/b.bundle",
      "sha1": "da39a3ee5e6b4b0d3255bfef95601890afd80709",
      "size": 18446744073709551615,
      "preload": true
    },
    {
      "fileName": "c.bundle",
      "sha1": "",
      "size": 0,
      "preload": false
    }
  ],
  "version": "1.0.1",
  "downloadpath": "http://127.0.0.1/res/"
})";
    EXPECT_EQ(Write(index, {.indent = true}), want);

    VersionIndex back;
    ASSERT_TRUE(Read(want, back));
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].size, UINT64_MAX);
    EXPECT_TRUE(back.files[0].preload);
    EXPECT_EQ(back.downloadpath, index.downloadpath);
}

TEST(JsonWriter, EmptyContainersAndNestingIndented) {
    PlayerInfo p;
    // id belongs to the base record InfoData, and base members are written before the derived
    // ones.
    p.id = 3;
    // An empty array stays on its line as [], while a filled one puts its elements on lines of
    // their own, one step deeper.
    p.grid = {{}, {1}};
    // A default Tree would be written as null, so an object is made here to get {}.
    p.extra = engine::json::Tree::MakeObject();
    const char* want = R"({
  "id": 3,
  "guns": [],
  "flags": [],
  "grid": [
    [],
    [
      1
    ]
  ],
  "extra": {},
  "spawn": null
})";
    EXPECT_EQ(Write(p, {.indent = true}), want);
}

TEST(JsonWriter, NumbersInShortestExactForm) {
    struct Case {
        std::string got;
        std::string want;
    };
    // The type decides the form. A float needs just enough digits to read back as the same float,
    // so a third is 0.33333334. A whole float loses its fraction (3), but negative zero keeps one
    // so that its sign survives. NaN and infinity have no JSON form and become null. Enumerations
    // go out as numbers, even -3, which no enumerator has.
    const Case cases[] = {
        {Write(0.1f), "0.1"},
        {Write(1.0f / 3.0f), "0.33333334"},
        {Write(3.0f), "3"},
        {Write(-0.0f), "-0.0"},
        {Write(1e10f), "1e+10"},
        {Write(std::numeric_limits<float>::max()), "3.4028235e+38"},
        {Write(std::numeric_limits<float>::denorm_min()), "1e-45"},
        {Write(std::nanf("")), "null"},
        {Write(-std::numeric_limits<float>::infinity()), "null"},
        {Write(0.1), "0.1"},
        {Write(1e300), "1e+300"},
        {Write(std::int64_t{INT64_MIN}), "-9223372036854775808"},
        {Write(std::uint64_t{UINT64_MAX}), "18446744073709551615"},
        {Write(std::uint32_t{UINT32_MAX}), "4294967295"},
        {Write(EGunType::Heavy), "5"},
        {Write(static_cast<EGunType>(-3)), "-3"},
        {Write(Blue), "3"},
        {Write(std::vector<bool>{true, false}), "[true,false]"},
        {Write(std::vector<std::string>{}), "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(JsonWriter, StringsAreRawUtf8WithMinimalEscapes) {
    std::string s = "a\"b\\c/d\n\t\r\b\f\x01\x1f\x7f é 名 😀";
    EXPECT_EQ(Write(s), "\"a\\\"b\\\\c/d\\n\\t\\r\\b\\f\\u0001\\u001f\x7f é 名 😀\"");
    std::string back;
    ASSERT_TRUE(Read(Write(s), back));
    EXPECT_EQ(back, s);
}

TEST(JsonWriter, InvalidUtf8IsReplacedAndReported) {
    engine::LogCapture capture;
    // C3 opens a two-byte sequence that the parenthesis does not continue, so it becomes one
    // U+FFFD and the parenthesis stays. ED A0 80 encodes a surrogate, which UTF-8 forbids, and
    // gives three, one for each byte.
    std::string bad = "x\xC3(\xED\xA0\x80y";
    std::string text = Write(bad);
    EXPECT_EQ(text, "\"x\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy\"");
    EXPECT_TRUE(capture.Contains("invalid UTF-8", engine::LogLevel::Warning));
    std::string back;
    EXPECT_TRUE(Read(text, back));  // the output is always valid
}

TEST(JsonWriter, OmitNullsLeavesOutNullPointersAndTrees) {
    // A new PlayerInfo has a null tree and an empty pointer. Empty arrays are not nulls, so
    // omitNulls keeps them.
    PlayerInfo p;
    EXPECT_EQ(Write(p), R"({"id":0,"guns":[],"flags":[],"grid":[],"extra":null,"spawn":null})");
    EXPECT_EQ(Write(p, {.omitNulls = true}), R"({"id":0,"guns":[],"flags":[],"grid":[]})");
    p.spawn = std::make_shared<Vec3>(Vec3{1, 2, 3});
    EXPECT_EQ(Write(p, {.omitNulls = true}), R"({"id":0,"guns":[],"flags":[],"grid":[],"spawn":{"x":1,"y":2,"z":3}})");
}

TEST(JsonWriter, RecordsRoundTrip) {
    // The first record keeps its defaults and the second changes them. Since ids starts as {7},
    // reading has to replace the list instead of adding to it, or neither record would compare
    // equal.
    std::vector<GunInfo> guns(2);
    GunInfo& g = guns[1];
    g.id = 77;
    g.name = "名字 \"quoted\"";
    g.damage = 0.3f;
    g.range = 1.0 / 3.0;
    g.automatic = true;
    g.ammo = UINT32_MAX;
    g.big = INT64_MIN;
    g.size = UINT64_MAX - 1;
    g.ids = {-1, 0, INT32_MAX};
    g.tags = {"", "a"};
    // No enumerator has the value 42, so the number itself must survive the trip.
    g.type = static_cast<EGunType>(42);
    g.quality = Blue;
    g.offset = {1.5f, -0.0f, 1e-30f};
    g.Level = 9;
    g.class_ = -4;

    for (bool indent : {false, true}) {
        std::string text = Write(guns, {.indent = indent});
        std::vector<GunInfo> back;
        ASSERT_TRUE(Read(text, back)) << text;
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], GunInfo{});
        EXPECT_EQ(back[1], g);
        // Equality treats -0.0 and 0.0 as the same, so the sign is checked separately.
        EXPECT_TRUE(std::signbit(back[1].offset.y));
        EXPECT_EQ(Write(back, {.indent = indent}), text);
    }
}

TEST(JsonWriter, EveryFloatAndDoubleRoundTripsExactly) {
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<float> floats;
    std::vector<double> doubles;
    while (floats.size() < 5000) {
        // Random bit patterns reach very small and very large values that a uniform range would
        // hardly hit. NaN and infinity are dropped because they would be written as null.
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) floats.push_back(f);
    }
    while (doubles.size() < 5000) {
        std::uint64_t bits = (static_cast<std::uint64_t>(rng()) << 32) | rng();
        double d = std::bit_cast<double>(bits);
        if (std::isfinite(d)) doubles.push_back(d);
    }
    std::vector<float> floatsBack;
    std::vector<double> doublesBack;
    ASSERT_TRUE(Read(Write(floats), floatsBack));
    ASSERT_TRUE(Read(Write(doubles), doublesBack));
    ASSERT_EQ(floatsBack.size(), floats.size());
    ASSERT_EQ(doublesBack.size(), doubles.size());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Comparing bits also tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(floatsBack[i]), std::bit_cast<std::uint32_t>(floats[i])) << floats[i];
    }
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(doublesBack[i]), std::bit_cast<std::uint64_t>(doubles[i]))
            << doubles[i];
    }
}

}  // namespace
