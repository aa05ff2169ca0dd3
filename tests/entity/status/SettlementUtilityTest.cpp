// The run counters: what the settlement utility stores and what reaches the combat proxy.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entity/status/StatusTestSupport.h"

namespace statustest {
namespace {

using Lines = std::vector<std::string>;

// Feeds run events to the settlement utility inside a fresh test world and checks both ends: the
// calls the journal records from the combat proxy, and the counters left behind. Taking the
// journal also empties it, so a second take in a test shows only the lines added since the first.
// The order and text of those lines are part of what is checked. Updates go through the settlement
// interface, while getters outside it are read through the concrete class.
class SettlementTest : public StatusWorldTest {
protected:
    void SetUp() override {
        StatusWorldTest::SetUp();
        MakeWorld();
    }
    // The cast is to a reference, so if the world holds some other implementation it throws
    // std::bad_cast instead of returning null.
    SettlementUtility& Concrete() { return dynamic_cast<SettlementUtility&>(*settlement); }
};

TEST_F(SettlementTest, MonsterTotalKillsAndClearReachTheProxyInOrder) {
    settlement->UpdateMonsterCount(12);
    // Each kill reports the remnant before the dead count: the first gives 12 - 1 = 11, then 1.
    for (int i = 0; i < 3; ++i) settlement->AddMonsterDead(1);
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onUpdateMonsterCount(12)", "Proxy.onUpdateMonsterRemnantCount(11)",
                                     "Proxy.onUpdateMonsterDeadCount(1)", "Proxy.onUpdateMonsterRemnantCount(10)",
                                     "Proxy.onUpdateMonsterDeadCount(2)", "Proxy.onUpdateMonsterRemnantCount(9)",
                                     "Proxy.onUpdateMonsterDeadCount(3)"}));
    // Clearing drops only the remnant to 0. The total of 12 and the 3 kills stay, and the
    // unchanged dead count is sent again.
    settlement->ClearMonsterData();
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onUpdateMonsterRemnantCount(0)", "Proxy.onUpdateMonsterDeadCount(3)"}));
    EXPECT_EQ(Concrete().monsterRemnantCount(), 0);
    EXPECT_EQ(Concrete().monsterCount(), 12);
    EXPECT_EQ(settlement->monsterDeadCount(), 3);
}

TEST_F(SettlementTest, HeadShotsSurviveANewMonsterTotalAndKillsDoNot) {
    settlement->UpdateMonsterCount(5);
    settlement->AddMonsterDead(2);
    settlement->UpdateMonsterHeadShot(1);
    settlement->UpdateMonsterHeadShot(1);
    // The new total wipes the 2 kills and sets the remnant to 8, but leaves the 2 head shots, so
    // the next one makes 3.
    settlement->UpdateMonsterCount(8);
    settlement->UpdateMonsterHeadShot(1);
    EXPECT_EQ(settlement->monsterDeadCount(), 0);
    EXPECT_EQ(Concrete().monsterRemnantCount(), 8);
    EXPECT_EQ(Concrete().monsterHeadShotCount(), 3);
    const Lines lines = journal.Take();
    EXPECT_EQ(lines.back(), "Proxy.onUpdateMonsterHeadShoot(3)");
    // A new total reports the total only.
    EXPECT_EQ(lines[lines.size() - 2], "Proxy.onUpdateMonsterCount(8)");
}

struct SpeedCase {
    const char* name;
    std::vector<float> speeds;
    Lines sent;
    int last;
};
class SettlementSpeedTest : public SettlementTest, public ::testing::WithParamInterface<SpeedCase> {};

// Speeds are rounded up before they are compared with the stored value: 10.2, 10.9 and 11.0 all
// become 11, so only the first is sent.
TEST_P(SettlementSpeedTest, SendsTheCeilingOnlyWhenItChanges) {
    const SpeedCase& c = GetParam();
    for (float s : c.speeds) settlement->UpdateCharacterCurrentSpeed(s);
    EXPECT_EQ(journal.Take(), c.sent);
    EXPECT_EQ(Concrete().currentSpeed(), c.last);
}

// The edge cases: -0.4 rounds up to 0, which is already stored, so nothing is sent. NaN counts as
// 0 and is a change after 5. 1e20 does not fit an int and is clamped to its largest value.
INSTANTIATE_TEST_SUITE_P(
    Speeds, SettlementSpeedTest,
    ::testing::Values(SpeedCase{"OneReportForOneWholeSpeed", {10.2f, 10.9f, 11.0f}, {"Proxy.onCurrentSpeed(11)"}, 11},
                      SpeedCase{"EachChange", {3.0f, 3.5f, 3.0f}, {"Proxy.onCurrentSpeed(3)", "Proxy.onCurrentSpeed(4)",
                                                                   "Proxy.onCurrentSpeed(3)"}, 3},
                      SpeedCase{"StandingStillIsNoChange", {0.0f, -0.4f}, {}, 0},
                      SpeedCase{"NotANumberIsZero", {5.0f, std::numeric_limits<float>::quiet_NaN()},
                                {"Proxy.onCurrentSpeed(5)", "Proxy.onCurrentSpeed(0)"}, 0},
                      SpeedCase{"HugeSaturates", {1e20f}, {"Proxy.onCurrentSpeed(2147483647)"}, 2147483647}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(SettlementTest, HpAndArmourAreSentTruncatedTowardZero) {
    // Unlike speed, these values lose their fraction: 49.9 becomes 49, and -20.7 becomes -20 where
    // rounding down would give -21. NaN is sent as 0 without disturbing the maximum beside it.
    settlement->UpdateCharacterHp(49.9f, 100.0f);
    settlement->UpdateCharacterHp(std::numeric_limits<float>::quiet_NaN(), 100.7f);
    settlement->UpdateArmorDefenseHp(-20.7f, 10.0f);
    settlement->UpdateArmorDefenseHp(0.99f, 30.0f);
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onUpdateCharcterHp(49,100)", "Proxy.onUpdateCharcterHp(0,100)",
                                     "Proxy.onUpdateArmorDefense(-20,10)", "Proxy.onUpdateArmorDefense(0,30)"}));
}

