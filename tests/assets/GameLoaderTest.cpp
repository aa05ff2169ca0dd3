// Asset path joiners and the combat resource loader: the load list of a level, the
// frames and progress of the sliced load, and every failure ending with the callback.

#include <gtest/gtest.h>

#include "AssetsTestSupport.h"
#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMonster.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/json/Reader.h"

namespace {

using assetstest::AssetsTest;
using ZanGame::DataManager;
using ZanGame::EJointStringType;
using ZanGame::GameConst;
using ZanGame::GameLoaderInfo;
using ZanGame::GameLoaderUtility;
using ZanGame::GameplayDataInfo;
using ZanGame::JsonDataType;

// Checks the path joiners, the monster theme filter and the load list by themselves, then whole
// combat loads over made-up config texts. CombatLoadTest::SetUp starts the resource manager, puts
// the texts in memory, reads them into the data manager, links the records and installs a road
// builder, in that order because each step uses the one before. RunLoad then starts a request and
// steps frames, noting the frame of each progress report and of the completion. The tests compare
// those frames, the finished list, the object pool and the log. Loader, store and pool are
// singletons, torn down after each test.
GameLoaderUtility* Loader() { return GameLoaderUtility::Instance(); }

// ---- joiners ----

TEST_F(AssetsTest, JoinersBuildFolderNameAndExtensionPerKind) {
    struct Case {
        char joiner;  // 'p' prefab, 'j' json, 'i' image
        std::string name;
        EJointStringType kind;
        std::string path;
    };
    // An empty prefab name gives a fixed fallback without folder or extension, while an empty json
    // name is still joined, to "Config/.json.txt". A kind that has no folder for a joiner adds
    // only the extension, as Config does for prefabs with "x.prefab".
    const std::vector<Case> cases = {
        {'p', "e201003", EJointStringType::Effect, "Prefabs/effect/e201003.prefab"},
        {'p', "CombatUIView", EJointStringType::Combat, "Prefabs/combat/CombatUIView.prefab"},
        {'p', "1005_6", EJointStringType::Environment, "Prefabs/mapEnvironment/1005_6.prefab"},
        {'p', "m1", EJointStringType::Monster, "Prefabs/monster/m1.prefab"},
        {'p', "", EJointStringType::Monster, "a011_split"},
        {'p', "", EJointStringType::Config, "a011_split"},
        {'p', "x", EJointStringType::Config, "x.prefab"},
        {'j', "MapInfo", EJointStringType::Config, "Config/MapInfo.json.txt"},
        {'j', "m1", EJointStringType::Behavior, "Config/Behavior/m1.json.txt"},
        {'j', "motor", EJointStringType::Animation, "Config/Animation/motor.json.txt"},
        {'j', "x", EJointStringType::Gun, "x.json.txt"},
        {'j', "", EJointStringType::Config, "Config/.json.txt"},
        {'i', "icon", EJointStringType::Main, "Images/Main/icon.png"},
        {'i', "icon", EJointStringType::Item, "Images/Item/icon.png"},
        {'i', "hp", EJointStringType::Combat, "Images/combat/hp.png"},
        {'i', "x", EJointStringType::Map, "x.png"},
    };
    for (const Case& c : cases) {
        // Any letter other than 'p' and 'j' is taken as an image row.
        std::string path = c.joiner == 'p'   ? GameConst::JointPrefab(c.name, c.kind)
                           : c.joiner == 'j' ? GameConst::JointJson(c.name, c.kind)
                                             : GameConst::JointImage(c.name, c.kind);
        EXPECT_EQ(path, c.path) << c.joiner << " " << c.name;
    }
}

TEST_F(AssetsTest, JoinerCachesAreKeyedByKindAndName) {
    EXPECT_EQ(GameConst::JointPrefab("n", EJointStringType::Monster), "Prefabs/monster/n.prefab");
    EXPECT_EQ(GameConst::JointPrefab("n", EJointStringType::Props), "Prefabs/props/n.prefab");
    // Repeats the first call after another kind has used the same name. A cache keyed by the name
    // alone would give a wrong folder in one of these calls.
    EXPECT_EQ(GameConst::JointPrefab("n", EJointStringType::Monster), "Prefabs/monster/n.prefab");
    EXPECT_EQ(GameConst::JointJson("n", EJointStringType::Config), "Config/n.json.txt");
    EXPECT_EQ(GameConst::JointImage("n", EJointStringType::Main), "Images/Main/n.png");
    EXPECT_EQ(GameConst::JointJson("n", EJointStringType::Behavior), "Config/Behavior/n.json.txt");
}

TEST_F(AssetsTest, MonsterThemeTest) {
    // The lists as monster records read them: absent, empty, with and without the theme.
    ZanGame::MonsterInfo absent, null, none, holds, lacks;
    // A missing key and an explicit null both leave the list unset, while [] sets it to an empty
    // list. The filter depends on the difference: an unset list passes on every road tried here,
    // an empty one does not pass on a road with a theme.
    ASSERT_TRUE(engine::json::Read(R"({"id": 1})", absent));
    ASSERT_TRUE(engine::json::Read(R"({"id": 1, "themes": null})", null));
    ASSERT_TRUE(engine::json::Read(R"({"id": 2, "themes": []})", none));
    ASSERT_TRUE(engine::json::Read(R"({"id": 3, "themes": [1, 3]})", holds));
    ASSERT_TRUE(engine::json::Read(R"({"id": 4, "themes": [1, 2]})", lacks));
    EXPECT_FALSE(absent.themes.has_value());
    EXPECT_FALSE(null.themes.has_value());
    EXPECT_TRUE(none.themes.has_value());
    auto road = std::make_shared<ZanGame::MapRoadInfo>();
    road->theme = 3;
    EXPECT_TRUE(Loader()->CheckMonsterTheme(absent.themes.get()));
    // The list [1, 3] cannot match until a current road supplies a theme. Once the road with theme
    // 3 is set, it passes and [1, 2] still fails.
    EXPECT_FALSE(Loader()->CheckMonsterTheme(holds.themes.get())) << "no current road";
    Loader()->SetCurrentMapRoadInfo(road);
    EXPECT_TRUE(Loader()->CheckMonsterTheme(absent.themes.get()));
    EXPECT_FALSE(Loader()->CheckMonsterTheme(none.themes.get()));
    EXPECT_TRUE(Loader()->CheckMonsterTheme(holds.themes.get()));
    EXPECT_FALSE(Loader()->CheckMonsterTheme(lacks.themes.get()));
}

TEST(GameLoaderInfoTest, ListsKeepFirstAdditionsOnly) {
    GameLoaderInfo info;
    info.AddResourceName("a");
    info.AddResourceName("b");
    info.AddResourceName("a");
    const auto doc = JsonDataType::Of<ZanGame::BehaviorData>();
    const auto list = JsonDataType::Of<std::vector<std::shared_ptr<ZanGame::AnimationStateData>>>();
    info.AddJsonName("j", doc);
    // The same name with another type is dropped, so the type given first decides how the document
    // will be read.
    info.AddJsonName("j", list);
    EXPECT_EQ(info.resources, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(info.jsons.size(), 1u);
    EXPECT_EQ(info.jsons[0].second, doc);
    // Two different templates and one document make 3, as the total spans both lists.
    EXPECT_EQ(info.numTotalResources(), 3);
    info.Clear();
    EXPECT_EQ(info.numTotalResources(), 0);
}

// ---- the combat load ----

class CombatLoadTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        {
            // Closed before the texts are set up, so that this capture holds the start-up messages
            // alone.
            engine::LogCapture quiet;
            InitResources();
        }
        // Installed before the LoadJsonData calls below, which read their texts through it. The
        // fixture keeps the pointer so that a test can add texts later with Put.
        texts = std::make_shared<ZanGame::MemoryTextAssetSource>();
        ZanGame::TextAssets::SetSource(texts);
        // Level 1 is complete. Level 2 names road plan 9 and preload 9, which no table below
        // contains, and serves the failure cases.
        Put("Config/MapInfo.json.txt",
            R"([{"id": 1, "characterId": 1, "mapRoadId": 1, "preloadId": 1, "skyPrefab": "sky_1", "environment": 1005},
                {"id": 2, "mapRoadId": 9, "preloadId": 9, "skyPrefab": "sky_1", "environment": 1005}])");
        Put("Config/DefaultCharacterInfo.json.txt", R"([{"id": 1, "prefab": "bike_1"}])");
        Put("Config/CharacterInfo.json.txt", R"([{"id": 1, "defaultInfoId": 1}])");
        Put("Config/DefaultRoleInfo.json.txt", R"([{"id": 1, "prefab": "rider_1"}])");
        Put("Config/RoleInfo.json.txt", R"([{"id": 1, "defaultInfoId": 1}])");
        Put("Config/DefaultGunInfo.json.txt", R"([{"id": 1, "prefab": "gun_1"}, {"id": 2, "prefab": "gun_2"}])");
        Put("Config/GunInfo.json.txt", R"([{"id": 1, "defaultInfoId": 1}, {"id": 2, "defaultInfoId": 2}])");
        Put("Config/MapRoadInfo.json.txt", R"([{"id": 1, "theme": 1}])");
        Put("Config/RoadsDataInfo.json.txt", R"([{"id": 101, "prefab": "road_intro", "type": 1},
                                                 {"id": 102, "prefab": "road_a", "type": 4},
                                                 {"id": 103, "prefab": "road_b", "type": 5},
                                                 {"id": 104, "prefab": "road_loop", "type": 3}])");
        Put("Config/PropsInfo.json.txt", R"([{"id": 1, "type": 1, "prefab": "coin"}])");
        // Roads ask for monsters with objectId 2, which selects by type and not by id. Of the type
        // 2 records, on a road with theme 1, id 1 passes by its list and id 5 because it has none.
        // Id 2 has another theme and id 3 an empty list. So m2 reaches the load list through id 5,
        // and m4, being type 3, never does.
        Put("Config/MonsterInfo.json.txt",
            R"([{"id": 1, "type": 2, "prefabs": "m1", "splitPrefabs": "m1_split", "themes": [1]},
                {"id": 2, "type": 2, "prefabs": "m2", "themes": [2]},
                {"id": 3, "type": 2, "prefabs": "m3", "themes": []},
                {"id": 4, "type": 3, "prefabs": "m4", "themes": [1]},
                {"id": 5, "type": 2, "prefabs": "m2"}])");
        // Type 1 names end up below Config/Animation and type 2 names below Config/Behavior, which
        // is where the two documents are put further down.
        Put("Config/PreloadInfo.json.txt",
            R"([{"id": 1, "preloadList": [{"names": ["anim_1"], "type": 1}, {"names": ["beh_1"], "type": 2}]}])");
        Put("Config/road_intro.json.txt",
            R"([{"props": [{"type": 1, "objectId": 1}, {"type": 2, "objectId": 2}]}])");
        // Props id 99 exists in no table, so a load of level 1 logs an error for it and still
        // completes. The last failure case relies on this.
        Put("Config/road_a.json.txt", R"([{"props": [{"type": 2, "objectId": 2}, {"type": 1, "objectId": 99}]}])");
        Put("Config/Animation/anim_1.json.txt", R"([{"id": 1, "duration": 5}])");
        Put("Config/Behavior/beh_1.json.txt", R"({"id": 1, "duration": 7})");

        using namespace ZanGame;
        DataManager* store = DataManager::Instance();
        store->LoadJsonData<MapInfo, std::vector<MapInfo>>("Config/MapInfo.json.txt");
        store->LoadJsonData<DefaultCharacterInfo, std::vector<DefaultCharacterInfo>>(
            "Config/DefaultCharacterInfo.json.txt");
        store->LoadJsonData<CharacterInfo, std::vector<CharacterInfo>>("Config/CharacterInfo.json.txt");
        store->LoadJsonData<DefaultRoleInfo, std::vector<DefaultRoleInfo>>("Config/DefaultRoleInfo.json.txt");
        store->LoadJsonData<RoleInfo, std::vector<RoleInfo>>("Config/RoleInfo.json.txt");
        store->LoadJsonData<DefaultGunInfo, std::vector<DefaultGunInfo>>("Config/DefaultGunInfo.json.txt");
        store->LoadJsonData<GunInfo, std::vector<GunInfo>>("Config/GunInfo.json.txt");
        store->LoadJsonData<MapRoadInfo, std::vector<MapRoadInfo>>("Config/MapRoadInfo.json.txt");
        store->LoadJsonData<RoadDataInfo, std::vector<RoadDataInfo>>("Config/RoadsDataInfo.json.txt");
        store->LoadJsonData<PropsInfo, std::vector<PropsInfo>>("Config/PropsInfo.json.txt");
        store->LoadJsonData<MonsterInfo, std::vector<MonsterInfo>>("Config/MonsterInfo.json.txt");
        store->LoadJsonData<PreloadInfo, std::vector<PreloadInfo>>("Config/PreloadInfo.json.txt");
        // The prefab names sit in the default records, so each character, rider and gun must be
        // linked to its default before a load list can be built from it.
        store->GetData<CharacterInfo>(1)->defaultInfo = store->GetData<DefaultCharacterInfo>(1);
        store->GetData<RoleInfo>(1)->defaultInfo = store->GetData<DefaultRoleInfo>(1);
        store->GetData<GunInfo>(1)->defaultInfo = store->GetData<DefaultGunInfo>(1);
        store->GetData<GunInfo>(2)->defaultInfo = store->GetData<DefaultGunInfo>(2);

        // The run's sequence: the intro, then a, b, a and the loop segment.
        GameLoaderUtility::SetRoadSequenceBuilder([](MapRoadInfo& info, std::int32_t environment) {
            DataManager* s = DataManager::Instance();
            info.introRoadInfo = s->GetData<RoadDataInfo>(101);
            // Record 102 is used twice on purpose. Both places point to the same shared record,
            // which lets a test check that the loader gives each occurrence an environment of its
            // own.
            info.roads = {s->GetData<RoadDataInfo>(102), s->GetData<RoadDataInfo>(103), s->GetData<RoadDataInfo>(102),
                          s->GetData<RoadDataInfo>(104)};
            builtWith = environment;
        });
        // Replaces the host that InitResources installed; the loads of this fixture run on the new
        // one.
        MakeHost();
        data.levelId = 1;
        data.characterId = 1;
        data.roleId = 1;
        // Gun 1 is carried twice, yet its template must be listed once.
        data.gunIds = {1, 2, 1};
    }

    void TearDown() override {
        // The builder and the random script are set through static calls, so they are cleared here
        // to keep them from reaching the next test.
        GameLoaderUtility::SetRoadSequenceBuilder(nullptr);
        engine::Random::ClearScript();
        AssetsTest::TearDown();
    }

    void Put(const std::string& path, const std::string& text) { texts->Set(path, text); }

    // Starts a load and steps frames until it completes; returns the frame count,
    // counting the frame of the call as 1 (0 when it never completed).
    int RunLoad(const GameplayDataInfo& request) {
        // A second completion within the same frame turns the result into -1, which fails both the
        // exact frame checks and the checks for a value above 0. A request that ends inside the
        // call itself returns 1 without stepping a frame.
        int frame = 1, completedAt = 0;
        Loader()->LoadCombatResource(
            request, [&] { completedAt = completedAt ? -1 : frame; },
            [&](float p) { progress.emplace_back(frame, p); });
        while (completedAt == 0 && frame < 200) {
            ++frame;
            E().Frame();
        }
        return completedAt;
    }

    std::shared_ptr<ZanGame::MemoryTextAssetSource> texts;
    GameplayDataInfo data;
    // Pairs of frame number and reported value. RunLoad appends and does not clear, so a test that
    // runs several loads collects the reports of all of them.
    std::vector<std::pair<int, float>> progress;
    // Static so that the road builder, a lambda without captures, can write to it.
    static inline std::int32_t builtWith = 0;
};

