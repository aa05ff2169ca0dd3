#pragma once
// Assets, the registry of asset types and the asset database.
//
// An asset is an engine::Object that was loaded from a bundle (or from the built-in
// resources folder, or built in): texts, textures, sprites, audio clips, materials,
// fonts, animation clips, animator controllers, meshes, templates and scenes. Handles
// (engine::Handle<T>) work on assets as on scene objects. Assets are never destroyed:
// Destroy and DestroyImmediate on an asset log and do nothing; they live as long as the
// engine that loaded them (the whole process in the game; tests reset the engine).
//
// An asset's name is its file name without the last extension ("MapInfo.json" for
// "Config/MapInfo.json.txt", "UISprite" for "Images/UISprite.png"). Its path is the
// path it was loaded from, in its original letter case.
//
// Asset types register by name ("TextAsset", "Texture2D", "Sprite", "AudioClip",
// "Material", "Font", "AnimationClip", "AnimatorController", "Mesh",
// "AssetBundleManifest"; the template and scene types register theirs), so scripts and
// documents can name a type. Each type answers an "is a T" test. Loaders are chosen by
// the file's last extension; one file may give a main asset and named sub-assets (a PNG
// gives its texture and the sprites on it).
//
//     engine::AssetBundle* b = engine::AssetDatabase::Current().OpenBundle(path);
//     if (b) {
//         auto* tex = b->Load<engine::Texture2D>("Assets/BundleResources/Images/UISprite.png");
//         auto* any = b->Load("assets/bundleresources/config/mapinfo.json.txt", nullptr);
//     }

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetBundle;
class AssetDatabase;
class BundleRequest;
class AssetRequest;
struct AssetType;

// Bundle asset paths: below this root, extension kept, "/" between folders.
inline constexpr std::string_view kBundleAssetRoot = "Assets/BundleResources/";
// The manifest bundle's file name (inside the bundle folder) and its one asset.
inline constexpr std::string_view kManifestBundleName = "AssetBundles";
inline constexpr std::string_view kManifestAssetName = "AssetBundleManifest";
inline constexpr std::string_view kBundleExtension = ".bundle";

// ASCII lower case (other bytes unchanged).
std::string AssetLower(std::string_view text);
// The file name without folders and without its last extension.
std::string AssetNameOfPath(std::string_view path);
// The last extension, lower case, with its dot (".png"), or "".
std::string AssetExtensionOf(std::string_view path);

class Asset : public Object {
public:
    // The path it was loaded from, original letter case ("" for assets made at run time).
    const std::string& Path() const { return path_; }
    // The registered type this asset is an instance of (most derived).
    virtual std::string_view TypeName() const = 0;
    // The bundle it came from ("" for built-in and run-time assets).
    const std::string& BundleName() const { return bundleName_; }

protected:
    // The name is derived from the path (file name without its last extension).
    explicit Asset(std::string path);
    Asset(std::string path, std::string name);

    bool CanDestroy() const override { return false; }

private:
    friend class AssetDatabase;
    friend class AssetBundle;
    std::string path_;
    std::string bundleName_;
};

// ---- Loading ----

// What a loader gets: the file's bytes and how to reach what the file refers to.
struct AssetSource {
    // The path in its original case: a full bundle path ("Assets/BundleResources/...")
    // or a built-in resources path relative to that folder ("UI/Prefabs/StartupView.prefab").
    std::string path;
    std::string_view bytes;
    // The bundle being read, or null (built-in resources).
    AssetBundle* bundle = nullptr;
    // Reads a file beside this one by its path (same rules as `path`); none when absent.
    std::function<std::optional<std::string>(std::string_view path)> readBeside;
};

// What a loader makes. The main asset is what an untyped load returns; sub-assets are
// found by typed loads (first match after the main asset) and by name.
struct LoadedAssets {
    std::unique_ptr<Asset> main;
    std::vector<std::unique_ptr<Asset>> subAssets;
};

// Reads one file. False (with `error` set) when the bytes are not such a file; the
// caller logs the error with the path. Warnings about parts of a file that could be
// skipped are logged by the loader itself.
using AssetLoader = std::function<bool(const AssetSource& source, LoadedAssets& out, std::string& error)>;

struct AssetType {
    std::string name;  // "Texture2D"
    std::type_index cppType = typeid(void);
    bool (*isA)(const Object* object) = nullptr;  // null objects are not a T
    // File extensions it loads (lower case, with the dot) and the loader; empty for
    // types made by another type's loader (Sprite comes from the PNG loader).
    std::vector<std::string> extensions;
    AssetLoader load;

    bool IsA(const Object* object) const { return object && isA && isA(object); }
};

