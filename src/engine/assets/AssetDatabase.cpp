/*
 * Keeps the open bundles, the built-in files and the engine's own assets, and finds assets among
 * them. Its state is one service per engine, reached through Current. Bundles are keyed by
 * lower-cased name, with a second map from file path to name so that opening the same path again
 * skips the file. ResolveReference ties the sources together: it picks an engine asset, an open
 * bundle or the built-in folder according to the form of the reference. Loaded objects stay owned
 * here or by their bundle, and callers get plain pointers.
 */
#include <algorithm>
#include <map>
#include <set>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/BundleNaming.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

// Plays the same part for a built-in file as a bundle's slot does for an entry: it owns the loaded
// assets and remembers a failure.
struct FileSlot {
    bool failed = false;
    bool loading = false;
    LoadedAssets assets;
    std::vector<Asset*> list;
};

}  // namespace

struct AssetDatabase::State {
    std::map<std::string, std::unique_ptr<AssetBundle>, std::less<>> bundles;  // by lower-cased name
    std::map<std::string, std::string, std::less<>> nameOfFile;                // file path -> bundle name
    std::vector<std::unique_ptr<Asset>> adopted;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> engineAssets;     // by lower-cased name
    std::map<std::string, std::unique_ptr<FileSlot>, std::less<>> builtinFiles;  // by lower-cased relative path
    int asyncFrames = 1;

    FileSlot* LoadBuiltinFile(const std::string& folder, const std::string& relative);
};

AssetDatabase::AssetDatabase() : state_(std::make_unique<State>()) {}

AssetDatabase::~AssetDatabase() = default;

AssetDatabase& AssetDatabase::Current() { return Engine::Current().Service<AssetDatabase>(); }

// At least one frame, which also keeps the progress division in AssetOperation::Step away from
// zero.
void AssetDatabase::SetAsyncFrames(int frames) { Current().state_->asyncFrames = std::max(1, frames); }

int AssetDatabase::AsyncFrames() { return Current().state_->asyncFrames; }

// If the name is taken, the bundle passed in is destroyed and the one already open is returned.
// Callers must go on with the returned pointer, not one they took before the call.
AssetBundle* AssetDatabase::Register(std::unique_ptr<AssetBundle> bundle) {
    const std::string key = AssetLower(bundle->BundleName());
    auto it = state_->bundles.find(key);
    if (it != state_->bundles.end()) return it->second.get();  // already open under that name
    AssetBundle* raw = bundle.get();
    state_->bundles.emplace(key, std::move(bundle));
    return raw;
}

AssetBundle* AssetDatabase::OpenBundle(const std::string& filePath) {
    auto known = state_->nameOfFile.find(filePath);
    if (known != state_->nameOfFile.end()) {
        // A path recorded earlier is answered from the open bundles without touching the file.
        if (AssetBundle* b = FindBundle(known->second)) return b;
    }
    std::unique_ptr<AssetBundle> bundle = AssetBundle::OpenFile(filePath);
    if (!bundle) return nullptr;
    // Taken before the move, since the bundle may be gone after Register.
    const std::string name = AssetLower(bundle->BundleName());
    AssetBundle* open = Register(std::move(bundle));
    // Recorded even when Register returned an older bundle of that name. Two paths whose files
    // both name themselves "config.bundle" therefore lead to one object, the one opened first.
    state_->nameOfFile[filePath] = name;
    return open;
}

std::shared_ptr<BundleRequest> AssetDatabase::OpenBundleAsync(const std::string& filePath) {
    auto request = std::make_shared<BundleRequest>(filePath);
    AssetOperation::Schedule(request);
    return request;
}

AssetBundle* AssetDatabase::FindBundle(std::string_view bundleName) const {
    auto it = state_->bundles.find(AssetLower(bundleName));
    return it == state_->bundles.end() ? nullptr : it->second.get();
}

std::vector<AssetBundle*> AssetDatabase::Bundles() const {
    std::vector<AssetBundle*> out;
    for (const auto& [name, b] : state_->bundles) out.push_back(b.get());
    return out;
}

void AssetDatabase::SetBuiltinFolder(std::string folder) { builtinFolder_ = std::move(folder); }

