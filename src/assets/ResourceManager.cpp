/*
 * Opens asset bundles and loads assets, texts and scenes out of them. Initialize reads the
 * manifest, lists the bundle names and opens each bundle; later requests turn a path into one of
 * those names, open or reuse its bundle and return a reference that is built with the bundle's.
 * Files in the writable folder win over packaged ones. The asset and scene loads need AssetBundle
 * mode and return nothing in other modes. Routines and completion callbacks that may outlive the
 * manager carry a weak token, which must be tested before the manager is used after a wait.
 */
#include "assets/ResourceManager.h"

#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/device/AppPaths.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace ZanGame {

namespace {

// Gives an empty string while no device services are set, so the paths built from it have no base
// folder.
std::string PackagedFolder() {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    return services ? services->Paths().PackagedDataFolder() : std::string();
}

std::string WritableFolder() {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    return services ? services->Paths().WritableDataFolder() : std::string();
}

// True means refused and logged; callers then return their own empty result.
bool RefuseEmpty(const std::string& text, std::string_view operation) {
    if (!text.empty()) return false;
    engine::Log::Error("ResourceManager.{0}: empty path refused", operation);
    return true;
}

}  // namespace

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

// ---- fixed names ----

std::string ResourceManager::StreamingAssetBundlePath() {
    return engine::Paths::Join(PackagedFolder(), AssetBundleDir());
}

std::string ResourceManager::PersistentAssetBundlePath() {
    return engine::Paths::Join(WritableFolder(), AssetBundleDir());
}

std::string_view ResourceManager::PlatformSpecialPath() {
    const std::string_view platform = engine::AppPaths::PlatformName();
    // Returns the matching literal rather than the engine's view, so the result stays valid for
    // the whole run. The match is exact, case included, and any other name gives "Unknown".
    for (std::string_view known : {"OSX", "Windows", "iOS", "Android", "Linux"}) {
        if (platform == known) return known;
    }
    return "Unknown";
}

// ---- start-up ----

engine::Routine ResourceManager::Initialize(AssetMode mode, ProgressCallback progress) {
    // The work is in a static routine that takes the token along with the pointer, so it can
    // notice that the manager has gone while it was suspended.
    return RunInitialize(_alive, this, mode, std::move(progress));
}

engine::Routine ResourceManager::RunInitialize(std::weak_ptr<Token> alive, ResourceManager* self, AssetMode mode,
                                               ProgressCallback progress) {
    // Set before the first wait, so a second call ends at once even while the first is still
    // opening bundles, and its mode is ignored.
    if (self->_inited) co_return;
    self->_inited = true;
    self->_mode = mode;
    // Other modes need no manifest or bundles; the routine still takes one frame.
    if (mode != AssetMode::AssetBundle) {
        co_await engine::NextFrame{};
        co_return;
    }
    if (!self->ReadManifest()) co_return;
    const std::vector<std::string> names = self->_manifest->GetAllAssetBundles();
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        // Must come before LoadAssetBundle, which refuses names that are not in this set. Until
        // the loop ends, paths can be matched only against the names listed so far.
        self->_assetBundleNames.insert(names[i]);
        // Reported before the bundle is opened: with 4 bundles the values are 0.25, 0.5, 0.75 and
        // 1, and the last one comes while the fourth is still to be opened.
        if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(count), ELoadMode::AssetBundle);
        // The progress callback may have destroyed the manager, so the token is tested before self
        // is used again.
        if (alive.expired()) co_return;
        // A bundle that fails to open is logged and does not stop the others.
        self->LoadAssetBundle(names[i]);
        co_await engine::NextFrame{};
        if (alive.expired()) co_return;
    }
    co_await engine::NextFrame{};
}

// GetAssetBundlePath only checks that a stored file exists; this also covers one that exists but
// does not open. Returns null when neither copy opens.
engine::AssetBundle* ResourceManager::OpenStoredOrPackaged(const std::string& bundleName) const {
    const std::string file = GetAssetBundlePath(bundleName);
    engine::AssetBundle* bundle = engine::AssetDatabase::Current().OpenBundle(file);
    const std::string packaged = engine::Paths::Join(StreamingAssetBundlePath(), bundleName);
    // When the first path already was the packaged one, a second try would only repeat the same
    // failure.
    if (bundle == nullptr && file != packaged) {
        engine::Log::Warning("The stored bundle {0} does not open: its packaged copy is used", file);
        bundle = engine::AssetDatabase::Current().OpenBundle(packaged);
    }
    return bundle;
}

