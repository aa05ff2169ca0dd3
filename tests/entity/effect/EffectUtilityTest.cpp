// Spawning, stacking, timing, two-phase removal and hits of timed effects.

#include <gtest/gtest.h>

#include "entity/effect/EffectTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace effecttest {
namespace {

using Value = EAttributeValueType;

// A lasting Defence bonus of +1 Absolute per application.
std::shared_ptr<EffectInfo> DefenceBonus(int id, int duration) {
    // Each application adds exactly 1 to the Absolute cell, so the value read there is also the
    // number of applications in force.
    auto r = EffectWorldTest::Record(id, EEffectType::IncAttribute, duration);
    r->attributeType = EAttributeType::Defence;
    r->absoluteFactor = 1;
    return r;
}

// Covers the first phase of removal only. The next update moves the entity on to Destroyed, so a
// test that steps past a kill has to check for that state as well.
bool IsDead(const std::shared_ptr<EffectComponent>& e) { return e->EntityPtr()->CheckStatusType(EEntityStatusType::Dead); }

// ---- stacking ----

struct Spawn {
    // Id, type and group vary independently, so a case can show that a rule looks at one of them
    // and ignores the other two.
    int id;
    EEffectType type;
    int group;
};
struct RelationCase {
    const char* name;
    EEffectRelationType relation;
    // Read by the Overlay rules only; the Replace and Coexist cases pass 0 and still accept their
    // spawns. Under an Overlay rule 0 refuses even the first effect.
    int maxOverlay;
    std::vector<Spawn> spawns;         // in one step
    std::vector<bool> accepted;        // per spawn
    // Indexed by accepted effect, not by spawn: with four spawns and the third refused, entry 2
    // belongs to the fourth spawn.
    std::vector<bool> deadAfter;       // per accepted effect, after all spawns
    int filedAfterUpdate;              // list size after the next update
};

class EffectRelationTest : public EffectWorldTest, public ::testing::WithParamInterface<RelationCase> {};

// Spawns everything without a step in between, so the rule has to cope with effects that were
// killed but are still filed. The step at the end then drops the killed ones, and the size of the
// list shows how many survived.
TEST_P(EffectRelationTest, AppliesTheStackingRule) {
    const RelationCase& c = GetParam();
    MakeWorld();
    auto target = Fighter();
    std::vector<std::shared_ptr<EffectComponent>> made;
    for (size_t i = 0; i < c.spawns.size(); ++i) {
        // 5000 ms outlasts the single step below, so an effect can die here only through the
        // stacking rule.
        auto r = Record(c.spawns[i].id, c.spawns[i].type, 5000);
        r->relationType = c.relation;
        r->maxOverlayCount = c.maxOverlay;
        r->group = c.spawns[i].group;
        auto e = effects->SpawnEffect(Data(target), r);
        EXPECT_EQ(e != nullptr, c.accepted[i]) << "spawn " << i;
        if (e) made.push_back(e);
    }
    // Stops the test if the number of accepted effects is off, since the loop below would
    // otherwise index past the end of `deadAfter`.
    ASSERT_EQ(made.size(), c.deadAfter.size());
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(IsDead(made[i]), c.deadAfter[i]) << "effect " << i;
    EXPECT_EQ(target->effectComponents.size(), made.size());  // killed ones stay filed until the update
    Step();
    EXPECT_EQ(static_cast<int>(target->effectComponents.size()), c.filedAfterUpdate);
}

using T = EEffectType;
// In OverlayIdCap2 the third spawn of id 1 meets two filed ones and is refused, while id 2 has a
// count of its own, which leaves three. In ReplaceIdKillsFirstLiveOne the second spawn kills the
// first; the third passes over that dead one and kills the second; id 2 kills nobody. Four are
// filed and two remain after the update.
INSTANTIATE_TEST_SUITE_P(
    Rules, EffectRelationTest,
    ::testing::Values(
        RelationCase{"Coexist", EEffectRelationType::Coexist, 0, {{1, T::Invincible, 0}, {1, T::Invincible, 0}, {1, T::Invincible, 0}},
                     {true, true, true}, {false, false, false}, 3},
        RelationCase{"OverlayIdCap2", EEffectRelationType::OverlayId, 2,
                     {{1, T::Invincible, 0}, {1, T::Invincible, 0}, {1, T::Invincible, 0}, {2, T::Invincible, 0}},
                     {true, true, false, true}, {false, false, false}, 3},
        RelationCase{"OverlayTypeCap1", EEffectRelationType::OverlayType, 1,
                     {{1, T::Invincible, 0}, {2, T::Invincible, 0}, {3, T::ShootMoment, 0}},
                     {true, false, true}, {false, false}, 2},
        RelationCase{"OverlayGroupCap2", EEffectRelationType::OverlayGroup, 2,
                     {{1, T::Invincible, 5}, {2, T::ShootMoment, 5}, {3, T::Damage, 5}, {4, T::Damage, 6}},
                     {true, true, false, true}, {false, false, false}, 3},
        RelationCase{"OverlayCapZeroRefusesAlways", EEffectRelationType::OverlayId, 0, {{1, T::Invincible, 0}},
                     {false}, {}, 0},
        RelationCase{"ReplaceIdKillsFirstLiveOne", EEffectRelationType::ReplaceId, 0,
                     {{1, T::Invincible, 0}, {1, T::Invincible, 0}, {1, T::Invincible, 0}, {2, T::Invincible, 0}},
                     {true, true, true, true}, {true, true, false, false}, 2},
        RelationCase{"ReplaceType", EEffectRelationType::ReplaceType, 0,
                     {{1, T::Invincible, 0}, {2, T::ShootMoment, 0}, {3, T::Invincible, 0}},
                     {true, true, true}, {true, false, false}, 2},
        RelationCase{"ReplaceGroup", EEffectRelationType::ReplaceGroup, 0,
                     {{1, T::ShootMoment, 5}, {2, T::ShootMoment, 4}, {3, T::Invincible, 5}},
                     {true, true, true}, {true, false, false}, 2}),
    [](const ::testing::TestParamInfo<RelationCase>& info) { return std::string(info.param.name); });

// The count is taken from the target's list, and a killed effect leaves that list only in the next
// update. With a cap of 2, one kill therefore frees no room in the same step: the count stays 2
// and the spawn is refused. After the step it is 1 and the spawn goes through.
TEST_F(EffectWorldTest, OverlayCountsKilledEffectsUntilTheNextUpdate) {
    MakeWorld();
    auto target = Fighter();
    auto r = Store(Record(7, EEffectType::Invincible, 5000));
    // Set after Store, which works because the store shares this record.
    r->relationType = EEffectRelationType::OverlayId;
    r->maxOverlayCount = 2;
    auto first = effects->SpawnEffect(target, 7);
    ASSERT_TRUE(first);
    ASSERT_TRUE(effects->SpawnEffect(target, 7));
    effects->Kill(first);
    EXPECT_FALSE(effects->SpawnEffect(target, 7)) << "a killed effect still counts in its step";
    EXPECT_EQ(effects->GetEffectCountToId(target, 7), 2);
    Step();
    EXPECT_EQ(effects->GetEffectCountToId(target, 7), 1);
    EXPECT_TRUE(effects->SpawnEffect(target, 7));
}

// Replacement takes back the old effect's bonus inside the spawn call, without waiting for an
// update: the Damage percent goes from 0.5 to 0 before the step. The group decides here, as the
// two records differ in both id and type.
TEST_F(EffectWorldTest, ReplaceGroupRunsTheEndLogicOfTheReplacedEffectAtOnce) {
    MakeWorld();
    auto target = Fighter();
    auto old = Record(1, EEffectType::IncAttribute, 5000);
    old->attributeType = EAttributeType::Damage;
    old->percentFactor = 0.5f;
    old->relationType = EEffectRelationType::ReplaceGroup;
    old->group = 5;
    auto data = Data(target);
    auto first = effects->SpawnEffect(data, old);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Damage, Value::AttributePercent), 0.5f);
    auto fresh = Record(2, EEffectType::Invincible, 5000);
    fresh->relationType = EEffectRelationType::ReplaceGroup;
    fresh->group = 5;
    auto second = effects->SpawnEffect(data, fresh);
    ASSERT_TRUE(second);
    EXPECT_TRUE(IsDead(first));
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Damage, Value::AttributePercent), 0.0f);
    EXPECT_TRUE(target->effectData.isInvincible);
    // Lookups return the first match on the list whether it is alive or dead, so a caller that
    // needs a live effect has to check its status.
    EXPECT_EQ(effects->GetEffectComponentToGroup(target, 5), first) << "the killed one is still first on the list";
    Step();
    EXPECT_EQ(effects->GetEffectComponentToGroup(target, 5), second);
    EXPECT_EQ(first->EntityPtr()->statusType(), EEntityStatusType::Destroyed);
}