TEST_F(CombatLoadTest, LevelListsEveryTemplateOnceInOrderAndEveryDocument) {
    // The intro variant draw (6), then the variants of a, b, a and the loop: 1, 3, 4, 1.
    engine::Random::ScriptValues({0.0, 0.0, 0.5, 0.99, 0.0});
    EXPECT_EQ(RunLoad(data), 6);
    EXPECT_EQ(builtWith, 1005);
    const auto& info = Loader()->gameLoaderInfo();
    ASSERT_NE(info, nullptr);
    // Order matters as much as content: sky, character, rider and guns come first, then the roads
    // as they are played. The second road_a adds only 1005_4, because its template and monsters
    // are already listed. The loop draws 1005_1 again and so adds only its own template.
    EXPECT_EQ(info->resources, (std::vector<std::string>{
                                   "Prefabs/character/sky_1.prefab",
                                   "Prefabs/character/bike_1.prefab",
                                   "Prefabs/character/rider_1.prefab",
                                   "Prefabs/gun/gun_1.prefab",
                                   "Prefabs/gun/gun_2.prefab",
                                   "Prefabs/mapEnvironment/1005_6.prefab",
                                   "Prefabs/map/road_intro.prefab",
                                   "Prefabs/props/coin.prefab",
                                   "Prefabs/monster/m1.prefab",
                                   "Prefabs/monster/m1_split.prefab",
                                   "Prefabs/monster/m2.prefab",
                                   "Prefabs/map/road_a.prefab",
                                   "Prefabs/mapEnvironment/1005_1.prefab",
                                   "Prefabs/map/road_b.prefab",
                                   "Prefabs/mapEnvironment/1005_3.prefab",
                                   "Prefabs/mapEnvironment/1005_4.prefab",
                                   "Prefabs/map/road_loop.prefab",
                               }));
    ASSERT_EQ(info->jsons.size(), 2u);
    EXPECT_EQ(info->jsons[0].first, "Config/Animation/anim_1.json.txt");
    EXPECT_EQ(info->jsons[1].first, "Config/Behavior/beh_1.json.txt");

    // Each occurrence of the run keeps its own environment; the shared records are untouched.
    DataManager* store = DataManager::Instance();
    const auto& run = Loader()->CurrentMapRoadInfo();
    ASSERT_TRUE(run);
    // The run has to be a separate object, because environments are written into it. road_a stands
    // at places 0 and 2 with 1005_1 and 1005_4, and a single shared record could hold just one of
    // them.
    EXPECT_NE(run, store->GetData<ZanGame::MapRoadInfo>(1));
    EXPECT_EQ(run->introRoadInfo->environment, "1005_6");
    std::vector<std::string> environments;
    for (const auto& road : run->roads) environments.push_back(road->environment);
    EXPECT_EQ(environments, (std::vector<std::string>{"1005_1", "1005_3", "1005_4", "1005_1"}));
    for (int id : {101, 102, 103, 104}) EXPECT_EQ(store->GetData<ZanGame::RoadDataInfo>(id)->environment, "") << id;
    // The road builder filled the run's copy, so the stored plan must still have no roads.
    // Otherwise one load would change the starting point of the next.
    EXPECT_TRUE(store->GetData<ZanGame::MapRoadInfo>(1)->roads.empty());

    // Every template is in the pool with one ready instance; documents are cached.
    auto* pool = ZanGame::SceneObjectPoolService::Instance();
    for (const std::string& path : info->resources) {
        EXPECT_NE(pool->GetPrefab(path), nullptr) << path;
        EXPECT_EQ(pool->FreeCount(path), 1u) << path;
    }
    EXPECT_NE(store->GetData<ZanGame::BehaviorData>("Config/Behavior/beh_1.json.txt"), nullptr);
    auto anim = store->GetData<std::vector<std::shared_ptr<ZanGame::AnimationStateData>>>(
        "Config/Animation/anim_1.json.txt");
    // Must hold before the value is read in the next line, hence an assertion that stops the test.
    ASSERT_TRUE(anim.has_value());
    EXPECT_EQ(anim->size(), 1u);
    EXPECT_FALSE(Loader()->isLoading());
}

