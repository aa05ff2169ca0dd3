#pragma once
// Protected storage: string values kept apart from the player preferences, in a
// file only the owner can read or write (mode 0600 from the moment it is created).
// Every SetString is written at once, atomically. Nothing of its contents is ever
// written to the log: messages name the file and the system's reason only.
//
// Main thread only.

#include <map>
#include <string>
#include <string_view>

namespace engine {

class ProtectedStorage {
public:
    static constexpr std::string_view kFileName = "protected.json";

    // Reads the file when it exists. A file that others may read is narrowed to 0600.
    explicit ProtectedStorage(std::string filePath);

    // "" when the key has no value.
    std::string GetString(std::string_view key) const;
    // Stores the value (an empty value is kept as empty, not deleted) and writes the
    // file. False when the write failed; the value stays in memory then.
    bool SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;

    const std::string& FilePath() const { return path_; }
    int WriteCount() const { return writeCount_; }

private:
    void Load();
    bool Persist();

    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
    int writeCount_ = 0;
};

}  // namespace engine
