#pragma once
// Reading the localisation settings.

#include <memory>
#include <string_view>

#include "config/LanguageSettingConfig.h"

namespace ZanGame {

class LanguageDataUtils {
public:
    static constexpr std::string_view kConfigPath = "Language/LanguageConfig.txt";

    // The settings from "Language/LanguageConfig.txt"; none when the text is missing
    // or empty, or does not read as the settings (an error names the path and the
    // reader's message).
    static std::shared_ptr<LanguageSettingConfig> LoadRuntimeConfig();
};

}  // namespace ZanGame
