// The loading service: the progress a request shows, pausing, the combat and sound
// steps, templates, scenes, the sliced variant and the refusal of a second request.

#include <gtest/gtest.h>

#include "AssetsTestSupport.h"
#include "assets/GameLoadingService.h"
#include "engine/core/Log.h"

namespace {

using assetstest::AssetsTest;
using ZanGame::GameLoadingInfo;
using ZanGame::GameLoadingService;

// Puts every hook of the service and the request's own callback as strings into one list, so a
// test can check their complete order with a single comparison. A progress report appears as its
// number, the other hooks by name.
class LoadingTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        {
            // The inner block ends this capture as soon as start-up is over, so a capture opened
            // in a test holds only the lines of that test.
            engine::LogCapture quiet;
            InitResources();
        }
        MakeHost();
        auto* s = Service();
        s->SetLoadingStart([this] { events.push_back("start"); });
        s->SetLoadingProgress([this](int p) { events.push_back(std::to_string(p)); });
        s->SetLoadingReady([this] {
            events.push_back("ready");
            // Samples the flag from inside the hook: a request still counts as loading while its
            // ready callback runs.
            loadingAtReady = Service()->IsLoading();
        });
        s->SetLoadingComplete([this] { events.push_back("complete"); });
    }

    void TearDown() override {
        // The loaders are set through static functions, so they do not belong to one service
        // instance. The lambdas a test passes capture its locals by reference and must not be
        // reachable once that test has returned.
        GameLoadingService::SetCombatLoader(nullptr);
        GameLoadingService::SetSoundLoader(nullptr);
        AssetsTest::TearDown();
    }

    static GameLoadingService* Service() { return GameLoadingService::Instance(); }

    // Steps frames until the request's own callback ran; returns the frames stepped.
    int RunToEnd(int limit = 300) {
        int n = 0;
        // The limit turns a request that never ends into a failed expectation instead of an
        // endless loop. Since the loop tests the flag first, a leftover true value makes it return
        // 0 without stepping a frame.
        while (!finished && n < limit) {
            E().Frame();
            ++n;
        }
        return n;
    }

    // Gives the request's last callback, which is what ends RunToEnd. It captures the fixture, not
    // a copy of the list.
    GameLoadingService::Callback Finish() {
        return [this] {
            events.push_back("callback");
            finished = true;
        };
    }

    std::vector<std::string> events;
    bool finished = false;
    bool loadingAtReady = true;
};

// With no bundles, templates or scene there is nothing to share out, so progress begins at 50 and
// jumps straight to the fixed marks 80 and 100.
TEST_F(LoadingTest, EmptyRequestShowsFiftyEightyHundredThenReadyAndComplete) {
    EXPECT_TRUE(Service()->LoadGameplay(std::make_shared<GameLoadingInfo>(), Finish()));
    EXPECT_TRUE(Service()->IsLoading());
    RunToEnd();
    EXPECT_EQ(events, (std::vector<std::string>{"start", "50", "80", "100", "ready", "complete", "callback"}));
    EXPECT_TRUE(loadingAtReady) << "cleared right after the ready callback";
    EXPECT_FALSE(Service()->IsLoading());
    EXPECT_FALSE(Service()->IsRunning());
}

