// The combat host: fixed stepping from the frame loop, pause, stop, start and end, the
// refusals, the deferred end during a step, and the delayed opening.

#include "entity/GameplayService.h"

#include "EntityTestSupport.h"
#include "assets/GameLoadingService.h"
#include "entity/EntityFactory.h"
#include "entity/EntityWorld.h"

namespace {

using ZanGame::EGameStatus;
using ZanGame::GameplayService;
using ZanGame::SystemSlot;
using ZanGame::UtilitySlot;
using ZanGame::WorldParts;
using entitytest::Journal;

// Counts world steps and fixed steps with their lengths; can act inside a step.
struct StepLog {
    std::vector<int> steps;
    std::vector<int> fixedSteps;
    std::function<void()> onStep;
};

// Takes the BulletSystem slot and answers to its name, so the world's ordinary update reaches the
// log without any real bullets. The recorded number is the step length in whole milliseconds.
class CountingSystem final : public ZanGame::IUpdateSystem {
public:
    explicit CountingSystem(StepLog* log) : log_(log) {}
    void Update(ZanGame::EntityWorld&, int ms) override {
        log_->steps.push_back(ms);
        // The step is logged before the callback runs, so a callback that ends the run still
        // leaves its own step in the count.
        if (log_->onStep) log_->onStep();
    }
    std::string_view name() const override { return "BulletSystem"; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather>) override {}
    void UnInit() override {}

private:
    // Borrowed, not owned: it points at the fixture's StepLog, which has to outlive any world that
    // holds this system.
    StepLog* log_;
};

// The counterpart for the fixed update, placed in the CameraSystem slot. It writes to its own list
// because fixed steps follow the engine's step and not the host's fixedTime.
class CountingFixedSystem final : public ZanGame::IFixedUpdateSystem {
public:
    explicit CountingFixedSystem(StepLog* log) : log_(log) {}
    void FixedUpdate(ZanGame::EntityWorld&, int ms) override { log_->fixedSteps.push_back(ms); }
    std::string_view name() const override { return "CameraSystem"; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather>) override {}
    void UnInit() override {}

private:
    StepLog* log_;
};

class GameplayServiceTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        entitytest::AddLevel(1, 7, "sky_1005");
        entitytest::InstallRecordingHud();
        // Makers and fakes must be in place before a test calls StartRun, because the world is
        // built there. Each call makes a new system, but they all write to the one log, so counts
        // carry over from run to run unless a test clears them.
        WorldParts::SetSystemMaker(SystemSlot::BulletSystem, [this] { return std::make_shared<CountingSystem>(&steps); });
        WorldParts::SetSystemMaker(SystemSlot::CameraSystem,
                                   [this] { return std::make_shared<CountingFixedSystem>(&steps); });
        entitytest::PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal);
        entitytest::PlaceFake<UtilitySlot::CharacterUtility, entitytest::FakeCharacter>(&journal);
        entitytest::PlaceFake<UtilitySlot::MapRoadUtility, entitytest::FakeMapRoad>(&journal);
        entitytest::PlaceFake<UtilitySlot::StatusUtility, entitytest::FakeStatus>(&journal);
        engine::SceneObject* app = engine::SceneObject::Create("App");
        app->AddComponent<entitytest::ServiceTicker>();
        host = GameplayService::Instance();
        Frames(1);  // the ticker has started: it gets every callback of later frames
    }

    // The defaults match the level that SetUp registers: level 1 with road 7 and sky_1005.
    // Character 3 is the number the journal checks look for. The HUD template is added before
    // Start so that the run finds one to show.
    void StartRun(int levelId = 1, bool effectRoad = false) {
        entitytest::AddHudTemplate();
        ZanGame::GameplayDataInfo data;
        data.levelId = levelId;
        data.characterId = 3;
        data.isEffectRoad = effectRoad;
        host->Start(data);
    }

    engine::LogCapture quiet;  // the resource loader reports the records a test level lacks
    GameplayService* host = nullptr;
    StepLog steps;
    Journal journal;
};

