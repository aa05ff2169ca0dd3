/*
 * Passes each effect and mesh component type to the reflection code's RegisterComponent template,
 * one call per type.
 */
#include "engine/fx/FxComponents.h"

#include "engine/fx/LineRenderer.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/ParticleSystemRenderer.h"
#include "engine/fx/SkinnedMeshRenderer.h"
#include "engine/fx/SpriteRenderer.h"
#include "engine/fx/TrailRenderer.h"

namespace engine {

// The calls are explicit, so a new component needs both its header included above and a line here
// before this function registers it.
void RegisterFxComponents() {
    reflect_detail::RegisterComponent<ParticleSystem>();
    reflect_detail::RegisterComponent<ParticleSystemRenderer>();
    reflect_detail::RegisterComponent<TrailRenderer>();
    reflect_detail::RegisterComponent<LineRenderer>();
    reflect_detail::RegisterComponent<SpriteRenderer>();
    reflect_detail::RegisterComponent<MeshFilter>();
    reflect_detail::RegisterComponent<MeshRenderer>();
    reflect_detail::RegisterComponent<SkinnedMeshRenderer>();
}

}  // namespace engine
