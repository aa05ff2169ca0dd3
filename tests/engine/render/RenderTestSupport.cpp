/*
 * Installs device settings for render tests, with a data path under the build directory, and takes
 * them away again.
 */
#include "RenderTestSupport.h"

#include <memory>

#include "engine/device/DeviceServices.h"

namespace rendertest {

void InstallSettings(std::initializer_list<std::pair<std::string, std::string>> values) {
    engine::DeviceSettings settings;
    settings.Set("paths.data", std::string(ZAN_BINARY_DIR) + "/tests/engine/render/device-data");
    for (const auto& [key, value] : values) settings.Set(key, value);
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(std::move(settings)));
}

// Installing null drops the installed services, so a later test starts without these settings.
void UninstallSettings() { engine::DeviceServices::Install(nullptr); }

}  // namespace rendertest
