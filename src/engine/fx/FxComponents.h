#pragma once
// Registers the effect and mesh components by name (templates, scenes, scripts):
// ParticleSystem, ParticleSystemRenderer, TrailRenderer, LineRenderer, SpriteRenderer,
// MeshFilter, MeshRenderer, SkinnedMeshRenderer. The program calls it once at start-up,
// so the registrations do not depend on which object files the linker keeps.

namespace engine {

void RegisterFxComponents();

}  // namespace engine
