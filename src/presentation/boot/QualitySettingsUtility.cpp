/*
 * Applies the graphics preset of the run and shrinks the screen to suit it. Init fills the device
 * table that ChooseQualityLevel walks, so a choice made before Init or after UnInit rests on the
 * hardware figures alone. SetQulityLevel logs that choice, then hands the fixed level Low to
 * ApplyResolution, which keeps the first screen width it reads in originalWidth for later calls.
 */
#include "presentation/boot/QualitySettingsUtility.h"

#include <algorithm>
#include <string_view>

#include "config/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Numeric.h"
#include "engine/core/Reflection.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/Quality.h"

namespace ZanGame {

namespace {

bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void QualitySettingsUtility::Init() {
    // Clearing first keeps a second Init from doubling the records; their order matters because
    // ChooseQualityLevel lets later records override earlier ones.
    graphicsDeviceInfos.clear();
    for (auto& record : DataManager::Instance()->GetDataList<GraphicsDeviceInfo>()) {
        graphicsDeviceInfos.push_back(std::move(record));
    }
}

void QualitySettingsUtility::UnInit() { graphicsDeviceInfos.clear(); }

void QualitySettingsUtility::SetQulityLevel() {
    const EQualityLevel chosen = ChooseQualityLevel(CurrentDevice());
    engine::Log::Info("QualitySettingsUtility: the device suggests the quality level {0}", chosen);
    const EQualityLevel level = EQualityLevel::Low;
    const std::string levelName(engine::ToText(level));
    const std::vector<std::string> names = engine::Quality::Names();
    // The preset's position in the name list doubles as the level number given to the engine.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != levelName) continue;
        engine::Quality::SetLevel(static_cast<int>(i), true);
        engine::Log::Info("品质{0}", i);
        ApplyResolution(level);
        return;
    }
}

void QualitySettingsUtility::ApplyResolution(EQualityLevel level) {
    resolution = engine::Screen::CurrentResolution();
    const int w = resolution.width;
    const int h = resolution.height;
    // Remembered once so that repeated Low calls do not shrink the screen further: 1200 x 2400
    // becomes 960 x 1920, and the next call again computes 1200 x 0.8 = 960 and changes nothing.
    if (originalWidth == 0) originalWidth = w;
    engine::Log::Info("SetResolution width1:{0},height1:{1}", w, h);
    int width = w;
    int height = h;
    // A zero width gives an aspect of 0 instead of a division by zero.
    const float aspect = w > 0 ? static_cast<float>(h) / static_cast<float>(w) : 0.0f;
    switch (level) {
        case EQualityLevel::Ultra:
        case EQualityLevel::High:
            width = std::min(w, minWidth);
            height = engine::TruncToInt(aspect * static_cast<float>(width));
            break;
        case EQualityLevel::Low:
            width = std::min(engine::TruncToInt(static_cast<float>(originalWidth) * 0.8f), minWidth);
            height = engine::TruncToInt(aspect * static_cast<float>(width));
            engine::Log::Info("SetResolution width2:{0},height2:{1}", width, height);
            break;
        case EQualityLevel::None:
            break;
    }
    const engine::Resolution now = engine::Screen::CurrentResolution();
    if (now.width != width || now.height != height) {
        engine::Log::Info("SetResolution width3:{0},height3:{1}", width, height);
        engine::Screen::SetResolution(width, height, true);
    }
    currentQualityLevel = level;
}

EQualityLevel QualitySettingsUtility::ChooseQualityLevel(const DeviceFacts& device) const {
    EQualityLevel level = EQualityLevel::None;
    for (const auto& record : graphicsDeviceInfos) {
        if (!record) continue;
        if (Lists(record->deviceName, device.graphicsDeviceName)) level = record->qualityLevel;
        // Without a processor list the walk goes on even after a graphics match, so a later record
        // can replace the level. With a list, a level carried over from an earlier record ends the
        // walk too, whether or not this processor matches.
        if (record->deviceCpuName.empty()) continue;
        if (Lists(record->deviceCpuName, device.processorName)) level = record->qualityLevel;
        if (level != EQualityLevel::None) break;
    }
    if (level != EQualityLevel::None) return level;
    // The core count outranks memory: one core with 8000 MB is Low. Two cores with 1500 MB of
    // graphics and 4500 MB of system memory give High.
    if (device.processorCount < 2) return EQualityLevel::Low;
    if (device.graphicsMemoryMB >= 6000 || device.systemMemoryMB >= 6000) return EQualityLevel::Ultra;
    if (device.graphicsMemoryMB >= 2000 || device.systemMemoryMB >= 4000) return EQualityLevel::High;
    return EQualityLevel::Low;
}

QualitySettingsUtility::DeviceFacts QualitySettingsUtility::CurrentDevice() {
    DeviceFacts facts;
    engine::DeviceServices* services = engine::DeviceServices::Current();
    // The default processor count of 1 makes the hardware rule answer Low.
    if (services == nullptr) return facts;
    engine::SystemInfo& system = services->System();
    facts.graphicsDeviceName = system.GraphicsDeviceName();
    facts.processorName = system.ProcessorType();
    facts.processorCount = system.ProcessorCount();
    facts.graphicsMemoryMB = system.GraphicsMemorySize();
    facts.systemMemoryMB = system.SystemMemorySize();
    return facts;
}

}  // namespace ZanGame
