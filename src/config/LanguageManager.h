#pragma once
// Localisation: text keys of the form module path + "/" + id become the text of the
// current language.
//
//     LanguageManager::GetContentByKey("ui/shop/title");             // "Shop"
//     LanguageManager::GetContent("ui_shop", "title");                // the same key
//     LanguageManager::GetContentByKey("common/Level", {"3", std::nullopt});
//
// The settings come from "Language/LanguageConfig.txt". One tab-separated table per
// module and language is loaded on first use: "Language/" + language + "/" +
// "LangData_" + language + "_" + module path with "/" as "_" + ".txt"
// ("Language/English/LangData_English_common.txt"). Every text seen is cached until
// the language changes or Release() runs; a module's table is read once per
// language, also for keys it does not have.
//
// Localisation is switched on by the application's `showLanguageValue` setting,
// which the application object installs with SetLocalisationSwitch(); while it is
// off (also before it is installed) keys are shown as they are, without "common/".
//
// The device language is read from the installed device services (engine::
// DeviceServices); without them it counts as Unknown. Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/LanguageDataTable.h"
#include "config/LanguageSettingConfig.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/device/SystemLanguage.h"

namespace ZanGame {

class LanguageManager {
public:
    using Language = engine::SystemLanguage;
    // Parameters of a text: "{0}", "{1}", ... are replaced by them; a none leaves its
    // placeholder as it is.
    using ContentParams = std::vector<std::optional<std::string>>;
    using TextureLoader = std::function<engine::Handle<engine::Object>(const std::string& name)>;

    static constexpr std::string_view c_configFileName = "LanguageConfig";
    static constexpr std::string_view c_defaultModuleKey = "common";
    static constexpr std::string_view c_DataFilePrefix = "LangData_";
    static constexpr std::string_view c_mainKey = "key";
    static constexpr std::string_view c_valueKey = "value";
    // Short names of the texture variants.
    static constexpr std::array<std::string_view, 6> lanShort = {"zh", "cn", "en", "fr", "jp", "ko"};

    // Raised after the current language changed, with the new language.
    static inline engine::Event<Language> OnChangeLanguage;

    // The application's switch (App::showLanguageValue); null switches localisation off.
    static void SetLocalisationSwitch(std::function<bool()> isOn);
    static bool LocalisationOn();

    // Once (later calls return at once): logs "多语初始化", reads the settings when
    // none are held and, when there are settings, takes SetConfig()'s language.
    static void Init();
    static bool IsInit();
    static void SetIsInit(bool value);

    // Init(), then the current language (ChineseSimplified until settings say otherwise).
    static Language CurrentLanguage();
    // The language the settings choose: the device's (Chinese counting as
    // ChineseSimplified) when useSystemLanguage is on and the game has it, else
    // English when that is listed; otherwise defaultLanguage. Without settings: the
    // current language.
    static Language SetConfig();
    // Switches to a listed language (Chinese counts as ChineseSimplified); an unlisted
    // one, or any without settings, is ignored. A change empties the text cache and
    // raises OnChangeLanguage.
    static void SetLanguage(Language language);

    // GetContentByKey of moduleName with "_" as "/", then "/", then contentID.
    static std::optional<std::string> GetContent(std::string_view moduleName, std::string_view contentID,
                                                 const ContentParams& contentParams = {});
    // The text of the key: "" when the key is malformed or no table has it; none when
    // a table could not be read (logged as "多语言获取错误!" + key). "{\n}" becomes a
    // line break, then each non-none parameter i replaces every "{i}". With
    // localisation off: the key without any "common/".
    static std::optional<std::string> GetContentByKey(std::string_view fullKeyName,
                                                      const ContentParams& contentParams = {});
    // Whether the key has a text, loading its module's table when needed. Malformed
    // keys are logged and false.
    static bool ContainsFullKeyName(std::string_view fullKeyName);
    // The module's table in that language, or none (missing: logged; unreadable:
    // logged with the parser's position). Counts the load.
    static std::shared_ptr<DataTable> LoadDataTable(Language language, std::string_view fullFileName);
    // "LangData_" + language name + "_" + the name with "/" as "_".
    static std::string GetLanguageDataName(Language language, std::string_view fullkeyFileName);

    // Empties the text cache and the load counts and clears the once-flag of Init
    // (the settings and the current language stay).
    static void Release();

    static bool CurrentLanguageIsChinese();
    // "_" + the language's short name for texture variants; "" for a language
    // without one.
    static std::string Suffix();
    // The short name of a language ("cn" for ChineseSimplified, "zh" for
    // ChineseTraditional, "en", "fr", "jp", "ko"); empty for the others.
    static std::string_view ShortName(Language language);
    // The texture fileName + Suffix() through the installed loader, or none.
    static engine::Handle<engine::Object> GetTexture2d(std::string_view fileName);
    static void SetTextureLoader(TextureLoader loader);

    // The settings held (null until read).
    static std::shared_ptr<const LanguageSettingConfig> Config();
    // How often a table was loaded (by table name).
    static int LoadTextFileTimes(std::string_view tableName);
    // Test hook: back to the state at start-up (no settings, ChineseSimplified, empty
    // caches, no subscribers, no switch, no texture loader).
    static void ResetForTesting();

private:
    static bool EnsureKey(std::string_view fullKeyName);
    static std::shared_ptr<DataTable> LoadTable(Language language, std::string_view modulePath);
};

}  // namespace ZanGame
