/*
 * Registers one component, ProjectorShadow, and passes the registry's result straight back.
 */
#include "presentation/shadow/ShadowSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "presentation/shadow/ProjectorShadow.h"

bool RegisterShadowComponents() { return engine::ComponentRegistry::Register<ProjectorShadow>("ProjectorShadow"); }
