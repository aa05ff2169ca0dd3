// The run's road: the sequence built from the level records, the segments laid ahead of
// the rider and removed behind it, the environment and sky, the shoot-moment loop.

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "world/RoadTestSupport.h"
#include "world/props/ObjectsUtility.h"
#include "world/road/MapRoadUtility.h"

namespace {

using namespace ZanGame;
using worldtest::RoadWorldTest;

// A null entry comes out as 0, so a gap in the list fails the comparison instead of crashing the
// test.
std::vector<int> Ids(const std::vector<std::shared_ptr<RoadDataInfo>>& list) {
    std::vector<int> out;
    for (const auto& r : list) out.push_back(r ? r->id : 0);
    return out;
}

class RoadSequenceTest : public RoadWorldTest {
protected:
    RoadSequenceBuilder Builder() { return RoadSequenceBuilder(*GameLoaderUtility::Instance()); }
    // Hands out a copy because InitMapRoadInfo writes the intro and the road list into the plan it
    // is given, and the record in the table must stay as loaded. The id has to be in the table, as
    // the record is dereferenced.
    std::shared_ptr<MapRoadInfo> Plan(int id) { return std::make_shared<MapRoadInfo>(*DataManager::Instance()->GetData<MapRoadInfo>(id)); }
    void PutPlan(MapRoadInfo plan) {
        DataManager::Instance()->RetrieveDataDict<MapRoadInfo>().Put(plan.id, std::make_shared<MapRoadInfo>(plan));
    }
};

TEST_F(RoadSequenceTest, TheDefaultListGivesTheIntroAndTheRestInOrder) {
    struct Case {
        std::vector<int> defaults;
        int intro;
        std::vector<int> roads;
    };
    // 999 yields no road and is passed over: {103, 999, 103} makes 103 the intro and leaves one
    // 103, while {999} alone leaves neither intro nor roads. A single valid id becomes the intro
    // with nothing after it.
    for (const Case& c : {Case{{101, 102, 103, 104, 105}, 101, {102, 103, 104, 105}},
                          Case{{103, 999, 103}, 103, {103}}, Case{{999}, 0, {}}, Case{{102}, 102, {}}}) {
        MapRoadInfo plan;
        plan.id = 50;
        plan.defaultRoads = c.defaults;
        plan.introRoad = 101;  // not drawn: the default list replaces the draw
        Builder().InitMapRoadInfo(plan, 1005);
        EXPECT_EQ(plan.introRoadInfo ? plan.introRoadInfo->id : 0, c.intro);
        EXPECT_EQ(Ids(plan.roads), c.roads);
    }
}

TEST_F(RoadSequenceTest, TheRandomDrawKeepsTypesCountsAndTheRepeatRuleAndRepeatsWithTheSeed) {
    std::map<std::uint64_t, std::vector<int>> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::InitState(seed);
        auto plan = Plan(2);
        Builder().InitMapRoadInfo(*plan, 1006);
        ASSERT_TRUE(plan->introRoadInfo);
        EXPECT_EQ(plan->introRoadInfo->id, 101);
        const std::vector<int> ids = Ids(plan->roads);
        // The smallest draw is 2 + 1 loop roads and the two closing ones, so 5. Being an ASSERT,
        // it also stops the test before size() - 2 could wrap below zero.
        ASSERT_GE(ids.size(), 5u);
        EXPECT_EQ(ids[ids.size() - 2], 104);
        EXPECT_EQ(ids.back(), 105);
        const std::vector<int> loop(ids.begin(), ids.end() - 2);
        const auto dollar = std::count_if(loop.begin(), loop.end(), [](int id) { return id == 102 || id == 106; });
        const auto dodge = std::count_if(loop.begin(), loop.end(), [](int id) { return id == 103 || id == 107; });
        EXPECT_TRUE(dollar == 2 || dollar == 3) << seed;  // counts [2, 4): 2 or 3
        EXPECT_TRUE(dodge == 1 || dodge == 2) << seed;    // counts [1, 3)
        EXPECT_EQ(static_cast<std::size_t>(dollar + dodge), loop.size());
        // Three picks from the pair 102 and 106 must use one of them twice, so 2 is the tightest
        // limit that can hold.
        for (int id : {102, 103, 106, 107}) EXPECT_LE(std::count(loop.begin(), loop.end(), id), 2) << seed;
        seen[seed] = ids;
    }
    // The same seed lays the same road.
    engine::Random::InitState(7);
    // Drawn into a fresh copy right after the generator is reset, so the seed 7 is what ties this
    // draw to the one kept above.
    auto again = Plan(2);
    Builder().InitMapRoadInfo(*again, 1006);
    EXPECT_EQ(Ids(again->roads), seen[7]);
}