TEST_F(SettlementTest, CurrencyAndBulletsReachTheProxyAndThePanel) {
    Lines panel;
    // The panel callbacks are set on the class, currency first and bullet second. Both take an
    // int, so swapping them would still compile; the prefixes tell them apart.
    SettlementUtility::SetPlayerInfoPanel([&](int v) { panel.push_back("currency " + std::to_string(v)); },
                                          [&](int v) { panel.push_back("bullet " + std::to_string(v)); });
    settlement->UpdateCurrency(250);
    settlement->UpdateBullet(7);
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onUpdateCurrency(250)", "Proxy.onUpdateBullet(7)"}));
    EXPECT_EQ(panel, (Lines{"currency 250", "bullet 7"}));
    EXPECT_EQ(settlement->currency(), 250);
    EXPECT_EQ(Concrete().bulletCount(), 7);
}

TEST_F(SettlementTest, WithoutProxyOrPanelTheCountersAreStillStored) {
    // With no proxy on the host the reports have nowhere to go, yet the arithmetic still runs: 4 -
    // 1 leaves 3 monsters, and 9.5 is stored as 10.
    host->combatProxy.reset();
    settlement->UpdateCurrency(40);
    settlement->UpdateBullet(3);
    settlement->UpdateMonsterCount(4);
    settlement->AddMonsterDead(1);
    settlement->UpdateMonsterHeadShot(2);
    settlement->UpdateCharacterCurrentSpeed(9.5f);
    settlement->EnterShootMoment(false);
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_EQ(settlement->currency(), 40);
    EXPECT_EQ(Concrete().bulletCount(), 3);
    EXPECT_EQ(Concrete().monsterRemnantCount(), 3);
    EXPECT_EQ(settlement->monsterDeadCount(), 1);
    EXPECT_EQ(Concrete().monsterHeadShotCount(), 2);
    EXPECT_EQ(Concrete().currentSpeed(), 10);
}

TEST_F(SettlementTest, PassThroughReports) {
    auto gun = std::make_shared<GunInfo>();
    settlement->UpdateCurrentGun(gun);
    settlement->EnterShootMoment(false);
    settlement->UpdateDurabilityCollide(static_cast<EEquipmentType>(3), 45);
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onCurrentGun", "Proxy.onEnterShootMoment(false)",
                                     "Proxy.onDurabilityCollide(3,45)"}));
    // The journal line does not say which gun was passed, so the pointer itself is compared.
    EXPECT_EQ(proxy->gun, gun);
}

TEST_F(SettlementTest, SettlementAtGameOverCarriesCurrencyAndKillsSinceTheLastTotal) {
    settlement->UpdateMonsterCount(10);
    settlement->AddMonsterDead(4);
    settlement->UpdateMonsterCount(6);  // a shoot moment starts: kills count again from 0
    settlement->AddMonsterDead(2);
    settlement->UpdateCurrency(321);
    // The data is built from the counters as they stand at this call, so the updates have to come
    // first. Gold is the currency, and the kills are 2, not 4 + 2 = 6.
    proxy->onSettlementResult(CreateSettlementData(*settlement, EGameResult::Win));
    ASSERT_TRUE(proxy->settlement);
    EXPECT_EQ(proxy->settlement->code, 1);
    EXPECT_EQ(proxy->settlement->result, EGameResult::Win);
    EXPECT_EQ(proxy->settlement->goldCount, 321);
    EXPECT_EQ(proxy->settlement->monsterDeadCount, 2);
}

TEST_F(SettlementTest, EndOfTheWorldZeroesEveryCounter) {
    // Each counter is made nonzero first, with the remnant at 9 - 1 = 8, so the zeros below can
    // only come from the shutdown.
    settlement->UpdateCurrency(9);
    settlement->UpdateBullet(9);
    settlement->UpdateMonsterCount(9);
    settlement->AddMonsterDead(1);
    settlement->UpdateMonsterHeadShot(9);
    settlement->UpdateCharacterCurrentSpeed(9.0f);
    // A separate handle to the utility, used to read the counters once the world has been shut
    // down and released.
    auto kept = settlement;
    host->world.reset();
    world->Shutdown();
    world.reset();
    SettlementUtility& s = dynamic_cast<SettlementUtility&>(*kept);
    EXPECT_EQ(s.currency(), 0);
    EXPECT_EQ(s.monsterDeadCount(), 0);
    EXPECT_EQ(s.bulletCount(), 0);
    EXPECT_EQ(s.monsterCount(), 0);
    EXPECT_EQ(s.monsterRemnantCount(), 0);
    EXPECT_EQ(s.monsterHeadShotCount(), 0);
    EXPECT_EQ(s.currentSpeed(), 0);
}

}  // namespace
}  // namespace statustest
