// The currency pickup window: it runs down only in play, on every live table, and resets
// the sound step when it runs out.

#include "entity/attribute/AttributeSystem.h"

#include "AttributeTestSupport.h"
#include "entity/IGameUtility.h"

namespace {

using attributetest::Attr;
using ZanGame::EGameStatus;

// Fetches the registered system from a real world and drives its Update directly, without the
// frame loop, so each test picks the exact step length.
class AttributeSystemTest : public attributetest::AttributeWorldTest {
protected:
    void SetUp() override {
        AttributeWorldTest::SetUp();
        MakeWorld();
        system = world->GetSystem(ZanGame::AttributeSystem::NAME);
        ASSERT_TRUE(system);
    }
    void SetStatus(EGameStatus status) { world->utilitiesGather()->GameUtility()->SetcurrentGameStatus(status); }
    void Step(int ms) { system->Update(*world, ms); }
    // Writes the two fields directly: the sound step reached and the seconds left in the window.
    static void Pickup(const Attr& a, int index, float seconds) {
        a->pickUpIndex = index;
        a->pickUpduration = seconds;
    }
    std::shared_ptr<ZanGame::IUpdateSystem> system;
};

// 0.05 s falls to 0.03 and 0.01, and the third step would take it to -0.01. It is set to exactly 0
// instead, and the sound step is reset with it.
TEST_F(AttributeSystemTest, TheWindowKeepsTheStepUntilItRunsOut) {
    SetStatus(EGameStatus::InGame);
    auto a = MakeAttribute();
    Pickup(a, 3, 0.05f);
    Step(20);
    EXPECT_EQ(a->pickUpIndex, 3);
    EXPECT_NEAR(a->pickUpduration, 0.03f, 1e-6f);
    Step(20);
    EXPECT_EQ(a->pickUpIndex, 3) << "a pickup now would climb from step 3";
    Step(20);
    EXPECT_EQ(a->pickUpIndex, 0) << "run out: the next pickup starts again from step 0";
    EXPECT_EQ(a->pickUpduration, 0.0f);

    // An idle window stays idle and keeps whatever step it holds.
    Pickup(a, 2, 0.0f);
    // The reset belongs to the moment of running out, so a window already at 0 does not trigger it
    // again.
    Step(20);
    EXPECT_EQ(a->pickUpIndex, 2);
    EXPECT_EQ(a->pickUpduration, 0.0f);
}

TEST_F(AttributeSystemTest, NothingRunsDownOutsideOfPlay) {
    auto a = MakeAttribute();
    for (EGameStatus status : {EGameStatus::UnStart, EGameStatus::Start, EGameStatus::GameOver}) {
        SCOPED_TRACE(static_cast<int>(status));
        SetStatus(status);
        Pickup(a, 4, 0.01f);
        // 100 ms is ten times the window, so a countdown in the wrong status could not go
        // unnoticed.
        Step(100);
        EXPECT_EQ(a->pickUpIndex, 4);
        EXPECT_EQ(a->pickUpduration, 0.01f);
    }
}

TEST_F(AttributeSystemTest, EveryLiveTableRunsAndTornDownOnesAreLeft) {
    SetStatus(EGameStatus::InGame);
    auto first = MakeAttribute();
    auto dead = MakeAttribute();
    auto gone = MakeAttribute();
    // Dead is set on the table itself and Destroyed on the owning entity, and just the second
    // takes a table out of the countdown. The 20 ms step outlasts the 15 ms window.
    dead->ChangeStatusType(ZanGame::EEntityStatusType::Dead);
    for (const Attr& a : {first, dead, gone}) Pickup(a, 1, 0.015f);
    gone->entity()->ChangeStatusType(ZanGame::EEntityStatusType::Destroyed);
    Step(20);
    EXPECT_EQ(first->pickUpIndex, 0);
    EXPECT_EQ(dead->pickUpIndex, 0);
    EXPECT_EQ(gone->pickUpIndex, 1);
    EXPECT_EQ(gone->pickUpduration, 0.015f);
}

TEST_F(AttributeSystemTest, UpdateAttributeLowersOneWindowBySeconds) {
    auto a = MakeAttribute();
    Pickup(a, 5, 1.0f);
    // Takes seconds, whereas Update takes milliseconds. Quarters are exact in binary, so the
    // results can be compared with ==.
    ZanGame::AttributeSystem::UpdateAttribute(*a, 0.25f);
    EXPECT_EQ(a->pickUpduration, 0.75f);
    ZanGame::AttributeSystem::UpdateAttribute(*a, 0.75f);
    EXPECT_EQ(a->pickUpIndex, 0) << "reaching exactly 0 ends the window";
    EXPECT_EQ(a->pickUpduration, 0.0f);
}

TEST_F(AttributeSystemTest, RegisteredUnderTheirNames) {
    // Comparing addresses shows that the typed accessor and the lookup by name give the same
    // object.
    EXPECT_EQ(world->utilitiesGather()->AttributeUtility().get(),
              world->GetUtility<ZanGame::IAttributeUtility>("AttributeUtility").get());
    EXPECT_TRUE(world->GetUtility<ZanGame::IDamageCalculatorUtility>("DamageCalculatorUtility"));
    EXPECT_EQ(system->name(), "AttributeSystem");
}

}  // namespace