// The fraction is cut, not rounded (0.999 shows 99), and limited to 0 to 100. A lower value
// repeats the highest one shown so far: 0.5, 0.3, 0.8 gives 50, 50, 80.
TEST_F(LoadingTest, ProgressIsShownInWholePercentAndNeverGoesBack) {
    struct Case {
        std::vector<float> fractions;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{0.37f}, {"37"}},
        {{1.0f}, {"100"}},
        {{0.999f}, {"99"}},
        {{0.5f, 0.3f, 0.8f}, {"50", "50", "80"}},
        {{-1.0f, 2.0f}, {"0", "100"}},
    };
    for (const Case& c : cases) {
        // A new instance forgets the highest value of the previous case; otherwise the 100 of the
        // second case would hide the 99 of the third. It also loses the hooks from SetUp, so the
        // progress hook is set again.
        GameLoadingService::DestroyInstance();
        std::vector<std::string> shown;
        Service()->SetLoadingProgress([&](int p) { shown.push_back(std::to_string(p)); });
        for (float f : c.fractions) Service()->NotifyProgress(f);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(LoadingTest, PauseHoldsBeforeTheSceneStepAndBeforeComplete) {
    Service()->LoadGameplay(std::make_shared<GameLoadingInfo>(), Finish());
    // The request has already reported its start inside LoadGameplay, so the pause takes hold at
    // the next step and ten frames add nothing to the list.
    Service()->Pause();
    Frames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    Service()->Resume();
    // Steps only as far as the ready hook, at most 100 frames, so that the second pause falls
    // between ready and complete.
    int guard = 0;
    while (std::find(events.begin(), events.end(), "ready") == events.end() && guard++ < 100) E().Frame();
    Service()->Pause();
    Frames(10);
    EXPECT_EQ(events.back(), "ready");
    Service()->Resume();
    RunToEnd();
    EXPECT_EQ(events.back(), "callback");
}

TEST_F(LoadingTest, CombatStepWaitsForTheCombatLoadBeforeSoundsAndConsumesTheLevel) {
    GameLoadingService::Callback combatDone;
    int requestedLevel = 0;
    GameLoadingService::SetCombatLoader([&](const ZanGame::GameplayDataInfo& d, GameLoadingService::Callback done) {
        requestedLevel = d.levelId;
        // Keeps the callback without calling it, which leaves the combat load open until the test
        // ends it by hand.
        combatDone = std::move(done);
    });
    int sounds = 0;
    GameLoadingService::SetSoundLoader([&] { ++sounds; });
    auto info = std::make_shared<GameLoadingInfo>();
    info->gamePlayDataInfo.levelId = 3;
    Service()->LoadGameplay(info, Finish());
    Frames(10);
    EXPECT_EQ(requestedLevel, 3);
    // Ten frames have passed and the sounds have not been asked for, because their step comes
    // after the combat load has reported back. The level also stays in the request until then.
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(info->gamePlayDataInfo.levelId, 3);
    ASSERT_TRUE(combatDone);
    combatDone();
    RunToEnd();
    EXPECT_EQ(sounds, 1);
    // The finished load sets the level to 0, and a level of 0 asks for no combat load. That is why
    // reusing the same request object below skips the step.
    EXPECT_EQ(info->gamePlayDataInfo.levelId, 0);

    // The same request again does not load the combat again.
    requestedLevel = 0;
    // Without this reset RunToEnd would return at once, as the first request left the flag true.
    finished = false;
    Service()->LoadGameplay(info, Finish());
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_EQ(requestedLevel, 0);
}

// A level without a map entry is logged as an error, yet the request still gets to its callback.
TEST_F(LoadingTest, UnknownLevelThroughTheCombatLoaderDoesNotHoldTheRequest) {
    auto info = std::make_shared<GameLoadingInfo>();
    info->gamePlayDataInfo.levelId = 42;
    engine::LogCapture log;
    Service()->LoadGameplay(info, Finish());
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(log.Contains("Can not find MapInfo id : 42", engine::LogLevel::Error));
}

TEST_F(LoadingTest, TemplatesAreInstantiatedAndMissingOnesStillReachTheEnd) {
    auto info = std::make_shared<GameLoadingInfo>();
    info->AddResourceName("Prefabs/combat/CombatUIView");
    info->AddResourceName("Prefabs/combat/Missing");
    info->AddBundleName("prefabs.bundle");
    engine::LogCapture log;
    info->AddBundleName("ghost.bundle");
    Service()->LoadGameplay(info, Finish());
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_NE(engine::SceneObject::FindByName("CombatUIView"), nullptr);
    EXPECT_TRUE(log.Contains("ghost.bundle", engine::LogLevel::Error));
    // 50, then an eighth (0.5 / 4 items) per bundle and per template, 80 for the sounds.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "50", "62", "75", "80", "87", "100", "100", "ready",
                                                "complete", "callback"}));
}

