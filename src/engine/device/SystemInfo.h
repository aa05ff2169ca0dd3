#pragma once
// Answers about the device: its unique identifier, language, model, graphics
// device, processor, memory and network reachability. Settings come first (see
// DeviceSettings.h), then the machine, then fixed fallbacks.
//
// The device identifier is 128 random bits from the system's random source (never
// the game's seeded generator), written as 32 lowercase hex digits. It is made on
// first use, stored in the writable data folder and read back on later runs. It is
// never written to the log.

#include <string>

#include "engine/device/SystemLanguage.h"

namespace engine {

class DeviceSettings;

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

ZAN_ENUM(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)

class SystemInfo {
public:
    static constexpr std::string_view kDeviceIdFileName = "device_id";

    // `writableFolder` holds the stored identifier. The settings are read at each call.
    SystemInfo(const DeviceSettings& settings, std::string writableFolder);

    // device.id when set; else the stored identifier, made and stored on first use.
    // When it cannot be stored it is kept for this run only (a warning says so).
    const std::string& DeviceUniqueIdentifier();

    SystemLanguage Language() const;
    std::string DeviceModel() const;
    std::string GraphicsDeviceName() const;
    int GraphicsMemorySize() const;  // MB
    std::string ProcessorType() const;
    int ProcessorCount() const;
    int SystemMemorySize() const;  // MB
    NetworkReachability InternetReachability() const;

    // 32 lowercase hex digits from std::random_device.
    static std::string NewDeviceIdentifier();
    static bool IsDeviceIdentifier(std::string_view text);

private:
    const DeviceSettings& settings_;
    std::string folder_;
    std::string deviceId_;
    std::string overrideId_;
};

}  // namespace engine
