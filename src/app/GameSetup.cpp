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
#include "presentation/widgets/ButtonClick.h"
#include "world/WorldSetup.h"

namespace ZanGame {

namespace {

constexpr const char* kShaderDeclarations = "Shaders/GameShaders";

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
    ok = engine::ComponentRegistry::Register<ComfirmTipsView>("ComfirmTipsView") && ok;
    ok = engine::ComponentRegistry::Register<UISpin>("UISpin") && ok;
    ok = RegisterWidgetComponents() && ok;
    ok = engine::ComponentRegistry::Register<AsyncSpriteLoader>("AsyncSpriteLoader") && ok;
    ok = engine::ComponentRegistry::Register<AsyncTextureLoader>("AsyncTextureLoader") && ok;
    ok = engine::ComponentRegistry::Register<EntityView>("EntityView") && ok;
    // The combat rules at their world positions.
    RegisterAttributeParts();
    RegisterEffectParts();
    RegisterStatusParts();
    // The road world: track, objects and props, particles, sound.
    ok = RegisterWorldComponents() && ok;
    RegisterWorldParts();
    return ok;
}

void RegisterGameLuaExports() {
    RegisterNetServicesExports();  // "net.connection" first, then "net.services"
    RegisterEntityLuaExports();
    RegisterWorldLuaExports();
    RegisterAppLuaExports();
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
