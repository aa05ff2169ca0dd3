/*
 * Builds the device services from one settings object and keeps the process-wide instance that
 * Current() hands out, which stays null until Install() is given one.
 */
#include "engine/device/DeviceServices.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

bool PrepareFolder(const AppPaths& paths) {
    std::string error;
    if (paths.EnsureWritableFolder(&error)) return true;
    Log::Error("Device: the writable data folder cannot be created: {0}", error);
    return false;
}

std::unique_ptr<DeviceServices>& Installed() {
    static std::unique_ptr<DeviceServices> installed;
    return installed;
}

}  // namespace

// Members are built in the header's declaration order, and this list depends on it: the folder is
// prepared before prefs_ and storage_ get their paths in it, and lines_ exists before analytics_
// and attribution_ share it.
DeviceServices::DeviceServices(DeviceSettings settings)
    : settings_(std::move(settings)),
      paths_(settings_),
      folderReady_(PrepareFolder(paths_)),
      prefs_(paths_.InWritable(PlayerPrefs::kFileName)),
      storage_(paths_.InWritable(ProtectedStorage::kFileName)),
      system_(settings_, paths_.WritableDataFolder()),
      social_(settings_),
      lines_(std::make_shared<JsonLinesFile>(paths_.InWritable(settings_.Get("analytics.file", "analytics.jsonl")))),
      analytics_(settings_, system_, lines_),
      attribution_(lines_),
      bridge_(MakePluginBridge(settings_)) {}

DeviceServices::~DeviceServices() = default;

void DeviceServices::SetClock(WallClock clock) {
    analytics_.SetClock(clock);
    attribution_.SetClock(std::move(clock));
}

DeviceServices* DeviceServices::Current() { return Installed().get(); }

void DeviceServices::Install(std::unique_ptr<DeviceServices> services) {
    // The old services are destroyed last, so code running in their destructors already sees the
    // new ones, or null, through Current().
    std::unique_ptr<DeviceServices> old = std::move(Installed());
    Installed() = std::move(services);
    old.reset();
}

}  // namespace engine
