// The sample content's combat screen end to end: the runner's input script feeds timed
// pointer events into the engine's event system, the screen opened by its Lua module at
// "NormalLayer/CombatView" catches them on its full-screen raycast target, its SceneDrag
// relays them to a recording stand-in of the native HUD (which binds to the relay as the
// HUD does), the screen asks the HUD to slow the time once the fingers have been lifted
// for its delay, and the combat proxy hands it the settlement. Fast-combat mode is the
// second configuration: no screen opens and the HUD's own touch surface gets the input.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "base/Singleton.h"
#include "config/ITextAssetSource.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/lua/LuaVm.h"
#include "engine/render/Screen.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/RectTransform.h"
#include "entity/EntityLuaExports.h"
#include "entity/ICombatProxy.h"
#include "entity/SettlementData.h"
#include "presentation/drag/SceneDrag.h"
#include "presentation/lua/LuaBehaviour.h"
#include "presentation/lua/LuaComponentsSetup.h"
#include "presentation/widgets/WidgetsSetup.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/EventRecords.h"

namespace {

namespace fs = std::filesystem;
using engine::PointerEventData;
using engine::SceneObject;

// Stands in for the native combat HUD: it takes press, drag and release from the Lua
// screen's relay at "NormalLayer/CombatView" below the UI canvas (looked up every frame
// until found, then bound once), or in fast-combat mode from the relay on its own
// full-screen "sceneDown"; and it hears the screen's delayed release.
class RecordingHud : public engine::ScriptComponent {
public:
    static inline engine::Handle<RecordingHud> Instance;

    bool fast = false;
    engine::Handle<SceneObject> uiCanvas;
    std::vector<std::string> heard;

    void Awake() override {
        Instance = this;
        if (!fast) return;
        SceneObject* down = SceneObject::Create("sceneDown", Owner());
        auto* rect = down->AddComponent<engine::RectTransform>();
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
        down->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
        Bind(down->AddComponent<ZanGame::SceneDrag>());
    }
    void Update() override {
        if (fast || bound_ || !uiCanvas) return;
        SceneObject* screen = uiCanvas->Find("NormalLayer/CombatView");
        if (screen == nullptr) return;
        if (auto* relay = screen->GetComponent<ZanGame::SceneDrag>()) Bind(relay);
    }
    void OnDelayPointerUp() { heard.push_back("delayed up"); }

private:
    void Bind(ZanGame::SceneDrag* relay) {
        bound_ = true;
        relay->pointerDown.Add({this, &RecordingHud::Down});
        relay->pointerDrag.Add({this, &RecordingHud::Drag});
        relay->pointerUp.Add({this, &RecordingHud::Up});
    }
    void Down(PointerEventData& e) { heard.push_back("down " + std::to_string(e.pointerId)); }
    void Drag(PointerEventData& e) {
        heard.push_back("drag " + std::to_string(e.pointerId) + " (" + std::to_string(int(e.delta.x)) + "," +
                        std::to_string(int(e.delta.y)) + ")");
    }
    void Up(PointerEventData& e) { heard.push_back("up " + std::to_string(e.pointerId)); }
    bool bound_ = false;
};

class Host : public engine::ScriptComponent {};

// The runner's input file: a drag of finger 0, then two fingers where the first lift
// must not slow the time and the second must (after the screen's delay).
constexpr const char* kInput = R"(
# time  kind  x    y    finger
0.10    down  640  360  0
0.15    move  700  360  0
0.20    move  700  300  0
0.25    up    700  300  0
0.30    down  200  200  0
0.32    down  900  500  1
0.35    up    200  200  0
0.70    up    900  500  1
)";

class CombatScreenTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const fs::path scratch = fs::path(ZAN_BINARY_DIR) / "test-scratch" / "presentation" /
                                 (std::string("combat-screen-") + (GetParam() ? "fast" : "normal"));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const std::string packaged = std::string(ZAN_BINARY_DIR) + "/packaged";

        engine::Engine::Reset();
        engine::DeviceSettings settings;
        settings.Set("paths.content", packaged);
        settings.Set("paths.data", (scratch / "data").string());
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterLuaComponents();
        ZanGame::RegisterWidgetComponents();
        engine::ComponentRegistry::Register<RecordingHud>("RecordingHud");
        ASSERT_TRUE(engine::LoadProjectSettings(packaged));
        engine::Screen::SetResolution(1280, 720, true);

        SceneObject* app = SceneObject::Create("App");
        SceneObject::DontDestroyOnLoad(app);
        auto* host = app->AddComponent<Host>();
        ZanGame::AssetHost::Install(host);
        engine::RoutineHandle loading = host->StartRoutine(ZanGame::ResourceManager::Instance()->Initialize(
            ZanGame::ResourceManager::AssetMode::AssetBundle, nullptr));
        for (int i = 0; i < 200 && loading.IsRunning(); ++i) engine::Engine::Current().Frame();
        ASSERT_FALSE(ZanGame::ResourceManager::Instance()->ManifestFailed());

        // The UI canvas of the sample scene: a NormalLayer under it.
        ui = SceneObject::Create("UI", app);
        ui->AddComponent<engine::Canvas>();
        auto* layer = SceneObject::Create("NormalLayer", ui)->AddComponent<engine::RectTransform>();
        layer->SetAnchors({0, 0}, {1, 1});
        layer->SetSizeDelta({0, 0});

        // The native HUD (a canvas of its own above the UI).
        SceneObject* hudObject = SceneObject::Create("CombatUIView");
        hudObject->SetActive(false);
        hudObject->AddComponent<engine::Canvas>()->SetSortingOrder(10);
        hud = hudObject->AddComponent<RecordingHud>();
        hud->fast = GetParam();
        hud->uiCanvas = ui;
        hudObject->SetActive(true);

        // The Lua host with the sample scripts, the game's exports and the HUD's members.
        scripts = std::make_shared<ZanGame::FolderTextAssetSource>(std::string(ZAN_SOURCE_DIR) +
                                                                   "/content/Assets/BundleResources");
        engine::LuaVm::Options options;
        options.scripts = [this](const std::string& path) { return scripts->LoadText(path); };
        vm = std::make_unique<engine::LuaVm>(std::move(options));
        ZanGame::RegisterEntityLuaExports();
        ZanGame::RegisterLuaComponentExports();
        ZanGame::RegisterWidgetExports();
        ZanGame::LuaExports::Add("test.hud", [](engine::LuaVm& v) {
            ASSERT_TRUE(v.Class<RecordingHud>("CombatView")
                            .Base<engine::Component>()
                            .Singleton([] { return RecordingHud::Instance.Get(); })
                            .Method("OnDelayPointerUp", &RecordingHud::OnDelayPointerUp)
                            .Commit());
        });
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(*vm));
        ZanGame::LuaBehaviour::SetVmSource([this] { return vm.get(); });
        // The application object as the scripts see it: its fast-combat flag and UI canvas.
        vm->Global().Set(engine::LuaValue("uiTransform"), ui->GetTransform());
        Lua(std::string("App = { Instance = { FastCombat = ") + (GetParam() ? "true" : "false") +
            ", UICanvas = uiTransform } }");
    }
    void TearDown() override {
        ZanGame::LuaBehaviour::SetVmSource(nullptr);
        ZanGame::LuaExports::Remove("test.hud");
        if (vm) {
            ZanGame::LuaExports::ReleaseAll(*vm);
            vm->Shutdown();
        }
        vm.reset();
        engine::InputScriptPlayer::Stop();
        ZanGame::Singletons::DestroyAll();
        ZanGame::AssetHost::Install(nullptr);
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
        RecordingHud::Instance = nullptr;
    }

    engine::LuaValue Lua(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame();
    }

    std::shared_ptr<ZanGame::FolderTextAssetSource> scripts;
    std::unique_ptr<engine::LuaVm> vm;
    SceneObject* ui = nullptr;
    RecordingHud* hud = nullptr;
    engine::LogCapture log;
};

