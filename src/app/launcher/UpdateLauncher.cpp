/*
 * Takes the game from the update check to the activation of the application object. Start runs the
 * check on the object built in Awake; its callbacks move the bar and end in DownloadFinish, which
 * either begins the StartLaunch routine or sets an error state and shows a button. The member
 * `state` ties the steps together: OnError picks the notice from it, OnUpdate picks what a click
 * repeats, and StartLaunch reads it after the preload to learn whether that failed. It therefore
 * has to be set before OnError is called.
 */
#include "app/launcher/UpdateLauncher.h"

#include <cmath>
#include <exception>
#include <utility>

#include "app/launcher/UpdateLogData.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "assets/hotupdate/StoredContentCheck.h"
#include "base/StartupFailure.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetOperation.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/json/Writer.h"
#include "engine/net/Url.h"
#include "net/SdkManager.h"

namespace ZanGame {

namespace {

// A function-local static is built on first use, so a host can install its reporter before any
// launcher exists.
UpdateLauncher::ProgressReporter& ProgressHook() {
    static UpdateLauncher::ProgressReporter reporter;
    return reporter;
}

UpdateLauncher::OutcomeReporter& OutcomeHook() {
    static UpdateLauncher::OutcomeReporter reporter;
    return reporter;
}

}  // namespace

void UpdateLauncher::SetProgressReporter(ProgressReporter reporter) { ProgressHook() = std::move(reporter); }

void UpdateLauncher::SetOutcomeReporter(OutcomeReporter reporter) { OutcomeHook() = std::move(reporter); }

UpdateLauncher::UpdateLauncher() = default;
UpdateLauncher::~UpdateLauncher() = default;

// Built anew for each Add and Remove, so removal depends on delegates comparing equal by object
// and method.
engine::Delegate<void()> UpdateLauncher::UpdateHandler() { return engine::Delegate<void()>(this, &UpdateLauncher::OnUpdate); }

void UpdateLauncher::Awake() {
    // isLaunching limits this step to the first Awake. A launcher that has a parent is not marked
    // to survive scene loads.
    if (!isLaunching) {
        if (Owner()->Parent() == nullptr) engine::SceneObject::DontDestroyOnLoad(Owner());
        isLaunching = true;
    }
    // Has to exist before Start, because CheckFilesDownload gives up without a notice when it is
    // null.
    webRequestFile = std::make_unique<WebRequestFile>(this);
    if (!subscribed_) {
        if (updateButton) updateButton->onClick.Add(UpdateHandler());
        if (largeUpdateButton) largeUpdateButton->onClick.Add(UpdateHandler());
        subscribed_ = true;
    }
}

void UpdateLauncher::Start() { CheckFilesDownload(); }

// The handlers and the check's callbacks point at this launcher, so both are let go here.
// subscribed_ pairs each Add with one Remove.
void UpdateLauncher::OnDestroy() {
    if (subscribed_) {
        if (updateButton) updateButton->onClick.Remove(UpdateHandler());
        if (largeUpdateButton) largeUpdateButton->onClick.Remove(UpdateHandler());
        subscribed_ = false;
    }
    webRequestFile.reset();
}

void UpdateLauncher::CheckFilesDownload() {
    Show(kPhraseChecking);
    // Minus one lets tenth 0 be logged again on every new check.
    loggedTenth_ = -1;
    if (!webRequestFile) return;
    webRequestFile->CheckFilesDownload(
        [this](EUpgradeResult result, const DownloadFileData& data) { DownloadFinish(result, data); },
        [this](std::uint64_t done, std::uint64_t total, float fraction) { DownloadProgress(done, total, fraction); });
}

// Without a phrase text the launcher carries on silently. A hidden text object is switched on with
// its first phrase.
void UpdateLauncher::Show(std::string_view phrase) {
    engine::Text* text = phraseText.Get();
    if (text == nullptr) return;
    text->SetText(std::string(phrase));
    if (!text->Owner()->ActiveSelf()) text->Owner()->SetActive(true);
}

void UpdateLauncher::DownloadProgress(std::uint64_t bytesDone, std::uint64_t totalBytes, float fraction) {
    if (progressBar) progressBar->SetSize(fraction);
    // The margin makes up for float rounding: 0.7f is stored as 0.69999999, which times 10 would
    // floor to 6, but with the margin gives 7 and logs 70%.
    const int tenth = static_cast<int>(std::floor(static_cast<double>(fraction) * 10.0 + 1e-6));
    // A jump over several tenths logs once: from 0.12 to 0.47 the stored tenth goes from 1 to 4
    // and only 40% is written.
    if (tenth > loggedTenth_) {
        loggedTenth_ = tenth;
        engine::Log::Info("Downloading the update: {0}/{1} bytes ({2}%)", bytesDone, totalBytes, tenth * 10);
    }
    if (const ProgressReporter& reporter = ProgressHook()) reporter(bytesDone, totalBytes, fraction);
}

void UpdateLauncher::DownloadFinish(EUpgradeResult result, const DownloadFileData& data) {
    if (const OutcomeReporter& reporter = OutcomeHook()) reporter(result);
    switch (result) {
        case EUpgradeResult::Sucess:
        case EUpgradeResult::UpdateSucess:
            // Kept because a click after a failed preload starts StartLaunch from this copy,
            // without a new check.
            downloadFileData = data;
            StartRoutine(StartLaunch(data));
            break;
        case EUpgradeResult::LargeVersion:
            state = LaunchState::LargeVersion;
            OnError();
            break;
        // Takes in every result not named above, so a new enum value counts as a failed check and
        // offers the retry.
        default:
            engine::Log::Error("The hot update failed ({0}): the game does not start until a retry succeeds",
                               engine::ToText(result));
            state = LaunchState::DownloadFileError;
            OnError();
            break;
    }
    UpdateLogNotice(result);
    if (result == EUpgradeResult::LargeVersion) {
        StartupFailure::Report("a newer installation package is needed (content version " +
                               (webRequestFile ? webRequestFile->GetWebVersion() : std::string("unknown")) + ")");
    } else if (result != EUpgradeResult::Sucess && result != EUpgradeResult::UpdateSucess) {
        StartupFailure::Report("the hot-update check ended with " + engine::ToText(result));
    }
}

// Shows the notice and button that match `state`, then ends the click that led here. Launch
// returns early, since there is no failure to show and the buttons must stay locked.
void UpdateLauncher::OnError() {
    switch (state) {
        case LaunchState::DownloadFileError:
            Show(kPhraseDownloadFileError);
            if (updateButton) updateButton->Owner()->SetActive(true);
            break;
        case LaunchState::LoadFileError:
            Show(kPhraseLoadFileError);
            if (updateButton) updateButton->Owner()->SetActive(true);
            break;
        case LaunchState::LargeVersion:
            Show(kPhraseLargeVersion);
            if (largeUpdateButton) largeUpdateButton->Owner()->SetActive(true);
            break;
        case LaunchState::Launch:
            return;
    }
    EndBusy();
}

void UpdateLauncher::SetButtonsInteractable(bool interactable) {
    if (updateButton) updateButton->SetInteractable(interactable);
    if (largeUpdateButton) largeUpdateButton->SetInteractable(interactable);
}

// Undoes the lock taken in OnUpdate. A successful preload does not come through here, so after a
// retry the buttons stay disabled until the launcher is destroyed.
void UpdateLauncher::EndBusy() {
    busy_ = false;
    SetButtonsInteractable(true);
}

bool UpdateLauncher::IsValidChannelName(std::string_view channel) {
    if (channel.empty()) return false;
    for (char c : channel) {
        // Explicit ASCII ranges do not depend on the locale and refuse the bytes of non-ASCII
        // letters. "beta-2" passes, while "a/b" stops at the slash, which would otherwise add a
        // path segment to the package address.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Serves both buttons; `state`, not the button clicked, decides what happens. Clicks during a
// launch or an unfinished retry are dropped, so two checks or preloads cannot be started by a
// double click.
void UpdateLauncher::OnUpdate() {
    if (busy_ || state == LaunchState::Launch) return;
    busy_ = true;
    SetButtonsInteractable(false);
    switch (state) {
        case LaunchState::DownloadFileError:
            CheckFilesDownload();
            break;
        case LaunchState::LoadFileError:
            StartRoutine(StartLaunch(downloadFileData));
            break;
        case LaunchState::LargeVersion: {
            std::string channel;
            try {
                channel = SdkManager::GetChannel();
            } catch (const std::exception& e) {
                engine::Log::Error("The distribution channel cannot be read: {0}", e.what());
                EndBusy();
                // Leaves the switch, not just the handler, so no address is opened without a
                // channel.
                break;
            }
            if (!IsValidChannelName(channel)) {
                engine::Log::Error("The distribution channel name \"{0}\" cannot name an installation package",
                                   channel);
            } else {
                const std::string base = webRequestFile ? webRequestFile->GetDownloadPath() : std::string();
                engine::Application::OpenURL(engine::Url::Join(base, channel + ".apk"));
            }
            // Opening the address has no outcome to wait for, so the lock ends at once. The state
            // stays LargeVersion and the button can be clicked again.
            EndBusy();
            break;
        }
        case LaunchState::Launch:
            break;
    }
}

void UpdateLauncher::UpdateLogNotice(EUpgradeResult result) {
    if (result == EUpgradeResult::Sucess) return;
    UpdateLogData data;
    data.app_version = webRequestFile ? webRequestFile->GetLocalVersion() : std::string();
    data.to_version = webRequestFile ? webRequestFile->GetWebVersion() : std::string("no version");
    data.source = "2";
    data.result = result == EUpgradeResult::UpdateSucess ? 1 : 0;
    // DownloadFinish files the start-up failure after this call, so an exception escaping from
    // here would skip that report.
    try {
        SdkManager::Event("updata", "更新", engine::json::Write(data));
    } catch (const std::exception& e) {
        engine::Log::Error("The update report could not be sent: {0}", e.what());
    }
}

void UpdateLauncher::Progress(float value) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(value >= 0.0f && value <= 1.0f)) return;
    if (progressBar) progressBar->SetSize(value);
    // A small margin keeps 0.29 (stored as 0.28999...) at 29%.
    const int percent = static_cast<int>(std::floor(static_cast<double>(value) * 100.0 + 1e-4));
    Show(std::to_string(percent) + "%");
}

// Takes the data by value: the coroutine keeps its own copy while suspended, whatever happens to
// the caller's object.
engine::Routine UpdateLauncher::StartLaunch(DownloadFileData data) {
    Show(kPhraseLoading);
    // Set before the preload, which clears an earlier LoadFileError. Any other value after the
    // wait then means that this preload failed.
    state = LaunchState::Launch;
    co_await LoadLocalStreaming(std::move(data));
    // FailPreload has already shown the notice and filed the report.
    if (state != LaunchState::Launch) co_return;
    engine::SceneObject* application = app.Get();
    if (application == nullptr) {
        StartupFailure::Report("the launcher has no application object to start");
        co_return;
    }
    application->SetActive(true);
    engine::Object::Destroy(Owner());
}

// Opens the marked files one after another and stops at the first failure. It returns no result;
// the caller sees a failure through `state`. `entry` refers into the coroutine's own copy of the
// data, so it stays valid across frames.
engine::Routine UpdateLauncher::LoadLocalStreaming(DownloadFileData data) {
    count = static_cast<int>(data.files.size());
    for (progress = 0; progress < count; ++progress) {
        const DownloadFileIndex& entry = data.files[static_cast<size_t>(progress)];
        if (!entry.preload) continue;
        // A stored copy that does not open is dropped and the packaged copy tried.
        for (;;) {
            // Resolved again on each turn, since dropping the stored copy can change which path is
            // found.
            const std::string path = AssetBundleUtilities::GetAssetPath(entry.fileName);
            if (path.empty() || !engine::Files::FileExists(path)) {
                engine::Log::Error("The preload file {0} is missing ({1})", entry.fileName, path);
                FailPreload("the preload file " + entry.fileName + " is missing (" + path + ")");
                co_return;
            }
            std::shared_ptr<engine::BundleRequest> request = engine::AssetDatabase::Current().OpenBundleAsync(path);
            while (!request->IsDone()) {
                // This is the progress of the current file alone, so the bar starts over with each
                // one.
                Progress(request->Progress());
                co_await engine::NextFrame{};
            }
            if (request->GetBundle() != nullptr) break;
            const bool stored = path == engine::Paths::Join(AssetBundleUtilities::DownloadPath(), entry.fileName);
            // Repeats the inner loop for the same entry. If the drop fails, control falls through
            // to the failure, so a broken file is not retried forever.
            if (stored && StoredContentCheck::DropStoredFile(entry.fileName, "it does not open as a bundle")) continue;
            engine::Log::Error("The preload file {0} does not open as a bundle ({1})", entry.fileName, path);
            FailPreload("the preload file " + entry.fileName + " does not open as a bundle (" + path + ")");
            co_return;
        }
    }
}

void UpdateLauncher::FailPreload(const std::string& reason) {
    // Must come before OnError, which chooses the phrase and button from it.
    state = LaunchState::LoadFileError;
    OnError();
    StartupFailure::Report(reason);
}

void UpdateLauncher::OnQuit() { engine::Application::Quit(-1); }

bool RegisterLauncherComponents() { return engine::ComponentRegistry::Register<UpdateLauncher>("UpdateLauncher"); }

}  // namespace ZanGame
