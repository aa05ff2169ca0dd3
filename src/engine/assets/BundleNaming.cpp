/*
 * Maps an asset path to the bundle names that may hold it and picks the first one the caller's
 * lookup accepts. Both BundleNameOfPath forms rest on BundleNameCandidates, so the order in which
 * it pushes names is the order of preference. No state is kept between calls.
 */
#include "engine/assets/BundleNaming.h"

#include "engine/assets/Asset.h"

namespace engine {

std::vector<std::string> BundleNameCandidates(std::string_view assetPath) {
    const std::string lower = AssetLower(assetPath);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = lower.find('/', start);
        parts.push_back(lower.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Only the last part is cut, and only at its last dot: "a.b/c.d.prefab" gives the parts "a.b"
    // and "c.d".
    std::string& last = parts.back();
    const size_t dot = last.find_last_of('.');
    if (dot != std::string::npos) last.erase(dot);

    std::vector<std::string> out;
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += '_';
        joined += parts[i];
        out.push_back(joined + std::string(kBundleExtension));
    }
    return out;
}

std::string BundleNameOfPath(std::string_view assetPath, const std::function<bool(std::string_view)>& listed) {
    if (!listed) return {};
    for (std::string& c : BundleNameCandidates(assetPath)) {
        if (listed(c)) return std::move(c);
    }
    return {};
}

std::string BundleNameOfPath(std::string_view assetPath, const std::set<std::string, std::less<>>& listed) {
    return BundleNameOfPath(assetPath, [&](std::string_view c) { return listed.find(c) != listed.end(); });
}

std::optional<std::string> PathBelowBundleRoot(std::string_view fullPath) {
    if (fullPath.size() < kBundleAssetRoot.size()) return std::nullopt;
    if (AssetLower(fullPath.substr(0, kBundleAssetRoot.size())) != AssetLower(kBundleAssetRoot)) return std::nullopt;
    // The remainder keeps the caller's letter case, and a path equal to the root gives an empty
    // string rather than none.
    return std::string(fullPath.substr(kBundleAssetRoot.size()));
}

}  // namespace engine
