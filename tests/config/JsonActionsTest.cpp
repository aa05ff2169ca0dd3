/*
 * Tests how action objects of different classes are read from and written to JSON by the name in
 * their "type" member. CustomJsonUtility holds the maps between names and classes, the settings
 * and the converter, and the data store uses them when it loads documents or tables with action
 * lists. A value that names no fitting class becomes null at its place instead of failing the
 * load. The fixture rebuilds the utility for each test, so registrations do not leak from one to
 * the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/ActionRecords.h"
#include "config/CharacterDataConverter.h"
#include "config/CustomJsonUtility.h"
#include "config/DataManager.h"
#include "config/ITextAssetSource.h"
#include "config/RecordsGun.h"
#include "engine/core/Log.h"
#include "engine/json/Reader.h"
#include "engine/json/Writer.h"

namespace jatest {

// A document with action lists of every base.
struct Timeline {
    std::int32_t id = 0;
    // Pointers to the base let a list mix classes and let an unreadable entry stand as null.
    std::vector<std::shared_ptr<ZanGame::GunAction>> actions;
    std::vector<std::shared_ptr<ZanGame::BehaviorAction>> behaviors;
    std::shared_ptr<ZanGame::PropsAction> props;
};
ZAN_RECORD(Timeline, id, actions, behaviors, props)

}  // namespace jatest

namespace ZanGame {
namespace {

class JsonActionsTest : public ::testing::Test {
protected:
    // Asking for the instance after the old singletons are gone builds new registrations. Tests
    // that go through the store rely on this having happened, even when they do not use the
    // utility themselves.
    void SetUp() override {
        Singletons::DestroyAll();
        utility = CustomJsonUtility::Instance();
    }
    // Several tests install a text source. It is reset apart from the singletons, so that later
    // tests start without one.
    void TearDown() override {
        Singletons::DestroyAll();
        TextAssets::SetSource(nullptr);
    }
    CustomJsonUtility* utility = nullptr;
};

TEST_F(JsonActionsTest, RegistersEveryActionNameOnceWithItsClass) {
    // Name in the JSON on the left, class on the right. They are the same except for springboard,
    // which stands for PropsSpringboardAction.
    const std::pair<const char*, const char*> expected[] = {
        {"LaunchBulletAction", "LaunchBulletAction"},
        {"RayBulletAction", "RayBulletAction"},
        {"EnterAction", "EnterAction"},
        {"MonsterMoveAction", "MonsterMoveAction"},
        {"DefenseWalkAction", "DefenseWalkAction"},
        {"MonsterEnterAction", "MonsterEnterAction"},
        {"ResetAction", "ResetAction"},
        {"IdleTurnAction", "IdleTurnAction"},
        {"SearchEnemyAction", "SearchEnemyAction"},
        {"SpawnPositionAction", "SpawnPositionAction"},
        {"AttackAction", "AttackAction"},
        {"MonsterHorizontalMoveAction", "MonsterHorizontalMoveAction"},
        {"JumpAction", "JumpAction"},
        {"MonsterFeatureCameraAction", "MonsterFeatureCameraAction"},
        {"TurnDownAction", "TurnDownAction"},
        {"SummonAction", "SummonAction"},
        {"AttackReadyAction", "AttackReadyAction"},
        {"springboard", "PropsSpringboardAction"},
    };
    // The equal sizes rule out additional registrations, and the loop below then finds each
    // expected one, so together they prove the exact set.
    EXPECT_EQ(utility->nameToType->size(), std::size(expected));
    EXPECT_EQ(utility->typeToName->size(), std::size(expected));
    EXPECT_EQ(utility->jsonSerializerSettings->Entries().size(), std::size(expected));
    for (const auto& [name, cls] : expected) {
        SCOPED_TRACE(name);
        auto it = utility->nameToType->find(name);
        ASSERT_NE(it, utility->nameToType->end());
        EXPECT_EQ(it->second->name, cls);
        // The reverse map is keyed by the C++ type, and writing has to lead back to the name that
        // reading started from.
        EXPECT_EQ(utility->typeToName->at(std::type_index(*it->second->cppType)), name);
        ASSERT_NE(utility->jsonSerializerSettings->FindName(name), nullptr);
    }
    // Asserted, not just expected, because the lines below index up to 3. Their order is part of
    // the check.
    ASSERT_EQ(utility->baseTypes->size(), 4u);
    EXPECT_EQ((*utility->baseTypes)[0]->name, "CharacterStateAction");
    EXPECT_EQ((*utility->baseTypes)[1]->name, "BehaviorAction");
    EXPECT_EQ((*utility->baseTypes)[2]->name, "GunAction");
    EXPECT_EQ((*utility->baseTypes)[3]->name, "PropsAction");
}

TEST_F(JsonActionsTest, CanConvertTheBasesAndTheRegisteredClasses) {
    const CharacterDataConverter& converter = *utility->characterDataConverter;
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<CharacterStateAction>()));
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<GunAction>()));
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<BehaviorAction>()));
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<PropsAction>()));
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<IdleTurnAction>()));
    EXPECT_TRUE(converter.CanConvert(engine::TypeInfoOf<PropsSpringboardAction>()));
    // BehaviorData contains actions but is not one itself, so the converter must leave it to the
    // ordinary record reading.
    EXPECT_FALSE(converter.CanConvert(engine::TypeInfoOf<InfoData>()));
    EXPECT_FALSE(converter.CanConvert(engine::TypeInfoOf<BehaviorData>()));
}

// The first call offers a registered class under a free name, the second a name already taken.
// Both are refused with an error, and the maps keep their earlier entries.
TEST_F(JsonActionsTest, RepeatedNamesAndClassesAreRefused) {
    engine::LogCapture log;
    EXPECT_FALSE((utility->Register<GunAction, LaunchBulletAction>("AnotherName")));
    EXPECT_FALSE((utility->Register<BehaviorAction, EnterAction>("RayBulletAction")));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_EQ(utility->nameToType->count("AnotherName"), 0u);
    EXPECT_EQ(utility->nameToType->at("RayBulletAction")->name, "RayBulletAction");
}

// Elements 1 to 7 become null for different reasons: an unknown name, no type, a number as type,
// an action that is not a GunAction, a string, a null, and "TYPE" in capitals. The last shows that
// this member's name is matched exactly, unlike ordinary record members. The valid element after
// them still reads, at index 8.
TEST_F(JsonActionsTest, ListsReadUnknownOrMissingTypesAsNullAtTheirPlaces) {
    auto assets = std::make_shared<MemoryTextAssetSource>();
    TextAssets::SetSource(assets);
    assets->Set("Config/t.json.txt", R"({
        "id": 1,
        "actions": [
            {"type": "RayBulletAction", "time": 100, "id": 3, "flySpeed": 2.5, "mountPoint": "muzzle"},
            {"type": "Unknown"},
            {"foo": 1},
            {"type": 3},
            {"type": "EnterAction"},
            "text",
            null,
            {"TYPE": "LaunchBulletAction"},
            {"type": "LaunchBulletAction", "time": 5, "bulletIds": [4, 6]}
        ],
        "behaviors": [{"type": "IdleTurnAction", "intervalMin": 2, "maxCount": 3}, {"type": "springboard"}],
        "props": {"type": "springboard", "upForce": 9.5, "stuntId": 4}
    })");
    // No settings are passed, yet the actions are resolved: a document load applies the shared
    // ones by itself. A table load has to be given them.
    auto doc = DataManager::Instance()->LoadJsonData<jatest::Timeline>("Config/t.json.txt");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->actions.size(), 9u);
    auto ray = std::dynamic_pointer_cast<RayBulletAction>(doc->actions[0]);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->time, 100);
    EXPECT_EQ(ray->id, 3);
    EXPECT_FLOAT_EQ(ray->flySpeed, 2.5f);
    EXPECT_EQ(ray->mountPoint, "muzzle");
    // Element i matches the place in the JSON, so an entry that was dropped instead of nulled
    // would shift the rest and fail here.
    for (size_t i = 1; i <= 7; ++i) EXPECT_EQ(doc->actions[i], nullptr) << "element " << i;
    auto launch = std::dynamic_pointer_cast<LaunchBulletAction>(doc->actions[8]);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->bulletIds, (std::vector<std::int32_t>{4, 6}));

    ASSERT_EQ(doc->behaviors.size(), 2u);
    auto idle = std::dynamic_pointer_cast<IdleTurnAction>(doc->behaviors[0]);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->intervalMin, 2);
    EXPECT_EQ(idle->maxCount, 3);
    EXPECT_EQ(doc->behaviors[1], nullptr);  // a props action is no behaviour

    auto springboard = std::dynamic_pointer_cast<PropsSpringboardAction>(doc->props);
    ASSERT_NE(springboard, nullptr);
    EXPECT_FLOAT_EQ(springboard->upForce, 9.5f);
    EXPECT_EQ(springboard->stuntId, 4);
}

TEST_F(JsonActionsTest, BehaviourTimelinesReadThroughTheStore) {
    auto assets = std::make_shared<MemoryTextAssetSource>();
    TextAssets::SetSource(assets);
    assets->Set("Config/Behavior/m1.json.txt",
                R"({"actions": [{"type": "MonsterMoveAction", "time": 200, "speed": [1, 2], "wayType": 2},
                                 {"type": "AttackAction", "time": 900, "count": 2}], "distance": 4})");
    auto timeline = DataManager::Instance()->LoadJsonData<BehaviorData>("Config/Behavior/m1.json.txt");
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->actions.size(), 2u);
    auto move = std::dynamic_pointer_cast<MonsterMoveAction>(timeline->actions[0]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->time, 200);
    // The JSON has whole numbers, which are read into the float list.
    EXPECT_EQ(move->speed, (std::vector<float>{1, 2}));
    EXPECT_EQ(static_cast<int>(move->wayType), 2);
    EXPECT_NE(std::dynamic_pointer_cast<AttackAction>(timeline->actions[1]), nullptr);
    // The text gives no duration, so this is the default, the same number as GameConst::DURATION.
    EXPECT_EQ(timeline->duration, 1000000000);
    EXPECT_FLOAT_EQ(timeline->distance, 4.0f);
}

// The start-up loads the gun presentation table with the shared settings.
TEST_F(JsonActionsTest, TablesWithActionListsReadWithTheSharedSettings) {
    auto assets = std::make_shared<MemoryTextAssetSource>();
    TextAssets::SetSource(assets);
    assets->Set("Config/DefaultGunInfo.json.txt",
                R"([{"id": 2, "actions": [{"type": "LaunchBulletAction", "time": 50, "bulletIds": [1]},
                                          {"type": "Nope"}]}])");
    DataManager* store = DataManager::Instance();
    // The settings are passed as a raw pointer, and the utility keeps owning them.
    ASSERT_TRUE((store->LoadJsonData<DefaultGunInfo, std::vector<DefaultGunInfo>>(
        "Config/DefaultGunInfo.json.txt", utility->jsonSerializerSettings.get())));
    auto gun = store->GetData<DefaultGunInfo>(2);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->actions.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<LaunchBulletAction>(gun->actions[0]), nullptr);
    EXPECT_EQ(gun->actions[1], nullptr);

    // Without the settings the actions cannot be told apart: every entry is null.
    store->Unload<DefaultGunInfo>();
    // The load still succeeds. Lacking the settings costs the actions, not the record or its
    // table.
    ASSERT_TRUE((store->LoadJsonData<DefaultGunInfo, std::vector<DefaultGunInfo>>("Config/DefaultGunInfo.json.txt")));
    EXPECT_EQ(store->GetData<DefaultGunInfo>(2)->actions[0], nullptr);
}

// Leaves the class null where reading must give no action, which is a normal outcome and not a
// parse error.
struct ReadCase {
    const char* json;
    const char* cls;  // null: no action
};

TEST_F(JsonActionsTest, TheConverterReadsOneValue) {
    const CharacterDataConverter& converter = *utility->characterDataConverter;
    // In the SummonAction case "type" comes second, so the converter has to look for it and cannot
    // rely on its place.
    const ReadCase cases[] = {
        {R"({"type":"RayBulletAction","id":7})", "RayBulletAction"},
        {R"({"time":1,"type":"SummonAction","summonCount":2})", "SummonAction"},
        {R"({"type":"springboard"})", "PropsSpringboardAction"},
        {R"({"type":"Unknown"})", nullptr},
        {R"({"foo":1})", nullptr},
        {R"({"type":3})", nullptr},
        {R"({"type":null})", nullptr},
        {R"(["RayBulletAction"])", nullptr},
        {R"("RayBulletAction")", nullptr},
        {R"(null)", nullptr},
        {R"({"type":"rayBulletAction"})", nullptr},  // names are exact
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.json);
        engine::json::Tree tree;
        ASSERT_TRUE(engine::json::Parse(c.json, tree));
        ConvertedAction action = converter.ReadJson(tree);
        if (c.cls == nullptr) {
            EXPECT_FALSE(action);
        } else {
            // Must stop here on failure, because the next line goes through action.type.
            ASSERT_TRUE(action);
            EXPECT_EQ(action.type->name, c.cls);
        }
    }
    engine::json::Tree tree;
    ASSERT_TRUE(engine::json::Parse(R"({"type":"RayBulletAction","id":7,"time":30})", tree));
    ConvertedAction ray = converter.ReadJson(tree);
    // As casts to the class itself or to one of its bases, and gives null for an unrelated one.
    // The time is reached through CharacterStateAction, and the same action seen as PropsAction is
    // null.
    ASSERT_NE(ray.As<RayBulletAction>(), nullptr);
    EXPECT_EQ(ray.As<RayBulletAction>()->id, 7);
    EXPECT_EQ(ray.As<CharacterStateAction>()->time, 30);
    EXPECT_EQ(ray.As<PropsAction>(), nullptr);
    // A declared base the class is not a kind of.
    EXPECT_FALSE(converter.ReadJson(tree, &engine::TypeInfoOf<BehaviorAction>()));
    // With a declared base the converter also checks kinship: the same tree is refused for
    // BehaviorAction and accepted for GunAction.
    EXPECT_TRUE(converter.ReadJson(tree, &engine::TypeInfoOf<GunAction>()));
}

TEST_F(JsonActionsTest, WritingPutsTheTypeNameFirst) {
    const CharacterDataConverter& converter = *utility->characterDataConverter;
    auto launch = std::make_shared<LaunchBulletAction>();
    launch->time = 40;
    launch->bulletIds = {2, 3};
    launch->type = "stale";  // the registered name is what is written
    // Passed on as its base, so the name written must come from the object's real class and not
    // from the pointer's type.
    std::shared_ptr<GunAction> asBase = launch;
    engine::json::Tree tree = converter.WriteJson(asBase);
    ASSERT_TRUE(tree.IsObject());
    ASSERT_FALSE(tree.GetMembers().empty());
    EXPECT_EQ(tree.GetMembers().front().first, "type");
    EXPECT_EQ(tree.GetMembers().front().second.AsString(), "LaunchBulletAction");
    // The record has a type field of its own. Counting shows that it was not written a second time
    // beside the name put in front.
    int typeMembers = 0;
    for (const auto& m : tree.GetMembers()) typeMembers += m.first == "type";
    EXPECT_EQ(typeMembers, 1);
    EXPECT_EQ(tree.Find("time")->AsInt64(), 40);

    // And it reads back as the same action.
    auto back = converter.ReadJson(tree).As<LaunchBulletAction>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bulletIds, launch->bulletIds);
    EXPECT_EQ(back->time, 40);

    // An unregistered class keeps its fields, without a name (and a warning).
    engine::LogCapture log;
    // GunAction is one of the bases the converter accepts, but it has no name of its own, so it
    // can be written but not told apart when read back.
    engine::json::Tree plain = converter.WriteJson(std::make_shared<GunAction>());
    EXPECT_TRUE(plain.IsObject());
    EXPECT_TRUE(log.Contains("no registered name", engine::LogLevel::Warning));
}

TEST_F(JsonActionsTest, SerializeAndDeserializeUseTheSharedSettings) {
    jatest::Timeline timeline;
    timeline.id = 2;
    auto ray = std::make_shared<RayBulletAction>();
    ray->id = 11;
    // A null inside a list is written and keeps its place, as the size of 2 after reading shows.
    // The null props member is left out of the text altogether.
    timeline.actions = {ray, nullptr};
    std::string text = utility->SerializeData(timeline);
    // Searching with the opening brace checks that the type comes first in the action's object,
    // not just that it occurs.
    EXPECT_NE(text.find(R"({"type":"RayBulletAction")"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"props\""), std::string::npos) << text;  // null values are left out

    std::optional<jatest::Timeline> back = utility->DeserializeData<jatest::Timeline>(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->actions.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<RayBulletAction>(back->actions[0])->id, 11);
    EXPECT_EQ(back->actions[1], nullptr);

    // Capture starts here, after the successful round trip, so the single error counted is the one
    // from the cut-off text.
    engine::LogCapture log;
    EXPECT_FALSE(utility->DeserializeData<jatest::Timeline>("{").has_value());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(JsonActionsTest, UnInitDropsEverythingAndANewInstanceRebuilds) {
    // This extra reference keeps the map alive after the utility is gone, which makes it possible
    // to see that it was cleared. The utility member itself must not be used after
    // DestroyInstance.
    std::shared_ptr<ActionNameToType> names = utility->nameToType;
    CustomJsonUtility::DestroyInstance();
    EXPECT_TRUE(names->empty());  // emptied, not just dropped
    CustomJsonUtility* fresh = CustomJsonUtility::Instance();
    // The same 18 names as in the registration test, so the number has to change with that list.
    EXPECT_EQ(fresh->nameToType->size(), 18u);
    EXPECT_NE(fresh->characterDataConverter, nullptr);
}

}  // namespace
}  // namespace ZanGame