// ---- timing ----

struct TimingCase {
    const char* name;
    // All three are in milliseconds. A trigger of 0 applies the effect at the spawn, and an
    // interval of 0 means that it is not repeated.
    int trigger, interval, duration;
    // The steps (1-based, 0: at the spawn) of every application and of the end. Steps are
    // 0.02 s in float arithmetic: a countdown may keep a tiny rest above 0 after its whole
    // number of steps and then ends one step later (1 s takes 51 steps, 0.5 s takes 25),
    // and no rest is carried over from one period to the next.
    std::vector<int> applied;
    // The first step after which the effect is seen dead or destroyed. A 0 left in the test's own
    // counter means that it did not end within the limit.
    int ended;
};
class EffectTimingTest : public EffectWorldTest, public ::testing::WithParamInterface<TimingCase> {};

// Steps one update at a time and watches the Defence cell, where a rise marks an application. Once
// the effect has ended, the cell must be back at 0, which shows that three applications of +1 were
// taken back as 3 and not as 1.
TEST_P(EffectTimingTest, AppliesAtTriggersAndEndsOnceTakingBackEveryApplication) {
    const TimingCase& c = GetParam();
    MakeWorld();
    auto target = Fighter();
    auto r = DefenceBonus(3, c.duration);
    r->triggerDuration = c.trigger;
    r->intervalDuration = c.interval;
    auto effect = effects->SpawnEffect(Data(target), r);
    ASSERT_TRUE(effect);

    std::vector<int> applied;
    float last = 0.0f;
    // Notes a step only when the value rises. Two applications within one step would give one
    // entry, so this relies on periods longer than 20 ms.
    auto observe = [&](int s) {
        const float now = Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute);
        if (now > last) applied.push_back(s);
        last = now;
    };
    observe(0);
    int ended = 0;
    // The limit of 400 steps keeps an effect that does not end from hanging the test; the longest
    // case ends at step 151.
    for (int s = 1; s <= 400 && ended == 0; ++s) {
        Step();
        // Either state counts as the end, so the test does not depend on whether the kill and the
        // removal fall into the same update. The end step is not observed, because the bonus has
        // been taken back by then.
        if (IsDead(effect) || effect->EntityPtr()->CheckStatusType(EEntityStatusType::Destroyed)) ended = s;
        else observe(s);
    }
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(ended, c.ended);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute), 0.0f)
        << "every application is taken back";
    // Leaves room for the second phase in case the last step only killed the effect.
    Step();
    EXPECT_TRUE(target->effectComponents.empty());
}

