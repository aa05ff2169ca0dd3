#pragma once
// The manifest: the asset "AssetBundleManifest" of the manifest bundle (the file
// "AssetBundles" in the bundle folder). JSON:
//
//     { "format": 1,
//       "bundles": [ { "name": "config.bundle", "hash": "<sha1 of the bundle file>",
//                      "dependencies": ["images.bundle"] }, ... ] }     sorted by name
//
// Dependencies are direct: the bundles holding what this bundle's assets refer to.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundleManifest final : public Asset {
public:
    struct Bundle {
        std::string name;
        std::string hash;
        std::vector<std::string> dependencies;
    };

    AssetBundleManifest(std::string path, std::vector<Bundle> bundles);

    std::string_view TypeName() const override { return "AssetBundleManifest"; }

    // Every bundle name, in manifest order (sorted).
    std::vector<std::string> GetAllAssetBundles() const;
    // Direct dependencies of a bundle (empty for an unknown name).
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
    // The bundle file's sha1 as lower-case hex, or "" for an unknown name.
    std::string GetAssetBundleHash(std::string_view bundleName) const;
    const std::vector<Bundle>& Bundles() const { return bundles_; }

    // The JSON text of a manifest (the packer writes it); bundles are sorted by name.
    static std::string Write(std::vector<Bundle> bundles);
    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    const Bundle* Find(std::string_view name) const;
    std::vector<Bundle> bundles_;
};

}  // namespace engine
