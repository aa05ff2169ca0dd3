// The legacy clip player: sampling, wrap modes, backwards play, events, stop and the
// lifecycle.

#include "engine/anim/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "AnimTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"

namespace {

using engine::AnimationCurve;
using engine::AnimationEvent;
using engine::CurveProperty;
using engine::Vector3;
using engine::WrapMode;

// Values are Vector4 for each property: position, Euler angles and scale fill x, y and z and leave
// w at 0, while a LocalRotation key holds a quaternion with w last.
AnimationCurve Curve(const std::string& path, CurveProperty property,
                     std::vector<std::pair<float, engine::Vector4>> keys) {
    AnimationCurve c;
    c.path = path;
    c.property = property;
    for (const auto& [t, v] : keys) c.keys.push_back({t, v});
    return c;
}

// The argument shows up in the listener's log, so an event left at the default reads "OnStart(0)".
AnimationEvent Event(float time, const std::string& function, int arg = 0) {
    AnimationEvent e;
    e.time = time;
    e.functionName = function;
    e.intParameter = arg;
    return e;
}

// Player and listener sit on the same object, Guide, so the clip's events reach the listener as
// messages; Body is the child that the curves move by path.
class AnimationTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        guide = engine::SceneObject::Create("Guide");
        body = engine::SceneObject::Create("Body", guide);
        player = guide->AddComponent<engine::Animation>();
        // The listener keeps a pointer to log, a member of the fixture that is still alive when
        // TearDown resets the engine.
        listener = guide->AddComponent<animtest::Listener>(&log);
    }

    // 1 s: Body rises from 0 to 2, the guide turns 0 to 90 degrees of yaw, Body grows
    // from 1 to 2 over the second half; events at 0, 0.5 and 1.
    engine::AnimationClip* MoveClip(WrapMode wrap = WrapMode::Default, const std::string& name = "move") {
        // An empty path addresses the player's own object. The scale curve has no key before 0.5,
        // so its first value holds there: at 0.25 the scale is 1.
        return Clip(name, 1.0f, wrap,
                    {Curve("Body", CurveProperty::LocalPosition, {{0.0f, {0, 0, 0, 0}}, {1.0f, {0, 2, 0, 0}}}),
                     Curve("", CurveProperty::LocalEulerAngles, {{0.0f, {0, 0, 0, 0}}, {1.0f, {0, 90, 0, 0}}}),
                     Curve("Body", CurveProperty::LocalScale, {{0.5f, {1, 1, 1, 0}}, {1.0f, {2, 2, 2, 0}}})},
                    {Event(0.0f, "OnStart"), Event(0.5f, "OnFrameComplete", 3), Event(1.0f, "OnComplete")});
    }

    // Makes the clip the default, so a later Play() without a name starts it. Calling this again
    // moves the default to the new clip and leaves the earlier one in the player.
    engine::AnimationState* Use(engine::AnimationClip* clip) {
        player->AddClip(clip);
        player->SetDefaultClip(clip);
        return player->GetState(clip->Name());
    }

    float BodyY() const { return body->GetTransform()->LocalPosition().y; }

    engine::SceneObject* guide = nullptr;
    engine::SceneObject* body = nullptr;
    engine::Animation* player = nullptr;
    animtest::Listener* listener = nullptr;
    std::vector<std::string> log;
};

TEST_F(AnimationTest, CurvesAreSampledAtTheStateTime) {
    engine::AnimationState* s = Use(MoveClip());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Length(), 1.0f);
    ASSERT_TRUE(player->Play());
    struct Case {
        float time;
        float y;
        float yaw;
        float scale;
    };
    // At 0.75 the position and yaw are three quarters along, 1.5 and 67.5, but the scale is only
    // halfway between its keys at 0.5 and 1, hence 1.5.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},  {0.25f, 0.5f, 22.5f, 1.0f}, {0.5f, 1.0f, 45.0f, 1.0f},
        {0.75f, 1.5f, 67.5f, 1.5f}, {1.0f, 2.0f, 90.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        s->SetTime(c.time);  // a playing state resamples at once
        EXPECT_FLOAT_EQ(BodyY(), c.y);
        // Yaw gets a wider tolerance because it is read back as Euler angles from the stored
        // rotation.
        EXPECT_NEAR(guide->GetTransform()->LocalEulerAngles().y, c.yaw, 1e-3f);
        EXPECT_FLOAT_EQ(body->GetTransform()->LocalScale().x, c.scale);
    }
}