// The first case applies at 25, 25 + 51 = 76 and 76 + 51 = 127; the next would be 178, past the
// end at 151. In the second case a fourth application would fall on 153 and is cut off the same
// way. In the last one the effect ends after 10 steps, well before its trigger at 25.
INSTANTIATE_TEST_SUITE_P(Timelines, EffectTimingTest,
                         ::testing::Values(TimingCase{"DelayedThenEverySecond", 500, 1000, 3000, {25, 76, 127}, 151},
                                           TimingCase{"AtOnceThenEverySecond", 0, 1000, 3000, {0, 51, 102}, 151},
                                           TimingCase{"OnceWithoutInterval", 0, 0, 100, {0}, 5},
                                           TimingCase{"TriggerAfterTheEndNeverApplies", 500, 0, 200, {}, 10}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

struct GateCase {
    EGameStatus game;
    EEntityStatusType entity;
    bool ticks;
};
class EffectGateTest : public EffectWorldTest, public ::testing::WithParamInterface<GateCase> {};

// Reads the remaining duration after one step: 1000 ms is held as 1.0 s, so a ticking effect shows
// 0.98 and a halted one still 1.0. The state of the game decides; pausing the effect's own entity
// does not stop its countdown.
TEST_P(EffectGateTest, TicksOnlyWhileTheRunIsStartedOrInGame) {
    MakeWorld();
    auto target = Fighter();
    auto effect = effects->SpawnEffect(Data(target), Record(1, EEffectType::Invincible, 1000));
    ASSERT_TRUE(effect);
    // Both states are set after the spawn, so the spawn itself runs under the same conditions in
    // every case.
    effect->EntityPtr()->ChangeStatusType(GetParam().entity);
    SetGameStatus(GetParam().game);
    Step();
    const float expected = GetParam().ticks ? 1.0f - 0.02f : 1.0f;
    EXPECT_FLOAT_EQ(effect->duration, expected);
}
INSTANTIATE_TEST_SUITE_P(States, EffectGateTest,
                         ::testing::Values(GateCase{EGameStatus::InGame, EEntityStatusType::Alive, true},
                                           GateCase{EGameStatus::Start, EEntityStatusType::Alive, true},
                                           GateCase{EGameStatus::InGame, EEntityStatusType::Pause, true},
                                           GateCase{EGameStatus::UnStart, EEntityStatusType::Alive, false},
                                           GateCase{EGameStatus::GameOver, EEntityStatusType::Alive, false}));

// The bonus is added when the effect is made, so it has to be set before the spawn: 2000 ms and
// 1500 ms give 3.5 s.
TEST_F(EffectWorldTest, SpeedUpLastsLongerByTheEquipmentBonus) {
    // Emptied so that the handle used below can only be the one that MakeWorld fills.
    equipment.reset();
    MakeWorld();
    equipment->speed = 1500;
    auto target = Fighter();
    auto effect = effects->SpawnEffect(Data(target), Record(1, EEffectType::SpeedUp, 2000));
    ASSERT_TRUE(effect);
    EXPECT_FLOAT_EQ(effect->duration, 2000.0f * 0.001f + 1500.0f * 0.001f);
}

// ---- removal ----

TEST_F(EffectWorldTest, KillIsTheFirstPhaseAndRemovalTheSecond) {
    MakeWorld();
    auto target = Fighter();
    auto effect = effects->SpawnEffect(Data(target), Record(1, EEffectType::Invincible, 1000));
    ASSERT_TRUE(target->effectData.isInvincible);
    effects->Kill(effect);
    EXPECT_FALSE(target->effectData.isInvincible);
    EXPECT_TRUE(IsDead(effect));
    EXPECT_EQ(effects->GetEffectComponentToType(target, EEffectType::Invincible), effect);
    // A second kill does nothing: the end logic ran once.
    target->effectData.isInvincible = true;
    // The flag set by hand is the witness here: a second run of the end logic would clear it
    // again.
    effects->Kill(effect);
    EXPECT_TRUE(target->effectData.isInvincible);
    Step();
    EXPECT_TRUE(target->effectComponents.empty());
    EXPECT_EQ(effect->EntityPtr()->statusType(), EEntityStatusType::Destroyed);
    // The test still holds the component, so its fields can be read after removal. Code that keeps
    // an effect this long must expect an empty record and no target.
    EXPECT_FALSE(effect->effectInfo) << "the record is dropped at teardown";
    EXPECT_FALSE(effect->spawnEffectData.target);
}

// A null status is a valid question for the lookups: searches answer null and counts answer 0, so
// callers need no check of their own.
TEST_F(EffectWorldTest, LookupsAnswerNothingWithoutAStatus) {
    MakeWorld();
    EXPECT_EQ(effects->GetEffectComponentToId(nullptr, 1), nullptr);
    EXPECT_EQ(effects->GetEffectCountToType(nullptr, EEffectType::Damage), 0);
    EXPECT_EQ(effects->GetEffectCountToGroup(nullptr, 0), 0);
}

// ---- no recursion ----

// Effect logic that reports what it sees and can re-enter the effect utility.
class ProbeLogic final : public FakeUtility<IEffectLogiceUtility> {
public:
    using FakeUtility::FakeUtility;
    void EffectIncAttribute(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&, EAttributeType) override {}
    void GunAttribute(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&, EAttributeType, bool) override {}
    void GunAttribute(const std::vector<std::shared_ptr<GunComponent>>&, const std::shared_ptr<EffectInfo>&,
                      EAttributeType, bool) override {}
    void EffectDecAttribute(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&, EAttributeType) override {}
    void EffectIncAttribute(const std::shared_ptr<AttributeComponent>&, const std::shared_ptr<EffectInfo>&,
                            EAttributeType) override {}
    void EffectDecAttribute(const std::shared_ptr<AttributeComponent>&, const std::shared_ptr<EffectInfo>&,
                            EAttributeType) override {}
    void AddEffectLogice(const std::shared_ptr<StatusComponent>&, const std::shared_ptr<EffectInfo>&) override {}
    // Notes how many effects of this id are filed at the moment the logic starts. A 1 for the
    // first spawn proves that the effect was on the list before its logic ran.
    void AddEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& r) override {
        auto effects = registry->EffectUtility();
        Note("Add(" + std::to_string(effects->GetEffectCountToId(data.target, r->id)) + ")");
    }
    // Calls back into Kill from within a kill. That ends only if an effect is marked dead before
    // its end logic starts; otherwise the two would call each other without end.
    void RemoveEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& r) override {
        Note("Remove");
        // The end of an effect kills every effect of its id on the target, itself included.
        auto effects = registry->EffectUtility();
        // A copy, so the loop keeps valid iterators whatever the nested kills do to the target's
        // list.
        auto filed = data.target->effectComponents;
        for (const auto& e : filed) {
            // The record is checked first because an effect that has been torn down no longer has
            // one.
            if (e->effectInfo && e->effectInfo->id == r->id) effects->Kill(e);
        }
    }
    void RemoveEffectLogice(const std::shared_ptr<StatusComponent>&, const std::shared_ptr<EffectInfo>&) override {}
// Generates empty overrides for the handlers that share one signature, so that the class is not
// abstract. The macro is undefined right after its last use to keep it out of later code.
#define ZAN_PROBE(Name) \
    void Name(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&) override {}
    ZAN_PROBE(AddSpeedUpEffect)
    ZAN_PROBE(RemoveSpeedUpEffect)
    ZAN_PROBE(AddInvincibleEffect)
    ZAN_PROBE(RemoveInvincibleEffect)
    ZAN_PROBE(AddIncAttributeEffect)
    ZAN_PROBE(RemoveIncAttributeEffect)
    ZAN_PROBE(AddContinueDamage)
    ZAN_PROBE(AddMonsterRepel)
    ZAN_PROBE(AddMonsterHeadArea)
    ZAN_PROBE(RemvoeMonsterHeadArea)
    ZAN_PROBE(AddNeuroVirus)
    ZAN_PROBE(RemoveNeuroVirus)
    ZAN_PROBE(AddMonsterRelativeForce)
    ZAN_PROBE(RemoveMonsterRelativeForce)
#undef ZAN_PROBE
};

