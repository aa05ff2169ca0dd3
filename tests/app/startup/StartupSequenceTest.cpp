// The start-up sequence frame by frame on a small pack: the weighted progress of the five
// stages, the tables one per frame (a missing and a malformed one included), the default
// links and the tuning record, the Lua entry module and OnInit, the service stage with the
// first-run analytics node, and the quality level applied at the end.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "app/AppService.h"
#include "base/EventManager.h"
#include "base/GameServiceManager.h"
#include "base/TimeService.h"
#include "assets/ResourceManager.h"
#include "config/DataManager.h"
#include "config/Records.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "entity/GameplayService.h"

namespace {

using startuptest::Shown;
using startuptest::StartupTest;
using startuptest::Variant;
using ZanGame::App;
using ZanGame::ELoadMode;

// Filters by stage and keeps the recorded order, so neighbouring entries can be compared frame by
// frame.
std::vector<Shown> OfMode(const std::vector<Shown>& all, ELoadMode mode) {
    std::vector<Shown> out;
    for (const Shown& s : all) {
        if (s.mode == mode) out.push_back(s);
    }
    return out;
}

// Reads a Lua global by name. Without a Lua host or its environment it returns a default value
// instead of failing, so a test may ask at any moment; the shared pointer keeps the host alive
// during the read.
engine::LuaValue Global(const char* name) {
    std::shared_ptr<ZanGame::ScriptService> lua = ZanGame::ScriptService::Current();
    if (!lua || lua->Env() == nullptr) return {};
    return lua->Global().Get(engine::LuaValue(name));
}

TEST_F(StartupTest, TheProgressRisesThroughTheFiveStagesWithTheirWeights) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    ASSERT_TRUE(app->StartupFinished());

    // Bundles: (i + 1) / n x 0.4, one per frame.
    const size_t bundles = ZanGame::ResourceManager::Instance()->assetBundleNames().size();
    ASSERT_EQ(bundles, 2u) << "config.bundle and lua.bundle";
    const std::vector<Shown> b = OfMode(shown, ELoadMode::AssetBundle);
    ASSERT_EQ(b.size(), bundles);
    for (size_t i = 0; i < b.size(); ++i) {
        // With two bundles the values are 0.4 x 1 / 2 = 0.2 and 0.4 x 2 / 2 = 0.4.
        EXPECT_FLOAT_EQ(b[i].value, 0.4f * static_cast<float>(i + 1) / static_cast<float>(bundles));
        if (i > 0) { EXPECT_EQ(b[i].frame, b[i - 1].frame + 1) << "one bundle per frame"; }
    }

    // Tables: 0.4 + 0.3 x (i + 1) / 36, one per frame, the missing and malformed ones too.
    const std::vector<Shown> t = OfMode(shown, ELoadMode::Config);
    ASSERT_EQ(t.size(), 36u);
    EXPECT_GT(t.front().frame, b.back().frame);
    for (size_t i = 0; i < t.size(); ++i) {
        // The first table brings 0.4083, the 18th 0.55 and the last 0.7. The small tolerance
        // allows for a different order of float operations.
        EXPECT_NEAR(t[i].value, 0.4f + 0.3f * static_cast<float>(i + 1) / 36.0f, 1e-6f) << i;
        if (i > 0) { EXPECT_EQ(t[i].frame, t[i - 1].frame + 1) << "one table per frame"; }
    }
    EXPECT_FLOAT_EQ(t.back().value, 0.7f);

    // Scripts: the rest, by the frame's real time step, up to exactly 1.
    const std::vector<Shown> s = OfMode(shown, ELoadMode::LuaMain);
    // At 1/60 per frame the share needs 60 steps to fill. It is a lower bound because the rounding
    // of the summed steps may cost one frame more.
    ASSERT_GE(s.size(), 60u);
    EXPECT_GT(s.front().frame, t.back().frame);
    float progress = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // The expected value is summed step by step, like the real one, and clamped so that the
        // last step cannot pass 1. After 30 frames the share is 0.5 and the total 0.7 + 0.3 x 0.5
        // = 0.85.
        progress = std::min(1.0f, progress + 1.0f / 60.0f);
        EXPECT_NEAR(s[i].value, 0.7f + 0.3f * progress, 1e-5f) << i;
        if (i > 0) { EXPECT_EQ(s[i].frame, s[i - 1].frame + 1); }
    }
    EXPECT_FLOAT_EQ(s.back().value, 1.0f);
    EXPECT_FLOAT_EQ(app->totalProgress, 1.0f);

    // The boot screen shows the last value and stays until the scripts close it.
    ASSERT_TRUE(app->StartupView);
    EXPECT_EQ(app->StartupView->percentTxt()->GetText(), "100%");
    EXPECT_FLOAT_EQ(app->StartupView->scrollbar()->Size(), 1.0f);
    app->CloseStartupView();
    EXPECT_FALSE(app->StartupView);
    // No frame is stepped between closing and this check, so a removal put off to the end of the
    // frame would fail here.
    EXPECT_EQ(app->UIPanel->Owner()->ChildCount(), 0u) << "removed at once";
    app->CloseStartupView();  // nothing shown: nothing to do
}

