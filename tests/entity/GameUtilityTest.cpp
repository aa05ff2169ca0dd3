// The game status: transitions with their refusals, the entry delay, game over, revive,
// and the time scale with the player's sound switches.

#include "entity/GameUtility.h"

#include <filesystem>

#include "EntityTestSupport.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "entity/EntityWorld.h"
#include "entity/GameSystem.h"
#include "entity/StatusComponent.h"

namespace {

using ZanGame::EGameResult;
using ZanGame::EGameStatus;
using ZanGame::GameUtility;
using ZanGame::UtilitySlot;
using entitytest::Journal;

// Drives the game utility inside a real world whose neighbouring utilities are fakes. The fakes
// log their calls to the journal, and the HUD records each status it is told together with the
// result. SetUp places the fakes but builds no world: each test calls MakeWorld itself, after it
// has changed the tuning, the level or a slot, because these have to be in place when the world is
// built. The tests then call the utility directly or step the world, and compare its status with
// what the journal and the HUD received.
class GameUtilityTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        entitytest::InstallRecordingHud();
        hudObject = engine::SceneObject::Create("UIView");
        // The HUD has to be bound before a world is built, since the game utility reports UnStart
        // while it is being constructed.
        ZanGame::CombatLinks::BindHud(hudObject);
        entitytest::PlaceFake<UtilitySlot::BehaviorUtility, entitytest::FakeBehavior>(&journal);
        // The extra pointer gives the test access to the fake, so its flags can be set once the
        // world has made it.
        entitytest::PlaceFake<UtilitySlot::ShootMomentUtility, entitytest::FakeShootMoment>(&journal, &shootMoment);
        entitytest::PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal, &camera);
        entitytest::PlaceFake<UtilitySlot::StatusUtility, entitytest::FakeStatus>(&journal);
        entitytest::PlaceFake<UtilitySlot::AttributeUtility, entitytest::FakeAttribute>(&journal, &attributes);
        entitytest::Tuning();
    }
    void TearDown() override {
        // A test may end without a world. Where there is one, it is shut down while the fixture's
        // HUD and journal still exist, since the fakes write to them.
        if (world) world->Shutdown();
        world.reset();
        // Takes away the device services that the time fixture installs, as that fixture has no
        // TearDown of its own.
        engine::DeviceServices::Install(nullptr);
        EntityTest::TearDown();
    }
    void MakeWorld() {
        world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        // The cast is unchecked, so the game slot must hold a GameUtility.
        game = std::static_pointer_cast<GameUtility>(world->utilitiesGather()->GameUtility());
        // Drops what the fakes logged during Init, so a test sees the calls it caused itself.
        journal.Take();
    }
    static ZanGame::GameplayService* Host() { return ZanGame::GameplayService::Instance(); }
    std::vector<std::pair<EGameStatus, EGameResult>> Heard() { return entitytest::Hud()->heard; }
    // World steps of `ms` until the status leaves Start (at most `limit`); the count.
    int StepsUntilInGame(int ms, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            world->Update(ms);
            if (game->currentGameStatus() != EGameStatus::Start) return i;
        }
        return -1;
    }

    engine::SceneObject* hudObject = nullptr;
    std::shared_ptr<ZanGame::EntityWorld> world;
    std::shared_ptr<GameUtility> game;
    std::shared_ptr<entitytest::FakeShootMoment> shootMoment;
    std::shared_ptr<entitytest::FakeCamera> camera;
    std::shared_ptr<entitytest::FakeAttribute> attributes;
    Journal journal;
};

TEST_F(GameUtilityTest, ConstructionTellsTheHudUnStart) {
    MakeWorld();
    EXPECT_EQ(game->currentGameStatus(), EGameStatus::UnStart);
    EXPECT_EQ(game->currentGameResult(), EGameResult::Normal);
    EXPECT_EQ(Heard(), (std::vector<std::pair<EGameStatus, EGameResult>>{{EGameStatus::UnStart, EGameResult::Normal}}));
}

