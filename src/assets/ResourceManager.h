#pragma once
// The process-wide loader of the game's asset bundles.
//
// At start-up `Initialize` reads the bundle manifest and opens every bundle it lists, one
// per frame; later loads are synchronous lookups in bundles that are already open. Callers
// name an asset by its path below "Assets/BundleResources/" ("Prefabs/combat/CombatUIView.prefab");
// the bundle comes from the path's leading folders (engine::BundleNameOfPath).
//
// Bundle files are looked for in the stored download folder (the writable folder's
// "AssetBundles", filled by the hot update) first and in the packaged "AssetBundles"
// folder second, so bundles brought by an update are the ones that load. A stored
// bundle that does not open is passed over (logged) for its packaged copy.
//
//     engine::RoutineHandle r = host->StartRoutine(ResourceManager::Instance()->Initialize(
//         ResourceManager::AssetMode::AssetBundle, [](float f, ELoadMode stage) { ... }));
//     auto text = ResourceManager::Instance()->Load<engine::TextAsset>("Config/MapInfo.json.txt");
//     std::vector<std::shared_ptr<AssetRef>> scripts = ResourceManager::Instance()->LoadAssets("Lua");
//
// Main thread only. Every bundle stays open until the process ends.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "assets/AssetRef.h"
#include "config/ITextAssetSource.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace ZanGame {

// The stage reported with each start-up progress value.
enum class ELoadMode : int { AssetBundle = 0, Config = 1, LuaMain = 2 };

class ResourceManager : public Singleton<ResourceManager> {
public:
    enum class AssetMode : int { AssetDatabase = 0, Simulate = 1, AssetBundle = 2 };

    using ProgressCallback = std::function<void(float fraction, ELoadMode stage)>;
    using AsyncCallback = std::function<void(std::shared_ptr<AsyncAssetRef>)>;
    using BundleProgressCallback = std::function<void(float fraction)>;

    ResourceManager();
    ~ResourceManager() override;

    // ---- fixed names ----
    static std::string_view AssetBundleDir() { return "AssetBundles"; }
    static std::string_view DefaultAssetPrefix() { return "Assets/BundleResources/"; }
    static std::string_view AssetBundleExt() { return ".bundle"; }
    // The packaged folder's "AssetBundles".
    static std::string StreamingAssetBundlePath();
    // The writable folder's "AssetBundles" (the hot update's download folder).
    static std::string PersistentAssetBundlePath();
    static std::string_view PlatformSpecialPath();

    // ---- start-up ----
    // Loads the manifest and every listed bundle, one per frame; run once per frame by the
    // caller's host until it ends. A second run ends at once. When the manifest cannot be
    // opened the failure is logged (naming the file) and the routine ends; ManifestFailed()
    // then tells the caller that start-up cannot go on.
    engine::Routine Initialize(AssetMode mode, ProgressCallback progress);
    bool inited() const { return _inited; }
    AssetMode mode() const { return _mode; }
    bool ManifestFailed() const { return _manifestFailed; }
    engine::AssetBundleManifest* manifest() const { return _manifest.Get(); }
    const std::set<std::string, std::less<>>& assetBundleNames() const { return _assetBundleNames; }

    // ---- bundles ----
    // The listed bundle holding an asset path, or "".
    std::string GetAssetBundleName(const std::string& assetPath) const;
    // The bundle's file: the stored download copy when there is one, else the packaged one.
    std::string GetAssetBundlePath(const std::string& bundleName) const;
    // The open bundle of that name, opened and cached on first use; null (logged) when it
    // is not listed by the manifest or its file cannot be opened.
    std::shared_ptr<AssetBundleRef> LoadAssetBundle(const std::string& bundleName);