TEST_F(CombatLoadTest, EmptyListReportsZeroThenOneAndCompletesOnTheSixthFrame) {
    int frame = 1, completedAt = 0;
    Loader()->LoadGameplay(
        std::make_shared<GameLoaderInfo>(), [&] { completedAt = frame; },
        [&](float p) { progress.emplace_back(frame, p); });
    // The flag is already set when the call returns, before a frame has run.
    EXPECT_TRUE(Loader()->isLoading());
    // Starts as true so that the test fails if the load ends without frame 5 being sampled.
    bool loadingOnFifth = true;
    while (completedAt == 0 && frame < 50) {
        ++frame;
        E().Frame();
        if (frame == 5) loadingOnFifth = Loader()->isLoading();
    }
    EXPECT_EQ(completedAt, 6);
    EXPECT_FALSE(loadingOnFifth) << "cleared one frame before the completion";
    // Zero is reported inside the call and one in frame 4, two frames before the completion. With
    // no items there is nothing to report in between.
    EXPECT_EQ(progress, (std::vector<std::pair<int, float>>{{1, 0.0f}, {4, 1.0f}}));
}

TEST_F(CombatLoadTest, SlicesEndAfterTheItemThatCrossesTenthOfASecond) {
    // Nine documents; every clock reading advances real time by 0.03 s, so a slice
    // spends four readings after its start: 0.12 s > 0.1 s after the fourth item.
    auto info = std::make_shared<GameLoaderInfo>();
    for (int i = 0; i < 9; ++i) {
        const std::string path = "Config/Behavior/s" + std::to_string(i) + ".json.txt";
        Put(path, R"({"id": 1})");
        info->AddJsonName(path, JsonDataType::Of<ZanGame::BehaviorData>());
    }
    int frame = 1, completedAt = 0;
    Loader()->LoadGameplay(
        info, [&] { completedAt = frame; }, [&](float p) { progress.emplace_back(frame, p); });
    // Switched on after the call, so that the zero report in frame 1 is not affected. Three items
    // make 0.09 s, still within the limit, and the fourth makes 0.12 s and ends the slice. Frame 2
    // therefore reports 4/9 and frame 3 reports 8/9.
    E().GetVirtualClock()->SetAdvancePerRead(0.03);
    while (completedAt == 0 && frame < 50) {
        ++frame;
        E().Frame();
    }
    // Reset before the assertions, since a failing ASSERT leaves the test at once and would skip
    // it.
    E().GetVirtualClock()->SetAdvancePerRead(0.0);
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0], (std::pair<int, float>{1, 0.0f}));
    EXPECT_EQ(progress[1].first, 2);
    EXPECT_FLOAT_EQ(progress[1].second, 4.0f / 9.0f);
    EXPECT_EQ(progress[2].first, 3);
    EXPECT_FLOAT_EQ(progress[2].second, 8.0f / 9.0f);
    // The last document ends no slice: nothing until the final report.
    EXPECT_EQ(progress[3], (std::pair<int, float>{6, 1.0f}));
    // The completion again follows two frames after the final report, 6 to 8, as it does for the
    // empty list with 4 to 6.
    EXPECT_EQ(completedAt, 8);
}

