/*
 * Runs the update check as routines polled once per frame, joined by two flags that say which
 * index has been read. The local index comes from storage at once or from a routine that reads the
 * packaged one, while another routine fetches the server's; whichever side completes the pair
 * starts the comparison. The comparison either ends the check or starts the download routine,
 * which waits for its job and then records the new index. Ending a check goes through
 * FinishDownload, which stops remaining work before it hands over the result.
 */
#include "assets/hotupdate/WebRequestFile.h"

#include <algorithm>
#include <utility>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "assets/hotupdate/ContentVersion.h"
#include "assets/hotupdate/StoredContentCheck.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/Files.h"
#include "engine/json/Writer.h"
#include "engine/net/WebRequest.h"

namespace {

// Why a finished request gave no usable body ("" when it did: status 200).
std::string FailureOf(const engine::WebRequest& request) {
    // An error text takes precedence over the status. A request that completes without one but
    // with status 404 gives "status 404".
    if (!request.Error().empty()) return request.Error();
    if (request.StatusCode() != 200) return "status " + std::to_string(request.StatusCode());
    return {};
}

}  // namespace

WebRequestFile::WebRequestFile(engine::ScriptComponent* host) : app(host) {}

// The routines use this object, so they must stop before its members go. FinishDownload is not
// used here, so destruction does not call the finish callback.
WebRequestFile::~WebRequestFile() { StopWork(); }

// Only a success value is replaced: after DownloadFileError, a later WriteFileError leaves the
// result as it is.
void WebRequestFile::Fail(EUpgradeResult failure) {
    if (result == EUpgradeResult::Sucess || result == EUpgradeResult::UpdateSucess) result = failure;
}

// FinishDownload reaches this from inside the very routines being stopped, so those routines must
// do nothing after that call except return. The job object itself is kept, and Downloads() still
// gives it after the check.
void WebRequestFile::StopWork() {
    if (downloadFiles) downloadFiles->StopDownloadFiles();
    for (engine::RoutineHandle* routine : {&downloadFilesCoroutine, &downloadVersionCoroutine, &streamingVersionCoroutine}) {
        if (*routine) routine->Stop();
    }
    for (std::shared_ptr<engine::WebRequest>* request : {&streamingRequest_, &serviceRequest_}) {
        if (*request) {
            // The pointer is moved out first, so the member is already empty while Abort runs.
            std::shared_ptr<engine::WebRequest> r = std::move(*request);
            r->Abort();
        }
    }
}

void WebRequestFile::CheckFilesDownload(FinishCallback finish, ProgressCallback progress) {
    StopWork();
    downloadCallBack = std::move(finish);
    progressCallBack = std::move(progress);
    result = EUpgradeResult::Sucess;
    // Flags left over from an earlier check would let the comparison start before both indexes of
    // this one are in.
    localRead_ = false;
    remoteRead_ = false;
    localIsStored_ = false;

    engine::ScriptComponent* host = app.Get();
    // Routines need an active host. Without one the check would never end, so it is finished here
    // with a failure, before this method returns.
    if (host == nullptr || !host->Owner()->ActiveInHierarchy()) {
        engine::Log::Error("The hot-update check cannot run: its host is missing or inactive");
        result = EUpgradeResult::DownloadFileError;
        FinishDownload();
        return;
    }

    // The stored copy is read without waiting, so the next line already knows whether the packaged
    // index is needed.
    ReadPersistentVersion();
    if (!localRead_) streamingVersionCoroutine = host->StartRoutine(ReadStreamingVersion());

    const std::string server = AssetBundleUtilities::CDN_ADDRESS();
    std::string refusal;
    if (server.empty()) {
        engine::Log::Info("No content server is set: the hot-update check is skipped");
        // Clearing the remote index while marking it as read tells CheckVersion that there is
        // nothing to compare with, which ends the check with Sucess.
        configData.reset();
        remoteRead_ = true;
    } else if (!AssetBundleUtilities::IsAcceptedServerAddress(server, &refusal)) {
        engine::Log::Error("The content server address {0} is refused ({1}): the game starts with its local content",
                           server, refusal);
        configData.reset();
        remoteRead_ = true;
    } else {
        downloadVersionCoroutine = host->StartRoutine(ReadServiceVersion());
    }
    // With a stored index and no server to ask, no routine is left to start the comparison. The
    // finish callback can therefore run before this method returns.
    if (localRead_ && remoteRead_) CheckVersion();
}

