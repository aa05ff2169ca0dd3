#pragma once
// Quality presets: a list of named presets, one of them selected. The presets come
// from the project settings' quality section (read when the rendering state of an
// engine is first used, or again by ReloadFromProjectSettings); the default preset
// named there is selected at the start. Selecting a preset applies its settings at
// once; Current() reads them.
//
//     auto names = engine::Quality::Names();          // {"Low", "Medium", "High"}
//     engine::Quality::SetLevel(0);                   // "Low"
//
// Without any preset in the project settings the engine's own list is used:
// "Low", "Medium", "High", with "Medium" selected.

#include <string>
#include <vector>

#include "engine/assets/ProjectSettings.h"

namespace engine {

using QualityLevelInfo = QualityPreset;

enum class ColorSpace { Gamma, Linear };

class Quality {
public:
    // Preset names in order.
    static std::vector<std::string> Names();
    static int Count();
    // Index of the selected preset.
    static int Level();
    // Selects preset `index`; out of range is logged and ignored.
    static void SetLevel(int index, bool applyExpensiveChanges = true);
    // Index of the preset of that exact name, -1 when none.
    static int FindLevel(std::string_view name);
    // The selected preset's settings.
    static const QualityLevelInfo& Current();
    // How many times a preset was selected through SetLevel.
    static int Selections();

    // Replaces the presets; `selected` is clamped to the list (an empty list falls
    // back to the engine's own).
    static void SetPresets(std::vector<QualityLevelInfo> presets, int selected = 0);
    // Takes the presets and default preset of ProjectSettings::Current().
    static void ReloadFromProjectSettings();

    // The colour space colours are rendered in, from the setting
    //     render.colorSpace    "gamma" or "linear"     [gamma]
    static ColorSpace ActiveColorSpace();
};

}  // namespace engine
