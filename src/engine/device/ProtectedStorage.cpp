/*
 * Holds string values in memory and rewrites a whole owner-only JSON file on every SetString.
 * Loading happens once, in the constructor, and reads go to the map afterwards. There is no
 * separate save step or dirty flag: the return value of SetString is how a caller learns that the
 * disk is behind memory.
 */
#include "engine/device/ProtectedStorage.h"

#include <sys/stat.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {
constexpr mode_t kOwnerOnly = 0600;
}

ProtectedStorage::ProtectedStorage(std::string filePath) : path_(std::move(filePath)) { Load(); }

void ProtectedStorage::Load() {
    Files::RemoveStaleTemporaries(path_);
    struct stat st{};
    // A missing path, or one that is not a regular file, means an empty store and is not logged.
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // 077 selects the permission bits of group and others: 0644 leaves 044 and is narrowed, while
    // 0600 leaves 0 and is kept. This happens before the contents are read.
    if ((st.st_mode & 077) != 0) {
        Log::Warning("ProtectedStorage: {0} was readable by others; narrowing it to the owner", path_);
        ::chmod(path_.c_str(), kOwnerOnly);
    }
    std::string error;
    auto text = Files::ReadText(path_, &error);
    if (!text) {
        Log::Warning("ProtectedStorage: {0}; starting empty", error);
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text->data(), text->size());
    // The parser's message could quote nothing of the contents, but keep it short anyway.
    if (doc.HasParseError() || !doc.IsObject()) {
        Log::Warning("ProtectedStorage: {0} does not parse; starting empty", path_);
        return;
    }
    auto values = doc.FindMember("values");
    if (values == doc.MemberEnd() || !values->value.IsObject()) return;
    for (auto it = values->value.MemberBegin(); it != values->value.MemberEnd(); ++it) {
        // Entries of another type are dropped without a message, and the next write leaves them
        // out of the file.
        if (!it->value.IsString()) continue;
        values_.insert_or_assign(std::string(it->name.GetString(), it->name.GetStringLength()),
                                 std::string(it->value.GetString(), it->value.GetStringLength()));
    }
}

std::string ProtectedStorage::GetString(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

bool ProtectedStorage::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool ProtectedStorage::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
    // Memory is updated first and Persist writes the entire map, so a value whose write failed
    // reaches the disk with the next successful SetString of any key.
    return Persist();
}

bool ProtectedStorage::Persist() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("version");
    w.Int(1);
    w.Key("values");
    w.StartObject();
    for (const auto& [k, v] : values_) {
        w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
        w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
    }
    w.EndObject();
    w.EndObject();

    std::string error;
    const std::string folder = Paths::FolderOf(path_);
    if (!folder.empty() && !Files::FolderExists(folder) && !Files::MakeFolders(folder, &error, 0700)) {
        Log::Error("ProtectedStorage: write failed: {0}", error);
        return false;
    }
    Files::WriteOptions options;
    // Asks for the owner-only mode at every write, since each one replaces the file.
    options.mode = kOwnerOnly;
    options.exactMode = true;
    if (!Files::Write(path_, std::string_view(buffer.GetString(), buffer.GetSize()), options, &error)) {
        Log::Error("ProtectedStorage: write failed: {0}", error);
        return false;
    }
    // Counts successful writes only; both failure paths return before it.
    ++writeCount_;
    return true;
}

}  // namespace engine