void WebRequestFile::ReadPersistentVersion() {
    std::optional<DownloadFileData> stored = StoredContentCheck::VerifyStoredContent();
    if (!stored) return;
    backupConfigData = std::move(*stored);
    localRead_ = true;
    // Set nowhere else. It allows dropped files to be fetched again at an equal version, which
    // makes no sense for a packaged index.
    localIsStored_ = true;
}

engine::Routine WebRequestFile::ReadStreamingVersion() {
    const std::string path = AssetBundleUtilities::StreamingVersionInfoPath();
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(path, AssetBundleUtilities::RequestTimeout());
    // The member lets StopWork abort the request; the local pointer keeps it alive for the reads
    // below after the member is cleared.
    streamingRequest_ = request;
    while (!request->IsDone()) co_await engine::NextFrame{};
    streamingRequest_.reset();

    // Unlike a failed remote read, this ends the check with a failure: nothing was usable in
    // storage, so no local index is left to fall back on.
    if (!request->Error().empty()) {
        engine::Log::Error("Error while download files:{0} Error:{1}", path, request->Error());
        Fail(EUpgradeResult::DownloadFileError);
        FinishDownload();
        co_return;
    }
    if (request->StatusCode() != 200) {
        engine::Log::Error("Error while download files:{0} ResponseCode:{1}", path, request->StatusCode());
        Fail(EUpgradeResult::DownloadFileError);
        FinishDownload();
        co_return;
    }
    DownloadFileData packaged;
    if (!AssetBundleFileManager::Instance().ParseBytesToDownloadFileData(request->Body(), packaged)) {
        engine::Log::Error("The packaged version index {0} cannot be read", path);
        Fail(EUpgradeResult::ParseFileError);
        FinishDownload();
        co_return;
    }
    backupConfigData = std::move(packaged);
    localRead_ = true;
    // If the server's answer is still outstanding, ReadServiceVersion makes this call when it
    // arrives.
    if (remoteRead_) CheckVersion();
}

engine::Routine WebRequestFile::ReadServiceVersion() {
    const std::string address = AssetBundleUtilities::ServiceVersionInfoPath();
    std::shared_ptr<engine::WebRequest> request =
        engine::WebRequest::Get(address, AssetBundleUtilities::RequestTimeout());
    serviceRequest_ = request;
    while (!request->IsDone()) co_await engine::NextFrame{};
    serviceRequest_.reset();

    // Drops the index of an earlier check, so that a failure below leaves no remote index instead
    // of an outdated one.
    configData.reset();
    const std::string failure = FailureOf(*request);
    if (!failure.empty()) {
        engine::Log::Warning("The content server's version index {0} cannot be fetched ({1}): the game starts with "
                             "its local content",
                             address, failure);
    } else {
        DownloadFileData remote;
        switch (AssetBundleFileManager::Instance().ParseVersionIndex(request->Body(), remote)) {
            case AssetBundleFileManager::ParseOutcome::Parsed:
                // The version must parse before the index is accepted, so what is fetched here is
                // either comparable or absent.
                if (ParseContentVersion(remote.version)) {
                    configData = std::move(remote);
                } else {
                    engine::Log::Warning("The content server's version index {0} has no valid version \"{1}\": the "
                                         "game starts with its local content",
                                         address, remote.version);
                }
                break;
            case AssetBundleFileManager::ParseOutcome::UnsafeFileName:
                engine::Log::Error("The content server's version index {0} is refused: nothing is updated", address);
                Fail(EUpgradeResult::ParseFileError);
                // This can come before the packaged index has been read. That read is then
                // stopped, and the callback receives an empty index if no local one was ever
                // loaded.
                FinishDownload();
                co_return;
            case AssetBundleFileManager::ParseOutcome::Empty:
            case AssetBundleFileManager::ParseOutcome::NotAnIndex:
                engine::Log::Warning("The content server's version index {0} cannot be read: the game starts with its "
                                     "local content",
                                     address);
                break;
        }
    }
    // Reached also after a failed fetch or an unreadable index; with no remote index the
    // comparison ends the check on local content.
    remoteRead_ = true;
    if (localRead_) CheckVersion();
}

