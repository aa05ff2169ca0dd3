// Polymorphic action lists: registration, reading by "type", writing with "type" first.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/json/Reader.h"
#include "engine/json/Writer.h"
#include "TestRecords.h"

namespace {

using namespace JsonTest;
using engine::LogCapture;
using engine::LogLevel;
using engine::json::Read;
using engine::json::Settings;
using engine::json::Write;

// Every test starts from four classes registered under two bases, GunAction and BehaviorAction, in
// a Settings object of its own. Names are looked up just in calls that are handed &settings. The
// capture lives as long as the fixture, so log counts in a test also include whatever SetUp
// logged.
class Polymorphic : public ::testing::Test {
protected:
    void SetUp() override {
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument. A failure here is fatal, so the test body does not run on a
        // half-filled registry.
        ASSERT_TRUE((settings.Register<GunAction, LaunchBulletAction>("LaunchBulletAction")));
        ASSERT_TRUE((settings.Register<GunAction, RayBulletAction>("RayBulletAction")));
        ASSERT_TRUE((settings.Register<BehaviorAction, AttackAction>("AttackAction")));
        ASSERT_TRUE((settings.Register<BehaviorAction, ResetAction>("ResetAction")));
    }
    Settings settings;
    LogCapture capture;
};

TEST_F(Polymorphic, DuplicateNamesAndClassesAreRefused) {
    // A name is unique across all bases, and a class is registered once.
    EXPECT_FALSE((settings.Register<BehaviorAction, ResetAction>("Reset2")));
    // SilentAction is new, but its name is already taken by a class of the same base.
    EXPECT_FALSE((settings.Register<GunAction, SilentAction>("RayBulletAction")));
    // Here the class and the name are both taken, the name by another class of the same base.
    EXPECT_FALSE((settings.Register<BehaviorAction, ResetAction>("AttackAction")));
    // Each of the three refused calls logs exactly one error, and the four registrations in SetUp
    // log none.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(capture.Contains("already registered", LogLevel::Error));
    // A refused call leaves no trace: the entries and bases are still those from SetUp.
    EXPECT_EQ(settings.Entries().size(), 4u);
    EXPECT_EQ(settings.Bases().size(), 2u);
    EXPECT_TRUE(settings.CanConvert(engine::TypeInfoOf<GunAction>()));
    EXPECT_TRUE(settings.CanConvert(engine::TypeInfoOf<RayBulletAction>()));
    // CharacterStateAction is an ancestor of GunAction, but only the base named in a registration
    // becomes convertible, not the types above it.
    EXPECT_FALSE(settings.CanConvert(engine::TypeInfoOf<CharacterStateAction>()));
    EXPECT_FALSE(settings.CanConvert(engine::TypeInfoOf<SilentAction>()));
}

// An entry that cannot be resolved costs only itself. It becomes null in its own position, so
// later entries keep their index, and the read as a whole still succeeds.
TEST_F(Polymorphic, UnknownMissingAndNonStringTypesBecomeNullEntries) {
    const char* text = R"({"id":4,"actions":[
        {"type":"RayBulletAction","length":3,"time":100},
        {"type":"Unknown"},
        {"foo":1},
        {"type":3},
        5,
        null,
        {"type":"AttackAction"},
        {"time":7,"bulletId":2,"type":"LaunchBulletAction","speed":0.5}
    ]})";
    DefaultGunInfo info;
    ASSERT_TRUE(Read(text, info, &settings));
    EXPECT_EQ(info.id, 4);
    ASSERT_EQ(info.actions.size(), 8u);
    auto ray = std::dynamic_pointer_cast<RayBulletAction>(info.actions[0]);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->length, 3.0f);
    EXPECT_EQ(ray->time, 100);
    EXPECT_EQ(ray->type, "RayBulletAction");  // the "type" member also fills the field
    // In order: an unregistered name, no "type", a numeric "type", a number instead of an object,
    // a literal null, and a class registered under BehaviorAction instead of GunAction.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(info.actions[i], nullptr) << i;
    // In this entry "type" comes after two other members, so the class has to be found whatever
    // the member order, and members standing before "type" must still be bound.
    auto launch = std::dynamic_pointer_cast<LaunchBulletAction>(info.actions[7]);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->bulletId, 2);
    EXPECT_EQ(launch->speed, 0.5f);
    EXPECT_EQ(launch->type, "LaunchBulletAction");
    EXPECT_TRUE(capture.Contains("actions[1]: \"Unknown\" is not a registered class", LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("actions[2]: a GunAction object without a string \"type\"", LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("actions[6]: \"AttackAction\" is not a kind of GunAction", LogLevel::Warning));
}

// The fixture's registrations count for nothing when the settings are not passed. List entries and
// single fields then both end up null, and the read reports success.
TEST_F(Polymorphic, WithoutSettingsEveryEntryIsNull) {
    DefaultGunInfo info;
    ASSERT_TRUE(Read(R"({"actions":[{"type":"RayBulletAction"}],"first":{"type":"RayBulletAction"}})", info));
    ASSERT_EQ(info.actions.size(), 1u);
    EXPECT_EQ(info.actions[0], nullptr);
    EXPECT_EQ(info.first, nullptr);
}

TEST_F(Polymorphic, SingleFieldsAndFieldsDeclaredAsARegisteredClass) {
    DefaultGunInfo info;
    ASSERT_TRUE(Read(R"({"first":{"type":"LaunchBulletAction"},"ray":{"type":"RayBulletAction","length":1}})", info,
                     &settings));
    EXPECT_NE(std::dynamic_pointer_cast<LaunchBulletAction>(info.first), nullptr);
    ASSERT_NE(info.ray, nullptr);
    EXPECT_EQ(info.ray->length, 1.0f);

    // The field is filled first so that the null afterwards can only come from the read: a class
    // that does not fit the field clears the old object rather than leaving it.
    info.ray = std::make_shared<RayBulletAction>();
    ASSERT_TRUE(Read(R"({"ray":{"type":"LaunchBulletAction"}})", info, &settings));
    EXPECT_EQ(info.ray, nullptr);  // a class that is not a RayBulletAction
}

// Names are resolved for the entries of the outer record only. The "shot" inside AttackAction
// names a registered class and the same settings are in use, yet it stays null.
TEST_F(Polymorphic, ClassesAreBoundPlainlyWithoutNestedPolymorphism) {
    BehaviorData data;
    ASSERT_TRUE(Read(R"({"actions":[{"type":"AttackAction","damage":5,"shot":{"type":"RayBulletAction"}},
                                     {"type":"ResetAction","time":20}]})",
                     data, &settings));
    // The document has no "duration", so the default remains.
    EXPECT_EQ(data.duration, 1e9);
    ASSERT_EQ(data.actions.size(), 2u);
    auto attack = std::dynamic_pointer_cast<AttackAction>(data.actions[0]);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->damage, 5);
    EXPECT_EQ(attack->shot, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<ResetAction>(data.actions[1]), nullptr);
    EXPECT_EQ(data.actions[1]->time, 20);
}