TEST_F(AnimationTest, PlaySamplesAtOnceAndFramesAdvanceTheTime) {
    engine::AnimationState* s = Use(MoveClip());
    s->SetTime(0.5f);
    EXPECT_EQ(BodyY(), 0.0f) << "a stopped state does not sample";
    // Play starts from the time already set, 0.5, and not from 0, so Body jumps to height 1 before
    // any frame has run.
    player->Play("move");
    EXPECT_FLOAT_EQ(BodyY(), 1.0f);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsPlaying("move"));
    Frames(2);
    EXPECT_EQ(s->Time(), 0.75f);
    EXPECT_FLOAT_EQ(BodyY(), 1.5f);
    // Speed scales the step: 0.125 * 2 takes the time from 0.75 to 1.0 in one frame.
    s->SetSpeed(2.0f);
    Frames(1);
    EXPECT_EQ(s->Time(), 1.0f);
}

TEST_F(AnimationTest, RotationKeysAreBlendedAndNormalised) {
    // The square root of a half is both the sine and the cosine of 45 degrees, so the second key
    // is a turn of 90 degrees about Y.
    const float h = std::sqrt(0.5f);
    auto* clip = Clip("turn", 1.0f, WrapMode::Once,
                      {Curve("Body", CurveProperty::LocalRotation, {{0.0f, {0, 0, 0, 1}}, {1.0f, {0, h, 0, h}}})});
    engine::AnimationState* s = Use(clip);
    player->Play();
    // Halfway, the plain average of the keys is about (0, 0.354, 0, 0.854) with a length near
    // 0.92; only after normalising is it a proper rotation, of 45 degrees.
    s->SetTime(0.5f);
    const engine::Quaternion q = body->GetTransform()->LocalRotation();
    EXPECT_NEAR(engine::Quaternion::Angle(q, engine::Quaternion::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 0.05f);
}

TEST_F(AnimationTest, WrapModes) {
    struct Case {
        const char* label;
        WrapMode clipWrap;
        WrapMode playerWrap;
        float time;  // after 1.25 s forwards
        bool playing;
        float y;
    };
    // Ten frames of 0.125 s give 1.25 s on a clip of 1 s. Loop folds that to 0.25 and a height of
    // 0.5. Ping-pong keeps the time at 1.25 and samples at 2 - 1.25 = 0.75, a height of 1.5. The
    // player's mode counts only where the clip's own is Default.
    const Case cases[] = {
        {"once stops at the end and holds it", WrapMode::Once, WrapMode::Default, 1.0f, false, 2.0f},
        {"default is once", WrapMode::Default, WrapMode::Default, 1.0f, false, 2.0f},
        {"the player's mode for default clips", WrapMode::Default, WrapMode::Loop, 0.25f, true, 0.5f},
        {"the clip's own mode wins", WrapMode::Once, WrapMode::Loop, 1.0f, false, 2.0f},
        {"loop wraps", WrapMode::Loop, WrapMode::Default, 0.25f, true, 0.5f},
        {"clamp forever keeps playing at the end", WrapMode::ClampForever, WrapMode::Default, 1.0f, true, 2.0f},
        {"ping-pong comes back", WrapMode::PingPong, WrapMode::Default, 1.25f, true, 1.5f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new name per case is needed, because the player keeps the earlier clips and a shared
        // name could find the state of another case.
        engine::AnimationState* s = Use(MoveClip(c.clipWrap, "move" + std::to_string(n++)));
        player->SetWrapMode(c.playerWrap);
        s->SetTime(0.0f);
        ASSERT_TRUE(player->Play());
        Frames(10);
        // Exact comparison works because each step and sum is a multiple of 1/8.
        EXPECT_EQ(s->Time(), c.time);
        EXPECT_EQ(s->IsPlaying(), c.playing);
        EXPECT_FLOAT_EQ(BodyY(), c.y);
        player->Stop();
    }
}

TEST_F(AnimationTest, NegativeSpeedPlaysBackwards) {
    engine::AnimationState* s = Use(MoveClip());
    // Backwards play has to start from the end; from time 0 there would be nothing left to play.
    s->SetTime(s->Length());
    s->SetSpeed(-1.0f);
    player->Play();
    EXPECT_FLOAT_EQ(BodyY(), 2.0f);
    Frames(2);
    EXPECT_EQ(s->Time(), 0.75f);
    EXPECT_FLOAT_EQ(BodyY(), 1.5f);
    // Six steps of 0.125 use up the remaining 0.75, so the state lands exactly on 0 and stops
    // there.
    Frames(6);
    EXPECT_EQ(s->Time(), 0.0f) << "once stops at the start going backwards";
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(BodyY(), 0.0f);
}

TEST_F(AnimationTest, BackwardsLoopWrapsBelowZero) {
    engine::AnimationState* s = Use(MoveClip(WrapMode::Loop));
    s->SetTime(0.25f);
    s->SetSpeed(-1.0f);
    player->Play();
    // Four frames take 0.25 to -0.25, and adding the length of 1 gives 0.75.
    Frames(4);
    EXPECT_EQ(s->Time(), 0.75f);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AnimationTest, AFlashShownAtTimeZeroBackwardsShowsFrameZeroThenStops) {
    engine::AnimationState* s = Use(MoveClip());
    // A height of 7 lies outside the clip's range, so reading 0 afterwards proves that Play wrote
    // the pose.
    body->GetTransform()->SetLocalPosition({0.0f, 7.0f, 0.0f});
    s->SetTime(0.0f);
    s->SetSpeed(-1.0f);
    player->Play();
    EXPECT_EQ(BodyY(), 0.0f) << "frame 0 at once";
    // The state counts as playing until the next frame finds no time left, so a caller can see it
    // running once even though it starts at its end.
    EXPECT_TRUE(player->IsPlaying());
    Frames(1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(s->Time(), 0.0f);
    EXPECT_EQ(BodyY(), 0.0f);
}

TEST_F(AnimationTest, StopKeepsTheTimeAndThePoseAndPlayResumes) {
    engine::AnimationState* s = Use(MoveClip());
    player->Play();
    Frames(3);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(s->Time(), 0.375f);
    Frames(2);
    EXPECT_EQ(s->Time(), 0.375f);
    EXPECT_FLOAT_EQ(BodyY(), 0.75f);
    player->Play("move");
    // Resuming from 0.375 gives 0.5; a restart from 0 would give 0.125.
    Frames(1);
    EXPECT_EQ(s->Time(), 0.5f);
}

TEST_F(AnimationTest, PlayingOneStateStopsTheOthers) {
    engine::AnimationState* a = Use(MoveClip(WrapMode::Loop, "a"));
    player->AddClip(MoveClip(WrapMode::Loop, "b"));
    engine::AnimationState* b = player->GetState("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(player->StateCount(), 2u);
    player->Play("a");
    Frames(1);
    player->Play("b");
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    Frames(1);
    // State a keeps the time it had when b took over, so only b has moved in the second frame.
    EXPECT_EQ(a->Time(), 0.125f);
    EXPECT_EQ(b->Time(), 0.125f);
}

TEST_F(AnimationTest, UnknownStatesAndAMissingDefaultClip) {
    engine::LogCapture capture;
    EXPECT_FALSE(player->Play()) << "no default clip";
    Use(MoveClip());
    EXPECT_EQ(player->GetState("Summon_card_ten"), nullptr);
    EXPECT_FALSE(player->Play("Summon_card_ten"));
    EXPECT_FALSE(player->Play("Summon_card_ten"));
    EXPECT_FALSE(player->IsPlaying());
    // Four calls above fail, the Play without a default clip, the lookup and both named Plays, yet
    // only two warnings are expected in total.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(AnimationTest, EventsForwardsInOrderWithTheEndIncluded) {
    Use(MoveClip());
    player->Play();
    // Twelve frames are 1.5 s, past the end of the clip, and still each event comes once, since
    // the state has stopped at 1. The event at time 0 fires even though play begins right on it.
    Frames(12);
    EXPECT_EQ(log, (std::vector<std::string>{"OnStart(0)", "OnFrameComplete(3)", "OnComplete(0)"}));
}

TEST_F(AnimationTest, EventsBackwardsInReverseOrderWithTheStartIncluded) {
    engine::AnimationState* s = Use(MoveClip());
    // Play begins exactly on the event at 1, which must fire as well.
    s->SetTime(1.0f);
    s->SetSpeed(-1.0f);
    player->Play();
    Frames(12);
    EXPECT_EQ(log, (std::vector<std::string>{"OnComplete(0)", "OnFrameComplete(3)", "OnStart(0)"}));
}

TEST_F(AnimationTest, ALoopPassesTheEndAndThenTheStart) {
    engine::AnimationState* s = Use(MoveClip(WrapMode::Loop));
    // The first frame covers 0 to 0.5, the second reaches the end and the third arrives at 0.5
    // again. The event at 0.5 must not fire twice when one frame ends on it and the next begins
    // there.
    s->SetSpeed(4.0f);  // half a clip per frame
    player->Play();
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"OnStart(0)", "OnFrameComplete(3)", "OnComplete(0)", "OnStart(0)",
                                             "OnFrameComplete(3)"}));
}

TEST_F(AnimationTest, EventsPassedInOneFrameComeInOrder) {
    engine::AnimationState* s = Use(MoveClip());
    s->SetTime(0.25f);
    // One frame moves 0.125 * 8 = 1 s, from 0.25 past the end, and so crosses the events at 0.5
    // and 1 together; the one at 0 lies behind the starting time.
    s->SetSpeed(8.0f);
    player->Play();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"OnFrameComplete(3)", "OnComplete(0)"}));
}