    // ---- assets ----
    // One asset, of the given type when one is given; null when the path maps to no
    // bundle or the bundle has no such asset (not logged); an empty path is refused (logged).
    std::shared_ptr<AssetRef> LoadAsset(const std::string& path, const engine::AssetType* type = nullptr);
    // LoadAsset with T's type; the handle itself is dropped.
    template <class T>
    T* Load(const std::string& assetName) {
        auto ref = LoadAsset(assetName, engine::AssetTypes::Of<T>());
        return ref ? dynamic_cast<T*>(ref->asset()) : nullptr;
    }
    // Every asset of a folder ("Lua"), in bundle order; each handle's path is the asset's
    // lower-case name below the bundle resource root. Never null; empty when nothing matches.
    std::vector<std::shared_ptr<AssetRef>> LoadAssets(const std::string& path);
    // Starts an asynchronous load; the handle (count 1) at once, or null when the path maps
    // to no openable bundle. On completion a still-referenced handle takes the asset, is
    // marked done and is passed to the callback.
    std::shared_ptr<AsyncAssetRef> LoadAssetAsync(const std::string& path, const engine::AssetType* type,
                                                  AsyncCallback callback);

    // ---- scenes ----
    // The scene named by the path's file stem, from the bundle the path maps to; loaded at
    // the end of the frame. The handle holds no asset.
    std::shared_ptr<AssetRef> LoadScene(const std::string& path,
                                        engine::LoadSceneMode loadMode = engine::LoadSceneMode::Single,
                                        engine::LocalPhysicsMode physicsMode = engine::LocalPhysicsMode::None);
    std::shared_ptr<AsyncAssetRef> LoadSceneAsync(const std::string& path, AsyncCallback callback,
                                                  engine::LoadSceneMode loadMode = engine::LoadSceneMode::Single,
                                                  engine::LocalPhysicsMode physicsMode = engine::LocalPhysicsMode::None);

    // ---- routines ----
    // Opens a bundle and reports fractions ending with 1; ends at once (reporting nothing)
    // when it is already open or cannot be opened.
    engine::Routine LoadAsyncAssetBundle(const std::string& bundleName, const engine::AssetType* type,
                                         BundleProgressCallback callback);
    // One frame later: a still-referenced handle takes the asset, is marked done and is
    // passed to the callback (the editor's database mode).
    engine::Routine DelayedAssetDatabaseComplete(std::shared_ptr<AsyncAssetRef> handle, engine::Asset* asset,
                                                 AsyncCallback callback);

    // Forgets the listed names: every path then maps to ""; open bundles stay open.
    void Shutdown();

    // The text of a text asset by path, or none (what the configuration store reads).
    std::optional<std::string> LoadText(std::string_view path);

private:
    struct Token {};
    static engine::Routine RunInitialize(std::weak_ptr<Token> alive, ResourceManager* self, AssetMode mode,
                                         ProgressCallback progress);
    static engine::Routine RunLoadAsyncAssetBundle(std::weak_ptr<Token> alive, ResourceManager* self,
                                                   std::string bundleName, const engine::AssetType* type,
                                                   BundleProgressCallback callback);
    std::shared_ptr<AssetBundleRef> OpenBundleFile(const std::string& bundleName);
    bool ReadManifest();
    // Opens the bundle file GetAssetBundlePath names; a stored copy that does not open is
    // passed over for the packaged one. Null when neither opens.
    engine::AssetBundle* OpenStoredOrPackaged(const std::string& bundleName) const;
    void WatchCompletion(const std::shared_ptr<engine::AssetOperation>& operation,
                         const std::shared_ptr<AsyncAssetRef>& handle, AsyncCallback callback);

    bool _inited = false;
    AssetMode _mode = AssetMode::AssetBundle;
    engine::Handle<engine::AssetBundleManifest> _manifest;
    std::set<std::string, std::less<>> _assetBundleNames;
    std::map<std::string, std::shared_ptr<AssetBundleRef>, std::less<>> _assetBundles;
    bool _manifestFailed = false;
    // Asynchronous handles whose operation the engine has not completed yet.
    std::set<std::shared_ptr<AsyncAssetRef>> _pendingAsync;
    std::shared_ptr<Token> _alive = std::make_shared<Token>();
};

// Text assets from the open bundles, by asset path: what start-up installs through
// TextAssets::SetSource once the bundles are open.
class BundleTextAssetSource : public ITextAssetSource {
public:
    std::optional<std::string> LoadText(std::string_view path) override;
};

}  // namespace ZanGame
