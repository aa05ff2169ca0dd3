// HP changes with armour and displays, death, revive, searches, area hits, layers and the
// status system's removal of dead fighters.

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "entity/status/StatusSystem.h"
#include "entity/status/StatusTestSupport.h"

namespace statustest {
namespace {

using Lines = std::vector<std::string>;

// Makes the world in SetUp, so each test starts in game with an empty journal and can create
// fighters at once.
class StatusUtilityTest : public StatusWorldTest {
protected:
    void SetUp() override {
        StatusWorldTest::SetUp();
        MakeWorld();
    }
    // Reads the entity's status flag and not the HP, so a fighter can be dead with 100 HP or alive
    // with 0. Several tests build exactly such states.
    bool Dead(const Status& s) { return s->EntityPtr()->CheckStatusType(EEntityStatusType::Dead); }
    int Count(const std::string& line) { return journal.Count(line); }
};

// ---- plain HP changes ----

struct HpCase {
    // Becomes the test's suffix, so it has to be unique within the suite and made of letters and
    // digits.
    const char* name;
    float hp;
    float maxHp;
    // Positive values take HP and negative ones heal; both go through DecHp.
    int damage;
    float expected;
    bool killed;
};
class HpChangeTest : public StatusUtilityTest, public ::testing::WithParamInterface<HpCase> {};

// DecHp answers true for an accepted target even when the HP does not move, as in the case with
// damage 0. The result therefore means that the change was allowed, not that health was lost.
TEST_P(HpChangeTest, DecHpClampsBetweenZeroAndMaxHpAndKillsAtZero) {
    const HpCase& c = GetParam();
    Status m = Monster("m", {}, c.hp);
    // Monster() fixes MaxHp at 100, so the case's own maximum is written over it before the hit.
    attributes->SetAttribute(m->attribute, EAttributeType::MaxHp, c.maxHp);
    EXPECT_TRUE(status->DecHp(m, c.damage, EKillType::Shoot, EDamageNumberType::Normal));
    EXPECT_FLOAT_EQ(Hp(m), c.expected);
    EXPECT_EQ(Dead(m), c.killed);
    // The 2 is the numeric EKillType::Shoot. Counting the line proves that a kill is reported
    // exactly once and a survivor not at all.
    EXPECT_EQ(Count("MonsterUtility.Dead(m,2)"), c.killed ? 1 : 0);
}

// Overkill gives 100 - 130 = -30, raised to 0, and HealUpToMax gives 90 + 30 = 120, cut to 100.
// With a MaxHp of 0 the upper bound is 0 as well, so 40 - 10 = 30 is cut to 0 and the monster
// dies.
INSTANTIATE_TEST_SUITE_P(Cases, HpChangeTest,
                         ::testing::Values(HpCase{"Hit", 100, 100, 30, 70, false},
                                           HpCase{"Overkill", 100, 100, 130, 0, true},
                                           HpCase{"ExactKill", 100, 100, 100, 0, true},
                                           HpCase{"HealUpToMax", 90, 100, -30, 100, false},
                                           HpCase{"Nothing", 50, 100, 0, 50, false},
                                           HpCase{"NoMaxHpMeansZero", 40, 0, 10, 0, true}),
                         [](const ::testing::TestParamInfo<HpCase>& info) { return std::string(info.param.name); });

// Covers four reasons to refuse: no fighter, dead, invincible and no attribute component. The dead
// one still has 100 HP, which shows that the status flag decides and not the health.
TEST_F(StatusUtilityTest, RefusedTargetsChangeNothingAndShowNothing) {
    Status dead = Monster("dead");
    dead->ChangeStatusType(EEntityStatusType::Dead);
    Status invincible = Monster("inv");
    invincible->effectData.isInvincible = true;
    Status bare = Monster("bare");
    bare->attribute.reset();
    journal.Take();
    for (const Status& s : {Status{}, dead, invincible, bare}) {
        EXPECT_FALSE(status->SetHp(s, 10, EKillType::Normal, EDamageNumberType::Normal));
        EXPECT_FALSE(status->DecHp(s, 10, EKillType::Normal, EDamageNumberType::Normal));
    }
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_FLOAT_EQ(Hp(invincible), 100.0f);
    EXPECT_FLOAT_EQ(Hp(dead), 100.0f);
}

// Pins the order of a survived hit: callback, HP bar, smoke check, number, sound, injured
// reaction. The callback already carries 70, so the new HP is stored before anything is shown,
// while the number shows the 30 points of damage.
TEST_F(StatusUtilityTest, BikeHitRefreshesTheRiderDisplaysAndShowsItsNumber) {
    Status bike = Bike();
    EXPECT_TRUE(status->DecHp(bike, 30, EKillType::MonsterAttack, EDamageNumberType::Critical));
    EXPECT_EQ(journal.Take(), (Lines{"Proxy.onUpdateCharcterHp(70,100)", "HpUtility.Character", "CharacterUtility.Smoke",
                                     "HpUtility.Number(30,1,self,y=0)", "SoundCombatUtility.BeHit01",
                                     "CharacterUtility.Injured"}));
}

// The bike stands at height 2 and the number appears at 3, so a running shoot moment lifts it by
// 1. Without one the number stays at the bike's own height, as the previous test shows with y=0.
TEST_F(StatusUtilityTest, BikeNumberIsRaisedDuringARunningShootMoment) {
    Status bike = Bike(100, 100, {0, 2, 5});
    shootMoment->inGame = true;
    status->SetHp(bike, 5, EKillType::Normal, EDamageNumberType::Normal);
    EXPECT_EQ(Count("HpUtility.Number(5,0,self,y=3)"), 1);
}

// The number stays at height 4 although a shoot moment is running, so the lift applies to the bike
// alone. The second monster at the same spot proves that a hit touches just its target, and no hit
// sound or injured line follows.
TEST_F(StatusUtilityTest, MonsterHitUpdatesItsEnemyBarOnly) {
    Monster("m", {0, 4, 0});
    Status m = Monster("m2", {0, 4, 0});
    shootMoment->inGame = true;
    journal.Take();
    status->DecHp(m, 10, EKillType::Shoot, EDamageNumberType::HeadShot);
    EXPECT_EQ(journal.Take(), (Lines{"HpUtility.Enemy", "HpUtility.Number(10,2,enemy,y=4)"}));
}

// Zero and negative amounts are ignored, so this call cannot be used to take HP away. The heal of
// 20 then lifts 50 to 70.
TEST_F(StatusUtilityTest, HealOfTheBikeThroughMainCharacterIncHp) {
    Status bike = Bike(50, 100);
    status->MainCharacterIncHp(0);
    status->MainCharacterIncHp(-5);
    EXPECT_FLOAT_EQ(Hp(bike), 50.0f);
    status->MainCharacterIncHp(20);
    EXPECT_FLOAT_EQ(Hp(bike), 70.0f);
}

// ---- armour ----

struct ArmourCase {
    const char* name;
    // Set apart from pieces, because the flag and the list can disagree and two of the cases
    // depend on that.
    bool flag;
    std::vector<std::int32_t> pieces;
    int damage;
    float hp;
    Lines armourLines;
    bool flagAfter;
};
class ArmourTest : public StatusUtilityTest, public ::testing::WithParamInterface<ArmourCase> {};

// DecHp answers true even when the armour absorbs the whole hit and the HP stays at 100. The
// maximum is set to the first piece's points, so the expected callback lines follow from the case
// alone.
TEST_P(ArmourTest, TheArmourTakesTheHitWhileItHolds) {
    const ArmourCase& c = GetParam();
    Status bike = Bike(100, 100);
    equipment->armour = c.flag;
    equipment->pieces = c.pieces;
    equipment->maxHp = c.pieces.empty() ? 0 : c.pieces.front();
    journal.Take();
    EXPECT_TRUE(status->DecHp(bike, c.damage, EKillType::MonsterAttack, EDamageNumberType::Normal));
    EXPECT_FLOAT_EQ(Hp(bike), c.hp);
    Lines armour;
    for (const auto& l : journal.Take()) {
        // Finding the text at position 0 makes this a prefix test. The HP displays also write
        // lines, and those are not part of this check.
        if (l.rfind("Proxy.onUpdateArmorDefense", 0) == 0) armour.push_back(l);
    }
    EXPECT_EQ(armour, c.armourLines);
    EXPECT_EQ(equipment->armour, c.flagAfter);
}

// Breaks leaves 10 - 30 = -20, and the missing 20 come off the HP, giving 80. BreaksExactly leaves
// 0, which ends the armour but costs no HP. With {10, 50} the second piece does not catch the
// overflow. FlagWithoutPieces costs the full 30 and still ends with the flag down, which the fake
// does not do itself, so the status code must lower it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArmourTest,
    ::testing::Values(ArmourCase{"Breaks", true, {10}, 30, 80, {"Proxy.onUpdateArmorDefense(-20,10)"}, false},
                      ArmourCase{"Absorbs", true, {40}, 30, 100, {"Proxy.onUpdateArmorDefense(10,40)"}, true},
                      ArmourCase{"BreaksExactly", true, {30}, 30, 100, {"Proxy.onUpdateArmorDefense(0,30)"}, false},
                      ArmourCase{"BreakRemovesEveryPiece", true, {10, 50}, 30, 80, {"Proxy.onUpdateArmorDefense(-20,10)"},
                                 false},
                      ArmourCase{"FlagWithoutPieces", true, {}, 30, 70, {}, false},
                      ArmourCase{"NoArmour", false, {40}, 30, 70, {}, false},
                      ArmourCase{"HealNeverGoesIntoTheArmour", true, {40}, -10, 100, {}, true}),
    [](const ::testing::TestParamInfo<ArmourCase>& info) { return std::string(info.param.name); });

// The refusal comes before the armour is asked, otherwise the piece of 10 would have been used up
// by the hit.
TEST_F(StatusUtilityTest, InvincibleBikeKeepsItsArmourAndShowsNothing) {
    Status bike = Bike();
    bike->effectData.isInvincible = true;
    equipment->armour = true;
    equipment->pieces = {10};
    journal.Take();
    EXPECT_FALSE(status->DecHp(bike, 30, EKillType::Normal, EDamageNumberType::Normal));
    EXPECT_EQ(equipment->pieces, (std::vector<std::int32_t>{10}));
    EXPECT_TRUE(journal.Take().empty());
}

// ---- death and revive ----

TEST_F(StatusUtilityTest, KilledBikeRunsItsDeathSequence) {
    Status bike = Bike(20, 100);
    const std::uint64_t id = bike->EntityPtr()->networkId();
    EXPECT_TRUE(status->DecHp(bike, 25, EKillType::PropsAttack, EDamageNumberType::Normal));
    EXPECT_TRUE(Dead(bike));
    const Lines lines = journal.Take();
    const Lines tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (Lines{"HpUtility.Remove(" + std::to_string(id) + ")", "SoundCombatUtility.MotoBomb",
                           "CharacterUtility.Dead"}));
    // A fatal hit plays the explosion instead of the ordinary hit sound.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SoundCombatUtility.BeHit01"), 0);
    // Once dead, the bike refuses further hits, so the death sequence cannot run twice.
    EXPECT_FALSE(status->DecHp(bike, 5, EKillType::Normal, EDamageNumberType::Normal));
}