TEST_F(EffectWorldTest, ANewEffectIsFiledBeforeItsFirstLogicAndNestedKillsEndItOnce) {
    // Must come before MakeWorld, which builds the parts from what has been placed. The probe then
    // takes the slot of the effect logic.
    entitytest::PlaceFake<UtilitySlot::EffectLogiceUtility, ProbeLogic>(&journal);
    MakeWorld();
    auto target = Fighter();
    Store(Record(4, EEffectType::ShootMoment, 1000));
    auto a = effects->SpawnEffect(target, 4);
    auto b = effects->SpawnEffect(target, 4);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"EffectLogiceUtility.Add(1)", "EffectLogiceUtility.Add(2)"}));
    // One call gives two Remove lines: the end of a passes over a, which is already marked, and
    // kills b, whose own end finds both marked. A third line would mean that some effect ended
    // twice.
    effects->Kill(a);
    // a's end kills b, whose end finds a and b killed already.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"EffectLogiceUtility.Remove", "EffectLogiceUtility.Remove"}));
    EXPECT_TRUE(IsDead(a));
    EXPECT_TRUE(IsDead(b));
}

// ---- spawning ----

TEST_F(EffectWorldTest, AnUnknownIdIsLoggedAndGivesNothing) {
    MakeWorld();
    auto target = Fighter();
    engine::LogCapture log;
    EXPECT_EQ(effects->SpawnEffect(target, 99), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Can not find effect id : 99");
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
}

// A dead, a disabled and a null target all give null. The list form returns nothing to check, so
// its refusal shows in the target's flag and its empty list of effects.
TEST_F(EffectWorldTest, RefusedTargetsTakeNoEffect) {
    MakeWorld();
    Store(Record(1, EEffectType::Invincible, 1000));
    auto dead = Fighter();
    dead->ChangeStatusType(EEntityStatusType::Dead);
    auto disabled = Fighter();
    disabled->SetEnabled(false);
    EXPECT_EQ(effects->SpawnEffect(dead, 1), nullptr);
    EXPECT_EQ(effects->SpawnEffect(disabled, 1), nullptr);
    EXPECT_EQ(effects->SpawnEffect(std::shared_ptr<StatusComponent>(), 1), nullptr);
    effects->SpawnEffect(dead, std::vector<std::int32_t>{1, 1});
    EXPECT_FALSE(dead->effectData.isInvincible);
    EXPECT_TRUE(dead->effectComponents.empty());
}

// Ids of 0 or less count as empty entries: unlike an unknown positive id they are skipped without
// a log line. The rest are filed in the order of the list, so {0, 1, -3, 2} leaves 1 and then 2.
TEST_F(EffectWorldTest, TheIdListSkipsIdsOfZeroOrLess) {
    MakeWorld();
    auto target = Fighter();
    Store(Record(1, EEffectType::Invincible, 1000));
    Store(Record(2, EEffectType::ShootMoment, 1000));
    engine::LogCapture log;
    effects->SpawnEffect(target, std::vector<std::int32_t>{0, 1, -3, 2});
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(target->effectComponents.size(), 2u);
    EXPECT_EQ(target->effectComponents[0]->effectInfo->id, 1);
    EXPECT_EQ(target->effectComponents[1]->effectInfo->id, 2);
}

// A duration of 0 makes the effect instant. SpawnEffect then returns null although the effect
// acted, so null alone does not mean refusal. With nothing filed there is no end logic either, and
// the bonus of 1 is still there after ten steps.
TEST_F(EffectWorldTest, AnInstantEffectActsOnceAndIsNeverFiled) {
    MakeWorld();
    auto target = Fighter();
    auto r = Store(DefenceBonus(5, 0));
    EXPECT_EQ(effects->SpawnEffect(target, 5), nullptr);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute), 1.0f);
    EXPECT_TRUE(target->effectComponents.empty());
    Step(10);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute), 1.0f);

    // Changes the stored record too, since both are the same object. The second spawn does not run
    // the logic, so Defence stays at 1 and does not reach 2, and a Warning is logged.
    r->triggerDuration = 300;
    engine::LogCapture log;
    EXPECT_EQ(effects->SpawnEffect(target, 5), nullptr);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute), 1.0f)
        << "an instant effect with a trigger delay only shows its particle";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
}