// Loads a file of the built-in folder once and keeps the result under its lower-cased relative
// path. Later calls get the same slot, or null after a failure. The folder is not part of the key,
// so files loaded before a change of folder keep being served from the map.
FileSlot* AssetDatabase::State::LoadBuiltinFile(const std::string& folder, const std::string& relative) {
    const std::string key = AssetLower(relative);
    auto found = builtinFiles.find(key);
    if (found != builtinFiles.end()) {
        FileSlot* s = found->second.get();
        if (s->loading) {
            Log::Error("Built-in resource '{0}' refers to itself while it loads", relative);
            return nullptr;
        }
        return s->failed ? nullptr : s;
    }
    FileSlot* slot = builtinFiles.emplace(key, std::make_unique<FileSlot>()).first->second.get();
    const std::string file = Paths::Join(folder, relative);
    const AssetType* type = AssetTypes::ForPath(relative);
    std::string error;
    bool ok = false;
    // The slot is marked failed so that the next request for this path ends at the lookup above.
    if (!type) {
        // Not an asset file (no loader for its extension): quietly not there.
        slot->failed = true;
        return nullptr;
    }
    auto bytes = Files::ReadBytes(file, &error);
    if (bytes) {
        // A local copy of the file as a string; it stays alive until the loader has returned.
        const std::string data(bytes->begin(), bytes->end());
        AssetSource source;
        source.path = relative;
        source.bytes = data;
        // The folder is captured by value, so the function does not depend on the caller's string.
        // A path that JoinInside does not accept counts as a missing file.
        source.readBeside = [folder](std::string_view path) -> std::optional<std::string> {
            auto inside = Paths::JoinInside(folder, path);
            if (!inside) return std::nullopt;
            auto b = Files::ReadBytes(*inside);
            if (!b) return std::nullopt;
            return std::string(b->begin(), b->end());
        };
        // The slot is already in the map, so a loader that comes back to its own file meets this
        // flag and gets null instead of recursing.
        slot->loading = true;
        try {
            ok = type->load(source, slot->assets, error);
        } catch (const std::exception& ex) {
            error = ex.what();
        }
        // Reached after an exception as well, because the catch above falls through with ok still
        // false.
        slot->loading = false;
        if (ok && !slot->assets.main) {
            ok = false;
            error = "the loader made no asset";
        }
    }
    if (!ok) {
        Log::Error("Built-in resource '{0}' cannot be loaded: {1}", relative, error);
        slot->assets = {};
        slot->failed = true;
        return nullptr;
    }
    // Main asset first, as in a bundle's slot; the sub-asset search in ResolveReference depends on
    // it.
    slot->list.push_back(slot->assets.main.get());
    for (auto& s : slot->assets.subAssets) slot->list.push_back(s.get());
    return slot;
}

// One path can match several files. They are tried in order, and one that fails to load or holds
// nothing of the wanted type gives way to the next.
Asset* AssetDatabase::LoadBuiltin(std::string_view path, const AssetType* type) {
    for (const std::string& relative : FindBuiltinFiles(builtinFolder_, path)) {
        FileSlot* slot = state_->LoadBuiltinFile(builtinFolder_, relative);
        if (!slot) continue;
        if (Asset* a = PickAsset(slot->list, type)) return a;
    }
    return nullptr;
}

// Makes the asset on first request and keeps it by lower-cased name. It is stored before the type
// is checked, so a request with the wrong type returns null but a later one with the right type
// finds the same object. A name nothing can be made for is not remembered.
Asset* AssetDatabase::FindBuiltinAsset(std::string_view name, const AssetType* type) {
    const std::string key = AssetLower(name);
    auto it = state_->engineAssets.find(key);
    if (it == state_->engineAssets.end()) {
        std::unique_ptr<Asset> made = MakeBuiltinAsset(name);
        if (!made) return nullptr;
        it = state_->engineAssets.emplace(key, std::move(made)).first;
    }
    Asset* a = it->second.get();
    return (type == nullptr || type->IsA(a)) ? a : nullptr;
}

// Turns a stored reference into an asset. A builtin name overrides the path; otherwise the path
// selects a bundle or the built-in folder, and the sub-asset name and type then choose among the
// objects that file gave. Null means nothing matched.
Asset* AssetDatabase::ResolveReference(std::string_view path, std::string_view subAsset, const AssetType* type,
                                       std::string_view builtin) {
    if (!builtin.empty()) return FindBuiltinAsset(builtin, type);
    if (path.empty()) return nullptr;

    std::vector<Asset*> candidates;
    if (auto below = PathBelowBundleRoot(path)) {
        const std::string full = AssetLower(path);
        AssetBundle* holder = nullptr;
        // The bundle that the path itself points to is asked first, which usually spares a search
        // through the others.
        const std::string named =
            BundleNameOfPath(*below, [&](std::string_view n) { return FindBundle(n) != nullptr; });
        if (!named.empty() && FindBundle(named)->Contains(full)) holder = FindBundle(named);
        // Otherwise the open bundles are searched in name order and the first that lists the asset
        // wins. A bundle that is not open is not opened for this.
        for (auto it = state_->bundles.begin(); !holder && it != state_->bundles.end(); ++it) {
            if (it->second->Contains(full)) holder = it->second.get();
        }
        if (holder) candidates = holder->LoadAll(full);
    } else {
        for (const std::string& relative : FindBuiltinFiles(builtinFolder_, path)) {
            FileSlot* slot = state_->LoadBuiltinFile(builtinFolder_, relative);
            if (!slot) continue;
            candidates = slot->list;
            // Without a sub-asset name the search goes on until a file offers the wanted type.
            // With one, the first file that loads settles it, and its sub-assets alone are
            // searched below.
            if (subAsset.empty() ? PickAsset(candidates, type) != nullptr : true) break;
        }
    }
    if (subAsset.empty()) return PickAsset(candidates, type);
    const std::string sub = AssetLower(subAsset);
    for (size_t i = 1; i < candidates.size(); ++i) {  // sub-assets follow the main asset
        Asset* a = candidates[i];
        if (AssetLower(a->Name()) == sub && (type == nullptr || type->IsA(a))) return a;
    }
    return nullptr;
}

// Takes ownership for the life of the database; adopted assets are not entered in a lookup map, so
// callers keep their own pointer.
void AssetDatabase::AdoptAsset(std::unique_ptr<Asset> asset) {
    if (asset) state_->adopted.push_back(std::move(asset));
}

}  // namespace engine