// The test's own shared pointer keeps the component readable after its entity is destroyed, which
// is why isDestroyed() can still be asked.
TEST_F(StatusUtilityTest, RemovStatusDestroysTheEntity) {
    Status m = Monster("m");
    status->RemovStatus(m);
    EXPECT_TRUE(m->isDestroyed());
}

struct ReviveCase {
    const char* name;
    // Goes to the camera fake and not to ShootMomentFake::inGame, because revive takes its mode
    // from the camera.
    bool shootMoment;
    Lines lines;
};
class ReviveTest : public StatusUtilityTest, public ::testing::WithParamInterface<ReviveCase> {};

// Both id lists are filled in each case, so the journal proves that one list was chosen and the
// other left alone. The bike is put into the dead state by hand, without a hit, to keep death
// lines out of the way.
TEST_P(ReviveTest, ReviveSpawnsTheRevivalEffectsOfTheMode) {
    auto tuning = entitytest::Tuning();
    tuning->parkourReviveEffectIds = {61, 62};
    tuning->shootMomentReviveEffectIds = {71};
    Status bike = Bike(0, 100);
    bike->ChangeStatusType(EEntityStatusType::Dead);
    camera->shootMoment = GetParam().shootMoment;
    journal.Take();
    status->CharacterRevive(bike);
    EXPECT_TRUE(bike->isAlive());
    EXPECT_EQ(journal.Take(), GetParam().lines);
    EXPECT_FLOAT_EQ(Hp(bike), 0.0f);  // the revive effects restore the HP, not the revive
}

