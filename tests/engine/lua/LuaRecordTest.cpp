// Reflected records in Lua: fields read and written through the field table, nested
// records and elements as views that never dangle, records made from the field table
// on first use.

#include "LuaTestSupport.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace luatest_rec {

// Checks how C++ records reflected through ZAN_RECORD behave when Lua reads and writes them. The
// fixture exports Stats and Item from their field tables and publishes one shared Item as the Lua
// global `item`, so a test can change it from a chunk and inspect the C++ object, or the other way
// round. Weapon and Link get no export here, which exercises the classes made from a field table
// on first use. Globals set by one Run stay visible to later Runs of the same test, and the view
// tests need that to hold a view across C++ changes.
enum class Rarity { Common = 0, Rare = 1, Epic = 2 };
ZAN_ENUM(Rarity, Common, Rare, Epic)

struct Stats {
    // The element view test expects this default of 10 from a plain Stats.new().
    int hp = 10;
    float speed = 1.5f;
};
ZAN_RECORD(Stats, hp, speed)

struct Item {
    int id = 0;
    std::string name;
    Rarity rarity = Rarity::Common;
    std::vector<int> tags;
    Stats stats;
    // Null until assigned, which Lua reads as nil. Assigning shares the pointee, while assigning
    // to stats copies.
    std::shared_ptr<Stats> bonus;
    std::vector<Stats> levels;
    // Lua integers are signed 64-bit, so values from 2^63 up show as negative numbers in Lua.
    std::uint64_t serial = 0;
    bool sellable = true;
    engine::Vector3 offset;
};
ZAN_RECORD(Item, id, name, rarity, tags, stats, bonus, levels, serial, sellable, offset)

struct Weapon : Item {
    double damage = 2.5;
};
ZAN_RECORD_DERIVED(Weapon, Item, damage)

struct Link {
    engine::Handle<engine::SceneObject> target;
};
ZAN_RECORD(Link, target)

}  // namespace luatest_rec

