#pragma once
// The localisation settings: the text asset "Language/LanguageConfig.txt", one JSON
// object. Languages are the platform's system-language values, written as numbers or
// names.

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/device/SystemLanguage.h"

namespace ZanGame {

struct LanguageSettingConfig {
    // Used when the device language is not taken.
    engine::SystemLanguage defaultLanguage = engine::SystemLanguage::Unknown;
    // The languages the game has.
    std::vector<engine::SystemLanguage> gameExistLanguages;
    // Whether the device's language is preferred.
    bool useSystemLanguage = false;
};
ZAN_RECORD(LanguageSettingConfig, defaultLanguage, gameExistLanguages, useSystemLanguage)

}  // namespace ZanGame
