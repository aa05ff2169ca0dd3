// The launcher against a loopback content server serving the packed fixture content
// (packaged 1.2.0 preloading config and lua; remote 1.3.0 preloading lua only).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/launcher/UpdateLauncher.h"
#include "assets/hotupdate/HotUpdateTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Files.h"
#include "engine/device/PluginBridge.h"
#include "engine/net/support/LoopbackHttpServer.h"
#include "engine/setup/EngineSetup.h"

namespace ZanGame {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::nettest::CannedResponse;
using engine::nettest::LoopbackHttpServer;
using hotupdatetest::IndexText;
using hotupdatetest::PackagedFolder;
using hotupdatetest::ReadIndex;
using hotupdatetest::RemoteTree;
using hotupdatetest::StepUntil;

// The parts of one launcher screen, held as handles so that a test can see an object disappear.
// Once the launcher has removed itself, root turns false, which is how the tests recognise a
// started game.
struct Launcher {
    engine::Handle<engine::SceneObject> root;
    engine::Handle<engine::SceneObject> app;
    engine::Handle<UpdateLauncher> launcher;
    engine::Handle<engine::Text> phrase;
    engine::Handle<engine::Scrollbar> bar;
    engine::Handle<engine::Button> update;
    engine::Handle<engine::Button> large;
};

// The launcher's screen as the start scene lays it out, next to an inactive "App".
Launcher MakeLauncher() {
    Launcher l;
    engine::SceneObject* app = engine::SceneObject::Create("App");
    app->SetActive(false);
    engine::SceneObject* root = engine::SceneObject::Create("UpdateLauncher");
    // The root stays inactive while it is being built, so the launcher has all its references
    // before its object becomes active further down.
    root->SetActive(false);
    engine::SceneObject* phrase = engine::SceneObject::Create("Phrase", root);
    phrase->SetActive(false);
    l.phrase = phrase->AddComponent<engine::Text>();
    l.bar = engine::SceneObject::Create("ProgressBar", root)->AddComponent<engine::Scrollbar>();
    // Each name is paired with the address of the matching handle in l, so one loop body creates
    // both buttons and stores them.
    for (auto [name, button] : {std::pair{"UpdateButton", &l.update}, std::pair{"LargeUpdateButton", &l.large}}) {
        engine::SceneObject* o = engine::SceneObject::Create(name, root);
        // Buttons start hidden, so one that is visible later was shown by the launcher.
        o->SetActive(false);
        *button = o->AddComponent<engine::Button>();
    }
    UpdateLauncher* launcher = root->AddComponent<UpdateLauncher>();
    launcher->app = app;
    launcher->phraseText = l.phrase;
    launcher->progressBar = l.bar;
    launcher->updateButton = l.update;
    launcher->largeUpdateButton = l.large;
    root->SetActive(true);
    l.root = root;
    l.app = app;
    l.launcher = launcher;
    return l;
}

struct Event {
    std::string code, name, payload;
};

// Each test runs the launcher with a freshly reset engine, its own data folder and a local server.
// SetUp installs the packaged 1.2.0 content against the remote tree, and tests that need other
// conditions call Install again or override single routes before they build the launcher.
class UpdateLauncherTest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    engine::nettest::TempFolder data;
    engine::LogCapture log;

    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.SetupError();
        engine::Engine::Reset();
        Install(PackagedFolder(), server.BaseUrl());
        server.ServeFolder("/Linux", RemoteTree());
    }
    void TearDown() override {
        // The engine is reset while the device services are still installed. The dispatcher is
        // drained last, so callbacks left in its queue do not reach the next test.
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
        engine::Dispatcher::Drain();
    }

    // Installs the device with the test bridge. The extra pairs are settings of that bridge, and
    // the channel name falls back to "google_play" only if the caller gave none.
    void Install(const std::string& packaged, const std::string& contentServer,
                 std::vector<std::pair<std::string, std::string>> extra = {}) {
        extra.emplace_back("bridge.kind", "test");
        // The key is tested, not its value, so a channel passed as an empty string still counts as
        // given and is not replaced by the default.
        if (std::none_of(extra.begin(), extra.end(), [](auto& kv) { return kv.first == "bridge.getChannel"; })) {
            extra.emplace_back("bridge.getChannel", "google_play");
        }
        hotupdatetest::InstallDevice(packaged, data.Path(), contentServer, "5", extra);
    }

    // Picks the analytics reports out of the calls recorded by the test plug-in host, in call
    // order. The casts are to references, so a bridge or host of another type throws instead of
    // giving an empty list.
    static std::vector<Event> Events() {
        auto& bridge = dynamic_cast<engine::HostedPluginBridge&>(engine::DeviceServices::Current()->Bridge());
        std::vector<Event> events;
        for (const auto& call : dynamic_cast<engine::TestPluginHost&>(bridge.Host()).Calls()) {
            if (call.method == "event" && call.args.size() == 3) events.push_back({call.args[0], call.args[1], call.args[2]});
        }
        return events;
    }

    // Steps until the launcher is gone (started the game) or waits in an error state.
    static void RunUntilSettled(const Launcher& l) {
        EXPECT_TRUE(StepUntil([&] {
            // The root is tested first because the launcher handle must not be followed after the
            // object is gone. A state other than Launch is not enough by itself: during a retry
            // the old error state may still be set while the launcher is busy.
            return !l.root || (l.launcher->state != LaunchState::Launch && !l.launcher->IsBusy());
        })) << "the launcher did not settle";
        hotupdatetest::StepFrames(2);
    }

    // Takes the index of the remote tree and changes nothing but its version, so the file entries
    // remain real. The route answers in place of the index from the served folder.
    void ServeRemoteVersion(const std::string& version) {
        DownloadFileData remote = ReadIndex(RemoteTree() + "/download.json.txt");
        remote.version = version;
        server.Route("/Linux/download.json.txt", CannedResponse{.status = 200, .body = IndexText(remote)});
    }

    static bool IsOpen(const char* bundle) { return engine::AssetDatabase::Current().FindBundle(bundle) != nullptr; }
};