TEST_F(StartupTest, QualityLowIsAppliedOnceTheScriptShareIsFull) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    const int high = engine::Quality::FindLevel("High");
    const int low = engine::Quality::FindLevel("Low");
    ASSERT_EQ(engine::Quality::Level(), high) << "the project's default preset";
    RunStartup(app);
    // The reporter stores the quality level along with each progress value, the final 1.0
    // included, so the switch to Low has to come after the last report.
    for (const Shown& s : shown) EXPECT_EQ(s.qualityLevel, high) << "not before the end";
    EXPECT_EQ(engine::Quality::Level(), low);
    // The 1080 x 1920 screen of the pack's settings, capped for Low.
    EXPECT_EQ(engine::Screen::Width(), 864);
    // Both sides shrink by the same factor, 864 / 1080 = 1536 / 1920 = 0.8, so the shape of the
    // screen is kept.
    EXPECT_EQ(engine::Screen::Height(), 1536);
}

TEST_F(StartupTest, TablesLoadOnePerFrameSkippingTheMissingAndTheMalformed) {
    engine::LogCapture log;
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    ASSERT_TRUE(app->StartupFinished()) << "a bad table does not stop start-up";
    // The two cases differ in severity: an absent file is a warning, a file that cannot be parsed
    // an error. Both leave an empty list.
    EXPECT_TRUE(log.Contains("Load Json data failed. name:Config/QuestionInfo.json.txt", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("Config/MapInfo.json.txt", engine::LogLevel::Error));

    ZanGame::DataManager* store = ZanGame::DataManager::Instance();
    EXPECT_TRUE(store->GetDataList<ZanGame::MapInfo>().empty());
    EXPECT_TRUE(store->GetDataList<ZanGame::QuestionInfo>().empty());
    EXPECT_EQ(store->GetDataList<ZanGame::CharacterInfo>().size(), 2u);

    // The tuning record and the default links, made in the frame after the last table.
    ASSERT_TRUE(ZanGame::GameConst::gameConstInfo);
    EXPECT_EQ(ZanGame::GameConst::gameConstInfo->id, 1);
    EXPECT_FLOAT_EQ(ZanGame::GameConst::gameConstInfo->pauseTimeScale, 0.25f);
    auto bike = store->GetData<ZanGame::CharacterInfo>(1);
    // The link goes through an id: character 1 has defaultInfoId 11, and record 11 of the default
    // table carries the prefab "bike_1". Character 2 names 99, which that table lacks, so its link
    // stays null.
    ASSERT_TRUE(bike && bike->defaultInfo);
    EXPECT_EQ(bike->defaultInfo->prefab, "bike_1");
    EXPECT_FALSE(store->GetData<ZanGame::CharacterInfo>(2)->defaultInfo) << "no default record of that id";
    auto gun = store->GetData<ZanGame::GunInfo>(2);
    // The same path for the other two kinds: gun 2 leads to default 21, role 1 to default 31.
    ASSERT_TRUE(gun && gun->defaultInfo);
    EXPECT_EQ(gun->defaultInfo->prefab, "gun_2");
    auto rider = store->GetData<ZanGame::RoleInfo>(1);
    ASSERT_TRUE(rider && rider->defaultInfo);
    EXPECT_EQ(rider->defaultInfo->prefab, "rider_1");

    // The game services were set up before the tables and tick from then on.
    ZanGame::GameServiceManager* services = ZanGame::GameServiceManager::Instance();
    EXPECT_TRUE(services->Inited());
    // The order of the list is checked as well as its length.
    ASSERT_EQ(services->GameServices().size(), 2u);
    EXPECT_EQ(services->GameServices()[0]->name(), "GameplayService");
    EXPECT_EQ(services->GameServices()[1]->name(), "TimeService");
    EXPECT_TRUE(ZanGame::AppService::Instance()->inited);
}

TEST_F(StartupTest, AMissingTuningRecordIsLoggedAndADefaultOneIsUsed) {
    engine::LogCapture log;
    App* app = StartApp(startuptest::Packed(Variant::NoTuning));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    EXPECT_TRUE(app->StartupFinished());
    EXPECT_TRUE(log.Contains("no tuning record", engine::LogLevel::Error));
    ASSERT_TRUE(ZanGame::GameConst::gameConstInfo) << "nobody reads a null tuning record";
    // The standard pack has 0.25 here, so 0 shows that the value comes from a default record and
    // not from a table.
    EXPECT_FLOAT_EQ(ZanGame::GameConst::gameConstInfo->pauseTimeScale, 0.0f);
}

TEST_F(StartupTest, TheEntryModuleRunsOnceAndOnInitIsRaisedOnceEvenWithAZeroStep) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    // The handler is added while the bundles are still loading, well before the main-script stage
    // raises OnInit.
    int inits = 0;
    app->OnInit.Add([&inits] { ++inits; });
    // Up to the end of the service stage: the login component is then enabled.
    for (int i = 0; i < 300 && !app->loginPlatform->Enabled(); ++i) E().Frame();
    ASSERT_TRUE(app->loginPlatform->Enabled());
    EXPECT_EQ(inits, 0);
    // The loop stops on the frame that enables the login, and at that point the entry module must
    // not have run.
    EXPECT_TRUE(Global("MainRuns").IsNil());

    // The first frame of the main-script stage, with no time passing.
    E().Frame(0.0);
    // A zero step leaves the script progress at 0, so the progress cannot tell whether the module
    // has already run. If start-up relied on it, the next frame would run the module again; the
    // counts after RunStartup rule that out.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(Global("MainRuns").AsInteger(), 1);
    // The module sets InitSeen to 0 and then adds its handler, so 1 proves the order: the module
    // runs first and OnInit is raised afterwards.
    EXPECT_EQ(Global("InitSeen").AsInteger(), 1) << "the script's own handler of OnInit";
    EXPECT_FLOAT_EQ(app->scriptProgressValue(), 0.0f);
    // Bundles and tables have given 0.4 + 0.3, and the script share is still 0.
    EXPECT_FLOAT_EQ(app->totalProgress, 0.7f);

    RunStartup(app);
    ASSERT_TRUE(app->StartupFinished());
    Frames(10);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(Global("MainRuns").AsInteger(), 1);
    EXPECT_EQ(Global("InitSeen").AsInteger(), 1);
    EXPECT_TRUE(Global("HasUICanvas").AsBool());
    EXPECT_EQ(Global("AppLevel").AsInteger(), 3) << "the scene's launch setting";
}

