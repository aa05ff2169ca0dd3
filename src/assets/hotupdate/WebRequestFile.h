#pragma once
// One hot-update check: compares the local version index (the stored copy, else the
// packaged one) with the content server's, and brings the content up to date.
//
//     WebRequestFile check(launcher);
//     check.CheckFilesDownload(
//         [](EUpgradeResult result, const DownloadFileData& local) { ... },
//         [](std::uint64_t done, std::uint64_t total, float fraction) { ... });
//
// The comparison runs once both indexes have been read:
//   - no content server set, an address that is refused (plain http to a host that is
//     not loopback), or a remote index that cannot be fetched or read: the check
//     finishes with Sucess and the local index, and the log says why;
//   - a remote index naming a file outside its folder: ParseFileError, nothing written;
//   - a greater remote major version: LargeVersion;
//   - a remote version greater as a whole: the files whose name or sha1 changed are
//     downloaded and checked into the patch folder, moved into the download folder, and
//     the stored index is written (UpdateSucess; WriteFileError when that fails); with
//     no changed file only the stored index is written (Sucess);
//   - an equal remote version: Sucess, nothing written; but when the stored copy is
//     the local index and lacks files the remote index lists (stored files that failed
//     their check were dropped from it), those files are fetched again (UpdateSucess);
//   - a lower remote version: Sucess, nothing written.
// The stored files are checked against the stored index before it is read
// (StoredContentCheck): damaged ones are dropped, and their packaged copies are used.
// The finish callback is called once per check with the result (the first failure) and
// the local index, updated by a successful update; both callbacks are dropped then.
// The object can run another check (the launcher's retry).
//
// The routines run on the host component's scheduler; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assets/hotupdate/DownloadFileData.h"
#include "assets/hotupdate/DownloadFiles.h"
#include "assets/hotupdate/DownloadFilesInfo.h"
#include "assets/hotupdate/EUpgradeResult.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class ScriptComponent;
class WebRequest;
}  // namespace engine

class WebRequestFile {
public:
    using FinishCallback = std::function<void(EUpgradeResult result, const DownloadFileData& localIndex)>;
    using ProgressCallback = std::function<void(std::uint64_t bytesDone, std::uint64_t totalBytes, float fraction)>;

    explicit WebRequestFile(engine::ScriptComponent* app);
    ~WebRequestFile();
    WebRequestFile(const WebRequestFile&) = delete;
    WebRequestFile& operator=(const WebRequestFile&) = delete;

    // Starts a check (stopping one that still runs, without calling its callbacks).
    void CheckFilesDownload(FinishCallback finish, ProgressCallback progress);

    // The local version as of the last comparison.
    const std::string& GetLocalVersion() const { return localVersion; }
    // The remote index's version, or "no version" without a remote index.
    std::string GetWebVersion() const;
    // The remote index's downloadpath, else the local index's, else "".
    std::string GetDownloadPath() const;

    // Stops the running download and routines, calls the finish callback (when set)
    // with the result and the local index, and drops both callbacks.
    void FinishDownload();

    EUpgradeResult Result() const { return result; }
    const std::optional<DownloadFileData>& ConfigData() const { return configData; }
    const std::optional<DownloadFileData>& BackupConfigData() const { return backupConfigData; }
    const std::shared_ptr<DownloadFiles>& Downloads() const { return downloadFiles; }

private:
    engine::Routine ReadStreamingVersion();
    engine::Routine ReadServiceVersion();
    engine::Routine RunDownload(DownloadFilesInfo job);
    void ReadPersistentVersion();
    void CheckVersion();
    // The download job for the changed files; none when there is nothing to fetch
    // (the stored index is written at once when the remote index lists no changed file).
    std::optional<DownloadFilesInfo> FilesCompare();
    // At equal versions, with the stored index as the local one: the remote files whose
    // names the stored index lacks (dropped by the stored-content check); none when it
    // lists them all.
    std::optional<DownloadFilesInfo> MissingFilesJob() const;
    bool WriteDownloadFilesBackup(const DownloadFilesInfo& job);
    void StopWork();
    void Fail(EUpgradeResult failure);

    engine::Handle<engine::ScriptComponent> app;
    engine::RoutineHandle downloadFilesCoroutine;
    engine::RoutineHandle downloadVersionCoroutine;
    engine::RoutineHandle streamingVersionCoroutine;
    std::shared_ptr<DownloadFiles> downloadFiles;
    FinishCallback downloadCallBack;
    ProgressCallback progressCallBack;
    std::optional<DownloadFileData> configData;        // the remote index
    std::optional<DownloadFileData> backupConfigData;  // the local index
    std::string localVersion;
    EUpgradeResult result = EUpgradeResult::Sucess;

    bool localRead_ = false;
    bool remoteRead_ = false;
    bool localIsStored_ = false;  // the local index is the stored copy (checked against its files)
    std::shared_ptr<engine::WebRequest> streamingRequest_;
    std::shared_ptr<engine::WebRequest> serviceRequest_;
};
