#pragma once
// Start-up wiring of the engine areas for a program (the game runner, the packer).
//
// Component types register themselves by name when their headers are compiled into
// code that the linker keeps; a program that meets them only by name (templates,
// scripts) calls RegisterAllEngineComponents once so every engine component is known.

#include <string>

namespace engine {

// Registers every engine component type by name (asset types register themselves on
// first use).
void RegisterAllEngineComponents();

// Loads "<packagedFolder>/ProjectSettings.json" and hands its values to every area:
// time settings, layers and the built-in scene list (the settings reader itself), the
// physics gravity and collision matrix, the quality presets and the screen size.
// False, with the reason logged, when the file is missing or unreadable.
bool LoadProjectSettings(const std::string& packagedFolder);

// Hands the settings in force to the areas again (after an engine reset).
void ApplyProjectSettingsToAreas();

}  // namespace engine