TEST_F(StartupTest, AScriptThatStopsTheGameDoesNotStopStartUp) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    // This handler runs at the start of the script stage and stops game time. The script share has
    // to advance by real time, or it would never fill and RunStartup would use up its 1000 frames.
    app->OnInit.Add([] { ZanGame::TimeService::Instance()->SetTargetTimeScale(0.0f, 0.0f); });
    const int frames = RunStartup(app, 1000);
    EXPECT_TRUE(app->StartupFinished()) << "after " << frames << " frames";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(engine::Quality::Level(), engine::Quality::FindLevel("Low"));
}

TEST_F(StartupTest, AnErrorInTheEntryModuleIsLoggedWithItsTracebackAndStartUpGoesOn) {
    engine::LogCapture log;
    App* app = StartApp(startuptest::Packed(Variant::BrokenMain));
    ASSERT_NE(app, nullptr);
    int inits = 0;
    app->OnInit.Add([&inits] { ++inits; });
    RunStartup(app);
    EXPECT_TRUE(app->StartupFinished());
    bool logged = false;
    // The lines are searched by hand because the message, the module name and the traceback must
    // stand in one and the same entry, which separate Contains calls would not prove.
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Error && line.text.find("the entry module broke") != std::string::npos) {
            logged = true;
            EXPECT_NE(line.text.find("\"Main\""), std::string::npos) << line.text;
            EXPECT_NE(line.text.find("traceback"), std::string::npos) << line.text;
        }
    }
    EXPECT_TRUE(logged);
    // OnInit is raised although the module failed, and the module is not tried again: it counts
    // its run before it breaks, so a retry would make MainRuns 2.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(Global("MainRuns").AsInteger(), 1);
    EXPECT_EQ(engine::Quality::Level(), engine::Quality::FindLevel("Low"));
}

