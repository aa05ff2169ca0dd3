// A run on the sample level: the first segments are laid, a scripted bike drives through
// pickups and an obstacle, a springboard launches it, the segments behind go, and the
// counters reach the combat proxy. The bike is a body moved along the road; pickups are
// taken by the box test, the obstacle and springboard through real triggers.

#include "world/RoadTestSupport.h"
#include "world/road/MapRoadUtility.h"

namespace {

using namespace ZanGame;
using worldtest::RoadWorldTest;

TEST_F(RoadWorldTest, ABikeDrivesTheSampleLevelThroughItsProps) {
    MakeRun(1);
    Road()->ShowSky("sky_1005");
    Road()->StartSpawnMapRoad(1);
    journal.Take();
    // The lane: the coins at x -2, the nitrogen at 0, the springboard at 2, the barrier at
    // 0, then the magazine at 0 and the medical kit at 2 on the second segment.
    auto lane = [](float z) {
        if (z < 25.0f) return -2.0f;
        if (z < 40.0f) return 0.0f;
        if (z < 50.0f) return 2.0f;
        if (z < 185.0f) return 0.0f;
        return 2.0f;
    };
    const float hp = Attr(EAttributeType::Hp);
    for (float z = 0.0f; z < 215.0f; z += 0.4f) {
        Drive(z, lane(z));
        Road()->UpdateSkyPosition();
    }
    EXPECT_EQ(Attr(EAttributeType::Currency), 30.0f) << "three coins";
    EXPECT_EQ(Attr(EAttributeType::Bullet), 30.0f) << "one magazine";
    EXPECT_EQ(journal.Count("CharacterMoveUtility.Springboard(18)"), 1);
    EXPECT_FLOAT_EQ(Attr(EAttributeType::Hp), hp - 100.0f + 200.0f) << "one barrier hit, one medical kit";
    EXPECT_EQ(journal.Count("Proxy.onUpdateCurrency(10)"), 1);
    EXPECT_EQ(journal.Count("Proxy.onUpdateCurrency(30)"), 1);
    EXPECT_EQ(journal.Count("Proxy.onUpdateBullet(30)"), 1);
    // The first segment is gone; the second and third are under and ahead of the bike.
    EXPECT_EQ(Segments(), (std::vector<std::string>{"1:road_dodge_01", "2:road_shootmoment_01"}));
    EXPECT_EQ(dynamic_cast<MapRoadUtility&>(*Road()).skyPrefab()->Position().z, move->Position().z - 10.0f);
}

}  // namespace