TEST_F(CombatLoadTest, ProgressAndCompletionAreLogged) {
    // Opened before the load starts, because the zero report is made inside the call and would be
    // missed otherwise.
    engine::LogCapture log;
    RunLoad(data);
    EXPECT_TRUE(log.Contains("NotifyProgress progress=0"));
    EXPECT_TRUE(log.Contains("NotifyProgress progress=1"));
    EXPECT_TRUE(log.Contains("NotifyComplete"));
}

TEST_F(CombatLoadTest, SecondRequestWhileLoadingEndsAtOnceAndTheFirstCompletesOnce) {
    int first = 0, second = 0;
    Loader()->LoadCombatResource(data, [&] { ++first; }, nullptr);
    engine::LogCapture log;
    Loader()->LoadCombatResource(data, [&] { ++second; }, nullptr);
    // A refused request still gets its callback, and inside the call, so a caller that waits for
    // it is not left hanging.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning));
    // Runs past the sixth frame, in which this load completes, so a repeated callback would show
    // in the counts.
    Frames(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(CombatLoadTest, FailuresAreLoggedAndEndTheLoadWithItsCallback) {
    // Each row changes a copy of the working request and names the error it must log. listsSky
    // tells whether the list got as far as its first entry before the failure.
    struct Case {
        std::string name;
        std::function<void(GameplayDataInfo&)> change;
        std::string logged;
        bool listsSky;
    };
    // Level 2 serves two rows, as both its road plan and its preload are missing. The last row
    // changes nothing, because road_a already names the unknown props id 99. Only the unknown
    // level leaves no sky, since the sky's name comes from the level record.
    const std::vector<Case> cases = {
        {"unknown level", [](GameplayDataInfo& d) { d.levelId = 7; }, "Can not find MapInfo id : 7", false},
        {"no character", [](GameplayDataInfo& d) { d.characterId = 5; }, "Can not find CharacterInfo id : 5", true},
        {"no rider", [](GameplayDataInfo& d) { d.roleId = 6; }, "Can not find RoleInfo id : 6", true},
        {"no gun", [](GameplayDataInfo& d) { d.gunIds = {1, 8}; }, "Can not find GunInfo id : 8", true},
        {"no road", [](GameplayDataInfo& d) { d.levelId = 2; }, "Can not find MapRoadInfo id : 9", true},
        {"no preload", [](GameplayDataInfo& d) { d.levelId = 2; }, "Can not find PreloadInfo id : 9", true},
        {"no props", [](GameplayDataInfo&) {}, "Can not find PropsInfo id : 99", true},
    };
    for (const Case& c : cases) {
        GameplayDataInfo request = data;
        c.change(request);
        // A new capture for each row, so that an error logged by an earlier row cannot satisfy
        // this one.
        engine::LogCapture log;
        // Asks only that the callback came, not in which frame, since the rows fail at different
        // points.
        EXPECT_GT(RunLoad(request), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Error)) << c.name;
        EXPECT_FALSE(Loader()->isLoading()) << c.name;
        if (c.listsSky) {
            ASSERT_NE(Loader()->gameLoaderInfo(), nullptr);
            // The sky is listed before character, rider, guns and roads are looked up, so a
            // failure in any of these leaves it at the front.
            EXPECT_EQ(Loader()->gameLoaderInfo()->resources.front(), "Prefabs/character/sky_1.prefab") << c.name;
        }
    }
}

TEST_F(CombatLoadTest, WithoutRoadBuilderTheMissingIntroIsLoggedAndTheLoadCompletes) {
    // Undoes the builder from SetUp. The stored plan has no intro of its own, so both errors below
    // follow from this one call.
    GameLoaderUtility::SetRoadSequenceBuilder(nullptr);
    engine::LogCapture log;
    EXPECT_GT(RunLoad(data), 0);
    EXPECT_TRUE(log.Contains("No road-sequence builder", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("has no intro road", engine::LogLevel::Error));
}

TEST_F(CombatLoadTest, ALevelWhoseRoadCannotGoOnIsRefusedNamingTheLevel) {
    struct Case {
        std::vector<int> roads;
        std::string logged;
    };
    // The second plan does contain segment 104, but in first place, and is refused all the same.
    // The plan from SetUp, which ends with 104, is accepted.
    for (const Case& c : {Case{{}, "The level 1 cannot be played: its road plan 1 has an empty road list"},
                          Case{{104, 102, 103}, "The level 1 cannot be played: its road plan 1 has no loop segment"}}) {
        const std::vector<int> ids = c.roads;
        // The ids are captured by value, because the loader keeps the builder after this loop pass
        // has ended.
        GameLoaderUtility::SetRoadSequenceBuilder([ids](ZanGame::MapRoadInfo& info, std::int32_t) {
            // The intro is valid in both cases, so the refusal can come only from the road list.
            info.introRoadInfo = DataManager::Instance()->GetData<ZanGame::RoadDataInfo>(101);
            info.roads.clear();
            for (int id : ids) info.roads.push_back(DataManager::Instance()->GetData<ZanGame::RoadDataInfo>(id));
        });
        engine::LogCapture log;
        int done = 0;
        Loader()->LoadCombatResource(data, [&] { ++done; }, nullptr);
        // No frame is stepped, so the refusal must have called back inside the call. It also
        // leaves no current road behind, which a later theme check would otherwise use.
        EXPECT_EQ(done, 1) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Error)) << c.logged;
        EXPECT_FALSE(Loader()->isLoading());
        EXPECT_FALSE(Loader()->CurrentMapRoadInfo());
    }
}

