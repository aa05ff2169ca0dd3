// Flights of image copies along random Bezier curves, frame by frame on the virtual
// clock: the order and frames of the three events, the scattered departure, the end of a
// flight without a duration, restarts, turning, and the curve functions.

#include "presentation/widgets/UIBezierFlyImgs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using ZanGame::UAFlyData;
using ZanGame::UIBezierFlyImgs;

// Starts flights with DoAnimation and advances them with Step, comparing the events raised with
// frame numbers worked out in the test. The three handlers added in SetUp write to one list, so
// the order between starts, arrivals and the end is checked together with their frames. Direct
// flights raise their starts inside DoAnimation, at frame 0, while scattered ones raise them in
// later frames. Tests that calculate with the frame time call Step once first, so that the clock
// has one.
class UIBezierFlyImgsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A fixed seed makes the random control points the same in each run.
        engine::Random::InitState(11);
        engine::Canvas* canvas = MakeOverlay();
        panel = MakeRect("Panel", canvas->Owner(), {800, 600})->Owner();
        coin = MakeImage("Coin", panel, {32, 32})->Owner();
        // The z of 3 differs from the z of the start points passed in, which shows that a copy
        // starts with the image's own z.
        coin->GetTransform()->SetLocalPosition({0, 0, 3});
        coin->SetActive(false);
        fly = SceneObject::Create("Fly")->AddComponent<UIBezierFlyImgs>();
        auto note = [this](const char* kind) {
            return [this, kind](std::shared_ptr<UAFlyData> d) {
                // The end event carries no data and is written as its bare kind; the others read
                // like "start 0@1", index before frame. A copy is noted at its start and again at
                // its arrival, so the first entries of copies are the started ones in order.
                events.push_back(d ? std::string(kind) + " " + std::to_string(d->idx) + "@" + std::to_string(d->frame)
                                   : std::string(kind));
                if (d) copies.push_back(d->go.Get());
            };
        };
        fly->startAction.Add(note("start"));
        fly->stepEndAction.Add(note("arrive"));
        fly->endAction.Add(note("end"));
    }

    // The frame in which a curve started in frame 1 exceeds `seconds` (float steps of
    // the frame time, as the flight adds them).
    static int ArrivalFrame(float seconds) {
        const float dt = engine::Time::DeltaTime() > 0 ? engine::Time::DeltaTime() : 1.0f / 60.0f;
        float spent = 0.0f;
        int frame = 0;
        // Repeats the flight's float additions instead of dividing: three steps of 1/60 s come to
        // about 0.05 s, and rounding decides whether that already exceeds 0.05f. The comparison is
        // strict, so 0 seconds gives frame 1.
        while (!(spent > seconds)) {
            ++frame;
            spent += dt;
        }
        return frame;
    }
    // The inactive Coin is itself a child of the panel and is not counted.
    int LiveCopies() const { return static_cast<int>(panel->ChildCount()) - 1; }

    SceneObject* panel = nullptr;
    SceneObject* coin = nullptr;
    UIBezierFlyImgs* fly = nullptr;
    std::vector<std::string> events;
    std::vector<SceneObject*> copies;
};

TEST_F(UIBezierFlyImgsTest, AFlightOfNoCopiesEndsOnItsFirstFrame) {
    fly->DoAnimation(coin, panel, 0, 1.0f, {0, 0, 0}, {100, 100, 0}, false, false, false, 0);
    // The end is not raised inside DoAnimation, even with nothing to fly; it waits for the first
    // frame.
    EXPECT_TRUE(events.empty());
    Step();
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    Step(3);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(fly->IsRunning());
}