TEST_F(UpdateLauncherTest, NothingNewSendsNoEventAndStartsTheGameAfterThePreload) {
    // The remote version equals the packaged one, so the check finds no update although the file
    // entries of the two indexes may differ.
    ServeRemoteVersion("1.2.0");
    Launcher l = MakeLauncher();
    EXPECT_EQ(l.phrase->GetText(), "") << "the check starts with the first frame";
    hotupdatetest::StepFrames(1);
    EXPECT_EQ(l.phrase->GetText(), UpdateLauncher::kPhraseChecking);
    EXPECT_TRUE(l.phrase->Owner()->ActiveSelf());

    RunUntilSettled(l);
    EXPECT_FALSE(l.root) << "the launcher removes itself";
    ASSERT_TRUE(l.app);
    EXPECT_TRUE(l.app->ActiveSelf());
    EXPECT_TRUE(Events().empty());
    // The packaged index preloads config and lua, nothing else.
    EXPECT_TRUE(IsOpen("config.bundle"));
    EXPECT_TRUE(IsOpen("lua.bundle"));
    EXPECT_FALSE(IsOpen("sound.bundle"));
}

TEST_F(UpdateLauncherTest, AnUpdateReportsResultOneLogsProgressAndPreloadsByTheNewIndex) {
    // From 1.2.0 to 1.3.0 the major number stays the same, so the launcher downloads the files
    // itself instead of asking for a new package.
    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_TRUE(l.app->ActiveSelf());

    const std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, "updata");
    EXPECT_EQ(events[0].name, "更新");
    EXPECT_EQ(events[0].payload, R"({"app_version":"1.2.0","to_version":"1.3.0","source":"2","result":1})");

    EXPECT_TRUE(log.Contains("Downloading the update: 0/"));
    EXPECT_TRUE(log.Contains("bytes (100%)"));
    // The remote index no longer preloads config.
    EXPECT_TRUE(IsOpen("lua.bundle"));
    EXPECT_FALSE(IsOpen("config.bundle"));
    // The file was downloaded although it is not open: what gets updated and what gets preloaded
    // are decided separately.
    EXPECT_TRUE(engine::Files::FileExists(data / "AssetBundles/config.bundle"));
}

