// Animator: states, cross-fades, state info, speed, layers, parameters, the lifecycle
// and the per-advance callbacks.

#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using engine::Animator;
using engine::AnimatorParameterType;
using engine::AnimatorStateInfo;

// Drives an Animator through frames of 1/8 s and reads its state infos, parameters and weights
// back through getters. The fixture builds a three-layer controller in SetUp and binds it to a
// fresh object, so a test starts from the default states and changes them with Play, a cross-fade
// or a setter before running frames. Clip lengths, speeds and most offsets are binary fractions,
// which is why times can be compared exactly. Later tests cover the resets on activation,
// callbacks to scripts on the same object, and a controller written through reflection.
class AnimatorTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The lengths matter to the expected numbers below: normalised times and normalised fade
        // durations are fractions of them.
        auto* idle = Clip("idle", 1.0f, engine::WrapMode::Loop);
        auto* run = Clip("run", 0.5f);
        auto* attack = Clip("attack", 2.0f);
        auto* aim = Clip("aim", 1.0f);
        auto* ammo = Clip("attack_ammo", 0.25f);
        engine::AnimatorParameter count = Param("count", AnimatorParameterType::Int);
        count.defaultInt = 3;  // a default other than zero, so that resets show
        // The tests lean on this layout. "aim" is on layers 1 and 2, so a search by name has two
        // candidates; "attack_ammo" is on layer 2 alone; "attack" runs at half speed; "empty" has
        // no clip. Layers 1 and 2 start at weights 0 and 0.5, which the weight and reactivation
        // tests expect back.
        controller = Controller(
            "Role",
            {Param("LeftRight", AnimatorParameterType::Float), count,
             Param("isUseScatter", AnimatorParameterType::Bool), Param("isPlayScatter", AnimatorParameterType::Trigger)},
            {Layer("Base Layer", {State("idle", idle), State("run", run), State("attack", attack, 0.5f),
                                  State("empty", nullptr)}),
             Layer("blendRoleWay", {State("aim", aim)}, 0.0f, 0, true),
             Layer("maskAttack", {State("aim", aim), State("attack_ammo", ammo)}, 0.5f, 0, true)});
        object = engine::SceneObject::Create("Rider");
        animator = object->AddComponent<Animator>();
        animator->SetController(controller);
    }

    engine::AnimatorController* controller = nullptr;
    engine::SceneObject* object = nullptr;
    Animator* animator = nullptr;

    // Returns the info by value, so a test calls this again after running frames to see new times.
    AnimatorStateInfo Current(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer); }
    AnimatorStateInfo Next(int layer = 0) const { return animator->GetNextAnimatorStateInfo(layer); }
};

// In both layers checked, the default is the state listed first. With no fade running, the next
// state's info carries hash 0, which later tests use to mean "no state".
TEST_F(AnimatorTest, StartsInTheDefaultStatesWithTheClipLengths) {
    const AnimatorStateInfo base = Current(0);
    EXPECT_TRUE(base.IsName("idle"));
    EXPECT_EQ(base.nameHash, Animator::StringToHash("idle"));
    EXPECT_EQ(base.time, 0.0f);
    EXPECT_EQ(base.length, 1.0f);
    EXPECT_TRUE(base.loop);
    EXPECT_TRUE(Current(2).IsName("aim"));
    EXPECT_EQ(Next(0).nameHash, 0) << "no cross-fade running";
    EXPECT_FALSE(animator->IsInTransition(0));
}

TEST(AnimatorHash, IsStableAndTellsNamesApart) {
    // One side is a literal and the other is assembled at run time, so equality shows that the
    // characters decide the hash, not where the string is stored.
    EXPECT_EQ(Animator::StringToHash("attack_02"), Animator::StringToHash(std::string("attack_") + "02"));
    EXPECT_NE(Animator::StringToHash("attack_01"), Animator::StringToHash("attack_02"));
    // FNV-1a, 32 bits: a fixed value, so hashes kept in data stay valid across builds.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xe40c292cu);
}