// The effects are spawned before the revive call in both modes. The shoot moment adds a third
// step, its own revive, after the character's.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReviveTest,
    ::testing::Values(ReviveCase{"Road", false, {"EffectUtility.Spawn(bike:61,62)", "CharacterUtility.Revive"}},
                      ReviveCase{"ShootMoment", true,
                                 {"EffectUtility.Spawn(bike:71)", "CharacterUtility.Revive", "ShootMomentUtility.Revive"}}),
    [](const ::testing::TestParamInfo<ReviveCase>& info) { return std::string(info.param.name); });

// ---- searches ----

Lines NamesOf(const Names& names, const IStatusUtility::StatusList& list) {
    Lines out;
    for (const auto& s : list) out.push_back(names.Of(s));
    return out;
}

// Fighters count as hit when the centre distance is at most the sum of both radii, so 2.5 is in
// and 2.6 is out. The dead one and the one without a transform lie well within reach and are still
// left out.
TEST_F(StatusUtilityTest, CircleSearchFindsLiveEnemiesWhoseCircleMeetsIt) {
    Bike();
    Monster("touching", {2.5f, 0, 0});     // 2.5 = 0.5 + 2: included
    Monster("near", {0, 0, 1});
    Monster("far", {2.6f, 0, 0});
    Status dead = Monster("dead", {0, 0, 1});
    dead->ChangeStatusType(EEntityStatusType::Dead);
    Status lost = Monster("lost", {0, 0, 1});
    lost->targetTransform.Reset();
    Status big = Monster("big", {0, 0, 5}, 100, 3.0f);
    big->radiusCenter = {0, 0, -0.5f};  // centre at z 4.5: 4.5 <= 3 + 2
    // The team argument is the searching side: Blue finds monsters and Red finds the bike. The
    // bike stands at the centre, so its absence from the first list comes from its side and not
    // from distance.
    EXPECT_EQ(NamesOf(names, status->FindRadiusRangeEnemyInCircle({0, 0, 0}, 2.0f, ETeamType::Blue)),
              (Lines{"touching", "near", "big"}));
    EXPECT_EQ(NamesOf(names, status->FindRadiusRangeEnemyInCircle({0, 0, 0}, 2.0f, ETeamType::Red)), (Lines{"bike"}));
}

