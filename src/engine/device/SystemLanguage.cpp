/*
 * Turns text into a SystemLanguage in two separate ways. ParseSystemLanguage reads a stored or
 * configured value, either an enumeration number or a declared name. LanguageFromLocale instead
 * splits a locale name, such as the one EnvironmentLocale finds, and looks its language code up in
 * kCodes. Both compare in lower case through Lower, but they report failure differently: the
 * parser returns no value, the locale mapping returns Unknown.
 */
#include "engine/device/SystemLanguage.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// The cast to unsigned char is required, since tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct CodeEntry {
    std::string_view code;
    SystemLanguage language;
};

// ISO 639 codes (two-letter, with the old and three-letter forms a locale may use).
constexpr CodeEntry kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},      {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},   {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},    {"cs", SystemLanguage::Czech},       {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},     {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},    {"fi", SystemLanguage::Finnish},     {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},     {"el", SystemLanguage::Greek},       {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},     {"hu", SystemLanguage::Hungarian},   {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},  {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},      {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian},   {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},  {"pl", SystemLanguage::Polish},      {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},     {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},   {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},     {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},   {"vi", SystemLanguage::Vietnamese},
    {"zho", SystemLanguage::Chinese},   {"chi", SystemLanguage::Chinese},    {"eng", SystemLanguage::English},
};

}  // namespace

// Numbers are tried before names: " 10 " gives English, "43" gives nothing, and "10x" is treated
// as a name and matches none.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    int number = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both checks are needed: the first rejects text that is no number or too large for int, the
    // second rejects trailing characters.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
        // The upper limit relies on Unknown staying the last and highest enumerator.
        if (number < 0 || number > static_cast<int>(SystemLanguage::Unknown)) return std::nullopt;
        return static_cast<SystemLanguage>(number);
    }
    const std::string wanted = Lower(text);
    for (const EnumEntry& e : EnumEntries<SystemLanguage>()) {
        if (Lower(e.name) == wanted) return static_cast<SystemLanguage>(e.value);
    }
    return std::nullopt;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or BCP 47 style language-Script-REGION.
    size_t cut = locale.find_first_of(".@");
    // Drops the codeset and modifier, so "sr_RS@latin" becomes "sr_RS".
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    // Room for language, script and region; further parts are ignored. "zh-Hant-HK" gives "zh",
    // "hant", "hk", while "zh_TW" gives two parts and leaves the third empty.
    std::string parts[3];
    int count = 0;
    size_t start = 0;
    while (count < 3) {
        size_t sep = locale.find_first_of("_-", start);
        parts[count++] = Lower(locale.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    const std::string& code = parts[0];
    // "C" and "POSIX" are locale names that stand for no language.
    if (code.empty() || code == "c" || code == "posix") return SystemLanguage::Unknown;

    SystemLanguage language = SystemLanguage::Unknown;
    for (const CodeEntry& e : kCodes) {
        if (e.code == code) {
            language = e.language;
            break;
        }
    }
    // Parts are checked in written order and the first known one decides, so a script outranks the
    // region after it: "zh-Hans-HK" is simplified although HK alone means traditional. "zh" by
    // itself stays plain Chinese.
    if (language == SystemLanguage::Chinese) {
        for (int i = 1; i < count; ++i) {
            const std::string& p = parts[i];
            if (p == "cn" || p == "sg" || p == "hans") return SystemLanguage::ChineseSimplified;
            if (p == "tw" || p == "hk" || p == "mo" || p == "hant") return SystemLanguage::ChineseTraditional;
        }
    }
    return language;
}

// The view points into the process environment without copying, so it should be used before the
// environment is changed.
std::string_view EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset, and the next name is tried.
        if (v && *v) return v;
    }
    return {};
}

}  // namespace engine