// run lasts 0.5 s. Two frames give 0.25 s, normalised 0.5; four more give 0.75 s, normalised 1.5.
TEST_F(AnimatorTest, PlayActsInsideTheCallAndTimeRunsWithFrames) {
    animator->Play("run");
    EXPECT_TRUE(Current().IsName("run")) << "no one-frame lag";
    EXPECT_EQ(Current().time, 0.0f);
    Frames(2);
    EXPECT_EQ(Current().time, 0.25f);
    EXPECT_EQ(Current().normalizedTime, 0.5f);
    Frames(4);
    EXPECT_EQ(Current().time, 0.75f);
    EXPECT_EQ(Current().normalizedTime, 1.5f) << "normalized time is not wrapped";
    EXPECT_TRUE(Current().IsName("run")) << "a state stays current past its clip's end";
}

TEST_F(AnimatorTest, PlayTimeArgument) {
    animator->Play("run");
    Frames(2);
    animator->Play("run");  // the current state without a time: kept
    EXPECT_EQ(Current().time, 0.25f);
    animator->Play("run", 0, 0.0f);  // with a time: restarted
    EXPECT_EQ(Current().time, 0.0f);
    // Layer -1 leaves the layer to the search by name, which finds attack on layer 0.
    animator->Play("attack", -1, 0.25f);  // normalised: a quarter of 2 s
    EXPECT_EQ(Current().time, 0.5f);
    // Moves attack off its start time, so the 0 read after the next Play can only belong to run.
    Frames(2);
    animator->Play("run");  // another state without a time starts at 0
    EXPECT_EQ(Current().time, 0.0f);
}

// Four frames are 0.5 s; at state speed 0.5 the state advances 0.25 s, which is 0.125 of the 2 s
// clip. Both readings are in state time, not in elapsed time.
TEST_F(AnimatorTest, StateSpeedScalesStateTime) {
    animator->Play("attack");  // state speed 0.5
    Frames(4);
    EXPECT_EQ(Current().time, 0.25f);
    EXPECT_EQ(Current().normalizedTime, 0.125f);
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeRunsItsDurationThenTheTargetIsCurrent) {
    // Gives idle a time of 0.125 before the fade, so the source's clock can be told from the
    // fade's own.
    Frames(1);
    animator->CrossFadeInFixedTime("run", 0.5f, 0, 0.125f);
    EXPECT_TRUE(Current().IsName("idle")) << "the source stays current during the fade";
    EXPECT_TRUE(Next().IsName("run"));
    EXPECT_EQ(Next().time, 0.125f) << "the target starts at the offset";
    EXPECT_TRUE(animator->IsInTransition(0));
    // A quarter of a second into the fade, both clocks have moved by 0.25: idle from 0.125 and run
    // from its offset of 0.125. That is why both read 0.375.
    Frames(2);
    EXPECT_TRUE(Current().IsName("idle"));
    EXPECT_EQ(Current().time, 0.375f) << "the source keeps running";
    EXPECT_EQ(Next().time, 0.375f);
    // Completes the 0.5 s. The target takes over on the frame that reaches the full duration, not
    // one frame later, and keeps its accumulated time instead of restarting.
    Frames(2);
    EXPECT_TRUE(Current().IsName("run"));
    EXPECT_EQ(Current().time, 0.625f) << "offset + elapsed";
    EXPECT_EQ(Next().nameHash, 0);
    EXPECT_FALSE(animator->IsInTransition(0));
}

