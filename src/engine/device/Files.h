#pragma once
// File and folder operations. None of them throws: each reports failure by its
// result (false or none) and, when `error` is given, a text saying what went wrong
// (the path and the system's reason). They do not log; callers decide what to say.
//
// Writes replace the target atomically: the data goes to a temporary file beside
// it, is flushed to the disk, and is then renamed over the target, so a crash
// leaves either the old file or the new one, never half of one.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace engine::Files {

bool FileExists(const std::string& path);    // a regular file (symlinks followed)
bool FolderExists(const std::string& path);  // a folder (symlinks followed)

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error = nullptr);
// The file's bytes as text; a leading UTF-8 byte-order mark is dropped. The bytes are
// not checked.
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);

struct WriteOptions {
    // Permission bits of the new file. With exactMode false they are reduced by the
    // process umask as usual; with exactMode true the file gets exactly these bits
    // (it is created with them, so it is never more open, even briefly).
    mode_t mode = 0644;
    bool exactMode = false;
    // Flush the file and its folder to the disk before returning.
    bool sync = true;
};

// Replaces (or creates) the file atomically. The folder must exist.
bool Write(const std::string& path, std::string_view data, const WriteOptions& options, std::string* error = nullptr);
inline bool Write(const std::string& path, std::string_view data, std::string* error = nullptr) {
    return Write(path, data, WriteOptions{}, error);
}
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> data, std::string* error = nullptr);

// Appends `line` and a line feed in one write, creating the file when missing.
bool AppendLine(const std::string& path, std::string_view line, std::string* error = nullptr);

// Deletes a file (not a folder). A missing file is a failure.
bool DeleteFile(const std::string& path, std::string* error = nullptr);
// Deletes a folder with everything in it (symlinks inside are removed, not followed).
// A missing folder is a failure.
bool DeleteFolder(const std::string& path, std::string* error = nullptr);
// Creates the folder and any missing parents; true when it exists already. Fails when
// a file stands in the way.
bool MakeFolders(const std::string& path, std::string* error = nullptr, mode_t mode = 0755);
// Moves a file; fails when the target exists (nothing is replaced) or when the
// target's folder is missing. Works across file systems.
bool MoveFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Names of the regular files directly inside the folder, sorted.
std::optional<std::vector<std::string>> ListFiles(const std::string& folder, std::string* error = nullptr);

// Deletes temporary files that an interrupted Write of `path` left beside it.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// Test hook: while set, a Write whose target the predicate accepts stops half way,
// as a crash would: half the data is in the temporary file, which is left behind,
// the target is untouched, and the write fails. Pass an empty function to clear.
void SetWriteFaultForTesting(std::function<bool(const std::string& path)> fault);

}  // namespace engine::Files
