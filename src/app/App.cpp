/*
 * Brings the game up from one application object and drives it until that object goes. Awake
 * claims the process-wide Instance, installs the hooks other modules use to reach it, shows the
 * boot screen and starts the StartUp routine, which runs its stages strictly in order. The frame
 * callbacks raise the App events and then call AppService, and do nothing on an object that never
 * claimed Instance. Progress of the loading stages meets in SetProgress, which feeds the boot
 * screen and an optional reporter. Shutdown takes effect once, whether quitting or destruction
 * comes first.
 */
#include "app/App.h"

#include <algorithm>
#include <any>
#include <exception>
#include <string>
#include <utility>

#include "app/AppService.h"
#include "app/GameSetup.h"
#include "base/EventInfo.h"
#include "base/EventManager.h"
#include "base/EventType.h"
#include "base/ServiceManager.h"
#include "base/StartupFailure.h"
#include "assets/AssetHost.h"
#include "config/GameConst.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/lua/LuaError.h"
#include "engine/render/Screen.h"
#include "net/AnalyticsManager.h"
#include "net/FBAnalytics.h"
#include "net/FacebookManager.h"
#include "net/LuaCallHoskManager.h"
#include "net/connection/NetManager.h"
#include "presentation/boot/QualitySettingsUtility.h"
#include "presentation/hud/HudAppLinks.h"
#include "scripting/ScriptService.h"

