#pragma once
// Every file-system step of a hot update: writing a downloaded file into the patch
// folder, moving the patch files into the download folder, removing files and
// folders, writing and parsing the version index.
//
// Each operation returns true on success; a failure is logged and answered with false,
// never thrown. Names taken from a version index must be plain relative names
// (AssetBundleUtilities::IsPlainFileName); every joined path stays inside its folder.
// Main thread only; every operation is synchronous.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assets/hotupdate/DownloadFileData.h"
#include "assets/hotupdate/DownloadFilesInfo.h"

class AssetBundleFileManager {
public:
    static AssetBundleFileManager& Instance();

    // Whether a regular file exists at path (not a failure when it does not).
    bool FileIsExists(const std::string& path) const;

    // Writes the bytes to PatchPath joined with fileName, replacing a file there; a file
    // standing where one of the target's folders should be is deleted, missing folders
    // are created.
    bool WritePatchFile(std::string_view fileName, std::span<const std::uint8_t> bytes);
    // The same below DownloadPath (the stored version index).
    bool WriteDownloadFile(std::string_view fileName, std::string_view text);

    // Moves the job's files from the patch folder into job.savePath. Every source is
    // checked to be there before the first move, so a missing one moves nothing.
    bool SaveAssetBundleFiles(const DownloadFilesInfo& job);

    // Deletes a file, or a folder with its contents (a trailing "/" is dropped). A path
    // where nothing stands is fine; "" and "/" are refused.
    bool RemoveFileOrDirectory(const std::string& path);
    // Deletes the patch folder (or a file of its name); fine when there is none.
    bool RemovePatchDir();
    // Makes sure a folder exists (a file of that name is deleted first).
    bool CreateDirectoryIfNotExists(const std::string& path);

    enum class ParseOutcome {
        Parsed,
        Empty,           // no bytes
        NotAnIndex,      // not UTF-8 JSON of a version index
        UnsafeFileName,  // an entry's file name is not a plain relative name
    };
    // Parses a version index into `index` (replaced only when the outcome is Parsed).
    // Every failure but Empty is logged ("Can't parse bytes" and the reason).
    ParseOutcome ParseVersionIndex(std::span<const std::uint8_t> bytes, DownloadFileData& index);
    // ParseVersionIndex(...) == Parsed.
    bool ParseBytesToDownloadFileData(std::span<const std::uint8_t> bytes, DownloadFileData& index);
};