// Each axis compares the local offset with half the side plus the fighter's radius. The half sides
// are 2 and 1, so with a radius of 0.25 the limits are 2.25 and 1.25, and a fighter exactly on a
// limit is out.
TEST_F(StatusUtilityTest, RectangleSearchUsesTheFrameOfTheMatrixAndStrictBounds) {
    // A 4 x 2 rectangle (x by z) turned by 90 degrees about y and placed at (10, 0, 0):
    // its local x runs along world -z.
    const engine::Matrix4x4 frame =
        engine::Matrix4x4::TRS({10, 0, 0}, engine::Quaternion::Euler({0, 90, 0}), {1, 1, 1});
    Monster("inside", {10, 0, -2.0f}, 100, 0.25f);    // local x 2 < 2 + 0.25
    Monster("edgeX", {10, 0, 2.25f}, 100, 0.25f);     // |local x| 2.25: not strictly inside
    Monster("outsideZ", {11.5f, 0, 0}, 100, 0.25f);   // |local z| 1.5 > 1 + 0.25
    Monster("insideZ", {11.2f, 0, 0}, 100, 0.25f);    // |local z| 1.2 < 1.25
    Status bike = Bike(100, 100, {9.5f, 0, 0});        // sides are not compared
    (void)bike;
    EXPECT_EQ(NamesOf(names, status->FindStatusInRect(frame, 4.0f, 2.0f)), (Lines{"inside", "insideZ", "bike"}));
}