void WebRequestFile::CheckVersion() {
    // The cases below, and FilesCompare, dereference the local index without testing it again.
    if (!backupConfigData) return;
    localVersion = backupConfigData->version;
    if (!configData) {
        FinishDownload();
        return;
    }
    switch (CompareContentVersions(backupConfigData->version, configData->version)) {
        case EVersionOrder::Invalid:
            engine::Log::Warning("The local version \"{0}\" cannot be compared with the remote version \"{1}\": the "
                                 "game starts with its local content",
                                 backupConfigData->version, configData->version);
            FinishDownload();
            return;
        case EVersionOrder::NewerMajor:
            result = EUpgradeResult::LargeVersion;
            FinishDownload();
            return;
        case EVersionOrder::NewerContent: {
            // No job means either that the remote index lists no files or that none of them
            // changed; in the second case the index has already been written.
            std::optional<DownloadFilesInfo> job = FilesCompare();
            if (job && app) {
                downloadFilesCoroutine = app->StartRoutine(RunDownload(std::move(*job)));
                // From here RunDownload finishes the check. An empty handle means no routine will
                // do so, and the lines below must.
                if (downloadFilesCoroutine) return;
                Fail(EUpgradeResult::DownloadFileError);
            }
            FinishDownload();
            return;
        }
        case EVersionOrder::Same:
            if (std::optional<DownloadFilesInfo> job = MissingFilesJob(); job && app) {
                downloadFilesCoroutine = app->StartRoutine(RunDownload(std::move(*job)));
                if (downloadFilesCoroutine) return;
                Fail(EUpgradeResult::DownloadFileError);
                FinishDownload();
                return;
            }
            configData = backupConfigData;
            FinishDownload();
            return;
        case EVersionOrder::RemoteOlder:
            // The local index takes the place of the older remote one, so GetWebVersion and
            // GetDownloadPath then answer with local values.
            configData = backupConfigData;
            FinishDownload();
            return;
    }
}

std::optional<DownloadFilesInfo> WebRequestFile::FilesCompare() {
    // A remote index without files gives no job and also leaves the stored index unwritten, unlike
    // the case of unchanged files below.
    if (!configData || configData->files.empty()) return std::nullopt;
    DownloadFilesInfo job;
    job.cdnAddress = AssetBundleUtilities::ServicePath();
    job.savePath = AssetBundleUtilities::DownloadPath();
    job.version = configData->version;
    for (const DownloadFileIndex& remote : configData->files) {
        const auto& local = backupConfigData->files;
        // Name and sha1 must both match. With local a/11 and b/22 and remote a/11, b/33 and c/44
        // of 10, 20 and 30 bytes, the job holds b and c and totalSize is 50.
        const bool same = std::any_of(local.begin(), local.end(), [&](const DownloadFileIndex& l) {
            return l.fileName == remote.fileName && l.sha1 == remote.sha1;
        });
        if (same) continue;
        job.files.push_back(remote);
        job.totalSize += remote.size;
    }
    if (job.files.empty()) {
        // The version is greater although no file differs, so the new version is recorded;
        // otherwise each later check would find the same difference again.
        if (!WriteDownloadFilesBackup(job)) Fail(EUpgradeResult::WriteFileError);
        return std::nullopt;
    }
    return job;
}

std::optional<DownloadFilesInfo> WebRequestFile::MissingFilesJob() const {
    if (!localIsStored_ || !configData || !backupConfigData) return std::nullopt;
    DownloadFilesInfo job;
    job.cdnAddress = AssetBundleUtilities::ServicePath();
    job.savePath = AssetBundleUtilities::DownloadPath();
    job.version = configData->version;
    const auto& local = backupConfigData->files;
    for (const DownloadFileIndex& remote : configData->files) {
        // Names alone decide here: at equal versions a differing sha1 fetches nothing. If the
        // stored index holds a and c and the remote one a, b and c, the job is b.
        const bool listed = std::any_of(local.begin(), local.end(),
                                        [&](const DownloadFileIndex& l) { return l.fileName == remote.fileName; });
        if (listed) continue;
        job.files.push_back(remote);
        job.totalSize += remote.size;
    }
    if (job.files.empty()) return std::nullopt;
    engine::Log::Info("The stored content lacks {0} files of version {1}: they are fetched again", job.files.size(),
                      job.version);
    return job;
}

