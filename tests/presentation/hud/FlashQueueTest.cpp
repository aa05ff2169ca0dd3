// The pop-up flash queues of the packaged HUD: one rider-hit flash at a time, at most
// five monster-attack flashes with the oldest giving way, the random placement, the
// hide clip and the return to the pool, and the flash time on scaled game time.

#include "HudTestSupport.h"
#include "engine/core/Time.h"
#include "presentation/hud/LimitQueueMono.h"
#include "presentation/hud/UIAnimationMono.h"

namespace {

using namespace hudtest;

class FlashQueueTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartRun(true);
        hitQueue = HudChild("characterHit")->GetComponent<LimitQueueMono>();
        attackQueue = HudChild("monsterAttack")->GetComponent<LimitQueueMono>();
        ASSERT_NE(hitQueue, nullptr);
        ASSERT_NE(attackQueue, nullptr);
    }
    // Frames of 1/100 s.
    void Seconds(double s) { Frames(static_cast<int>(s * 100.0 + 0.5), 0.01); }
    int ShownUnder(const std::string& host) const {
        int n = 0;
        for (engine::SceneObject* c : HudChild(host)->Children()) n += c->ActiveSelf() ? 1 : 0;
        return n;
    }

    LimitQueueMono* hitQueue = nullptr;
    LimitQueueMono* attackQueue = nullptr;
};

TEST_F(FlashQueueTest, OneRiderHitFlashAtATimeAndANewOneDuringTheHideClip) {
    hud->ShowCharacterHitEffect();
    Seconds(0.5);
    hud->ShowCharacterHitEffect();
    Seconds(0.5);
    hud->ShowCharacterHitEffect();
    EXPECT_EQ(hitQueue->Count(), 1);
    EXPECT_EQ(ShownUnder("characterHit"), 1);
    Seconds(1.1);  // 2.1 s: the first flash plays its 0.25 s hide clip and is no longer counted
    EXPECT_EQ(hitQueue->Count(), 0);
    engine::SceneObject* first = HudChild("characterHit")->GetChild(0);
    ASSERT_TRUE(first->GetComponent<UIAnimationMono>()->IsHiding());
    hud->ShowCharacterHitEffect();
    EXPECT_EQ(hitQueue->Count(), 1);
    EXPECT_EQ(ShownUnder("characterHit"), 2);
    Seconds(0.2);  // the first one's clip has ended: back in the pool
    EXPECT_EQ(ShownUnder("characterHit"), 1);
    EXPECT_FALSE(first->ActiveSelf());
}

TEST_F(FlashQueueTest, TheSixthMonsterAttackPushesTheOldestOutWithinTheLimits) {
    for (int i = 0; i < 6; ++i) {
        hud->ShowMonsterAttackEffect();
        Seconds(0.1);
    }
    EXPECT_EQ(attackQueue->Count(), 5);
    engine::SceneObject* oldest = HudChild("monsterAttack")->GetChild(0);
    EXPECT_TRUE(oldest->GetComponent<UIAnimationMono>()->IsHiding());
    for (int i = 0; i < 30; ++i) hud->ShowMonsterAttackEffect();
    for (engine::SceneObject* flash : HudChild("monsterAttack")->Children()) {
        const engine::Vector2 p = engine::RectTransform::GetOrAdd(flash)->AnchoredPosition();
        EXPECT_LE(std::abs(p.x), 200.0f);
        EXPECT_LE(std::abs(p.y), 200.0f);
    }
    Seconds(1.3);  // each stays 1 s plus its 0.25 s clip
    EXPECT_EQ(attackQueue->Count(), 0);
    EXPECT_EQ(ShownUnder("monsterAttack"), 0);
}

TEST_F(FlashQueueTest, AFlashCountsScaledGameTime) {
    Game()->GamePause(0.2f, 0.0f);
    Seconds(0.01);
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
    hud->ShowMonsterAttackEffect();
    Seconds(4.9);  // 0.98 s of game time
    EXPECT_EQ(attackQueue->Count(), 1);
    Seconds(0.2);
    EXPECT_EQ(attackQueue->Count(), 0);
}

TEST_F(FlashQueueTest, AShowDuringTheHideCancelsIt) {
    hud->ShowMonsterAttackEffect();
    engine::SceneObject* flash = HudChild("monsterAttack")->GetChild(0);
    auto* mono = flash->GetComponent<UIAnimationMono>();
    mono->Hide();
    Seconds(0.1);
    mono->Show(1.0f, true);
    EXPECT_FALSE(mono->IsHiding());
    Seconds(0.5);
    EXPECT_TRUE(flash->ActiveSelf());  // the cancelled hide did not give it back
}

}  // namespace
