// Field tables, enumeration names and the type registry.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/json/Reader.h"
#include "TestRecords.h"

namespace AmbiguousA {
// Two records in different namespaces share the declared name Dup, so a lookup by that name alone
// has two candidates. Their fields differ, a and b, which keeps the two tables distinct.
struct Dup {
    int a = 1;
};
// The macro alone makes the record known to the registry: nothing else here mentions
// AmbiguousA::Dup, yet the lookup of "Dup" finds it as a second candidate.
ZAN_RECORD(Dup, a)
}  // namespace AmbiguousA

namespace AmbiguousB {
struct Dup {
    int b = 2;
};
ZAN_RECORD(Dup, b)
}  // namespace AmbiguousB

namespace {

using engine::FieldKind;
using engine::FieldValue;
using engine::TypeInfoOf;
using namespace JsonTest;

// The order of the table is also the order in which the writer puts out members, so a change here
// changes written files.
TEST(Reflection, TableListsBaseFieldsFirstInDeclarationOrder) {
    const engine::TypeInfo& t = TypeInfoOf<GunInfo>();
    struct Want {
        std::string_view name;
        FieldKind kind;
        std::string typeName;
    };
    // Type names are built from the element: a list of int32 is "int32[]", and a list of those is
    // "int32[][]". The last entry is named "class" although the member is class_.
    const Want want[] = {
        {"id", FieldKind::Int32, "int32"},       {"name", FieldKind::String, "string"},
        {"damage", FieldKind::Float, "float"},   {"range", FieldKind::Double, "double"},
        {"automatic", FieldKind::Bool, "bool"},  {"ammo", FieldKind::UInt32, "uint32"},
        {"big", FieldKind::Int64, "int64"},      {"size", FieldKind::UInt64, "uint64"},
        {"ids", FieldKind::Array, "int32[]"},    {"tags", FieldKind::Array, "string[]"},
        {"type", FieldKind::Enum, "EGunType"},   {"quality", FieldKind::Enum, "EQuality"},
        {"offset", FieldKind::Record, "Vec3"},   {"Level", FieldKind::Int32, "int32"},
        {"class", FieldKind::Int32, "int32"},
    };
    // The sizes must agree before the loop, because it uses the index of the one list in the
    // other.
    ASSERT_EQ(t.fields.size(), std::size(want));
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        EXPECT_EQ(t.fields[i].name, want[i].name) << i;
        EXPECT_EQ(t.fields[i].Kind(), want[i].kind) << want[i].name;
        EXPECT_EQ(t.fields[i].type->Name(), want[i].typeName) << want[i].name;
    }
    EXPECT_EQ(t.name, "GunInfo");
    EXPECT_EQ(t.qualifiedName, "JsonTest::GunInfo");
    ASSERT_NE(t.base, nullptr);
    EXPECT_EQ(t.base->name, "InfoData");

    const engine::TypeInfo& p = TypeInfoOf<PlayerInfo>();
    EXPECT_EQ(p.Find("guns")->type->element->record().name, "GunInfo");
    EXPECT_EQ(p.Find("grid")->type->Name(), "int32[][]");
    EXPECT_EQ(p.Find("extra")->Kind(), FieldKind::Tree);
    EXPECT_EQ(p.Find("spawn")->Kind(), FieldKind::Pointer);
    // Vec3 is a plain record, so a pointer to it is filled directly. A pointer to GunAction is
    // polymorphic, and the reader needs a "type" to choose the class.
    EXPECT_FALSE(p.Find("spawn")->type->pointeePolymorphic);
    EXPECT_TRUE(TypeInfoOf<DefaultGunInfo>().Find("first")->type->pointeePolymorphic);
    // A derived record without fields of its own still carries its bases' fields.
    EXPECT_EQ(TypeInfoOf<ResetAction>().fields.size(), 2u);
}

// The results are compared by address, so they must be the entries of the table itself. The
// position matters too: "VALUE" fits both value and Value and yields the one declared first.
TEST(Reflection, FindPrefersTheExactNameThenTheFirstCaseInsensitiveMatch) {
    const engine::TypeInfo& t = TypeInfoOf<Cased>();
    EXPECT_EQ(t.Find("value"), &t.fields[0]);
    EXPECT_EQ(t.Find("Value"), &t.fields[1]);
    EXPECT_EQ(t.Find("VALUE"), &t.fields[0]);
    EXPECT_EQ(t.Find("oTHER"), &t.fields[2]);
    EXPECT_EQ(t.Find("missing"), nullptr);
    // FindExact has no second pass that ignores case.
    EXPECT_EQ(t.FindExact("VALUE"), nullptr);
    EXPECT_EQ(TypeInfoOf<GunInfo>().Find("level")->name, "Level");
}