// The dead monster's id finds nothing although its entity still exists, just like the unknown id
// 999.
TEST_F(StatusUtilityTest, LookupsByNetworkId) {
    Status bike = Bike();
    Status m1 = Monster("m1");
    Status m2 = Monster("m2");
    Status dead = Monster("dead");
    dead->ChangeStatusType(EEntityStatusType::Dead);
    EXPECT_EQ(status->GetStatusByEntityId(m2->EntityPtr()->networkId()), m2);
    EXPECT_EQ(status->GetStatusByEntityId(dead->EntityPtr()->networkId()), nullptr);
    EXPECT_EQ(status->GetStatusByEntityId(999), nullptr);

    // The enemies of the bike are m1 and m2; one draw picks among them.
    engine::Random::ResetDrawCount();
    // A draw is scaled by the number of candidates: 0.0 picks index 0, and 0.75 of 2 gives 1.5, so
    // index 1. If the dead monster still counted, 0.75 of 3 would give 2.25 and pick it instead of
    // m2.
    engine::Random::ScriptValues({0.0, 0.75});
    const std::uint64_t bikeId = bike->EntityPtr()->networkId();
    EXPECT_EQ(status->FindRandomEnemyStatusByEntityId(bikeId), m1);
    EXPECT_EQ(status->FindRandomEnemyStatusByEntityId(bikeId), m2);
    EXPECT_EQ(engine::Random::DrawCount(), 2u);
    // The bike is the single enemy of a monster, so the result does not depend on the draw. This
    // is why the script holds just two values and the count is checked before.
    EXPECT_EQ(status->FindRandomEnemyStatusByEntityId(m1->EntityPtr()->networkId()), bike);
    EXPECT_EQ(status->FindRandomEnemyStatusByEntityId(999), nullptr);
}

// The offset ahead of the bullet has to be more than 5 and less than 20. From z 10 the monsters
// lie at 5, -10, 6 and 20, so just "ahead" fits. The one at -10 would pass by plain distance, so
// direction matters.
TEST_F(StatusUtilityTest, TurretTargetLiesStrictlyBetweenTheTuningDistances) {
    auto tuning = entitytest::Tuning();
    tuning->minTurretDistance = 5;
    tuning->maxTurretDistance = 20;
    Status bike = Bike();
    Monster("atMin", {0, 0, 15});
    Monster("behind", {0, 0, 0});
    Monster("ahead", {3, 0, 16});
    Monster("atMax", {0, 0, 30});
    engine::SceneObject* bullet = engine::SceneObject::Create("bullet");
    bullet->GetTransform()->SetPosition({0, 0, 10});
    const std::uint64_t id = bike->EntityPtr()->networkId();
    EXPECT_EQ(names.Of(status->FindTurretEnemyStatusByEntityId(id, bullet->GetTransform())), "ahead");
    bullet->GetTransform()->SetPosition({0, 0, 25});  // atMax exactly the minimum ahead
    EXPECT_EQ(status->FindTurretEnemyStatusByEntityId(id, bullet->GetTransform()), nullptr);
    // Seen from z -5 the offsets are 20, 5, 21 and 35, so none of the four lies strictly inside
    // the range.
    bullet->GetTransform()->SetPosition({0, 0, -5});  // atMin exactly the maximum ahead, the rest beyond
    EXPECT_EQ(status->FindTurretEnemyStatusByEntityId(id, bullet->GetTransform()), nullptr);
    EXPECT_EQ(status->FindTurretEnemyStatusByEntityId(999, bullet->GetTransform()), nullptr);
}

