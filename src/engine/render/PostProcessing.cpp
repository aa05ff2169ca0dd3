/*
 * Stores per-effect flags in a profile and works out which effects apply to a camera's layer
 * component. The profile methods reach their effect through Slot, so presence and activity are
 * handled in one place. Volumes add themselves to RenderState's list on construction, and
 * PostProcessLayer::ActiveEffects walks that list to gather effects.
 */
#include "engine/render/PostProcessing.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/RenderState.h"

namespace engine {

const char* PostProcessEffectName(PostProcessEffect effect) {
    switch (effect) {
        case PostProcessEffect::Bloom: return "Bloom";
        case PostProcessEffect::AmbientOcclusion: return "AmbientOcclusion";
        case PostProcessEffect::Vignette: return "Vignette";
        case PostProcessEffect::DepthOfField: return "DepthOfField";
    }
    return "Unknown";
}

namespace {

PostProcessEffectSettings& Slot(PostProcessProfile& p, PostProcessEffect effect) {
    switch (effect) {
        case PostProcessEffect::Bloom: return p.bloom;
        case PostProcessEffect::AmbientOcclusion: return p.ambientOcclusion;
        case PostProcessEffect::Vignette: return p.vignette;
        case PostProcessEffect::DepthOfField: return p.depthOfField;
    }
    // Keeps the return a valid reference for a value outside the enum; a new effect needs its own
    // case above, or it would share bloom's slot.
    return p.bloom;
}

// Sets the order in which effects of one volume are reported.
constexpr PostProcessEffect kEffects[] = {PostProcessEffect::Bloom, PostProcessEffect::AmbientOcclusion,
                                          PostProcessEffect::Vignette, PostProcessEffect::DepthOfField};

}  // namespace

PostProcessEffectSettings* PostProcessProfile::TryGetSettings(PostProcessEffect effect) {
    PostProcessEffectSettings& s = Slot(*this, effect);
    return s.present ? &s : nullptr;
}

const PostProcessEffectSettings* PostProcessProfile::TryGetSettings(PostProcessEffect effect) const {
    // The cast is sound because the non-const overload only reads the flags and writes nothing.
    return const_cast<PostProcessProfile*>(this)->TryGetSettings(effect);
}

PostProcessEffectSettings& PostProcessProfile::AddSettings(PostProcessEffect effect) {
    PostProcessEffectSettings& s = Slot(*this, effect);
    // Settings already present are left alone, so adding an effect twice does not switch it off.
    if (!s.present) s = PostProcessEffectSettings{true, false};
    return s;
}

void PostProcessProfile::RemoveSettings(PostProcessEffect effect) { Slot(*this, effect) = PostProcessEffectSettings{}; }

bool PostProcessProfile::IsActive(PostProcessEffect effect) const {
    const PostProcessEffectSettings* s = TryGetSettings(effect);
    return s && s->active;
}

bool PostProcessProfile::SetActive(PostProcessEffect effect, bool active) {
    PostProcessEffectSettings* s = TryGetSettings(effect);
    if (!s) return false;
    s->active = active;
    return true;
}

std::vector<PostProcessEffect> PostProcessLayer::ActiveEffects() const {
    std::vector<PostProcessEffect> out;
    if (!IsActiveAndEnabled()) return out;
    RenderState* state = RenderState::Find();
    if (!state) return out;
    for (const Handle<PostProcessVolume>& h : state->volumes) {
        const PostProcessVolume* v = h.Get();
        // A destroyed volume can leave an empty handle in the list, since its destructor does not
        // remove it. Weight is only a gate here: 0.2 counts the same as 1, and 0 excludes the
        // volume.
        if (!v || !v->IsActiveAndEnabled() || v->Weight() <= 0.0f) continue;
        if (!Layers::Includes(VolumeLayer(), v->Owner()->Layer())) continue;
        for (PostProcessEffect e : kEffects) {
            // If the first volume has Vignette active and the second has Bloom and Vignette, the
            // result is Vignette, Bloom.
            if (v->Profile().IsActive(e) && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
        }
    }
    return out;
}

PostProcessVolume::PostProcessVolume() { RenderState::Get().volumes.emplace_back(this); }
PostProcessVolume::~PostProcessVolume() = default;

}  // namespace engine