TEST(Reflection, DefaultsReadThroughTheTable) {
    GunInfo gun;
    const engine::TypeInfo& t = TypeInfoOf<GunInfo>();
    struct Want {
        std::string_view field;
        FieldValue value;
    };
    // The expected alternative counts as well as the number. Signed integers, ammo and
    // enumerations come back as int64, a 64-bit unsigned field as uint64, a float as double. A
    // list has no simple value and gives monostate.
    const Want want[] = {
        {"id", std::int64_t{0}},   {"name", std::string("gun")}, {"damage", 1.0},
        {"range", 2.5},            {"automatic", false},          {"ammo", std::int64_t{30}},
        {"size", std::uint64_t{0}}, {"type", std::int64_t{1}},    {"quality", std::int64_t{2}},
        {"Level", std::int64_t{1}}, {"ids", std::monostate{}},
    };
    for (const Want& w : want) {
        const engine::Field* f = t.Find(w.field);
        // The lookup must stop the test on failure, since the next line uses the pointer.
        ASSERT_NE(f, nullptr) << w.field;
        EXPECT_EQ(f->Get(&gun), w.value) << w.field;
    }
    BehaviorData behavior;
    EXPECT_EQ(TypeInfoOf<BehaviorData>().Find("duration")->Get(&behavior), FieldValue(1e9));
}

TEST(Reflection, SetChecksKindAndRange) {
    GunInfo gun;
    const engine::TypeInfo& t = TypeInfoOf<GunInfo>();
    struct Case {
        std::string_view field;
        FieldValue value;
        bool ok;
    };
    // The cases run in order on the same object, and a refused value must leave the field alone.
    // For id, 42 and then 7.0 are stored, the next four are refused, and 7 remains. Numbers may
    // change their form if the value is kept, but neither text nor bool turns into a number.
    const Case cases[] = {
        {"id", std::int64_t{42}, true},
        {"id", 7.0, true},
        {"id", 7.5, false},
        {"id", std::int64_t{1} << 40, false},
        {"id", std::string("3"), false},
        {"id", true, false},
        {"ammo", std::int64_t{-1}, false},
        {"size", std::uint64_t{UINT64_MAX}, true},
        {"damage", std::int64_t{3}, true},
        {"name", std::string("名字"), true},
        {"name", std::int64_t{1}, false},
        {"automatic", true, true},
        {"automatic", std::int64_t{1}, false},
        {"type", std::string("heavy"), true},
        {"type", std::string("Slow"), false},
        {"quality", std::int64_t{300}, false},
        {"offset", std::int64_t{1}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(t.Find(c.field)->Set(&gun, c.value, &error), c.ok) << c.field << " " << error;
        // The error text is filled exactly when Set fails, so a caller can rely on either sign.
        EXPECT_EQ(error.empty(), c.ok) << c.field;
    }
    EXPECT_EQ(gun.id, 7);
    EXPECT_EQ(gun.size, UINT64_MAX);
    EXPECT_EQ(gun.damage, 3.0f);
    EXPECT_EQ(gun.name, "名字");
    EXPECT_TRUE(gun.automatic);
    EXPECT_EQ(gun.type, EGunType::Heavy);
    // 300 was refused, so quality still has its default.
    EXPECT_EQ(gun.quality, Green);

    // Typed access to composite members.
    std::vector<int>* ids = t.Find("ids")->As<std::vector<int>>(&gun);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids, &gun.ids);
    // The type asked for must be the member's own; a list with another element type gives null
    // rather than a wrong view.
    EXPECT_EQ(t.Find("ids")->As<std::vector<float>>(&gun), nullptr);
    EXPECT_EQ(t.Find("offset")->As<Vec3>(&gun), &gun.offset);
}

TEST(Reflection, EnumNamesServeTextAndLookup) {
    EXPECT_EQ(engine::ToText(EGunType::Noraml), "Noraml");
    EXPECT_EQ(engine::ToText(EGunType::Heavy), "Heavy");
    // A value without a declared name is shown as its number, so ToText gives usable text for
    // undeclared values too.
    EXPECT_EQ(engine::ToText(static_cast<EGunType>(9)), "9");
    EXPECT_EQ(engine::ToText(Blue), "Blue");
    EXPECT_EQ(engine::ToText(ModeOn), "ModeOn");
    EXPECT_EQ(engine::Format("{0}/{1}", EGunType::Fast, static_cast<EQuality>(200)), "Fast/200");

    const engine::EnumInfo& info = engine::EnumInfoOf<EGunType>();
    EXPECT_EQ(info.name, "EGunType");
    ASSERT_EQ(info.entries.size(), 3u);
    // Declared values may leave gaps: the third entry has the value 5, so an entry's index must
    // not be used as its value.
    EXPECT_EQ(info.entries[2].value, 5);
    EXPECT_EQ(info.FindName("fAST")->value, 1);
    EXPECT_EQ(info.FindName("Slow"), nullptr);
    EXPECT_EQ(info.NameOf(5), "Heavy");
    EXPECT_TRUE(engine::EnumInfoOf<EQuality>().isUnsigned);
}

