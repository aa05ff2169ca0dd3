#pragma once
// One running download job: fetches the job's files one after another from the
// content server into the patch folder, checks each against the version index (size
// and sha1) before it is written, and, when every file arrived intact, moves them all
// into the download folder and removes the patch folder.
//
//     auto job = std::make_shared<DownloadFiles>(info, launcher);   // starts at once
//     co_await *job;                          // a polled wait: until the job is done
//     if (job->result == EUpgradeResult::UpdateSucess) ...
//
// A file request is "<cdnAddress>/<fileName>?time=<local date and time>", so that no
// cache between here and the server answers an older copy. Each request has the
// time-out of AssetBundleUtilities::RequestTimeout(); a response longer than the index
// says is cut off. After a failure the remaining files are still fetched (each failure
// is logged) and nothing is moved; `result` keeps the first failure.
//
// The routine runs on the host component's scheduler; it ends early when the host's
// object is deactivated or removed, or by StopDownloadFiles (also at destruction).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/hotupdate/DownloadFilesInfo.h"
#include "assets/hotupdate/EUpgradeResult.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class ScriptComponent;
class WebRequest;
}  // namespace engine

class DownloadFiles : public engine::CustomYield {
public:
    DownloadFiles(DownloadFilesInfo info, engine::ScriptComponent* app);
    ~DownloadFiles() override;
    DownloadFiles(const DownloadFiles&) = delete;
    DownloadFiles& operator=(const DownloadFiles&) = delete;

    // Stops the routine and the request in flight; the job then never completes.
    void StopDownloadFiles();

    // downloadBytes / totalBytes, or 1 when totalBytes is 0.
    float progress() const;
    bool isDown() const { return _isDown; }
    bool keepWaiting() const { return !_isDown; }
    bool KeepWaiting() override { return keepWaiting(); }

    const DownloadFilesInfo& info() const { return info_; }

    // The address of a job file as requested now: the escaped name below the server
    // folder, then "?time=" and the escaped local date and time.
    static std::string RequestAddress(const std::string& cdnAddress, const std::string& fileName);
    // The local date and time as "YYYY-MM-DD HH:MM:SS.ffffff".
    static std::string LocalTimeText();

    EUpgradeResult result = EUpgradeResult::UpdateSucess;
    std::uint64_t downloadBytes = 0;  // bytes received, the current file's included
    std::uint64_t writeBytes = 0;     // index sizes of the files written to the patch folder
    std::uint64_t totalBytes = 0;     // the job's totalSize

private:
    engine::Routine Run();
    void Fail(EUpgradeResult failure);
    void RestoreSleep();

    engine::Handle<engine::ScriptComponent> app;
    engine::RoutineHandle _downloadFilesCoroutine;
    bool _isDown = false;
    DownloadFilesInfo info_;
    std::shared_ptr<engine::WebRequest> request_;
    bool keptAwake_ = false;
};
