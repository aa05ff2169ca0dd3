// The resource manager: start-up over the manifest, the bundle of an asset path, the
// stored download folder before the packaged one, synchronous, folder, asynchronous and
// scene loads, and the text source of the configuration store.

#include <gtest/gtest.h>

#include <filesystem>

#include "AssetsTestSupport.h"
#include "assets/ResourceManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace {

using assetstest::AssetsTest;
using ZanGame::ELoadMode;
using ZanGame::ResourceManager;
namespace fs = std::filesystem;

// Asks for the instance on each call, because some tests destroy the singletons and a kept pointer
// would then dangle.
ResourceManager* RM() { return ResourceManager::Instance(); }

std::string Text(const std::shared_ptr<ZanGame::AssetRef>& ref) {
    auto* text = ref ? dynamic_cast<engine::TextAsset*>(ref->asset()) : nullptr;
    return text ? std::string(text->Text()) : std::string("<none>");
}

// ---- start-up ----

TEST_F(AssetsTest, InitializeOpensOneListedBundlePerFrameAndReportsEachShare) {
    engine::LogCapture log;
    std::vector<std::pair<float, ELoadMode>> reports;
    std::vector<long long> reportFrames;
    // Keeps the frame number beside each report, so the loop below can check that neighbouring
    // reports are exactly one frame apart.
    const int frames = InitResources([&](float f, ELoadMode stage) {
        reports.emplace_back(f, stage);
        reportFrames.push_back(engine::Time::FrameCount());
    });

    const std::vector<std::string> listed = RM()->manifest()->GetAllAssetBundles();
    const size_t n = listed.size();
    ASSERT_GE(n, 5u);
    // One frame for each listed bundle plus two that do not depend on the list. The empty manifest
    // test below gets 2 for no bundles, and the one with a missing file gets 4 for two.
    EXPECT_EQ(frames, static_cast<int>(n) + 2);
    // Stops the test on a mismatch, as the loop reads both report lists up to n.
    ASSERT_EQ(reports.size(), n);
    for (size_t i = 0; i < n; ++i) {
        // The share counts the bundle just opened: with five bundles the reports are 0.2, 0.4,
        // 0.6, 0.8 and 1.0, so the last is 1.
        EXPECT_FLOAT_EQ(reports[i].first, static_cast<float>(i + 1) / static_cast<float>(n));
        EXPECT_EQ(reports[i].second, ELoadMode::AssetBundle);
        if (i > 0) {
            EXPECT_EQ(reportFrames[i], reportFrames[i - 1] + 1) << "one bundle per frame";
        }
        EXPECT_NE(engine::AssetDatabase::Current().FindBundle(listed[i]), nullptr) << listed[i];
    }
    EXPECT_TRUE(log.Contains("mani:" + packed_ + "/AssetBundles/AssetBundles"));
    EXPECT_TRUE(RM()->inited());
    EXPECT_FALSE(RM()->ManifestFailed());
}

TEST_F(AssetsTest, SecondInitializeEndsAtOnceWithoutReading) {
    InitResources();
    engine::LogCapture log;
    int reports = 0;
    assetstest::Host* host = MakeHost();
    engine::RoutineHandle again = host->StartRoutine(
        RM()->Initialize(ResourceManager::AssetMode::AssetBundle, [&](float, ELoadMode) { ++reports; }));
    // The routine has ended before a single frame is stepped, so it never suspended. Neither a
    // report nor the manifest log line appears, which shows that the manifest was not read again.
    EXPECT_FALSE(again.IsRunning());
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(log.Contains("mani:"));
}

// An empty list is a valid manifest: the manager holds it and does not report a failure, unlike
// the missing file in the next test.
TEST_F(AssetsTest, EmptyManifestIsReadAndTheRoutineEndsAfterOneFrame) {
    const std::string folder = writable_ + "/empty-pack";
    assetstest::WriteManifest(folder, {});
    UseContent(folder);
    int reports = 0;
    EXPECT_EQ(InitResources([&](float, ELoadMode) { ++reports; }), 2);
    EXPECT_EQ(reports, 0);
    ASSERT_NE(RM()->manifest(), nullptr);
    EXPECT_TRUE(RM()->assetBundleNames().empty());
}

