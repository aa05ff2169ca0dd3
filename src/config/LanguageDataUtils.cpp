/*
 * Turns the settings text into a LanguageSettingConfig, or into null when nothing usable is there,
 * so callers need only one null check.
 */
#include "config/LanguageDataUtils.h"

#include "config/ITextAssetSource.h"
#include "engine/core/Log.h"
#include "engine/json/Reader.h"

namespace ZanGame {

std::shared_ptr<LanguageSettingConfig> LanguageDataUtils::LoadRuntimeConfig() {
    std::optional<std::string> text = TextAssets::Load(kConfigPath);
    if (!text) return nullptr;
    std::size_t first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return nullptr;  // empty
    std::size_t last = text->find_last_not_of(" \t\r\n");
    // Only the trimmed span is compared, so "null" followed by a line break still counts as no
    // settings and logs no error.
    if (text->compare(first, last - first + 1, "null") == 0) return nullptr;
    auto config = std::make_shared<LanguageSettingConfig>();
    engine::json::Status status = engine::json::Read(*text, *config);
    if (!status) {
        engine::Log::Error("Language settings {0} could not be read: {1}", kConfigPath, status.ToString());
        return nullptr;
    }
    return config;
}

}  // namespace ZanGame
