/*
 * Keeps settings as text in one sorted map and converts them when they are asked for. Values
 * arrive singly through Set, as "key=value" text through SetAssignment, or in bulk from JSON,
 * where nested objects are flattened into dotted keys. The typed getters look the key up, trim the
 * stored text and parse all of it; a missing key gives the fallback silently, a malformed value
 * gives it with a warning. A JSON load is gathered in a separate map first, so a refused document
 * changes nothing.
 */
#include "engine/device/DeviceSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/device/Files.h"

namespace engine {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Recurses into objects with the key so far as the prefix: {"device": {"model": "X"}} reaches the
// inner call with "device." and stores "device.model". Two spellings of one key collide and the
// later wins, so {"a": {"b": 1}, "a.b": 2} leaves "2". On failure `out` keeps what was read before
// the array, so callers must pass a map they can discard.
bool Flatten(const rapidjson::Value& object, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out, std::string* error) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        std::string key = prefix + std::string(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (v.IsObject()) {
            if (!Flatten(v, key + ".", out, error)) return false;
        } else if (v.IsString()) {
            out[key] = std::string(v.GetString(), v.GetStringLength());
        } else if (v.IsBool()) {
            out[key] = v.GetBool() ? "true" : "false";
        } else if (v.IsInt64()) {
            // The integer tests come before IsNumber so that whole numbers keep all their digits;
            // a double is exact just up to 2^53. The unsigned branch is left with values above the
            // int64 maximum.
            out[key] = ToText(v.GetInt64());
        } else if (v.IsUint64()) {
            out[key] = ToText(v.GetUint64());
        } else if (v.IsNumber()) {
            out[key] = DoubleText(v.GetDouble());
        } else if (v.IsArray()) {
            if (error) *error = Format("setting {0}: arrays are not settings", key);
            return false;
        }
        // null: skipped
    }
    return true;
}

}  // namespace

void DeviceSettings::Set(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::string(value);
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
}

bool DeviceSettings::SetAssignment(std::string_view assignment) {
    // The first "=" splits, so "k=a=b" sets "k" to "a=b". The key is trimmed but the value is
    // stored with its spaces, which Get returns and the typed getters trim.
    size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = Trim(assignment.substr(0, eq));
    if (key.empty()) return false;
    Set(key, assignment.substr(eq + 1));
    return true;
}

bool DeviceSettings::Remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

bool DeviceSettings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<std::string> DeviceSettings::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string DeviceSettings::Get(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

std::int64_t DeviceSettings::GetInt(std::string_view key, std::int64_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    std::string_view text = Trim(it->second);
    // std::from_chars does not accept a leading plus sign, so "+5" is cut to "5" first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must end at the end of the text: "12ms" stops after "12" and is refused instead of
    // read as 12. A number beyond int64 sets r.ec and also gives the fallback.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        Log::Warning("Setting {0} is not a whole number; using the default", key);
        return fallback;
    }
    return value;
}

double DeviceSettings::GetDouble(std::string_view key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    std::string_view text = Trim(it->second);
    double value = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars accepts "inf" and "nan" as doubles; the isfinite test turns them into the
    // fallback.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
        Log::Warning("Setting {0} is not a number; using the default", key);
        return fallback;
    }
    return value;
}

bool DeviceSettings::GetBool(std::string_view key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    std::string text = Lower(Trim(it->second));
    if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "off") return false;
    Log::Warning("Setting {0} is not a yes/no value; using the default", key);
    return fallback;
}

bool DeviceSettings::LoadJson(std::string_view json, std::string* error) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = Format("settings do not parse at offset {0}: {1}", doc.GetErrorOffset(),
                            rapidjson::GetParseError_En(doc.GetParseError()));
        }
        return false;
    }
    if (!doc.IsObject()) {
        if (error) *error = "settings must be a JSON object";
        return false;
    }
    std::map<std::string, std::string, std::less<>> read;
    if (!Flatten(doc, "", read, error)) return false;
    // Merges into the store: keys in the document replace their old values, and keys it does not
    // mention stay.
    for (auto& [k, v] : read) values_[k] = std::move(v);
    return true;
}

bool DeviceSettings::LoadFile(const std::string& path, std::string* error) {
    auto text = Files::ReadText(path, error);
    if (!text) return false;
    // LoadJson knows no file name, so its message is caught here and prefixed with the path. A
    // read failure needs no prefix, as ReadText has already written its own message.
    std::string parseError;
    if (!LoadJson(*text, &parseError)) {
        if (error) *error = Format("{0}: {1}", path, parseError);
        return false;
    }
    return true;
}

}  // namespace engine
