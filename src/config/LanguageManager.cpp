/*
 * Finds localised texts through a cache filled one module table at a time, and chooses the
 * language from the settings and the device. A lookup runs Init and then EnsureKey, which on a
 * miss reads the module's table through LoadTable and copies its rows into the cache;
 * GetContentByKey then fills in the placeholders. Everything works on one State object. Its cache
 * and loadedModules belong to the current language, so they are emptied together, before
 * subscribers hear of a change.
 */
#include "config/LanguageManager.h"

#include <set>
#include <unordered_map>

#include "config/ITextAssetSource.h"
#include "config/LanguageDataUtils.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"

namespace ZanGame {

namespace {

using Language = engine::SystemLanguage;

struct State {
    Language current = Language::ChineseSimplified;
    // Full key -> text (none: the table's text was "null").
    std::unordered_map<std::string, std::optional<std::string>> cache;
    // Module paths whose table was read for the current language.
    std::set<std::string, std::less<>> loadedModules;
    std::shared_ptr<LanguageSettingConfig> config;
    bool isInit = false;
    std::map<std::string, int, std::less<>> loadTextFileTimesDic;
    std::function<bool()> localisationSwitch;
    LanguageManager::TextureLoader textureLoader;
};

// Never deleted, so lookups made during static destruction still find a live object.
State& S() {
    static auto* state = new State();
    return *state;
}

std::string LanguageName(Language language) { return engine::ToText(language); }

Language Normalised(Language language) {
    return language == Language::Chinese ? Language::ChineseSimplified : language;
}

bool Listed(const LanguageSettingConfig& config, Language language) {
    for (Language l : config.gameExistLanguages) {
        if (l == language) return true;
    }
    return false;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position, so the loop below would not end.
    if (from.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so a replacement that contains the pattern, such as
        // "{0}" for "{0}", is not replaced again and the loop ends.
        pos += to.size();
    }
}

void ClearTexts() {
    S().cache.clear();
    S().loadedModules.clear();
}

}  // namespace

void LanguageManager::SetLocalisationSwitch(std::function<bool()> isOn) { S().localisationSwitch = std::move(isOn); }

bool LanguageManager::LocalisationOn() { return S().localisationSwitch && S().localisationSwitch(); }

void LanguageManager::Init() {
    State& s = S();
    if (s.isInit) return;
    // Set before the settings are read, so a failed read is not repeated on every lookup; the
    // language then stays as it was.
    s.isInit = true;
    engine::Log::Info("多语初始化");
    if (!s.config) s.config = LanguageDataUtils::LoadRuntimeConfig();
    // After Release this runs again, so the settings' choice replaces a language picked with
    // SetLanguage, without raising OnChangeLanguage.
    if (s.config) s.current = SetConfig();
}

bool LanguageManager::IsInit() { return S().isInit; }
void LanguageManager::SetIsInit(bool value) { S().isInit = value; }

Language LanguageManager::CurrentLanguage() {
    Init();
    return S().current;
}

Language LanguageManager::SetConfig() {
    const State& s = S();
    if (!s.config) return s.current;
    engine::DeviceServices* device = engine::DeviceServices::Current();
    // Without device services the language is Unknown. Unless the settings list Unknown itself,
    // the choice then falls to English if listed, else to defaultLanguage.
    Language system = Normalised(device ? device->System().Language() : Language::Unknown);
    if (s.config->useSystemLanguage) {
        if (Listed(*s.config, system)) return system;
        if (Listed(*s.config, Language::English)) return Language::English;
    }
    return s.config->defaultLanguage;
}

void LanguageManager::SetLanguage(Language language) {
    Init();
    State& s = S();
    if (!s.config) return;
    language = Normalised(language);
    if (!Listed(*s.config, language)) return;
    engine::Log::Info("切换语言：{0}", LanguageName(language));
    if (s.current == language) return;
    s.current = language;
    // Must come before Raise: a handler that looks up a text at once would otherwise get the old
    // language's entry from the cache.
    ClearTexts();
    OnChangeLanguage.Raise(language);
}

std::optional<std::string> LanguageManager::GetContent(std::string_view moduleName, std::string_view contentID,
                                                       const ContentParams& contentParams) {
    std::string key(moduleName);
    // Runs before contentID is appended, so underscores in the id survive: "ui_shop" and "buy_now"
    // give "ui/shop/buy_now".
    for (char& c : key) {
        if (c == '_') c = '/';
    }
    key += '/';
    key += contentID;
    return GetContentByKey(key, contentParams);
}

std::optional<std::string> LanguageManager::GetContentByKey(std::string_view fullKeyName,
                                                            const ContentParams& contentParams) {
    if (!LocalisationOn()) {
        std::string shown(fullKeyName);
        ReplaceAll(shown, "common/", "");
        return shown;
    }
    Init();
    try {
        if (!EnsureKey(fullKeyName)) return std::string();
        // EnsureKey returned true, so at() finds the key. A stored none, from a "null" cell,
        // becomes an empty text.
        const std::optional<std::string>& cached = S().cache.at(std::string(fullKeyName));
        std::string text = cached.value_or(std::string());
        // The pattern is four characters as typed in the table: brace, backslash, n, brace.
        ReplaceAll(text, "{\\n}", "\n");
        // Parameters are filled in one after another over the whole text, so a placeholder inside
        // an earlier value is replaced too: "{0}" with the parameters "{1}" and "x" ends as "x".
        for (std::size_t i = 0; i < contentParams.size(); ++i) {
            if (!contentParams[i]) continue;
            ReplaceAll(text, "{" + std::to_string(i) + "}", *contentParams[i]);
        }
        return text;
    } catch (const std::exception& e) {
        engine::Log::Error("多语言获取错误!{0}\n{1}", fullKeyName, e.what());
        return std::nullopt;
    }
}

// Does not ask LocalisationOn, so it can load tables while localisation is off. A key whose text
// is "null" still counts as contained.
bool LanguageManager::ContainsFullKeyName(std::string_view fullKeyName) {
    try {
        return EnsureKey(fullKeyName);
    } catch (const std::exception& e) {
        engine::Log::Error("多语言获取错误!{0}\n{1}", fullKeyName, e.what());
        return false;
    }
}

// True means the key is in the cache for the current language, possibly with a none as its text.
// Errors from parsing or from reading a cell pass through to the callers, which catch and log
// them.
bool LanguageManager::EnsureKey(std::string_view fullKeyName) {
    if (fullKeyName.empty()) {
        engine::Log::Error("LanguageManager =>Error : key is null :{0}", fullKeyName);
        return false;
    }
    Init();
    State& s = S();
    std::string key(fullKeyName);
    if (s.cache.count(key) != 0) return true;
    // The last slash separates module from id: "ui/shop/title" is id "title" in module "ui/shop".
    std::size_t slash = fullKeyName.rfind('/');
    if (slash == std::string_view::npos) {
        engine::Log::Error("LanguageManager => Error : Format is error :{0}", fullKeyName);
        return false;
    }
    if (fullKeyName.find("//") != std::string_view::npos) {
        engine::Log::Info("非法的多语言键:{0}", fullKeyName);
        return false;
    }
    std::string modulePath(fullKeyName.substr(0, slash));
    // A module read once for this language has given all it has.
    if (s.loadedModules.count(modulePath) != 0) return false;
    std::shared_ptr<DataTable> table = LoadTable(s.current, modulePath);
    // A missing table is not entered in loadedModules, so each further lookup in that module tries
    // the load and logs again.
    if (!table) return false;
    for (const std::string& id : table->TableIDs) {
        std::string rowKey = modulePath + "/" + id;
        if (s.cache.count(rowKey) != 0) continue;  // the first text of a key stays
        const SingleData* row = table->Find(id);
        s.cache.emplace(std::move(rowKey), row->GetString(c_valueKey));
    }
    // Reached only when every row went in. If GetString throws for a row with neither a value nor
    // a default, the rows before it stay cached and the next missing key of the module reads the
    // table again.
    s.loadedModules.insert(modulePath);
    return s.cache.count(key) != 0;
}

std::shared_ptr<DataTable> LanguageManager::LoadTable(Language language, std::string_view modulePath) {
    std::string tableName = GetLanguageDataName(language, modulePath);
    std::string asset = "Language/" + LanguageName(language) + "/" + tableName + ".txt";
    std::optional<std::string> text = TextAssets::Load(asset);
    if (!text) {
        engine::Log::Error("Error： no Language file ：{0} tmpName:{1}", tableName, asset);
        return nullptr;
    }
    // Counted before parsing, so a table that fails to parse counts as a load too.
    ++S().loadTextFileTimesDic[tableName];
    std::shared_ptr<DataTable> table = DataTable::Analysis(*text);
    table->m_tableName = tableName;
    return table;
}

// Reads the table anew on each call and leaves the text cache untouched.
std::shared_ptr<DataTable> LanguageManager::LoadDataTable(Language language, std::string_view fullFileName) {
    try {
        return LoadTable(language, fullFileName);
    } catch (const std::exception& e) {
        engine::Log::Error("{0}", e.what());
        return nullptr;
    }
}

std::string LanguageManager::GetLanguageDataName(Language language, std::string_view fullkeyFileName) {
    std::string name(fullkeyFileName);
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return std::string(c_DataFilePrefix) + LanguageName(language) + "_" + name;
}

void LanguageManager::Release() {
    ClearTexts();
    S().loadTextFileTimesDic.clear();
    S().isInit = false;
}

bool LanguageManager::CurrentLanguageIsChinese() {
    // Init is not run here, so before the first lookup this judges the starting value,
    // ChineseSimplified, and returns true.
    Language l = S().current;
    return l == Language::ChineseSimplified || l == Language::ChineseTraditional || l == Language::Chinese;
}

std::string_view LanguageManager::ShortName(Language language) {
    // The indices below follow the order of lanShort; reordering that array would change the
    // texture names asked for. Chinese is normalised first and so gives "cn".
    switch (Normalised(language)) {
        case Language::ChineseTraditional:
            return lanShort[0];
        case Language::ChineseSimplified:
            return lanShort[1];
        case Language::English:
            return lanShort[2];
        case Language::French:
            return lanShort[3];
        case Language::Japanese:
            return lanShort[4];
        case Language::Korean:
            return lanShort[5];
        default:
            return {};
    }
}

std::string LanguageManager::Suffix() {
    std::string_view shortName = ShortName(S().current);
    // Returning early avoids a bare "_", so such a language loads the texture under its base name.
    if (shortName.empty()) return {};
    return "_" + std::string(shortName);
}

engine::Handle<engine::Object> LanguageManager::GetTexture2d(std::string_view fileName) {
    const TextureLoader& loader = S().textureLoader;
    std::string name = std::string(fileName) + Suffix();
    if (!loader) {
        engine::Log::Warning("LanguageManager: no texture loader installed; {0} is not loaded", name);
        return {};
    }
    return loader(name);
}

void LanguageManager::SetTextureLoader(TextureLoader loader) { S().textureLoader = std::move(loader); }

std::shared_ptr<const LanguageSettingConfig> LanguageManager::Config() { return S().config; }

int LanguageManager::LoadTextFileTimes(std::string_view tableName) {
    // find, unlike operator[], adds no entry for a table that was not loaded.
    auto it = S().loadTextFileTimesDic.find(tableName);
    return it == S().loadTextFileTimesDic.end() ? 0 : it->second;
}

void LanguageManager::ResetForTesting() {
    S() = State();
    // The event is a static member outside State, so the assignment above does not reach its
    // subscribers.
    OnChangeLanguage.Clear();
}

}  // namespace ZanGame
