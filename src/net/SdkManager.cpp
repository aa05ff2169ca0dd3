#include "net/SdkManager.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"

namespace {

// The installed plug-in bridge, with its answers routed to SdkManager::Callback; null
// without device services (then every call is answered as on a platform without the
// plug-in).
engine::PluginBridge* Bridge(const char* member) {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) {
        engine::Log::Warning("SdkManager.{0}: no device services are installed", member);
        return nullptr;
    }
    engine::PluginBridge& bridge = services->Bridge();
    bridge.SetAnswerHandler([](const std::string& message) { SdkManager::Callback(message); });
    return &bridge;
}

}  // namespace

void SdkManager::Event(const std::string& code, const std::string& name, const std::string& payload) {
    if (engine::PluginBridge* bridge = Bridge("Event")) bridge->Event(code, name, payload);
}

std::string SdkManager::GetChannel() {
    engine::PluginBridge* bridge = Bridge("GetChannel");
    return bridge ? bridge->GetChannel() : std::string();
}

std::string SdkManager::GetDeviceInfo() {
    engine::PluginBridge* bridge = Bridge("GetDeviceInfo");
    return bridge ? bridge->GetDeviceInfo() : std::string();
}

void SdkManager::Guest() {
    if (engine::PluginBridge* bridge = Bridge("Guest")) bridge->Guest();
}

void SdkManager::Facebook() {
    if (engine::PluginBridge* bridge = Bridge("Facebook")) bridge->Facebook();
}

bool SdkManager::IsEmulator() {
    engine::PluginBridge* bridge = Bridge("IsEmulator");
    return bridge != nullptr && bridge->IsEmulator();
}

void SdkManager::LoadAd(const std::string& position) {
    if (engine::PluginBridge* bridge = Bridge("LoadAd")) bridge->LoadAd(position);
}

void SdkManager::PollAd(const std::string& position) {
    if (engine::PluginBridge* bridge = Bridge("PollAd")) bridge->PollAd(position);
}

void SdkManager::Callback(const std::string& message) {
    if (!engine::Dispatcher::IsMainThread()) {
        // The listener may be a script function: Lua runs on the main thread only.
        engine::Dispatcher::Post([message] { Callback(message); });
        return;
    }
    Listener current = listener;  // the listener may replace itself
    if (current) current(message);
}