namespace ZanGame {

namespace {

// A function-local static exists from its first use, so a reporter can be set before any App is
// created and stays set after one is gone.
App::ProgressReporter& Reporter() {
    static App::ProgressReporter reporter;
    return reporter;
}

// A null root, a missing path and a missing component all give an empty handle, so callers need to
// test only the result.
template <class T>
engine::Handle<T> ComponentAt(engine::SceneObject* root, std::string_view path) {
    engine::SceneObject* found = root != nullptr ? root->Find(path) : nullptr;
    return engine::Handle<T>(found != nullptr ? found->GetComponent<T>() : nullptr);
}

engine::Handle<engine::Transform> TransformAt(engine::SceneObject* root, std::string_view path) {
    engine::SceneObject* found = root != nullptr ? root->Find(path) : nullptr;
    return engine::Handle<engine::Transform>(found != nullptr ? found->GetTransform() : nullptr);
}

}  // namespace

App::App() = default;
App::~App() = default;

// ---- lifecycle ----

void App::Awake() {
    if (App* live = Instance.Get(); live != nullptr && live != this) {
        // One application object per process: the newcomer goes, the first one is untouched.
        engine::Log::Warning("App: an application object exists already; this one ({0}) removes itself", Owner()->Name());
        // Nothing of this object may be used after this call, hence the immediate return.
        // isInstance_ is still false, so its OnDestroy leaves the services of the first object
        // running.
        engine::Object::DestroyImmediate(Owner());
        return;
    }
    if (Owner()->Parent() == nullptr) {
        engine::SceneObject::DontDestroyOnLoad(Owner());
    } else {
        engine::Log::Warning("App: the application object is not a root and does not survive scene loads");
    }
    // Set before the hooks and Initialize, because the lambdas below look the application up
    // through Instance on each call instead of capturing this. They stay callable after the object
    // is gone.
    Instance = engine::Handle<App>(this);
    isInstance_ = true;
    AssetHost::Install(this);
    LanguageManager::SetLocalisationSwitch([] {
        App* app = Instance.Get();
        return app != nullptr && app->showLanguageValue;
    });
    // Without an application object the answers fall back to fast combat off, blood shown and no
    // canvas.
    HudAppLinks::Install({[] {
                              App* app = Instance.Get();
                              return app != nullptr && app->FastCombat;
                          },
                          [] {
                              App* app = Instance.Get();
                              return app == nullptr || app->isShowBlood;
                          },
                          []() -> engine::Canvas* {
                              App* app = Instance.Get();
                              return app != nullptr ? app->UICanvas.Get() : nullptr;
                          }});
    Initialize();
}

void App::Start() {
    if (!isInstance_) return;
    ActivateSocialLogin();
    // The screen never dims while the game runs.
    engine::Screen::SetSleepTimeout(engine::Application::NeverSleep);
}

void App::Update() {
    if (!isInstance_) return;
    // The network goes first, then the OnUpdate listeners, then the services, so the later two see
    // whatever the network update changed in the same frame.
    if (NetManager* net = NetManager::Instance()) net->Update();
    OnUpdate.Raise();
    AppService::Instance()->Update();
}

void App::LateUpdate() {
    if (!isInstance_) return;
    OnLateUpdate.Raise();
    AppService::Instance()->LateUpdate();
}

void App::FixedUpdate() {
    if (!isInstance_) return;
    OnFixedUpdate.Raise();
    AppService::Instance()->FixedUpdate();
}

void App::OnApplicationPause(bool paused) {
    engine::Log::Info("OnApplicationPause:{0}", paused);
    // Only the return from a pause activates the login again, and only on the object that holds
    // Instance.
    if (!paused && isInstance_) ActivateSocialLogin();
}

void App::OnApplicationQuit() { Shutdown(); }

void App::OnDestroy() {
    // Comes before the services close, so that OnShutdown listeners and the full Lua collection
    // still find the Lua host. After a normal quit this call returns at once.
    Shutdown();
    if (!isInstance_) return;
    isInstance_ = false;
    // The application object goes with the process: the Lua host closes with it.
    if (ServiceManager::HasInstance()) ServiceManager::Instance()->Shutdown();
    // The host is cleared only if it still points at this object, so a later installation is not
    // undone.
    if (AssetHost::AppObject() == Owner()) AssetHost::Install(nullptr);
}

// ---- operations ----

void App::Initialize() {
    // The order matters: the boot screen needs UIPanel from FindChildren, and the routine started
    // last reports its progress to that screen.
    FindChildren();
    loginPlatform = engine::Handle<LoginPlatform>(GetComponent<LoginPlatform>());
    if (!loginPlatform) engine::Log::Warning("App: no LoginPlatform on the application object");
    ShowStartupView();
    startupRoutine_ = StartRoutine(StartUp());
}

// Missing UI groups leave their handles empty without a message, while a missing camera, music
// source or voice node is logged as an error. None of them stops start-up.
void App::FindChildren() {
    engine::SceneObject* self = Owner();
    if (engine::SceneObject* ui = self->Find("UI")) {
        UICamera = ComponentAt<engine::Camera>(ui, "UICamera");
        UICanvas = engine::Handle<engine::Canvas>(ui->GetComponent<engine::Canvas>());
        UIPanel = TransformAt(ui, "UIPanel");
    }
    if (engine::SceneObject* top = self->Find("UITop")) {
        UITopCanvas = engine::Handle<engine::Canvas>(top->GetComponent<engine::Canvas>());
    }
    if (engine::SceneObject* ui3d = self->Find("UI3D")) {
        UI3DCamera = ComponentAt<engine::Camera>(ui3d, "UI3DCamera");
        UI3DCanvas = engine::Handle<engine::Canvas>(ui3d->GetComponent<engine::Canvas>());
        UI3DPanel = TransformAt(ui3d, "UI3DPanel");
    }
    if (engine::SceneObject* forward = self->Find("UI3DForward")) {
        UI3DCameraForward = ComponentAt<engine::Camera>(forward, "UI3DCamera");
        UI3DCanvasForward = engine::Handle<engine::Canvas>(forward->GetComponent<engine::Canvas>());
        UI3DPanelForward = TransformAt(forward, "UI3DPanel");
    }
    MainCamera = ComponentAt<engine::Camera>(self, "Main Camera");
    if (!MainCamera) engine::Log::Error("App: no camera at \"Main Camera\" below the application object");
    musicSource = ComponentAt<engine::AudioSource>(self, "Sound/Music");
    if (!musicSource) engine::Log::Error("App: no audio source at \"Sound/Music\" below the application object");
    voiceSourceTrans = TransformAt(self, "Sound/Voice");
    if (!voiceSourceTrans) engine::Log::Error("App: no \"Sound/Voice\" below the application object");
}

void App::ShowStartupView() {
    // While a view is alive, a repeated call changes nothing. Each failure below only logs and
    // leaves the handle empty; start-up then runs without a visible screen.
    if (StartupView) return;
    auto* prefab = engine::AssetDatabase::Current().LoadBuiltin<engine::Template>(kStartupViewPath);
    if (prefab == nullptr) {
        engine::Log::Error("App: the boot screen template \"{0}\" is not in the built-in resources", kStartupViewPath);
        return;
    }
    if (!UIPanel) {
        engine::Log::Error("App: no \"UI/UIPanel\" to show the boot screen on");
        return;
    }
    engine::Handle<engine::SceneObject> view = engine::Instantiate(*prefab, UIPanel->Owner(), false);
    if (!view) {
        engine::Log::Error("App: the boot screen template \"{0}\" could not be instantiated", kStartupViewPath);
        return;
    }
    StartupView = engine::Handle<ZanGame::StartupView>(view->AddComponent<ZanGame::StartupView>());
}

void App::CloseStartupView() {
    ZanGame::StartupView* view = StartupView.Get();
    // The handle is emptied before Destroy, so code reached from there no longer finds the view.
    StartupView = {};
    if (view != nullptr) view->Destroy();
}

// Each stage adds its weighted share to the value the previous stage left in its field, so the
// stages must report in order and finish at 1. The bundle share is 0 in the editor and passes to
// the Lua stage.
void App::SetProgress(float progress, ELoadMode mode) {
    const float bundleWeight = engine::Application::IsEditor() ? 0.0f : kAssetBundleWeight;
    switch (mode) {
        case ELoadMode::AssetBundle:
            assetBundleProgress = bundleWeight * progress;
            ShowProgress(assetBundleProgress, mode);
            break;
        case ELoadMode::Config:
            configProgress = kConfigWeight * progress + assetBundleProgress;
            ShowProgress(configProgress, mode);
            break;
        case ELoadMode::LuaMain:
            // The last weight is whatever the other two leave, so with all stages at 1 the sum is
            // bundleWeight + kConfigWeight + (1 - bundleWeight - kConfigWeight) = 1.
            totalProgress = (1.0f - bundleWeight - kConfigWeight) * progress + configProgress;
            ShowProgress(totalProgress, mode);
            break;
    }
}

void App::ShowProgress(float value, ELoadMode mode) {
    if (ZanGame::StartupView* view = StartupView.Get()) view->SetProgress(value);
    // The reporter is called even when there is no boot screen.
    if (const ProgressReporter& reporter = Reporter()) reporter(value, mode);
}

void App::Shutdown() {
    // Both OnApplicationQuit and OnDestroy lead here; the flag is set before the event is raised,
    // so a listener that calls Shutdown again does not recurse.
    if (shutDown_) return;
    shutDown_ = true;
    OnShutdown.Raise();
    // The lists are cleared after the last event and before the collections, so objects held only
    // by a listener can be released by them. Lua collects first, since its objects may hold on to
    // native ones.
    OnInit.Clear();
    OnUpdate.Clear();
    OnLateUpdate.Clear();
    OnFixedUpdate.Clear();
    OnShutdown.Clear();
    if (std::shared_ptr<ScriptService> lua = ScriptService::Current()) lua->FullGC();
    engine::Application::CollectGarbage();
    engine::Application::WaitForPendingFinalizers();
    StartupView = {};
    UICanvas = {};
    UIPanel = {};
    // A surplus object that is being destroyed must not clear the Instance of the first one.
    if (Instance.Get() == this) Instance = {};
}

// Raises the event without setting shutDown_ or clearing anything, so the listeners run again at
// the real Shutdown.
void App::InvokeShutdown() { OnShutdown.Raise(); }

void App::DelayExe(float delay, OnComplete callback) {
    // Refused before a routine starts, which is why DelayRoutine can call it unchecked.
    if (!callback) {
        engine::Log::Error("App.DelayExe: a null callback is ignored");
        return;
    }
    StartRoutine(DelayRoutine(delay, std::move(callback)));
}

// The callback is taken by value, so it lives in the coroutine frame through the wait; a reference
// could dangle by then.
engine::Routine App::DelayRoutine(float delay, OnComplete callback) {
    co_await engine::WaitForSeconds(delay);
    callback();
}

void App::SetProgressReporter(ProgressReporter reporter) { Reporter() = std::move(reporter); }

void App::ActivateSocialLogin() {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) return;
    engine::SocialLogin& social = services->Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // Init may complete later, so the callback fetches the device services again instead of
    // keeping the reference from above.
    social.Init([] {
        if (engine::DeviceServices* now = engine::DeviceServices::Current()) now->Social().ActivateApp();
    });
}

