/*
 * Adds each new projector to RenderState's list, keeps its material through a handle, and answers
 * Contains from a ViewVolume built afresh, so changed settings count at once.
 */
#include "engine/render/Projector.h"

#include "engine/assets/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/ViewVolume.h"

namespace engine {

Projector::Projector() { RenderState::Get().projectors.emplace_back(this); }
Projector::~Projector() = default;

Material* Projector::GetMaterial() const { return material_.Get(); }
void Projector::SetMaterial(Material* material) { material_ = Handle<Material>(material); }

bool Projector::Contains(Vector3 world) const { return ViewVolume::Of(*this).Contains(world); }

}  // namespace engine