// CrossFade reads duration and offset as fractions of clip lengths, CrossFadeInFixedTime reads
// them as seconds. In the first case 0.25 of idle's 1 s is 2 frames, and 0.25 of attack's 2 s
// starts it at 0.5 s; in the second, 0.375 s is 3 frames and the offset stays 0.5 s.
TEST_F(AnimatorTest, CrossFadeDurationsAndOffsets) {
    struct Case {
        const char* label;
        bool fixed;
        float duration;
        float offset;
        int framesInFade;  // frames of 1/8 s until the target is current
        float targetTimeAtStart;
    };
    const Case cases[] = {
        // normalised to the current state's length (idle, 1 s) and the target's (attack, 2 s)
        {"normalised", false, 0.25f, 0.25f, 2, 0.5f},
        {"fixed", true, 0.375f, 0.5f, 3, 0.5f},
        {"zero duration switches at once", true, 0.0f, 0.25f, 0, 0.25f},
        {"negative duration switches at once", false, -1.0f, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case left attack current. Restarting idle restores the 1 s source length
        // that the normalised duration is measured against.
        animator->Play("idle", 0, 0.0f);
        if (c.fixed) {
            animator->CrossFadeInFixedTime("attack", c.duration, 0, c.offset);
        } else {
            animator->CrossFade("attack", c.duration, 0, c.offset);
        }
        // With a duration of zero or less there is no next state to inspect: the target is
        // current, at its offset, before any frame runs.
        if (c.framesInFade == 0) {
            EXPECT_TRUE(Current().IsName("attack"));
            EXPECT_EQ(Current().time, c.targetTimeAtStart);
            continue;
        }
        EXPECT_EQ(Next().time, c.targetTimeAtStart);
        // Stops one frame short of the end, so the fade is caught both still running and just
        // finished.
        Frames(c.framesInFade - 1);
        EXPECT_TRUE(Current().IsName("idle"));
        Frames(1);
        EXPECT_TRUE(Current().IsName("attack"));
        // attack runs at state speed 0.5
        EXPECT_EQ(Current().time, c.targetTimeAtStart + 0.5f * 0.125f * c.framesInFade);
    }
}

TEST_F(AnimatorTest, CrossFadeStartedPartWay) {
    // The last argument is the part of the fade already done: half of 0.5 s leaves 0.25 s, hence
    // two frames.
    animator->CrossFadeInFixedTime("run", 0.5f, 0, 0.0f, 0.5f);
    Frames(1);
    EXPECT_TRUE(Next().IsName("run"));
    Frames(1);
    EXPECT_TRUE(Current().IsName("run")) << "half of the fade was skipped";
}

// The interrupted fade's target becomes the current state at the time it had reached, 0.25 s, and
// attack becomes the next one. The state infos no longer mention idle, and the new fade runs its
// own 0.25 s from here.
TEST_F(AnimatorTest, ACrossFadeDuringACrossFadeFadesFromTheEarlierTarget) {
    animator->CrossFadeInFixedTime("run", 1.0f, 0);
    Frames(2);
    animator->CrossFadeInFixedTime("attack", 0.25f, 0);
    EXPECT_TRUE(Current().IsName("run"));
    EXPECT_EQ(Current().time, 0.25f);
    EXPECT_TRUE(Next().IsName("attack"));
    Frames(2);
    EXPECT_TRUE(Current().IsName("attack"));
}

// Play replaces both ends of the fade: neither idle nor run remains, and the layer is out of
// transition before a frame has passed.
TEST_F(AnimatorTest, PlayCancelsACrossFade) {
    animator->CrossFadeInFixedTime("run", 1.0f, 0);
    animator->Play("attack");
    EXPECT_TRUE(Current().IsName("attack"));
    EXPECT_FALSE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, AnimatorSpeedScalesStatesAndFades) {
    animator->SetSpeed(2.0f);
    animator->CrossFadeInFixedTime("run", 0.5f, 0);
    // Two frames at speed 2 advance 0.5 s, enough to finish the fade and to bring run to 0.5 s.
    Frames(2);
    EXPECT_TRUE(Current().IsName("run")) << "a 0.5 s fade at speed 2 takes 0.25 s";
    EXPECT_EQ(Current().time, 0.5f);
    animator->SetSpeed(0.0f);
    Frames(3);
    EXPECT_EQ(Current().time, 0.5f) << "speed 0 pauses";
    animator->SetSpeed(1.0f);
    Frames(1);
    EXPECT_EQ(Current().time, 0.625f);
}

TEST_F(AnimatorTest, TimeScaleScalesTheAdvance) {
    engine::Time::SetTimeScale(0.5f);
    Frames(1);  // the scale applies from the next frame
    // Taken after the frame that still ran unscaled, so the difference below covers just two
    // scaled frames of 0.0625 s each.
    const float before = Current().time;
    Frames(2);
    EXPECT_EQ(Current().time - before, 0.125f);
}

// Without a layer index, Play takes the lowest layer that has the state; an explicit index
// overrides that. Playing on one layer leaves the others as they were.
TEST_F(AnimatorTest, StatesAreFoundOnTheFirstLayerHavingThemOrTheOneNamed) {
    animator->Play("attack_ammo");  // only on layer 2
    EXPECT_TRUE(Current(2).IsName("attack_ammo"));
    EXPECT_TRUE(Current(0).IsName("idle"));
    animator->Play("aim");  // layers 1 and 2: the first wins
    EXPECT_TRUE(Current(1).IsName("aim"));
    EXPECT_TRUE(Current(2).IsName("attack_ammo"));
    animator->Play("aim", 2);
    EXPECT_TRUE(Current(2).IsName("aim"));

    EXPECT_TRUE(animator->HasState(0, "run"));
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("run")));
    EXPECT_FALSE(animator->HasState(1, "run"));
    // An index out of range answers false. Here -1 is out of range too, unlike in Play, where it
    // asks for a search.
    EXPECT_FALSE(animator->HasState(7, "run"));
    EXPECT_FALSE(animator->HasState(-1, "run"));
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
    engine::LogCapture log;
    // Leaves the default state first, so that "changes nothing" differs from falling back to idle.
    animator->Play("run");
    for (int i = 0; i < 3; ++i) {
        animator->Play("fly");
        animator->CrossFade("fly", 0.2f);
        // The state exists; the layer index is what is wrong. The warning is therefore about the
        // index and not about 'run'.
        animator->CrossFadeInFixedTime("run", 0.1f, 5);
        animator->SetFloat("Speedd", 1.0f);
        animator->SetLayerWeight(9, 1.0f);
    }
    EXPECT_TRUE(Current().IsName("run"));
    EXPECT_FALSE(animator->IsInTransition(0));
    // Fifteen bad calls give four warnings, because repeats are recognised by the name or index at
    // fault: Play and CrossFade share the one for 'fly'.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4u) << "state 'fly', layer indices 5 and 9, parameter 'Speedd'";
    EXPECT_TRUE(log.Contains("'fly'"));
    EXPECT_TRUE(log.Contains("'Speedd'"));
    EXPECT_TRUE(log.Contains("layer index '5'"));
}

