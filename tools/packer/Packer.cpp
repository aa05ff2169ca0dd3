/*
 * Turns a content folder into bundles, a manifest bundle, a version index and copied loose files,
 * then loads its own output back to lint it. Pack reads the main pack file and the remote one it
 * may name, and sends each through BuildTree, which collects files, assigns bundles, reads
 * references, writes and lints. Problems gather as messages in one PackReport, and a stage
 * compares error counts to decide whether to go on. The lint uses the process-wide engine and
 * asset database and resets them before and after, so a caller must not keep engine state across a
 * call.
 */
#include "Packer.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetTypesJson.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Sha1.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateLint.h"
#include "engine/assets/Zip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/json/Writer.h"

namespace zanpack {

namespace fs = std::filesystem;
using engine::AssetLower;

// An empty where leaves out its part: an error at "a.mat" reads "error: a.mat: cannot read", and
// one without a place reads "error: cannot read".
std::string Message::ToString() const {
    std::string out = error ? "error: " : "warning: ";
    if (!where.empty()) out += where + ": ";
    return out + text;
}

bool PackReport::HasErrors() const { return ErrorCount() > 0; }

// Counts afresh on every call and passes over warnings. BuildTree takes the number before and
// after its work, so errors of an earlier stage are not held against it.
size_t PackReport::ErrorCount() const {
    return static_cast<size_t>(
        std::count_if(messages.begin(), messages.end(), [](const Message& m) { return m.error; }));
}

namespace {

// Appended to the full PNG name, not put in place of its extension: the sheet of "hero.png" is
// "hero.png.sprites".
constexpr std::string_view kSheetExtension = ".sprites";
constexpr std::string_view kVersionIndex = "download.json.txt";
// Holds the remote tree below the output folder. RemoveOutput lists the same name in its local
// branch, so the two must be changed together.
constexpr std::string_view kRemoteFolder = "Linux";

// Recording an error stops nothing by itself; the caller decides whether to skip a file, return or
// go on. Only a reference is held, so the report has to outlive this object.
struct Reporter {
    PackReport& report;
    void Error(std::string where, std::string text) {
        report.messages.push_back({true, std::move(where), std::move(text)});
    }
    void Warning(std::string where, std::string text) {
        report.messages.push_back({false, std::move(where), std::move(text)});
    }
};

// The settings of one pack file after checking. Remote is filled only for the main file and
// overlay only for a remote one, as ReadPackFile reports the other combinations.
struct PackFile {
    std::string path;
    std::string version;
    std::string downloadpath;
    std::vector<std::string> preload;
    std::map<std::string, std::string> splits;  // lower-cased folder prefix -> bundle name
    std::string remote;                         // absolute path or ""
    std::string overlay;                        // absolute path or ""
};

// One content file on its way through the packer: CollectTree fills the paths and the type, Assign
// the bundle and scene name, and BuildTree the references. For rel "UI/Icon.png" the entry name is
// "assets/bundleresources/ui/icon.png".
struct SourceAsset {
    std::string rel;        // below Assets/BundleResources/, original case
    std::string full;       // Assets/BundleResources/<rel>
    std::string lowerFull;  // the entry name
    std::string file;       // on disk
    // Not owned here, and never null for an asset in the set, because files without a known type
    // are left out.
    const engine::AssetType* type = nullptr;
    std::string bundle;
    // Spelled as in the source document, so they must go through AssetLower before a lookup in
    // byName.
    std::vector<std::string> references;
    std::string scene;
    std::string sheetFile;  // the ".sprites" side file on disk, or ""
};

// The map holds positions in the vector, so any reordering of assets has to rebuild it, as Collect
// does after sorting.
struct ContentSet {
    std::vector<SourceAsset> assets;       // by entry name
    std::map<std::string, size_t> byName;  // entry name -> index
};

// An empty file and a failed read both give an empty string. A caller that must tell them apart
// passes error and checks whether it was filled.
std::string ReadFileText(const std::string& path, std::string* error = nullptr) {
    auto bytes = engine::Files::ReadBytes(path, error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool IsDocument(const SourceAsset& a) {
    const std::string ext = engine::AssetExtensionOf(a.rel);
    return ext == ".prefab" || ext == ".scene";
}

// Accepts exactly three groups of decimal digits: "1.20.3" gives {1, 20, 3}, while "1.2", "1..3"
// and "1.2.x" fail. After a failure parts may hold the groups read so far.
bool ParseVersion(std::string_view text, std::vector<unsigned long long>& parts) {
    parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // The limit of 18 digits keeps std::stoull within 64 bits, so it cannot throw on a long
        // number.
        if (part.empty() || part.size() > 18 || part.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        parts.push_back(std::stoull(std::string(part)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts.size() == 3;
}

// ---- The pack file ----

bool ReadStrings(const engine::json::Tree& doc, std::string_view name, std::vector<std::string>& out,
                 std::string& error) {
    // The pointer stays null when the document has no such list, and the loop below then does
    // nothing. A missing list is therefore an empty one, not an error.
    const engine::json::Tree* list = nullptr;
    if (!engine::assetjson::OptionalArray(doc, name, list, error)) return false;
    for (size_t i = 0; list && i < list->Size(); ++i) {
        if (!(*list)[i].IsString()) {
            error = "\"" + std::string(name) + "\" holds a value that is not a string";
            return false;
        }
        out.push_back((*list)[i].AsString());
    }
    return true;
}

// Returns nothing when the file cannot be read or holds a bad value. Misplaced "remote" and
// "overlay" settings are only reported and a value still comes back, so the caller also has to
// check the report for errors.
std::optional<PackFile> ReadPackFile(const std::string& path, bool remote, Reporter& r) {
    std::string error;
    const std::string text = ReadFileText(path, &error);
    if (!error.empty()) {
        r.Error(path, "cannot read the pack file: " + error);
        return std::nullopt;
    }
    engine::json::Tree doc;
    PackFile p;
    p.path = path;
    std::string remoteName, overlayName;
    // The chain stops at the first failure, so error holds the message of exactly that step.
    if (!engine::assetjson::ParseObject(text, doc, error) ||
        !engine::assetjson::OptionalString(doc, "version", p.version, error) ||
        !engine::assetjson::OptionalString(doc, "downloadpath", p.downloadpath, error) ||
        !ReadStrings(doc, "preload", p.preload, error) ||
        !engine::assetjson::OptionalString(doc, "remote", remoteName, error) ||
        !engine::assetjson::OptionalString(doc, "overlay", overlayName, error)) {
        r.Error(path, error);
        return std::nullopt;
    }
    std::vector<unsigned long long> parts;
    if (!ParseVersion(p.version, parts)) {
        r.Error(path, "\"version\" must be major.minor.patch (unsigned decimal numbers), not \"" + p.version + "\"");
        return std::nullopt;
    }
    // A missing or null "bundles" simply means no folder is split off.
    if (const engine::json::Tree* b = doc.Find("bundles"); b && !b->IsNull()) {
        if (!b->IsObject()) {
            r.Error(path, "\"bundles\" is not an object");
            return std::nullopt;
        }
        for (const auto& [folder, name] : b->GetMembers()) {
            if (!name.IsString()) {
                r.Error(path, "\"bundles\"." + folder + " is not a bundle name");
                return std::nullopt;
            }
            // "Levels/City/" becomes "levels/city". Assign expects the prefix without a closing
            // slash, because it tests for the slash after it separately. A folder given as "/"
            // ends up empty and is refused there.
            std::string prefix = AssetLower(folder);
            while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
            p.splits[prefix] = AssetLower(name.AsString());
        }
    }
    // The remote and overlay paths are taken relative to the folder of the pack file that names
    // them, not to the working directory.
    const std::string dir = engine::Paths::FolderOf(path);
    if (remote && !remoteName.empty()) r.Error(path, "a remote pack file cannot name another remote");
    if (!remote && !overlayName.empty()) r.Error(path, "\"overlay\" belongs in a remote pack file");
    if (!remote && !remoteName.empty()) p.remote = engine::Paths::Join(dir, remoteName);
    if (remote && !overlayName.empty()) p.overlay = engine::Paths::Join(dir, overlayName);
    return p;
}

// ---- Collecting the bundle assets ----

// Files below `root`, relative with "/", sorted; hidden files (".name") are left out.
std::vector<std::string> WalkFiles(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder gives an empty list. CopyTree and the lint rely on this for the optional
    // Resources and Scenes folders.
    if (!fs::is_directory(root, ec)) return out;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // Without this the walk would still go down into a hidden folder and pick up the
            // visible files inside it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        out.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    // The file system gives no fixed order. Sorting keeps the output and the choice of which
    // duplicate gets reported the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Adds the files of one tree to the set. The overlay pass runs on the set the content pass filled:
// a file with the same entry name replaces the earlier one and others are added. A file with a
// problem is reported and skipped, so one run shows the problems of all files.
void CollectTree(const std::string& contentDir, ContentSet& set, std::map<std::string, std::string>& sheets,
                 bool overlay, Reporter& r) {
    const std::string root = engine::Paths::Join(contentDir, "Assets/BundleResources");
    // Kept per tree on purpose: the same name in the content and in the overlay is a replacement,
    // not a duplicate.
    std::map<std::string, std::string> seen;  // entry name -> path as found, within this tree
    for (const std::string& rel : WalkFiles(root)) {
        const std::string full = std::string(engine::kBundleAssetRoot) + rel;
        const std::string lower = AssetLower(full);
        auto dup = seen.find(lower);
        if (dup != seen.end()) {
            r.Error(full, "duplicate path after case folding (also " + dup->second + ")");
            continue;
        }
        seen.emplace(lower, full);
        if (rel.find('/') == std::string::npos) {
            r.Error(full, "a content file at the top level of Assets/BundleResources needs a folder");
            continue;
        }
        const std::string file = engine::Paths::Join(root, rel);
        if (engine::AssetExtensionOf(rel) == kSheetExtension) {
            // Filed under the entry name of its PNG: "assets/bundleresources/ui/hero.png.sprites"
            // is stored as "assets/bundleresources/ui/hero.png". The owner may not have been seen
            // yet, so the match waits until both trees are read. A sheet in the overlay takes the
            // place of the content's sheet.
            sheets[lower.substr(0, lower.size() - kSheetExtension.size())] = file;
            continue;
        }
        const engine::AssetType* type = engine::AssetTypes::ForPath(rel);
        if (!type) {
            r.Error(full, "unknown extension \"" + engine::AssetExtensionOf(rel) + "\"");
            continue;
        }
        SourceAsset a;
        a.rel = rel;
        a.full = full;
        a.lowerFull = lower;
        a.file = file;
        a.type = type;
        auto it = set.byName.find(lower);
        if (it != set.byName.end()) {
            // The replacement goes into the same slot, so the index in byName stays right.
            if (overlay) set.assets[it->second] = std::move(a);
            continue;
        }
        set.byName.emplace(lower, set.assets.size());
        set.assets.push_back(std::move(a));
    }
}

ContentSet Collect(const std::string& contentDir, const std::string& overlayDir, Reporter& r) {
    ContentSet set;
    std::map<std::string, std::string> sheets;
    // Reported here because WalkFiles treats a missing folder as an empty one, which would
    // otherwise pack nothing without a word.
    if (!fs::is_directory(engine::Paths::Join(contentDir, "Assets/BundleResources"))) {
        r.Error(contentDir, "no Assets/BundleResources folder");
    }
    CollectTree(contentDir, set, sheets, false, r);
    if (!overlayDir.empty()) CollectTree(overlayDir, set, sheets, true, r);
    // Entry name order carries on into the asset list of each bundle, whichever tree a file came
    // from.
    std::sort(set.assets.begin(), set.assets.end(),
              [](const SourceAsset& a, const SourceAsset& b) { return a.lowerFull < b.lowerFull; });
    // Sorting moved the assets, so the positions stored during collection no longer fit.
    set.byName.clear();
    for (size_t i = 0; i < set.assets.size(); ++i) set.byName.emplace(set.assets[i].lowerFull, i);
    // Done after both trees are in, so an overlay may bring only a new sheet for a PNG of the
    // content, or only a new PNG for an existing sheet.
    for (const auto& [owner, file] : sheets) {
        auto it = set.byName.find(owner);
        if (it == set.byName.end() || engine::AssetExtensionOf(owner) != ".png") {
            r.Error(owner + std::string(kSheetExtension), "a sprite sheet needs its PNG beside it");
            continue;
        }
        set.assets[it->second].sheetFile = file;
    }
    return set;
}

// ---- References ----

void CollectValueReferences(const engine::TemplateValue& v, std::set<std::string>& out) {
    using K = engine::TemplateValue::Kind;
    if ((v.kind == K::AssetRef || v.kind == K::Target) && !v.asset.path.empty()) out.insert(v.asset.path);
    // List items and nested fields can hold references at any depth, so both are walked the same
    // way.
    for (const auto& item : v.items) CollectValueReferences(item, out);
    for (const auto& [field, value] : v.fields) CollectValueReferences(value, out);
}

// Finds the asset paths a file mentions: property values in prefabs and scenes, textures in
// materials and clips in controllers. Other types have none. Text that does not parse gives an
// empty list and no message at this point.
std::vector<std::string> References(const SourceAsset& a, const std::string& text) {
    std::set<std::string> refs;
    const std::string ext = engine::AssetExtensionOf(a.rel);
    if (IsDocument(a)) {
        engine::TemplateReadOptions options;
        options.name = a.full;
        options.scene = ext == ".scene";
        // Issues found while reading are dropped here, since LintDocument checks the same text
        // again in the written bundle and reports them there.
        options.log = false;
        engine::TemplateDocument doc;
        std::vector<engine::TemplateIssue> issues;
        if (engine::ReadTemplateDocument(text, options, doc, &issues)) {
            for (const auto& object : doc.objects) {
                for (const auto& component : object.components) {
                    for (const auto& [field, value] : component.properties) CollectValueReferences(value, refs);
                }
            }
        }
    } else if (ext == ".mat" || ext == ".controller") {
        engine::json::Tree doc;
        std::string error;
        if (engine::assetjson::ParseObject(text, doc, error)) {
            if (ext == ".mat") {
                if (const auto* t = doc.Find("textures"); t && t->IsObject()) {
                    for (const auto& [name, value] : t->GetMembers()) {
                        // Only the value is a path; the key is the name of the texture slot. Empty
                        // slots are skipped.
                        if (value.IsString() && !value.AsString().empty()) refs.insert(value.AsString());
                    }
                }
            } else if (const auto* layers = doc.Find("layers"); layers && layers->IsArray()) {
                // Clips sit two levels down, in the states of each layer. A layer without a list
                // of states is passed over.
                for (const auto& layer : layers->GetElements()) {
                    const auto* states = layer.Find("states");
                    if (!states || !states->IsArray()) continue;
                    for (const auto& s : states->GetElements()) {
                        const auto* clip = s.Find("clip");
                        if (clip && clip->IsString() && !clip->AsString().empty()) refs.insert(clip->AsString());
                    }
                }
            }
        }
    }
    // Coming from a set, the list is sorted and names each path once, so the bundle index does not
    // depend on the order inside the document.
    return {refs.begin(), refs.end()};
}

// ---- Assignment ----

std::string SplitBundleName(const std::string& prefix) {
    // The mapping's candidate for the folder itself: its parts joined with "_".
    const std::vector<std::string> c = engine::BundleNameCandidates(prefix + "/x");
    // The "x" stands for a file in the folder. The last but one candidate is the one for the
    // folder, and with fewer than two candidates there is no name to give.
    return c.size() >= 2 ? c[c.size() - 2] : std::string();
}

// Works in three passes: check that each split has the name the resource mapping would look for,
// give every asset its bundle, then ask the mapping itself whether it finds each asset there.
void Assign(ContentSet& set, const PackFile& pack, Reporter& r) {
    for (const auto& [prefix, name] : pack.splits) {
        if (prefix.empty() || name != SplitBundleName(prefix)) {
            r.Error(pack.path, "bundle \"" + name + "\" for folder \"" + prefix + "\" must be named \"" +
                                   SplitBundleName(prefix) + "\" to be found by the resource mapping");
        }
    }
    for (SourceAsset& a : set.assets) {
        const std::string lowerRel = AssetLower(a.rel);
        size_t best = 0;
        // The longest matching folder wins whatever the order of the map. With splits "levels" and
        // "levels/city", the asset "levels/city/a.png" matches with 6 and then 11 characters and
        // goes to the second. The test for the slash keeps "levels/city2/a.png" out of
        // "levels/city".
        for (const auto& [prefix, name] : pack.splits) {
            if (prefix.size() > best && lowerRel.size() > prefix.size() &&
                lowerRel.compare(0, prefix.size(), prefix) == 0 && lowerRel[prefix.size()] == '/') {
                best = prefix.size();
                a.bundle = name;
            }
        }
        // Zero serves as the mark for no match, which works because an empty prefix can never be
        // longer than best.
        if (best == 0) a.bundle = engine::BundleNameCandidates(a.rel).front();
        if (engine::AssetExtensionOf(a.rel) == ".scene") a.scene = engine::AssetNameOfPath(a.rel);
    }
    std::set<std::string, std::less<>> names;
    for (const SourceAsset& a : set.assets) names.insert(a.bundle);
    std::set<std::string> reported;
    // A lookup by path tries names among the bundles that exist. If another bundle answers first,
    // the asset would be searched for in the wrong file, so the layout is refused.
    for (const SourceAsset& a : set.assets) {
        const std::string found = engine::BundleNameOfPath(a.rel, names);
        // The insert into reported succeeds once per bundle, so a bundle with a hundred such
        // assets gives one message and not a hundred.
        if (found != a.bundle && reported.insert(a.bundle).second) {
            r.Error(a.full, "unreachable sub-bundle \"" + a.bundle + "\": the resource mapping finds \"" + found +
                                "\" first for its assets");
        }
    }
}

// ---- Writing ----

struct Written {
    std::string fileName;  // relative to the bundle folder
    std::string path;      // on disk
};

// A remote run clears only its own folder, because the main tree beside it was written moments
// before. A main run clears the remote folder too, so an old one does not stay behind when the
// pack file no longer names a remote. Other files in the output folder are left alone.
void RemoveOutput(const std::string& outDir, bool remote) {
    std::error_code ec;
    if (remote) {
        fs::remove_all(engine::Paths::Join(outDir, kRemoteFolder), ec);
        return;
    }
    for (const char* name :
         {"AssetBundles", "Resources", "Scenes", "Linux", "ProjectSettings.json", "download.json.txt"}) {
        fs::remove_all(engine::Paths::Join(outDir, name), ec);
    }
}

engine::json::Tree StringArray(const std::vector<std::string>& items) {
    engine::json::Tree t = engine::json::Tree::MakeArray();
    for (const auto& s : items) t.PushBack(s);
    return t;
}

std::string IndentedJson(const engine::json::Tree& t) {
    engine::json::WriteOptions o;
    o.indent = true;
    return engine::json::WriteTree(t, o) + "\n";
}

// Builds the whole archive in memory and writes it in one call, so a source file that cannot be
// read leaves no half-written bundle. The index entry lists name, original path, type and
// references for each asset.
bool WriteBundleFile(const std::string& path, const std::string& name, const std::vector<const SourceAsset*>& assets,
                     Reporter& r) {
    std::map<std::string, std::string> entries;
    engine::json::Tree list = engine::json::Tree::MakeArray();
    std::vector<std::string> sideFiles;
    for (const SourceAsset* a : assets) {
        std::string error;
        auto bytes = engine::Files::ReadBytes(a->file, &error);
        if (!bytes) {
            r.Error(a->full, "cannot read: " + error);
            return false;
        }
        entries[a->lowerFull] = std::string(bytes->begin(), bytes->end());
        engine::json::Tree e = engine::json::Tree::MakeObject();
        e.Set("name", a->lowerFull);
        e.Set("path", a->full);
        e.Set("type", a->type->name);
        e.Set("references", StringArray(a->references));
        // Present only for scene files, so a reader must expect the key to be missing.
        if (!a->scene.empty()) e.Set("scene", a->scene);
        list.PushBack(std::move(e));
        if (!a->sheetFile.empty()) {
            auto sheet = engine::Files::ReadBytes(a->sheetFile, &error);
            if (!sheet) {
                r.Error(a->full + std::string(kSheetExtension), "cannot read: " + error);
                return false;
            }
            // The sheet becomes an archive entry of its own next to the PNG. It is listed under
            // "sideFiles" and not under "assets", because it is not an asset that can be loaded by
            // itself.
            const std::string sideName = a->lowerFull + std::string(kSheetExtension);
            entries[sideName] = std::string(sheet->begin(), sheet->end());
            sideFiles.push_back(sideName);
        }
    }
    engine::json::Tree index = engine::json::Tree::MakeObject();
    index.Set("format", 1);
    index.Set("name", name);
    index.Set("assets", std::move(list));
    index.Set("sideFiles", StringArray(sideFiles));
    entries[std::string(engine::kBundleIndexEntry)] = IndentedJson(index);
    std::string error;
    if (!engine::WriteZipFile(path, entries, &error)) {
        r.Error(name, "cannot write the bundle: " + error);
        return false;
    }
    return true;
}

// Gives the manifest the same index layout as an ordinary bundle, with a single asset and no side
// files. LintBundles can therefore open it and load from it like the others.
bool WriteManifestBundle(const std::string& path, const std::vector<engine::AssetBundleManifest::Bundle>& bundles,
                         Reporter& r) {
    const std::string entry = AssetLower(engine::kManifestAssetName);
    std::map<std::string, std::string> entries;
    entries[entry] = engine::AssetBundleManifest::Write(bundles);
    engine::json::Tree e = engine::json::Tree::MakeObject();
    e.Set("name", entry);
    e.Set("path", std::string(engine::kManifestAssetName));
    e.Set("type", std::string(engine::kManifestAssetName));
    e.Set("references", engine::json::Tree::MakeArray());
    engine::json::Tree list = engine::json::Tree::MakeArray();
    list.PushBack(std::move(e));
    engine::json::Tree index = engine::json::Tree::MakeObject();
    index.Set("format", 1);
    index.Set("name", std::string(engine::kManifestBundleName));
    index.Set("assets", std::move(list));
    index.Set("sideFiles", engine::json::Tree::MakeArray());
    entries[std::string(engine::kBundleIndexEntry)] = IndentedJson(index);
    std::string error;
    if (!engine::WriteZipFile(path, entries, &error)) {
        r.Error(std::string(engine::kManifestBundleName), "cannot write the manifest bundle: " + error);
        return false;
    }
    return true;
}

bool CopyTree(const std::string& from, const std::string& to, Reporter& r) {
    std::error_code ec;
    // Having no such folder counts as success, since Resources and Scenes are optional in the
    // content.
    if (!fs::is_directory(from, ec)) return true;
    for (const std::string& rel : WalkFiles(from)) {
        const std::string target = engine::Paths::Join(to, rel);
        std::string error;
        auto bytes = engine::Files::ReadBytes(engine::Paths::Join(from, rel), &error);
        // Folders are made for each file as needed, so empty folders and hidden files do not reach
        // the output.
        if (!bytes || !engine::Files::MakeFolders(engine::Paths::FolderOf(target), &error) ||
            !engine::Files::WriteBytes(target, *bytes, &error)) {
            r.Error(rel, "cannot copy: " + error);
            return false;
        }
    }
    return true;
}

// Writes the bundles, the manifest and the version index into `bundleDir` (the index
// into `indexDir`). Returns the bundles written, by name.
bool WriteBundles(const ContentSet& set, const PackFile& pack, const std::string& bundleDir,
                  const std::string& indexDir, std::vector<std::string>& bundleNames, Reporter& r) {
    std::string error;
    // The two folders are the same for a remote tree; for the main tree the index lies one level
    // above the bundles.
    if (!engine::Files::MakeFolders(bundleDir, &error) || !engine::Files::MakeFolders(indexDir, &error)) {
        r.Error(bundleDir, "cannot create the folder: " + error);
        return false;
    }
    // Grouping in a map gives the bundles in name order, and the manifest and bundleNames follow
    // it. The pointers refer into the set, which must not change until the bundles are written.
    std::map<std::string, std::vector<const SourceAsset*>> byBundle;
    for (const SourceAsset& a : set.assets) byBundle[a.bundle].push_back(&a);

    std::vector<engine::AssetBundleManifest::Bundle> manifest;
    std::vector<Written> written;
    for (const auto& [name, assets] : byBundle) {
        const std::string path = engine::Paths::Join(bundleDir, name);
        if (!WriteBundleFile(path, name, assets, r)) return false;
        // The hash is taken from the file on disk, so it can only be read once the bundle is
        // written.
        auto hash = engine::Sha1HexOfFile(path, &error);
        if (!hash) {
            r.Error(name, "cannot read back the bundle: " + error);
            return false;
        }
        // Holds the direct dependencies only. References inside the same bundle are left out, and
        // so are paths that name no collected asset. The set keeps a bundle from being listed
        // twice when several assets point to it.
        std::set<std::string> deps;
        for (const SourceAsset* a : assets) {
            for (const std::string& ref : a->references) {
                auto it = set.byName.find(AssetLower(ref));
                if (it != set.byName.end() && set.assets[it->second].bundle != name)
                    deps.insert(set.assets[it->second].bundle);
            }
        }
        manifest.push_back({name, *hash, {deps.begin(), deps.end()}});
        written.push_back({name, path});
        bundleNames.push_back(name);
    }
    const std::string manifestPath = engine::Paths::Join(bundleDir, engine::kManifestBundleName);
    // Written after all the others because it carries their hashes.
    if (!WriteManifestBundle(manifestPath, manifest, r)) return false;
    // The manifest is listed in the version index like any other file but is not added to
    // bundleNames. LintBundles compares those names with the list inside the manifest, which does
    // not contain itself.
    written.push_back({std::string(engine::kManifestBundleName), manifestPath});
    std::sort(written.begin(), written.end(),
              [](const Written& a, const Written& b) { return a.fileName < b.fileName; });

    std::set<std::string> preload;
    // Names are compared without regard to case, but the spelling of the written file is kept. An
    // entry that matches nothing is an error, yet writing goes on, so all bad entries show up in
    // one run and BuildTree fails on the count.
    for (const std::string& p : pack.preload) {
        const auto match = std::find_if(written.begin(), written.end(),
                                        [&](const Written& w) { return AssetLower(w.fileName) == AssetLower(p); });
        if (match == written.end()) {
            r.Error(pack.path, "preload entry \"" + p + "\" is not a packed bundle");
        } else {
            preload.insert(match->fileName);
        }
    }
    engine::json::Tree files = engine::json::Tree::MakeArray();
    for (const Written& w : written) {
        // Size and hash are worked out from the same bytes read back from disk, so the two always
        // describe one state of the file.
        auto bytes = engine::Files::ReadBytes(w.path, &error);
        if (!bytes) {
            r.Error(w.fileName, "cannot read back: " + error);
            return false;
        }
        engine::json::Tree f = engine::json::Tree::MakeObject();
        f.Set("fileName", w.fileName);
        f.Set("sha1", engine::Sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
        f.Set("size", static_cast<std::uint64_t>(bytes->size()));
        f.Set("preload", preload.count(w.fileName) > 0);
        files.PushBack(std::move(f));
    }
    engine::json::Tree index = engine::json::Tree::MakeObject();
    index.Set("files", std::move(files));
    index.Set("version", pack.version);
    index.Set("downloadpath", pack.downloadpath);
    // The index is written last, so it never names a file that has not been written yet.
    if (!engine::Files::Write(engine::Paths::Join(indexDir, kVersionIndex), IndentedJson(index), &error)) {
        r.Error(std::string(kVersionIndex), "cannot write: " + error);
        return false;
    }
    return true;
}

// ---- The lint of the output ----

void LintDocument(const std::string& where, const std::string& text, bool scene, Reporter& r) {
    engine::TemplateLintOptions options;
    options.scene = scene;
    options.name = where;
    // References are looked up in the current asset database, so the bundles and the built-in
    // folder have to be set up before this is called.
    options.resolveAsset = engine::DatabaseAssetResolver();
    for (const engine::TemplateIssue& issue : engine::LintTemplateDocument(text, options)) {
        r.Error(where, std::string(engine::TemplateIssueKindName(issue.kind)) + ": " + issue.ToString());
    }
}

// Problems the loaders log become lint errors.
void ReportLoadLines(const std::string& where, const engine::LogCapture& capture, Reporter& r) {
    for (const auto& line : capture.Lines()) {
        // Warnings count as errors here as well; only lines of level Info are passed over.
        if (line.level != engine::LogLevel::Info) r.Error(where, line.text);
    }
}

// Opens every bundle before checking any of them, because a document in one bundle may refer to
// assets in another that would not be found yet.
void LintBundles(const std::vector<std::string>& bundleNames, const std::string& bundleDir, Reporter& r) {
    engine::AssetDatabase& db = engine::AssetDatabase::Current();
    std::vector<engine::AssetBundle*> open;
    for (const std::string& name : bundleNames) {
        std::string error;
        // The direct open is there for its error text. The database then opens the file again,
        // which makes the bundle known for resolving references.
        if (!engine::AssetBundle::OpenFile(engine::Paths::Join(bundleDir, name), &error)) {
            r.Error(name, "the written bundle does not open: " + error);
            continue;
        }
        open.push_back(db.OpenBundle(engine::Paths::Join(bundleDir, name)));
    }
    engine::AssetBundle* manifestBundle = db.OpenBundle(engine::Paths::Join(bundleDir, engine::kManifestBundleName));
    auto* manifest =
        manifestBundle ? manifestBundle->Load<engine::AssetBundleManifest>(engine::kManifestAssetName) : nullptr;
    // The comparison includes the order. Both lists come from the same loop over the bundles in
    // name order, so a difference points to a fault in writing or reading the manifest.
    if (!manifest || manifest->GetAllAssetBundles() != bundleNames) {
        r.Error(std::string(engine::kManifestBundleName), "the written manifest does not list the packed bundles");
    }
    for (engine::AssetBundle* bundle : open) {
        if (!bundle) continue;
        for (const engine::BundleEntry& e : bundle->Entries()) {
            const std::string ext = engine::AssetExtensionOf(e.name);
            if (ext == ".prefab" || ext == ".scene") {
                auto text = bundle->ReadEntry(e.name);
                // An entry that cannot be read is linted as empty text, so the lint judges it like
                // any other document.
                LintDocument(e.path, text ? *text : std::string(), ext == ".scene", r);
                // A scene "City" is expected in a bundle called "city" plus the bundle extension.
                // Any other place is only a warning and does not fail the pack.
                if (ext == ".scene" &&
                    bundle->BundleName() != AssetLower(e.scene) + std::string(engine::kBundleExtension)) {
                    r.Warning(e.path,
                              "scene \"" + e.scene + "\" is in bundle \"" + bundle->BundleName() +
                                  "\": the synchronous scene load only finds scenes in a bundle named after them");
                }
                // Prefabs and scenes are checked as text by LintDocument and skip the trial load
                // below.
                continue;
            }
            // Made anew for each entry, so the lines caught belong to this asset and can be
            // reported under its path.
            engine::LogCapture capture;
            const bool loaded = !bundle->LoadAll(e.name).empty();
            ReportLoadLines(e.path, capture, r);
            // Warnings and errors in the capture were already reported above. The general message
            // is added only when a load fails without saying why.
            if (!loaded && capture.Count(engine::LogLevel::Warning) == 0 &&
                capture.Count(engine::LogLevel::Error) == 0) {
                r.Error(e.path, "cannot be loaded");
            }
        }
    }
}

// Checks the loose files that are shipped outside the bundles, with the same rules as the bundled
// ones: no duplicates after case folding, known extensions, and a document lint or a trial load.
void LintBuiltins(const std::string& outDir, Reporter& r) {
    engine::AssetDatabase& db = engine::AssetDatabase::Current();
    const std::string resources = engine::Paths::Join(outDir, "Resources");
    std::map<std::string, std::string> seen;  // lower-cased path -> path
    for (const std::string& rel : WalkFiles(resources)) {
        const std::string where = "Resources/" + rel;
        auto [it, fresh] = seen.emplace(AssetLower(rel), where);
        if (!fresh) {
            r.Error(where, "duplicate path after case folding (also " + it->second + ")");
            continue;
        }
        const std::string ext = engine::AssetExtensionOf(rel);
        // A sheet has no load of its own; it belongs to the PNG beside it.
        if (ext == kSheetExtension) continue;
        if (!engine::AssetTypes::ForPath(rel)) {
            r.Error(where, "unknown extension \"" + ext + "\"");
            continue;
        }
        if (ext == ".prefab" || ext == ".scene") {
            LintDocument(where, ReadFileText(engine::Paths::Join(resources, rel)), ext == ".scene", r);
            continue;
        }
        engine::LogCapture capture;
        // Resolves the path against the built-in folder that BuildTree set just before, so the
        // lint depends on that call.
        const bool loaded = db.ResolveReference(rel, {}, nullptr) != nullptr;
        ReportLoadLines(where, capture, r);
        if (!loaded && capture.Count(engine::LogLevel::Warning) == 0 && capture.Count(engine::LogLevel::Error) == 0) {
            r.Error(where, "cannot be loaded");
        }
    }
    const std::string scenes = engine::Paths::Join(outDir, "Scenes");
    for (const std::string& rel : WalkFiles(scenes)) {
        if (engine::AssetExtensionOf(rel) != ".scene") {
            r.Error("Scenes/" + rel, "only scenes (\".scene\") belong in the Scenes folder");
            continue;
        }
        LintDocument("Scenes/" + rel, ReadFileText(engine::Paths::Join(scenes, rel)), true, r);
    }
}

// Called before the lint so that it starts without engine state or settings from the caller, and
// after it so that the main tree leaves nothing behind for the remote one.
void ResetEngine() {
    engine::Engine::Reset();
    engine::ProjectSettings::Reset();
}

void LoadSettingsForLint(const std::string& outDir, Reporter& r) {
    const std::string settings = engine::Paths::Join(outDir, "ProjectSettings.json");
    // Project settings are optional, so their absence is no error. The path is that of the output,
    // which means the copied file is tested and not the source. For a remote run it is the copy
    // made by the main run.
    if (!engine::Files::FileExists(settings)) return;
    std::string error;
    if (!engine::ProjectSettings::LoadText(ReadFileText(settings), engine::Paths::Join(outDir, "Scenes"), &error)) {
        r.Error("ProjectSettings.json", error);
    }
}

// Collects, assigns, reads references and writes one tree; then lints what it wrote.
bool BuildTree(const std::string& contentDir, const PackFile& pack, const std::string& outDir, bool remote,
               std::vector<std::string>& bundleNames, int& assetCount, Reporter& r) {
    // Only errors added from here on decide the result, so the function can be run twice on one
    // report.
    const size_t before = r.report.ErrorCount();
    ContentSet set = Collect(contentDir, pack.overlay, r);
    Assign(set, pack, r);
    for (SourceAsset& a : set.assets) {
        std::string error;
        const std::string text = ReadFileText(a.file, &error);
        if (!error.empty()) {
            r.Error(a.full, "cannot read: " + error);
            // Goes on with the next asset, so that one run names every file that cannot be read.
            continue;
        }
        a.references = References(a, text);
    }
    assetCount = static_cast<int>(set.assets.size());
    // The last point before anything is deleted. Errors from collecting, assigning and reading end
    // the run here with the earlier bundles still in place.
    if (r.report.ErrorCount() > before) return false;

    RemoveOutput(outDir, remote);
    // The main tree has its bundles in "AssetBundles" and the index at the top of the output. The
    // remote tree keeps both together in its own folder.
    const std::string treeDir = remote ? engine::Paths::Join(outDir, kRemoteFolder) : outDir;
    const std::string bundleDir = remote ? treeDir : engine::Paths::Join(outDir, "AssetBundles");
    // Built-in files, scenes and settings belong to the main tree only; a remote tree consists of
    // bundles and an index.
    if (!remote) {
        if (!CopyTree(engine::Paths::Join(contentDir, "Resources"), engine::Paths::Join(outDir, "Resources"), r) ||
            !CopyTree(engine::Paths::Join(contentDir, "Scenes"), engine::Paths::Join(outDir, "Scenes"), r)) {
            return false;
        }
        const std::string settings = engine::Paths::Join(contentDir, "ProjectSettings.json");
        if (engine::Files::FileExists(settings)) {
            std::string error;
            auto bytes = engine::Files::ReadBytes(settings, &error);
            if (!bytes ||
                !engine::Files::WriteBytes(engine::Paths::Join(outDir, "ProjectSettings.json"), *bytes, &error)) {
                r.Error("ProjectSettings.json", "cannot copy: " + error);
                return false;
            }
        }
    }
    if (!WriteBundles(set, pack, bundleDir, treeDir, bundleNames, r)) return false;

    // The order matters: reset, then settings and built-in folder, then the lint. A reset after
    // these two steps would throw them away again.
    ResetEngine();
    LoadSettingsForLint(outDir, r);
    // Points to the main tree's Resources for a remote run as well, so the main tree has to be
    // built first.
    engine::AssetDatabase::Current().SetBuiltinFolder(engine::Paths::Join(outDir, "Resources"));
    LintBundles(bundleNames, bundleDir, r);
    if (!remote) LintBuiltins(outDir, r);
    ResetEngine();
    // Lint errors fail the build although the files are already written; warnings do not.
    return r.report.ErrorCount() == before;
}

}  // namespace

// Every outcome is told through the report, including early returns for bad options or pack files,
// so callers check HasErrors and not a return code.
PackReport Pack(const PackOptions& options) {
    PackReport report;
    Reporter r{report};
    const std::string packPath =
        options.packFile.empty() ? engine::Paths::Join(options.contentDir, "pack.json") : options.packFile;
    // The output folder's packer-owned parts are replaced: it must not overlap the content.
    std::error_code ec;
    // Resolves "..", relative parts and links before comparing, and unlike a plain canonical call
    // it also works when the output folder does not exist yet.
    const fs::path out = fs::weakly_canonical(fs::absolute(options.outDir, ec), ec);
    const fs::path content = fs::weakly_canonical(fs::absolute(options.contentDir, ec), ec);
    auto inside = [](const fs::path& a, const fs::path& b) {  // a within b (or equal)
        // True when every part of b is matched at the start of a. The comparison goes by whole
        // path parts: "/w/out/x" lies inside "/w/out", but "/w/out2" does not.
        return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).second == b.end();
    };
    // Tested in both directions, since RemoveOutput would delete source files if either folder
    // held the other.
    if (options.outDir.empty() || options.contentDir.empty() || inside(out, content) || inside(content, out)) {
        r.Error("", "the output folder must be given and must not overlap the content folder");
        return report;
    }
    std::optional<PackFile> pack = ReadPackFile(packPath, false, r);
    if (!pack) return report;
    std::optional<PackFile> remote;
    if (!pack->remote.empty()) {
        remote = ReadPackFile(pack->remote, true, r);
        if (!remote) return report;
        std::vector<unsigned long long> a, b;
        // The results can be ignored because ReadPackFile has already refused versions that do not
        // parse.
        ParseVersion(pack->version, a);
        ParseVersion(remote->version, b);
        // Vectors compare part by part as numbers, so 1.10.0 is above 1.9.5, which a comparison of
        // the texts would get wrong. An equal version is refused too.
        if (!(b > a))
            r.Error(remote->path, "the remote version " + remote->version + " must be above " + pack->version);
    }
    // Stops on problems that were reported while a pack file was still returned, such as a
    // misplaced "overlay" or a remote version that is too low.
    if (report.HasErrors()) return report;

    int assets = 0;
    bool ok = BuildTree(options.contentDir, *pack, options.outDir, false, report.bundles, assets, r);
    report.assetCount = assets;
    // The remote tree is built only on a main tree without errors, because its lint reads the
    // settings and built-in files written there.
    if (ok && remote) {
        // The remote bundles and their count stay local, so the report describes the main tree
        // alone. Messages from the remote run still go into the same report.
        std::vector<std::string> remoteBundles;
        int remoteAssets = 0;
        ok = BuildTree(options.contentDir, *remote, options.outDir, true, remoteBundles, remoteAssets, r);
    }
    if (!ok) {
        // Without the version index the build sees the output as missing and packs again.
        std::error_code ec;
        // Removes the main index even when only the remote tree failed. The bundles stay on disk,
        // and a failed removal is ignored.
        fs::remove(engine::Paths::Join(options.outDir, kVersionIndex), ec);
    }
    return report;
}

}  // namespace zanpack
