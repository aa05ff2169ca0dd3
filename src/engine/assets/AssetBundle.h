#pragma once
// An open asset bundle.
//
// A bundle file is a zip archive. Its assets are entries under their lower-cased full
// names ("assets/bundleresources/config/mapinfo.json.txt"); texts, PNG, WAV and MP3 are
// stored as they are, the engine's own formats as JSON. One more entry, the index
// (kBundleIndexEntry), names the bundle and lists its assets in bundle order:
//
//     { "format": 1,
//       "name": "config.bundle",
//       "assets": [ { "name": "assets/bundleresources/config/mapinfo.json.txt",
//                     "path": "Assets/BundleResources/Config/MapInfo.json.txt",
//                     "type": "TextAsset",
//                     "references": ["Assets/BundleResources/Images/UISprite.png", ...],
//                     "scene": "1005" },                       scenes only
//                   ... ],
//       "sideFiles": [ "assets/bundleresources/images/uisprite.png.sprites", ... ] }
//
// Side files are read by the loader of the asset beside them (a sprite sheet beside its
// PNG) and are not assets themselves. Every name is lower case; "path" keeps the letter
// case of the source. Names never contain "..", "\" or a leading "/".
//
// Lookups fold letter case. Each asset loads once; later loads return the same object.
// Bundles are never closed while their engine lives.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetOperation.h"

namespace engine {

inline constexpr std::string_view kBundleIndexEntry = "__bundle_index.json";

// One asset as the index lists it.
struct BundleEntry {
    std::string name;  // lower-cased full name
    std::string path;  // original case
    std::string type;  // registered type name
    std::vector<std::string> references;
    std::string scene;  // scene name (file stem) for scenes, else ""
};

class AssetBundle : public Object {
public:
    ~AssetBundle() override;

    // The bundle's name ("config.bundle"; the manifest bundle is "AssetBundles").
    const std::string& BundleName() const { return Name(); }
    const std::string& FilePath() const { return filePath_; }

    // Every asset's lower-cased full name, in bundle order (sorted by the packer).
    std::vector<std::string> AllAssetNames() const;
    bool Contains(std::string_view name) const;
    // The index entry of an asset (any letter case), or null.
    const BundleEntry* Entry(std::string_view name) const;
    const std::vector<BundleEntry>& Entries() const { return entries_; }

    // Loads an asset by full name (any letter case). With a type: the main asset when it
    // is one, else the first sub-asset that is one, else null. Without: the main asset.
    // Null for a missing name, without a log. A damaged entry gives null and is logged
    // once.
    Asset* Load(std::string_view name, const AssetType* type);
    template <class T>
    T* Load(std::string_view name) {
        return dynamic_cast<T*>(Load(name, AssetTypes::Of<T>()));
    }
    // Every asset the file gives (main first, then its sub-assets), loading it if needed;
    // empty when missing or damaged.
    std::vector<Asset*> LoadAll(std::string_view name);
    // The same asynchronously: the request completes at the async point k frames on,
    // with the asset or null (missing name, wrong type), progress 1 either way.
    std::shared_ptr<AssetRequest> LoadAsync(std::string_view name, const AssetType* type);

    // Scenes it holds: their names (file stems, original case) in bundle order.
    std::vector<std::string> SceneNames() const;
    // The full name of the scene with that name (any letter case), or "".
    std::string ScenePath(std::string_view sceneName) const;

    // The raw bytes of an entry (asset or side file; any letter case), or none.
    std::optional<std::string> ReadEntry(std::string_view name) const;

    // Opens a bundle file without registering it. Null, with the reason in `error`, when
    // the file is missing, unreadable, not a zip archive or has no valid index.
    static std::unique_ptr<AssetBundle> OpenFile(const std::string& filePath, std::string* error = nullptr);

private:
    struct Archive;
    struct Slot;
    AssetBundle(std::string name, std::string filePath, std::unique_ptr<Archive> archive,
                std::vector<BundleEntry> entries, std::vector<std::string> sideFiles);

    Slot* LoadSlot(std::string_view name);

    bool CanDestroy() const override { return false; }

    std::string filePath_;
    std::unique_ptr<Archive> archive_;
    std::vector<BundleEntry> entries_;
    std::vector<std::string> sideFiles_;
    std::map<std::string, size_t, std::less<>> byName_;  // lower-cased name -> entries_ index
    std::map<std::string, std::unique_ptr<Slot>, std::less<>> loaded_;
};

}  // namespace engine
