// Sequences: append, join, insert, intervals and callbacks on one timeline; the order
// of what happens at one instant; loops; kill by target; destroyed targets; nesting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Tweens;
using tweentest::Gauge;
using tweentest::TweenGauge;
using Log = std::vector<std::string>;

class SequenceTest : public tweentest::TweenTest {
protected:
    // Makes a callback that adds the text to the fixture's log. It keeps its own copy of the text
    // but only a pointer to the fixture, so it must not run after the test has ended.
    std::function<void()> Note(std::string text) {
        return [this, text] { log.push_back(text); };
    }
};

TEST_F(SequenceTest, AppendedStepsReadTheirStartWhenTheyStart) {
    // Pop to 1.25 and back, as a counter does when its text changes.
    engine::Transform* node = enginetest::MakeObject("Counter")->GetTransform();
    Sequence s = Tweens::NewSequence();
    // Both tweens are created while the scale is 1. The second must read its start when its turn
    // comes: read at creation, it would go from 1 to 1 and the scale would jump back.
    s.Append(engine::TweenScale(node, 1.25f, 0.125f).SetEase(Ease::Linear))
        .Append(engine::TweenScale(node, 1.0f, 0.125f).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(s.Duration(), 0.25f);
    // Each step is half of one tween: up by 0.125 twice, then down by 0.125 twice.
    const float expected[] = {1.125f, 1.25f, 1.125f, 1.0f};
    for (float x : expected) {
        Step(0.0625);
        EXPECT_FLOAT_EQ(node->LocalScale().x, x);
    }
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

// Join starts a tween where the tween placed before it starts, whether that came from Append or
// from Insert.
TEST_F(SequenceTest, JoinAndInsertPlaceTweensOnTheTimeline) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Gauge* c = MakeGauge("C");
    Gauge* d = MakeGauge("D");
    Sequence s = Tweens::NewSequence();
    s.Append(TweenGauge(a, 8.0f, 1.0f, Ease::Linear))
        .Join(TweenGauge(b, 4.0f, 0.5f, Ease::Linear))        // with A, at 0
        .Insert(0.25f, TweenGauge(c, 1.0f, 0.5f, Ease::Linear))
        .Join(TweenGauge(d, 1.0f, 0.25f, Ease::Linear));      // with C, at 0.25
    // The length is the latest end, not the sum: A ends at 1, C at 0.75, and B and D at 0.5.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    struct Row {
        float a, b, c, d;
    };
    // At 0.5 seconds, in the second row, A is halfway at 4, B has finished at 4, C is halfway
    // after its start at 0.25, and D has finished.
    const Row rows[] = {{2, 2, 0, 0}, {4, 4, 0.5f, 1}, {6, 4, 1, 1}, {8, 4, 1, 1}};
    for (const Row& r : rows) {
        Step(0.25);
        EXPECT_FLOAT_EQ(a->value, r.a);
        EXPECT_FLOAT_EQ(b->value, r.b);
        EXPECT_FLOAT_EQ(c->value, r.c);
        EXPECT_FLOAT_EQ(d->value, r.d);
    }
    EXPECT_FALSE(s.IsActive());
}

// Places an interval and three callbacks around two tweens. The quarter callback is inserted last
// but has to run by its time, not by the order in which it was added.
TEST_F(SequenceTest, IntervalsAndCallbacksRunAtTheirTimes) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Sequence s = Tweens::NewSequence();
    s.AppendCallback(Note("start"))
        .Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("mid a=" + std::to_string(int(a->value)) + " b=" + std::to_string(b->writes)); })
        .Append(TweenGauge(b, 8.0f, 0.5f, Ease::Linear))
        .InsertCallback(0.25f, Note("quarter"))
        .OnComplete(Note("done"));
    // Two tweens and the interval of 0.5 each; callbacks take no time.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    // One row for each quarter second, holding the whole log so far. The middle callback runs at
    // 1.0, in the fourth row, and its b=0 counts writes, so B had not been touched by then.
    const Log expected[] = {
        {"start", "quarter"}, {"start", "quarter"}, {"start", "quarter"},
        {"start", "quarter", "mid a=8 b=0"},  // B starts after the callback at 1.0
        {"start", "quarter", "mid a=8 b=0"},
        {"start", "quarter", "mid a=8 b=0", "done"},
    };
    for (const Log& e : expected) {
        Step(0.25);
        EXPECT_EQ(log, e);
    }
    EXPECT_FLOAT_EQ(b->value, 8.0f);
}

