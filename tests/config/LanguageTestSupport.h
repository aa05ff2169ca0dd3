#pragma once
// Shared pieces of the localisation tests: text tables in memory and the switches.

#include <memory>
#include <string>

#include "config/ITextAssetSource.h"
#include "config/LanguageManager.h"
#include "engine/device/DeviceServices.h"

namespace langtest {

inline const char* kConfig =
    R"({"defaultLanguage": "English", "gameExistLanguages": [40, "English", "French"], "useSystemLanguage": false})";

inline const char* kEnglishCommon =
    "key\tvalue\n"
    "note\tthe text\n"
    "Hello\tHi there\n"
    "ReConnect\tReconnect\n"
    "Level\tLevel {0}{\\n}Hp {1}\n"
    "Twice\tfirst\n"
    "Twice\tsecond\n"
    "Quote\t\"tab\there\"\n"
    "Nothing\tnull\n";

inline const char* kChineseCommon =
    "key\tvalue\r\n"
    "Hello\t你好\r\n"
    "ReConnect\t重新连接\r\n";

// Installs device services answering `language`, with a data folder under the build tree.
inline void InstallDevice(const std::string& language) {
    engine::DeviceSettings settings;
    settings.Set("paths.data", std::string(ZAN_BINARY_DIR) + "/tests/config/device-data");
    settings.Set("device.language", language);
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(std::move(settings)));
}

// A fresh localisation with the sample settings and tables, switched on.
inline std::shared_ptr<ZanGame::MemoryTextAssetSource> FreshLocalisation(bool withConfig = true) {
    ZanGame::LanguageManager::ResetForTesting();
    auto assets = std::make_shared<ZanGame::MemoryTextAssetSource>();
    if (withConfig) assets->Set("Language/LanguageConfig.txt", kConfig);
    assets->Set("Language/English/LangData_English_common.txt", kEnglishCommon);
    assets->Set("Language/ChineseSimplified/LangData_ChineseSimplified_common.txt", kChineseCommon);
    assets->Set("Language/English/LangData_English_ui_shop.txt", "key\tvalue\ntitle\tShop\n");
    ZanGame::TextAssets::SetSource(assets);
    ZanGame::LanguageManager::SetLocalisationSwitch([] { return true; });
    return assets;
}

inline void ResetLocalisation() {
    ZanGame::LanguageManager::ResetForTesting();
    ZanGame::TextAssets::SetSource(nullptr);
    engine::DeviceServices::Install(nullptr);
}

}  // namespace langtest