// A template that cannot be loaded costs the effect its looks, not its logic: both spawns succeed
// and the target turns invincible. The failure is reported for the first spawn only, so an effect
// used often does not flood the log.
TEST_F(EffectWorldTest, AMissingTemplateKeepsTheLogicWithAnEmptyObjectAndLogsOnce) {
    MakeWorld();
    auto target = Fighter();
    auto r = Record(6, EEffectType::Invincible, 1000);
    r->prefab = "no_such_effect";
    Store(r);
    engine::LogCapture log;
    auto first = effects->SpawnEffect(target, 6);
    auto second = effects->SpawnEffect(target, 6);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(target->effectData.isInvincible);
    ASSERT_NE(first->EntityPtr()->transform(), nullptr);
    EXPECT_EQ(first->EntityPtr()->transform()->Owner()->Name(), "effect");
    int errors = 0;
    // Counts only Error lines, so messages of other levels do not disturb the check.
    for (const auto& line : log.Lines()) errors += line.level == engine::LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, 1);
}

// Even an effect that shows nothing has a scene object, so code can use its transform without a
// null check. Such objects hang under the container of the effect utility.
TEST_F(EffectWorldTest, AnEffectWithoutTemplateGetsAnEmptyObjectUnderTheContainer) {
    MakeWorld();
    auto target = Fighter();
    auto effect = effects->SpawnEffect(Data(target), Record(1, EEffectType::ShootMoment, 1000));
    ASSERT_TRUE(effect);
    engine::SceneObject* object = effect->EntityPtr()->transform()->Owner();
    EXPECT_EQ(object->Name(), "effect");
    // The container is reached through the concrete class, so this check holds only while the
    // effect slot is filled by EffectUtility itself.
    auto* utility = dynamic_cast<EffectUtility*>(effects.get());
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(object->Parent(), utility->particleCon());
    EXPECT_EQ(utility->particleCon()->Name(), "PartcleCon");
}

