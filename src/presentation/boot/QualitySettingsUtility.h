#pragma once
// The graphics quality of the run: called once at the end of start-up, it selects the
// engine's quality preset "Low" and caps the screen resolution for it.
//
//     QualitySettingsUtility::Instance()->SetQulityLevel();
//
// Resolution caps by level (W x H the screen's resolution when applied, originalWidth the
// width read by the first application): Ultra and High: width min(W, 1080); Low: width
// min(trunc(originalWidth x 0.8), 1080); None: unchanged. The height keeps the screen's
// aspect ratio (truncated). Logged as "SetResolution width1:..", "width2:.." (Low only)
// and "width3:.." (only when the resolution is changed).
//
// The device table ("Config/GraphicsDeviceInfo.json.txt") and the hardware give a level
// of their own (ChooseQualityLevel); it is logged, and Low is applied on every device.
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/Singleton.h"
#include "config/ConfigEnums.h"
#include "config/RecordsMeta.h"
#include "engine/render/Screen.h"

namespace ZanGame {

class QualitySettingsUtility : public Singleton<QualitySettingsUtility> {
public:
    // What the device-based choice looks at.
    struct DeviceFacts {
        std::string graphicsDeviceName;
        std::string processorName;
        int processorCount = 1;
        int graphicsMemoryMB = 0;
        int systemMemoryMB = 0;
    };

    // Takes every GraphicsDeviceInfo record from the configuration store, in table order.
    void Init() override;
    // Empties the queue.
    void UnInit() override;

    // Selects the first engine preset named "Low", logs "品质" + its index and caps the
    // resolution; without such a preset nothing happens.
    void SetQulityLevel();
    // Caps the screen resolution for `level` and records the level.
    void ApplyResolution(EQualityLevel level);

    // The level the device table gives (records in order: a listed graphics device name
    // or processor name sets the record's level; a record with a processor list that
    // leaves a level set ends the walk), else the hardware rule: fewer than 2 cores Low;
    // 6000 MB graphics or system memory Ultra; 2000 MB graphics or 4000 MB system memory
    // High; otherwise Low.
    EQualityLevel ChooseQualityLevel(const DeviceFacts& device) const;
    // The installed device's facts (defaults without device services).
    static DeviceFacts CurrentDevice();

    std::deque<std::shared_ptr<GraphicsDeviceInfo>> graphicsDeviceInfos;
    engine::Resolution resolution;
    std::int32_t minWidth = 1080;
    std::int32_t originalWidth = 0;
    EQualityLevel currentQualityLevel = EQualityLevel::None;
};

}  // namespace ZanGame