// A single step crosses both remaining events. The handler acts on the first, so the second,
// OnComplete, is already due when the player is stopped, disabled, deactivated or destroyed, and
// it must be dropped.
TEST_F(AnimationTest, NoEventAfterAHandlerStoppedDeactivatedOrDestroyed) {
    struct Case {
        const char* label;
        std::function<void(engine::SceneObject*, engine::Animation*)> act;
    };
    const Case cases[] = {
        {"deactivated", [](engine::SceneObject* o, engine::Animation*) { o->SetActive(false); }},
        {"destroyed", [](engine::SceneObject* o, engine::Animation*) { engine::Object::Destroy(o); }},
        {"player disabled", [](engine::SceneObject*, engine::Animation* p) { p->SetEnabled(false); }},
        {"stopped", [](engine::SceneObject*, engine::Animation* p) { p->Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp replaces the engine and the objects but does not touch log, so entries of the
        // previous case have to be cleared here.
        log.clear();
        SetUp();  // a fresh engine and objects per case
        engine::AnimationState* s = Use(MoveClip());
        s->SetTime(0.25f);
        s->SetSpeed(8.0f);
        // The action is copied into the handler, while guide and player are read through the
        // fixture at call time and so refer to the objects of this case.
        listener->onMessage = [this, act = c.act](std::string_view name) {
            if (name == "OnFrameComplete") act(guide, player);
        };
        player->Play();
        Frames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"OnFrameComplete(3)"}));
    }
}

