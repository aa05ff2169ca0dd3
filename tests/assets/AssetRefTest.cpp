// Counted asset handles and the asynchronous image loaders.

#include <gtest/gtest.h>

#include "AssetsTestSupport.h"
#include "assets/AssetRef.h"
#include "assets/AsyncImageLoaders.h"
#include "assets/ResourceManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace {

using assetstest::AssetsTest;
using ZanGame::AssetBundleRef;
using ZanGame::AssetRef;
using ZanGame::AsyncAssetRef;
using ZanGame::ResourceManager;

// Checks counting on two levels, the handle's own count and the count of the bundle record behind
// it, and then the image loaders that swap such handles. The handle tests work on records built
// around a null bundle and on small text assets that the current asset database owns, so they need
// no started resource manager. The loader tests start it in LoaderTest::SetUp, request a path and
// step engine frames before they look at the image. They hold on to handles and records
// themselves, so that counts can still be read after a loader has let go.
engine::Asset* MakeAsset() {
    return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::TextAsset>("Config/A.txt", "a"));
}

TEST_F(AssetsTest, BundleRecordReleaseBelowZeroIsLoggedAndIgnored) {
    AssetBundleRef record(nullptr);
    EXPECT_EQ(record.GetRefCount(), 0);
    engine::LogCapture log;
    // A surplus release must leave no debt. Had the count gone to -1 here, the two retains and one
    // release below would end at 0 instead of 1.
    record.Release();
    EXPECT_EQ(record.GetRefCount(), 0);
    EXPECT_TRUE(log.Contains("AssetBundleRef is 0"));
    record.Retain();
    record.Retain();
    record.Release();
    EXPECT_EQ(record.GetRefCount(), 1);
}

TEST_F(AssetsTest, HandleLivesUntilItsLastRelease) {
    auto record = std::make_shared<AssetBundleRef>(nullptr);
    engine::Asset* asset = MakeAsset();
    AssetRef ref(record, asset, "Config/A.txt");
    EXPECT_EQ(ref.refCount(), 1);
    EXPECT_EQ(record->GetRefCount(), 1);

    // Retaining the handle raises only its own count, 1 to 2 and back. The record stays at 1
    // because a handle holds one bundle reference however often it is retained itself.
    ref.Retain();
    ref.Release();
    EXPECT_EQ(ref.refCount(), 1);
    EXPECT_EQ(ref.asset(), asset);
    EXPECT_EQ(record->GetRefCount(), 1);

    ref.Release();
    EXPECT_EQ(ref.refCount(), 0);
    EXPECT_EQ(ref.asset(), nullptr);
    // The handle drops its pointer to the record on the last release. The local shared pointer
    // keeps the record alive so that its count can still be read.
    EXPECT_EQ(ref.assetBundleRef(), nullptr);
    EXPECT_EQ(record->GetRefCount(), 0);

    engine::LogCapture log;
    ref.Release();  // surplus: silent, nothing changes
    EXPECT_EQ(ref.refCount(), 0);
    EXPECT_EQ(record->GetRefCount(), 0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetsTest, CopiedHandleSharesAssetAndBundleButNotThePath) {
    auto record = std::make_shared<AssetBundleRef>(nullptr);
    engine::Asset* asset = MakeAsset();
    AssetRef ref(record, asset, "Config/A.txt");
    // Brings the source to 2 before copying, so the copy's count of 1 shows that it starts its own
    // count and does not inherit one. The record then stands at 2, one for each handle.
    ref.Retain();
    AssetRef copy(ref);
    EXPECT_EQ(copy.refCount(), 1);
    EXPECT_EQ(copy.asset(), asset);
    EXPECT_EQ(copy.assetBundleRef(), record);
    EXPECT_EQ(copy.path(), "");
    EXPECT_EQ(record->GetRefCount(), 2);
    copy.Release();
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(ref.asset(), asset);
}

TEST_F(AssetsTest, HandleWithoutBundleRecordCountsItself) {
    AssetRef ref(nullptr, MakeAsset(), "x");
    // With no record to give back, the release still has to drop the asset.
    ref.Release();
    EXPECT_EQ(ref.asset(), nullptr);
    EXPECT_EQ(ref.refCount(), 0);
}

TEST_F(AssetsTest, AsyncHandleStopsWaitingWhenDoneOrReleased) {
    auto record = std::make_shared<AssetBundleRef>(nullptr);
    // Neither a request nor an asset is given, so only completion or release can end the wait.
    AsyncAssetRef pending(record, nullptr, "p");
    EXPECT_TRUE(pending.keepWaiting());
    EXPECT_EQ(record->GetRefCount(), 1);
    pending.Release();
    EXPECT_FALSE(pending.keepWaiting());
    EXPECT_FALSE(pending.isDown());
    EXPECT_EQ(record->GetRefCount(), 0);

    // Completed after release: marked done, but keeps no asset.
    pending.OnEditorAssetCompleted(MakeAsset());
    EXPECT_TRUE(pending.isDown());
    EXPECT_EQ(pending.asset(), nullptr);

    AsyncAssetRef live(nullptr, nullptr, "q");
    engine::Asset* asset = MakeAsset();
    live.OnEditorAssetCompleted(asset);
    EXPECT_FALSE(live.keepWaiting());
    EXPECT_EQ(live.asset(), asset);
    // A scene load has no request: completing it leaves the asset empty.
    AsyncAssetRef scene(nullptr, nullptr, "s");
    scene.OnAssetCompleted();
    EXPECT_TRUE(scene.isDown());
    EXPECT_EQ(scene.asset(), nullptr);
}

// ---- image loaders ----

class LoaderTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // Lives until SetUp returns, so the start-up messages do not reach a capture that a test
        // opens later.
        engine::LogCapture quiet;
        InitResources();
    }
};

