/*
 * Stores downloaded patch files, moves them to their final folder and reads the version index that
 * names them. WritePatchFile puts bytes below the patch folder, and SaveAssetBundleFiles later
 * moves a job's files from there to the job's save folder, so the writes must come first. File
 * names are checked with IsPlainFileName before they are joined to a folder. An entry of the wrong
 * kind that stands where a folder is needed is deleted, not treated as an error.
 */
#include "assets/hotupdate/AssetBundleFileManager.h"

#include <sys/stat.h>

#include <vector>

#include "assets/hotupdate/AssetBundleUtilities.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/json/Reader.h"

namespace {

// True for anything at path that is not a folder (a file, a symlink, a device...).
bool IsNonFolderEntry(const std::string& path) {
    // lstat looks at the link itself, so a symlink to a folder counts as a non-folder. A path that
    // cannot be examined gives false, the same as one where nothing stands.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    // With lstat a dangling symlink still counts as existing, so DeleteEntry does not overlook it.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Deletes the folder (with its contents) or the other entry standing at `path`, which
// has no trailing slash; nothing standing there is fine.
bool DeleteEntry(const std::string& path, std::string* error) {
    // The second test keeps a symlink to a folder away from the recursive delete; it is handled as
    // a single file below.
    if (engine::Files::FolderExists(path) && !IsNonFolderEntry(path)) return engine::Files::DeleteFolder(path, error);
    if (Exists(path)) return engine::Files::DeleteFile(path, error);
    return true;
}

// Makes `base`/`relativeFolder` a folder: anything but a folder standing at `base` or at
// one of the folders between it and the target is deleted, missing folders are created.
bool PrepareFolder(const std::string& base, std::string_view relativeFolder, std::string* error) {
    // With a trailing slash lstat would follow a symlink standing at the base instead of reporting
    // it.
    std::string current = engine::Paths::TrimTrailingSlash(base);
    std::vector<std::string> chain{current};
    size_t start = 0;
    // Collects every folder from the base down to the target. For base "root" and relative folder
    // "a/b" the chain becomes "root", "root/a", "root/a/b"; an empty relative folder leaves just
    // the base.
    while (start < relativeFolder.size()) {
        const size_t slash = relativeFolder.find('/', start);
        const std::string_view segment =
            relativeFolder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        current = engine::Paths::Join(current, segment);
        chain.push_back(current);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Blockers go from the top down, before MakeFolders needs their places. Once a file at
    // "root/a" is deleted, nothing stands at "root/a/b" and that step passes. Folders above the
    // base are not examined.
    for (const std::string& folder : chain) {
        if (IsNonFolderEntry(folder) && !engine::Files::DeleteFile(folder, error)) return false;
    }
    return engine::Files::MakeFolders(chain.back(), error);
}

// Writes data to folder/fileName; logs and returns false on any error.
bool WriteInto(const std::string& folder, std::string_view fileName, std::string_view data) {
    std::string error;
    bool ok = false;
    if (folder.empty()) {
        error = "there is no writable data folder";
    } else if (!AssetBundleUtilities::IsPlainFileName(fileName)) {
        error = "not a plain relative file name";
    } else {
        const std::string target = engine::Paths::Join(folder, fileName);
        // The file name may contain subfolders, so its folder is prepared first. If that fails,
        // Write is skipped and the error text still tells the first cause.
        ok = PrepareFolder(folder, engine::Paths::FolderOf(fileName), &error) &&
             engine::Files::Write(target, data, &error);
    }
    if (!ok) {
        engine::Log::Error("{0}", error);
        engine::Log::Error("Error while write patch file:{0}", fileName);
    }
    return ok;
}

}  // namespace

AssetBundleFileManager& AssetBundleFileManager::Instance() {
    // Constructed on the first call; the language makes this initialization thread-safe.
    static AssetBundleFileManager instance;
    return instance;
}

bool AssetBundleFileManager::FileIsExists(const std::string& path) const { return engine::Files::FileExists(path); }

bool AssetBundleFileManager::WritePatchFile(std::string_view fileName, std::span<const std::uint8_t> bytes) {
    // The view carries an explicit length, so zero bytes inside binary data do not cut it short.
    return WriteInto(AssetBundleUtilities::PatchPath(), fileName,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool AssetBundleFileManager::WriteDownloadFile(std::string_view fileName, std::string_view text) {
    // Goes straight to the download folder, so no SaveAssetBundleFiles step is needed for this
    // file.
    return WriteInto(AssetBundleUtilities::DownloadPath(), fileName, text);
}

bool AssetBundleFileManager::SaveAssetBundleFiles(const DownloadFilesInfo& job) {
    const std::string patch = AssetBundleUtilities::PatchPath();
    if (patch.empty() || job.savePath.empty()) {
        engine::Log::Error("Moving file failed while apply patch files:{0}", "there is no writable data folder");
        return false;
    }
    // All or nothing as far as it can be known beforehand: every source must be there.
    for (const DownloadFileIndex& file : job.files) {
        // This whole pass runs before the first move. If the third of three sources is absent, the
        // result is false and the first two still lie in the patch folder.
        if (!AssetBundleUtilities::IsPlainFileName(file.fileName)) {
            engine::Log::Error("Moving file failed while apply patch files:{0}", file.fileName);
            return false;
        }
        if (!engine::Files::FileExists(engine::Paths::Join(patch, file.fileName))) return false;
    }
    // Files move one at a time and a failure ends the loop, with the earlier files already in the
    // save folder and gone from the patch folder.
    for (const DownloadFileIndex& file : job.files) {
        const std::string source = engine::Paths::Join(patch, file.fileName);
        const std::string target = engine::Paths::Join(job.savePath, file.fileName);
        // Clears whatever holds the target's place, even a folder, which a moved file could not
        // replace. Nothing standing there counts as success.
        if (!RemoveFileOrDirectory(target)) return false;
        std::string error;
        if (!PrepareFolder(job.savePath, engine::Paths::FolderOf(file.fileName), &error)) {
            engine::Log::Error("{0}", error);
            engine::Log::Error("Error while force create directory:{0}", engine::Paths::FolderOf(target));
            return false;
        }
        if (!engine::Files::MoveFile(source, target, &error)) {
            engine::Log::Error("{0}", error);
            engine::Log::Error("Moving file failed while apply patch files:{0}", file.fileName);
            return false;
        }
    }
    return true;
}

bool AssetBundleFileManager::RemoveFileOrDirectory(const std::string& path) {
    const std::string trimmed = engine::Paths::TrimTrailingSlash(path);
    std::string error;
    bool ok = true;
    // DeleteEntry removes folders with their contents, so an empty path and the file system root
    // are refused before it is reached.
    if (trimmed.empty() || trimmed == "/") {
        error = "refusing to remove \"" + path + "\"";
        ok = false;
    } else {
        ok = DeleteEntry(trimmed, &error);
    }
    if (!ok) {
        engine::Log::Error("{0}", error);
        engine::Log::Error("Can't remove file or directory:{0}", path);
    }
    return ok;
}

bool AssetBundleFileManager::RemovePatchDir() {
    const std::string patch = engine::Paths::TrimTrailingSlash(AssetBundleUtilities::PatchPath());
    std::string error;
    bool ok = true;
    if (patch.empty()) {
        error = "there is no writable data folder";
        ok = false;
    } else {
        // A patch folder that does not exist counts as removed. The next WritePatchFile creates it
        // again through PrepareFolder.
        ok = DeleteEntry(patch, &error);
    }
    if (!ok) {
        engine::Log::Error("{0}", error);
        engine::Log::Error("Can't remove patch dir");
    }
    return ok;
}

bool AssetBundleFileManager::CreateDirectoryIfNotExists(const std::string& path) {
    const std::string trimmed = engine::Paths::TrimTrailingSlash(path);
    std::string error;
    bool ok = !trimmed.empty();
    if (!ok) {
        error = "no folder named";
    } else {
        // Just the last folder of the path is cleared of a non-folder entry; unlike PrepareFolder,
        // this does not look at the folders above it.
        if (IsNonFolderEntry(trimmed)) ok = engine::Files::DeleteFile(trimmed, &error);
        ok = ok && engine::Files::MakeFolders(trimmed, &error);
    }
    if (!ok) {
        engine::Log::Error("{0}", error);
        engine::Log::Error("Error while force create directory:{0}", path);
    }
    return ok;
}

AssetBundleFileManager::ParseOutcome AssetBundleFileManager::ParseVersionIndex(std::span<const std::uint8_t> bytes,
                                                                               DownloadFileData& index) {
    // Reported apart from unreadable data, and without a log entry, so a caller can tell an empty
    // download from a broken one.
    if (bytes.empty()) return ParseOutcome::Empty;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Parsing goes into a local value, so the caller's index keeps its old content on every
    // failure.
    DownloadFileData parsed;
    const engine::json::Status status = engine::json::Read(text, parsed);
    if (!status) {
        engine::Log::Error("Can't parse bytes");
        engine::Log::Error("The version index is not readable: {0}", status.ToString());
        return ParseOutcome::NotAnIndex;
    }
    // One bad name rejects the whole index, because these names are later joined to the patch and
    // save folders.
    for (const DownloadFileIndex& file : parsed.files) {
        if (!AssetBundleUtilities::IsPlainFileName(file.fileName)) {
            engine::Log::Error("Can't parse bytes");
            engine::Log::Error("The version index names a file outside its folder: \"{0}\"", file.fileName);
            return ParseOutcome::UnsafeFileName;
        }
    }
    index = std::move(parsed);
    return ParseOutcome::Parsed;
}

bool AssetBundleFileManager::ParseBytesToDownloadFileData(std::span<const std::uint8_t> bytes,
                                                          DownloadFileData& index) {
    // Folds the three failure outcomes into false; callers that need the reason use
    // ParseVersionIndex.
    return ParseVersionIndex(bytes, index) == ParseOutcome::Parsed;
}
