/*
 * Brings the files in the download folder and the version index stored beside them into agreement,
 * with the disk as the only state shared between calls. The full pass settles whether there is an
 * index to check against, then tests the listed files, then sweeps away unlisted ones, and last
 * writes the index back if entries were lost. The sweep relies on the names gathered by the test,
 * so the two cannot change places. Dropping a single file reads the index from disk again, so an
 * index returned earlier does not show that later drop.
 */
#include "assets/hotupdate/StoredContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Sha1.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/json/Writer.h"

namespace {

namespace fs = std::filesystem;

// Every regular file below the folder, as names relative to it joined with "/".
std::vector<std::string> StoredFiles(const std::string& folder) {
    // The names are gathered in full before the callers delete anything, so no deletion disturbs a
    // folder walk in progress.
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms report a failed listing without throwing. A failure midway ends the
    // walk, and the names found so far are still returned.
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) && !it->is_symlink(typeError)) continue;
        names.push_back(fs::relative(it->path(), folder, typeError).generic_string());
    }
    if (error) engine::Log::Warning("The stored content folder {0} cannot be listed: {1}", folder, error.message());
    // Directory order is unspecified; sorting makes the deletions and their log lines come in a
    // repeatable order.
    std::sort(names.begin(), names.end());
    return names;
}

bool DeleteStored(const std::string& path) {
    std::string error;
    if (engine::Files::DeleteFile(path, &error)) return true;
    engine::Log::Error("The stored file {0} cannot be deleted: {1}", path, error);
    return false;
}

// Why the stored file does not match its entry ("" when it does).
std::string Mismatch(const std::string& path, const DownloadFileIndex& entry) {
    // The size is compared first because it needs no reading of the content: a file of 1000 bytes
    // with an entry of 1200 is rejected before any hashing.
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(path, sizeError);
    if (sizeError) return "it cannot be read (" + sizeError.message() + ")";
    if (size != entry.size) {
        return std::to_string(size) + " bytes where the index says " + std::to_string(entry.size);
    }
    std::string error;
    const std::optional<std::string> sha1 = engine::Sha1HexOfFile(path, &error);
    if (!sha1) return "it cannot be read (" + error + ")";
    // Only the index's text is lowered, so an index written with capital hex digits still matches;
    // the computed sha1 is taken to be lower case already.
    if (*sha1 != engine::AssetLower(entry.sha1)) return "sha1 " + *sha1 + " where the index says " + entry.sha1;
    return {};
}

bool WriteIndex(const DownloadFileData& index) {
    engine::json::WriteOptions options;
    options.indent = true;
    if (AssetBundleFileManager::Instance().WriteDownloadFile(AssetBundleUtilities::VERSION_FILE_NAME,
                                                             engine::json::Write(index, options))) {
        return true;
    }
    engine::Log::Error("No Persistent Files");
    return false;
}

// Deletes every stored file, the index included (nothing to check them against).
void DropEverything(const std::string& folder, std::string_view why) {
    for (const std::string& name : StoredFiles(folder)) {
        engine::Log::Warning("The stored file {0} is dropped: {1}; its packaged copy is used", name, why);
        DeleteStored(engine::Paths::Join(folder, name));
    }
}

}  // namespace

std::optional<DownloadFileData> StoredContentCheck::VerifyStoredContent() {
    const std::string folder = AssetBundleUtilities::DownloadPath();
    // Without a folder there is nothing to compare or delete, and the caller turns to the packaged
    // index.
    if (folder.empty() || !engine::Files::FolderExists(folder)) return std::nullopt;
    const std::string indexPath = AssetBundleUtilities::PersistentVersionInfoPath();
    const std::string indexName(AssetBundleUtilities::VERSION_FILE_NAME);

    if (!engine::Files::FileExists(indexPath)) {
        DropEverything(folder, "the stored version index is missing");
        return std::nullopt;
    }
    std::string error;
    const auto bytes = engine::Files::ReadBytes(indexPath, &error);
    DownloadFileData stored;
    if (!bytes) {
        engine::Log::Warning("No Persistent Files");
        engine::Log::Warning("{0}", error);
        DropEverything(folder, "the stored version index cannot be read");
        return std::nullopt;
    }
    if (!AssetBundleFileManager::Instance().ParseBytesToDownloadFileData(*bytes, stored)) {
        DropEverything(folder, "the stored version index is damaged");
        return std::nullopt;
    }

    bool dropped = false;
    // The index never lists itself, so its name is put in beforehand; otherwise the sweep below
    // would delete it as an unlisted file.
    std::set<std::string> listed{indexName};
    std::vector<DownloadFileIndex> kept;
    for (const DownloadFileIndex& entry : stored.files) {
        const std::string path = engine::Paths::Join(folder, entry.fileName);
        if (!engine::Files::FileExists(path)) {
            kept.push_back(entry);  // played from the packaged folder
            listed.insert(entry.fileName);
            continue;
        }
        const std::string why = Mismatch(path, entry);
        if (why.empty()) {
            kept.push_back(entry);
            listed.insert(entry.fileName);
            continue;
        }
        engine::Log::Warning("The stored file {0} is dropped: {1}; its packaged copy is used and the next update "
                             "check fetches it again",
                             entry.fileName, why);
        DeleteStored(path);
        // Set only when an entry is lost. Deleting an unlisted file leaves the index text correct,
        // so that alone causes no rewrite.
        dropped = true;
    }
    // A rejected file's name is not in the set, so if its deletion failed above, it is tried once
    // more here.
    for (const std::string& name : StoredFiles(folder)) {
        if (listed.count(name) != 0) continue;
        engine::Log::Warning("The stored file {0} is dropped: the stored version index does not list it", name);
        DeleteStored(engine::Paths::Join(folder, name));
    }
    if (dropped) {
        // With entries a, b and c and a damaged b, the returned index holds a and c. The missing
        // name is what later makes the update check fetch b again at an equal version.
        stored.files = std::move(kept);
        WriteIndex(stored);
    }
    return stored;
}

bool StoredContentCheck::DropStoredFile(std::string_view fileName, std::string_view reason) {
    const std::string folder = AssetBundleUtilities::DownloadPath();
    // The name is joined to a path that gets deleted, so one that is not a plain file name is
    // refused before the join.
    if (folder.empty() || !AssetBundleUtilities::IsPlainFileName(fileName)) return false;
    const std::string path = engine::Paths::Join(folder, fileName);
    if (!engine::Files::FileExists(path)) return false;
    engine::Log::Warning("The stored file {0} is dropped: {1}; its packaged copy is used and the next update check "
                         "fetches it again",
                         fileName, reason);
    // A failed deletion does not end the work: the entry is still removed below, and the failure
    // shows only in the return value.
    bool ok = DeleteStored(path);
    const std::string indexPath = AssetBundleUtilities::PersistentVersionInfoPath();
    DownloadFileData stored;
    const auto bytes = engine::Files::ReadBytes(indexPath);
    // If the index cannot be read or parsed it is left alone, and the answer then depends on the
    // deletion only.
    if (bytes && AssetBundleFileManager::Instance().ParseBytesToDownloadFileData(*bytes, stored)) {
        const auto before = stored.files.size();
        std::erase_if(stored.files, [&](const DownloadFileIndex& f) { return f.fileName == fileName; });
        // The write stands before "&& ok" so that it runs even after a failed deletion; in the
        // other order it would be skipped.
        if (stored.files.size() != before) ok = WriteIndex(stored) && ok;
    }
    return ok;
}
