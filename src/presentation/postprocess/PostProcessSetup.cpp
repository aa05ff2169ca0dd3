/*
 * Registers the manager, the transfer component and the effects one after another and folds the
 * results into a single flag, which is true only if each registration succeeded.
 */
#include "presentation/postprocess/PostProcessSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "presentation/postprocess/PPEffects.h"
#include "presentation/postprocess/PPManager.h"

bool RegisterPostProcessComponents() {
    using engine::ComponentRegistry;
    bool ok = ComponentRegistry::Register<PPManager>("PPManager");
    // Register stands left of && so that it still runs after an earlier failure; the other way
    // round, one failure would skip the rest.
    ok = ComponentRegistry::Register<PPTransfer>("PPTransfer") && ok;
    ok = ComponentRegistry::Register<PPBloom>("PPBloom") && ok;
    ok = ComponentRegistry::Register<PPBokeh>("PPBokeh") && ok;
    ok = ComponentRegistry::Register<PPSunShafts>("PPSunShafts") && ok;
    ok = ComponentRegistry::Register<PPColorAdjust>("PPColorAdjust") && ok;
    ok = ComponentRegistry::Register<PPTopGradual>("PPTopGradual") && ok;
    ok = ComponentRegistry::Register<PPVignetting>("PPVignetting") && ok;
    ok = ComponentRegistry::Register<PPScreenBlur>("PPScreenBlur") && ok;
    return ok;
}
