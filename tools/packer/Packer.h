#pragma once
// The bundle packer: turns a content folder into the packaged data folder.
//
// Input (the content folder):
//   Assets/BundleResources/<asset path>   bundle assets, one bundle per top folder by default
//   Resources/<path>                       the built-in resources folder (copied)
//   Scenes/<name>.scene                    built-in scenes (copied)
//   ProjectSettings.json                   project settings (copied; layers used by the lint)
//   pack.json                              the pack file (below)
//
// Output (the packaged data folder):
//   AssetBundles/<name>.bundle             one zip archive per bundle (engine/assets/AssetBundle.h)
//   AssetBundles/AssetBundles              the manifest bundle (AssetBundleManifest)
//   download.json.txt                      the version index
//   Resources/..., Scenes/..., ProjectSettings.json
//   Linux/                                 the remote tree, when the pack file names one:
//                                          the same bundles, manifest and version index,
//                                          laid out as the content server serves them
//
// The pack file:
//
//     { "version": "1.0.0",                       major.minor.patch
//       "downloadpath": "http://127.0.0.1:8000/",  where installation packages lie
//       "preload": ["lua.bundle"],                 version index entries marked preload
//       "bundles": { "Prefabs/combat": "prefabs_combat.bundle" },
//                                                  folders split into a bundle of their own
//       "remote": "pack.remote.json" }             optional; relative to this file
//
// A remote pack file has the same members (a higher "version") and optionally
// "overlay": a folder (relative to the remote pack file) laid out like the content
// folder whose bundle assets replace or add to the content's. No "remote" there.
//
// A bundle named in "bundles" must be the name the resource mapping gives its folder
// (BundleNaming.h: "Prefabs/combat" -> "prefabs_combat.bundle"); since the most general
// bundle wins, a split is only reachable when no bundle exists for a shorter prefix.
//
// Version index file names are relative to the bundle folder ("config.bundle",
// "AssetBundles"), as the download folder holds them.
//
// Output bytes depend only on the input: sorted entries, fixed time stamps, a fixed
// compression level. The lint checks the input and then loads the output in a fresh
// engine, as the game would. Errors: duplicate paths after case folding, unknown
// extensions, component types, properties or layers, unresolved references or ones of
// the wrong type, files at the top of Assets/BundleResources, unreachable sub-bundles,
// damaged files, bad pack files. Warning: a bundle scene that the synchronous scene load
// cannot reach (its bundle is not named after it).
//
// Pack resets the current engine (engine::Engine::Reset) and the project settings before
// and after the lint, so it must not run inside a frame.

#include <string>
#include <vector>

namespace zanpack {

struct Message {
    bool error = true;
    std::string where;  // a content path, or "" for the pack as a whole
    std::string text;
    std::string ToString() const;
};

struct PackOptions {
    std::string contentDir;
    std::string outDir;
    // Default: <contentDir>/pack.json.
    std::string packFile;
};

struct PackReport {
    std::vector<Message> messages;
    std::vector<std::string> bundles;  // packaged bundle names, sorted
    int assetCount = 0;
    bool HasErrors() const;
    size_t ErrorCount() const;
};

PackReport Pack(const PackOptions& options);

}  // namespace zanpack
