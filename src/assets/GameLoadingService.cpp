/*
 * Drives one loading request at a time as a routine on the asset host and reports its stages
 * through the callbacks. Begin sets the shared flags and starts RunAsync or RunSliced; both go
 * through scene, bundles, combat, sounds and templates, then meet in Finish. Routines are static
 * and hold a weak token beside the raw service pointer, so after every wait they must test the
 * token before touching the service again. A guard object in each routine resets the flags when
 * the routine ends early.
 */
#include "assets/GameLoadingService.h"

#include <algorithm>
#include <cmath>

#include "assets/AssetHost.h"
#include "assets/GameLoaderUtility.h"
#include "assets/RealtimeSlice.h"
#include "assets/ResourceManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace ZanGame {

namespace {

std::unique_ptr<GameLoadingService>& Single() {
    static std::unique_ptr<GameLoadingService> service;
    return service;
}

// Kept apart from the service object, so installed loaders outlive DestroyInstance and serve the
// next instance as well.
GameLoadingService::CombatLoader& InstalledCombatLoader() {
    static GameLoadingService::CombatLoader loader;
    return loader;
}

GameLoadingService::SoundLoader& InstalledSoundLoader() {
    static GameLoadingService::SoundLoader loader;
    return loader;
}

void LoadCombat(const GameplayDataInfo& data, GameLoadingService::Callback complete) {
    // An installed loader takes precedence over GameLoaderUtility. With neither present, complete
    // runs at once, because LoadCombatAndSounds waits for that call and would otherwise never go
    // on.
    if (const auto& loader = InstalledCombatLoader()) {
        loader(data, std::move(complete));
        return;
    }
    if (GameLoaderUtility* combat = GameLoaderUtility::Instance()) {
        combat->LoadCombatResource(data, std::move(complete), nullptr);
    } else if (complete) {
        complete();
    }
}

void LoadSounds() {
    if (const auto& loader = InstalledSoundLoader()) loader();
}

// Loads a template and makes one copy of it at the top level of the scene.
void InstantiateTemplate(const std::string& path) {
    // A missing manager or template is skipped without a log here, and the calling routine still
    // counts the item in its progress.
    ResourceManager* resources = ResourceManager::Instance();
    engine::Template* prefab = resources ? resources->Load<engine::Template>(path) : nullptr;
    if (prefab != nullptr) engine::Instantiate(*prefab, nullptr);
}

// Clears the running flag however the routine ends.
struct RunningGuard {
    // Typed as void because Token is a private type of the service and cannot be named here.
    std::weak_ptr<void> alive;
    bool* running;
    bool* loading;
    ~RunningGuard() {
        // Both pointers lead into the service object, so they may be written only while its token
        // still exists.
        if (alive.expired()) return;
        *running = false;
        *loading = false;
    }
};

}  // namespace

// After DestroyInstance the next call builds a fresh service with no callbacks set, so pointers
// from earlier calls must not be kept.
GameLoadingService* GameLoadingService::Instance() {
    auto& single = Single();
    if (!single) single = std::make_unique<GameLoadingService>();
    return single.get();
}

// Destroying the service releases its token; a suspended routine sees that when it resumes and
// returns without using its pointer.
void GameLoadingService::DestroyInstance() { Single().reset(); }

void GameLoadingService::SetCombatLoader(CombatLoader loader) { InstalledCombatLoader() = std::move(loader); }
void GameLoadingService::SetSoundLoader(SoundLoader loader) { InstalledSoundLoader() = std::move(loader); }

GameLoadingService::GameLoadingService() = default;
GameLoadingService::~GameLoadingService() = default;

void GameLoadingService::NotifyLoadingStart() {
    _isLoading = true;
    if (loadingStartCb) loadingStartCb();
}

void GameLoadingService::NotifyProgress(float fraction) {
    // The negated test catches NaN, for which every comparison is false; a plain "fraction < 0"
    // would let it through to the integer cast.
    if (!(fraction >= 0.0f)) fraction = 0.0f;  // NaN too
    // The fraction is cut to 1 and truncated to a whole percent, then held at the highest value
    // shown. With 80 shown, a fraction of 0.6 gives 60 and 80 is reported again. The callback runs
    // on each call, even when the percent has not changed.
    const int percent = std::max(_shownPercent, static_cast<int>(std::min(fraction, 1.0f) * 100.0f));
    _shownPercent = percent;
    if (loadingProgressCb) loadingProgressCb(percent);
}

// The ready callback runs after both cleanup calls and while IsLoading() is still true; the flag
// drops only once it returns.
void GameLoadingService::NotifyResourceLoaded() {
    engine::Application::CollectGarbage();
    engine::Application::UnloadUnusedAssets();
    if (loadingReadyCb) loadingReadyCb();
    _isLoading = false;
}