TEST_F(SequenceTest, OneInstantEndsThenCallsThenStarts) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Sequence s = Tweens::NewSequence();
    // A ends, the callback runs and B starts, all at 0.125. The callback has to see A's final
    // value, and B has to start from the value that the callback sets.
    s.Append(TweenGauge(a, 8.0f, 0.125f, Ease::Linear).OnComplete(Note("A")))
        .AppendCallback([&] {
            // Reads 8 although the frame goes on to 0.1875, because A is brought to its end before
            // callbacks run.
            log.push_back("cb a=" + std::to_string(int(a->value)));
            b->value = 4.0f;  // B has not started yet: it starts from here
        })
        .Append(TweenGauge(b, 8.0f, 0.125f, Ease::Linear).OnComplete([&] {
            log.push_back("B b=" + std::to_string(int(b->value)));
        }))
        .OnComplete(Note("sequence"));
    Step(0.1875);  // one frame over A's end and the callback, into B
    EXPECT_EQ(log, (Log{"A", "cb a=8"}));
    // B is halfway through its 0.125 seconds, and halfway from the 4 set by the callback to 8 is
    // 6. Starting from 0 it would show 4.
    EXPECT_FLOAT_EQ(b->value, 6.0f);
    // Reaches the end of the timeline at 0.25, where B reports its completion before the sequence
    // does.
    Step(0.0625);
    EXPECT_EQ(log, (Log{"A", "cb a=8", "B b=8", "sequence"}));
}

TEST_F(SequenceTest, RestartLoopsRunCallbacksEveryCycleButCompletionsOnce) {
    Gauge* a = MakeGauge();
    int callbacks = 0, completions = 0, sequenceCompletions = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear).OnComplete([&] { ++completions; }))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2)
        .OnComplete([&] { ++sequenceCompletions; });
    // A cycle lasts 0.5. The second frame ends exactly on the boundary and already shows the
    // restarted value 0, while the fourth has no cycle after it and keeps 8.
    const float values[] = {4, 0, 4, 8};  // at a cycle boundary the next cycle has begun
    for (float v : values) {
        Step(0.25);
        EXPECT_FLOAT_EQ(a->value, v);
    }
    EXPECT_EQ(callbacks, 2);
    // The tween's own completion is reported once for the whole sequence, while the callback on
    // the timeline ran in both cycles.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sequenceCompletions, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwardsWithoutCallbacks) {
    Gauge* a = MakeGauge();
    int callbacks = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear)).AppendInterval(0.5f).AppendCallback([&] { ++callbacks; });
    s.SetLoops(2, LoopType::Yoyo);
    // A cycle lasts 1 second: rise for 0.5, then hold for 0.5. Played backwards, the hold comes
    // first, from 1.0 to 1.5, and the fall to 0 takes the last two frames.
    const float values[] = {4, 8, 8, 8, 8, 8, 4, 0};
    for (size_t i = 0; i < std::size(values); ++i) {
        Step(0.25);
        EXPECT_FLOAT_EQ(a->value, values[i]) << "at " << 0.25 * (i + 1);
    }
    // The callback lies on the turning point at 1.0 and runs only on the way forward.
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, AnEaseWarpsTheTimeline) {
    Gauge* a = MakeGauge();
    Sequence s = Tweens::NewSequence();
    // The ease bends the sequence's clock: at half time InQuad gives 0.25, so the linear tween
    // inside is a quarter done, at 2.
    s.Append(TweenGauge(a, 8.0f, 1.0f, Ease::Linear)).SetEase(Ease::InQuad);
    Step(0.5);
    EXPECT_FLOAT_EQ(a->value, 2.0f);
    Step(0.5);
    EXPECT_FLOAT_EQ(a->value, 8.0f);
}

TEST_F(SequenceTest, DelayHoldsTheWholeTimeline) {
    Gauge* a = MakeGauge();
    Sequence s = Tweens::NewSequence();
    s.AppendCallback(Note("start")).Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear)).SetDelay(0.5f);
    Step(0.25);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->writes, 0);
    // Changed during the delay, so the tween has to pick up 2 as its start.
    a->value = 2.0f;
    Step(0.5);
    EXPECT_EQ(log, (Log{"start"}));
    // 0.75 seconds less the delay leaves 0.25, half of the tween: halfway from 2 to 8 is 5.
    EXPECT_FLOAT_EQ(a->value, 5.0f);
}