TEST_F(AnimationTest, DeactivationStopsAndAutoPlayRestartsTheDefaultClip) {
    engine::AnimationState* s = Use(MoveClip());
    player->Play();
    Frames(2);
    guide->SetActive(false);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(s->Time(), 0.25f) << "times are kept";
    // Play reports false here instead of starting the clip later, when the object becomes active
    // again.
    EXPECT_FALSE(player->Play()) << "an inactive player plays nothing";
    guide->SetActive(true);
    EXPECT_FALSE(player->IsPlaying()) << "auto-play is off by default";

    player->SetAutoPlay(true);
    guide->SetActive(false);
    // Auto-play starts on activation and from time 0, unlike Play after Stop, which would go on
    // from 0.25.
    guide->SetActive(true);
    EXPECT_TRUE(player->IsPlaying("move"));
    EXPECT_EQ(s->Time(), 0.0f);
    EXPECT_EQ(BodyY(), 0.0f);
}

TEST_F(AnimationTest, AutoPlayOnFirstActivation) {
    engine::SceneObject* flash = engine::SceneObject::Create("Flash");
    // Deactivated before the component is added, so the default clip and auto-play are in place
    // when the first activation comes.
    flash->SetActive(false);
    auto* p = flash->AddComponent<engine::Animation>();
    auto* clip = MoveClip(WrapMode::Default, "flash");
    p->SetDefaultClip(clip);  // a default clip gets a state without being listed
    p->SetAutoPlay(true);
    flash->SetActive(true);
    EXPECT_TRUE(p->IsPlaying("flash"));
    Frames(1);
    EXPECT_EQ(p->GetState("flash")->Time(), 0.125f);
}