// A host outside the scene (the runner) sees the download as the bar is given it and the
// outcome of every check, the failed one and its retry.
TEST_F(UpdateLauncherTest, TheReportersSeeTheDownloadAsTheBarDoesAndTheOutcomeOfEveryCheck) {
    struct Step {
        std::uint64_t done, total;
        float fraction;
    };
    std::vector<Step> steps;
    std::vector<EUpgradeResult> outcomes;
    // Removes the reporters when the test ends, also when an ASSERT leaves it early. They capture
    // steps and outcomes by reference, and since this object is declared after both vectors it is
    // destroyed before them.
    struct Reset {
        ~Reset() {
            UpdateLauncher::SetProgressReporter(nullptr);
            UpdateLauncher::SetOutcomeReporter(nullptr);
        }
    } reset;
    UpdateLauncher::SetProgressReporter(
        [&](std::uint64_t done, std::uint64_t total, float fraction) { steps.push_back({done, total, fraction}); });
    UpdateLauncher::SetOutcomeReporter([&](EUpgradeResult result) { outcomes.push_back(result); });

    // One missing file is enough to fail the whole check, while the index and the other files are
    // still served.
    server.Route("/Linux/config.bundle", CannedResponse{.status = 404});
    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    ASSERT_TRUE(l.root);
    EXPECT_EQ(outcomes, std::vector<EUpgradeResult>{EUpgradeResult::DownloadFileError});

    auto bytes = engine::Files::ReadBytes(RemoteTree() + "/config.bundle");
    ASSERT_TRUE(bytes);
    // Building the body from two iterators keeps the zero bytes of the bundle, which a conversion
    // from a C string would cut off.
    server.Route("/Linux/config.bundle", CannedResponse{.status = 200, .body = std::string(bytes->begin(), bytes->end())});
    // Drops the steps of the failed attempt, since the checks below expect a single run that rises
    // from start to end.
    steps.clear();
    l.update->Press();
    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_EQ(outcomes, (std::vector<EUpgradeResult>{EUpgradeResult::DownloadFileError, EUpgradeResult::UpdateSucess}));

    ASSERT_FALSE(steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_LE(s.done, s.total);
        // Guards the division below: a total of zero would make the expected fraction meaningless.
        ASSERT_GT(s.total, 0u);
        EXPECT_NEAR(s.fraction, static_cast<double>(s.done) / static_cast<double>(s.total), 1e-6);
        if (i > 0) {
            // Equal neighbours are allowed, as two reports may carry the same amount, but the bar
            // must never move backwards.
            EXPECT_GE(s.fraction, steps[i - 1].fraction);
        }
    }
    EXPECT_EQ(steps.back().done, steps.back().total);
    EXPECT_FLOAT_EQ(steps.back().fraction, 1.0f);
    // The retry has to fetch config.bundle, so the total can't be smaller than that file alone.
    EXPECT_GE(steps.back().total, bytes->size());

    // Removed reporters see nothing of a later check.
    UpdateLauncher::SetProgressReporter(nullptr);
    UpdateLauncher::SetOutcomeReporter(nullptr);
    // A complete second launch runs with no reporters set, and the count stays at the two outcomes
    // recorded before.
    Launcher again = MakeLauncher();
    RunUntilSettled(again);
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(UpdateLauncherTest, AFailedDownloadShowsTheRetryWhichChecksAgain) {
    server.Route("/Linux/config.bundle", CannedResponse{.status = 404});
    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    ASSERT_TRUE(l.root);
    EXPECT_EQ(l.launcher->state, LaunchState::DownloadFileError);
    EXPECT_EQ(l.phrase->GetText(), UpdateLauncher::kPhraseDownloadFileError);
    EXPECT_TRUE(l.update->Owner()->ActiveSelf());
    EXPECT_FALSE(l.large->Owner()->ActiveSelf());
    EXPECT_FALSE(l.app->ActiveSelf());
    ASSERT_EQ(Events().size(), 1u);
    // The same versions as in a successful update, but with result 0: a failed download is
    // reported too, before the player retries.
    EXPECT_EQ(Events()[0].payload, R"({"app_version":"1.2.0","to_version":"1.3.0","source":"2","result":0})");

    // The server has the file now; the retry runs the check again.
    auto bytes = engine::Files::ReadBytes(RemoteTree() + "/config.bundle");
    ASSERT_TRUE(bytes);
    server.Route("/Linux/config.bundle", CannedResponse{.status = 200, .body = std::string(bytes->begin(), bytes->end())});
    // Read just before the click, so the difference of three checked at the end belongs to the
    // retry alone. Any check started by the extra clicks below would raise it.
    const size_t before = server.RequestCount();
    l.update->Press();
    EXPECT_TRUE(l.launcher->IsBusy());
    EXPECT_FALSE(l.update->Interactable()) << "disabled from the click until the outcome";
    EXPECT_FALSE(l.large->Interactable());
    EXPECT_TRUE(l.update->Owner()->ActiveSelf()) << "the buttons stay visible";
    EXPECT_EQ(l.phrase->GetText(), UpdateLauncher::kPhraseChecking);
    l.update->Press();  // a second click meanwhile does nothing
    // Calls the handler directly, past the disabled button, so the launcher's own handling of a
    // call while busy is tested as well.
    l.launcher->OnUpdate();
    hotupdatetest::StepFrames(1);

    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_TRUE(l.app->ActiveSelf());
    EXPECT_EQ(server.RequestCount(), before + 3) << "one check: the index and two files";
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_NE(Events()[1].payload.find("\"result\":1"), std::string::npos);
}

TEST_F(UpdateLauncherTest, ANewMajorVersionShowsTheNoticeAndOpensThePackageOfTheChannel) {
    // 2.0.0 against the packaged 1.2.0 changes the major number, which leads to the notice instead
    // of a download.
    ServeRemoteVersion("2.0.0");
    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    ASSERT_TRUE(l.root);
    EXPECT_EQ(l.launcher->state, LaunchState::LargeVersion);
    EXPECT_EQ(l.phrase->GetText(), UpdateLauncher::kPhraseLargeVersion);
    EXPECT_TRUE(l.large->Owner()->ActiveSelf());
    EXPECT_FALSE(l.update->Owner()->ActiveSelf());
    EXPECT_FALSE(l.app->ActiveSelf());
    ASSERT_EQ(Events().size(), 1u);
    // Result 0 here does not mean a failed download: the update was not carried out, and the event
    // says so.
    EXPECT_EQ(Events()[0].payload, R"({"app_version":"1.2.0","to_version":"2.0.0","source":"2","result":0})");

    l.large->Press();
    // The expected text is made of the download path from the index, the channel name and the
    // ending ".apk".
    EXPECT_EQ(engine::Application::OpenedURLs(),
              std::vector<std::string>{"http://127.0.0.1:8000/packages/google_play.apk"});
    EXPECT_TRUE(l.large->Interactable()) << "the outcome of this click is immediate";
    EXPECT_FALSE(l.launcher->IsBusy());
}

TEST_F(UpdateLauncherTest, WithoutADownloadPathThePackageIsTheChannelNameAlone) {
    DownloadFileData remote = ReadIndex(RemoteTree() + "/download.json.txt");
    remote.version = "2.0.0";
    // The path is emptied here and in the packaged index below, so neither of the two can supply a
    // prefix.
    remote.downloadpath = "";
    server.Route("/Linux/download.json.txt", CannedResponse{.status = 200, .body = IndexText(remote)});
    engine::nettest::TempFolder packaged;
    // Without the recursive option this copies only the files directly inside the folder. The copy
    // lets the test write its own index without touching the shared fixture.
    fs::copy(PackagedFolder() + "/AssetBundles", packaged / "AssetBundles");
    DownloadFileData local = ReadIndex(PackagedFolder() + "/download.json.txt");
    local.downloadpath = "";
    ASSERT_TRUE(engine::Files::Write(packaged / "download.json.txt", IndexText(local)));
    Install(packaged.Path(), server.BaseUrl());

    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    ASSERT_EQ(l.launcher->state, LaunchState::LargeVersion);
    l.large->Press();
    EXPECT_EQ(engine::Application::OpenedURLs(), std::vector<std::string>{"google_play.apk"});
}

TEST_F(UpdateLauncherTest, AChannelNameThatIsNotPlainOpensNothing) {
    // The rejected names cover an empty one, a step to a parent folder, a slash, a query and a
    // space. Each would alter the address of the package or leave it without a name.
    for (const char* channel : {"", "../evil", "a/b", "x?y=1", "chan nel"}) {
        SCOPED_TRACE(channel);
        engine::Engine::Reset();
        // The channel is a setting of the installed bridge, so every round needs its own Install,
        // made after the engine reset.
        Install(PackagedFolder(), server.BaseUrl(), {{"bridge.getChannel", channel}});
        ServeRemoteVersion("2.0.0");
        Launcher l = MakeLauncher();
        RunUntilSettled(l);
        ASSERT_EQ(l.launcher->state, LaunchState::LargeVersion);
        l.large->Press();
        // The notice still appears with a bad channel name. Only the click has no effect, and the
        // button stays usable.
        EXPECT_TRUE(engine::Application::OpenedURLs().empty());
        EXPECT_TRUE(l.large->Interactable());
    }
    // The accepted names show that letters, digits, underscore, hyphen and dot are allowed, so a
    // dot alone does not make a name invalid.
    for (const char* ok : {"google_play", "huawei-cn", "Store.2"}) EXPECT_TRUE(UpdateLauncher::IsValidChannelName(ok));
}

TEST_F(UpdateLauncherTest, AMissingOrBrokenPreloadFileIsALoadErrorWhoseRetryPreloadsAgain) {
    engine::nettest::TempFolder packaged;
    fs::copy(PackagedFolder() + "/AssetBundles", packaged / "AssetBundles");
    DownloadFileData local = ReadIndex(PackagedFolder() + "/download.json.txt");
    // The index now names a preload file that does not exist in the copied folder. The test then
    // goes through three stages with this one entry: missing, present but unreadable, and valid.
    local.files.push_back({"extra.bundle", "", 0, true});
    ASSERT_TRUE(engine::Files::Write(packaged / "download.json.txt", IndexText(local)));
    Install(packaged.Path(), "");  // no content server: the check is skipped

    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    ASSERT_TRUE(l.root);
    EXPECT_EQ(l.launcher->state, LaunchState::LoadFileError);
    EXPECT_EQ(l.phrase->GetText(), UpdateLauncher::kPhraseLoadFileError);
    EXPECT_TRUE(l.update->Owner()->ActiveSelf());
    EXPECT_FALSE(l.app->ActiveSelf());
    EXPECT_TRUE(Events().empty()) << "a check without update reports nothing";

    // A file that is there but is no bundle.
    ASSERT_TRUE(engine::Files::Write(packaged / "AssetBundles/extra.bundle", "not a zip"));
    l.update->Press();
    EXPECT_FALSE(l.update->Interactable());
    RunUntilSettled(l);
    ASSERT_TRUE(l.root);
    EXPECT_EQ(l.launcher->state, LaunchState::LoadFileError);
    EXPECT_TRUE(l.update->Interactable());

    // Any real bundle will do under this name, so the sound bundle stands in and the third attempt
    // can finish the preload.
    fs::copy_file(PackagedFolder() + "/AssetBundles/sound.bundle", packaged / "AssetBundles/extra.bundle",
                  fs::copy_options::overwrite_existing);
    l.update->Press();
    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_TRUE(l.app->ActiveSelf());
}

TEST_F(UpdateLauncherTest, AnIndexWithoutPreloadEntriesStartsTheGameAtOnce) {
    engine::nettest::TempFolder packaged;
    fs::copy(PackagedFolder() + "/AssetBundles", packaged / "AssetBundles");
    DownloadFileData local = ReadIndex(PackagedFolder() + "/download.json.txt");
    // The entries stay in the index and only their preload flag is cleared, so the files exist but
    // none is opened before the game starts.
    for (DownloadFileIndex& f : local.files) f.preload = false;
    ASSERT_TRUE(engine::Files::Write(packaged / "download.json.txt", IndexText(local)));
    Install(packaged.Path(), "");

    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_TRUE(l.app->ActiveSelf());
    EXPECT_TRUE(engine::AssetDatabase::Current().Bundles().empty());
}

TEST_F(UpdateLauncherTest, AFailingEventReportDoesNotStopTheLaunch) {
    // Makes the plug-in's event call fail with this message. The update itself is served normally,
    // so only the report can go wrong, and the failure must end up in the log.
    Install(PackagedFolder(), server.BaseUrl(), {{"bridge.fail.event", "plug-in down"}});
    Launcher l = MakeLauncher();
    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    EXPECT_TRUE(l.app->ActiveSelf());
    EXPECT_TRUE(log.Contains("The update report could not be sent", engine::LogLevel::Error));
}

TEST_F(UpdateLauncherTest, ProgressShowsTheWholePercentOfValuesFromZeroToOne) {
    Install(PackagedFolder(), "");
    Launcher l = MakeLauncher();
    struct Case {
        float value;
        const char* text;  // "" when nothing may change
    };
    // Values outside 0 to 1 are ignored, not clamped: 1.5 does not show 100%. The case 0.29 is a
    // rounding trap, because as a float it is slightly below 0.29, and cutting off its exact
    // product with 100 would give 28 instead of 29.
    const Case cases[] = {{0.255f, "25%"}, {1.5f, ""}, {-0.1f, ""}, {0.29f, "29%"}, {1.0f, "100%"}, {0.0f, "0%"}};
    for (const Case& c : cases) {
        // Both controls get a known value first, so a call that must be ignored can be told from
        // one that writes something.
        l.phrase->SetText("before");
        l.bar->SetSize(0.5f);
        l.launcher->Progress(c.value);
        if (*c.text) {
            EXPECT_EQ(l.phrase->GetText(), c.text) << c.value;
            // The bar gets the value unrounded: for 0.255 the text shows 25% while the bar is set
            // to 0.255.
            EXPECT_FLOAT_EQ(l.bar->Size(), c.value);
        } else {
            EXPECT_EQ(l.phrase->GetText(), "before") << c.value;
            EXPECT_FLOAT_EQ(l.bar->Size(), 0.5f) << c.value;
        }
    }
}

TEST_F(UpdateLauncherTest, OnQuitEndsTheRunWithExitCodeMinusOne) {
    Install(PackagedFolder(), "");
    Launcher l = MakeLauncher();
    l.launcher->OnQuit();
    // One frame passes before the request is read, so the test does not depend on OnQuit taking
    // effect within the call.
    hotupdatetest::StepFrames(1);
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(engine::Application::ExitCode(), -1);
}

// The start scene of the sample content, packed as the build packs it, with the content
// server serving the packed remote tree: the launcher root beside the inactive "App".
TEST_F(UpdateLauncherTest, TheStartSceneRunsTheLauncherAndThenTheApplicationObject) {
    const std::string packaged = std::string(ZAN_BINARY_DIR) + "/packaged";
    // The engine's and the launcher's component types are registered before the scene is loaded,
    // because the scene refers to them.
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(RegisterLauncherComponents());
    ASSERT_TRUE(engine::LoadProjectSettings(packaged));
    // A second server beside the fixture's own. The Install below points the device at this one,
    // so the routes made in SetUp play no part.
    LoopbackHttpServer content;
    ASSERT_TRUE(content.IsRunning()) << content.SetupError();
    content.ServeFolder("/Linux", packaged + "/Linux");
    Install(packaged, content.BaseUrl());
    ASSERT_TRUE(engine::SceneManager::LoadScene(engine::SceneManager::StartSceneName()));
    hotupdatetest::StepFrames(1);

    engine::SceneObject* launcherObject = engine::SceneObject::FindByName("UpdateLauncher");
    ASSERT_NE(launcherObject, nullptr);
    // Only the root, the launcher and later the app are filled in. RunUntilSettled needs no more,
    // and the texts and buttons are checked through the launcher's own fields.
    Launcher l;
    l.root = launcherObject;
    l.launcher = launcherObject->GetComponent<UpdateLauncher>();
    ASSERT_TRUE(l.launcher);
    ASSERT_TRUE(l.launcher->app);
    EXPECT_EQ(l.launcher->app->Name(), "App");
    EXPECT_FALSE(l.launcher->app->ActiveSelf());
    ASSERT_TRUE(l.launcher->phraseText && l.launcher->progressBar && l.launcher->updateButton &&
                l.launcher->largeUpdateButton);
    EXPECT_FALSE(l.launcher->updateButton->Owner()->ActiveSelf());
    EXPECT_FALSE(l.launcher->largeUpdateButton->Owner()->ActiveSelf());
    // Copied before the run, because the launcher that holds this reference is gone once the game
    // has started.
    l.app = l.launcher->app;

    RunUntilSettled(l);
    EXPECT_FALSE(l.root);
    ASSERT_TRUE(l.app);
    EXPECT_TRUE(l.app->ActiveSelf());
    // The index saved in the data folder has the served version, which shows that the update was
    // really installed and not just skipped on the way to the game.
    EXPECT_EQ(ReadIndex(data / "AssetBundles/download.json.txt").version,
              ReadIndex(packaged + "/Linux/download.json.txt").version);
    EXPECT_GE(content.RequestCount(), 1u);
    // This test loaded the project settings itself and TearDown does not reset them, so they are
    // put back here for the tests that follow.
    engine::ProjectSettings::Reset();
}

}  // namespace
}  // namespace ZanGame