TEST_P(CombatScreenTest, InputFromTheRunnersScriptReachesTheHudThroughTheScreen) {
    const bool fast = GetParam();
    Lua("screen = require('Client/Combat/CombatScreen').Open()");
    SceneObject* screen = ui->Find("NormalLayer/CombatView");
    if (fast) {
        EXPECT_TRUE(Lua("return screen == nil").AsBool());
        EXPECT_EQ(screen, nullptr);
    } else {
        ASSERT_NE(screen, nullptr) << "the template opened at NormalLayer/CombatView";
        EXPECT_TRUE(Lua("return screen.sceneObject.name == 'CombatView'").AsBool());
        EXPECT_NE(screen->GetComponent<ZanGame::SceneDrag>(), nullptr);
        EXPECT_TRUE(screen->GetComponent<engine::Image>()->RaycastTarget());
    }
    Frames(1);  // the HUD binds the relay

    std::string error;
    std::optional<engine::InputScript> input = engine::InputScript::Parse(kInput, &error);
    ASSERT_TRUE(input) << error;
    engine::InputScriptPlayer::Start(std::move(*input));
    Frames(42);  // 0.7 s: every event played
    EXPECT_EQ(engine::InputScriptPlayer::RemainingCount(), 0);

    const std::vector<std::string> pointers = {"down 0", "drag 0 (60,0)", "drag 0 (0,-60)", "up 0",
                                               "down 0", "down 1",        "up 0",           "up 1"};
    EXPECT_EQ(hud->heard, pointers) << "the lifts before the last finger's never slow the time";
    Frames(18);  // 0.3 s more: past the screen's delay
    std::vector<std::string> expected = pointers;
    if (!fast) expected.push_back("delayed up");
    EXPECT_EQ(hud->heard, expected);
    if (!fast) {
        EXPECT_EQ(Lua("return screen.downs").AsInteger(), 3);
        EXPECT_EQ(Lua("return screen.drags").AsInteger(), 2);
        EXPECT_EQ(Lua("return screen.ups").AsInteger(), 3);
        EXPECT_EQ(Lua("return screen.pauses").AsInteger(), 1);
    }

    // Game over: the HUD hands the settlement to the combat proxy, which shows it on the
    // open screen.
    std::shared_ptr<ZanGame::ICombatProxy> proxy =
        engine::LuaCast<ZanGame::ICombatProxy>(vm->GetInPath("CombatDataProxy.instance"));
    ASSERT_TRUE(proxy);
    auto result = std::make_shared<ZanGame::SettlementData>();
    result->code = 1;
    result->result = ZanGame::EGameResult::Win;
    result->goldCount = 12;
    result->monsterDeadCount = 3;
    proxy->onSettlementResult(result);
    EXPECT_EQ(Lua("return CombatDataProxy.instance.settlement.goldCount").AsInteger(), 12);
    if (fast) {
        EXPECT_TRUE(Lua("return CombatDataProxy.instance.screen == nil").AsBool());
    } else {
        EXPECT_EQ(Lua("return screen.settlement.result").AsInteger(), static_cast<int>(ZanGame::EGameResult::Win));
        EXPECT_EQ(Lua("return screen.settlement.monsterDeadCount").AsInteger(), 3);
        EXPECT_TRUE(log.Contains("CombatScreen: settlement result 2, gold 12, monsters killed 3"));
        Lua("CombatScreen.Close()");
        Frames(1);
        EXPECT_EQ(ui->Find("NormalLayer/CombatView"), nullptr);
        EXPECT_TRUE(Lua("return CombatScreen.current == nil and CombatDataProxy.instance.screen == nil").AsBool());
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, CombatScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "Normal"; });

// The sample scene's UI canvas holds the layer the combat screen opens in.
TEST(SampleScene, TheUiCanvasHasANormalLayer) {
    std::ifstream in(std::string(ZAN_SOURCE_DIR) + "/content/Scenes/App.scene");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document scene;
    scene.Parse(text.str().c_str());
    ASSERT_FALSE(scene.HasParseError());
    auto child = [](const rapidjson::Value& node, const char* name) -> const rapidjson::Value* {
        if (!node.HasMember("children")) return nullptr;
        for (const auto& c : node["children"].GetArray()) {
            if (std::string(c["name"].GetString()) == name) return &c;
        }
        return nullptr;
    };
    const rapidjson::Value* app = nullptr;
    for (const auto& root : scene["roots"].GetArray()) {
        if (std::string(root["name"].GetString()) == "App") app = &root;
    }
    ASSERT_NE(app, nullptr);
    const rapidjson::Value* ui = child(*app, "UI");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(std::string((*ui)["components"][0]["type"].GetString()), "Canvas");
    const rapidjson::Value* layer = child(*ui, "NormalLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(std::string((*layer)["components"][0]["type"].GetString()), "RectTransform");
}

}  // namespace
