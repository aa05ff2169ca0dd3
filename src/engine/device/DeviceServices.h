#pragma once
// All device and platform services of one run, made from one settings object:
// folders, preferences, protected storage, system information, the social-login,
// analytics and attribution services and the plug-in bridge.
//
// The runner makes one and installs it; game code reaches it through Current().
// Tests make their own (usually with paths.data set to a temporary folder) and
// install it only when the code under test needs the process-wide one.
//
// At quit the runner saves the preferences (an Application quit hook calling
// Prefs().Save()).

#include <memory>

#include "engine/device/Analytics.h"
#include "engine/device/AppPaths.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/PluginBridge.h"
#include "engine/device/ProtectedStorage.h"
#include "engine/device/SocialLogin.h"
#include "engine/device/SystemInfo.h"

namespace engine {

class DeviceServices {
public:
    // Creates the writable folder when missing (a failure is logged; the services
    // still work in memory), then reads the preferences and the protected storage.
    explicit DeviceServices(DeviceSettings settings);
    ~DeviceServices();
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    DeviceSettings& Settings() { return settings_; }
    const AppPaths& Paths() const { return paths_; }
    PlayerPrefs& Prefs() { return prefs_; }
    ProtectedStorage& Storage() { return storage_; }
    SystemInfo& System() { return system_; }
    SocialLogin& Social() { return social_; }
    Analytics& ProductAnalytics() { return analytics_; }
    Attribution& AttributionEvents() { return attribution_; }
    PluginBridge& Bridge() { return *bridge_; }
    // False when the writable folder could not be created.
    bool WritableFolderReady() const { return folderReady_; }

    // Sets the clock of the analytics lines (the frame loop's wall clock).
    void SetClock(WallClock clock);

    // The installed services, or null when none are installed.
    static DeviceServices* Current();
    // Installs (replacing and destroying any installed before); null uninstalls.
    static void Install(std::unique_ptr<DeviceServices> services);

private:
    DeviceSettings settings_;
    AppPaths paths_;
    bool folderReady_;
    PlayerPrefs prefs_;
    ProtectedStorage storage_;
    SystemInfo system_;
    SocialLogin social_;
    std::shared_ptr<JsonLinesFile> lines_;
    Analytics analytics_;
    Attribution attribution_;
    std::unique_ptr<PluginBridge> bridge_;
};

}  // namespace engine