TEST_F(UIBezierFlyImgsTest, DirectCopiesStartTogetherAndArriveAfterTheirTime) {
    Step();  // the clock's frame time is known from here on
    fly->DoAnimation(coin, panel, 3, 1.0f, {-100, -50, 0}, {200, 250, 0}, false, false, false, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"start 0@0", "start 1@0", "start 2@0"}));
    ASSERT_EQ(LiveCopies(), 3);
    // The image is inactive, so the flight has to activate its copies.
    for (SceneObject* c : copies) {
        EXPECT_TRUE(c->ActiveSelf());
        EXPECT_EQ(c->GetTransform()->LocalPosition(), Vector3(-100, -50, 3)) << "at the start, with the image's z";
    }
    const int arrival = ArrivalFrame(1.0f);
    Step(arrival - 1);
    EXPECT_EQ(events.size(), 3u) << "not yet in the frame that reaches the time";
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"start 0@0", "start 1@0", "start 2@0",
                                                "arrive 0@" + std::to_string(arrival),
                                                "arrive 1@" + std::to_string(arrival),
                                                "arrive 2@" + std::to_string(arrival)}));
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = copies[static_cast<size_t>(i)]->GetTransform()->LocalPosition();
        // In the arrival frame the time is already past the duration and the curve is not
        // evaluated again, so a copy stops a little short of the end.
        EXPECT_LT(Vector3::Distance(p, {200, 250, 0}), 40.0f) << "close to the end, at the last t evaluated";
    }
    // The end comes one frame after the last arrival, making seven events: three starts, three
    // arrivals and one end. The copies are counted after one more frame.
    Step();
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(events.size(), 7u);
    Step();
    EXPECT_EQ(LiveCopies(), 0) << "the copies go after the end";
}

TEST_F(UIBezierFlyImgsTest, ScatteredCopiesLeaveOneAfterAnotherAndRestBeforeTheirCurve) {
    Step();
    fly->radius = 0.0f;  // every scatter point on the start: the rest begins at once
    fly->time_stop1 = 0.1f;
    fly->DoAnimation(coin, panel, 3, 0.5f, {10, 20, 0}, {300, 300, 0}, true, true, false, 0);
    EXPECT_TRUE(events.empty()) << "no copy before the first frame";
    // Copy i waits i x 0.016 s, counted down by the frame time.
    std::vector<int> departures;
    const float dt = engine::Time::DeltaTime();
    for (int i = 0; i < 3; ++i) {
        float delay = static_cast<float>(i) * fly->time_perDelay;
        int frame = 1;
        // At 1/60 s a frame, copy 0 leaves in frame 1, copy 1 (0.016 s) in frame 2 and copy 2
        // (0.032 s) in frame 3.
        while (delay > 0.0f) {
            delay -= dt;
            ++frame;
        }
        departures.push_back(frame);
    }
    Step(departures.back());
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)], "start " + std::to_string(i) + "@" + std::to_string(departures[i]));
    }
    // Three frames are about 0.05 s, less than the rest of 0.1 s, and the control points are made
    // only when the curve begins.
    EXPECT_TRUE(fly->ControlPoints(0).empty()) << "still resting";
    // Eleven frames in all, about 0.18 s: past the rest, but well inside the 0.5 s curve.
    Step(8);
    ASSERT_EQ(fly->ControlPoints(0).size(), 4u) << "a cubic curve: start, two control points, end";
    // The first point has the image's z of 3, the last one the z of the end that was passed in.
    EXPECT_EQ(fly->ControlPoints(0).front(), Vector3(10, 20, 3));
    EXPECT_EQ(fly->ControlPoints(0).back(), Vector3(300, 300, 0));
    Step(60);
    EXPECT_EQ(events.back(), "end");
}

TEST_F(UIBezierFlyImgsTest, AFlightWithoutADurationEndsAtOnceAtTheCurvesEnd) {
    Step();
    fly->DoAnimation(coin, panel, 2, 0.0f, {0, 0, 0}, {50, 60, 0}, false, false, false, 0);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"start 0@0", "start 1@0", "arrive 0@1", "arrive 1@1"}));
    // Exact, unlike a timed flight: without a duration the copy is put on the end point itself.
    EXPECT_EQ(copies[0]->GetTransform()->LocalPosition(), Vector3(50, 60, 0));
    Step();
    EXPECT_EQ(events.back(), "end");
}

