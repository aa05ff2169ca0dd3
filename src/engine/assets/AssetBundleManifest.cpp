/*
 * Holds the list of bundles with their hashes and direct dependencies, and converts it to and from
 * JSON. Write produces the text from a list of bundles, and LoadFile is the loader that turns such
 * text back into a manifest asset. The lookups go through Find, which lower-cases the name asked
 * for and compares it with the stored one as it is. They therefore rely on the stored names being
 * lower case, which LoadFile sees to.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>

#include "engine/assets/AssetTypesJson.h"
#include "engine/json/Writer.h"

namespace engine {

// Takes the bundles as given, without sorting or folding case, so a caller that builds a manifest
// directly must pass lower-case names for Find to match them.
AssetBundleManifest::AssetBundleManifest(std::string path, std::vector<Bundle> bundles)
    : Asset(std::move(path), std::string(kManifestAssetName)), bundles_(std::move(bundles)) {}

// A linear search; the first entry wins if a name occurs twice. The pointer refers into bundles_,
// and the public getters copy from it rather than pass it on.
const AssetBundleManifest::Bundle* AssetBundleManifest::Find(std::string_view name) const {
    const std::string lower = AssetLower(name);
    for (const Bundle& b : bundles_) {
        if (b.name == lower) return &b;
    }
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const Bundle& b : bundles_) out.push_back(b.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    const Bundle* b = Find(bundleName);
    return b ? b->dependencies : std::vector<std::string>{};
}

std::string AssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const {
    const Bundle* b = Find(bundleName);
    return b ? b->hash : std::string();
}

// Takes the list by value, so sorting bundles and dependencies leaves the caller's copy alone.
// With both sorted, the same set of distinct bundles gives the same text whatever order it was
// collected in.
std::string AssetBundleManifest::Write(std::vector<Bundle> bundles) {
    std::sort(bundles.begin(), bundles.end(), [](const Bundle& a, const Bundle& b) { return a.name < b.name; });
    json::Tree list = json::Tree::MakeArray();
    for (Bundle& b : bundles) {
        std::sort(b.dependencies.begin(), b.dependencies.end());
        json::Tree deps = json::Tree::MakeArray();
        for (const std::string& d : b.dependencies) deps.PushBack(d);
        json::Tree entry = json::Tree::MakeObject();
        entry.Set("name", b.name);
        entry.Set("hash", b.hash);
        entry.Set("dependencies", std::move(deps));
        list.PushBack(std::move(entry));
    }
    json::Tree doc = json::Tree::MakeObject();
    doc.Set("format", 1);
    doc.Set("bundles", std::move(list));
    json::WriteOptions options;
    options.indent = true;
    return json::WriteTree(doc, options);
}

// Builds the list in a local and sets out.main at the very end, so a bad entry leaves out
// untouched. A document without "bundles" gives an empty manifest, not an error.
bool AssetBundleManifest::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    const json::Tree* list = nullptr;
    if (!assetjson::OptionalArray(doc, "bundles", list, error)) return false;
    std::vector<Bundle> bundles;
    for (size_t i = 0; list && i < list->Size(); ++i) {
        const json::Tree& e = (*list)[i];
        Bundle b;
        const json::Tree* deps = nullptr;
        if (!e.IsObject() || !assetjson::OptionalString(e, "name", b.name, error) ||
            !assetjson::OptionalString(e, "hash", b.hash, error) ||
            !assetjson::OptionalArray(e, "dependencies", deps, error) || b.name.empty()) {
            // An entry that is not an object, or one with an empty name, fails without a reader
            // having set a reason. For the third entry the full text becomes: bundles[2]: an entry
            // needs an object with a "name".
            if (error.empty()) error = "an entry needs an object with a \"name\"";
            error = "bundles[" + std::to_string(i) + "]: " + error;
            return false;
        }
        // Names and dependencies are both folded, so a dependency taken from one entry can be
        // looked up as another entry's name.
        b.name = AssetLower(b.name);
        for (size_t d = 0; deps && d < deps->Size(); ++d) {
            if (!(*deps)[d].IsString()) {
                error = "bundles[" + std::to_string(i) + "].dependencies: not a string";
                return false;
            }
            b.dependencies.push_back(AssetLower((*deps)[d].AsString()));
        }
        bundles.push_back(std::move(b));
    }
    out.main = std::make_unique<AssetBundleManifest>(source.path, std::move(bundles));
    return true;
}

}  // namespace engine
