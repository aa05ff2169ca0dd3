// A combat run driven from Lua: the scripts start it with GameplayService, the virtual
// clock steps it, the scripts pause, resume, revive and end it, and the sample combat
// proxy module records what the run reported.

#include <memory>

#include "EntityTestSupport.h"
#include "config/ITextAssetSource.h"
#include "engine/lua/LuaVm.h"
#include "entity/EntityLuaExports.h"
#include "entity/EntityWorld.h"
#include "entity/SettlementData.h"
#include "scripting/LuaExports.h"

namespace {

using ZanGame::EGameResult;
using ZanGame::EGameStatus;
using ZanGame::GameplayService;
using ZanGame::UtilitySlot;
using entitytest::Journal;

// A world part that reports a counter to the combat proxy on every step, as the run's
// counters do.
class ReportingSystem final : public ZanGame::IUpdateSystem {
public:
    // Borrows the fixture's counter, which must outlive the world that holds this system.
    explicit ReportingSystem(int* steps) : steps_(steps) {}
    void Update(ZanGame::EntityWorld&, int) override {
        // Counted before reporting, so the last value the proxy receives equals the number of
        // steps run. The tests compare the two directly.
        ++*steps_;
        GameplayService* host = GameplayService::Instance();
        if (host->combatProxy) host->combatProxy->onUpdateCurrency(*steps_);
    }
    std::string_view name() const override { return "ObjectsSystem"; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather>) override {}
    void UnInit() override {}

private:
    int* steps_;
};

// Runs real combat scripts against a world whose camera, behavior and status utilities are fakes
// and whose objects system is the step counter above. The replacements are put in place before a
// test calls Start, so the run is built from them.
class CombatRunLuaTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        // Matches the levelId of 1 that the tests put into their start data.
        entitytest::AddLevel(1);
        entitytest::Tuning(0);
        entitytest::InstallRecordingHud();
        entitytest::PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal);
        entitytest::PlaceFake<UtilitySlot::BehaviorUtility, entitytest::FakeBehavior>(&journal);
        entitytest::PlaceFake<UtilitySlot::StatusUtility, entitytest::FakeStatus>(&journal);
        ZanGame::WorldParts::SetSystemMaker(ZanGame::SystemSlot::ObjectsSystem,
                                            [this] { return std::make_shared<ReportingSystem>(&steps); });
        // The HUD hands the settlement to the scripts at game over.
        settlement = [](EGameStatus status, EGameResult result) {
            // Later statuses such as a revive also arrive here, so anything but game over is
            // ignored and one lost run gives one settlement.
            if (status != EGameStatus::GameOver) return;
            auto data = std::make_shared<ZanGame::SettlementData>();
            data->code = 1;
            data->result = result;
            data->goldCount = 12;
            data->monsterDeadCount = 3;
            GameplayService::Instance()->combatProxy->onSettlementResult(data);
        };

        // The sample content pack's scripts, read from the source tree.
        scripts = std::make_shared<ZanGame::FolderTextAssetSource>(std::string(ZAN_SOURCE_DIR) +
                                                                   "/content/Assets/BundleResources");
        engine::LuaVm::Options options;
        // The loader reads through the fixture's scripts member whenever a script asks for a
        // module, so that source has to stay alive as long as the VM.
        options.scripts = [this](const std::string& path) { return scripts->LoadText(path); };
        vm = std::make_unique<engine::LuaVm>(std::move(options));
        // Registration comes first, since InstallAll puts the registered exports into the VM and
        // the chunks rely on names such as GameplayService.
        ZanGame::RegisterEntityLuaExports();
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(*vm));
        // A function rather than a plain pointer, so the service asks for the VM when it needs it.
        // It must be cleared before the VM is destroyed.
        GameplayService::SetScriptVmSource([this] { return vm.get(); });

        engine::SceneObject* app = engine::SceneObject::Create("App");
        app->AddComponent<entitytest::ServiceTicker>();
        Frames(1);
        entitytest::AddHudTemplate();
    }
    void TearDown() override {
        // The run ends while the VM still exists, because its proxy can be a Lua module. This is
        // also reached after a script has already ended the run, so a second End must do no harm.
        GameplayService::Instance()->End();
        GameplayService::SetScriptVmSource(nullptr);
        if (vm) vm->Shutdown();
        vm.reset();
        EntityTest::TearDown();
    }
    // Returns the first result of the chunk, or a default value when it returns nothing, so
    // statements and queries can share one helper.
    engine::LuaValue Lua(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }
    // Keeps the statuses in the order the HUD heard them and drops the results. A HUD must exist,
    // so call it after Start.
    std::vector<EGameStatus> Statuses() const {
        std::vector<EGameStatus> out;
        for (const auto& [status, result] : entitytest::Hud()->heard) out.push_back(status);
        return out;
    }

    std::shared_ptr<ZanGame::FolderTextAssetSource> scripts;
    std::unique_ptr<engine::LuaVm> vm;
    std::function<void(EGameStatus, EGameResult)> settlement;
    Journal journal;
    int steps = 0;
};