TEST_F(SequenceTest, KillByTargetEndsTheWholeSequence) {
    // Both ways of killing run in one test body, so the log is cleared and new gauges are made for
    // each pass.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "with completing" : "without completing");
        log.clear();
        Gauge* a = MakeGauge("A");
        Gauge* b = MakeGauge("B");
        Sequence s = Tweens::NewSequence();
        Tween first = TweenGauge(a, 8.0f, 0.5f, Ease::Linear).OnComplete(Note("a"));
        s.Append(first)
            .AppendCallback(Note("between"))
            .Append(TweenGauge(b, 8.0f, 0.5f, Ease::Linear).OnComplete(Note("b")))
            .OnComplete(Note("sequence"));
        Step(0.25);
        EXPECT_TRUE(Tweens::IsTweening(b));  // not started yet, but written by the sequence
        // The count is 1 because the sequence ends as a whole; its nested tweens are not counted
        // separately.
        EXPECT_EQ(Tweens::Kill(b, complete), 1);
        EXPECT_FALSE(s.IsActive());
        EXPECT_FALSE(first.IsActive());
        // Another second of frames shows that nothing left over from the killed sequence still
        // runs.
        Step(0.25, 4);
        // Completing plays the rest of the timeline in its normal order, callbacks included,
        // before the sequence reports its own end.
        if (complete) {
            EXPECT_EQ(log, (Log{"a", "between", "b", "sequence"}));
            EXPECT_FLOAT_EQ(a->value, 8.0f);
            EXPECT_FLOAT_EQ(b->value, 8.0f);
        } else {
            EXPECT_TRUE(log.empty());
            // Without completing, a stays where it was at the moment of the kill, halfway at 4.
            EXPECT_FLOAT_EQ(a->value, 4.0f);
            EXPECT_EQ(b->writes, 0);
        }
    }
}