bool ResourceManager::ReadManifest() {
    const std::string file = GetAssetBundlePath(std::string(engine::kManifestBundleName));
    engine::Log::Info("mani:{0}", file);
    // Opened directly, not through LoadAssetBundle: the name list is filled from this manifest, so
    // it is still empty and the name would be refused. The manifest bundle is not put in the cache
    // either.
    engine::AssetBundle* bundle = OpenStoredOrPackaged(std::string(engine::kManifestBundleName));
    if (bundle == nullptr) {
        _manifestFailed = true;
        engine::Log::Error("The bundle manifest cannot be opened: {0}", file);
        return false;
    }
    _manifest = bundle->Load<engine::AssetBundleManifest>(engine::kManifestAssetName);
    // The bundle opened but lacks the manifest asset; this counts as the same failure as a bundle
    // that does not open.
    if (!_manifest) {
        _manifestFailed = true;
        engine::Log::Error("The bundle manifest {0} holds no \"{1}\"", file, engine::kManifestAssetName);
        return false;
    }
    return true;
}

// ---- bundles ----

std::string ResourceManager::GetAssetBundleName(const std::string& assetPath) const {
    if (RefuseEmpty(assetPath, "GetAssetBundleName")) return {};
    // Matches the path against the listed names; callers take an empty result to mean that no
    // bundle holds it.
    return engine::BundleNameOfPath(assetPath, _assetBundleNames);
}

std::string ResourceManager::GetAssetBundlePath(const std::string& bundleName) const {
    // A file in the writable folder hides the packaged one of the same name. With no stored file
    // the packaged path is returned without checking that it exists.
    const std::string stored = engine::Paths::Join(PersistentAssetBundlePath(), bundleName);
    if (engine::Files::FileExists(stored)) return stored;
    return engine::Paths::Join(StreamingAssetBundlePath(), bundleName);
}

std::shared_ptr<AssetBundleRef> ResourceManager::LoadAssetBundle(const std::string& bundleName) {
    // The cache is searched before the name list, so a bundle that is already open is returned
    // without further checks. Failures are not cached: each new call tries again and logs again.
    auto cached = _assetBundles.find(bundleName);
    if (cached != _assetBundles.end()) return cached->second;
    if (RefuseEmpty(bundleName, "LoadAssetBundle")) return nullptr;
    if (_assetBundleNames.count(bundleName) == 0) {
        engine::Log::Error("Bundle Not Listed :{0}", bundleName);
        return nullptr;
    }
    return OpenBundleFile(bundleName);
}

std::shared_ptr<AssetBundleRef> ResourceManager::OpenBundleFile(const std::string& bundleName) {
    // The name joins a folder path, so it must stay inside that folder.
    engine::AssetBundle* bundle = nullptr;
    // A name that fails this test is never joined to a path and ends in the same "not found" error
    // as a missing file.
    if (engine::Paths::IsSafeRelativeName(bundleName)) {
        bundle = OpenStoredOrPackaged(bundleName);
    }
    if (bundle == nullptr) {
        engine::Log::Error("Bundle Not Found :{0}", bundleName);
        return nullptr;
    }
    auto ref = std::make_shared<AssetBundleRef>(bundle);
    // The cache shares ownership, so later calls for this name get the same reference object.
    _assetBundles.emplace(bundleName, ref);
    return ref;
}

// ---- assets ----

std::shared_ptr<AssetRef> ResourceManager::LoadAsset(const std::string& path, const engine::AssetType* type) {
    // Null covers every failure: empty path, other mode, no bundle for the path, a bundle that
    // does not open, or an asset that is not in it.
    if (RefuseEmpty(path, "LoadAsset")) return nullptr;
    if (_mode != AssetMode::AssetBundle) return nullptr;
    const std::string bundleName = GetAssetBundleName(path);
    if (bundleName.empty()) return nullptr;
    std::shared_ptr<AssetBundleRef> bundleRef = LoadAssetBundle(bundleName);
    engine::AssetBundle* bundle = bundleRef ? bundleRef->assetBundle.Get() : nullptr;
    if (bundle == nullptr) return nullptr;
    // Callers give paths without the default prefix, and bundles are asked with it; the returned
    // reference keeps the short path.
    engine::Asset* asset = bundle->Load(std::string(DefaultAssetPrefix()) + path, type);
    if (asset == nullptr) return nullptr;
    return std::make_shared<AssetRef>(bundleRef, asset, path);
}

