/*
 * Builds the record of one bundle from its url and version text, and works out the version's hash
 * anew at each request. Name and type are derived once, in the constructor; a later SetUrl or
 * SetName does not refresh what was derived from the old value.
 */
#include "assets/hotupdate/BundleAsset.h"

#include <charconv>
#include <utility>

#include "engine/core/Log.h"

BundleAsset::BundleAsset(std::string url, std::string version) : url_(std::move(url)), version_(std::move(version)) {
    name_ = FileNameOf(url_);
    type_ = TypeOf(name_);
}

std::shared_ptr<BundleAsset> BundleAsset::Load(std::string name, std::string version, engine::AssetBundle* content) {
    auto asset = std::make_shared<BundleAsset>(std::move(name), std::move(version));
    asset->Load(content);
    return asset;
}

void BundleAsset::Load(engine::AssetBundle* bundle) { SetContent(bundle); }

bool BundleAsset::cached() const { return false; }

Hash128 BundleAsset::GetVersionByHash128() const {
    Hash128 hash;
    std::string_view rest = version_;
    for (size_t i = 0; i < hash.words.size(); ++i) {
        if (i > 0) {
            const size_t dot = rest.find('.');
            if (dot == std::string_view::npos) {
                engine::Log::Error("BundleAsset {0}: the version \"{1}\" has fewer than four parts", name_, version_);
                return {};
            }
            rest.remove_prefix(dot + 1);
        }
        const std::string_view part = rest.substr(0, rest.find('.'));
        std::uint32_t word = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), word);
        // from_chars stops at the first non-digit without an error, so the end is compared too;
        // otherwise "7b" would pass as 7. A failure discards the words already read.
        if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
            engine::Log::Error("BundleAsset {0}: the version part \"{1}\" of \"{2}\" is not an unsigned 32-bit number",
                               name_, part, version_);
            return {};
        }
        hash.words[i] = word;
    }
    return hash;
}

std::string BundleAsset::FileNameOf(std::string_view url) {
    const size_t slash = url.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string BundleAsset::TypeOf(std::string_view name) { return std::string(name.substr(0, name.find('-'))); }
