#pragma once
// Player preferences: typed values (int, float, string) under UTF-8 keys.
//
// Each key holds one type: setting a key with another type replaces it, and reading
// it as another type gives the default. Set and delete change memory only; Save
// writes the whole set to the file atomically (temporary file, flushed, renamed), so
// a crash during a save leaves the previous file. The file is read when the object
// is made. Keys and values may hold any bytes; the file is JSON, written so that
// every string reads back unchanged.
//
// Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PlayerPrefs {
public:
    // The usual file name inside the writable data folder.
    static constexpr std::string_view kFileName = "prefs.json";

    // Reads `filePath` when it exists (a file that does not parse is logged and
    // treated as empty; it is replaced at the next save).
    explicit PlayerPrefs(std::string filePath);

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value to the file; false (logged) when it could not be written,
    // the previous file staying as it was.
    bool Save();
    // Successful saves so far.
    int SaveCount() const { return saveCount_; }
    // True when memory holds changes that no save has written yet.
    bool HasUnsavedChanges() const { return dirty_; }

    const std::string& FilePath() const { return path_; }
    size_t Count() const { return values_.size(); }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    std::string Serialize() const;

    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    int saveCount_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