void GameLoadingService::NotifyComplete() {
    if (loadingCompleteCb) loadingCompleteCb();
    if (_loadingCompleteCallback) {
        // Runs a copy, since the callback may replace or destroy the stored member, and a function
        // object must outlive its own call.
        Callback callback = _loadingCompleteCallback;
        callback();
    }
}

void GameLoadingService::NotifyLoadedGameStart() {
    if (loadedGameStartCb) loadedGameStartCb();
}

bool GameLoadingService::LoadGameplay(std::shared_ptr<GameLoadingInfo> info, Callback callback) {
    return Begin(info, std::move(callback), false);
}

bool GameLoadingService::LoadState(std::shared_ptr<GameLoadingInfo> info, Callback callback) {
    return Begin(info, std::move(callback), true);
}

// Both refusals come before any member is changed, so a refused request leaves the running one's
// callback, pause state and progress as they were. The refused callback is dropped without being
// called.
bool GameLoadingService::Begin(const std::shared_ptr<GameLoadingInfo>& info, Callback callback, bool sliced) {
    if (_running) {
        engine::Log::Warning("GameLoadingService: a loading request is running; the new request is refused");
        return false;
    }
    engine::ScriptComponent* host = AssetHost::RoutineHost();
    if (host == nullptr) {
        engine::Log::Error("GameLoadingService: no routine host for the loading request");
        return false;
    }
    // A null info becomes an empty request: it loads no scene, bundle, combat or template, but
    // still loads sounds and goes through all the notifications.
    std::shared_ptr<GameLoadingInfo> request = info ? info : std::make_shared<GameLoadingInfo>();
    _loadingCompleteCallback = std::move(callback);
    // A Pause() made before the request has no effect on it; pausing works only after this point.
    _paused = false;
    _isLoading = true;
    _running = true;
    // Below any real percent, so the 100 left by an earlier request cannot hold this one's reports
    // up.
    _shownPercent = -1;
    // Fired with _running already set, so a request made from inside this callback is refused.
    if (loadingStartCb) loadingStartCb();
    host->StartRoutine(sliced ? RunSliced(_alive, this, request) : RunAsync(_alive, this, request));
    return true;
}

// Ends at once when not paused. The token is tested before _paused is read, and the loop also ends
// when the service is gone, so callers must test the token again afterwards. Pausing takes effect
// only where this is awaited: before the scene step and before the completion notice.
engine::Routine GameLoadingService::WhilePaused(std::weak_ptr<Token> alive, GameLoadingService* self) {
    while (!alive.expired() && self->_paused) co_await engine::NextFrame{};
}

engine::Routine GameLoadingService::LoadCombatAndSounds(std::weak_ptr<Token> alive, GameLoadingService* self,
                                                        std::shared_ptr<GameLoadingInfo> info) {
    // Combat.
    if (info->gamePlayDataInfo.levelId > 0) {
        // Shared with the completion callback, which may run after this routine has ended; a plain
        // local would be gone by then.
        auto finished = std::make_shared<bool>(false);
        LoadCombat(info->gamePlayDataInfo, [finished] { *finished = true; });
        // A loader that completes at once skips the loop. One that never calls complete, even on
        // failure, keeps the request running until the service is destroyed.
        while (!*finished) {
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
        }
        // Changes the caller's own object, so the post-load routine sees 0 here and reusing the
        // info does not load the combat again.
        info->gamePlayDataInfo.levelId = 0;
    }

    // Sounds.
    LoadSounds();
    self->NotifyProgress(0.8f);
    co_await engine::WaitForSeconds(0.1f);
    if (alive.expired()) co_return;
}

// Closing order: 100 percent, the post-load routine, the ready notice, an optional pause, then
// completion. Frames are yielded between them, and each wait is followed by a token test.
engine::Routine GameLoadingService::Finish(std::weak_ptr<Token> alive, GameLoadingService* self,
                                           std::shared_ptr<GameLoadingInfo> info) {
    self->NotifyProgress(1.0f);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    if (info->postLoadCallback) {
        // Awaited to its end, so the ready notice waits for whatever the follow-up routine does.
        co_await info->postLoadCallback(info);
        if (alive.expired()) co_return;
    }
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    self->NotifyResourceLoaded();
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    // Pausing from the ready callback holds completion back until Resume().
    co_await WhilePaused(alive, self);
    if (alive.expired()) co_return;
    self->_running = false;
    self->NotifyComplete();
}

