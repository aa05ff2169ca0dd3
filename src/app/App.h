#pragma once
// The application object: the script component on the application's root scene object
// (the hot-update launcher activates it once the bundles are current). It finds the fixed
// children of its object, shows the boot screen and runs the start-up sequence, one
// step per frame:
//
//   1. bundles: frame rate 60, the resource manager opens the manifest and every listed
//      bundle, one per frame (progress weight 0.4); the configuration store then reads
//      its texts from the bundles;
//   2. tables: the game services (combat host, time-scale service) are set up, then the
//      36 configuration tables load one per frame (weight 0.3), the tuning record is
//      taken and the default records are linked (AppService);
//   3. scripts: the Lua host preloads the scripts and makes its VM;
//   4. services: event bus, network manager, analytics router, second analytics listener
//      and Lua analytics bridge, the first-run "device_active" node unless the preference
//      "key_analytics_device" says it was sent, the Facebook manager, then the login
//      component is enabled;
//   5. main script: the entry module "Main" runs once and OnInit is raised; the script
//      share of the progress fills with real (unscaled) time over about a second; then
//      the quality level is applied and, with showLanguageValue on, localisation starts.
// The boot screen stays until the scripts close it (CloseStartupView).
//
// From then on every frame forwards to the network manager, OnUpdate and the game
// services; late update and fixed step raise their events and forward likewise.
//
// Failures: a bundle manifest that cannot be opened stops start-up with a logged error;
// a missing or unreadable table is logged and skipped; a missing tuning record is logged
// and replaced by a default one; an error of the entry module is logged with its
// traceback and start-up goes on. Missing children are logged.
//
// One instance per process: a second application object removes its own scene object at
// creation. Quit and removal run Shutdown (OnShutdown raised once); the removal of the
// application object also closes the Lua host. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "assets/ResourceManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "net/LoginPlatform.h"
#include "presentation/boot/StartupView.h"

namespace ZanGame {

class App : public engine::ScriptComponent {
public:
    // A callback without arguments (DelayExe).
    using OnComplete = std::function<void()>;
    // Hears every progress value the boot screen is given, with its stage (the runner
    // prints them). Called whether or not a boot screen is shown.
    using ProgressReporter = std::function<void(float shown, ELoadMode mode)>;

    // The fixed names of the application object's children and assets.
    static constexpr const char* kStartupViewPath = "UI/Prefabs/StartupView";
    static constexpr const char* kMainModule = "Main";

    // Weights of the start-up stages in the boot screen's progress.
    static constexpr float kAssetBundleWeight = 0.4f;
    static constexpr float kConfigWeight = 0.3f;

    // The live application object; none before creation and after shutdown.
    static inline engine::Handle<App> Instance;

    App();
    ~App() override;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // ---- operations ----
    // Finds the children, takes the login component, shows the boot screen and starts
    // the start-up routine.
    void Initialize();
    // Shows the built-in boot screen under UIPanel unless one is shown.
    void ShowStartupView();
    // Destroys the boot screen at once and forgets it; nothing when none is shown.
    void CloseStartupView();
    // Weights a stage's progress and shows the running total (see the file comment).
    void SetProgress(float progress, ELoadMode mode);
    // Raises OnShutdown, clears the five events, collects garbage, forgets the boot
    // screen, UICanvas and UIPanel, and clears Instance when it is this object. A second
    // run raises nothing.
    void Shutdown();
    // Raises OnShutdown alone.
    void InvokeShutdown();
    // Runs `callback` once after `delay` seconds of scaled game time (frozen while the
    // time scale is 0). A null callback is logged and ignored.
    void DelayExe(float delay, OnComplete callback);

    // The runner's progress printer (null to remove).
    static void SetProgressReporter(ProgressReporter reporter);

    // ---- the children found at start-up ----
    engine::Handle<LoginPlatform> loginPlatform;
    engine::Handle<engine::Camera> MainCamera;
    engine::Handle<engine::Camera> UICamera;
    engine::Handle<engine::Canvas> UICanvas;
    engine::Handle<engine::Transform> UIPanel;
    engine::Handle<engine::Canvas> UITopCanvas;
    engine::Handle<engine::Camera> UI3DCamera;
    engine::Handle<engine::Canvas> UI3DCanvas;
    engine::Handle<engine::Transform> UI3DPanel;
    engine::Handle<engine::Camera> UI3DCameraForward;
    engine::Handle<engine::Canvas> UI3DCanvasForward;
    engine::Handle<engine::Transform> UI3DPanelForward;
    // The music channel ("Sound/Music") and the root of the effect channels ("Sound/Voice").
    engine::Handle<engine::AudioSource> musicSource;
    engine::Handle<engine::Transform> voiceSourceTrans;
    // The boot screen while it is shown.
    engine::Handle<ZanGame::StartupView> StartupView;

    // ---- script-facing events (nothing in the program subscribes to them) ----
    engine::Event<> OnInit;
    engine::Event<> OnUpdate;
    engine::Event<> OnLateUpdate;
    engine::Event<> OnFixedUpdate;
    engine::Event<> OnShutdown;

    // Overall progress once the script stage runs.
    float totalProgress = 0.0f;

    // ---- launch and debug settings (scene settings) ----
    bool FastCombat = false;
    std::string sceneName = "1005";
    int levelId = 1;
    bool isStartEffect = false;
    int characterId = 1;
    int roleId = 1;
    std::vector<int> gunIds{2, 4};
    std::vector<int> equipments;
    std::vector<int> items;
    int currentHp = 0;
    bool IsGiveDollar = false;
    bool IsInfiniteBullet = false;
    bool IsFastToShootmoment = false;
    bool showLanguageValue = false;
    std::vector<int> motorEquipment{1};
    bool shootCheck = false;
    bool isShowBlood = true;

    // ---- state, for diagnostics and tests ----
    float assetBundleProgressValue() const { return assetBundleProgress; }
    float configProgressValue() const { return configProgress; }
    float scriptProgressValue() const { return scriptProgress; }
    // True once the start-up routine has run to its end.
    bool StartupFinished() const { return startupFinished_; }
    // True when start-up stopped at a failure it cannot go past (the bundle manifest).
    bool StartupFailed() const { return startupFailed_; }
    const engine::RoutineHandle& StartupRoutine() const { return startupRoutine_; }

private:
    void FindChildren();
    void ActivateSocialLogin();
    void ShowProgress(float value, ELoadMode mode);
    engine::Routine StartUp();
    void ServiceStage();
    void RunMainModule();
    static engine::Routine DelayRoutine(float delay, OnComplete callback);

    float assetBundleProgress = 0.0f;
    float configProgress = 0.0f;
    float scriptProgress = 0.0f;
    bool isInstance_ = false;
    bool shutDown_ = false;
    bool startupFinished_ = false;
    bool startupFailed_ = false;
    engine::RoutineHandle startupRoutine_;
};
ZAN_COMPONENT(App, engine::ScriptComponent, FastCombat, sceneName, levelId, isStartEffect, characterId, roleId, gunIds,
              equipments, items, currentHp, IsGiveDollar, IsInfiniteBullet, IsFastToShootmoment, showLanguageValue,
              motorEquipment, shootCheck, isShowBlood)

}  // namespace ZanGame