// The accumulated time must exceed the step before anything runs, but then all whole steps in it
// run. With a step of 1/32 s, one frame of 1/32 s gives none, and the second brings the total to
// 2/32 s and gives two. Frames of 1/64 s pass the step on the third frame, run one step and keep
// 1/64 s, so the fifth frame is the next to pass it.
TEST_F(GameplayServiceTest, WorldStepsRunForEveryWholeStepStrictlyExceeded) {
    struct Case {
        const char* what;
        float fixedTime;
        std::vector<double> deltas;
        int steps;        // world steps after all frames
        int stepMs;       // the length of each
    };
    // Most lengths are powers of two, which floats hold exactly, so the cases where time equals
    // the step are true ties. Step lengths lose their fraction: 31.25 ms is passed on as 31 and
    // 62.5 ms as 62.
    const Case cases[] = {
        {"a frame exactly one step long waits", 0.03125f, {0.03125}, 0, 31},
        {"the next frame then runs two", 0.03125f, {0.03125, 0.03125}, 2, 31},
        {"1/64 s frames: steps on the third and fifth frame", 0.03125f, {1 / 64.0, 1 / 64.0, 1 / 64.0, 1 / 64.0, 1 / 64.0}, 2, 31},
        {"a long frame runs several", 0.03125f, {0.125}, 4, 31},
        {"a 45 ms frame runs two 20 ms steps", 0.02f, {0.045}, 2, 20},
        {"a longer step halves the steps", 0.0625f, {0.125, 0.125}, 4, 62},
        {"at the default step the same frames run twice as many", 0.03125f, {0.125, 0.125}, 8, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log belongs to the fixture and survives End, so it is emptied by hand. The host's
        // own counters are expected to start from zero with each run.
        steps.steps.clear();
        host->fixedTime = c.fixedTime;
        StartRun();
        ASSERT_TRUE(host->inited);
        for (double d : c.deltas) engine::Engine::Current().Frame(d);
        EXPECT_EQ(static_cast<int>(steps.steps.size()), c.steps);
        for (int ms : steps.steps) EXPECT_EQ(ms, c.stepMs);
        // frameId counts world steps, not engine frames, and frameTime adds up the shortened
        // lengths: two steps of 31.25 ms give 62, not 62.5.
        EXPECT_EQ(host->frameId, c.steps);
        EXPECT_EQ(host->frameTime, c.steps * c.stepMs);
        host->End();
    }
}

// With the default step of 0.02 s, two steps use 0.04 s of the 0.045 s frame and 0.005 s waits for
// the next one. The comparison allows a small error because these decimals have no exact float
// form.
TEST_F(GameplayServiceTest, ALongFrameKeepsTheRemainder) {
    StartRun();
    engine::Engine::Current().Frame(0.045);
    EXPECT_EQ(steps.steps.size(), 2u);
    EXPECT_NEAR(host->accumulativeTime, 0.005f, 1e-6f);
    EXPECT_FALSE(steps.fixedSteps.empty());
    for (int ms : steps.fixedSteps) EXPECT_EQ(ms, 20) << "fixed steps follow the engine's fixed step";
}

TEST_F(GameplayServiceTest, PausedHostsRunNoStepOfAnyKindAndDoNotAccumulate) {
    StartRun();
    Frames(4);
    const size_t before = steps.steps.size();
    const size_t fixedBefore = steps.fixedSteps.size();
    host->paused = true;
    // Compared for exact equality after twenty frames, so a pause must leave the accumulator
    // alone. If it kept growing, the host would run a burst of steps on resuming.
    const float accumulated = host->accumulativeTime;
    Frames(20);
    EXPECT_EQ(steps.steps.size(), before);
    EXPECT_EQ(steps.fixedSteps.size(), fixedBefore);
    EXPECT_EQ(host->accumulativeTime, accumulated);
    host->paused = false;
    // Four frames of 1/64 s make 62.5 ms, well over one 20 ms step, so stepping has to show again
    // here.
    Frames(4);
    EXPECT_GT(steps.steps.size(), before);
}

TEST_F(GameplayServiceTest, StopGameplayStandsTheWorldStillButFrameUpdateStillSteps) {
    StartRun();
    host->StopGameplay();
    // Ten frames are about 156 ms, enough for seven steps if the world were not stopped. The
    // direct FrameUpdate call below does not go through that stop and passes its 20 ms straight
    // on.
    Frames(10);
    EXPECT_TRUE(steps.steps.empty());
    host->FrameUpdate(20);
    EXPECT_EQ(steps.steps, std::vector<int>{20});
}

TEST_F(GameplayServiceTest, StartBuildsTheRunAndASecondStartChangesNothing) {
    ZanGame::GameLoadingService::Instance();  // a loading screen is there
    StartRun();
    EXPECT_TRUE(host->inited);
    EXPECT_TRUE(host->started);
    ASSERT_TRUE(host->world);
    ASSERT_TRUE(host->mapInfo);
    EXPECT_EQ(host->mapInfo->id, 1);
    ASSERT_TRUE(host->mapRoadInfo);
    EXPECT_EQ(host->mapRoadInfo->id, 7);
    ASSERT_TRUE(host->combatProxy);
    EXPECT_NE(dynamic_cast<ZanGame::LoggingCombatProxy*>(host->combatProxy.get()), nullptr)
        << "without scripts a logging stand-in takes the proxy's place";
    ASSERT_NE(host->hudObject(), nullptr);
    ASSERT_NE(entitytest::Hud(), nullptr);
    EXPECT_EQ(entitytest::Hud()->Owner()->Name(), "UIView");
    EXPECT_EQ(journal.Count("CharacterUtility.StartSpawnCharacter(3)"), 1);
    EXPECT_EQ(journal.Count("MapRoadUtility.ShowSky(sky_1005)"), 1);
    EXPECT_EQ(journal.Count("MapRoadUtility.StartSpawnMapRoad(7)"), 1);
    auto game = host->utilitiesGather()->GameUtility();
    // The status is still Start at this point, because no frame has passed since the run was
    // built.
    EXPECT_EQ(game->currentGameStatus(), EGameStatus::Start);

    // Keeping the world pointer, the spawn count and the number of HUD messages shows that a
    // second start neither rebuilds the world nor announces anything again.
    const auto world = host->world;
    const auto heard = entitytest::Hud()->heard.size();
    StartRun();
    EXPECT_EQ(host->world, world);
    EXPECT_EQ(journal.Count("CharacterUtility.StartSpawnCharacter(3)"), 1);
    EXPECT_EQ(entitytest::Hud()->heard.size(), heard);
}

TEST_F(GameplayServiceTest, AnUnknownLevelIsRefusedBeforeAnythingIsBuilt) {
    engine::LogCapture log;
    // SetUp registers level 1 only, so 99 has no record. StartRun has still added the HUD
    // template, which is why one free HUD is expected in the pool.
    StartRun(99);
    EXPECT_TRUE(log.Contains("Can not find MapInfo id : 99", engine::LogLevel::Error));
    EXPECT_FALSE(host->inited);
    EXPECT_FALSE(host->world);
    EXPECT_FALSE(host->combatProxy);
    EXPECT_EQ(host->hudObject(), nullptr);
    EXPECT_EQ(ZanGame::SceneObjectPoolService::Instance()->FreeCount(entitytest::kHudPath), 1u) << "the HUD stays pooled";
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(GameplayServiceTest, EndTearsTheRunDownAndKeepsTheScriptSwitches) {
    StartRun();
    Frames(5);
    // The switches get values other than their defaults, so that keeping them can be told apart
    // from resetting them. The time scale is disturbed as well, to make its reset visible.
    host->fixedTime = 0.04f;
    host->paused = true;
    ZanGame::TimeService::Instance()->Pause(0.2f, 0.0f);
    // A weak pointer does not keep the world alive, so its expiry proves that the last owner let
    // go.
    std::weak_ptr<ZanGame::EntityWorld> world = host->world;
    // Empties the journal so that the UnInit count covers End alone.
    journal.Take();
    host->End();
    EXPECT_FALSE(host->inited);
    EXPECT_FALSE(host->started);
    EXPECT_TRUE(world.expired()) << "the world is shut down and dropped";
    EXPECT_EQ(journal.Count("CameraUtility.UnInit"), 1);
    EXPECT_FALSE(ZanGame::EntityFactory::HasInstance());
    EXPECT_FALSE(ZanGame::SceneObjectPoolService::HasInstance());
    EXPECT_FALSE(host->combatProxy);
    EXPECT_FALSE(host->mapInfo);
    EXPECT_TRUE(host->mapRoadInfo) << "the road record is kept";
    EXPECT_EQ(ZanGame::CombatLinks::HudView(), nullptr);
    EXPECT_EQ(ZanGame::TimeService::Instance()->TargetTimeScale(), 1.0f) << "the time scale is reset";
    EXPECT_EQ(host->fixedTime, 0.04f);
    EXPECT_TRUE(host->paused);
    host->End();  // without a run: nothing breaks
    EXPECT_FALSE(host->inited);
}

TEST_F(GameplayServiceTest, AnEndAskedForDuringAStepTakesEffectWhenTheStepReturns) {
    StartRun();
    std::weak_ptr<ZanGame::EntityWorld> world = host->world;
    steps.onStep = [&] {
        host->End();
        EXPECT_TRUE(host->inited) << "still stepping";
        EXPECT_FALSE(world.expired());
    };
    // A frame of 0.1 s holds several 20 ms steps, so a count of one shows that the loop stops
    // early. Tearing down inside the callback would destroy the world while its own system is
    // still running.
    engine::Engine::Current().Frame(0.1);
    EXPECT_EQ(steps.steps.size(), 1u) << "no further step after the end was asked for";
    EXPECT_FALSE(host->inited);
    EXPECT_TRUE(world.expired());
    // Without this, the first step of the next run would ask for an end again.
    steps.onStep = nullptr;
    StartRun();
    EXPECT_TRUE(host->inited) << "a new run starts normally afterwards";
}

TEST_F(GameplayServiceTest, TheOpeningSwitchesTheMainCameraBackOnAfterHalfASecond) {
    int gameStarts = 0;
    // Registered before the run starts, so the callback is waiting when the opening completes.
    ZanGame::GameLoadingService::Instance()->CombatLoadedGameStart([&] { ++gameStarts; });
    StartRun();
    EXPECT_EQ(journal.Count("CameraUtility.MainCameraOff"), 1);
    Frames(16);  // 0.25 s
    EXPECT_EQ(journal.Count("CameraUtility.MainCameraOn"), 0);
    EXPECT_EQ(gameStarts, 0);
    // Together 36 frames make 0.5625 s, just past the half second. The counts of exactly one show
    // that the opening fires once and is not repeated on later frames.
    Frames(20);
    EXPECT_EQ(journal.Count("CameraUtility.MainCameraOn"), 1);
    EXPECT_EQ(journal.Count("StatusUtility.UpdateCharacterHp"), 1);
    EXPECT_EQ(gameStarts, 1);
}

TEST_F(GameplayServiceTest, TheOpeningOfAnEndedRunDoesNothing) {
    int gameStarts = 0;
    ZanGame::GameLoadingService::Instance()->CombatLoadedGameStart([&] { ++gameStarts; });
    StartRun();
    // The first run ends after 0.125 s, with its opening still due. The 60 frames that follow last
    // almost a second, long enough for both openings, so a leftover one would raise the counts to
    // two.
    Frames(8);
    host->End();
    StartRun();  // the next run's own opening is the only one that acts
    Frames(60);
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(journal.Count("StatusUtility.UpdateCharacterHp"), 1);
}

// Step lengths are passed on in whole milliseconds, so anything shorter would become a step of 0
// ms. NaN has its own check because it compares false with every number and slips past a plain
// "less than" test. A refused value leaves the old step in place and logs one error.
TEST_F(GameplayServiceTest, AFixedTimeBelowAMillisecondIsRefused) {
    engine::LogCapture log;
    EXPECT_FALSE(host->SetFixedTime(0.0f));
    EXPECT_FALSE(host->SetFixedTime(0.0005f));
    EXPECT_FALSE(host->SetFixedTime(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(host->fixedTime, 0.02f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(host->SetFixedTime(0.04f));
    EXPECT_EQ(host->fixedTime, 0.04f);
}

}  // namespace