TEST_F(LoaderTest, SpriteLoaderShowsTheSpriteOfTheLastPath) {
    engine::SceneObject* o = engine::SceneObject::Create("Icon");
    auto* image = o->AddComponent<engine::Image>();
    auto* loader = o->AddComponent<ZanGame::AsyncSpriteLoader>();

    loader->LoadAsync("Images/UISprite.png");
    auto first = loader->assetRef();
    ASSERT_NE(first, nullptr);
    // Comes before any frame has run, so the first request is replaced while it is still pending.
    // After the frame the image must show the second sprite, not the first.
    loader->LoadAsync("Images/Icon.png");
    EXPECT_EQ(first->refCount(), 0) << "the handle of the old path is released";
    EXPECT_EQ(loader->Path(), "Images/Icon.png");
    E().Frame();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite(), ResourceManager::Instance()->Load<engine::Sprite>("Images/Icon.png"));
    EXPECT_EQ(loader->assetRef()->path(), "Images/Icon.png");
}

TEST_F(LoaderTest, SpriteLoaderKeepsTheImageForAnUnmappedPathAndClearsItForAWrongKind) {
    engine::SceneObject* o = engine::SceneObject::Create("Icon");
    auto* image = o->AddComponent<engine::Image>();
    auto* loader = o->AddComponent<ZanGame::AsyncSpriteLoader>();
    loader->LoadAsync("Images/UISprite.png");
    E().Frame();
    engine::Sprite* shown = image->GetSprite();
    ASSERT_NE(shown, nullptr);

    loader->LoadAsync("Nowhere/x.png");
    // A path that no bundle maps gives no handle at all, and this is known before a frame runs.
    // The frame after it shows that nothing clears the image later either.
    EXPECT_EQ(loader->assetRef(), nullptr);
    E().Frame();
    EXPECT_EQ(image->GetSprite(), shown);

    // A text asset is no sprite: the typed load gives nothing and the image is cleared.
    loader->LoadAsync("Lua/Main.lua.txt");
    E().Frame();
    EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(LoaderTest, TextureLoaderShowsTheTextureAndReleasesOnDestroy) {
    engine::SceneObject* o = engine::SceneObject::Create("Raw");
    auto* raw = o->AddComponent<engine::RawImage>();
    auto* loader = o->AddComponent<ZanGame::AsyncTextureLoader>();
    loader->LoadAsync("Images/Icon.png");
    auto handle = loader->assetRef();
    ASSERT_NE(handle, nullptr);
    // Taken while the handle is still held, because a released handle no longer returns its
    // record.
    auto bundle = handle->assetBundleRef();
    E().Frame();
    EXPECT_NE(dynamic_cast<engine::Texture2D*>(raw->GetTexture()), nullptr);
    EXPECT_EQ(bundle->GetRefCount(), 1);

    // Loading the same path again releases the old handle first.
    loader->LoadAsync("Images/Icon.png");
    EXPECT_EQ(handle->refCount(), 0);
    auto second = loader->assetRef();
    // Destroy is followed by a frame before the counts are read. The next test uses
    // DestroyImmediate and reads the count at once.
    engine::Object::Destroy(o);
    E().Frame();
    EXPECT_EQ(second->refCount(), 0);
    EXPECT_EQ(bundle->GetRefCount(), 0);
}

TEST_F(LoaderTest, LoaderDestroyedBeforeCompletionIsNotCalledBack) {
    engine::SceneObject* o = engine::SceneObject::Create("Icon");
    o->AddComponent<engine::Image>();
    auto* loader = o->AddComponent<ZanGame::AsyncSpriteLoader>();
    loader->LoadAsync("Images/UISprite.png");
    auto handle = loader->assetRef();
    // No frame has run since the request, so the load is still open. The frame below gives it the
    // chance to finish, and the released handle must still hold no asset.
    engine::Object::DestroyImmediate(o);
    EXPECT_EQ(handle->refCount(), 0);
    E().Frame();
    EXPECT_EQ(handle->asset(), nullptr);
}

}  // namespace
