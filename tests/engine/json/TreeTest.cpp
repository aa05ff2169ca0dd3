// Generic trees: parse and write any JSON, and the token-level operations used to build
// converters (value as a tree, object and member tests, tree to record, member first).

#include <gtest/gtest.h>

#include "engine/json/Reader.h"
#include "engine/json/Writer.h"
#include "TestRecords.h"

namespace {

using engine::json::Parse;
using engine::json::Tree;
using engine::json::WriteTree;

TEST(JsonTree, ParsesAndWritesAnyDocument) {
    const char* text =
        R"({"s":"名字","i":-12,"u":18446744073709551615,"big":-9223372036854775808,"d":2.5,"whole":3.0,)"
        R"("t":true,"f":false,"n":null,"a":[1,[2,[]],{}],"o":{"k":"v"}})";
    Tree tree;
    ASSERT_TRUE(Parse(text, tree));
    ASSERT_TRUE(tree.IsObject());
    EXPECT_EQ(tree.Find("s")->AsString(), "名字");
    EXPECT_EQ(tree.Find("i")->AsInt64(), -12);
    EXPECT_EQ(tree.Find("u")->GetKind(), Tree::Kind::UInt);
    EXPECT_EQ(tree.Find("u")->AsUInt64(), UINT64_MAX);
    EXPECT_EQ(tree.Find("big")->AsInt64(), INT64_MIN);
    EXPECT_EQ(tree.Find("whole")->GetKind(), Tree::Kind::Double);
    EXPECT_TRUE(tree.Find("n")->IsNull());
    EXPECT_EQ(tree.Find("a")->Size(), 3u);
    EXPECT_EQ(tree.Find("missing"), nullptr);

    // Integral doubles keep their fraction so they read back as numbers.
    EXPECT_EQ(WriteTree(tree), text);
    Tree again;
    ASSERT_TRUE(Parse(WriteTree(tree, {.indent = true}), again));
    EXPECT_EQ(again, tree);
    EXPECT_EQ(WriteTree(Tree(1.0)), "1.0");
    EXPECT_EQ(WriteTree(Tree(1e21)), "1e+21");
    EXPECT_EQ(WriteTree(Tree(0.1f)), "0.1");

    EXPECT_EQ(WriteTree(*tree.Find("a"), {.indent = true}), "[\n  1,\n  [\n    2,\n    []\n  ],\n  {}\n]");
}

TEST(JsonTree, RepeatedMembersKeepTheFirstPlaceAndTheLastValue) {
    std::string text = R"({"a":1,"b":2,"a":3})";
    Tree tree;
    ASSERT_TRUE(Parse(text, tree));
    EXPECT_EQ(WriteTree(tree), R"({"a":3,"b":2})");

    // Large objects take another path.
    text = "{";
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i % 20) + "\":" + std::to_string(i) + ",";
    text.back() = '}';
    ASSERT_TRUE(Parse(text, tree));
    ASSERT_EQ(tree.Size(), 20u);
    EXPECT_EQ(tree.GetMembers()[0].first, "k0");
    EXPECT_EQ(tree.Find("k0")->AsInt64(), 20);
    EXPECT_EQ(tree.Find("k19")->AsInt64(), 39);
}

TEST(JsonTree, EditingMembersAndElements) {
    Tree t;
    t.Set("b", 2);
    t.Set("c", "x");
    t.Set("b", 5);
    t.InsertFirst("c", Tree::MakeArray());
    t.Find("c")->PushBack(true);
    t.InsertFirst("type", "Name");
    EXPECT_EQ(WriteTree(t), R"({"type":"Name","c":[true],"b":5})");
    EXPECT_TRUE(t.Remove("c"));
    EXPECT_FALSE(t.Remove("c"));
    // The name may come from the member being replaced.
    t.InsertFirst(t.GetMembers()[1].first, 1);
    EXPECT_EQ(WriteTree(t), R"({"b":1,"type":"Name"})");

    Tree scalar("s");
    EXPECT_EQ(scalar.AsInt64(9), 9);
    EXPECT_EQ(scalar.Size(), 0u);
    EXPECT_TRUE(scalar[3].IsNull());
    EXPECT_EQ(Tree(2.0).AsInt64(), 2);
    EXPECT_EQ(Tree(2.5).AsInt64(-1), -1);
    EXPECT_EQ(Tree(-1).AsUInt64(7), 7u);
    EXPECT_EQ(Tree(std::uint64_t{5}).GetKind(), Tree::Kind::Int);
}

TEST(JsonTree, TokenLevelOperationsForConverters) {
    // Read a value whole as a tree, inspect it, bind it to a class, and write a tree
    // with a member inserted first.
    Tree action;
    ASSERT_TRUE(Parse(R"({"time":5,"length":2.5,"type":"RayBulletAction"})", action));
    ASSERT_TRUE(action.IsObject());
    const Tree* type = action.Find("type");
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->IsString());

    const engine::TypeInfo* cls = engine::TypeRegistry::Find(type->AsString());
    ASSERT_NE(cls, nullptr);
    std::shared_ptr<void> object = cls->Create();
    ASSERT_TRUE(engine::json::BindRecord(action, *cls, object.get()));
    const auto& ray = *static_cast<const JsonTest::RayBulletAction*>(object.get());
    EXPECT_EQ(ray.time, 5);
    EXPECT_EQ(ray.length, 2.5f);

    Tree written = engine::json::ToTree(ray);
    written.InsertFirst("type", "RayBulletAction");
    EXPECT_EQ(WriteTree(written), R"({"type":"RayBulletAction","time":5,"length":2.5})");

    // Floats of records become the doubles of their shortest text.
    JsonTest::Vec3 v{0.1f, 1, 0};
    EXPECT_EQ(WriteTree(engine::json::ToTree(v)), R"({"x":0.1,"y":1.0,"z":0.0})");

    JsonTest::GunInfo gun;
    Tree bad;
    ASSERT_TRUE(Parse(R"({"ids":[1,"x"]})", bad));
    engine::json::Status s = engine::json::Bind(bad, gun);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.path, "ids[1]");
    EXPECT_FALSE(engine::json::BindRecord(Tree(3), engine::TypeInfoOf<JsonTest::GunInfo>(), &gun));
}

}  // namespace
