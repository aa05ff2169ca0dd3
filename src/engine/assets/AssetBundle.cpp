/*
 * Opens a zip archive as a bundle and loads assets out of it on demand. OpenFile checks the whole
 * index before an object exists, so the methods after it work on names already known to be lower
 * case and present in the archive. Load, LoadAll and, by way of a request, LoadAsync all end in
 * LoadSlot, which runs a type's loader once per entry and keeps the outcome, good or bad, in
 * loaded_. The bundle owns the loaded assets through those slots and hands out plain pointers.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetTypesJson.h"
#include "engine/assets/Zip.h"
#include "engine/core/Log.h"

namespace engine {

struct AssetBundle::Archive {
    std::unique_ptr<ZipReader> zip;
};

// The outcome of one entry's load. assets owns the objects, while list holds plain pointers into
// it, so the two must be filled and dropped together.
struct AssetBundle::Slot {
    bool loading = false;
    bool failed = false;
    LoadedAssets assets;
    std::vector<Asset*> list;  // main first, then sub-assets
};

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// An absent list leaves the pointer null and counts as success with nothing added. On failure,
// strings read before the bad element stay in out, so callers must discard it.
bool ReadStringList(const json::Tree& object, std::string_view name, std::vector<std::string>& out,
                    std::string& error) {
    const json::Tree* list = nullptr;
    if (!assetjson::OptionalArray(object, name, list, error)) return false;
    for (size_t i = 0; list && i < list->Size(); ++i) {
        if (!(*list)[i].IsString()) {
            error = "\"" + std::string(name) + "\" holds a value that is not a string";
            return false;
        }
        out.push_back((*list)[i].AsString());
    }
    return true;
}

bool IsLowerCase(std::string_view s) { return AssetLower(s) == s; }

}  // namespace

AssetBundle::AssetBundle(std::string name, std::string filePath, std::unique_ptr<Archive> archive,
                         std::vector<BundleEntry> entries, std::vector<std::string> sideFiles)
    : Object(std::move(name)),
      filePath_(std::move(filePath)),
      archive_(std::move(archive)),
      entries_(std::move(entries)),
      sideFiles_(std::move(sideFiles)) {
    for (size_t i = 0; i < entries_.size(); ++i) byName_.emplace(entries_[i].name, i);
}

// Defined here because Archive and Slot are incomplete in the header, and unique_ptr needs the
// full types to delete them.
AssetBundle::~AssetBundle() = default;

std::unique_ptr<AssetBundle> AssetBundle::OpenFile(const std::string& filePath, std::string* error) {
    std::string why;
    auto zip = ZipReader::OpenFile(filePath, &why);
    if (!zip) {
        SetError(error, filePath + ": " + why);
        return nullptr;
    }
    auto indexText = zip->Read(kBundleIndexEntry, &why);
    if (!indexText) {
        SetError(error, filePath + ": no bundle index (" + why + ")");
        return nullptr;
    }
    json::Tree index;
    int format = 0;
    std::string name;
    const json::Tree* assets = nullptr;
    std::vector<std::string> sideFiles;
    if (!assetjson::ParseObject(*indexText, index, why) || !assetjson::OptionalInt(index, "format", format, why) ||
        !assetjson::OptionalString(index, "name", name, why) ||
        !assetjson::OptionalArray(index, "assets", assets, why) ||
        !ReadStringList(index, "sideFiles", sideFiles, why)) {
        SetError(error, filePath + ": bad bundle index: " + why);
        return nullptr;
    }
    // Format starts at 0 and just 1 is accepted, so the index has to state its format to get past
    // this point.
    if (format != 1) {
        SetError(error, filePath + ": unknown bundle index format " + std::to_string(format));
        return nullptr;
    }
    // A slash is refused on top of the entry name check, so a bundle's name is a single path
    // component.
    if (name.empty() || !IsSafeEntryName(name) || name.find('/') != std::string::npos) {
        SetError(error, filePath + ": bad bundle name \"" + name + "\"");
        return nullptr;
    }
    std::vector<BundleEntry> entries;
    std::map<std::string, bool, std::less<>> seen;
    for (size_t i = 0; assets && i < assets->Size(); ++i) {
        const json::Tree& a = (*assets)[i];
        BundleEntry e;
        if (!a.IsObject() || !assetjson::OptionalString(a, "name", e.name, why) ||
            !assetjson::OptionalString(a, "path", e.path, why) || !assetjson::OptionalString(a, "type", e.type, why) ||
            !assetjson::OptionalString(a, "scene", e.scene, why) ||
            !ReadStringList(a, "references", e.references, why)) {
            // A value that is not an object fails before any reader has set a reason, so the
            // reason is filled in here.
            if (!a.IsObject()) why = "not an object";
            SetError(error, filePath + ": bad bundle index entry " + std::to_string(i) + ": " + why);
            return nullptr;
        }
        // Lookups lower-case the name they are given and then compare exactly, so an entry with a
        // capital letter could not be found again. A repeated name would leave its second entry
        // unreachable through byName_, which keeps the first.
        if (!IsSafeEntryName(e.name) || !IsLowerCase(e.name) || !zip->Has(e.name) || seen.count(e.name)) {
            SetError(error, filePath + ": bundle index entry \"" + e.name +
                                "\" is unsafe, not lower case, repeated or missing");
            return nullptr;
        }
        // An entry without a path falls back to its lower-case name, so log lines and the loader's
        // source have something to show.
        if (e.path.empty()) e.path = e.name;
        seen.emplace(e.name, true);
        entries.push_back(std::move(e));
    }
    for (const std::string& s : sideFiles) {
        if (!IsSafeEntryName(s) || !IsLowerCase(s) || !zip->Has(s)) {
            SetError(error, filePath + ": side file \"" + s + "\" is unsafe, not lower case or missing");
            return nullptr;
        }
    }
    auto archive = std::make_unique<Archive>();
    archive->zip = std::move(zip);
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<AssetBundle>(
        new AssetBundle(std::move(name), filePath, std::move(archive), std::move(entries), std::move(sideFiles)));
}

std::vector<std::string> AssetBundle::AllAssetNames() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const BundleEntry& e : entries_) out.push_back(e.name);
    return out;
}

// The pointer refers into entries_, which is not changed after construction, so it holds for as
// long as the bundle does.
const BundleEntry* AssetBundle::Entry(std::string_view name) const {
    auto it = byName_.find(AssetLower(name));
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

bool AssetBundle::Contains(std::string_view name) const { return Entry(name) != nullptr; }

// Goes straight to the archive without consulting the index list, which is how side files can be
// read although Entry does not know them.
std::optional<std::string> AssetBundle::ReadEntry(std::string_view name) const {
    return archive_->zip->Read(AssetLower(name));
}

// Returns the finished slot of an entry, running its loader on the first call. Null covers an
// unknown name, a failed load and a load still in progress; the first of these logs nothing.
AssetBundle::Slot* AssetBundle::LoadSlot(std::string_view name) {
    const BundleEntry* entry = Entry(name);
    if (!entry) return nullptr;
    auto found = loaded_.find(entry->name);
    if (found != loaded_.end()) {
        Slot* s = found->second.get();
        // A loader may ask this bundle for another asset. If A's loader asks for B and B's loader
        // asks for A, the second request for A arrives here and gets null instead of recursing
        // without end.
        if (s->loading) {
            Log::Error("Bundle '{0}': '{1}' refers to itself while it loads", Name(), entry->path);
            return nullptr;
        }
        // A failed slot stays in the map, so a damaged entry is neither read nor logged a second
        // time.
        return s->failed ? nullptr : s;
    }
    // The slot goes into the map before the loader runs, so that a nested request can see the
    // loading flag. Nested loads may add slots of their own; this pointer stays valid because each
    // slot has its own allocation.
    Slot* slot = loaded_.emplace(entry->name, std::make_unique<Slot>()).first->second.get();
    slot->loading = true;
    std::string error;
    auto bytes = archive_->zip->Read(entry->name, &error);
    // A type named in the index takes precedence; without one, the entry name decides.
    const AssetType* type = entry->type.empty() ? AssetTypes::ForPath(entry->name) : AssetTypes::Find(entry->type);
    bool ok = false;
    if (!bytes) {
        error = "damaged entry: " + error;
    } else if (!type || !type->load) {
        error = "no loader for type \"" + entry->type + "\"";
    } else {
        AssetSource source;
        source.path = entry->path;
        source.bytes = *bytes;
        source.bundle = this;
        // Lets a loader fetch a companion entry, such as a sprite sheet beside its PNG. The path
        // is lower-cased to match the archive's names.
        source.readBeside = [this](std::string_view path) { return archive_->zip->Read(AssetLower(path)); };
        // An exception becomes an ordinary failure. If it escaped, the loading flag would stay set
        // and later requests would be reported as self-references.
        try {
            ok = type->load(source, slot->assets, error);
        } catch (const std::exception& ex) {
            error = ex.what();
            ok = false;
        }
        if (ok && !slot->assets.main) {
            ok = false;
            error = "the loader made no asset";
        }
    }
    slot->loading = false;
    if (!ok) {
        Log::Error("Bundle '{0}': cannot load '{1}': {2}", Name(), entry->path, error);
        // A loader can fail after making some of its assets, so whatever it left behind is
        // released.
        slot->assets = {};
        slot->failed = true;
        return nullptr;
    }
    // The main asset must come first: AssetDatabase::ResolveReference treats index 0 as the main
    // asset and searches for sub-assets from index 1.
    slot->list.push_back(slot->assets.main.get());
    for (auto& s : slot->assets.subAssets) slot->list.push_back(s.get());
    for (Asset* a : slot->list) a->bundleName_ = Name();
    return slot;
}

Asset* AssetBundle::Load(std::string_view name, const AssetType* type) {
    Slot* slot = LoadSlot(name);
    return slot ? PickAsset(slot->list, type) : nullptr;
}

std::vector<Asset*> AssetBundle::LoadAll(std::string_view name) {
    Slot* slot = LoadSlot(name);
    return slot ? slot->list : std::vector<Asset*>{};
}

// Nothing is read here. The request calls Load when it completes at a later async point.
std::shared_ptr<AssetRequest> AssetBundle::LoadAsync(std::string_view name, const AssetType* type) {
    auto request = std::make_shared<AssetRequest>(this, std::string(name), type);
    AssetOperation::Schedule(request);
    return request;
}

std::vector<std::string> AssetBundle::SceneNames() const {
    std::vector<std::string> out;
    for (const BundleEntry& e : entries_) {
        if (!e.scene.empty()) out.push_back(e.scene);
    }
    return out;
}

// Compares with case folded on both sides. If two entries carry the same scene name, the earlier
// one in bundle order wins.
std::string AssetBundle::ScenePath(std::string_view sceneName) const {
    const std::string lower = AssetLower(sceneName);
    for (const BundleEntry& e : entries_) {
        if (!e.scene.empty() && AssetLower(e.scene) == lower) return e.name;
    }
    return {};
}

}  // namespace engine