TEST_F(RoadSequenceTest, CountAndDifficultyBoundsFollowTheirRanges) {
    MapRoadInfo plan;
    plan.theme = 1;
    plan.loopRoadTypes = {4};
    struct Case {
        std::vector<int> counts;
        std::vector<int> difficulties;
        std::set<std::size_t> sizes;
        std::set<int> ids;
    };
    // The count's upper bound is exclusive, except that equal bounds give that number: {2, 2} and
    // {2, 3} both draw 2, and {0, 1} draws 0. The difficulty's upper bound is inclusive, so {1, 2}
    // reaches both 102 and 106.
    for (const Case& c : {Case{{2, 2}, {1, 2}, {2}, {102, 106}}, Case{{2, 3}, {1, 2}, {2}, {102, 106}},
                          Case{{0, 1}, {1, 2}, {0}, {}}}) {
        plan.loopRoadCounts = c.counts;
        plan.loopRoadDifficulties = c.difficulties;
        std::set<std::size_t> sizes;
        std::set<int> ids;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            engine::Random::InitState(seed);
            engine::LogCapture quiet;
            const auto drawn = Builder().GetParkourLoopRoad(plan);
            sizes.insert(drawn.size());
            for (const auto& r : drawn) ids.insert(r->id);
        }
        EXPECT_EQ(sizes, c.sizes);
        // Only the {0, 1} case has fewer than two ids; its set is empty, so the check passes only
        // when nothing was drawn at all.
        if (c.ids.size() < 2) {
            EXPECT_TRUE(std::includes(c.ids.begin(), c.ids.end(), ids.begin(), ids.end()));
        } else {
            EXPECT_EQ(ids, c.ids) << "difficulties 1 and 2 are both drawn";
        }
    }
}

// Asks for more roads than the candidates and the repeat rule allow; the draw has to give up with
// a shorter list rather than go on searching.
TEST_F(RoadSequenceTest, AHopelessLoopDrawStopsAndLogs) {
    struct Case {
        int type, length, minD, maxD;
        std::vector<int> picked;
    };
    // One candidate (104) for three picks; no candidate of difficulty 5 or 6.
    for (const Case& c : {Case{2, 3, 1, 1, {104}}, Case{4, 2, 5, 6, {}}, Case{5, 5, 1, 1, {103, 107, 103, 107}}}) {
        engine::LogCapture log;
        const auto drawn = Builder().RandomParkourLoopRoad(c.type, 1, c.length, c.minD, c.maxD);
        const std::vector<int> ids = Ids(drawn);
        // Two candidates, each usable twice, give 4 of the 5 asked for. Which comes first depends
        // on the draw, so the length and the alternation are checked instead of the order in
        // picked.
        if (c.type == 5) {
            EXPECT_EQ(ids.size(), 4u);
            for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_NE(ids[i], ids[i - 1]);
        } else {
            EXPECT_EQ(ids, c.picked);
        }
        EXPECT_TRUE(log.Contains("passed the repeat rule", engine::LogLevel::Warning)) << c.type;
    }
    EXPECT_FALSE(RoadSequenceBuilder::CheckRoadDataInfo({}, nullptr));
}

TEST_F(RoadSequenceTest, TheShuffleKeepsEveryEntryOnce) {
    const auto& store = *DataManager::Instance();
    // 102 and 106 stand in it twice, so a shuffle that dropped or doubled an entry would change
    // the sorted ids even if each id were still present.
    const std::vector<std::shared_ptr<RoadDataInfo>> list = {store.GetData<RoadDataInfo>(102), store.GetData<RoadDataInfo>(102),
                                                             store.GetData<RoadDataInfo>(103), store.GetData<RoadDataInfo>(106),
                                                             store.GetData<RoadDataInfo>(106)};
    std::vector<int> expected = Ids(list);
    std::sort(expected.begin(), expected.end());
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random::InitState(seed);
        std::vector<int> ids = Ids(Builder().RandomRarkourLoopRoad(list));
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expected) << seed;
    }
}

// ---- laying the road ----

TEST_F(RoadWorldTest, SegmentsAreLaidAheadAndRemovedTwoBehindAsTheRiderDrives) {
    MakeRun(1);
    ASSERT_TRUE(Road()->StartSpawnMapRoad(1));
    EXPECT_EQ(Segments(), (std::vector<std::string>{"0:road_dollar_01"}));
    EXPECT_FLOAT_EQ(Road()->mapRoadPosMax(), 100.0f);
    struct Step {
        float z;
        std::vector<std::string> segments;
    };
    // A segment is added once the rider is more than mapRoadDestroyOffset, 20 here, past the start
    // of the last one. That start is 0, then 100, so 20.0 and 120.0 change nothing while 20.5 and
    // 120.5 do. From the second splice on, the segment two back goes at the same time.
    const std::vector<Step> steps = {
        {20.0f, {"0:road_dollar_01"}},
        {20.5f, {"0:road_dollar_01", "1:road_dodge_01"}},  // nothing two back at the first splice
        {120.0f, {"0:road_dollar_01", "1:road_dodge_01"}},
        {120.5f, {"1:road_dodge_01", "2:road_shootmoment_01"}},
        {220.5f, {"2:road_shootmoment_01", "3:road_shootmoment_loop_01"}},
        {320.5f, {"3:road_shootmoment_loop_01", "4:road_shootmoment_loop_01"}},  // the loop from now on
    };
    for (const Step& s : steps) {
        PlaceBike(s.z);
        Steps(2);
        EXPECT_EQ(Segments(), s.segments) << s.z;
    }
    // Five segments of 100 have been laid; the removed ones still count in the end position.
    EXPECT_FLOAT_EQ(Road()->mapRoadPosMax(), 500.0f);
}