TEST_F(SequenceTest, ADestroyedTargetEndsTheSequenceSilently) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Sequence s = Tweens::NewSequence();
    s.Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear))
        .AppendCallback(Note("between"))
        .Append(TweenGauge(b, 8.0f, 0.5f, Ease::Linear))
        .OnComplete(Note("sequence"));
    Step(0.25);
    // The target of the second tween goes before that tween has started, and this already ends the
    // whole sequence.
    engine::Object::DestroyImmediate(b->Owner());
    EXPECT_FALSE(s.IsActive());
    Step(0.25, 6);
    // The first tween stops halfway although its own target is still alive.
    EXPECT_FLOAT_EQ(a->value, 4.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(SequenceTest, TargetDestroyedByACallbackMidFrame) {
    Gauge* a = MakeGauge("A");
    Gauge* b = MakeGauge("B");
    Sequence s = Tweens::NewSequence();
    // The callback destroys the target of the tween that comes next, while the sequence is in the
    // middle of its own update. The rest of the timeline must be dropped without touching the dead
    // gauge.
    s.Append(TweenGauge(a, 8.0f, 0.125f))
        .AppendCallback([&] { engine::Object::DestroyImmediate(b->Owner()); })
        .Append(TweenGauge(b, 8.0f, 0.125f))
        .AppendCallback(Note("after"))
        .OnComplete(Note("sequence"));
    Step(0.25);  // the whole timeline in one frame
    // Neither the later callback nor the completion may run, though both lie within the same
    // frame.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, NestedSequencesPlayInsideTheirParent) {
    Gauge* a = MakeGauge();
    Sequence inner = Tweens::NewSequence();
    inner.AppendCallback(Note("inner start")).Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear));
    Sequence outer = Tweens::NewSequence();
    outer.AppendInterval(0.25f).Append(inner).AppendCallback(Note("outer end"));
    // The nested sequence counts with its full length: 0.25 + 0.5.
    EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
    // Ends exactly where the inner sequence begins, so its callback at time 0 runs in this frame.
    Step(0.25);
    EXPECT_EQ(log, (Log{"inner start"}));
    EXPECT_TRUE(inner.IsActive());
    Step(0.25);
    EXPECT_FLOAT_EQ(a->value, 4.0f);
    Step(0.25);
    EXPECT_FLOAT_EQ(a->value, 8.0f);
    EXPECT_EQ(log, (Log{"inner start", "outer end"}));
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, ANestedSequenceReplaysInEveryCycleOfItsParent) {
    Gauge* a = MakeGauge();
    int innerCallbacks = 0;
    Sequence inner = Tweens::NewSequence();
    inner.AppendCallback([&] { ++innerCallbacks; }).Append(TweenGauge(a, 8.0f, 0.5f, Ease::Linear));
    Sequence outer = Tweens::NewSequence();
    outer.Append(inner).AppendInterval(0.25f).SetLoops(3);
    // A cycle is 0.5 of movement and 0.25 of rest. At 0.75 and 1.5 the value is back at 0 because
    // the next cycle has begun; at 2.25 there is none left and 8 stays.
    const float values[] = {4, 8, 0, 4, 8, 0, 4, 8, 8};  // each cycle boundary starts the next
    for (size_t i = 0; i < std::size(values); ++i) {
        Step(0.25);
        EXPECT_FLOAT_EQ(a->value, values[i]) << "at " << 0.25 * (i + 1);
    }
    // The inner callback runs again in every cycle, so nesting does not use it up after the first.
    EXPECT_EQ(innerCallbacks, 3);
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, NestingRules) {
    engine::LogCapture capture;
    Gauge* g = MakeGauge();

    // A tween that already played stays on its own.
    Tween playing = TweenGauge(g, 8.0f, 0.5f, Ease::Linear);
    Step(0.25);
    Sequence late = Tweens::NewSequence();
    // Refused with a warning, because the tween has already begun on its own clock; it goes on and
    // reaches 8 at its usual time.
    late.Append(playing);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
    Step(0.25);
    EXPECT_FLOAT_EQ(g->value, 8.0f);

    // A tween goes into one sequence only; infinite loops cannot be nested; a playing
    // sequence takes nothing more.
    Gauge* h = MakeGauge("H");
    Tween nested = TweenGauge(h, 1.0f, 0.5f);
    Sequence first = Tweens::NewSequence();
    first.Append(nested).AppendInterval(0.5f);
    Sequence second = Tweens::NewSequence();
    // Two warnings: the tween already belongs to the first sequence, and one with endless loops
    // would give the timeline no end.
    second.Append(nested).Append(TweenGauge(h, 1.0f, 1.0f).SetLoops(-1));
    // A sequence can't contain itself. This is the third refusal here and, with the one for the
    // playing tween, the fourth warning.
    second.Append(second);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 4u);
    Step(0.25);
    // The step above has set the sequence playing, so its timeline is fixed: the extra second is
    // refused and the length stays 0.5 + 0.5.
    first.AppendInterval(1.0f);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 5u);
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);

    // A nested tween runs until it ends, while its sequence goes on.
    EXPECT_TRUE(nested.IsActive());
    // At 0.5 the tween is over, but the interval behind it keeps the sequence going.
    Step(0.25);
    EXPECT_FALSE(nested.IsActive());
    EXPECT_TRUE(first.IsActive());
}

TEST_F(SequenceTest, KillingANestedTweenEndsItsSequence) {
    Gauge* g = MakeGauge();
    Tween nested = TweenGauge(g, 8.0f, 0.5f, Ease::Linear);
    Sequence s = Tweens::NewSequence();
    s.Append(nested).AppendCallback(Note("end"));
    Step(0.25);
    // Killing a nested tween acts on the sequence that holds it. With completion asked for, the
    // gauge is taken to 8 and the callback after it still runs.
    nested.Kill(true);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FLOAT_EQ(g->value, 8.0f);
    EXPECT_EQ(log, (Log{"end"}));
}

TEST_F(SequenceTest, CallbacksOnlyCompleteAtOnce) {
    Sequence s = Tweens::NewSequence();
    s.AppendCallback(Note("one")).AppendCallback(Note("two")).OnComplete(Note("done"));
    // Callbacks have no length, so the sequence is over in the first frame that plays it, but not
    // while it is being built. They run in the order they were added, with the completion last.
    EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
    Step(0.25);
    EXPECT_EQ(log, (Log{"one", "two", "done"}));
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