// ---- area hits ----

TEST_F(StatusUtilityTest, ShockWaveHitsEveryEnemyAroundTheBikeCircleCentre) {
    Status bike = Bike(100, 100, {0, 0, 10});
    bike->radiusCenter = {0, 0, 1};
    Monster("front", {0, 0, 13.4f});
    Monster("back", {0, 0, 9.0f});
    Monster("away", {0, 0, 20});
    journal.Take();
    status->ShockWaveDamage(3.0f, 55, EKillType::ShockWave);
    ASSERT_EQ(monsters->hits.size(), 2u);
    EXPECT_EQ(NamesOf(names, {monsters->hits[0].target, monsters->hits[1].target}), (Lines{"front", "back"}));
    for (const auto& h : monsters->hits) {
        EXPECT_EQ(h.attacker, bike);
        EXPECT_EQ(h.effectId, 55);
        EXPECT_EQ(h.killType, EKillType::ShockWave);
        EXPECT_EQ(h.damageType, EDamageType::Collider);
        EXPECT_EQ(h.attackAttribute, nullptr);
    }
}

// OilDamage takes no attacker and credits the main bike. From x 5 with radius 1, m1 is at distance
// 0 and m2 at 1, within 1 + 0.5. Both explosions pass the gun's attribute table on to the hit.
TEST_F(StatusUtilityTest, OilAndShootExplosionsHitWithShotDamage) {
    Status bike = Bike();
    Status m1 = Monster("m1", {5, 0, 0});
    Monster("m2", {6, 0, 0});
    auto gun = std::make_shared<AttributeComponent>();
    status->OilDamage({5, 0, 0}, 1.0f, 8, EKillType::OilDrumExplode, gun);
    ASSERT_EQ(monsters->hits.size(), 2u);
    EXPECT_EQ(monsters->hits[0].attacker, bike);
    EXPECT_EQ(monsters->hits[0].damageType, EDamageType::Shoot);
    EXPECT_EQ(monsters->hits[0].attackAttribute, gun);
    monsters->hits.clear();
    // A monster as the attacker searches the other side.
    status->ShootExplodeDamage({0, 0, 0}, 1.0f, 9, EKillType::ShootExplode, m1, gun);
    ASSERT_EQ(monsters->hits.size(), 1u);
    EXPECT_EQ(monsters->hits[0].target, bike);
    EXPECT_EQ(monsters->hits[0].killType, EKillType::ShootExplode);
}

// The hook starts another search during the first hit, and that search finds nothing. If both
// searches shared one result list, it would be emptied in the middle of the loop and b and c would
// be missed.
TEST_F(StatusUtilityTest, AreaHitReachesEveryCandidateEvenWhenAHitSearchesAgain) {
    Bike();
    Monster("a", {1, 0, 0});
    Monster("b", {0, 0, 1});
    Monster("c", {-1, 0, 0});
    monsters->onHit = [&] { status->FindRadiusRangeEnemyInCircle({100, 0, 0}, 0.1f, ETeamType::Blue); };
    status->ShockWaveDamage(2.0f, 1, EKillType::ShockWave);
    EXPECT_EQ(NamesOf(names, {monsters->hits[0].target, monsters->hits[1].target, monsters->hits[2].target}),
              (Lines{"a", "b", "c"}));
}

// ---- drags and layers ----

TEST_F(StatusUtilityTest, DragsReachSteeringAndShootMomentAiming) {
    Status bike = Bike();
    status->CharacterSwingMove(bike, {0.25f, 0.5f});
    status->CharacterShootCollimation({0.1f, 0.2f}, {});  // no shoot moment running: nothing
    shootMoment->inGame = true;
    status->CharacterShootCollimation({0.1f, 0.2f}, {});
    EXPECT_EQ(journal.Take(), (Lines{"CharacterMoveUtility.Swing(0.25,0.5,free)", "ShootMomentUtility.Collimation(0.1,0.2)"}));
}