// ---- hits ----

struct HitCase {
    const char* name;
    EDamageType damageType;
    bool withAttacker;
    int formula;
    int effectId;  // 0, or a Damage record of 0.2 / +3 (1), or a non-Damage record (2)
    // The exact lines in call order. An empty list means that not even a formula was asked.
    std::vector<std::string> journal;
    bool result;
};
class EffectHitTest : public EffectWorldTest, public ::testing::WithParamInterface<HitCase> {};

// The record turns a formula value into value * (1 + 0.2) + 3, so 10 becomes 15. Record 2 has a
// large percent factor but another type: were it used, the 4 of its case would grow to 24.
TEST_P(EffectHitTest, DealsTheFormulaTimesTheMultiplier) {
    const HitCase& c = GetParam();
    MakeWorld();
    auto mult = Record(1, EEffectType::Damage);
    mult->percentFactor = 0.2f;
    mult->absoluteFactor = 3;
    Store(mult);
    auto other = Record(2, EEffectType::IncAttribute);
    other->percentFactor = 5.0f;
    Store(other);
    // Possible only now, since MakeWorld has just filled the handle.
    damage->damage = c.formula;
    auto attacker = c.withAttacker ? Fighter() : nullptr;
    auto target = Fighter();
    const bool dealt = effects->AddDamageEffect(attacker, target, EKillType::Shoot, c.damageType, nullptr, 1, c.effectId);
    EXPECT_EQ(dealt, c.result);
    std::vector<std::string> lines = journal.Take();
    EXPECT_EQ(lines, c.journal);
}

