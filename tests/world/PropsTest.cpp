// Road objects and props: the spawn and removal windows, each pickup's effect and
// counters, the shoot-moment marker, obstacles and springboards on contact.

#include <algorithm>

#include "engine/core/Log.h"
#include "entity/effect/EffectComponent.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/ParticleItem.h"
#include "world/RoadTestSupport.h"
#include "world/props/ObjectsUtility.h"
#include "world/props/PropsObstaclesMono.h"
#include "world/props/PropsUtility.h"

namespace {

using namespace ZanGame;
using worldtest::RoadWorldTest;

class PropsTest : public RoadWorldTest {
protected:
    void Lay() {
        MakeRun(1);
        Road()->StartSpawnMapRoad(1);
        journal.Take();
    }
    const ObjectsUtility& Objects() { return dynamic_cast<const ObjectsUtility&>(*registry->ObjectsUtility()); }
    // Spawns the prop of that PropsInfo id at the point of the first segment.
    std::shared_ptr<PropsComponent> Spawn(int propsId, engine::Vector3 point) {
        ObjectsDataInfo entry;
        entry.objectId = propsId;
        auto road = std::static_pointer_cast<MapRoadComponent>(world->AllComponents<MapRoadComponent>().ToVector().front());
        registry->PropsUtility()->SpawnProps(entry, point, {}, road, true);
        return std::static_pointer_cast<PropsComponent>(world->AllComponents<PropsComponent>().ToVector().back());
    }
    void Check() { registry->PropsUtility()->CheckProps(bike); }
};

TEST_F(PropsTest, NearObjectsSpawnInListOrderOnePerStepAndFarOnesWait) {
    Lay();
    EXPECT_EQ(Objects().objectsDataList().size(), 8u);
    PlaceBike(0.0f);
    engine::LogCapture log;
    Steps(1);  // the first step checks at once and spawns the first
    EXPECT_EQ(Props(), (std::vector<std::string>{"gold_2"}));
    Steps(4);
    EXPECT_EQ(Props(), (std::vector<std::string>{"gold_2", "gold_2", "gold_2", "nitrogen", "springboard"}));
    // The monster at 60.0083 (x 1) and everything beyond stay pending.
    EXPECT_EQ(Objects().objectsDataList().size(), 3u);
    // 1 unit farther than the spawn distance: pending until a check finds it within.
    PlaceBike(24.0f);  // the barrier at z 85 is 61 away
    Steps(10);
    const std::vector<std::string> live = Props();
    EXPECT_EQ(std::count(live.begin(), live.end(), std::string("barrier")), 0);
    PlaceBike(25.0f);
    Steps(11);  // the next check (every 200 ms) queues it, the step after spawns it
    ASSERT_FALSE(Props().empty());
    EXPECT_EQ(Props().back(), "barrier");
    EXPECT_TRUE(log.Contains("road monsters are skipped", engine::LogLevel::Warning)) << "no monster creator yet";
}

TEST_F(PropsTest, PassedObjectsGoOnceFartherThanTheDestroyDistanceAndWithTheirSegment) {
    Lay();
    auto near = Spawn(1, {0, 0, 50});
    PlaceBike(59.0f);
    Steps(1);
    EXPECT_FALSE(near->isDestroyed()) << "behind but 9 away";
    PlaceBike(60.5f);
    Steps(1);
    EXPECT_TRUE(near->isDestroyed());
    // A segment's removal takes its objects; a chaser stays.
    auto prop = Spawn(2, {0, 0, 90});
    auto chaser = Spawn(2, {1, 0, 90});
    chaser->GetComponent<ObjectsComponent>()->isCheckDistanceDestroy = false;
    auto road = std::static_pointer_cast<MapRoadComponent>(world->AllComponents<MapRoadComponent>().ToVector().front());
    registry->ObjectsUtility()->DestroyRoadObjects(road);
    EXPECT_TRUE(prop->isDestroyed());
    EXPECT_FALSE(chaser->isDestroyed());
    registry->ObjectsUtility()->RemoveAllObjects();
    EXPECT_TRUE(chaser->isDestroyed());
}

TEST_F(PropsTest, AfterAShootMomentTheLiveSegmentsCarryTheirListsOnce) {
    Lay();
    PlaceBike(20.5f);
    Steps(3);
    ASSERT_EQ(Segments().size(), 2u);
    Road()->ShootMomentStart();
    EXPECT_TRUE(Props().empty());
    EXPECT_TRUE(Objects().objectsDataList().empty() && Objects().spawnObjectsDataList().empty());
    Road()->ShootMomentEnd();
    EXPECT_EQ(Objects().objectsDataList().size() + Objects().spawnObjectsDataList().size(), 8u + 6u);
}

TEST_F(PropsTest, EachPickupGivesItsEffectsAndCounters) {
    Lay();
    struct Case {
        int propsId;
        EAttributeType attribute;
        float gain;
        const char* counter;  // the proxy line, or ""
    };
    float z = 10.0f;
    for (const Case& c : {Case{1, EAttributeType::Currency, 10.0f, "Proxy.onUpdateCurrency(10)"},
                          Case{2, EAttributeType::Bullet, 30.0f, "Proxy.onUpdateBullet(30)"},
                          Case{5, EAttributeType::Hp, 200.0f, ""}}) {
        const float before = Attr(c.attribute);
        auto prop = Spawn(c.propsId, {0, 0, z});
        PlaceBike(z + 0.9f);
        journal.Take();
        Check();
        EXPECT_TRUE(prop->isDestroyed()) << c.propsId;
        EXPECT_FLOAT_EQ(Attr(c.attribute) - before, c.gain) << c.propsId;
        if (*c.counter != '\0') {
            EXPECT_EQ(journal.Count(c.counter), 1) << c.propsId;
        }
        z += 5.0f;
    }
    // Nitrogen: the speed-up and invincibility effects on the bike, the pickup particle.
    auto nitrogen = Spawn(3, {0, 0, z});
    PlaceBike(z);
    Check();
    EXPECT_TRUE(nitrogen->isDestroyed());
    std::vector<int> effects;
    for (const auto& e : bike->effectComponents) effects.push_back(e->effectInfo->id);
    EXPECT_EQ(effects, (std::vector<int>{2, 3}));
    const auto& live = registry->ParticleUtility()->particles();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back()->path, "Prefabs/effect/e400002.prefab");
    EXPECT_EQ(live.back()->transform->Parent()->Owner()->Name(), "pickUpPoint");
    // Not met: a box just out of reach.
    auto far = Spawn(1, {0, 0, z + 1.01f});
    Check();
    EXPECT_FALSE(far->isDestroyed());
}