engine::Routine GameLoadingService::RunAsync(std::weak_ptr<Token> alive, GameLoadingService* self,
                                             std::shared_ptr<GameLoadingInfo> info) {
    // Lives in the routine's frame, so every co_return below, early or not, resets both flags.
    RunningGuard guard{alive, &self->_running, &self->_isLoading};
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    const bool hasScene = !info->sceneName.empty();
    const float sceneProgressStep = hasScene ? 0.1f : 0.5f;
    const int total = info->numTotalResources();
    // All items share half of the bar. With a scene, 2 bundles and 2 templates the step is 0.125:
    // bundles bring 0.1 to 0.35, the sound step reports 0.8, and the templates' 0.475 and 0.6 stay
    // shown as 80 until Finish reports 1. Zero items would divide by zero, hence the test.
    const float resourceProgressStep = total > 0 ? 0.5f / static_cast<float>(total) : 0.0f;
    float progress = 0.0f;
    co_await WhilePaused(alive, self);
    if (alive.expired()) co_return;

    // Scene.
    if (hasScene) {
        std::shared_ptr<engine::SceneLoadOperation> op = engine::SceneManager::LoadSceneAsync(info->sceneName);
        if (op) {
            // Activation is held back until loading reaches 0.9, then allowed; the second loop
            // waits for the scene to be in place before bundles and templates follow.
            op->SetAllowSceneActivation(false);
            progress = std::max(op->Progress(), 0.1f);
            self->NotifyProgress(op->Progress());
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            while (op->Progress() < 0.9f) {
                progress = std::max(op->Progress() * sceneProgressStep, 0.1f);
                self->NotifyProgress(progress);
                co_await engine::NextFrame{};
                if (alive.expired()) co_return;
            }
            op->SetAllowSceneActivation(true);
            while (!op->IsDone()) {
                co_await engine::NextFrame{};
                if (alive.expired()) co_return;
            }
        }
    }
    progress = sceneProgressStep;
    self->NotifyProgress(progress);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;

    // Bundles, one per frame.
    for (const std::string& bundleName : info->bundleNames) {
        // The result is not looked at: a bundle that fails to load still moves the progress on.
        if (ResourceManager* resources = ResourceManager::Instance()) resources->LoadAssetBundle(bundleName);
        progress += resourceProgressStep;
        self->NotifyProgress(progress);
        co_await engine::NextFrame{};
        if (alive.expired()) co_return;
    }

    co_await LoadCombatAndSounds(alive, self, info);
    if (alive.expired()) co_return;

    // Templates, one per frame.
    for (const std::string& path : info->resources) {
        InstantiateTemplate(path);
        co_await engine::NextFrame{};
        if (alive.expired()) co_return;
        progress += resourceProgressStep;
        self->NotifyProgress(progress);
    }
    co_await Finish(alive, self, info);
}

engine::Routine GameLoadingService::RunSliced(std::weak_ptr<Token> alive, GameLoadingService* self,
                                              std::shared_ptr<GameLoadingInfo> info) {
    RunningGuard guard{alive, &self->_running, &self->_isLoading};
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    const bool hasScene = !info->sceneName.empty();
    // A scene adds nothing to the bar here, so items count from 0; without one they count from
    // 0.5.
    const float sceneProgressStep = hasScene ? 0.0f : 0.5f;
    const int total = info->numTotalResources();
    const float resourceProgressStep = total > 0 ? 0.5f / static_cast<float>(total) : 0.0f;
    float progress = 0.0f;
    co_await WhilePaused(alive, self);
    if (alive.expired()) co_return;

    // Scene, loaded at the end of this frame.
    if (hasScene) engine::SceneManager::LoadScene(info->sceneName);
    progress = sceneProgressStep;
    self->NotifyProgress(progress);
    co_await engine::WaitForSeconds(0.1f);
    if (alive.expired()) co_return;

    // Bundles in slices.
    RealtimeSlice slice(SLICE_SECONDS);
    for (const std::string& bundleName : info->bundleNames) {
        if (ResourceManager* resources = ResourceManager::Instance()) resources->LoadAssetBundle(bundleName);
        progress += resourceProgressStep;
        // Progress is reported only when a slice runs out. With bundles of 0.2 s each, the third
        // brings the slice to 0.6 s, over 0.5, so one report covers three bundles.
        if (slice.Over()) {
            self->NotifyProgress(progress);
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            // Restarted after the yield, so the time spent waiting for the frame does not count
            // against the next slice.
            slice.Restart();
        }
    }

    co_await LoadCombatAndSounds(alive, self, info);
    if (alive.expired()) co_return;

    // Templates in slices.
    slice.Restart();
    // Templates get a new slice, because the combat and sound waits would have used up the old
    // one.
    for (const std::string& path : info->resources) {
        InstantiateTemplate(path);
        progress += resourceProgressStep;
        if (slice.Over()) {
            self->NotifyProgress(progress);
            co_await engine::NextFrame{};
            if (alive.expired()) co_return;
            slice.Restart();
        }
    }
    co_await Finish(alive, self, info);
}

}  // namespace ZanGame