TEST_F(CombatRunLuaTest, ScriptsStartStepPauseResumeAndEndARun) {
    // The table run is left global on purpose, so later chunks can still reach the old world and
    // registry after the run has ended.
    Lua(R"(
        require("Client/Combat/CombatDataProxy").instance:Reset()
        local info = GameplayDataInfo.new()
        info.levelId = 1
        info.characterId = 2
        GameplayService.Instance:Start(info)
        run = { world = GameplayService.Instance.world, gather = GameplayService.Instance.utilitiesGather }
    )");
    GameplayService* host = GameplayService::Instance();
    ASSERT_TRUE(host->inited);
    ASSERT_NE(entitytest::Hud(), nullptr);
    // The handler can be attached only now, because the HUD appears with the run.
    entitytest::Hud()->onGame = settlement;
    EXPECT_TRUE(Lua("return GameplayService.Instance.combatProxy == CombatDataProxy.instance").AsBool())
        << "the module's instance is the run's proxy";

    Frames(128);  // 2 s of game time at 20 ms steps
    const std::int64_t frameId = Lua("return GameplayService.Instance.frameId").AsInteger();
    // The system is updated once per world step, so its counter and the service's frame number
    // must agree. About 100 steps fit into 2 s; the range below leaves room for one or two lost at
    // the start or to rounding.
    EXPECT_EQ(frameId, steps);
    EXPECT_GE(frameId, 98);
    EXPECT_LE(frameId, 100);
    EXPECT_EQ(Lua("return GameplayService.Instance.frameTime").AsInteger(), 20 * frameId);
    EXPECT_EQ(Lua("return GameplayService.Instance.utilitiesGather.GameUtility.currentGameStatus").AsInteger(),
              static_cast<int>(EGameStatus::InGame));

    Lua("GameplayService.Instance.paused = true");
    Frames(64);
    EXPECT_EQ(steps, frameId) << "no step while paused";
    Lua("GameplayService.Instance.paused = false");
    Frames(64);
    // 64 frames are one second, or about 50 steps. The looser bound allows for a few lost around
    // the resume.
    EXPECT_GT(steps, frameId + 45);

    host->utilitiesGather()->GameUtility()->GameOverLose();
    // The loss is set from C++ and the revive from Lua, so both sides act on the same run. The
    // status goes straight back to InGame without a second Start.
    Lua("GameplayService.Instance.utilitiesGather.GameUtility:CharacterRevive()");
    EXPECT_EQ(Statuses(), (std::vector<EGameStatus>{EGameStatus::UnStart, EGameStatus::Start, EGameStatus::InGame,
                                                    EGameStatus::GameOver, EGameStatus::InGame}));

    // What the proxy received.
    EXPECT_EQ(Lua("return CombatDataProxy.instance.calls.onUpdateCurrency").AsInteger(), steps);
    EXPECT_EQ(Lua("return CombatDataProxy.instance.counters.currency").AsInteger(), steps);
    EXPECT_EQ(Lua("return CombatDataProxy.instance.calls.onSettlementResult").AsInteger(), 1);
    EXPECT_EQ(Lua("return CombatDataProxy.instance.settlement.result == EGameResult.Lose").AsBool(), true);
    EXPECT_EQ(Lua("return CombatDataProxy.instance.settlement.goldCount").AsInteger(), 12);
    // The summary still says 0 although the settlement carried 3 dead monsters, so this figure is
    // not taken from the settlement.
    EXPECT_NE(Lua("return CombatDataProxy.instance:Summary()").AsString().find("killed=0"), std::string::npos);

    // A weak pointer, so the test itself does not keep the world alive. Its expiry also shows that
    // the reference held by the script's run table does not own the world.
    std::weak_ptr<ZanGame::EntityWorld> world = host->world;
    Lua("GameplayService.Instance:End()");
    EXPECT_FALSE(host->inited);
    EXPECT_TRUE(world.expired()) << "the world is torn down";
    EXPECT_EQ(journal.Count("CameraUtility.UnInit"), 1);
    EXPECT_FALSE(Lua("return GameplayService.Instance.world").AsBool(false)) << "no world: nil";
    // The extra parentheses cut the results of pcall down to its success flag. The fallback of
    // true makes the check fail if no boolean comes back.
    EXPECT_FALSE(Lua("return (pcall(function() return run.gather.GameUtility end))").AsBool(true))
        << "the run's registry reads as destroyed";
    EXPECT_FALSE(Lua("return (pcall(function() return run.world.inited end))").AsBool(true));
    EXPECT_TRUE(Lua("return GameplayService.Instance.combatProxy == nil").AsBool());
    // The counter is compared across further frames to show that the ticker, which is still
    // running, no longer steps anything.
    const int stepsAtEnd = steps;
    Frames(20);
    EXPECT_EQ(steps, stepsAtEnd);
}