TEST_F(GameUtilityTest, TransitionsAndTheirRefusals) {
    enum class Op { Start, InGame, Win, Lose, Revive, UnStart };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        EGameStatus status;
        EGameResult result;
        int notices;  // HUD notices after construction
        std::vector<std::string> calls;
    };
    // A refused or repeated request gives no notice and no call. The revive case has four notices
    // (Start, InGame, GameOver, InGame), and its behaviours start again before the character is
    // revived. The last case goes back to UnStart but keeps the result Lose, since that change
    // does not reset it.
    const Case cases[] = {
        {"start then in game", {Op::Start, Op::InGame}, EGameStatus::InGame, EGameResult::Normal, 2,
         {"BehaviorUtility.StartAllBehavior"}},
        {"a repeated status does nothing", {Op::Start, Op::Start, Op::InGame, Op::InGame}, EGameStatus::InGame,
         EGameResult::Normal, 2, {"BehaviorUtility.StartAllBehavior"}},
        {"a win", {Op::Start, Op::InGame, Op::Win}, EGameStatus::GameOver, EGameResult::Win, 3,
         {"BehaviorUtility.StartAllBehavior", "BehaviorUtility.StopAllBehavior"}},
        {"start and in game are refused after game over", {Op::Start, Op::InGame, Op::Lose, Op::Start, Op::InGame},
         EGameStatus::GameOver, EGameResult::Lose, 3,
         {"BehaviorUtility.StartAllBehavior", "BehaviorUtility.StopAllBehavior"}},
        {"a revive continues the run", {Op::Start, Op::InGame, Op::Lose, Op::Revive}, EGameStatus::InGame,
         EGameResult::Normal, 4,
         {"BehaviorUtility.StartAllBehavior", "BehaviorUtility.StopAllBehavior", "BehaviorUtility.StartAllBehavior",
          "StatusUtility.CharacterRevive"}},
        {"unstart is not refused after game over", {Op::Lose, Op::UnStart}, EGameStatus::UnStart, EGameResult::Lose, 2,
         {"BehaviorUtility.StopAllBehavior"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old world goes first and the HUD's list is cleared next, so the first entry left is
        // the new world's construction notice. That is the one taken off when the notices are
        // counted below.
        if (world) world->Shutdown();
        entitytest::Hud()->heard.clear();
        MakeWorld();
        for (Op op : c.ops) {
            switch (op) {
                case Op::Start: game->SetGameStatus(EGameStatus::Start); break;
                case Op::InGame: game->SetGameStatus(EGameStatus::InGame); break;
                case Op::Win: game->GameOverWin(); break;
                case Op::Lose: game->GameOverLose(); break;
                case Op::Revive: game->CharacterRevive(); break;
                case Op::UnStart: game->SetGameStatus(EGameStatus::UnStart); break;
            }
        }
        EXPECT_EQ(game->currentGameStatus(), c.status);
        EXPECT_EQ(game->currentGameResult(), c.result);
        EXPECT_EQ(static_cast<int>(Heard().size()) - 1, c.notices);
        EXPECT_EQ(Heard().back(), std::make_pair(c.status, c.result)) << "the HUD hears each status with the result";
        EXPECT_EQ(journal.Take(), c.calls);
    }
}

TEST_F(GameUtilityTest, GameOverWithABossSlowsTheMonstersInstead) {
    MakeWorld();
    // Set after MakeWorld, because the fake does not exist before it. With a boss present,
    // SlowAllBehavior takes the place of StopAllBehavior.
    shootMoment->boss = true;
    game->GameOverLose();
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"BehaviorUtility.SlowAllBehavior"});
}