TEST_F(AnimationTest, TheEndCheckOfTheHudIsMet) {
    // A looping 0.5 s clip at 60 frames per second: each cycle has a frame within
    // 0.02 s of its end.
    engine::AnimationState* s = Use(Clip("reticle", 0.5f, WrapMode::Loop));
    player->Play();
    bool seen[3] = {false, false, false};
    for (int frame = 1; frame <= 90; ++frame) {
        engine::Engine::Current().Frame(1.0 / 60.0);
        // The small offset keeps the last frame of a cycle in that cycle: frame 30 gives just
        // under 1 and truncates to 0, frame 31 gives 1.
        const int cycle = static_cast<int>(frame / 30.0 - 1e-6);
        if (cycle < 3 && s->Time() >= s->Length() - 0.02f) seen[cycle] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    // Played once, the clip is still playing at the frame where it is that close.
    s->SetWrapMode(WrapMode::Once);
    s->SetTime(0.0f);
    bool caught = false;
    // Forty frames are more than the 30 the clip needs, so the loop ends by itself if the window
    // is missed.
    for (int frame = 0; frame < 40 && player->IsPlaying(); ++frame) {
        engine::Engine::Current().Frame(1.0 / 60.0);
        // A clip played once stops on reaching its end, so the window has to be noticed while it
        // is still playing.
        if (player->IsPlaying() && s->Time() >= s->Length() - 0.02f && s->Speed() > 0.0f) {
            caught = true;
            player->Stop();
            // Follows Stop, so this only moves the stored time to the end and takes no part in
            // playback.
            s->SetTime(s->Length());
        }
    }
    EXPECT_TRUE(caught);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(s->Time(), 0.5f);
}

TEST_F(AnimationTest, ACurveOnAMissingChildIsLoggedOnceAndTheRestApplies) {
    engine::LogCapture capture;
    auto* clip = Clip("partial", 1.0f, WrapMode::Loop,
                      {Curve("Arm", CurveProperty::LocalPosition, {{0.0f, {0, 0, 0, 0}}, {1.0f, {1, 0, 0, 0}}}),
                       Curve("Body", CurveProperty::LocalPosition, {{0.0f, {0, 0, 0, 0}}, {1.0f, {0, 1, 0, 0}}})});
    Use(clip);
    player->Play();
    // Several frames, so that a warning raised at each sampling would be counted more than once;
    // at 0.5 s Body is halfway to 1.
    Frames(4);
    EXPECT_FLOAT_EQ(BodyY(), 0.5f);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
}

// Writes the fields through type information, past AddClip and SetDefaultClip, so the player gets
// no call that tells it about the change and has to pick it up in Play.
TEST_F(AnimationTest, FieldsWrittenDirectlyAreReadAtNextUse) {
    const engine::TypeInfo& info = engine::TypeInfoOf<engine::Animation>();
    const engine::Field* clips = info.Find("clips");
    const engine::Field* def = info.Find("defaultClip");
    ASSERT_NE(clips, nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_NE(info.Find("autoPlay"), nullptr);
    EXPECT_EQ(info.Find("wrapMode")->Kind(), engine::FieldKind::Enum);
    auto* clip = MoveClip(WrapMode::Default, "guide");
    // The result is checked for null before use, since the field is accessed here as one exact
    // vector type.
    auto* list = clips->As<std::vector<engine::Handle<engine::AnimationClip>>>(player);
    ASSERT_NE(list, nullptr);
    list->emplace_back(clip);
    // Stores the clip through the field's own setter, at the field's address inside this player.
    ASSERT_TRUE(def->type->reference->set(def->Address(player), clip));
    EXPECT_TRUE(player->Play());
    EXPECT_TRUE(player->IsPlaying("guide"));
    EXPECT_NE(engine::ComponentRegistry::Find("Animation"), nullptr);
}

}  // namespace
