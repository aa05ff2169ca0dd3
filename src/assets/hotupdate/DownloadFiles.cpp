/*
 * Downloads the files of one job one after another in a routine on the host component, and checks
 * each against the size and SHA-1 of its index entry before writing it to the patch folder. Only
 * when all have passed are they moved into the save path. The constructor starts the routine; the
 * byte counters, result and _isDown carry its state to whoever polls the object. The destructor
 * stops a download that is still running.
 */
#include "assets/hotupdate/DownloadFiles.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Sha1.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptComponent.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"

DownloadFiles::DownloadFiles(DownloadFilesInfo info, engine::ScriptComponent* host)
    : totalBytes(info.totalSize), app(host), info_(std::move(info)) {
    if (host != nullptr) _downloadFilesCoroutine = host->StartRoutine(Run());
    // Reached with a null host too. The object is then finished at once with an error, so a caller
    // waiting for _isDown does not wait forever.
    if (!_downloadFilesCoroutine && !_isDown) {
        engine::Log::Error("The download of {0} files cannot start: its host is not active", info_.files.size());
        result = EUpgradeResult::DownloadFileError;
        _isDown = true;
    }
}

DownloadFiles::~DownloadFiles() { StopDownloadFiles(); }

void DownloadFiles::StopDownloadFiles() {
    // The routine has to stop before request_ is emptied, because its loop dereferences request_
    // after each frame. Stopping leaves _isDown and result as they are.
    if (_downloadFilesCoroutine) _downloadFilesCoroutine.Stop();
    if (request_) {
        std::shared_ptr<engine::WebRequest> request = std::move(request_);
        request->Abort();
    }
    RestoreSleep();
}

float DownloadFiles::progress() const {
    // A job of zero bytes counts as complete, which also avoids a division by zero.
    if (totalBytes == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(downloadBytes) / static_cast<double>(totalBytes));
}

std::string DownloadFiles::LocalTimeText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<long long>(micros));
    return text;
}

std::string DownloadFiles::RequestAddress(const std::string& cdnAddress, const std::string& fileName) {
    // The time makes the address differ from one request to the next, so a cache keyed by the full
    // address has no older copy to answer with.
    return AssetBundleUtilities::FileAddress(cdnAddress, fileName) + "?time=" + engine::Url::Escape(LocalTimeText());
}

void DownloadFiles::Fail(EUpgradeResult failure) {
    // Keeps the first failure; later ones are logged but do not replace it.
    if (result == EUpgradeResult::UpdateSucess) result = failure;
}

void DownloadFiles::RestoreSleep() {
    // The flag lets only the first call after a start reset the time-out, although the routine's
    // end, a stop and the destructor all come here.
    if (!keptAwake_) return;
    keptAwake_ = false;
    engine::Application::SetSleepTimeout(engine::Application::SystemSetting);
}

engine::Routine DownloadFiles::Run() {
    engine::Application::SetSleepTimeout(engine::Application::NeverSleep);
    keptAwake_ = true;
    co_await engine::NextFrame{};

    AssetBundleFileManager& files = AssetBundleFileManager::Instance();
    for (const DownloadFileIndex& file : info_.files) {
        const std::string address = RequestAddress(info_.cdnAddress, file.fileName);
        request_ = engine::WebRequest::Get(address, AssetBundleUtilities::RequestTimeout());
        bool oversized = false;
        while (!request_->IsDone()) {
            // Ends an overlong response early instead of letting it grow in memory.
            if (request_->DownloadedBytes() > file.size) {
                oversized = true;
                request_->Abort();
                break;
            }
            // Finished files plus the current one: with 100 bytes written and 20 received, this is
            // 120. After a failed file it drops back, as writeBytes does not include that file.
            downloadBytes = writeBytes + request_->DownloadedBytes();
            co_await engine::NextFrame{};
        }
        const std::shared_ptr<engine::WebRequest> done = std::move(request_);
        // The last bytes may arrive together with the end of the request, after the loop's last
        // check, so the complete body is measured again.
        if (done->Error().empty() && done->Body().size() > file.size) oversized = true;
        // Tested before the request's own error, so that the log names the excess length and not
        // the abort it led to.
        if (oversized) {
            engine::Log::Error("Error while download files:{0} Error:{1}", address,
                               "the response is longer than the version index says");
            Fail(EUpgradeResult::DownloadFileError);
        } else if (!done->Error().empty()) {
            engine::Log::Error("Error while download files:{0} Error:{1}", address, done->Error());
            Fail(EUpgradeResult::DownloadFileError);
        } else if (done->StatusCode() != 200) {
            engine::Log::Error("Error while download files:{0} ResponseCode:{1}", address, done->StatusCode());
            Fail(EUpgradeResult::DownloadFileError);
        } else {
            const std::vector<std::uint8_t>& body = done->Body();
            const std::string sha1 =
                engine::Sha1Hex(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (body.size() != file.size || sha1 != engine::AssetLower(file.sha1)) {
                engine::Log::Error(
                    "The downloaded file {0} does not match the version index: {1} bytes with sha1 {2}, expected {3} "
                    "bytes with sha1 {4}",
                    file.fileName, body.size(), sha1, file.size, file.sha1);
                Fail(EUpgradeResult::DownloadFileError);
            } else if (files.WritePatchFile(file.fileName, body)) {
                writeBytes += file.size;
                downloadBytes = writeBytes;
            } else {
                engine::Log::Error("Error while write path files:{0}", file.fileName);
                Fail(EUpgradeResult::WriteFileError);
            }
        }
    }

    co_await engine::NextFrame{};
    // One failed file keeps the whole set out of the save path. The loop still tries the remaining
    // files, and the patch folder is removed only after a successful move.
    if (result == EUpgradeResult::UpdateSucess) {
        if (files.SaveAssetBundleFiles(info_)) {
            files.RemovePatchDir();
            // Set to the job's total so that progress ends at exactly 1, even if the file sizes do
            // not add up to it.
            downloadBytes = writeBytes = totalBytes;
        } else {
            engine::Log::Error("The downloaded files could not be moved into {0}", info_.savePath);
            result = EUpgradeResult::WriteFileError;
        }
    }
    co_await engine::NextFrame{};
    RestoreSleep();
    // Set last, so whoever sees it finds the final result and the sleep setting already restored.
    _isDown = true;
}