namespace {

using luatest_rec::Item;
using luatest_rec::Rarity;
using luatest_rec::Stats;
using luatest_rec::Weapon;

class LuaRecordTest : public luatest::VmTest {
protected:
    void SetUp() override {
        // Must come first: it creates the VM that vm() dereferences.
        VmTest::SetUp();
        ASSERT_TRUE(vm().Class<Stats>("Stats").Fields().Constructor<>().Commit());
        ASSERT_TRUE(vm().Class<Item>("Item").Fields().Constructor<>().Commit());
        item = std::make_shared<Item>();
        item->levels = {Stats{1, 1}, Stats{2, 2}};
        // Lua receives the shared pointer, so it can keep the Item alive after the fixture lets go
        // of its own.
        vm().Global().Set("item", item);
    }
    std::shared_ptr<Item> item;
};

TEST_F(LuaRecordTest, ScalarFieldsReadAndWrite) {
    Run(R"(
        item.id = 5; item.name = 'sword'; item.rarity = 2; item.serial = -1
        item.sellable = false; item.offset = Vector3.new(1, 2, 3); item.tags = {4, 5}
        item.stats.speed = 3
    )");
    EXPECT_EQ(item->id, 5);
    EXPECT_EQ(item->name, "sword");
    EXPECT_EQ(item->rarity, Rarity::Epic);
    // The bits of -1 pass through unchanged: stored as 2^64 - 1 here, read back as -1 below.
    EXPECT_EQ(item->serial, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(item->sellable);
    EXPECT_EQ(item->offset, engine::Vector3(1, 2, 3));
    EXPECT_EQ(item->tags, (std::vector<int>{4, 5}));
    EXPECT_EQ(item->stats.speed, 3.0f);
    // speed was assigned the integer 3 but comes back as a float, because the field's C++ type
    // decides; an enum reads as an integer.
    EXPECT_EQ(Run("return math.type(item.id) .. math.type(item.stats.speed) .. math.type(item.rarity)").AsString(),
              "integerfloatinteger");
    EXPECT_EQ(Run("return item.serial").AsInteger(), -1);
    EXPECT_EQ(Run("return item.offset.y").AsNumber(), 2.0);
    // Arrays are copies: changing the table changes nothing.
    Run("local t = item.tags; t[1] = 99");
    EXPECT_EQ(item->tags[0], 4);
}

TEST_F(LuaRecordTest, BadWritesAreRefusedAndLeaveTheFieldUnchanged) {
    item->tags = {7};
    struct Case {
        const char* chunk;
        const char* message;
    };
    // Messages are matched as substrings. 2^40 is a Lua float with a whole value, so it gets past
    // the integer check and fails on the int32 range, while 1.5 fails the integer check itself.
    const Case cases[] = {
        {"item.id = 'x'", "bad value for 'Item.id' ("},
        {"item.id = 2^40", "value out of range for int32"},
        {"item.id = 1.5", "1.5 is not an integer"},
        {"item.sellable = 1", "bad value for 'Item.sellable'"},
        {"item.tags = {1, 'x'}", "element [2]"},
        {"item.tags = 3", "table expected, got number"},
        {"item.offset = Vector2.new()", "Vector3 expected, got Vector2"},
        {"item.nope = 1", "Item has no member 'nope'"},
        {"return item.nope", "Item has no member 'nope'"},
        {"item.bonus = Vector3.new()", "bad value for 'Item.bonus'"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.chunk);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.chunk << " -> " << message;
    }
    // {1, 'x'} fails at its second element, so filling the field in place would have left a 1
    // behind instead of the 7.
    EXPECT_EQ(item->tags, (std::vector<int>{7}));
    EXPECT_EQ(item->id, 0);
}

TEST_F(LuaRecordTest, NestedRecordsAreViewsIntoTheRecord) {
    Run("stats = item.stats; stats.hp = 20");
    EXPECT_EQ(item->stats.hp, 20);
    // Overwrites the field inside the same Item. The view kept in Lua must show 99, since it
    // refers to the field and not to the value it first saw.
    item->stats = Stats{99, 0};
    EXPECT_EQ(Run("return stats.hp").AsInteger(), 99);
    EXPECT_TRUE(Run("return item.stats == stats").AsBool());
    // Assigning a record copies it in.
    Run("local s = Stats.new(); s.hp = 5; item.stats = s; s.hp = 6");
    EXPECT_EQ(item->stats.hp, 5);
}

TEST_F(LuaRecordTest, ElementViewsReadAsGoneWhenTheElementIs) {
    // Lua counts from 1, so this is levels[1] in C++.
    Run("second = item.levels[2]; second.hp = 7");
    EXPECT_EQ(item->levels[1].hp, 7);
    EXPECT_EQ(Run("return #item.levels").AsInteger(), 2);
    // The view is still held in Lua when its element disappears; the next read must raise an error
    // instead of touching the old memory.
    item->levels.resize(1);
    EXPECT_NE(ErrorOf("return second.hp").find("destroyed object Stats"), std::string::npos);
    Run("local a = Stats.new(); a.hp = 11; item.levels = {a, Stats.new()}");
    ASSERT_EQ(item->levels.size(), 2u);
    EXPECT_EQ(item->levels[0].hp, 11);
    EXPECT_EQ(item->levels[1].hp, 10);
    EXPECT_EQ(Run("return second.hp").AsInteger(), 10);  // the element exists again
}

TEST_F(LuaRecordTest, PointerFields) {
    EXPECT_TRUE(Run("return item.bonus == nil").AsBool());
    Run("local b = Stats.new(); b.hp = 3; item.bonus = b; held = b");
    ASSERT_NE(item->bonus, nullptr);
    EXPECT_EQ(item->bonus->hp, 3);
    Run("held.hp = 4");  // shared, not copied
    EXPECT_EQ(item->bonus->hp, 4);
    Run("view = item.bonus");
    // held still refers to the earlier Stats with hp 4, so reading 8 shows that view looks through
    // item->bonus again on use.
    item->bonus = std::make_shared<Stats>(Stats{8, 0});
    EXPECT_EQ(Run("return view.hp").AsInteger(), 8);  // the view follows the pointer
    Run("item.bonus = nil");
    EXPECT_EQ(item->bonus, nullptr);
    EXPECT_NE(ErrorOf("return view.hp").find("destroyed object Stats"), std::string::npos);
}

TEST_F(LuaRecordTest, SharedRecordsStayAliveWhileLuaHoldsThem) {
    Run("kept = item");
    // Watches the Item without owning it, so the count of owners stays untouched.
    std::weak_ptr<Item> weak = item;
    item.reset();
    // With the fixture's pointer and this global gone, kept is what holds the Item.
    vm().Global().Set("item", engine::LuaValue());
    EXPECT_FALSE(weak.expired());
    Run("kept.id = 12");
    EXPECT_EQ(weak.lock()->id, 12);
    Run("kept = nil");
    // Clearing the global just makes the value unreachable; the shared pointer is released when
    // the collector runs.
    vm().FullGC();
    EXPECT_TRUE(weak.expired());
}

TEST_F(LuaRecordTest, RecordsWithoutAnExportComeFromTheirFieldTable) {
    auto weapon = std::make_shared<Weapon>();
    weapon->id = 4;
    vm().Global().Set("weapon", weapon);
    // Adds a field of Weapon to one inherited from Item: 2.5 + 4 = 6.5.
    EXPECT_EQ(Run("return weapon.damage + weapon.id").AsNumber(), 6.5);
    Run("weapon.damage = 4; weapon.stats.hp = 1");
    EXPECT_EQ(weapon->damage, 4.0);
    EXPECT_EQ(weapon->stats.hp, 1);
    EXPECT_NE(ErrorOf("return weapon.nope").find("Weapon has no member 'nope'"), std::string::npos);
    EXPECT_TRUE(Run("return Weapon == nil").AsBool());  // no global class table for it
}

TEST_F(LuaRecordTest, HandleFieldsHoldEngineObjects) {
    ASSERT_TRUE(vm().Class<engine::SceneObject>("SceneObject").ReadOnly("name", &engine::SceneObject::Name).Commit());
    auto link = std::make_shared<luatest_rec::Link>();
    engine::SceneObject* a = engine::SceneObject::Create("A");
    vm().Global().Set("link", link);
    vm().Global().Set("a", a);
    EXPECT_TRUE(Run("return link.target == nil").AsBool());
    Run("link.target = a");
    EXPECT_EQ(link->target.Get(), a);
    // rawequal bypasses __eq, so the handle has to give back the very same Lua object that the
    // global a holds.
    EXPECT_TRUE(Run("return rawequal(link.target, a)").AsBool());
    EXPECT_NE(ErrorOf("link.target = Stats.new()").find("SceneObject expected"), std::string::npos);
    engine::Object::DestroyImmediate(a);
    EXPECT_TRUE(Run("return link.target == nil").AsBool());
    // Lua still holds a after the object is destroyed; storing it is refused, whereas reading a
    // handle to it gives nil.
    EXPECT_NE(ErrorOf("link.target = a").find("destroyed object SceneObject"), std::string::npos);
    Run("link.target = nil");
    EXPECT_FALSE(link->target);
}

TEST_F(LuaRecordTest, TypeArgumentsAreNamesOrClassTables) {
    struct Types {};
    ASSERT_TRUE(vm().Class<Types>("Types")
                    .Static("Describe",
                            [](const engine::LuaTypeArg& t) {
                                // Builds the text the cases compare: 'Stats[]' gives the name
                                // Stats, then "[]" for the array flag, then " record" when a field
                                // table was found.
                                return t.name + (t.array ? "[]" : "") + (t.record != nullptr ? " record" : "");
                            })
                    .Commit());
    struct Case {
        const char* arg;
        const char* result;
    };
    const Case cases[] = {
        {"'Stats'", "Stats record"},
        {"Stats", "Stats record"},
        {"'Stats[]'", "Stats[] record"},
        {"'Weapon'", "Weapon record"},  // reflected, not exported
        {"'Vector3'", "Vector3"},        // exported, not reflected
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("return Types.Describe(") + c.arg + ")").AsString(), c.result) << c.arg;
    }
    EXPECT_NE(ErrorOf("Types.Describe('Nope')").find("(unknown type 'Nope')"), std::string::npos);
    EXPECT_NE(ErrorOf("Types.Describe({})").find("(type name expected, got table)"), std::string::npos);
}

TEST_F(LuaRecordTest, FieldsAreListedAsMembers) {
    std::vector<std::string> listed;
    for (const engine::LuaMemberInfo& m : vm().Members("Item")) {
        listed.push_back(m.name + " " + std::string(engine::LuaMemberKindCode(m.kind)));
    }
    // Item declares id first, yet bonus leads here: members are listed by name. F marks a field
    // and C the constructor.
    EXPECT_EQ(listed, (std::vector<std::string>{"bonus F", "id F", "levels F", "name F", "new C", "offset F",
                                                "rarity F", "sellable F", "serial F", "stats F", "tags F"}));
}

}  // namespace