// A bad value inside a known class fails the whole read, unlike an unknown class, which only turns
// its entry into null. The path counts from the outer document: the second entry's "far" gives
// actions[1].length.
TEST_F(Polymorphic, ErrorsInsideAClassCarryThePath) {
    DefaultGunInfo info;
    engine::json::Status s =
        Read(R"({"actions":[{"type":"RayBulletAction"},{"type":"RayBulletAction","length":"far"}]})", info, &settings);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.path, "actions[1].length");
}

TEST_F(Polymorphic, WriteNamesTheClassFirst) {
    DefaultGunInfo info;
    info.id = 1;
    auto launch = std::make_shared<LaunchBulletAction>();
    launch->type = "stale";  // the registered name stands for the field
    launch->time = 30;
    launch->bulletId = 8;
    info.actions = {launch, nullptr, std::make_shared<RayBulletAction>()};
    // The text is compared whole, so field order and defaults matter: "type", then the inherited
    // "time", then the class's own fields. The null entry stays as null, which keeps the list at
    // three.
    EXPECT_EQ(Write(info, {.settings = &settings}),
              R"({"id":1,"actions":[{"type":"LaunchBulletAction","time":30,"bulletId":8,"speed":1},null,)"
              R"({"type":"RayBulletAction","time":0,"length":10}],"first":null,"ray":null})");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);

    DefaultGunInfo back;
    ASSERT_TRUE(Read(Write(info, {.settings = &settings}), back, &settings));
    ASSERT_EQ(back.actions.size(), 3u);
    auto launchBack = std::dynamic_pointer_cast<LaunchBulletAction>(back.actions[0]);
    ASSERT_NE(launchBack, nullptr);
    EXPECT_EQ(launchBack->bulletId, 8);
    EXPECT_EQ(launchBack->time, 30);
    EXPECT_EQ(back.actions[1], nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RayBulletAction>(back.actions[2]), nullptr);
}

// A class without a registered name is still written with the fields of its dynamic type, "extra"
// included. Its "type" is then just the ordinary string field, here "kept".
TEST_F(Polymorphic, UnregisteredClassIsWrittenWithoutTypeAndWarned) {
    DefaultGunInfo info;
    auto silent = std::make_shared<SilentAction>();
    silent->type = "kept";
    info.first = silent;
    // omitNulls drops the null "ray" but keeps the empty list as [].
    EXPECT_EQ(Write(info, {.omitNulls = true, .settings = &settings}),
              R"({"id":0,"actions":[],"first":{"type":"kept","time":0,"extra":9}})");
    EXPECT_TRUE(capture.Contains("JsonTest::SilentAction has no registered name", LogLevel::Warning));

    // Without settings a registered class is no different.
    capture.Clear();
    info.first = std::make_shared<RayBulletAction>();
    // The name belongs to the settings, not to the class, so without them "type" shows the field's
    // own value, an empty string.
    EXPECT_EQ(Write(info, {.omitNulls = true}), R"({"id":0,"actions":[],"first":{"type":"","time":0,"length":10}})");
    EXPECT_TRUE(capture.Contains("has no registered name", LogLevel::Warning));
}

}  // namespace