TEST_F(PropsTest, CurrencyPickupsStepThroughTheSoundsAndCapTheirParticles) {
    Lay();
    std::vector<int> indexes;
    for (int i = 0; i < 9; ++i) {
        Spawn(1, {0, 0, 10.0f + 5.0f * static_cast<float>(i)});
        PlaceBike(10.0f + 5.0f * static_cast<float>(i));
        Check();
        indexes.push_back(bike->attribute->pickUpIndex);
    }
    // The sound index walks the three cues and starts again (the attribute system winds
    // the window down between pickups far apart).
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_FLOAT_EQ(bike->attribute->pickUpduration, 1.5f);
    const auto& live = registry->ParticleUtility()->particles();
    EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const auto& p) { return p->path == "Prefabs/effect/e400001.prefab"; }),
              8) << "pickupMaxCount 8 is the cap";
    EXPECT_EQ(Attr(EAttributeType::Currency), 90.0f);
}

TEST_F(PropsTest, TheShootMomentMarkerStartsItAndPropsMetWithItAreSkipped) {
    Lay();
    auto coin = Spawn(1, {0, 0, 50.2f});
    auto marker = Spawn(6, {0, 0, 50});
    (void)coin;
    PlaceBike(49.8f);
    // The coin was spawned first: it is taken, then the marker clears the road.
    Check();
    EXPECT_EQ(journal.Count("ShootMomentUtility.StartShootMoment(1)"), 1);
    EXPECT_TRUE(marker->isDestroyed());
    EXPECT_FLOAT_EQ(Attr(EAttributeType::Currency), 10.0f);
    // Met together in the other order: the coin is torn down before its turn.
    camera->shootMoment = false;
    auto marker2 = Spawn(6, {0, 0, 70});
    auto coin2 = Spawn(1, {0, 0, 70.2f});
    PlaceBike(69.8f);
    Check();
    EXPECT_TRUE(coin2->isDestroyed());
    EXPECT_FLOAT_EQ(Attr(EAttributeType::Currency), 10.0f) << "the coin was not picked up";
    (void)marker2;
}

TEST_F(PropsTest, ObstaclesAndSpringboardsReactToTheFirstContactOnly) {
    Lay();
    auto barrier = Spawn(4, {0, 0, 30});
    auto board = Spawn(7, {4, 0, 60});
    engine::SceneObject* barrierModel = barrier->EntityPtr()->entityLink()->Owner()->Find("barrier");
    ASSERT_NE(barrierModel, nullptr);
    auto* mono = barrierModel->GetComponent<PropsObstaclesMono>();
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(barrierModel->GetComponent<engine::BoxCollider>()->IsTrigger());
    EXPECT_FALSE(barrierModel->GetComponent<engine::Rigidbody>()->UseGravity());
    EXPECT_FALSE(barrier->EntityPtr()->isPool);
    const float hp = Attr(EAttributeType::Hp);
    for (float z = 26.0f; z < 34.0f; z += 0.4f) Drive(z, 0.0f);
    EXPECT_TRUE(mono->isTrigger);
    EXPECT_FALSE(barrierModel->GetComponent<engine::BoxCollider>()->IsTrigger());
    EXPECT_TRUE(barrierModel->GetComponent<engine::Rigidbody>()->UseGravity());
    EXPECT_FLOAT_EQ(hp - Attr(EAttributeType::Hp), 100.0f) << "a tenth of MaxHp, once";
    for (float z = 56.0f; z < 66.0f; z += 0.4f) Drive(z, 4.0f);
    for (float z = 56.0f; z < 66.0f; z += 0.4f) Drive(z, 4.0f);  // again over it
    EXPECT_EQ(journal.Count("CharacterMoveUtility.Springboard(18)"), 1);
    (void)board;
}

}  // namespace