// The job is taken by value because the routine outlives the call that started it, and its file
// list is needed again after the download.
engine::Routine WebRequestFile::RunDownload(DownloadFilesInfo job) {
    downloadFiles = std::make_shared<DownloadFiles>(job, app.Get());
    // A second owner keeps this job alive for the whole routine, whatever happens to the member;
    // the lambda below refers to this local.
    const std::shared_ptr<DownloadFiles> files = downloadFiles;
    auto report = [this, &files] {
        if (!progressCallBack) return;
        const std::uint64_t total = files->totalBytes;
        // The byte count is capped at the total, so the fraction cannot exceed 1: 50 of 200 gives
        // 0.25 and 210 of 200 gives 1. A total of 0 reports 0 instead of dividing by it.
        const std::uint64_t done = std::min(files->downloadBytes, total);
        const float fraction =
            total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
        progressCallBack(done, total, fraction);
    };
    while (files->keepWaiting()) {
        report();
        co_await engine::NextFrame{};
    }
    result = files->result;
    if (result == EUpgradeResult::UpdateSucess) {
        // The loop ends without reporting the job's last state, so the final byte count is passed
        // on here.
        report();
        // The index is written only after the files are in place. Written earlier, an interruption
        // could leave an index that names content not yet there.
        if (!WriteDownloadFilesBackup(job)) result = EUpgradeResult::WriteFileError;
    } else {
        std::string addresses;
        for (const DownloadFileIndex& file : job.files) {
            // Each address is built anew for the log, so its time is that of this message and not
            // that of the failed request.
            addresses += DownloadFiles::RequestAddress(job.cdnAddress, file.fileName) + "|";
        }
        engine::Log::Error("downloadFiles error! {0}", addresses);
    }
    FinishDownload();
}

bool WebRequestFile::WriteDownloadFilesBackup(const DownloadFilesInfo& job) {
    // Starts from the local index and merges the job into it: local a/11 and b/22 with job entries
    // b/33 and c/44 give a/11, b/33 and c/44. Entries outside the job stay as they are.
    DownloadFileData updated = backupConfigData.value_or(DownloadFileData{});
    updated.version = job.version;
    if (configData) updated.downloadpath = configData->downloadpath;
    for (const DownloadFileIndex& entry : job.files) {
        auto it = std::find_if(updated.files.begin(), updated.files.end(),
                               [&](const DownloadFileIndex& f) { return f.fileName == entry.fileName; });
        if (it != updated.files.end()) {
            it->sha1 = entry.sha1;
            it->size = entry.size;
            it->preload = entry.preload;
        } else {
            updated.files.push_back(entry);
        }
    }
    engine::json::WriteOptions options;
    options.indent = true;
    const std::string text = engine::json::Write(updated, options);
    if (!AssetBundleFileManager::Instance().WriteDownloadFile(AssetBundleUtilities::VERSION_FILE_NAME, text)) {
        engine::Log::Error("No Persistent Files");
        return false;
    }
    // The copy in memory changes only after the write succeeded; on failure the finish callback
    // still receives the previous index.
    backupConfigData = std::move(updated);
    return true;
}

void WebRequestFile::FinishDownload() {
    StopWork();
    // Moved out before the call, so that a callback may start another check without its new
    // callbacks being cleared, and a second FinishDownload finds nothing to call. The explicit
    // null is needed because a moved-from std::function has an unspecified state.
    FinishCallback finish = std::move(downloadCallBack);
    downloadCallBack = nullptr;
    progressCallBack = nullptr;
    // The conditional yields a temporary copy, so the index passed stays valid even if the
    // callback starts a new check, but only until the callback returns.
    if (finish) finish(result, backupConfigData ? *backupConfigData : DownloadFileData{});
}

std::string WebRequestFile::GetWebVersion() const { return configData ? configData->version : "no version"; }

std::string WebRequestFile::GetDownloadPath() const {
    // An empty remote path counts as none, so the local index is still asked; its path is returned
    // even when empty.
    if (configData && !configData->downloadpath.empty()) return configData->downloadpath;
    if (backupConfigData) return backupConfigData->downloadpath;
    return {};
}
