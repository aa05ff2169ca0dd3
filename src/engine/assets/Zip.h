#pragma once
// Zip archives through libzip: reading entries of an archive held in memory, and writing
// archives whose bytes depend only on their entries.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for an entry name that stays inside whatever folder it might be extracted to:
// not empty, no leading "/", no "\", no NUL, and no empty, "." or ".." segment.
bool IsSafeEntryName(std::string_view name);

class ZipReader {
public:
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive held in `bytes` (kept by the reader). Null, with the reason in
    // `error`, when it is not a consistent zip archive. Entries with unsafe names are
    // not offered.
    static std::unique_ptr<ZipReader> Open(std::string bytes, std::string* error = nullptr);
    // Reads the file and opens it.
    static std::unique_ptr<ZipReader> OpenFile(const std::string& path, std::string* error = nullptr);

    // Entry names as stored (folders left out), in archive order.
    const std::vector<std::string>& Names() const { return names_; }
    bool Has(std::string_view name) const;
    // An entry's bytes, checked against its CRC. None, with the reason in `error`, when
    // the entry is missing or damaged.
    std::optional<std::string> Read(std::string_view name, std::string* error = nullptr) const;

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> names_;
    std::map<std::string, unsigned long long, std::less<>> index_;
};

// Writes an archive of the given entries (name -> bytes). The bytes depend only on the
// entries: names in sorted order, a fixed time stamp (1 Jan 2000 00:00), fixed file
// attributes and deflate at level 9. The file is written beside the target and renamed
// over it. False, with the reason in `error`, on failure or an unsafe entry name.
bool WriteZipFile(const std::string& path, const std::map<std::string, std::string>& entries,
                  std::string* error = nullptr);

}  // namespace engine