TEST_F(GameUtilityTest, TheEntryDelayRunsOutOnTheStepThatReachesIt) {
    struct Case {
        int delayInGame;
        int stepMs;
    };
    // Delays of 0 and -5 still take one step, because the time is subtracted before it is tested.
    // With 100 ms and steps of 33 ms, three steps leave about 1 ms, so the fourth one enters the
    // game.
    for (const Case& c : {Case{1500, 20}, Case{0, 20}, Case{-5, 20}, Case{100, 33}}) {
        SCOPED_TRACE(c.delayInGame);
        if (world) world->Shutdown();
        entitytest::Tuning(c.delayInGame);
        MakeWorld();
        game->SetGameStatus(EGameStatus::Start);
        // The expectation in the same single-precision arithmetic as the delay.
        float left = static_cast<float>(c.delayInGame) * 0.001f;
        int expected = 0;
        // The count is worked out with the same float subtractions rather than by division: 1500 /
        // 20 is 75 on paper, but rounding can leave a tiny rest that costs one more step.
        do {
            left -= static_cast<float>(c.stepMs) * 0.001f;
            ++expected;
        } while (left > 0.0f);
        EXPECT_EQ(StepsUntilInGame(c.stepMs), expected);
        EXPECT_EQ(game->currentGameStatus(), EGameStatus::InGame);
        EXPECT_EQ(journal.Count("CameraUtility.StartInGameCamera"), 1);
        // One more step after the entry, to show that the spent delay does not start the camera
        // again.
        world->Update(c.stepMs);
        EXPECT_EQ(journal.Count("CameraUtility.StartInGameCamera"), 1) << "the entry fires once";
        journal.Take();
    }
}

TEST_F(GameUtilityTest, OnAnEffectRoadTheEntryAnimationDecidesWhenTheRunGoesInGame) {
    // The level and the road flag are set before the world exists, so the run starts on an effect
    // road.
    entitytest::AddLevel(1);
    Host()->isEffectRoad = true;
    MakeWorld();
    game->SetGameStatus(EGameStatus::Start);
    // Five steps must start the entry camera once, not once a step, and the passing of time alone
    // must not move the status on.
    for (int i = 0; i < 5; ++i) world->Update(20);
    EXPECT_EQ(journal.Count("CameraUtility.StartEntryCamera"), 1);
    EXPECT_EQ(game->currentGameStatus(), EGameStatus::Start) << "until the entry animation ends";
}

TEST_F(GameUtilityTest, WithoutACameraUtilityTheRunGoesInGameAtOnce) {
    // Takes out the fake that SetUp placed, before the world is built, so the camera slot stays
    // empty and the fixture's camera pointer stays null.
    ZanGame::WorldParts::ClearUtility(UtilitySlot::CameraUtility);
    MakeWorld();
    game->SetGameStatus(EGameStatus::Start);
    world->Update(20);
    EXPECT_EQ(game->currentGameStatus(), EGameStatus::InGame);
}