TEST_F(LoadingTest, SceneLoadReportsItsShareAndActivatesTheScene) {
    auto info = std::make_shared<GameLoadingInfo>();
    info->sceneName = "1005";
    Service()->LoadGameplay(info, Finish());
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_NE(engine::SceneObject::FindByName("Level1005"), nullptr);
    ASSERT_GE(events.size(), 4u);
    // With a scene in the request the lower half belongs to the scene, so progress begins at 0
    // instead of 50.
    EXPECT_EQ(events[1], "0");
    EXPECT_NE(std::find(events.begin(), events.end(), "10"), events.end());
    int last = -1;
    for (const std::string& e : events) {
        // Skips the hook names and keeps the numbers. The cast is needed because isdigit is
        // undefined for negative char values.
        if (e.empty() || !std::isdigit(static_cast<unsigned char>(e[0]))) continue;
        EXPECT_GE(std::stoi(e), last);
        last = std::stoi(e);
    }
    EXPECT_EQ(last, 100);
}

TEST_F(LoadingTest, PostLoadRoutineRunsToItsEndBeforeReady) {
    auto info = std::make_shared<GameLoadingInfo>();
    info->postLoadCallback = [this](std::shared_ptr<GameLoadingInfo>) -> engine::Routine {
        // The list is passed as a parameter, not captured: a coroutine copies its parameters into
        // its frame, while the captures would die with this temporary lambda before the routine
        // resumes.
        return [](std::vector<std::string>* log) -> engine::Routine {
            log->push_back("post");
            // Two suspensions make the wait visible: if the service only started the routine,
            // "ready" would land between "post" and "post done".
            co_await engine::NextFrame{};
            co_await engine::NextFrame{};
            log->push_back("post done");
        }(&events);
    };
    Service()->LoadGameplay(info, Finish());
    RunToEnd();
    EXPECT_EQ(events, (std::vector<std::string>{"start", "50", "80", "100", "post", "post done", "ready", "complete",
                                                "callback"}));
}

TEST_F(LoadingTest, SecondRequestWhileOneRunsIsRefused) {
    ASSERT_TRUE(Service()->LoadGameplay(std::make_shared<GameLoadingInfo>(), Finish()));
    engine::LogCapture log;
    int second = 0;
    // LoadState and LoadGameplay share the same guard. The refused request reports no start and
    // its callback is dropped, not queued.
    EXPECT_FALSE(Service()->LoadState(std::make_shared<GameLoadingInfo>(), [&] { ++second; }));
    EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning));
    RunToEnd();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "start"), 1);
    // Once it has ended a new request is taken.
    EXPECT_TRUE(Service()->LoadState(std::make_shared<GameLoadingInfo>(), [&] { ++second; }));
    // Steps a fixed number of frames, since the flag RunToEnd watches is already true and this
    // request has a callback of its own.
    Frames(60);
    EXPECT_EQ(second, 1);
}

TEST_F(LoadingTest, SlicedRoutineLoadsInHalfSecondSlices) {
    auto info = std::make_shared<GameLoadingInfo>();
    // The same name four times still counts as four items, each worth 12.5 percent.
    for (int i = 0; i < 4; ++i) info->AddBundleName("config.bundle");
    info->sceneName = "1005";
    Service()->LoadState(info, Finish());
    // Every clock reading advances 0.2 s: a slice takes three bundles (0.6 s > 0.5 s).
    E().GetVirtualClock()->SetAdvancePerRead(0.2);
    RunToEnd();
    E().GetVirtualClock()->SetAdvancePerRead(0.0);
    EXPECT_TRUE(finished);
    EXPECT_NE(engine::SceneObject::FindByName("Level1005"), nullptr);
    // Scene share 0, three of four bundles (0.5 / 4 each) at the slice end, 80, 100.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "0", "37", "80", "100", "ready", "complete", "callback"}));
}

}  // namespace