TEST_F(AssetsTest, MissingManifestStopsStartUpWithAnErrorNamingTheFile) {
    UseContent(writable_ + "/nothing-here");
    engine::LogCapture log;
    InitResources();
    EXPECT_TRUE(RM()->ManifestFailed());
    EXPECT_EQ(RM()->manifest(), nullptr);
    EXPECT_TRUE(log.Contains(writable_ + "/nothing-here/AssetBundles/AssetBundles", engine::LogLevel::Error));
    // After a failed start-up a load gives null like an unknown path, so callers need no separate
    // check before they ask.
    EXPECT_EQ(RM()->LoadAsset("Config/MapInfo.json.txt"), nullptr);
}

TEST_F(AssetsTest, ListedBundleWithoutFileIsLoggedAndStartUpGoesOn) {
    const std::string folder = writable_ + "/broken-pack";
    assetstest::WriteManifest(folder, {"config.bundle", "ghost.bundle"});
    // Only one of the two listed files is put in place; the other exists in the manifest alone.
    fs::copy_file(packed_ + "/AssetBundles/config.bundle", folder + "/AssetBundles/config.bundle");
    UseContent(folder);
    engine::LogCapture log;
    // Two listed bundles plus the two fixed frames: the missing file still takes its turn, and the
    // bundle that is there stays usable.
    EXPECT_EQ(InitResources(), 4);
    EXPECT_TRUE(log.Contains("Bundle Not Found :ghost.bundle", engine::LogLevel::Error));
    EXPECT_EQ(Text(RM()->LoadAsset("Config/MapInfo.json.txt")), "packaged map info");
}

// In this mode the routine suspends once and then ends. The paths used below exist in the packaged
// bundles, so the null results come from the mode and not from the names.
TEST_F(AssetsTest, OtherModesLoadNothingAndWaitOneFrame) {
    assetstest::Host* host = MakeHost();
    engine::RoutineHandle r =
        host->StartRoutine(RM()->Initialize(ResourceManager::AssetMode::AssetDatabase, nullptr));
    EXPECT_TRUE(r.IsRunning());
    E().Frame();
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(RM()->mode(), ResourceManager::AssetMode::AssetDatabase);
    EXPECT_EQ(RM()->LoadAsset("Config/MapInfo.json.txt"), nullptr);
    EXPECT_TRUE(RM()->LoadAssets("Lua").empty());
    EXPECT_EQ(RM()->LoadAssetAsync("Config/MapInfo.json.txt", nullptr, nullptr), nullptr);
    EXPECT_EQ(RM()->LoadScene("1005/1005.scene"), nullptr);
}

// ---- the bundle of a path ----