TEST_F(CombatLoadTest, MissingTemplatesAreSkippedAndStillAddTheirStep) {
    auto info = std::make_shared<GameLoaderInfo>();
    // The missing template is listed first, so finding gun_1 in the pool shows that the load went
    // on after the failure.
    info->AddResourceName("Prefabs/gun/missing.prefab");
    info->AddResourceName("Prefabs/gun/gun_1.prefab");
    int done = 0;
    Loader()->LoadGameplay(info, [&] { ++done; }, nullptr);
    Frames(6);
    EXPECT_EQ(done, 1);
    auto* pool = ZanGame::SceneObjectPoolService::Instance();
    EXPECT_EQ(pool->GetPrefab("Prefabs/gun/missing.prefab"), nullptr);
    EXPECT_NE(pool->GetPrefab("Prefabs/gun/gun_1.prefab"), nullptr);
}

TEST_F(CombatLoadTest, StoppedLoadStillCompletesAndFreesTheLoader) {
    engine::SceneObject* host = engine::SceneObject::Create("ShortLived");
    // Replaces the lasting host from SetUp with one that can be destroyed during the load, which
    // takes the loader's routine with it.
    ZanGame::AssetHost::Install(host->AddComponent<assetstest::Host>());
    int done = 0;
    Loader()->LoadCombatResource(data, [&] { ++done; }, nullptr);
    EXPECT_TRUE(Loader()->isLoading());
    engine::Object::DestroyImmediate(host);
    // No frame runs after the destruction, so the completion must come from the stopping of the
    // routine itself. The loading flag has to be cleared too, or every later request would be
    // refused.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Loader()->isLoading());
}

