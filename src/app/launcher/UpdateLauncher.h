#pragma once
// The launcher of the first scene: runs the hot-update check, shows its phases and
// progress, reacts to the outcome, preloads the content files the version index marks
// for preloading, then activates the application object (which starts the game) and
// removes itself.
//
// Scene set-up: a root next to the inactive application object, with a phrase text, a
// progress bar (its size shows progress), a retry button and a new-version button (both
// hidden until needed):
//
//     { "type": "UpdateLauncher", "properties": { "app": "App",
//         "phraseText": "UpdateLauncher/Panel/Phrase", "progressBar": "UpdateLauncher/Panel/ProgressBar",
//         "updateButton": "UpdateLauncher/Panel/UpdateButton",
//         "largeUpdateButton": "UpdateLauncher/Panel/LargeUpdateButton" } }
//
// Outcomes: nothing new or an update applied -> preload and start; a newer installation
// package needed -> the new-version notice and its button (opens the download path joined
// with the channel name + ".apk"); any failed check -> the retry button (checks again);
// a preload file that is missing or does not open -> the retry button (preloads again);
// a stored preload file that does not open is dropped first and its packaged copy
// tried. Every outcome that keeps the game from starting is also reported as a
// start-up failure (StartupFailure), which the headless runner turns into its exit code.
// Every outcome but "nothing new" is reported through SdkManager::Event("updata", ...).
// A click disables both buttons until its outcome. While downloading, progress is written
// to the log (bytes and percent) at every tenth.
//
// The content server comes from the setting net.contentServer; without one the check is
// skipped and the launcher goes on with the local content at once.
//
// A host that shows the check outside the scene (the headless runner prints it) installs
// reporters: the download progress exactly as the bar is given it, and the outcome of
// every check. Both are process-wide and main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assets/hotupdate/DownloadFileData.h"
#include "assets/hotupdate/EUpgradeResult.h"
#include "assets/hotupdate/WebRequestFile.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace ZanGame {

enum class LaunchState : int { Launch = 0, DownloadFileError = 1, LoadFileError = 2, LargeVersion = 3 };
ZAN_ENUM(LaunchState, Launch, DownloadFileError, LoadFileError, LargeVersion)

class UpdateLauncher : public engine::ScriptComponent {
public:
    using ProgressReporter = std::function<void(std::uint64_t bytesDone, std::uint64_t totalBytes, float fraction)>;
    using OutcomeReporter = std::function<void(EUpgradeResult result)>;
    // Installs (or, with null, removes) the reporters of every launcher.
    static void SetProgressReporter(ProgressReporter reporter);
    static void SetOutcomeReporter(OutcomeReporter reporter);

    static constexpr std::string_view kPhraseChecking = "下载更新文件";
    static constexpr std::string_view kPhraseLoading = "开始加载文件";
    static constexpr std::string_view kPhraseDownloadFileError = "加载远程版本文件失败";
    static constexpr std::string_view kPhraseLargeVersion = "发现新版本，请点击[前往下载]进行更新";
    static constexpr std::string_view kPhraseLoadFileError = "加载本地版本文件失败";

    UpdateLauncher();
    ~UpdateLauncher() override;

    // Set in the scene.
    engine::Handle<engine::SceneObject> app;  // the inactive application object
    engine::Handle<engine::Text> phraseText;
    engine::Handle<engine::Scrollbar> progressBar;
    engine::Handle<engine::Button> updateButton;
    engine::Handle<engine::Button> largeUpdateButton;

    bool isLaunching = false;
    LaunchState state = LaunchState::Launch;
    std::unique_ptr<WebRequestFile> webRequestFile;
    int progress = 0;  // index of the index entry being preloaded
    int count = 0;     // number of index entries
    DownloadFileData downloadFileData;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void CheckFilesDownload();
    void Show(std::string_view phrase);
    void DownloadProgress(std::uint64_t bytesDone, std::uint64_t totalBytes, float fraction);
    void DownloadFinish(EUpgradeResult result, const DownloadFileData& data);
    void OnError();
    void OnUpdate();
    void UpdateLogNotice(EUpgradeResult result);
    // For a value in [0, 1]: the bar's size and the phrase "{0}%" with the whole percent.
    void Progress(float value);
    engine::Routine StartLaunch(DownloadFileData data);
    engine::Routine LoadLocalStreaming(DownloadFileData data);
    // Quits the application with exit code -1.
    void OnQuit();

    // Whether a distribution channel name may name an installation package: letters,
    // digits, "-", "_" and "." only, and not empty.
    static bool IsValidChannelName(std::string_view channel);

    // True from a button click until its outcome; the buttons are disabled meanwhile.
    bool IsBusy() const { return busy_; }

private:
    void SetButtonsInteractable(bool interactable);
    // LoadFileError, its notice and the start-up failure report.
    void FailPreload(const std::string& reason);
    void EndBusy();
    engine::Delegate<void()> UpdateHandler();

    bool busy_ = false;
    bool subscribed_ = false;
    int loggedTenth_ = -1;
};
ZAN_COMPONENT(UpdateLauncher, engine::ScriptComponent, app, phraseText, progressBar, updateButton, largeUpdateButton)

// Registers UpdateLauncher with the component registry under its class name, so scenes
// name it (the start scene does). Safe to call more than once.
bool RegisterLauncherComponents();

}  // namespace ZanGame
