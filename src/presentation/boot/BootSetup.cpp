/*
 * Registers three boot components by name and returns true only if each registration succeeds.
 */
#include "presentation/boot/BootSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "presentation/boot/CookShaders.h"
#include "presentation/boot/LoadingProgress.h"
#include "presentation/boot/StartupView.h"

namespace ZanGame {

bool RegisterBootComponents() {
    bool ok = engine::ComponentRegistry::Register<StartupView>("StartupView");
    // Register stands left of && so that it runs even after an earlier failure.
    ok = engine::ComponentRegistry::Register<LoadingProgress>("LoadingProgress") && ok;
    ok = engine::ComponentRegistry::Register<CookShaders>("CookShaders") && ok;
    return ok;
}

}  // namespace ZanGame
