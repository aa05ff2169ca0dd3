#pragma once
// The system-language enumeration (43 values, stored in files as numbers or names)
// and the mapping from a POSIX locale name to it.

#include <optional>
#include <string_view>

#include "engine/core/Reflection.h"

namespace engine {

enum class SystemLanguage {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

ZAN_ENUM(SystemLanguage, Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
         English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
         Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
         Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
         ChineseTraditional, Unknown)

// A declared name (case ignored) or a number 0-42; none otherwise.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view text);

// The language of a locale name such as "fr_FR.UTF-8", "pt-BR", "zh_TW" or
// "sr_RS@latin": the language code picks the language; Chinese is simplified for
// the regions CN and SG (and the script Hans), traditional for TW, HK and MO (and
// the script Hant), plain Chinese otherwise. "C", "POSIX", empty and unknown codes
// give Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

// The locale of the process environment: the first non-empty of LC_ALL,
// LC_MESSAGES, LANG.
std::string_view EnvironmentLocale();

}  // namespace engine