TEST_F(CombatRunLuaTest, ScriptsWriteOnlyTheFourSwitchesAndAShortStepIsRefused) {
    engine::LogCapture log;
    Lua("GameplayService.Instance.fixedTime = 0");
    // The refused value leaves the previous step of 0.02 s in place and is reported as an error;
    // it does not raise one in the script. The 0.04 below is accepted.
    EXPECT_EQ(GameplayService::Instance()->fixedTime, 0.02f);
    EXPECT_TRUE(log.Contains("fixedTime", engine::LogLevel::Error));
    Lua("GameplayService.Instance.fixedTime = 0.04");
    EXPECT_EQ(GameplayService::Instance()->fixedTime, 0.04f);
    Lua("GameplayService.Instance.isEffectRoad = true; GameplayService.Instance.isSpawnComplete = true");
    EXPECT_TRUE(GameplayService::Instance()->isEffectRoad);
    EXPECT_TRUE(GameplayService::Instance()->isSpawnComplete);
    for (const char* member : {"started", "inited", "frameId", "frameTime", "world", "mainCharacter", "combatProxy",
                               "gameplayDataInfo", "characterTeam"}) {
        SCOPED_TRACE(member);
        // Assigning to one of these members raises a Lua error, unlike the refused step length.
        // pcall catches it, and its false flag is what the check expects.
        const std::string chunk = std::string("return (pcall(function() GameplayService.Instance.") + member + " = nil end))";
        EXPECT_FALSE(Lua(chunk).AsBool(true));
    }
}

TEST_F(CombatRunLuaTest, AProxyModuleWithoutAnInstanceLeavesTheLoggingStandIn) {
    // A proxy module (already loaded) whose instance is no table.
    Lua("package.loaded['Client/Combat/CombatDataProxy'] = true; CombatDataProxy = { instance = 5 }");
    engine::LogCapture log;
    ZanGame::GameplayDataInfo data;
    data.levelId = 1;
    GameplayService::Instance()->Start(data);
    EXPECT_TRUE(log.Contains("CombatDataProxy.instance", engine::LogLevel::Error));
    // The run still gets a proxy to call, so callers need no special case. Its calls end up as
    // warnings in the log.
    EXPECT_NE(dynamic_cast<ZanGame::LoggingCombatProxy*>(GameplayService::Instance()->combatProxy.get()), nullptr);
    GameplayService::Instance()->combatProxy->onUpdateBullet(3);
    EXPECT_TRUE(log.Contains("onUpdateBullet", engine::LogLevel::Warning));
}

}  // namespace
