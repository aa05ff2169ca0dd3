// Binding the run's equipment, level and items, and firing skills by type with scripted
// chance draws.

#include <gtest/gtest.h>

#include "entity/status/SkillUtility.h"
#include "entity/status/StatusTestSupport.h"

namespace statustest {
namespace {

using Lines = std::vector<std::string>;

// Checks how the skill utility binds skills to the bike and later fires them. Binding starts from
// the ids in the host's gameplay data, looks up the rows stored with Put, and fills two lists on
// the bike's skill component: skills fired by type, and skills whose effects go to monsters.
// CheckSkill then walks the first list, rolls where the type needs it, and spawns effects and a
// trigger particle, which the journal records. Firing tests skip the lookup by binding a list
// directly, and script the random draws before each check that rolls.
class SkillTest : public StatusWorldTest {
protected:
    void SetUp() override {
        StatusWorldTest::SetUp();
        MakeWorld();
        bike = Bike();
        // Drops whatever was recorded while the world and the bike were set up, so a test's first
        // take holds only its own calls.
        journal.Take();
    }
    // Builds a skill whose prefab name carries its id, so a particle line in the journal shows
    // which skill fired: skill 4 gives fx_4.
    static std::shared_ptr<SkillInfo> Skill(int id, ESkillType type, float prob, Ids self, Ids enemy,
                                            std::vector<float> conditions = {}) {
        auto s = std::make_shared<SkillInfo>();
        s->id = id;
        s->type = type;
        s->prob = prob;
        s->selfEffectIds = std::move(self);
        s->enemyEffectIds = std::move(enemy);
        s->conditions = std::move(conditions);
        s->triggerPrefab = "fx_" + std::to_string(id);
        s->particleParentType = EParticleParent::Target;
        s->mountPoint = "mp";
        return s;
    }
    // Binds the skills straight to the bike.
    void Bind(std::vector<std::shared_ptr<SkillInfo>> list) {
        // Replaces the whole list rather than adding to it, and leaves the monster-wide list
        // alone.
        bike->skill->skillInfos = std::make_shared<SkillComponent::SkillList>(std::move(list));
    }
    // The equipment type decides which of the two id lists count, so a test can fill both and see
    // that the wrong one is ignored.
    static std::shared_ptr<DefaultEquipmentInfo> Equipment(int id, EDefaultEquipmentType type, Ids effects, Ids skillIds) {
        auto e = std::make_shared<DefaultEquipmentInfo>();
        e->id = id;
        e->type = type;
        e->effectIds = std::move(effects);
        e->skillIds = std::move(skillIds);
        return e;
    }
    Status bike;
};

// ---- binding ----

TEST_F(SkillTest, EquipmentBindsAttributesSkillsAndMonsterWideEffects) {
    Put(Skill(20, ESkillType::AddEffect, 1, {21}, {22}));
    Put(Skill(23, ESkillType::AddEffect, 1, {24}, {}));
    Put(Skill(30, ESkillType::ColliderMonster, 1, {31}, {}));
    Put(Equipment(1, EDefaultEquipmentType::Attribute, {5, 6}, {20, 30}));  // 30 is no AddEffect skill: ignored
    Put(Equipment(2, EDefaultEquipmentType::Skill, {9}, {30, 23, 99}));      // 99 is missing
    Put(Equipment(3, EDefaultEquipmentType::Parts, {8}, {30}));
    // Id 404 has no row and is skipped without stopping the ones after it.
    host->gameplayDataInfo.equipments = {1, 404, 2, 3};
    skills->CheckAllStatus(bike);
    // Equipment 1 spawns its own effects 5 and 6, then self effect 21 of skill 20. Equipment 2 is
    // of the Skill type: its own effect 9 is not spawned, but skill 23 still gives 24. Equipment 3
    // adds nothing.
    EXPECT_EQ(journal.Take(), (Lines{"EffectUtility.Spawn(bike:5,6)", "EffectUtility.Spawn(bike:21)",
                                     "EffectUtility.Spawn(bike:24)"}));
    ASSERT_TRUE(bike->skill->skillInfos);
    // Skill 30 is named by all three pieces but bound once, through the Skill equipment.
    ASSERT_EQ(bike->skill->skillInfos->size(), 1u);
    EXPECT_EQ(bike->skill->skillInfos->front()->id, 30);
    // Skill 20 is kept here because its enemy effect has to wait for monsters that appear later.
    ASSERT_EQ(bike->skill->monsterAttributeSkillInfos->size(), 1u);
    EXPECT_EQ(bike->skill->monsterAttributeSkillInfos->front()->id, 20);

    Status m = Monster("m");
    // The monster receives enemy effect 22, not self effect 21, which the bike already got during
    // binding.
    skills->CheckMonsterAddAttribute(m);
    EXPECT_EQ(journal.Take(), (Lines{"EffectUtility.Spawn(m:22)"}));
}

TEST_F(SkillTest, RunWithoutEquipmentHasEmptyListsAndFiresNothing) {
    skills->CheckAllStatus(bike);
    // Binding with no equipment still creates both lists. They are empty, not null, and the calls
    // below run on them.
    ASSERT_TRUE(bike->skill->skillInfos);
    ASSERT_TRUE(bike->skill->monsterAttributeSkillInfos);
    EXPECT_TRUE(bike->skill->skillInfos->empty());
    EXPECT_TRUE(bike->skill->monsterAttributeSkillInfos->empty());
    skills->CheckMonsterAddAttribute(Monster("m"));
    EXPECT_FALSE(skills->CheckSkill(ESkillType::ColliderMonster, nullptr));
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(SkillTest, LevelAndItemsBecomePermanentFixedBonuses) {
    // A row for the same character at level 1. The run is at level 2, so this one must not be
    // applied; the match needs both character and level.
    auto other = std::make_shared<CharacterInfoUpgrade>();
    other->id = 1;
    other->chaId = 7;
    other->level = 1;
    other->attribute = {3, 0, 0.1f, 1};
    Put(other);
    auto level = std::make_shared<CharacterInfoUpgrade>();
    level->id = 2;
    level->chaId = 7;
    level->level = 2;
    // Values come in groups of four: attribute type, target, percent, absolute. This group reads
    // as Speed, Character, 0.5 and 10, as the absolute part loses its fraction.
    level->attribute = {8, 1, 0.5f, 10.9f};
    Put(level);
    auto odd = std::make_shared<ItemUpgradeInfo>();
    odd->id = 50;
    odd->attribute = {3, 0, 0.1f, 1, 5, 0};  // not groups of four: ignored whole
    Put(odd);
    auto item = std::make_shared<ItemUpgradeInfo>();
    item->id = 51;
    // Two groups in one row, giving two bonuses. -3.7 is cut toward zero to -3.
    item->attribute = {2, 3, -0.25f, -3.7f, 5, 0, 0, 4};
    Put(item);
    host->gameplayDataInfo.characterId = 7;
    host->gameplayDataInfo.characterLv = 2;
    // Item 50 has a malformed row and 52 has none; both are passed over and 51 is still applied.
    host->gameplayDataInfo.items = {50, 52, 51};
    skills->CheckItem(bike);
    // One bonus from the level row plus two from item 51, with the level applied first.
    ASSERT_EQ(logic->applied.size(), 3u);
    struct Want {
        EAttributeType type;
        EAttributeTarget target;
        float percent;
        int absolute;
    };
    const std::vector<Want> want = {{EAttributeType::Speed, EAttributeTarget::Character, 0.5f, 10},
                                    {EAttributeType::MaxHp, EAttributeTarget::Gun, -0.25f, -3},
                                    {EAttributeType::Defence, EAttributeTarget::Noraml, 0.0f, 4}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& [target, r] = logic->applied[i];
        EXPECT_EQ(target, bike);
        EXPECT_EQ(r->type, EEffectType::IncFixedAttribute);
        EXPECT_EQ(r->attributeType, want[i].type);
        EXPECT_EQ(r->attributeTargetType, want[i].target);
        EXPECT_FLOAT_EQ(r->percentFactor, want[i].percent);
        EXPECT_EQ(r->absoluteFactor, want[i].absolute);
    }
}

// ---- firing ----

struct ChanceCase {
    const char* name;
    float prob;
    double draw;
    bool fires;
};
class SkillChanceTest : public SkillTest, public ::testing::WithParamInterface<ChanceCase> {};

// A skill fires when the draw is below its probability: 0.4 passes against 0.5, but 0.5 does not.
// So a probability of 0 fails even on a draw of 0.0. The draw is taken even where the outcome is
// certain, which keeps the count at one.
TEST_P(SkillChanceTest, OneDrawDecidesAndAFailedRollRunsNoHandler) {
    const ChanceCase& c = GetParam();
    Bind({Skill(1, ESkillType::ColliderMonster, c.prob, {11}, {12})});
    Status m = Monster("m");
    journal.Take();
    // The draw counter lives outside the fixture, so it is set back before counting.
    engine::Random::ResetDrawCount();
    engine::Random::ScriptValues({c.draw});
    EXPECT_EQ(skills->CheckSkill(ESkillType::ColliderMonster, m), c.fires);
    EXPECT_EQ(engine::Random::DrawCount(), 1u);
    // When it fires, the self effects come first, then the enemy effects, then the trigger
    // particle.
    const Lines fired = {"EffectUtility.Spawn(bike:11)", "EffectUtility.Spawn(m:12)",
                         "EffectUtility.Particle(fx_1,2,mp)"};
    EXPECT_EQ(journal.Take(), c.fires ? fired : Lines{});
}

INSTANTIATE_TEST_SUITE_P(Draws, SkillChanceTest,
                         ::testing::Values(ChanceCase{"NeverAtZero", 0.0f, 0.0, false},
                                           ChanceCase{"HalfBelow", 0.5f, 0.4, true},
                                           ChanceCase{"HalfAbove", 0.5f, 0.6, false},
                                           ChanceCase{"HalfAtTheEdge", 0.5f, 0.5, false},
                                           ChanceCase{"Certain", 1.0f, 0.99, true}),
                         [](const ::testing::TestParamInfo<ChanceCase>& info) { return std::string(info.param.name); });

TEST_F(SkillTest, EverySkillOfTheTypeIsTriedAndOthersDrawNothing) {
    Bind({Skill(1, ESkillType::ColliderObstacles, 1, {11}, {}), Skill(2, ESkillType::ColliderMonster, 1, {22}, {}),
          Skill(3, ESkillType::ColliderObstacles, 0.5f, {33}, {}), Skill(4, ESkillType::ColliderObstacles, 1, {44}, {})});
    engine::Random::ResetDrawCount();
    // The draws go to skills 1, 3 and 4 in list order: 0.2 passes, 0.9 fails against 0.5, and 0.3
    // passes. Had skill 2 drawn as well, the values would shift and the count would be 4.
    engine::Random::ScriptValues({0.2, 0.9, 0.3});
    // The result is true although skill 3 failed its roll; one failure neither ends the walk nor
    // spoils the result.
    EXPECT_TRUE(skills->CheckSkill(ESkillType::ColliderObstacles, nullptr));
    EXPECT_EQ(engine::Random::DrawCount(), 3u);
    EXPECT_EQ(journal.Take(), (Lines{"EffectUtility.Spawn(bike:11)", "EffectUtility.Particle(fx_1,2,mp)",
                                     "EffectUtility.Spawn(bike:44)", "EffectUtility.Particle(fx_4,2,mp)"}));
    // The particle carries the bike as attacker and the target (none here).
    ASSERT_EQ(effects->particles.size(), 2u);
    EXPECT_EQ(effects->particles[0].attacker, bike);
    EXPECT_EQ(effects->particles[0].target, nullptr);
}

TEST_F(SkillTest, NothingFiresWithoutABikeOrItsSkills) {
    // The skill is certain to fire, so if the old bike were still in use the first check below
    // would return true.
    Bind({Skill(1, ESkillType::ColliderObstacles, 1, {11}, {})});
    host->mainCharacter.reset();
    // A fresh world: the status utility caches the bike it found.
    host->world.reset();
    world->Shutdown();
    MakeWorld();
    EXPECT_FALSE(skills->CheckSkill(ESkillType::ColliderObstacles, nullptr));
    Status other = Bike();
    // Now there is a bike again, but without its skill component, which is the second way to have
    // nothing to fire.
    other->skill.reset();
    EXPECT_FALSE(skills->CheckSkill(ESkillType::ColliderObstacles, nullptr));
    EXPECT_TRUE(journal.Take().empty());
}

struct ShockCase {
    const char* name;
    Ids self;
    Ids enemy;
    bool fires;
    // What the caller's list should hold afterwards.
    Ids ids;
};
class GroundShockWaveTest : public SkillTest, public ::testing::WithParamInterface<ShockCase> {};

TEST_P(GroundShockWaveTest, FiresWithoutARollAndHandsBackItsIds) {
    const ShockCase& c = GetParam();
    // With a probability of 0 a rolled skill could not fire, so firing here shows that this type
    // skips the roll.
    Bind({Skill(1, ESkillType::GroundShockWave, 0.0f, c.self, c.enemy)});
    engine::Random::ResetDrawCount();
    // The starting 99 shows what happens to the caller's list: found ids replace it rather than
    // being appended, and it stays untouched when the skill has none.
    Ids ids = {99};
    EXPECT_EQ(skills->CheckSkill(ESkillType::GroundShockWave, nullptr, ids), c.fires);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(engine::Random::DrawCount(), 0u);
    EXPECT_TRUE(journal.Take().empty());  // no effects, no particle
}

INSTANTIATE_TEST_SUITE_P(Ids, GroundShockWaveTest,
                         ::testing::Values(ShockCase{"EnemyIdsFirst", {7}, {12}, true, {12}},
                                           ShockCase{"ElseSelfIds", {7}, {}, true, {7}},
                                           ShockCase{"NoIdsDoesNotFire", {}, {}, false, {99}}),
                         [](const ::testing::TestParamInfo<ShockCase>& info) { return std::string(info.param.name); });

// ---- handlers ----

TEST_F(SkillTest, HpTierPicksTheFirstThresholdReachedAndIndexZeroBelowAll) {
    Status m = Monster("m");
    // The thresholds are shares of full HP, tried in order, and the matching index picks the
    // effect. The bike's HP picks from the self ids and the monster's from the enemy ids. A bike
    // at 80 of 100 reaches 0.7 and gets 201; at 50 it reaches only 0.3 and gets 202; at 20 it
    // reaches neither and falls back to 201.
    Bind({Skill(1, ESkillType::CharacterHp, 1, {201, 202}, {301, 302}, {0.7f, 0.3f})});
    struct Step {
        float bikeHp;
        float monsterHp;
        Lines lines;
    };
    const std::vector<Step> steps = {
        {80, 50, {"EffectUtility.Spawn(bike:201)", "EffectUtility.Spawn(m:302)"}},
        {50, 20, {"EffectUtility.Spawn(bike:202)", "EffectUtility.Spawn(m:301)"}},
        {20, 100, {"EffectUtility.Spawn(bike:201)", "EffectUtility.Spawn(m:301)"}},
    };
    for (const Step& s : steps) {
        attributes->SetHp(bike->attribute, s.bikeHp);
        attributes->SetHp(m->attribute, s.monsterHp);
        // Each check consumes one draw, so one is scripted per step.
        engine::Random::ScriptValues({0.5});
        EXPECT_TRUE(skills->CheckSkill(ESkillType::CharacterHp, m));
        Lines lines = journal.Take();
        lines.pop_back();  // the trigger particle
        EXPECT_EQ(lines, s.lines) << s.bikeHp;
    }
}

TEST_F(SkillTest, HpRefreshTriesTheTierSkillsOnceEvenWhenTheirEffectChangesHp) {
    Bind({Skill(1, ESkillType::CharacterHp, 1, {201, 202}, {}, {0.7f, 0.3f})});
    int spawns = 0;
    // The spawned effect takes 5 HP off the bike while the refresh that spawned it is still
    // running. If that change tried the tier skills again, each spawn would cause another.
    effects->onSpawn = [&](const Status& target) {
        ++spawns;
        status->SetHp(target, 5, EKillType::Normal, EDamageNumberType::Normal);
    };
    // More draws than one refresh needs, and all low enough to pass, so an unwanted second try
    // would fire and show up in the spawn count.
    engine::Random::ScriptValues({0.1, 0.1, 0.1});
    status->UpdateCharacterHp(bike);
    EXPECT_EQ(spawns, 1);
    EXPECT_FLOAT_EQ(Hp(bike), 95.0f);
    // Both HP values are reported once each: the change made by the effect still reaches the
    // proxy, only the skills are not retried.
    EXPECT_EQ(journal.Count("Proxy.onUpdateCharcterHp(100,100)"), 1);
    EXPECT_EQ(journal.Count("Proxy.onUpdateCharcterHp(95,100)"), 1);
    // The next refresh tries them again.
    status->UpdateCharacterHp(bike);
    EXPECT_EQ(spawns, 2);
}

TEST_F(SkillTest, SameMonsterHitsClimbTheTiersAndAnotherMonsterStartsAgain) {
    Status m1 = Monster("m1");
    Status m2 = Monster("m2");
    // The conditions are hit counts: hits 1 and 2 use effect 101, hits 3 and 4 use 102, and hit 5,
    // past the last condition, stays on 102.
    Bind({Skill(1, ESkillType::ShootMomentHitSameMonster, 1, {101, 102}, {}, {2, 4})});
    journal.Take();
    auto hit = [&](const Status& m) {
        engine::Random::ScriptValues({0.0});
        EXPECT_TRUE(skills->CheckSkill(ESkillType::ShootMomentHitSameMonster, m));
    };
    for (int i = 0; i < 5; ++i) hit(m1);
    Lines spawnsOnly;
    for (const auto& l : journal.Take()) {
        // Keeps the spawns and any kill and drops the particles. The search from position 0 makes
        // rfind a prefix test.
        if (l.rfind("EffectUtility.Spawn", 0) == 0 || l == "EffectUtility.Kill") spawnsOnly.push_back(l);
    }
    // The first hit finds no earlier same-monster effect, so nothing is killed.
    EXPECT_EQ(spawnsOnly, (Lines{"EffectUtility.Spawn(bike:101)", "EffectUtility.Spawn(bike:101)",
                                 "EffectUtility.Spawn(bike:102)", "EffectUtility.Spawn(bike:102)",
                                 "EffectUtility.Spawn(bike:102)"}));
    EXPECT_EQ(bike->hitSameMonsterCount, 5);
    // Held before the next hit, so the effect that gets killed can be compared with the one the
    // first monster left behind.
    const auto last = bike->hitSameMonsterEffectComponent;
    ASSERT_TRUE(last);
    // Hitting another monster kills the effect from the previous one and restarts the count at 1,
    // so effect 101 is used again.
    hit(m2);
    ASSERT_FALSE(effects->killed.empty());
    EXPECT_EQ(effects->killed.back(), last);
    EXPECT_EQ(bike->hitSameMonsterCount, 1);
    EXPECT_EQ(bike->hitMonsterId, static_cast<std::int32_t>(m2->EntityPtr()->networkId()));
    EXPECT_EQ(journal.Count("EffectUtility.Spawn(bike:101)"), 1);
}

// The index is that of the first condition not below the count: for 3 hits, 2 is too small and 4
// fits, giving 1. A count above them all, such as 100, stays on the last index, and a skill with
// no conditions gives 0.
TEST(SkillHitCount, IndexOfTheFirstConditionAtLeastTheCount) {
    SkillInfo s;
    EXPECT_EQ(SkillUtility::GetHitCountToEffectId(s, 3), 0);
    s.conditions = {2, 4};
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {100, 1}};
    for (const auto& [count, index] : cases) EXPECT_EQ(SkillUtility::GetHitCountToEffectId(s, count), index) << count;
}

TEST_F(SkillTest, ShotHitSpawnsSelfEffectsFromTheMonsterAndEnemyEffectsWithTheGun) {
    Status m = Monster("m");
    Bind({Skill(1, ESkillType::ShootMomentHitMonster, 1, {5}, {6, 7})});
    engine::Random::ScriptValues({0.0});
    EXPECT_TRUE(skills->CheckSkill(ESkillType::ShootMomentHitMonster, m));
    // One spawn per side, with all of that side's ids in a single call. The check has to stop the
    // test here, since both entries are indexed below.
    ASSERT_EQ(effects->dataSpawns.size(), 2u);
    const auto& self = effects->dataSpawns[0];
    // For the self effects the roles are reversed: the monster counts as the attacker and its
    // attributes are used against the bike.
    EXPECT_EQ(self.data.attacker, m);
    EXPECT_EQ(self.data.target, bike);
    EXPECT_EQ(self.data.attackAttribute, m->attribute);
    EXPECT_EQ(self.ids, (Ids{5}));
    const auto& enemy = effects->dataSpawns[1];
    EXPECT_EQ(enemy.data.attacker, bike);
    EXPECT_EQ(enemy.data.target, m);
    // The bike is the attacker here, but the strength comes from the gun's attributes, not the
    // bike's own.
    EXPECT_EQ(enemy.data.attackAttribute, guns->attribute);
    EXPECT_EQ(enemy.ids, (Ids{6, 7}));
    for (const auto& d : effects->dataSpawns) {
        EXPECT_EQ(d.data.killType, EKillType::Shoot);
        EXPECT_EQ(d.data.damageType, EDamageType::Shoot);
        EXPECT_EQ(d.data.hitCount, 0);
    }
}

TEST_F(SkillTest, KillingShotExplodesAroundTheDeadMonsterWithTheGunAttributes) {
    // The condition of 3 below acts as a radius around this monster. The close one is 2 away and
    // is hit; the far one is 10 away and is not.
    Status dead = Monster("dead", {0, 0, 10});
    Monster("close", {2, 0, 10});
    Monster("far", {0, 0, 20});
    dead->ChangeStatusType(EEntityStatusType::Dead);
    Bind({Skill(1, ESkillType::ShootMomentHitMonsterDead, 1, {8}, {40, 41}, {3})});
    journal.Take();
    engine::Random::ScriptValues({0.0});
    EXPECT_TRUE(skills->CheckSkill(ESkillType::ShootMomentHitMonsterDead, dead));
    // The dead monster stands at the centre of its own explosion but is not among the hits.
    ASSERT_EQ(monsters->hits.size(), 1u);
    EXPECT_EQ(names.Of(monsters->hits[0].target), "close");
    EXPECT_EQ(monsters->hits[0].attacker, bike);
    // The hit carries only the first enemy id, 40 and not 41.
    EXPECT_EQ(monsters->hits[0].effectId, 40);
    EXPECT_EQ(monsters->hits[0].killType, EKillType::ShootExplode);
    EXPECT_EQ(monsters->hits[0].attackAttribute, guns->attribute);
    // The self effect is spawned on the bike as well, apart from the explosion.
    EXPECT_EQ(journal.Count("EffectUtility.Spawn(bike:8)"), 1);
}

struct PlainCase {
    const char* name;
    ESkillType type;
    // When false, a null target is passed, and enemy effect 5 is then left out while the skill
    // still fires.
    bool withTarget;
    Lines spawns;
};
class PlainHandlerTest : public SkillTest, public ::testing::WithParamInterface<PlainCase> {};

// These types share one plain behaviour, so one skill layout serves them and only the type and the
// target vary.
TEST_P(PlainHandlerTest, SelfEffectsOnTheBikeEnemyEffectsOnTheTarget) {
    const PlainCase& c = GetParam();
    Status m = Monster("m");
    Bind({Skill(1, c.type, 1, {3, 4}, {5})});
    journal.Take();
    engine::Random::ScriptValues({0.0});
    EXPECT_TRUE(skills->CheckSkill(c.type, c.withTarget ? m : nullptr));
    Lines lines = journal.Take();
    // The trigger particle is recorded last; removing it leaves just the spawns to compare.
    lines.pop_back();
    EXPECT_EQ(lines, c.spawns);
}

INSTANTIATE_TEST_SUITE_P(
    Types, PlainHandlerTest,
    ::testing::Values(
        PlainCase{"LastBullet", ESkillType::ShootMomentLastBullet, true,
                  {"EffectUtility.Spawn(bike:3,4)", "EffectUtility.Spawn(m:5)"}},
        PlainCase{"Obstacle", ESkillType::ColliderObstacles, false, {"EffectUtility.Spawn(bike:3,4)"}},
        PlainCase{"Monster", ESkillType::ColliderMonster, true, {"EffectUtility.Spawn(bike:3,4)", "EffectUtility.Spawn(m:5)"}}),
    [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace statustest