TEST_F(RoadWorldTest, AnEffectRoadStartsWithTheIntroAndTwoSegments) {
    MakeRun(1, true);
    Road()->StartSpawnMapRoad(1);
    // The intro takes position 0 and moves road_dollar_01 from 0 to 1.
    EXPECT_EQ(Segments(), (std::vector<std::string>{"0:road_intro_01", "1:road_dollar_01"}));
    // The segment's template and the occurrence's environment are under it.
    auto first = std::static_pointer_cast<MapRoadComponent>(world->AllComponents<MapRoadComponent>().ToVector().front());
    engine::SceneObject* root = first->EntityPtr()->entityLink()->Owner();
    EXPECT_EQ(root->Name(), "road_intro_01");
    EXPECT_EQ(root->GetTransform()->Parent()->Owner()->Name(), "MapRoadCon");
    // MakeRun dressed the intro with variant 6 of environment 1005, hence the name.
    ASSERT_NE(root->Find("road_intro_01/Environment_Start/1005_6"), nullptr);
    ASSERT_NE(root->Find("road_intro_01/Ground"), nullptr);
    EXPECT_EQ(root->Find("road_intro_01/Ground")->Layer(), engine::Layers::NameToLayer("Map"));
    // The level's monsters (the intro not counted) reach the proxy.
    EXPECT_EQ(journal.Count("Proxy.onUpdateMonsterCount(4)"), 1);
}

TEST_F(RoadWorldTest, ARoadWithoutASegmentForTheNextPositionEndsWithOneLog) {
    MakeRun(1);
    auto& host = *GameplayService::Instance();
    // MakeRun has already filled the road list, so it is emptied afterwards and the very first
    // position has nothing to lay.
    host.mapRoadInfo->roads.clear();
    engine::LogCapture log;
    Road()->StartSpawnMapRoad(1);
    PlaceBike(500.0f);
    Steps(3);
    EXPECT_TRUE(Segments().empty());
    EXPECT_TRUE(log.Contains("has no segment for position 0", engine::LogLevel::Error));
    EXPECT_EQ(Road()->StartSpawnMapRoad(9), nullptr);
}

TEST_F(RoadWorldTest, InAShootMomentTheRoadGoesOnPastItsEndWithoutObjects) {
    MakeRun(1);
    Road()->StartSpawnMapRoad(1);
    camera->shootMoment = true;
    // 99 is well past the usual threshold of 20, yet nothing is added: during a shoot moment the
    // next segment waits for the end at 100.
    PlaceBike(99.0f);
    Steps(1);
    EXPECT_EQ(Segments().size(), 1u);
    PlaceBike(100.5f);
    Steps(1);
    EXPECT_EQ(Segments(), (std::vector<std::string>{"0:road_dollar_01", "1:road_dodge_01"}));
    const auto& objects = dynamic_cast<const ObjectsUtility&>(*registry->ObjectsUtility());
    // An object waits in the first list until it is near and then in the second until it spawns,
    // so both are added up. The second segment would have brought 6 more.
    const std::size_t pending = objects.objectsDataList().size() + objects.spawnObjectsDataList().size();
    EXPECT_EQ(pending, 8u) << "only the first segment's list";
}

TEST_F(RoadWorldTest, TheSkyStaysTenBehindTheRider) {
    MakeRun(1);
    Road()->ShowSky("sky_1005");
    auto& utility = dynamic_cast<MapRoadUtility&>(*Road());
    ASSERT_NE(utility.skyPrefab(), nullptr);
    EXPECT_EQ(utility.skyPrefab()->Parent(), utility.mapRoadCon()->GetTransform());
    // Only z is shifted, 37.5 to 27.5 for example; x follows the rider, and at the start the sky
    // stands at -10.
    for (float z : {0.0f, 37.5f, 410.0f}) {
        PlaceBike(z, 1.5f);
        Road()->UpdateSkyPosition();
        EXPECT_EQ(utility.skyPrefab()->Position(), engine::Vector3(1.5f, 0.0f, z - 10.0f));
    }
}

}  // namespace
