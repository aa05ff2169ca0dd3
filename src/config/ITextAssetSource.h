#pragma once
// Where the configuration store and localisation read their text assets.
//
// Asset paths are relative to the bundle resource root "Assets/BundleResources/",
// keep their extension, use "/" and are matched without regard to letter case
// ("Config/GunInfo.json.txt"). The resource manager implements this interface once
// the bundles exist; until then the runner installs a folder-backed source and tests
// an in-memory one:
//
//     TextAssets::SetSource(std::make_shared<MemoryTextAssetSource>(...));
//     std::optional<std::string> text = TextAssets::Load("Config/GunInfo.json.txt");

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZanGame {

class ITextAssetSource {
public:
    virtual ~ITextAssetSource() = default;
    // The text of the asset at `path`, or none when there is no such asset.
    virtual std::optional<std::string> LoadText(std::string_view path) = 0;
};

// Texts held in memory, by path (letter case ignored).
class MemoryTextAssetSource : public ITextAssetSource {
public:
    MemoryTextAssetSource() = default;
    explicit MemoryTextAssetSource(const std::map<std::string, std::string>& texts);

    // Adds or replaces an asset.
    void Set(std::string_view path, std::string text);
    bool Remove(std::string_view path);
    // How often assets were asked for, found or not (tests count reloads).
    int LoadCount(std::string_view path) const;

    std::optional<std::string> LoadText(std::string_view path) override;

private:
    std::map<std::string, std::string, std::less<>> texts_;  // by lower-case path
    std::map<std::string, int, std::less<>> loads_;
};

// Files below a folder (the content pack's "Assets/BundleResources"): the asset
// "Config/X.json.txt" is the file <root>/Config/X.json.txt, each part of the path
// matched without regard to letter case. Paths that could leave the folder (absolute
// paths, "..", "\", empty parts) are refused and logged.
class FolderTextAssetSource : public ITextAssetSource {
public:
    explicit FolderTextAssetSource(std::string root);
    const std::string& Root() const { return root_; }
    std::optional<std::string> LoadText(std::string_view path) override;

    // The file of an asset path below the root, or none (refused or not there).
    std::optional<std::string> Resolve(std::string_view path) const;

private:
    std::string root_;
};

// The process-wide source that the store and localisation read through.
class TextAssets {
public:
    static void SetSource(std::shared_ptr<ITextAssetSource> source);
    static const std::shared_ptr<ITextAssetSource>& Source();
    // The asset's text; none when it is missing or no source is installed.
    static std::optional<std::string> Load(std::string_view path);
};

}  // namespace ZanGame