TEST_F(UIBezierFlyImgsTest, ARestartDestroysTheEarlierCopiesAndSilencesTheirFlight) {
    Step();
    fly->DoAnimation(coin, panel, 2, 1.0f, {0, 0, 0}, {50, 60, 0}, false, false, false, 0);
    Step(10);
    fly->DoAnimation(coin, panel, 1, 0.05f, {0, 0, 0}, {50, 60, 0}, false, false, false, 0);
    // One frame runs before the copies are counted. The second DoAnimation came ten frames into a
    // flight of one second, so the first pair was still under way.
    Step();
    EXPECT_EQ(LiveCopies(), 1) << "the two earlier copies were destroyed";
    Step(ArrivalFrame(0.05f) + 2);
    // The first flight leaves only its two starts in the list, and there is a single end, that of
    // the second flight.
    EXPECT_EQ(events, (std::vector<std::string>{"start 0@0", "start 1@0", "start 0@0",
                                                "arrive 0@" + std::to_string(ArrivalFrame(0.05f)), "end"}));
}

TEST_F(UIBezierFlyImgsTest, TurningCopiesSpinAboutTheirYAxis) {
    Step();
    fly->DoAnimation(coin, panel, 1, 1.0f, {0, 0, 0}, {50, 60, 0}, false, false, true, 0);
    Step(6);
    const float dt = engine::Time::DeltaTime();
    // One full turn a second: six frames of 1/60 s give 36 degrees.
    EXPECT_NEAR(copies[0]->GetTransform()->LocalEulerAngles().y, 6 * dt * 360.0f, 0.01f);
    engine::Time::SetTimeScale(0.0f);
    Step();  // the curve point of the time spent so far
    const Vector3 still = copies[0]->GetTransform()->LocalPosition();
    Step(5);
    EXPECT_EQ(copies[0]->GetTransform()->LocalPosition(), still) << "a flight stands still at time scale 0";
}

TEST_F(UIBezierFlyImgsTest, CurvesAndRandomControlPoints) {
    const Vector3 a(0, 0, 0), b(10, 20, 0), c(30, 0, 0), d(40, 10, 5);
    EXPECT_EQ(UIBezierFlyImgs::Bezier3P(0, a, b, c), a);
    EXPECT_EQ(UIBezierFlyImgs::Bezier3P(1, a, b, c), c);
    // The weights at t 0.5 are 1/4, 1/2 and 1/4, so x = 0 + 5 + 7.5 = 12.5.
    EXPECT_EQ(UIBezierFlyImgs::Bezier3P(0.5f, a, b, c), Vector3(12.5f, 10, 0));
    EXPECT_EQ(UIBezierFlyImgs::Bezier4P(0, a, b, c, d), a);
    EXPECT_EQ(UIBezierFlyImgs::Bezier4P(1, a, b, c, d), d);
    // The weights at t 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = 0 + 3.75 + 11.25 + 5 = 20.
    EXPECT_EQ(UIBezierFlyImgs::Bezier4P(0.5f, a, b, c, d), Vector3(20.0f, 8.75f, 0.625f));

    // Start and end at x 0 shifted by offsetX 200: x within [-300, 700], y between the two.
    float lowX = 1e9f, highX = -1e9f;
    for (int i = 0; i < 500; ++i) {
        const Vector3 p = UIBezierFlyImgs::GenRandomPos({200, 10, 0}, {200, 90, 7});
        lowX = std::min(lowX, p.x);
        highX = std::max(highX, p.x);
        EXPECT_GE(p.y, 10.0f);
        EXPECT_LE(p.y, 90.0f);
        EXPECT_EQ(p.z, 7.0f);
    }
    EXPECT_GE(lowX, -300.0f);
    EXPECT_LE(highX, 700.0f);
    // A tenth of the 1000 wide range lies beyond each of these two bounds, so the draws must
    // spread over nearly all of it and not merely stay inside.
    EXPECT_LT(lowX, -200.0f);
    EXPECT_GT(highX, 600.0f);
}

}  // namespace