// ---- start-up ----

engine::Routine App::StartUp() {
    // The routine and its progress callback check this handle, because the application object can
    // be destroyed while they are still in use.
    engine::Handle<App> self(this);
    auto progress = [self](float fraction, ELoadMode mode) {
        if (App* app = self.Get()) app->SetProgress(fraction, mode);
    };

    // 1. Bundles.
    engine::Application::SetTargetFrameRate(60);
    const ResourceManager::AssetMode mode = engine::Application::IsEditor() ? ResourceManager::AssetMode::AssetDatabase
                                                                            : ResourceManager::AssetMode::AssetBundle;
    engine::Log::Info("App: start-up stage 1: asset bundles");
    co_await ResourceManager::Instance()->Initialize(mode, progress);
    // A missing manifest ends the routine here: the later stages do not run and startupFinished_
    // is not set.
    if (ResourceManager::Instance()->ManifestFailed()) {
        startupFailed_ = true;
        engine::Log::Error("App: start-up stops: the asset bundles cannot be opened without their manifest");
        StartupFailure::Report("the bundle manifest cannot be opened (" +
                               ResourceManager::Instance()->GetAssetBundlePath(
                                   std::string(engine::kManifestBundleName)) +
                               ")");
        co_return;
    }
    // Installed after the bundles are ready and before the tables load, so stage 2 already finds
    // the source.
    TextAssets::SetSource(std::make_shared<BundleTextAssetSource>());

    // 2. Tables.
    engine::Log::Info("App: start-up stage 2: configuration tables");
    co_await AppService::Instance()->Initialize(this, progress);

    // 3. Scripts.
    engine::Log::Info("App: start-up stage 3: Lua host");
    // The exports and the factory are set up before the service manager initialises, which is when
    // the Lua host is expected to start.
    RegisterGameLuaExports();
    ScriptService::InstallFactory();
    co_await ServiceManager::Instance()->Initialize();
    // Unlike a missing manifest this does not stop the routine; RunMainModule reports the absent
    // host and the progress still runs to its end.
    if (!ServiceManager::Instance()->Inited()) engine::Log::Error("App: the Lua host did not start");

    // 4. Services (one frame).
    engine::Log::Info("App: start-up stage 4: services");
    ServiceStage();
    co_await engine::NextFrame{};

    // 5. The entry module, then the rest of the progress.
    engine::Log::Info("App: start-up stage 5: entry module \"{0}\"", kMainModule);
    bool firstFrame = true;
    for (;;) {
        if (firstFrame) {
            firstFrame = false;
            RunMainModule();
            // The entry module and the OnInit listeners run foreign code that may destroy this
            // object, so the handle is tested after each before a member is touched.
            if (!self) co_return;
            OnInit.Raise();
            if (!self) co_return;
        }
        // Real time, so that a script that stops the game cannot stop start-up.
        scriptProgress = std::min(1.0f, scriptProgress + engine::Time::UnscaledDeltaTime());
        SetProgress(scriptProgress, ELoadMode::LuaMain);
        if (scriptProgress >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    QualitySettingsUtility::Instance()->SetQulityLevel();
    if (showLanguageValue) LanguageManager::Init();
    startupFinished_ = true;
    engine::Log::Info("App: start-up done");
}

void App::ServiceStage() {
    // Each manager registers its event-bus handlers in its Init, which runs once, when
    // its single instance is created.
    EventManager::Instance();
    NetManager::Instance();
    AnalyticsManager::Instance();
    FBAnalytics::Instance();
    LuaCallHoskManager::Instance();
    engine::DeviceServices* services = engine::DeviceServices::Current();
    // Without device services the value is 0, so the event is sent then too. It goes out only
    // after the managers above exist and have registered their handlers.
    const int reported = services != nullptr ? services->Prefs().GetInt(GameConst::KEY_ANALYTICS_DEVICE, 0) : 0;
    if (reported != 1) {
        EventManager::Instance()->Send(EventType::Analytics_Node, EventInfo({std::any(std::string("device_active"))}));
    }
    FacebookManager::Instance();
    if (LoginPlatform* login = loginPlatform.Get()) login->SetEnabled(true);
    // Stage 5 adds to this value, so it has to start from zero.
    scriptProgress = 0.0f;
}

void App::RunMainModule() {
    std::shared_ptr<ScriptService> lua = ScriptService::Current();
    if (!lua || lua->Env() == nullptr) {
        engine::Log::Error("App: no Lua host; the entry module \"{0}\" does not run", kMainModule);
        return;
    }
    // A failing script is logged and does not end the routine, so OnInit is still raised and the
    // progress completes. LuaError is caught first for its fuller description.
    try {
        lua->Require(kMainModule);
    } catch (const engine::LuaError& e) {
        engine::Log::Error("App: the entry module \"{0}\" failed: {1}", kMainModule, e.Describe());
    } catch (const std::exception& e) {
        engine::Log::Error("App: the entry module \"{0}\" failed: {1}", kMainModule, e.what());
    }
}

}  // namespace ZanGame