TEST_F(GameUtilityTest, CheckGameOverLooksAtEveryFighterOfTheRiderTeam) {
    struct Case {
        const char* what;
        std::vector<float> hps;
        bool shootMoment;
        EGameStatus status;
        std::vector<std::string> calls;
    };
    // An empty team counts as all dead, since no living fighter is found. In a shoot moment the
    // end is handed over as DelayGameOver(3) and the status stays InGame for now.
    const Case cases[] = {
        {"one fighter alive", {0.0f, 5.0f}, false, EGameStatus::InGame, {}},
        {"all dead on the road", {0.0f, 0.0f}, false, EGameStatus::GameOver, {"BehaviorUtility.StopAllBehavior"}},
        {"an empty team", {}, false, EGameStatus::GameOver, {"BehaviorUtility.StopAllBehavior"}},
        {"all dead in a shoot moment", {0.0f}, true, EGameStatus::InGame, {"ShootMomentUtility.DelayGameOver(3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (world) world->Shutdown();
        MakeWorld();
        game->SetGameStatus(EGameStatus::Start);
        game->SetGameStatus(EGameStatus::InGame);
        journal.Take();
        auto* host = Host();
        // The team gets one plain status component for each hp value. The hp itself comes from the
        // fake attribute utility, which also counts the reads.
        host->characterTeam.clear();
        attributes->hps = c.hps;
        attributes->reads = 0;
        for (size_t i = 0; i < c.hps.size(); ++i) host->characterTeam.push_back(std::make_shared<ZanGame::StatusComponent>());
        camera->shootMoment = c.shootMoment;
        game->CheckGameOver();
        EXPECT_EQ(game->currentGameStatus(), c.status);
        if (c.status == EGameStatus::GameOver) {
            EXPECT_EQ(game->currentGameResult(), EGameResult::Lose);
        }
        EXPECT_EQ(journal.Take(), c.calls);
        // The living fighter stands last in its case, so the number of reads equals the team size
        // in each case, with 0 for the empty team.
        EXPECT_EQ(attributes->reads, c.hps.size()) << "every fighter is looked at until a living one";
        // The service outlives the world, so the team is emptied before the next case and before
        // the test ends.
        host->characterTeam.clear();
    }
}

class GameUtilityTimeTest : public GameUtilityTest {
protected:
    // Adds device services, whose preferences hold the sound switches, and records the volumes
    // sent to music and voice. The services are installed and the setters bound before the world
    // is built.
    void SetUp() override {
        GameUtilityTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test has a folder under its own name and empties it first, so a switch saved by an
        // earlier run or another test cannot change the result.
        folder = std::filesystem::path(ZAN_BINARY_DIR) / "test-scratch" / "entity" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::DeviceSettings settings;
        settings.Set("paths.data", folder.string());
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
        ZanGame::CombatLinks::SetVolumeSetters([this](float v) { music.push_back(v); },
                                               [this](float v) { voice.push_back(v); });
        MakeWorld();
        time = ZanGame::TimeService::Instance();
    }
    std::filesystem::path folder;
    std::vector<float> music;
    std::vector<float> voice;
    ZanGame::TimeService* time = nullptr;
};

TEST_F(GameUtilityTimeTest, SetTimeScaleRecoversAtOneAndPausesOtherwise) {
    game->SetTimeScale(0.2f, 0.3f);
    EXPECT_EQ(time->TargetTimeScale(), 0.2f);
    EXPECT_EQ(time->PauseTimeScale(), 0.2f);
    // A scale of 1 means recover, and the volume argument is then ignored: 0.3 is passed, but both
    // channels are set to 1.0.
    game->SetTimeScale(1.0f, 0.3f);
    EXPECT_EQ(time->TargetTimeScale(), 1.0f);
    EXPECT_EQ(time->PauseTimeScale(), 1.0f);
    EXPECT_EQ(music, (std::vector<float>{0.3f, 1.0f}));
    EXPECT_EQ(voice, (std::vector<float>{0.3f, 1.0f}));
}

TEST_F(GameUtilityTimeTest, ForbiddingPauseEndsAPauseAndDropsLaterRequests) {
    game->GamePause();
    EXPECT_EQ(time->TargetTimeScale(), 0.2f);
    // Turning the ban on also ends the pause already running, so the scale goes from 0.2 back to
    // 1.
    game->SetisForbidPasue(true);
    EXPECT_EQ(time->TargetTimeScale(), 1.0f);
    game->GamePause();
    game->GameCompleteStop();
    EXPECT_EQ(time->TargetTimeScale(), 1.0f) << "dropped, not queued";
    game->SetisForbidPasue(false);
    // Lifting the ban does not bring the dropped requests back. This new one takes effect and
    // stops time completely.
    game->GameCompleteStop();
    EXPECT_EQ(time->TargetTimeScale(), 0.0f);
}

TEST_F(GameUtilityTimeTest, AMutedSwitchKeepsItsVolume) {
    // A stored 1 switches the music off. Pause and recovery then leave its volume alone, while
    // voice, whose switch is untouched, still gets 0.3 and then 1.0.
    engine::DeviceServices::Current()->Prefs().SetInt("MusicKey", 1);
    game->GamePause();
    game->GameRecover();
    EXPECT_TRUE(music.empty());
    EXPECT_EQ(voice, (std::vector<float>{0.3f, 1.0f}));
}

}  // namespace