TEST_F(AnimatorTest, LayerIndexAndWeights) {
    EXPECT_EQ(animator->LayerCount(), 3);
    EXPECT_EQ(animator->GetLayerIndex("blendRoleWay"), 1);
    EXPECT_EQ(animator->GetLayerIndex("maskAttack"), 2);
    {
        // The scope ends this capture before the next one starts, so the count below covers only
        // the calls made with bad layer indices.
        engine::LogCapture log;
        EXPECT_EQ(animator->GetLayerIndex("nope"), -1);
    }
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(animator->GetLayerWeight(2), 0.5f);
    animator->SetLayerWeight(1, 1.0f);
    EXPECT_EQ(animator->GetLayerWeight(1), 1.0f);
    engine::LogCapture log;
    animator->SetLayerWeight(3, 1.0f);
    animator->SetLayerWeight(-1, 1.0f);
    // Reading a weight out of range gives 0 and adds no warning to the two from the setters.
    EXPECT_EQ(animator->GetLayerWeight(3), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(AnimatorTest, ParametersAreStoredAndReadBack) {
    animator->SetFloat("LeftRight", -20.0f);
    animator->SetInteger("count", 4);
    animator->SetBool("isUseScatter", true);
    EXPECT_EQ(animator->GetFloat("LeftRight"), -20.0f);
    EXPECT_EQ(animator->GetInteger("count"), 4);
    EXPECT_TRUE(animator->GetBool("isUseScatter"));
    // The controller has no transitions that act on parameters, so a value written by a script
    // stays until it is written again or the animator resets.
    Frames(3);
    EXPECT_EQ(animator->GetFloat("LeftRight"), -20.0f) << "no transition consumes anything";
}

// A trigger is read through GetBool and is a flag, not a counter. Resetting one that is not set
// does no harm.
TEST_F(AnimatorTest, ATriggerStaysSetUntilReset) {
    EXPECT_FALSE(animator->GetBool("isPlayScatter"));
    animator->ResetTrigger("isPlayScatter");
    animator->SetTrigger("isPlayScatter");
    animator->SetTrigger("isPlayScatter");
    EXPECT_TRUE(animator->GetBool("isPlayScatter"));
    Frames(5);
    EXPECT_TRUE(animator->GetBool("isPlayScatter")) << "nothing consumes it";
    animator->ResetTrigger("isPlayScatter");
    EXPECT_FALSE(animator->GetBool("isPlayScatter")) << "one reset clears it, however often it was set";
}

// Each setter insists on the declared type. Bool and Trigger count as different here although
// GetBool reads both, and count keeps its default 3 rather than taking a rounded 2.5. The four
// setters warn once each; the getters add nothing.
TEST_F(AnimatorTest, AParameterOfAnotherTypeIsNotTouched) {
    engine::LogCapture log;
    animator->SetBool("LeftRight", true);
    animator->SetFloat("count", 2.5f);
    animator->SetTrigger("isUseScatter");
    animator->SetBool("isPlayScatter", true);
    EXPECT_EQ(animator->GetFloat("LeftRight"), 0.0f);
    EXPECT_EQ(animator->GetInteger("count"), 3);
    EXPECT_FALSE(animator->GetBool("isUseScatter"));
    EXPECT_FALSE(animator->GetBool("isPlayScatter"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4u);
}

// Moves each kind of state away from its start first: a fade in progress on layer 0, another state
// on layer 2, three parameters, a weight and the speed.
TEST_F(AnimatorTest, ReactivationResetsStatesParametersAndWeightsButKeepsSpeed) {
    animator->Play("run");
    animator->CrossFadeInFixedTime("attack", 1.0f, 0);
    animator->Play("attack_ammo", 2);
    animator->SetFloat("LeftRight", 5.0f);
    animator->SetInteger("count", 7);
    animator->SetTrigger("isPlayScatter");
    animator->SetLayerWeight(1, 1.0f);
    animator->SetSpeed(0.5f);
    Frames(2);

    object->SetActive(false);
    Frames(2);
    object->SetActive(true);

    EXPECT_TRUE(Current(0).IsName("idle"));
    EXPECT_EQ(Current(0).time, 0.0f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Current(2).IsName("aim"));
    EXPECT_EQ(animator->GetFloat("LeftRight"), 0.0f);
    // Back to the declared default of 3, not to zero.
    EXPECT_EQ(animator->GetInteger("count"), 3);
    EXPECT_FALSE(animator->GetBool("isPlayScatter"));
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(animator->Speed(), 0.5f);
    // Two frames at the kept speed of 0.5 add 0.125 s, so the speed is still applied and not just
    // reported.
    Frames(2);
    EXPECT_EQ(Current(0).time, 0.125f);
}

TEST_F(AnimatorTest, AdvancesOnlyWhileEnabledAndActive) {
    animator->Play("run");
    animator->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(Current().time, 0.0f);
    animator->SetEnabled(true);  // re-enabling resets, like a reactivation
    Frames(2);
    EXPECT_EQ(Current().time, 0.25f);
    // run was playing before the animator was disabled; idle here shows that enabling went back to
    // the default state.
    EXPECT_TRUE(Current().IsName("idle"));

    engine::SceneObject* parent = engine::SceneObject::Create("Bike");
    object->SetParent(parent);
    // An inactive parent stops the object although its own flag is untouched. The time still reads
    // 0.25, so switching off leaves the state as it was and the reset belongs to switching on.
    parent->SetActive(false);
    Frames(2);
    EXPECT_EQ(Current().time, 0.25f);
}

// The lookup goes by clip name, whatever state uses the clip.
TEST_F(AnimatorTest, ClipLengthByClipName) {
    EXPECT_EQ(animator->GetClipLength("attack"), 2.0f);
    EXPECT_EQ(animator->GetClipLength("attack_ammo"), 0.25f);
    engine::LogCapture log;
    EXPECT_EQ(animator->GetClipLength("Dead"), 0.0f) << "a missing clip has length 0";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

// The state's clock runs on to 0.25 s, but normalised time stays 0 instead of dividing by a zero
// length. A normalised fade out of it comes to 0.2 * 0 = 0 s, which counts as a switch at once.
TEST_F(AnimatorTest, AStateWithoutAClipHasLengthZero) {
    animator->Play("empty");
    Frames(2);
    EXPECT_EQ(Current().length, 0.0f);
    EXPECT_EQ(Current().time, 0.25f);
    EXPECT_EQ(Current().normalizedTime, 0.0f);
    animator->CrossFade("run", 0.2f);  // 0.2 of a zero length: at once
    EXPECT_TRUE(Current().IsName("run"));
}

TEST_F(AnimatorTest, WithoutAControllerCallsAreLoggedAndAnswerDefaults) {
    engine::SceneObject* bare = engine::SceneObject::Create("Bare");
    auto* a = bare->AddComponent<Animator>();
    engine::LogCapture log;
    a->Play("idle");
    a->SetFloat("x", 1.0f);
    EXPECT_EQ(a->GetFloat("x"), 0.0f);
    EXPECT_EQ(a->LayerCount(), 0);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).nameHash, 0);
    // A frame without a controller must pass quietly too. The check below sets only a lower limit,
    // so the exact number of warnings is left open.
    Frames(1);
    EXPECT_GE(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(AnimatorTest, ScriptsOnTheObjectGetMoveAndIkOncePerAdvance) {
    std::vector<std::string> log;
    std::vector<std::string> childLog;
    object->AddComponent<animtest::Listener>(&log);
    engine::SceneObject* child = engine::SceneObject::Create("Hand", object);
    child->AddComponent<animtest::Listener>(&childLog);
    Frames(2);
    // Two frames give the same triple twice: one move call, then IK for 1 and 2. There is no
    // IK(0): the base layer is built without the trailing true that the other two have.
    EXPECT_EQ(log, (std::vector<std::string>{"Move", "IK(1)", "IK(2)", "Move", "IK(1)", "IK(2)"}));
    EXPECT_TRUE(childLog.empty()) << "only the animator's own object";
    log.clear();
    animator->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(AnimatorTest, AnAnimatorDestroyedInItsCallbackStopsThere) {
    std::vector<std::string> log;
    auto* listener = object->AddComponent<animtest::Listener>(&log);
    (void)listener;
    // Destroys the animator from inside the callback that the animator itself is making, so the
    // advance must notice that it has lost its object before going on to IK.
    struct Destroyer : engine::ScriptComponent {
        Animator* target = nullptr;
        void OnAnimatorMove() override { engine::Object::DestroyImmediate(target); }
    };
    object->AddComponent<Destroyer>()->target = animator;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Move"})) << "no IK pass after the animator is gone";
    // A further frame shows that nothing keeps calling the listener once the animator is gone.
    Frames(1);
    EXPECT_EQ(log.size(), 1u);
}

// Writing the field through its type info bypasses SetController, so nothing is told of the
// change. The next call has to notice the new controller and rebuild the layers from it.
TEST_F(AnimatorTest, ControllerFieldWrittenDirectlyIsBoundAtNextUse) {
    auto* other = Controller("Motorbike", {}, {Layer("Base Layer", {State("DriveFast", Clip("DriveFast", 1.0f))})});
    const engine::TypeInfo& info = engine::TypeInfoOf<Animator>();
    const engine::Field* field = info.Find("controller");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Kind(), engine::FieldKind::Reference);
    ASSERT_TRUE(field->type->reference->set(field->Address(animator), other));
    EXPECT_EQ(animator->Controller()->Name(), "Motorbike");
    // The fixture's controller has no such state and has three layers, so this and the layer count
    // show that the old binding is gone.
    EXPECT_TRUE(Current().IsName("DriveFast"));
    EXPECT_EQ(animator->LayerCount(), 1);
}

TEST(AnimatorRegistration, RegisteredWithItsTemplateFields) {
    EXPECT_NE(engine::ComponentRegistry::Find("Animator"), nullptr);
    const engine::TypeInfo& info = engine::TypeInfoOf<Animator>();
    // Find may return null, so it is asserted before the Kind call further down dereferences it.
    ASSERT_NE(info.Find("controller"), nullptr);
    ASSERT_NE(info.Find("speed"), nullptr);
    EXPECT_EQ(info.Find("speed")->Kind(), engine::FieldKind::Float);
}

}  // namespace