std::vector<std::shared_ptr<AssetRef>> ResourceManager::LoadAssets(const std::string& path) {
    std::vector<std::shared_ptr<AssetRef>> result;
    if (RefuseEmpty(path, "LoadAssets")) return result;
    if (_mode != AssetMode::AssetBundle) return result;
    std::string prefix = std::string(DefaultAssetPrefix()) + path;
    // The closing slash limits the match to the folder itself: "icons/" takes "icons/a.png" but
    // not "iconsold/b.png".
    if (prefix.back() != '/') prefix += '/';
    // Lowered for the comparison with the bundle's asset names below, which is case-sensitive.
    prefix = engine::AssetLower(prefix);
    const std::string bundleName = GetAssetBundleName(path);
    // Only the one bundle matched by the folder path is searched; assets of that folder held in
    // other bundles are not returned.
    if (bundleName.empty()) return result;
    std::shared_ptr<AssetBundleRef> bundleRef = LoadAssetBundle(bundleName);
    engine::AssetBundle* bundle = bundleRef ? bundleRef->assetBundle.Get() : nullptr;
    if (bundle == nullptr) return result;
    const size_t rootLength = DefaultAssetPrefix().size();
    for (const std::string& name : bundle->AllAssetNames()) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        engine::Asset* asset = bundle->Load(name, nullptr);
        if (asset == nullptr) continue;
        // Cuts the default prefix off again, so the reference's path has the short form that
        // LoadAsset takes, spelled as the bundle lists it.
        result.push_back(std::make_shared<AssetRef>(bundleRef, asset, name.substr(rootLength)));
    }
    return result;
}

void ResourceManager::WatchCompletion(const std::shared_ptr<engine::AssetOperation>& operation,
                                      const std::shared_ptr<AsyncAssetRef>& handle, AsyncCallback callback) {
    // Until the engine completes the operation the manager keeps the handle, so a caller
    // that keeps only the callback still hears of the load.
    _pendingAsync.insert(handle);
    // The callback captures weak pointers only: the pending set, not the operation, keeps the
    // handle alive, and the token tells whether that set still exists.
    std::weak_ptr<Token> alive = _alive;
    std::weak_ptr<AsyncAssetRef> weak = handle;
    operation->OnCompleted([alive, this, weak, callback = std::move(callback)](engine::AssetOperation&) {
        // Locked before the erase, because the set may hold the last other reference; the handle
        // then lives until the callback has returned.
        std::shared_ptr<AsyncAssetRef> ref = weak.lock();
        if (!alive.expired() && ref) _pendingAsync.erase(ref);
        // A handle whose count fell to zero during the load is neither completed nor reported.
        if (!ref || ref->refCount() <= 0) return;
        // The handle is completed first, so the callback receives it in its finished state.
        ref->OnAssetCompleted();
        if (callback) callback(ref);
    });
}

std::shared_ptr<AsyncAssetRef> ResourceManager::LoadAssetAsync(const std::string& path, const engine::AssetType* type,
                                                               AsyncCallback callback) {
    // Whenever null is returned, the callback is never called; callers must handle failure from
    // the return value.
    if (RefuseEmpty(path, "LoadAssetAsync")) return nullptr;
    if (_mode != AssetMode::AssetBundle) return nullptr;
    const std::string bundleName = GetAssetBundleName(path);
    if (bundleName.empty()) return nullptr;
    std::shared_ptr<AssetBundleRef> bundleRef = LoadAssetBundle(bundleName);
    engine::AssetBundle* bundle = bundleRef ? bundleRef->assetBundle.Get() : nullptr;
    if (bundle == nullptr) return nullptr;
    std::shared_ptr<engine::AssetRequest> request = bundle->LoadAsync(std::string(DefaultAssetPrefix()) + path, type);
    if (!request) return nullptr;
    auto handle = std::make_shared<AsyncAssetRef>(bundleRef, request, path);
    WatchCompletion(request, handle, std::move(callback));
    return handle;
}

// ---- scenes ----

std::shared_ptr<AssetRef> ResourceManager::LoadScene(const std::string& path, engine::LoadSceneMode loadMode,
                                                     engine::LocalPhysicsMode physicsMode) {
    if (RefuseEmpty(path, "LoadScene")) return nullptr;
    if (_mode != AssetMode::AssetBundle) return nullptr;
    const std::string bundleName = GetAssetBundleName(path);
    if (bundleName.empty()) {
        // Unlike the asset loads, a scene path without a bundle is logged as an error.
        engine::Log::Error("Bundle Not Found :{0}", path);
        return nullptr;
    }
    std::shared_ptr<AssetBundleRef> bundleRef = LoadAssetBundle(bundleName);
    if (!bundleRef || !bundleRef->assetBundle) return nullptr;
    // The bundle is opened first, then the scene is asked for by bare file name:
    // "Scenes/1005.unity" becomes "1005". Scenes are therefore told apart by file name alone.
    if (!engine::SceneManager::LoadScene(engine::Paths::FileNameWithoutExtension(path), loadMode, physicsMode)) {
        return nullptr;
    }
    // There is no asset object for a scene; the reference carries just the bundle and the path.
    return std::make_shared<AssetRef>(bundleRef, nullptr, path);
}

