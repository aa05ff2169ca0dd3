#pragma once
// The loading screen's service: runs one loading request behind the screen and reports
// to it through five callbacks (start, progress in whole percent, ready, complete, and
// the game start of a loaded combat, which the combat host fires).
//
//     auto info = std::make_shared<GameLoadingInfo>();
//     info->sceneName = "1005";
//     info->AddBundleName("prefabs.bundle");
//     info->gamePlayDataInfo = data;
//     GameLoadingService::Instance()->LoadGameplay(info, [] { ... });
//
// Two routines exist: LoadGameplay spreads the work one item per frame, LoadState loads
// in real-time slices of 0.5 s. Both run on the asset host (AssetHost). Progress shown to
// the screen never goes backwards within a request, and a request made while another one
// runs is refused (logged).
//
// The combat and sound steps go through installable loaders: the combat host installs
// its LoadingCombatResource (by default the combat resource loader is called directly)
// and the sound player its Load.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/IGameService.h"
#include "assets/GameplayDataInfo.h"
#include "engine/core/Routine.h"

namespace ZanGame {

// One loading request.
class GameLoadingInfo {
public:
    using PostLoadCallback = std::function<engine::Routine(std::shared_ptr<GameLoadingInfo>)>;

    std::string sceneName;  // empty: no scene
    GameplayDataInfo gamePlayDataInfo;  // loaded when levelId > 0; levelId is then reset to 0
    std::vector<std::string> bundleNames;
    std::vector<std::string> resources;   // template paths
    std::vector<std::string> soundbanks;  // counted in the progress only
    PostLoadCallback postLoadCallback;    // a follow-up routine, or none

    void AddBundleName(const std::string& name) { bundleNames.push_back(name); }
    // Appends name + ".prefab".
    void AddResourceName(const std::string& name) { resources.push_back(name + ".prefab"); }
    void AddSoundBank(const std::string& name) { soundbanks.push_back(name); }
    int numTotalResources() const {
        return static_cast<int>(bundleNames.size() + resources.size() + soundbanks.size());
    }
};

class GameLoadingService : public IGameService {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(int percent)>;
    // Loads a combat's resources and calls `complete` when they are loaded.
    using CombatLoader = std::function<void(const GameplayDataInfo& data, Callback complete)>;
    using SoundLoader = std::function<void()>;

    static constexpr std::string_view NAME = "GameLoadingService";
    static constexpr double SLICE_SECONDS = 0.5;

    // The single service, created on first use.
    static GameLoadingService* Instance();
    // Drops the single service (its routines stop at their next step).
    static void DestroyInstance();

    static void SetCombatLoader(CombatLoader loader);
    static void SetSoundLoader(SoundLoader loader);

    GameLoadingService();
    ~GameLoadingService() override;

    // IGameService.
    std::string_view name() const override { return NAME; }
    bool Initialize() override { return true; }
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
    void Shutdown() override {}
    void OnAppPause(bool) override {}

    void SetLoadingStart(Callback cb) { loadingStartCb = std::move(cb); }
    void SetLoadingProgress(ProgressCallback cb) { loadingProgressCb = std::move(cb); }
    void SetLoadingReady(Callback cb) { loadingReadyCb = std::move(cb); }
    void SetLoadingComplete(Callback cb) { loadingCompleteCb = std::move(cb); }
    void CombatLoadedGameStart(Callback cb) { loadedGameStartCb = std::move(cb); }

    // Starts the one-item-per-frame routine; false (logged) when a request runs or no
    // host is available.
    bool LoadGameplay(std::shared_ptr<GameLoadingInfo> info, Callback callback);
    // Starts the sliced routine; the same refusals.
    bool LoadState(std::shared_ptr<GameLoadingInfo> info, Callback callback);

    void Pause() { _paused = true; }
    void Resume() { _paused = false; }
    bool IsLoading() const { return _isLoading; }
    // True from a request's start until its routine has ended.
    bool IsRunning() const { return _running; }

    void NotifyLoadingStart();
    // The whole percent of fraction x 100, never below what this request showed before.
    void NotifyProgress(float fraction);
    void NotifyResourceLoaded();
    void NotifyComplete();
    // Fires the loaded-game-start callback (the combat host calls it).
    void NotifyLoadedGameStart();

    Callback loadingStartCb;
    ProgressCallback loadingProgressCb;
    Callback loadingReadyCb;
    Callback loadingCompleteCb;
    Callback loadedGameStartCb;

private:
    struct Token {};
    bool Begin(const std::shared_ptr<GameLoadingInfo>& info, Callback callback, bool sliced);
    static engine::Routine RunAsync(std::weak_ptr<Token> alive, GameLoadingService* self,
                                    std::shared_ptr<GameLoadingInfo> info);
    static engine::Routine RunSliced(std::weak_ptr<Token> alive, GameLoadingService* self,
                                     std::shared_ptr<GameLoadingInfo> info);
    // The steps both ways of loading share; each ends at once when the service is gone.
    static engine::Routine WhilePaused(std::weak_ptr<Token> alive, GameLoadingService* self);
    static engine::Routine LoadCombatAndSounds(std::weak_ptr<Token> alive, GameLoadingService* self,
                                               std::shared_ptr<GameLoadingInfo> info);
    static engine::Routine Finish(std::weak_ptr<Token> alive, GameLoadingService* self,
                                  std::shared_ptr<GameLoadingInfo> info);

    Callback _loadingCompleteCallback;
    bool _paused = false;
    bool _isLoading = false;
    bool _running = false;
    int _shownPercent = -1;
    std::shared_ptr<Token> _alive = std::make_shared<Token>();
};

}  // namespace ZanGame