TEST_F(AssetsTest, AssetPathsMapToTheMostGeneralListedBundle) {
    struct Case {
        std::vector<std::string> listed;
        std::string path;
        std::string bundle;
    };
    // The path is lowered, its extension is cut and its parts are joined with underscores, the
    // shortest name being preferred. Prefabs/combat/CombatUIView.prefab can thus belong to
    // prefabs, prefabs_combat or prefabs_combat_combatuiview, and the first case picks prefabs
    // although prefabs_combat is listed too. With no listed match the result is an empty name.
    const std::vector<Case> cases = {
        {{"prefabs.bundle", "prefabs_combat.bundle"}, "Prefabs/combat/CombatUIView.prefab", "prefabs.bundle"},
        {{"prefabs_combat.bundle"}, "Prefabs/combat/CombatUIView.prefab", "prefabs_combat.bundle"},
        {{"prefabs_combat_combatuiview.bundle"}, "Prefabs/combat/CombatUIView.prefab",
         "prefabs_combat_combatuiview.bundle"},
        {{"config.bundle"}, "Config/MapInfo.json.txt", "config.bundle"},
        {{"config.bundle"}, "CONFIG/mapinfo.JSON.TXT", "config.bundle"},
        {{}, "Config/MapInfo.json.txt", ""},
        {{"lua.bundle"}, "Lua.txt", "lua.bundle"},
        {{"config.bundle"}, "Images/UISprite.png", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each case gets its own folder, so no manifest of an earlier case is read by mistake.
        const std::string folder = writable_ + "/map-" + std::to_string(i);
        assetstest::WriteManifest(folder, c.listed);
        UseContent(folder);
        // Initialize does nothing on a manager that is already set up, so each case needs a new
        // one to read its own manifest. The engine is reset as well, to start without the state of
        // the case before.
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
        engine::LogCapture quiet;
        InitResources();
        EXPECT_EQ(RM()->GetAssetBundleName(c.path), c.bundle) << c.path << " (case " << i << ")";
    }
}

TEST_F(AssetsTest, UnmappedOrMissingAssetsGiveNullWithoutALog) {
    InitResources();
    engine::LogCapture log;
    // Two different misses: no listed bundle covers the first path, while the second maps to
    // config.bundle but has no asset there. Both are silent, so a caller that needs the asset must
    // report it itself.
    EXPECT_EQ(RM()->LoadAsset("Nowhere/Thing.txt"), nullptr);
    EXPECT_EQ(RM()->LoadAsset("Config/Missing.json.txt"), nullptr);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetsTest, EmptyPathsAreRefusedWithALog) {
    InitResources();
    engine::LogCapture log;
    EXPECT_EQ(RM()->LoadAsset(""), nullptr);
    EXPECT_TRUE(RM()->LoadAssets("").empty());
    EXPECT_EQ(RM()->LoadAssetAsync("", nullptr, nullptr), nullptr);
    EXPECT_EQ(RM()->LoadScene(""), nullptr);
    EXPECT_EQ(RM()->LoadSceneAsync("", nullptr), nullptr);
    EXPECT_EQ(RM()->LoadAssetBundle(""), nullptr);
    // Six calls, one error each. An empty path is treated as a caller's mistake, unlike the
    // unknown paths above.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 6u);
}

// ---- bundles ----

TEST_F(AssetsTest, LoadAssetBundleCachesByNameAndRefusesUnlistedNames) {
    InitResources();
    auto a = RM()->LoadAssetBundle("config.bundle");
    auto b = RM()->LoadAssetBundle("config.bundle");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Loading a bundle by name does not count as a use; the count rises only through handles such
    // as the one LoadAsset returns.
    EXPECT_EQ(a->GetRefCount(), 0);

    engine::LogCapture log;
    EXPECT_EQ(RM()->LoadAssetBundle("ghost.bundle"), nullptr);
    // The name is compared with the manifest list before it becomes a path, so this one is refused
    // even though it leads to an existing file.
    EXPECT_EQ(RM()->LoadAssetBundle("../AssetBundles/config.bundle"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(AssetsTest, ShutdownForgetsTheListButKeepsOpenBundles) {
    InitResources();
    auto config = RM()->LoadAssetBundle("config.bundle");
    RM()->Shutdown();
    // Paths are mapped through the list that Shutdown clears, so no asset can be found by path any
    // more.
    EXPECT_EQ(RM()->GetAssetBundleName("Config/MapInfo.json.txt"), "");
    EXPECT_EQ(RM()->LoadAsset("Config/MapInfo.json.txt"), nullptr);
    // The open bundle is found by its name before the list is consulted, so the caller gets the
    // same object even though the list is now empty.
    EXPECT_EQ(RM()->LoadAssetBundle("config.bundle"), config);
}

TEST_F(AssetsTest, StoredBundleTakesPrecedenceOverThePackagedOne) {
    // The hot update leaves the remote tree's bundles in the writable "AssetBundles".
    fs::create_directories(writable_ + "/AssetBundles");
    // This copy has the same name as the packaged bundle but another text, which tells the test
    // which of the two was opened.
    fs::copy_file(assetstest::RemoteBundleFolder() + "/config.bundle", writable_ + "/AssetBundles/config.bundle");
    InitResources();
    EXPECT_EQ(RM()->GetAssetBundlePath("config.bundle"), writable_ + "/AssetBundles/config.bundle");
    // The folder is chosen for each bundle by itself: lua.bundle has no stored copy and still
    // comes from the package.
    EXPECT_EQ(RM()->GetAssetBundlePath("lua.bundle"), packed_ + "/AssetBundles/lua.bundle");
    EXPECT_EQ(Text(RM()->LoadAsset("Config/MapInfo.json.txt")), "stored map info");
    EXPECT_EQ(Text(RM()->LoadAsset("Lua/Main.lua.txt")), "return \"main\"");
}

TEST_F(AssetsTest, StoredManifestIsReadFirst) {
    // A stored manifest listing only lua.bundle: config.bundle is then unknown.
    assetstest::WriteManifest(writable_, {"lua.bundle"});
    engine::LogCapture log;
    InitResources();
    EXPECT_TRUE(log.Contains("mani:" + writable_ + "/AssetBundles/AssetBundles"));
    EXPECT_EQ(RM()->assetBundleNames(), (std::set<std::string, std::less<>>{"lua.bundle"}));
    EXPECT_EQ(RM()->LoadAsset("Config/MapInfo.json.txt"), nullptr);
    // Only the manifest was stored, not the bundle. The list therefore comes from the writable
    // folder while the file behind it is still found in the packaged one.
    EXPECT_NE(RM()->LoadAsset("Lua/Main.lua.txt"), nullptr);
}

// A plain TEST without the fixture, since these are static functions that need neither an engine
// nor a started manager.
TEST(ResourceManagerNames, FixedNamesAndPlatform) {
    EXPECT_EQ(ResourceManager::AssetBundleDir(), "AssetBundles");
    EXPECT_EQ(ResourceManager::DefaultAssetPrefix(), "Assets/BundleResources/");
    // Seven characters for "Assets/" and sixteen for "BundleResources/", closing slash included.
    EXPECT_EQ(ResourceManager::DefaultAssetPrefix().size(), 23u);
    EXPECT_EQ(ResourceManager::AssetBundleExt(), ".bundle");
    EXPECT_EQ(ResourceManager::PlatformSpecialPath(), "Linux");
}

// ---- synchronous loads ----

TEST_F(AssetsTest, LoadAssetGivesACountedHandleOverItsBundle) {
    InitResources();
    auto ref = RM()->LoadAsset("config/mapinfo.JSON.txt");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Text(ref), "packaged map info");
    // Case does not matter for finding the asset, but the handle keeps the path exactly as the
    // caller wrote it.
    EXPECT_EQ(ref->path(), "config/mapinfo.JSON.txt");
    EXPECT_EQ(ref->refCount(), 1);
    EXPECT_EQ(ref->assetBundleRef(), RM()->LoadAssetBundle("config.bundle"));
    // The handle holds one reference on its bundle. The LoadAssetBundle call in the line before
    // adds none, so the count is still 1.
    EXPECT_EQ(ref->assetBundleRef()->GetRefCount(), 1);
    EXPECT_EQ(ref->url(), "");
}

TEST_F(AssetsTest, TypedLoadsPickTheMatchingAsset) {
    InitResources();
    // One image path holds both a texture and a sprite, and the requested type decides which is
    // returned. A type that is not there gives null, and a load without a type gives the texture.
    EXPECT_NE(RM()->Load<engine::Texture2D>("Images/UISprite.png"), nullptr);
    engine::Sprite* sprite = RM()->Load<engine::Sprite>("Images/UISprite.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(RM()->Load<engine::TextAsset>("Images/UISprite.png"), nullptr);
    auto untyped = RM()->LoadAsset("Images/UISprite.png");
    ASSERT_NE(untyped, nullptr);
    EXPECT_NE(dynamic_cast<engine::Texture2D*>(untyped->asset()), nullptr);
}

TEST_F(AssetsTest, LoadAssetsGivesEveryAssetOfAFolderWithLowerCasePaths) {
    InitResources();
    struct Case {
        std::string folder;
        std::vector<std::string> paths;
    };
    // A folder includes its subfolders, and a closing slash makes no difference. A folder without
    // assets and one without a bundle both give an empty list.
    const std::vector<Case> cases = {
        {"Lua", {"lua/main.lua.txt", "lua/util/strings.lua.txt"}},
        {"Lua/", {"lua/main.lua.txt", "lua/util/strings.lua.txt"}},
        {"Lua/Util", {"lua/util/strings.lua.txt"}},
        {"Config/Sub", {"config/sub/deep.txt"}},
        {"Lua/None", {}},
        {"Nowhere", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (const auto& ref : RM()->LoadAssets(c.folder)) {
            EXPECT_NE(ref->asset(), nullptr);
            EXPECT_EQ(ref->refCount(), 1);
            paths.push_back(ref->path());
        }
        // Compares the order as well as the names. The paths are in lower case here, whereas a
        // handle from LoadAsset keeps the caller's spelling.
        EXPECT_EQ(paths, c.paths) << c.folder;
    }
}

TEST_F(AssetsTest, TextSourceReadsTextAssetsFromTheBundles) {
    InitResources();
    ZanGame::TextAssets::SetSource(std::make_shared<ZanGame::BundleTextAssetSource>());
    EXPECT_EQ(ZanGame::TextAssets::Load("Config/MapInfo.json.txt"), std::optional<std::string>("packaged map info"));
    EXPECT_EQ(ZanGame::TextAssets::Load("Config/Nothing.json.txt"), std::nullopt);
    // The image exists but is not a text asset, and that counts as missing, just like an unknown
    // path.
    EXPECT_EQ(ZanGame::TextAssets::Load("Images/UISprite.png"), std::nullopt);
}

// ---- asynchronous loads ----

TEST_F(AssetsTest, AsyncLoadCompletesAtTheNextAsyncPoint) {
    InitResources();
    int calls = 0;
    std::shared_ptr<ZanGame::AsyncAssetRef> seen;
    auto handle = RM()->LoadAssetAsync("Config/MapInfo.json.txt", nullptr, [&](auto h) {
        ++calls;
        seen = h;
    });
    // Everything up to the next frame checks the pending state: the caller already has a counted
    // handle, but it has no asset yet.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->refCount(), 1);
    EXPECT_TRUE(handle->keepWaiting());
    EXPECT_EQ(handle->asset(), nullptr);
    // The bundle is held from the moment of the request, not from its completion, so it stays in
    // use while the load is pending.
    EXPECT_EQ(handle->assetBundleRef()->GetRefCount(), 1);
    E().Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, handle);
    EXPECT_TRUE(handle->isDown());
    EXPECT_FALSE(handle->keepWaiting());
    auto* text = dynamic_cast<engine::TextAsset*>(handle->asset());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "packaged map info");
    // Two more frames would reveal a callback that runs a second time.
    Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(AssetsTest, AsyncHandleReleasedBeforeCompletionGetsNothing) {
    InitResources();
    int calls = 0;
    auto handle = RM()->LoadAssetAsync("Config/MapInfo.json.txt", nullptr, [&](auto) { ++calls; });
    ASSERT_NE(handle, nullptr);
    // Taken before the release so that the bundle's count can still be read afterwards.
    auto bundle = handle->assetBundleRef();
    handle->Release();
    // A released handle neither waits nor is down. Code that loops on keepWaiting therefore ends,
    // but must not take that as a sign that the asset has arrived.
    EXPECT_FALSE(handle->keepWaiting());
    EXPECT_FALSE(handle->isDown());
    EXPECT_EQ(bundle->GetRefCount(), 0);
    // Passes the point where the load would have completed. The release has cancelled the
    // callback, and the handle stays empty.
    Frames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(handle->asset(), nullptr);
    EXPECT_FALSE(handle->isDown());
}

TEST_F(AssetsTest, AsyncCallbackRunsEvenWhenTheCallerDropsTheHandle) {
    InitResources();
    std::shared_ptr<ZanGame::AsyncAssetRef> seen;
    // The returned handle is thrown away on purpose: the pending load has to keep it alive by
    // itself until the callback has received it.
    RM()->LoadAssetAsync("Lua/Main.lua.txt", nullptr, [&](auto h) { seen = h; });
    E().Frame();
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen->asset(), nullptr);
}

TEST_F(AssetsTest, AsyncLoadOfAMissingAssetCompletesEmptyAndUnmappedPathsGiveNull) {
    InitResources();
    int calls = 0;
    // The path maps to a listed bundle, so the caller gets a handle and the callback even though
    // the asset is not there. Success has to be read from the asset, not from isDown. Only a path
    // without a bundle gives null straight away.
    auto handle = RM()->LoadAssetAsync("Config/Missing.json.txt", nullptr, [&](auto) { ++calls; });
    ASSERT_NE(handle, nullptr);
    E().Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle->isDown());
    EXPECT_EQ(handle->asset(), nullptr);
    EXPECT_EQ(RM()->LoadAssetAsync("Nowhere/X.txt", nullptr, [&](auto) { ++calls; }), nullptr);
}

// Takes the handle by value, so the coroutine frame keeps it alive during the wait. The pointer is
// written after the resume, so its target must outlive the routine.
engine::Routine WaitFor(std::shared_ptr<ZanGame::AsyncAssetRef> handle, long long* resumedAt) {
    co_await handle;
    *resumedAt = engine::Time::FrameCount();
}

TEST_F(AssetsTest, RoutineWaitsOnAnAsyncHandle) {
    InitResources();
    assetstest::Host* host = MakeHost();
    auto handle = RM()->LoadAssetAsync("Lua/Main.lua.txt", nullptr, nullptr);
    long long resumedAt = -1;
    host->StartRoutine(WaitFor(handle, &resumedAt));
    const long long requested = engine::Time::FrameCount();
    E().Frame();
    // The wait ends in the same frame in which the load completes, with no extra frame in between.
    EXPECT_EQ(resumedAt, requested + 1);

    // A released handle ends the wait too, with no asset.
    auto released = RM()->LoadAssetAsync("Lua/Main.lua.txt", nullptr, nullptr);
    long long releasedAt = -1;
    host->StartRoutine(WaitFor(released, &releasedAt));
    // Released while the routine is already waiting on it, which must wake the routine instead of
    // leaving it suspended for good.
    released->Release();
    E().Frame();
    EXPECT_NE(releasedAt, -1);
    EXPECT_EQ(released->asset(), nullptr);
}

TEST_F(AssetsTest, LoadAsyncAssetBundleOpensALateBundleAndReportsFractionsEndingWithOne) {
    // lua.bundle is listed but its file is missing at start-up; it turns up later.
    const std::string folder = writable_ + "/late-pack";
    assetstest::WriteManifest(folder, {"config.bundle", "lua.bundle"});
    // Only config.bundle is copied before start-up, so opening lua.bundle fails there and leaves
    // it listed but not open.
    fs::copy_file(packed_ + "/AssetBundles/config.bundle", folder + "/AssetBundles/config.bundle");
    UseContent(folder);
    {
        engine::LogCapture quiet;
        InitResources();
    }
    fs::copy_file(packed_ + "/AssetBundles/lua.bundle", folder + "/AssetBundles/lua.bundle");

    assetstest::Host* host = MakeHost();
    std::vector<float> reports;
    engine::RoutineHandle r =
        host->StartRoutine(RM()->LoadAsyncAssetBundle("lua.bundle", nullptr, [&](float f) { reports.push_back(f); }));
    EXPECT_NE(engine::AssetDatabase::Current().FindBundle("lua.bundle"), nullptr) << "opened at once";
    // The bundle is open already, but the routine still needs frames to deliver its reports, 0
    // first and then 1.
    Frames(3);
    EXPECT_FALSE(r.IsRunning());
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);
    EXPECT_EQ(reports, (std::vector<float>{0.0f, 1.0f}));

    // Open now: the routine ends at once and reports nothing.
    std::vector<float> again;
    engine::RoutineHandle r2 =
        host->StartRoutine(RM()->LoadAsyncAssetBundle("lua.bundle", nullptr, [&](float f) { again.push_back(f); }));
    EXPECT_FALSE(r2.IsRunning());
    EXPECT_TRUE(again.empty());

    // Unlisted: refused with a log, nothing reported.
    engine::LogCapture log;
    engine::RoutineHandle r3 =
        host->StartRoutine(RM()->LoadAsyncAssetBundle("ghost.bundle", nullptr, [&](float f) { again.push_back(f); }));
    EXPECT_FALSE(r3.IsRunning());
    EXPECT_TRUE(again.empty());
    EXPECT_TRUE(log.Contains("ghost.bundle", engine::LogLevel::Error));
}

TEST_F(AssetsTest, DelayedAssetDatabaseCompleteGivesTheAssetOneFrameLater) {
    InitResources();
    assetstest::Host* host = MakeHost();
    engine::Asset* asset = RM()->Load<engine::TextAsset>("Lua/Main.lua.txt");
    // Built by hand with neither a load operation nor a bundle, so only the routine under test can
    // complete it.
    auto handle = std::make_shared<ZanGame::AsyncAssetRef>(nullptr, nullptr, "Lua/Main.lua.txt");
    int calls = 0;
    host->StartRoutine(RM()->DelayedAssetDatabaseComplete(handle, asset, [&](auto) { ++calls; }));
    EXPECT_FALSE(handle->isDown());
    E().Frame();
    EXPECT_TRUE(handle->isDown());
    EXPECT_EQ(handle->asset(), asset);
    EXPECT_EQ(calls, 1);

    // A handle released before the routine runs stays without its asset, and its callback is
    // skipped: the count remains at 1.
    auto released = std::make_shared<ZanGame::AsyncAssetRef>(nullptr, nullptr, "Lua/Main.lua.txt");
    released->Release();
    host->StartRoutine(RM()->DelayedAssetDatabaseComplete(released, asset, [&](auto) { ++calls; }));
    E().Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(released->asset(), nullptr);
}

// ---- scenes ----

TEST_F(AssetsTest, SceneLoadsMapTheirPathToABundle) {
    InitResources();
    // The scene path goes through the same mapping as an asset path, so 1005/1005.scene leads to
    // 1005.bundle.
    auto ref = RM()->LoadScene("1005/1005.scene");
    ASSERT_NE(ref, nullptr);
    // A scene has no asset object to hand out; the handle only ties the caller to the bundle. The
    // scene's objects are looked up after one more frame.
    EXPECT_EQ(ref->asset(), nullptr);
    EXPECT_EQ(ref->assetBundleRef(), RM()->LoadAssetBundle("1005.bundle"));
    E().Frame();
    EXPECT_NE(engine::SceneObject::FindByName("Level1005"), nullptr);

    int calls = 0;
    auto async = RM()->LoadSceneAsync("1005/1005.scene", [&](auto h) {
        ++calls;
        // The handle is already marked as down when the callback runs, so the callback can rely on
        // that state.
        EXPECT_TRUE(h->isDown());
    });
    ASSERT_NE(async, nullptr);
    // There is no operation to query right after the request, so callers have to wait on the
    // handle itself, which already reports that it is pending.
    EXPECT_EQ(async->asyncOperation(), nullptr);
    EXPECT_TRUE(async->keepWaiting());
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(async->keepWaiting());

    engine::LogCapture log;
    // A scene path without a bundle gives null in both forms, so the asynchronous caller has no
    // handle to wait on.
    EXPECT_EQ(RM()->LoadScene("Nowhere/1005.scene"), nullptr);
    EXPECT_EQ(RM()->LoadSceneAsync("Nowhere/1005.scene", nullptr), nullptr);
}

}  // namespace
