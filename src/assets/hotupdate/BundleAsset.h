#pragma once
// A record of one bundle: where it comes from (url), its file name, its kind (the name
// up to its first "-"), its version text and, once loaded, the open bundle. Nothing in
// the game uses it.
//
//     BundleAsset asset("https://cdn.example/Linux/ui-main.bundle", "1.2.0.7");
//     asset.name();                  // "ui-main.bundle"
//     asset.type();                  // "ui"
//     asset.GetVersionByHash128();   // words {1, 2, 0, 7}
//
// The version's hash: its first four "."-separated parts, each an unsigned 32-bit
// decimal number, are the four words of a 128-bit hash. A version with fewer parts, or
// with a part that is not such a number, has no hash: the error is logged and the hash
// is all zero (not valid).
//
// Global namespace, main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Handle.h"

struct Hash128 {
    std::array<std::uint32_t, 4> words{};
    // A hash of all zero words stands for none.
    bool isValid() const { return words[0] != 0 || words[1] != 0 || words[2] != 0 || words[3] != 0; }
    bool operator==(const Hash128&) const = default;
};

class BundleAsset {
public:
    BundleAsset(std::string url, std::string version);
    // A record made with url = name, holding `content`.
    static std::shared_ptr<BundleAsset> Load(std::string name, std::string version, engine::AssetBundle* content);

    // Takes the open bundle.
    void Load(engine::AssetBundle* bundle);

    const std::string& url() const { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& type() const { return type_; }
    void SetType(std::string type) { type_ = std::move(type); }
    const std::string& version() const { return version_; }
    void SetVersion(std::string version) { version_ = std::move(version); }
    // The open bundle, or null.
    engine::AssetBundle* content() const { return content_.Get(); }
    void SetContent(engine::AssetBundle* content) { content_ = engine::Handle<engine::AssetBundle>(content); }

    // Whether the bundle is held (and still open).
    bool loaded() const { return content_.Get() != nullptr; }
    // Whether a download cache holds the url at this version. The engine opens bundles
    // from files and keeps no download cache, so nothing is ever cached.
    bool cached() const;

    Hash128 GetVersionByHash128() const;

    // The file name of a url or path (after its last "/" or "\"), and its kind (up to
    // the first "-", the whole name without one).
    static std::string FileNameOf(std::string_view url);
    static std::string TypeOf(std::string_view name);

private:
    std::string url_;
    std::string name_;
    std::string type_;
    std::string version_;
    engine::Handle<engine::AssetBundle> content_;
};
