// Value tweens over time: delays and start values, loops, kills, kill by target,
// handles, destroyed and inactive targets, time scale, completion order, errors.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Time;
using engine::Tween;
using engine::Tweens;
using tweentest::Gauge;
using tweentest::TweenGauge;

// Plays float tweens on Gauge components frame by frame and checks the value, the number of writes
// and the completions after chosen frames. A test sets delay, loops and completion on the handle
// before the first Step, because a delay is refused once the tween has started. Completions report
// through local counters or through the fixture's log, whose order is compared where several
// tweens end. Frame lengths are binary fractions, so sums such as 0.25 + 0.25 land exactly on the
// end of a delay or loop.
class TweenTest : public tweentest::TweenTest {};

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Gauge* g = MakeGauge();
    Tween t = TweenGauge(g, 10.0f, 1.0f, Ease::Linear).SetDelay(0.5f);
    Step(0.25);
    EXPECT_EQ(g->writes, 0);  // nothing written during the delay
    EXPECT_TRUE(t.IsActive());
    g->value = 4.0f;          // changed while waiting: this is where it starts
    Step(0.25);
    // The two frames use up the delay exactly, so the tween starts with no time left over and
    // writes its start value, 4.
    EXPECT_FLOAT_EQ(g->value, 4.0f);
    Step(0.5);
    // Halfway from 4 to 10, not from the 0 the gauge held when the tween was created.
    EXPECT_FLOAT_EQ(g->value, 7.0f);
    Step(0.5);
    EXPECT_FLOAT_EQ(g->value, 10.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DelayEndingInsideAFrameCarriesTheRestOfThatFrame) {
    Gauge* g = MakeGauge();
    TweenGauge(g, 8.0f, 1.0f, Ease::Linear).SetDelay(0.375f);
    Step(0.25);
    EXPECT_EQ(g->writes, 0);
    Step(0.25);  // 0.125 s past the delay
    // 0.5 s played minus the 0.375 s delay leaves 0.125 s, an eighth of the way to 8.
    EXPECT_FLOAT_EQ(g->value, 1.0f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndInfinite) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> values;  // after every 0.25 s frame; the tween goes 0 -> 8 in 1 s
        int activeFrames;           // frames after which it still runs
    };
    // A restart boundary shows the new loop's start: the frame landing on 1.0 s reads 0, not 8,
    // and only the last loop stays on 8. A yoyo boundary is the turning point, so it reads 8.
    // Finite tweens go inactive in the very frame that writes their last value, hence 7 active
    // frames out of 8; infinite ones stay active for all 12 listed.
    const Case cases[] = {
        {"restart x2", 2, LoopType::Restart, {2, 4, 6, 0, 2, 4, 6, 8}, 7},
        {"yoyo x2", 2, LoopType::Yoyo, {2, 4, 6, 8, 6, 4, 2, 0}, 7},
        {"yoyo x3", 3, LoopType::Yoyo, {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8}, 11},
        {"infinite restart", -1, LoopType::Restart, {2, 4, 6, 0, 2, 4, 6, 0, 2, 4, 6, 0}, 12},
        {"infinite yoyo", -1, LoopType::Yoyo, {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge* g = MakeGauge(c.name);
        int completions = 0;
        Tween t = TweenGauge(g, 8.0f, 1.0f, Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        for (size_t i = 0; i < c.values.size(); ++i) {
            Step(0.25);
            EXPECT_FLOAT_EQ(g->value, c.values[i]) << "frame " << i + 1;
            EXPECT_EQ(t.IsActive(), static_cast<int>(i + 1) <= c.activeFrames) << "frame " << i + 1;
        }
        // Goes on past the end of the table to show that a finished tween doesn't complete a
        // second time.
        Step(0.25, 4);
        EXPECT_EQ(completions, c.loops < 0 ? 0 : 1);
        // Stops the infinite cases here, since their callback refers to completions, which goes
        // out of scope with this pass of the loop.
        t.Kill();
    }
}

TEST_F(TweenTest, YoyoPlaysTheEasedCurveBackwards) {
    Gauge* g = MakeGauge();
    TweenGauge(g, 1.0f, 1.0f, Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(0.25);
    // InQuad squares the progress: 0.25 * 0.25 = 0.0625.
    EXPECT_FLOAT_EQ(g->value, 0.0625f);
    Step(0.25, 4);  // 1.25 s: a quarter into the way back
    // The way back mirrors the progress before easing: 1 - 0.25 = 0.75, squared 0.5625. Easing the
    // return leg afresh would give 1 - 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ(g->value, 0.5625f);
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueAndSkipsTheCompletion) {
    Gauge* g = MakeGauge();
    int completions = 0;
    Tween t = TweenGauge(g, 8.0f, 1.0f, Ease::Linear).OnComplete([&] { ++completions; });
    Step(0.5);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    // Runs well past the tween's original end; the value must stay at the 4 reached halfway.
    Step(0.5, 3);
    EXPECT_FLOAT_EQ(g->value, 4.0f);
    EXPECT_EQ(completions, 0);
    t.Kill(true);  // a killed tween stays killed
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillWithCompletingWritesTheEndThenRunsTheCompletionOnce) {
    struct Case {
        const char* name;
        float delay;
        int loops;
        LoopType type;
        double playedBeforeKill;
        float expected;
    };
    // Each gauge starts at 2 and heads for 8. Completing jumps to where the last loop would end: 8
    // for a single run, but 2 for two yoyo loops, which finish back at the start. An infinite
    // tween has no last loop and takes 8, even when killed on its way back. A tween still in its
    // delay is completed as well, though it has written nothing yet.
    const Case cases[] = {
        {"running", 0.0f, 1, LoopType::Restart, 0.5, 8.0f},
        {"in its delay (never started)", 1.0f, 1, LoopType::Restart, 0.5, 8.0f},
        {"infinite restart", 0.0f, -1, LoopType::Restart, 1.25, 8.0f},
        {"infinite yoyo on its way back", 0.0f, -1, LoopType::Yoyo, 1.25, 8.0f},
        {"even yoyo ends where it began", 0.0f, 2, LoopType::Yoyo, 0.5, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge* g = MakeGauge(c.name);
        g->value = 2.0f;
        std::vector<float> seen;
        Tween t = TweenGauge(g, 8.0f, 1.0f, Ease::Linear)
                      .SetDelay(c.delay)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { seen.push_back(g->value); });
        // Turns seconds into quarter-second frames: 0.5 gives 2, and 1.25 gives 5, which is a
        // quarter into the second loop.
        Step(0.25, static_cast<int>(c.playedBeforeKill / 0.25));
        t.Kill(true);
        EXPECT_FLOAT_EQ(g->value, c.expected);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FLOAT_EQ(seen[0], c.expected);  // the end value was written first
        EXPECT_FALSE(t.IsActive());
        Step(0.25, 2);
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(TweenTest, KillByTargetMatchesTheObjectWritten) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Tween a1 = TweenGauge(a, 8.0f, 1.0f);
    Tween a2 = TweenGauge(a, 8.0f, 2.0f);
    Tween b1 = TweenGauge(b, 8.0f, 1.0f);
    EXPECT_EQ(Tweens::Kill(a->Owner()), 0);  // the object is not what the tween writes
    EXPECT_TRUE(Tweens::IsTweening(a));
    // Every tween writing this component is killed, whatever its duration, and the count of them
    // is returned.
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(a2.IsActive());
    EXPECT_TRUE(b1.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::RunningCount(), 1);
    // A null target matches nothing, so b1 is left running.
    EXPECT_EQ(Tweens::Kill(nullptr), 0);

    // Transform shortcuts write the transform.
    engine::Transform* node = enginetest::MakeObject("Node")->GetTransform();
    Tween scale = engine::TweenScale(node, 2.0f, 1.0f);
    EXPECT_EQ(Tweens::Kill(node->Owner()), 0);
    EXPECT_TRUE(scale.IsActive());
    EXPECT_EQ(Tweens::Kill(node), 1);
    EXPECT_FALSE(scale.IsActive());
}

TEST_F(TweenTest, KillByTargetWithCompletingRunsCompletionsInCreationOrder) {
    Gauge* g = MakeGauge();
    Gauge* other = MakeGauge("Other");
    TweenGauge(g, 8.0f, 2.0f).OnComplete([&] { log.push_back("first " + std::to_string(g->value)); });
    TweenGauge(other, 3.0f, 1.0f).OnComplete([&] { log.push_back("other"); });
    TweenGauge(g, 8.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { log.push_back("second"); });
    Step(0.25);
    // The count includes the second tween, which is still waiting out its 5 s delay.
    EXPECT_EQ(Tweens::Kill(g, true), 2);
    // The first completion already sees the end value; std::to_string prints a float with six
    // decimals. The tween of the other gauge lies between the two in creation order and is passed
    // over.
    EXPECT_EQ(log, (std::vector<std::string>{"first 8.000000", "second"}));
    EXPECT_FLOAT_EQ(g->value, 8.0f);
    EXPECT_TRUE(Tweens::IsTweening(other));
}

TEST_F(TweenTest, HandlesAreWeakAndSurviveTheirTween) {
    Tween none;
    EXPECT_FALSE(none.IsActive());
    none.Kill(true);  // harmless
    // Settings on an empty handle do nothing but still return something to chain on.
    none.SetEase(Ease::InQuad).SetLoops(3).OnComplete([] {});
    Gauge* g = MakeGauge();
    Tween t = TweenGauge(g, 1.0f, 0.5f);
    // Copies refer to the same tween, so killing through one ends it for both.
    Tween copy = t;
    EXPECT_TRUE(copy == t);
    EXPECT_TRUE(static_cast<bool>(copy));
    copy.Kill();
    EXPECT_FALSE(t.IsActive());

    Tween old = TweenGauge(g, 1.0f, 0.5f);
    engine::Engine::Reset();  // tweens go with their engine
    EXPECT_FALSE(old.IsActive());
    // The reset took the old gauge along with its engine, so a new one is needed from here on.
    Gauge* fresh = MakeGauge();
    TweenGauge(fresh, 1.0f, 0.5f);
    EXPECT_FALSE(old.IsActive());  // ids are never reused
    EXPECT_EQ(Tweens::RunningCount(), 1);
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
    struct Case {
        const char* name;
        bool immediate;
        float delay;
    };
    for (const Case& c : {Case{"destroy at once", true, 0.0f}, Case{"destroy at the frame's end", false, 0.0f},
                          Case{"destroyed during the delay", true, 1.0f}}) {
        SCOPED_TRACE(c.name);
        Gauge* g = MakeGauge(c.name);
        int completions = 0;
        Tween t = TweenGauge(g, 8.0f, 1.0f).SetDelay(c.delay).OnComplete([&] { ++completions; });
        Step(0.25);
        if (c.immediate) {
            engine::Object::DestroyImmediate(g->Owner());
        } else {
            engine::Object::Destroy(g->Owner());
            // Destroy is deferred, unlike DestroyImmediate, so the tween still has a living target
            // at this point.
            EXPECT_TRUE(t.IsActive());  // the object lives until the end of the frame
        }
        Step(0.25);
        EXPECT_FALSE(t.IsActive());
        t.Kill(true);  // completing a tween of a dead target runs nothing
        // Eight frames make 2 s, enough to pass the longest delay plus duration (1 s + 1 s), so a
        // late completion would show up here.
        Step(0.25, 8);
        EXPECT_EQ(completions, 0);
    }
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(TweenTest, KillWithCompletingADeadTargetRunsNothing) {
    Gauge* g = MakeGauge();
    int completions = 0;
    TweenGauge(g, 8.0f, 1.0f).OnComplete([&] { ++completions; });
    engine::Transform* node = enginetest::MakeObject("Node")->GetTransform();
    Tween scale = engine::TweenScale(node, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    // No frame runs between destroying the targets and killing their tweens, so the kill itself
    // has to notice that the target is gone.
    engine::Object::DestroyImmediate(g->Owner());
    engine::Object::DestroyImmediate(node->Owner());
    scale.Kill(true);
    // A tween of a dead target isn't counted either.
    EXPECT_EQ(Tweens::Kill(g, true), 0);
    Step(0.5, 3);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, InactiveTargetsKeepTweening) {
    engine::SceneObject* parent = enginetest::MakeObject("Parent");
    Gauge* g = enginetest::MakeObject("Child", parent)->AddComponent<Gauge>();
    // Covers both ways of being switched off: an inactive parent above the object, and the
    // component itself disabled.
    parent->SetActive(false);
    g->SetEnabled(false);
    TweenGauge(g, 8.0f, 1.0f, Ease::Linear);
    Step(0.5);
    EXPECT_FLOAT_EQ(g->value, 4.0f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesAndScaledTimeDrivesTweens) {
    Gauge* g = MakeGauge();
    Tween t = TweenGauge(g, 8.0f, 1.0f, Ease::Linear).SetDelay(0.25f);
    Step(0.5);
    // 0.25 s of the frame goes to the delay and 0.25 s to the tween: a quarter of 8.
    EXPECT_FLOAT_EQ(g->value, 2.0f);
    Time::SetTimeScale(0.0f);
    Step(0.25, 20);
    EXPECT_FLOAT_EQ(g->value, 2.0f);
    EXPECT_TRUE(t.IsActive());
    Time::SetTimeScale(0.5f);
    Step(0.25);
    // At half speed a 0.25 s frame counts as 0.125 s, which adds 1 to the 2 reached before the
    // freeze.
    EXPECT_FLOAT_EQ(g->value, 3.0f);

    // A delay is scaled time too.
    Gauge* late = MakeGauge("Late");
    Tween waiting = TweenGauge(late, 1.0f, 1.0f).SetDelay(0.25f);
    Time::SetTimeScale(0.0f);
    Step(0.25, 10);
    EXPECT_EQ(late->writes, 0);
    EXPECT_TRUE(waiting.IsActive());
}

TEST_F(TweenTest, CompletionOrder) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Gauge* c = MakeGauge("C");
    auto note = [&](const char* name, Gauge* g) {
        // Captures name and g by value, because the callback runs long after note has returned and
        // its parameters are gone.
        return [this, name, g] { log.push_back(std::string(name) + "=" + std::to_string(static_cast<int>(g->value))); };
    };
    TweenGauge(a, 10.0f, 0.5f).OnComplete(note("A", a));
    TweenGauge(b, 20.0f, 0.5f).OnComplete(note("B", b));
    TweenGauge(c, 30.0f, 0.25f).OnComplete(note("C", c));  // created last, ends first
    Step(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"C=30"}));
    Step(0.25);
    // Same frame: creation order; each sees its own end value.
    EXPECT_EQ(log, (std::vector<std::string>{"C=30", "A=10", "B=20"}));
    Step(0.25, 4);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, ACompletionCanChainTheNextTweenOfTheSameTarget) {
    Gauge* g = MakeGauge();
    // Declared outside the callback, which assigns it by reference, so the test can still look at
    // the chained tween afterwards.
    Tween back;
    TweenGauge(g, 8.0f, 0.5f, Ease::Linear).OnComplete([&] {
        back = TweenGauge(g, 0.0f, 0.5f, Ease::Linear).OnComplete([&] { log.push_back("back"); });
    });
    Step(0.5);
    // The chained tween is created while this frame completes the first one and doesn't advance in
    // it, so the value is still 8.
    EXPECT_FLOAT_EQ(g->value, 8.0f);
    EXPECT_TRUE(back.IsActive());
    Step(0.25);
    EXPECT_FLOAT_EQ(g->value, 4.0f);  // started from the first tween's end value
    Step(0.25);
    EXPECT_FLOAT_EQ(g->value, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

TEST_F(TweenTest, ZeroDurationWritesTheEndAtItsStart) {
    Gauge* g = MakeGauge();
    int completions = 0;
    TweenGauge(g, 5.0f, 0.0f).OnComplete([&] { ++completions; });
    // A negative duration is treated like zero: this tween too is gone after one frame, as the
    // running count shows.
    TweenGauge(MakeGauge("Negative"), 5.0f, -3.0f);
    Step(0.25);
    EXPECT_FLOAT_EQ(g->value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

// Creates a tween in its first Update.
class Starter : public engine::ScriptComponent {
public:
    Gauge* gauge = nullptr;
    Tween tween;
    void Update() override {
        // The writes check keeps this to one tween: starting it writes once, so it isn't created
        // again after it ends.
        if (!tween.IsActive() && gauge->writes == 0) tween = TweenGauge(gauge, 6.0f, 1.0f, Ease::Linear);
    }
};

TEST_F(TweenTest, ATweenCreatedDuringAFrameStartsThereWithoutAdvancing) {
    Gauge* g = MakeGauge();
    g->value = 2.0f;
    enginetest::MakeObject("Starter")->AddComponent<Starter>()->gauge = g;
    Step(0.25);  // created in Update; started in the Tweens phase of the same frame
    // The single write is the start value, put back unchanged at zero progress.
    EXPECT_EQ(g->writes, 1);
    EXPECT_FLOAT_EQ(g->value, 2.0f);
    Step(0.25);
    // One quarter of the way from 2 to 6.
    EXPECT_FLOAT_EQ(g->value, 3.0f);
}

TEST_F(TweenTest, ExceptionsAreLoggedAndContained) {
    engine::LogCapture capture;
    Gauge* bad = MakeGauge("Bad");
    Gauge* good = MakeGauge("Good");
    int completions = 0;
    Tween broken = Tweens::To(
        bad, [](Gauge& g) { return g.value; }, [](Gauge&, float) { throw std::runtime_error("setter broke"); }, 1.0f,
        1.0f);
    TweenGauge(good, 1.0f, 0.25f).OnComplete([] { throw std::runtime_error("completion broke"); });
    TweenGauge(good, 2.0f, 0.25f).OnComplete([&] { ++completions; });
    Step(0.25);
    // The tween would last 1 s, so being inactive after 0.25 s shows that the throwing setter
    // ended it.
    EXPECT_FALSE(broken.IsActive());
    EXPECT_TRUE(capture.Contains("setter broke", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("completion broke", engine::LogLevel::Error));
    // This tween was created after the one whose completion throws and ends in the same frame, so
    // its completion must still be reached.
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, MissingTargetGivesAnInactiveHandle) {
    engine::LogCapture capture;
    Tween t = TweenGauge(nullptr, 1.0f, 1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(engine::TweenPath(nullptr, {{1, 0, 0}}, 1.0f).IsActive());
    // One warning for each of the two calls with a null target.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(TweenTest, ChangesRefusedOnceStarted) {
    engine::LogCapture capture;
    Gauge* g = MakeGauge();
    Tween t = TweenGauge(g, 8.0f, 1.0f, Ease::Linear);
    Step(0.25);
    t.SetDelay(2.0f);  // too late: it has started
    EXPECT_TRUE(capture.Contains("delay", engine::LogLevel::Warning));
    Step(0.25);
    // Half of the 1 s duration has been played, so the refused delay didn't hold the tween back.
    EXPECT_FLOAT_EQ(g->value, 4.0f);
    t.SetLoops(2, LoopType::Yoyo);  // loops may still change
    Step(0.25, 5);
    // 0.5 s plus five frames makes 1.75 s, which is 0.75 s into the way back: 8 * 0.25 = 2.
    EXPECT_FLOAT_EQ(g->value, 2.0f);
}

}  // namespace
