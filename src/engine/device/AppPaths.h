#pragma once
// The application's folders and platform answers.
//
//   packaged data folder  read-only content shipped with the program (the runner's
//                         content folder: asset bundles, the version index)
//   writable data folder  per-user data: preferences, protected storage, the device
//                         identifier, downloads, the analytics lines
//   app data folder       the application's own data folder
//   built-in resources    the plain folder of resources shipped with the program
//
// This build is the Linux player: platform "Linux", not the editor, not mobile.
// Linux is treated like a device: the writable folder is a real local folder.

#include <string>
#include <string_view>

namespace engine {

class DeviceSettings;

class AppPaths {
public:
    // From the settings paths.content, paths.data, paths.dataName, paths.appdata,
    // paths.resources (see DeviceSettings.h for the defaults).
    explicit AppPaths(const DeviceSettings& settings);
    AppPaths(std::string packaged, std::string writable, std::string appData, std::string resources);

    const std::string& PackagedDataFolder() const { return packaged_; }
    const std::string& WritableDataFolder() const { return writable_; }
    const std::string& AppDataFolder() const { return appData_; }
    const std::string& BuiltinResourcesFolder() const { return resources_; }

    // A file or folder inside the writable folder.
    std::string InWritable(std::string_view name) const;

    // Creates the writable folder (owner-only when it is new) if it is missing.
    bool EnsureWritableFolder(std::string* error = nullptr) const;

    static std::string_view PlatformName() { return "Linux"; }
    static bool IsEditor() { return false; }
    static bool IsMobile() { return false; }

    // $XDG_DATA_HOME/<name> when XDG_DATA_HOME is an absolute path, else
    // $HOME/.local/share/<name>, else (no home) /tmp/<name>-<user id>. `name` is the
    // application's data folder name (the runner's paths.dataName).
    static std::string DefaultWritableFolder(std::string_view name);
    // The data folder name used when paths.dataName is missing or not one plain path
    // segment.
    static constexpr const char* kDefaultDataName = "app";

private:
    std::string packaged_;
    std::string writable_;
    std::string appData_;
    std::string resources_;
};

}  // namespace engine