// Normal damage has no formula and starts from 0, so only the record's +3 is left; without a
// record nothing is dealt and the result is false. A formula value of 0 stops before DecHp, and a
// missing attacker stops before the formula.
INSTANTIATE_TEST_SUITE_P(
    Hits, EffectHitTest,
    ::testing::Values(
        HitCase{"NormalWithoutRecordDealsNothing", EDamageType::Normal, true, 10, 0, {}, false},
        HitCase{"NormalWithDamageRecordDealsItsAbsolute", EDamageType::Normal, true, 10, 1,
                {"StatusUtility.DecHp(3)"}, true},
        HitCase{"ShootWithMultiplier", EDamageType::Shoot, true, 10, 1,
                {"DamageCalculatorUtility.Shoot", "StatusUtility.DecHp(15)"}, true},
        HitCase{"ColliderWithoutMultiplier", EDamageType::Collider, true, 7, 0,
                {"DamageCalculatorUtility.Collider", "StatusUtility.DecHp(7)"}, true},
        HitCase{"NonDamageRecordIsNoMultiplier", EDamageType::MonsterAttack, true, 4, 2,
                {"DamageCalculatorUtility.MonsterAttack", "StatusUtility.DecHp(4)"}, true},
        HitCase{"ZeroFormulaDealsNothing", EDamageType::Shoot, true, 0, 0, {"DamageCalculatorUtility.Shoot"}, false},
        HitCase{"NoAttackerNoHit", EDamageType::Shoot, false, 10, 1, {}, false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// The value is changed in place through the reference. 5 * 1.25 is 6.25 and any fraction rounds
// up, so a small bonus still adds at least 1. Id 0 stands for no record and leaves the value at 5.
TEST_F(EffectWorldTest, MultiplierTakesTheCeiling) {
    MakeWorld();
    auto r = Record(1, EEffectType::Damage);
    r->percentFactor = 0.25f;
    r->absoluteFactor = 0;
    Store(r);
    std::int32_t value = 5;  // 6.25 -> 7
    effects->MultiplicationEffect(1, value);
    EXPECT_EQ(value, 7);
    value = 5;
    effects->MultiplicationEffect(0, value);
    EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace effecttest