// Layer names are looked up, so both are registered before the call. The ignored layer protects
// just the object that is on it: shadow keeps 9, but its child still moves to 8. Inactive objects
// are changed like the others.
TEST_F(StatusUtilityTest, SetPrefabLayerReachesInactiveDescendantsAndSkipsTheIgnoredLayer) {
    engine::Layers::SetName(8, "Monster");
    engine::Layers::SetName(9, "Shadow");
    engine::SceneObject* root = engine::SceneObject::Create("root");
    engine::SceneObject* child = engine::SceneObject::Create("child", root);
    engine::SceneObject* hidden = engine::SceneObject::Create("hidden", child);
    hidden->SetActive(false);
    engine::SceneObject* shadow = engine::SceneObject::Create("shadow", root);
    shadow->SetLayer(9);
    engine::SceneObject* underShadow = engine::SceneObject::Create("under", shadow);
    status->SetPrefabLayer(root, "Monster", "Shadow");
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(child->Layer(), 8);
    EXPECT_EQ(hidden->Layer(), 8);
    EXPECT_EQ(shadow->Layer(), 9);
    EXPECT_EQ(underShadow->Layer(), 8);
    status->SetPrefabLayer(root, "", "");
    status->SetPrefabLayer(nullptr, "Monster", "");
    EXPECT_EQ(root->Layer(), 8);
}

// ---- the status system ----

class StatusSystemTest : public StatusUtilityTest {
protected:
    // Calls this one system directly, so no other system can affect the result. The step of 20 is
    // in milliseconds, as a delay of 0.03 seconds falls to 0.01 in one pass.
    void Pass() { world->GetSystem(StatusSystem::NAME)->Update(*world, 20); }
};

// The first pass takes 0.03 down to 0.01. The second would go below zero and stops at 0 without
// removing anything, and the third finds the delay used up and destroys the entity. Removal thus
// comes one pass after the delay ends.
TEST_F(StatusSystemTest, DeadMonsterIsRemovedAtThePassAfterItsDelayRanOut) {
    Status m = Monster("m");
    m->ChangeStatusType(EEntityStatusType::Dead);
    m->deadDelay = 0.03f;
    Pass();
    EXPECT_NEAR(m->deadDelay, 0.01f, 1e-6f);
    Pass();
    EXPECT_FLOAT_EQ(m->deadDelay, 0.0f);
    EXPECT_FALSE(m->isDestroyed());
    Pass();
    EXPECT_TRUE(m->isDestroyed());
}

// Two passes give two checks, so the bike tests props once per pass, even when dead. The live
// monster adds no line. The bike survives because Bike() sets isCheckNotDestroy.
TEST_F(StatusSystemTest, DeadBikeStaysAndOnlyTheBikeTestsProps) {
    Status bike = Bike();
    Monster("m");
    bike->ChangeStatusType(EEntityStatusType::Dead);
    journal.Take();
    Pass();
    Pass();
    EXPECT_FALSE(bike->isDestroyed());
    EXPECT_EQ(journal.Take(), (Lines{"PropsUtility.Check(bike)", "PropsUtility.Check(bike)"}));
}

// After the game is over a pass neither removes the dead monster nor checks props for the bike,
// though the same bike would write a line on each pass during play.
TEST_F(StatusSystemTest, NothingHappensOutsideThePlay) {
    Status m = Monster("m");
    m->ChangeStatusType(EEntityStatusType::Dead);
    Bike();
    registry->GameUtility()->SetcurrentGameStatus(EGameStatus::GameOver);
    journal.Take();
    Pass();
    EXPECT_FALSE(m->isDestroyed());
    EXPECT_TRUE(journal.Take().empty());
}

}  // namespace
}  // namespace statustest