TEST_F(CombatLoadTest, AsyncVariantLoadsTemplatesOneAtATime) {
    auto info = std::make_shared<GameLoaderInfo>();
    info->AddResourceName("Prefabs/gun/gun_1.prefab");
    // Placed between two real templates, so gun_2 in the pool proves that the routine went past
    // it.
    info->AddResourceName("Nowhere/none.prefab");
    info->AddResourceName("Prefabs/gun/gun_2.prefab");
    assetstest::Host* host = MakeHost();
    // Started directly on a host instead of through a load request. There is no callback, so the
    // routine's handle is the only sign that it has ended.
    engine::RoutineHandle r = host->StartRoutine(Loader()->LoadResourcesAsyncCoroutine(info));
    Frames(20);
    EXPECT_FALSE(r.IsRunning());
    auto* pool = ZanGame::SceneObjectPoolService::Instance();
    EXPECT_NE(pool->GetPrefab("Prefabs/gun/gun_1.prefab"), nullptr);
    EXPECT_NE(pool->GetPrefab("Prefabs/gun/gun_2.prefab"), nullptr);
    // Stricter than a null prefab: the failed path must not leave an entry in the pool at all.
    EXPECT_FALSE(pool->HasPrefabEntry("Nowhere/none.prefab"));
}

}  // namespace