TEST_F(StartupTest, TheServiceStageStartsEachManagerOnceAndEnablesTheLogin) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->loginPlatform);
    EXPECT_FALSE(app->loginPlatform->Enabled()) << "present but disabled in the scene";
    RunStartup(app);
    EXPECT_TRUE(app->loginPlatform->Enabled());

    using ZanGame::EventType;
    ZanGame::EventManager* bus = ZanGame::EventManager::Instance();
    // Handler counts stand in for starts: a manager that was started twice would register twice
    // and double its number.
    EXPECT_EQ(bus->InfoHandlerCount(EventType::Net_Disconnected), 1u) << "the network manager";
    EXPECT_EQ(bus->InfoHandlerCount(EventType::Analytics_Node), 2u) << "the router and the second listener";
    EXPECT_EQ(bus->InfoHandlerCount(EventType::Analytics_UserSet), 2u);
    EXPECT_EQ(bus->InfoHandlerCount(EventType::Analytics_TormickNode), 1u);
    EXPECT_EQ(bus->StringHandlerCount(EventType::Analytics_LuaNode), 1u) << "the Lua analytics bridge";
    // The login component is disabled in the scene, so its handler also shows that enabling it
    // took effect.
    EXPECT_EQ(bus->HandlerCount(EventType::LoginAuth), 1u) << "the login component";
}

TEST_F(StartupTest, TheFirstRunSendsDeviceActiveOnceAndTheRouterRecordsIt) {
    // One row per stored state of the analytics key: the preferences written before start-up and
    // the number of "device_active" events expected.
    struct Case {
        const char* name;
        std::map<std::string, int> prefs;
        int expectNodes;
    };
    // An absent key and a stored 0 both count as not yet reported; only a stored 1 keeps the event
    // from being sent.
    const Case cases[] = {
        {"unset", {}, 1},
        {"zero", {{std::string(ZanGame::GameConst::KEY_ANALYTICS_DEVICE), 0}}, 1},
        {"reported", {{std::string(ZanGame::GameConst::KEY_ANALYTICS_DEVICE), 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boot is used without StartApp because the counting handler must be on the event bus
        // before the scene, and with it the application object, is loaded.
        Boot(startuptest::Packed(Variant::Standard), c.prefs);
        int nodes = 0;
        ZanGame::EventManager::Instance()->Register(
            ZanGame::EventType::Analytics_Node,
            ZanGame::EventManager::InfoHandler([&nodes](const ZanGame::EventInfo* info) {
                // The event data and its first parameter are both checked for null before the name
                // is compared, so other analytics nodes pass through uncounted.
                const std::string* name = info != nullptr ? info->Param<std::string>(0) : nullptr;
                if (name != nullptr && *name == "device_active") ++nodes;
            }));
        ASSERT_TRUE(engine::SceneManager::LoadScene("App"));
        E().Frame();
        RunStartup(App::Instance.Get());
        EXPECT_EQ(nodes, c.expectNodes);
        // The key ends at 1 in all three cases, which is what keeps a later run from sending the
        // event again.
        EXPECT_EQ(Prefs().GetInt(ZanGame::GameConst::KEY_ANALYTICS_DEVICE), 1);
        // Boot empties the writable folder, so the text can only come from this case. ReadFile
        // gives an empty string for a file that does not exist, which fits the case where nothing
        // is sent.
        const std::string analytics = startuptest::ReadFile(startuptest::fs::path(writable_) / "analytics.jsonl");
        EXPECT_EQ(analytics.find("device_active") != std::string::npos, c.expectNodes == 1) << analytics;
        // Called by hand so that the next case starts from fresh singletons; it also deletes the
        // writable folder, so the file has to be read first. The framework calls it once more
        // after the test, so it must stand being run twice.
        TearDown();
    }
}

TEST_F(StartupTest, FrameLateAndFixedTicksReachTheEventsAndTheGameServices) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    // The handlers are added after start-up, so the counts cover exactly the six frames stepped
    // below.
    int updates = 0, lates = 0, fixed = 0;
    app->OnUpdate.Add([&updates] { ++updates; });
    app->OnLateUpdate.Add([&lates] { ++lates; });
    app->OnFixedUpdate.Add([&fixed] { ++fixed; });
    // The time-scale service ticks through the game-service host: an eased scale moves.
    ZanGame::TimeService::Instance()->SetTargetTimeScale(0.5f, 0.0f);
    Frames(6);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(lates, 6);
    // Fixed ticks follow elapsed time and not the frame count, so only their presence is checked,
    // while update and late update must match the frames one to one.
    EXPECT_GT(fixed, 0);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
}

}  // namespace
