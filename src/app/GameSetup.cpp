#include "app/GameSetup.h"

#include <string>

#include "app/App.h"
#include "app/launcher/UpdateLauncher.h"
#include "assets/AsyncImageLoaders.h"
#include "config/LanguageTextAdapter.h"
#include "config/LanguageUiAccess.h"
#include "config/LocalizedText.h"
#include "engine/assets/Asset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "entity/CombatLinks.h"
#include "entity/EntityLuaExports.h"
#include "entity/EntityView.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/effect/EffectSetup.h"
#include "entity/status/StatusSetup.h"
#include "net/NetServicesSetup.h"
#include "net/connection/NetConnectionSetup.h"
#include "presentation/boot/BootSetup.h"
#include "presentation/dialogs/ComfirmTipsView.h"
#include "presentation/dialogs/UISpin.h"
#include "presentation/lua/LuaComponentsSetup.h"
#include "presentation/widgets/WidgetsSetup.h"
#include "presentation/hud/HudLuaExports.h"
#include "presentation/hud/HudSetup.h"
#include "presentation/material/MaterialUtility.h"
#include "presentation/lobby/LobbyLinks.h"
#include "presentation/lobby/LobbySetup.h"
#include "presentation/meshsplit/MeshSplitSetup.h"
#include "presentation/postprocess/PostProcessSetup.h"
#include "presentation/shadow/ShadowSetup.h"
#include "world/WorldSetup.h"

namespace ZanGame {

namespace {

constexpr const char* kShaderDeclarations = "Shaders/GameShaders";

// The lobby's 3D layer as the showcase and the combat host see it: the application
// object's UI3DPanel, and hiding it with its UI3DCamera while a run plays (the showcase
// camera's UI3DCamera component shows both again when it is enabled).
void InstallLobbyLinks() {
    LobbyLinks::SetUI3DPanelSource([]() -> engine::SceneObject* {
        App* app = App::Instance.Get();
        engine::Transform* panel = app != nullptr ? app->UI3DPanel.Get() : nullptr;
        return panel != nullptr ? panel->Owner() : nullptr;
    });
    CombatLinks::SetLobby3DHider([] {
        App* app = App::Instance.Get();
        if (app == nullptr) return;
        if (engine::Transform* panel = app->UI3DPanel.Get()) panel->Owner()->SetActive(false);
        if (engine::Camera* camera = app->UI3DCamera.Get()) camera->SetEnabled(false);
    });
}

}  // namespace

bool RegisterGameComponents() {
    bool ok = engine::ComponentRegistry::Register<App>("App");
    ok = RegisterLauncherComponents() && ok;
    ok = RegisterNetServicesComponents() && ok;
    ok = RegisterNetConnectionComponents() && ok;
    ok = RegisterLanguageComponents() && ok;
    ok = RegisterLocalizedTextComponent() && ok;
    InstallLanguageUiAccess();  // the localisation adapters reach the UI's Text and Image
    ok = RegisterBootComponents() && ok;
    ok = RegisterPostProcessComponents() && ok;
    ok = RegisterShadowComponents() && ok;
    ok = RegisterMeshSplitComponents() && ok;
    ok = RegisterLobbyComponents() && ok;
    InstallLobbyLinks();
    ok = engine::ComponentRegistry::Register<ComfirmTipsView>("ComfirmTipsView") && ok;
    ok = engine::ComponentRegistry::Register<UISpin>("UISpin") && ok;
    ok = engine::ComponentRegistry::Register<AsyncSpriteLoader>("AsyncSpriteLoader") && ok;
    ok = engine::ComponentRegistry::Register<AsyncTextureLoader>("AsyncTextureLoader") && ok;
    ok = engine::ComponentRegistry::Register<EntityView>("EntityView") && ok;
    ok = RegisterLuaComponents() && ok;
    ok = RegisterWidgetComponents() && ok;
    ok = RegisterHudComponents() && ok;
    // The combat rules at their world positions.
    RegisterAttributeParts();
    RegisterEffectParts();
    RegisterStatusParts();
    // The HUD's parts: HP bars and their countdown, the tint, and the HUD view binder.
    RegisterHudParts();
    RegisterMaterialParts();
    // The road world: track, objects and props, particles, sound.
    ok = RegisterWorldComponents() && ok;
    RegisterWorldParts();
    return ok;
}

void RegisterGameLuaExports() {
    RegisterNetServicesExports();  // "net.connection" first, then "net.services"
    RegisterEntityLuaExports();
    RegisterHudLuaExports();
    RegisterWorldLuaExports();
    RegisterAppLuaExports();
    RegisterLuaComponentExports();  // "presentation.lua" first, then "presentation.widgets"
    RegisterWidgetExports();
}

bool RegisterGameShaders() {
    auto* text = engine::AssetDatabase::Current().LoadBuiltin<engine::TextAsset>(kShaderDeclarations);
    if (text == nullptr) {
        engine::Log::Error("The shader declarations \"{0}\" are not in the built-in resources", kShaderDeclarations);
        return false;
    }
    std::string error;
    if (!engine::Shader::RegisterJson(text->Text(), &error)) {
        engine::Log::Error("The shader declarations \"{0}\" cannot be read: {1}", kShaderDeclarations, error);
        return false;
    }
    return true;
}

}  // namespace ZanGame