// The process-wide registry of asset types. The engine's own types and the document
// types (RegisterDocumentAssetTypes) are registered on first use.
class AssetTypes {
public:
    // Adds or replaces a type of that name (exact name). Extensions of an earlier
    // type are taken over by the new one.
    static void Register(AssetType type);
    template <class T>
    static void Register(std::string name, std::vector<std::string> extensions = {}, AssetLoader load = {}) {
        AssetType t;
        t.name = std::move(name);
        t.cppType = typeid(T);
        t.isA = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        t.extensions = std::move(extensions);
        t.load = std::move(load);
        Register(std::move(t));
    }

    // By name, any letter case; null when unknown.
    static const AssetType* Find(std::string_view name);
    // The type registered for the C++ class T (exactly), or null.
    static const AssetType* Of(const std::type_info& cppType);
    template <class T>
    static const AssetType* Of() {
        return Of(typeid(T));
    }
    // The type whose loader reads files with this path's last extension, or null.
    static const AssetType* ForPath(std::string_view path);
    // Every registered type, by name.
    static std::vector<const AssetType*> All();
};

// Registers the template (".prefab") and scene (".scene") types. Defined with the
// document format; AssetTypes calls it once, on first use, after the engine's own types.
void RegisterDocumentAssetTypes();

// Applies a load's type filter: the main asset when it matches (or when no type is
// given), else the first matching sub-asset, else null.
Asset* PickAsset(const std::vector<Asset*>& assets, const AssetType* type);

// ---- The asset database ----

// The asset database of the current engine: the registry of open bundles (by bundle
// name), the cache of loaded assets (each asset of a bundle loads once), the built-in
// resources folder and the resolution of references between assets.
class AssetDatabase {
public:
    // The current engine's database (created on first use; Engine::Reset drops it).
    static AssetDatabase& Current();

    AssetDatabase();
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // Opens a bundle file synchronously. The bundle already open under the name that
    // the file holds is returned as it is, whatever the path. A missing, unreadable or
    // malformed file gives null; nothing is thrown and nothing is logged (callers log).
    AssetBundle* OpenBundle(const std::string& filePath);
    // Opens a bundle asynchronously: the bundle (or null) at completion.
    std::shared_ptr<BundleRequest> OpenBundleAsync(const std::string& filePath);
    // An open bundle by name (any letter case), or null.
    AssetBundle* FindBundle(std::string_view bundleName) const;
    // Open bundles, by name.
    std::vector<AssetBundle*> Bundles() const;

    // The built-in resources folder (a plain folder beside the bundles; the packaged
    // data folder's "Resources"). Loads go by path without extension plus a type: the
    // file "UI/Prefabs/StartupView.prefab" is found as "UI/Prefabs/StartupView". Any
    // letter case; null when missing or of another type.
    void SetBuiltinFolder(std::string folder);
    const std::string& BuiltinFolder() const { return builtinFolder_; }
    Asset* LoadBuiltin(std::string_view path, const AssetType* type);
    template <class T>
    T* LoadBuiltin(std::string_view path) {
        return dynamic_cast<T*>(LoadBuiltin(path, AssetTypes::Of<T>()));
    }
    // Assets that come with the engine ("Cube", "Sphere", "Default-Font", ...), or null.
    Asset* FindBuiltinAsset(std::string_view name, const AssetType* type = nullptr);

    // Resolves a reference from one asset or document to another at load time:
    //   - a path below "Assets/BundleResources/" is looked up in the open bundles (the
    //     bundle its leading folders name, else any open bundle holding it);
    //   - any other path names a file of the built-in folder (with or without extension);
    //   - `builtin` names an engine asset ("Cube", "Default-Font"); the path is then empty.
    // `subAsset` picks a named sub-asset (a sprite of a sheet). A type filter applies as
    // in loads. Null when nothing matches; nothing is logged here: the caller names the
    // reference and the referring asset in its own log line (each asset loads once, so
    // each unresolved reference is logged once).
    Asset* ResolveReference(std::string_view path, std::string_view subAsset, const AssetType* type,
                            std::string_view builtin = {});

    // Takes ownership of an asset made at run time (a sprite made from a texture).
    template <class T>
    T* Adopt(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        AdoptAsset(std::unique_ptr<Asset>(std::move(asset)));
        return raw;
    }

    // Frames from a request to its completion (default 1; tests raise it). Applies to
    // requests made from now on.
    static void SetAsyncFrames(int frames);
    static int AsyncFrames();

private:
    friend class AssetBundle;
    struct State;
    void AdoptAsset(std::unique_ptr<Asset> asset);
    AssetBundle* Register(std::unique_ptr<AssetBundle> bundle);

    std::string builtinFolder_;
    std::unique_ptr<State> state_;
};

}  // namespace engine