TEST(Reflection, RegistryFindsTypesByNameAndCreatesInstances) {
    const engine::TypeInfo* t = engine::TypeRegistry::Find("GunInfo");
    ASSERT_NE(t, nullptr);
    // The registry and TypeInfoOf hand out the same object, which is why types can be compared by
    // address. The lookups by qualified name and by typeid lead to it as well.
    EXPECT_EQ(t, &TypeInfoOf<GunInfo>());
    EXPECT_EQ(engine::TypeRegistry::Find("JsonTest::GunInfo"), t);
    EXPECT_EQ(engine::TypeRegistry::Find(typeid(GunInfo)), t);
    EXPECT_EQ(engine::TypeRegistry::Find("UpdateLogData"), &TypeInfoOf<UpdateLogData>());
    EXPECT_EQ(engine::TypeRegistry::Find("NoSuchInfo"), nullptr);

    // Create runs the constructor, so members the document leaves out hold their defaults, such as
    // damage at 1.
    std::shared_ptr<void> instance = t->Create();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(engine::json::ReadRecord(R"({"id":12,"NAME":"rifle"})", *t, instance.get()));
    // The instance carries no static type. The cast is right only because t describes GunInfo.
    const auto& gun = *static_cast<const GunInfo*>(instance.get());
    EXPECT_EQ(gun.id, 12);
    EXPECT_EQ(gun.name, "rifle");
    EXPECT_EQ(gun.damage, 1.0f);  // constructor default
}

TEST(Reflection, ListsOfARunTimeTypeReadIntoNewInstances) {
    const engine::TypeInfo* t = engine::TypeRegistry::Find("GunInfo");
    ASSERT_NE(t, nullptr);
    std::vector<std::shared_ptr<void>> records;
    // Each object becomes a new instance of the type, and a null element becomes a null pointer in
    // its place, so callers must check before they use an entry.
    ASSERT_TRUE(engine::json::ReadRecords(R"([{"id":1},null,{"id":2,"level":3}])", *t, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(static_cast<const GunInfo*>(records[0].get())->id, 1);
    EXPECT_EQ(records[1], nullptr);
    const auto* second = static_cast<const GunInfo*>(records[2].get());
    EXPECT_EQ(std::get<std::int64_t>(t->Find("id")->Get(second)), 2);
    EXPECT_EQ(second->Level, 3);
    EXPECT_EQ(second->name, "gun");

    // On failure the list is left as it was.
    engine::json::Status s = engine::json::ReadRecords(R"([{"id":1},{"id":"x"}])", *t, records);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.path, "[1].id");
    EXPECT_EQ(records.size(), 3u);
    EXPECT_FALSE(engine::json::ReadRecords(R"({"id":1})", *t, records));
    EXPECT_FALSE(engine::json::ReadRecords(R"([1])", *t, records));
}

TEST(Reflection, AmbiguousDeclaredNamesNeedTheQualifiedName) {
    // The capture must exist before the lookup, or the error would go unrecorded.
    engine::LogCapture capture;
    // With two candidates the registry returns neither of them and logs an error, instead of
    // picking one by order of registration.
    EXPECT_EQ(engine::TypeRegistry::Find("Dup"), nullptr);
    EXPECT_TRUE(capture.Contains("ambiguous", engine::LogLevel::Error));
    EXPECT_EQ(engine::TypeRegistry::Find("AmbiguousB::Dup"), &TypeInfoOf<AmbiguousB::Dup>());
}

TEST(Reflection, InheritanceAndDerefFollowTheDynamicType) {
    const engine::TypeInfo& launch = TypeInfoOf<LaunchBulletAction>();
    EXPECT_TRUE(launch.IsA(TypeInfoOf<GunAction>()));
    // IsA follows the whole chain of bases, not just the direct one: GunAction itself derives from
    // CharacterStateAction.
    EXPECT_TRUE(launch.IsA(TypeInfoOf<CharacterStateAction>()));
    EXPECT_FALSE(launch.IsA(TypeInfoOf<BehaviorAction>()));
    EXPECT_EQ(launch.Create() != nullptr, true);

    DefaultGunInfo info;
    auto action = std::make_shared<LaunchBulletAction>();
    action->bulletId = 4;
    info.first = action;
    const engine::Field* first = TypeInfoOf<DefaultGunInfo>().Find("first");
    // Deref is given the address of the pointer member, not of the object it points to, together
    // with the field's type, which tells how to read that member.
    engine::ObjectRef ref = engine::Deref(*first->type, first->Address(&info));
    ASSERT_TRUE(ref);
    // The field is declared as GunAction, but the result names the class of the object. Only that
    // table has "bulletId", which is looked up below.
    EXPECT_EQ(ref.type, &launch);
    EXPECT_EQ(ref.object, action.get());
    EXPECT_EQ(std::get<std::int64_t>(ref.type->Find("bulletId")->Get(ref.object)), 4);

    info.first.reset();
    // A null pointer gives an empty reference that tests as false, so it has to be checked before
    // type or object is used.
    EXPECT_FALSE(engine::Deref(*first->type, first->Address(&info)));
}

}  // namespace
