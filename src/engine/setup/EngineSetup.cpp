/*
 * Registers the engine's component types and passes the project settings on to the areas that use
 * them. LoadProjectSettings reads the file and then calls ApplyProjectSettingsToAreas, which can
 * also be called alone to push the current settings again.
 */
#include "engine/setup/EngineSetup.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Log.h"
#include "engine/device/Paths.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterAllEngineComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterFxComponents();
    RegisterAudioComponents();
    reflect_detail::RegisterComponent<Animator>();
    reflect_detail::RegisterComponent<Animation>();
}

// Reads no file: the values come from ProjectSettings::Current(), so settings have to be loaded
// beforehand for the areas to receive them.
void ApplyProjectSettingsToAreas() {
    const ProjectSettingsData& settings = ProjectSettings::Current();
    ProjectSettings::ApplyToEngine();
    PhysicsSettings::SetGravity(settings.gravity);
    PhysicsSettings::SetCollisionMatrix(settings.collides);
    Quality::ReloadFromProjectSettings();
    Screen::SetResolution(settings.screen.width, settings.screen.height, settings.screen.fullScreen);
}

bool LoadProjectSettings(const std::string& packagedFolder) {
    std::string path = Paths::Join(packagedFolder, "ProjectSettings.json");
    std::string error;
    // On failure the function returns before the apply step, so physics, quality and screen are
    // not touched.
    if (!ProjectSettings::Load(path, &error)) {
        Log::Error("Project settings not loaded from {0}: {1}", path, error);
        return false;
    }
    ApplyProjectSettingsToAreas();
    return true;
}

}  // namespace engine
