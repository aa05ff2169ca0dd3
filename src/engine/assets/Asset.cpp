/*
 * Helpers that derive an asset's name and extension from its path, the Asset constructors built on
 * them, and the type filter for loaded assets.
 */
#include "engine/assets/Asset.h"

namespace engine {

std::string AssetLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string AssetNameOfPath(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // A leading dot does not start an extension: ".anim" stays whole, while "a.json.txt" becomes
    // "a.json".
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

std::string AssetExtensionOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return AssetLower(file.substr(dot));
}

// The base is initialized before path_, so the name is taken while path still holds its text.
Asset::Asset(std::string path) : Object(AssetNameOfPath(path)), path_(std::move(path)) {}

Asset::Asset(std::string path, std::string name) : Object(std::move(name)), path_(std::move(path)) {}

// The caller must put the main asset first, since order alone decides which match wins.
Asset* PickAsset(const std::vector<Asset*>& assets, const AssetType* type) {
    if (assets.empty()) return nullptr;
    if (type == nullptr) return assets.front();
    for (Asset* a : assets) {
        if (type->IsA(a)) return a;
    }
    return nullptr;
}

}  // namespace engine