std::shared_ptr<AsyncAssetRef> ResourceManager::LoadSceneAsync(const std::string& path, AsyncCallback callback,
                                                               engine::LoadSceneMode loadMode,
                                                               engine::LocalPhysicsMode physicsMode) {
    if (RefuseEmpty(path, "LoadSceneAsync")) return nullptr;
    if (_mode != AssetMode::AssetBundle) return nullptr;
    const std::string bundleName = GetAssetBundleName(path);
    if (bundleName.empty()) return nullptr;
    std::shared_ptr<AssetBundleRef> bundleRef = LoadAssetBundle(bundleName);
    if (!bundleRef || !bundleRef->assetBundle) return nullptr;
    std::shared_ptr<engine::SceneLoadOperation> operation = engine::SceneManager::LoadSceneAsync(
        engine::Paths::FileNameWithoutExtension(path), loadMode, physicsMode);
    if (!operation) return nullptr;
    // Built without an asset request, since the scene operation is of another type; its completion
    // reaches the handle through WatchCompletion.
    auto handle = std::make_shared<AsyncAssetRef>(bundleRef, nullptr, path);
    WatchCompletion(operation, handle, std::move(callback));
    return handle;
}

// ---- routines ----

engine::Routine ResourceManager::LoadAsyncAssetBundle(const std::string& bundleName, const engine::AssetType* type,
                                                      BundleProgressCallback callback) {
    // The routine takes the name by value, so the caller's string may go away while it is
    // suspended.
    return RunLoadAsyncAssetBundle(_alive, this, bundleName, type, std::move(callback));
}

engine::Routine ResourceManager::RunLoadAsyncAssetBundle(std::weak_ptr<Token> alive, ResourceManager* self,
                                                         std::string bundleName, const engine::AssetType* type,
                                                         BundleProgressCallback callback) {
    // A bundle that is already open ends the routine with no progress call at all, not even the
    // final 1, so callers should wait for the routine and not for that value.
    if (self->_assetBundles.count(bundleName) != 0) co_return;
    // Opens the bundle in full within this call; nothing is reported if that fails.
    std::shared_ptr<AssetBundleRef> bundleRef = self->LoadAssetBundle(bundleName);
    engine::AssetBundle* bundle = bundleRef ? bundleRef->assetBundle.Get() : nullptr;
    if (bundle == nullptr) co_return;
    // The bundle is open now; the request only paces the progress reports.
    std::shared_ptr<engine::AssetRequest> request =
        bundle->LoadAsync(std::string(DefaultAssetPrefix()) + self->GetAssetBundlePath(bundleName), type);
    // Without a request the loop is skipped and the single report is 1.
    while (request && !request->IsDone()) {
        if (callback) callback(request->Progress());
        co_await engine::NextFrame{};
        if (alive.expired()) co_return;
    }
    if (callback) callback(1.0f);
}

namespace {

// Completes a handle one frame later, so the caller has the handle before its callback runs. Uses
// no manager state and therefore needs no token.
engine::Routine RunDelayedComplete(std::shared_ptr<AsyncAssetRef> handle, engine::Handle<engine::Asset> asset,
                                   ResourceManager::AsyncCallback callback) {
    co_await engine::NextFrame{};
    // Tested after the wait, since the handle may have been released during that frame; then
    // neither the completion nor the callback happens.
    if (!handle || handle->refCount() <= 0) co_return;
    handle->OnEditorAssetCompleted(asset.Get());
    if (callback) callback(handle);
}

}  // namespace

engine::Routine ResourceManager::DelayedAssetDatabaseComplete(std::shared_ptr<AsyncAssetRef> handle,
                                                              engine::Asset* asset, AsyncCallback callback) {
    return RunDelayedComplete(std::move(handle), engine::Handle<engine::Asset>(asset), std::move(callback));
}

// With the list empty, bundles not yet open are refused as not listed; those in the cache are
// still returned by name.
void ResourceManager::Shutdown() { _assetBundleNames.clear(); }

// Returns nullopt for an empty path or a text that does not load; a text asset without content
// gives an empty string instead, so the two can be told apart.
std::optional<std::string> ResourceManager::LoadText(std::string_view path) {
    if (path.empty()) return std::nullopt;
    auto* text = Load<engine::TextAsset>(std::string(path));
    if (text == nullptr) return std::nullopt;
    // Copied out, so the result does not depend on the asset staying loaded.
    return std::string(text->Text());
}

// Looks the manager up on each call, so the source can exist before the manager does; until then
// every text is reported as absent.
std::optional<std::string> BundleTextAssetSource::LoadText(std::string_view path) {
    ResourceManager* manager = ResourceManager::Instance();
    if (manager == nullptr) return std::nullopt;
    return manager->LoadText(path);
}

}  // namespace ZanGame
