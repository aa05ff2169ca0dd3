/*
 * Keeps typed preferences in one sorted in-memory map and mirrors them to a JSON file. The
 * constructor loads the file once; after that getters and setters work on the map alone, and
 * changes reach the disk only through Save. The file groups entries into one object per type,
 * which is how Load knows the type of each value again. A dirty flag follows the changes: setters
 * and effective deletes raise it, and a successful Save clears it.
 */
#include "engine/device/PlayerPrefs.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

// Writes strings byte for byte (only quotes, backslashes and control characters are
// escaped), so any key or value reads back as it was; NaN and infinities are kept.
using PrefsWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                      rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;
// Must match the writer's flag: without it a single stored NaN would make the whole file fail to
// parse, and all preferences would start empty.
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag;

// Takes the stored length instead of stopping at a NUL, so strings with embedded NUL characters
// come back whole.
std::string_view View(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

}  // namespace

PlayerPrefs::PlayerPrefs(std::string filePath) : path_(std::move(filePath)) { Load(); }

int PlayerPrefs::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // No conversion between types: after SetFloat("a", 2.0f), GetInt("a", 7) returns 7. The
    // pointer form of get_if yields null on a mismatch, where std::get would throw.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float PlayerPrefs::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    // Replaces the whole variant, so a key's old type goes with its old value. The dirty flag is
    // raised even when the new value equals the old one.
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
    dirty_ = true;
}

bool PlayerPrefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key changes nothing, so it must not mark the set as unsaved.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PlayerPrefs::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string PlayerPrefs::Serialize() const {
    rapidjson::StringBuffer buffer;
    PrefsWriter w(buffer);
    w.StartObject();
    w.Key("version");
    w.Int(1);
    // Walks the whole map once per type and writes the entries that pick accepts. JSON has just
    // one number type, so the section name is what separates the int 2 from the float 2.0. A
    // section without entries is still written, as an empty object.
    auto section = [&](const char* name, auto pick) {
        w.Key(name);
        w.StartObject();
        for (const auto& [key, value] : values_) {
            if (pick(value)) {
                w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
                if (const int* i = std::get_if<int>(&value)) {
                    w.Int(*i);
                } else if (const float* f = std::get_if<float>(&value)) {
                    // Widening a float to double is exact, so this step loses no precision.
                    w.Double(static_cast<double>(*f));
                } else {
                    const std::string& s = std::get<std::string>(value);
                    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
                }
            }
        }
        w.EndObject();
    };
    section("int", [](const Value& v) { return std::holds_alternative<int>(v); });
    section("float", [](const Value& v) { return std::holds_alternative<float>(v); });
    section("string", [](const Value& v) { return std::holds_alternative<std::string>(v); });
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void PlayerPrefs::Load() {
    // Runs before the existence check, so leftovers are dealt with even when the preferences file
    // itself is absent.
    Files::RemoveStaleTemporaries(path_);
    if (!Files::FileExists(path_)) return;
    std::string error;
    auto text = Files::ReadText(path_, &error);
    if (!text) {
        Log::Warning("PlayerPrefs: {0}; starting empty", error);
        return;
    }
    rapidjson::Document doc;
    doc.Parse<kParseFlags>(text->data(), text->size());
    if (doc.HasParseError() || !doc.IsObject()) {
        Log::Warning("PlayerPrefs: {0} does not parse ({1}); starting empty", path_,
                     doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an object");
        return;
    }
    // Gives null for a section that is missing or is not an object; that section is then passed
    // over without a warning, and the others still load.
    auto section = [&](const char* name) -> const rapidjson::Value* {
        auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
    };
    int skipped = 0;
    if (const rapidjson::Value* ints = section("int")) {
        for (auto it = ints->MemberBegin(); it != ints->MemberEnd(); ++it) {
            // IsInt also refuses fractions and numbers outside the int range: 1.5 and 3000000000
            // are both counted as skipped.
            if (it->value.IsInt()) {
                values_.insert_or_assign(std::string(View(it->name)), Value(it->value.GetInt()));
            } else {
                ++skipped;
            }
        }
    }
    if (const rapidjson::Value* floats = section("float")) {
        for (auto it = floats->MemberBegin(); it != floats->MemberEnd(); ++it) {
            // Any JSON number will do here, so a plain 2 in this section loads as 2.0f.
            if (it->value.IsNumber()) {
                values_.insert_or_assign(std::string(View(it->name)), Value(static_cast<float>(it->value.GetDouble())));
            } else {
                ++skipped;
            }
        }
    }
    if (const rapidjson::Value* strings = section("string")) {
        for (auto it = strings->MemberBegin(); it != strings->MemberEnd(); ++it) {
            if (it->value.IsString()) {
                // The string section is read last, so a key that appears in several sections ends
                // up with its string value.
                values_.insert_or_assign(std::string(View(it->name)), Value(std::string(View(it->value))));
            } else {
                ++skipped;
            }
        }
    }
    // Entries went straight into the map and not through the setters, so a fresh load leaves the
    // dirty flag false.
    if (skipped > 0) Log::Warning("PlayerPrefs: {0} entries of {1} have the wrong type and were skipped", skipped, path_);
}

bool PlayerPrefs::Save() {
    std::string error;
    // Empty when the path has no slash, as in "prefs.json"; there is then no folder to create.
    const std::string folder = Paths::FolderOf(path_);
    if (!folder.empty() && !Files::FolderExists(folder) && !Files::MakeFolders(folder, &error, 0700)) {
        Log::Error("PlayerPrefs: save failed: {0}", error);
        return false;
    }
    if (!Files::Write(path_, Serialize(), Files::WriteOptions{}, &error)) {
        Log::Error("PlayerPrefs: save failed: {0}", error);
        return false;
    }
    // Reached only after the write succeeded: a failed save returns earlier and leaves the changes
    // marked as unsaved, so a caller can try again.
    dirty_ = false;
    ++saveCount_;
    return true;
}

}  // namespace engine
