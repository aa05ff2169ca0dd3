#pragma once
// Post-processing stand-ins: a layer component on a camera's object switches the
// stack on for that camera; volume components carry a profile of effects, each
// present or not and, when present, active or not. Nothing is processed; a camera
// render records the active effects of the enabled volumes when its object has an
// enabled layer.
//
//     auto* volume = cameraObject->GetComponent<engine::PostProcessVolume>();
//     if (volume) volume->Profile().SetActive(engine::PostProcessEffect::Bloom, true);

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class Camera;

enum class PostProcessEffect { Bloom = 0, AmbientOcclusion = 1, Vignette = 2, DepthOfField = 3 };
ZAN_ENUM(PostProcessEffect, Bloom, AmbientOcclusion, Vignette, DepthOfField)
const char* PostProcessEffectName(PostProcessEffect effect);

struct PostProcessEffectSettings {
    bool present = false;  // the profile holds this effect
    bool active = false;
};
ZAN_RECORD(PostProcessEffectSettings, present, active)

struct PostProcessProfile {
    PostProcessEffectSettings bloom;
    PostProcessEffectSettings ambientOcclusion;
    PostProcessEffectSettings vignette;
    PostProcessEffectSettings depthOfField;

    // The effect's settings when the profile holds it, else null.
    PostProcessEffectSettings* TryGetSettings(PostProcessEffect effect);
    const PostProcessEffectSettings* TryGetSettings(PostProcessEffect effect) const;
    bool HasSettings(PostProcessEffect effect) const { return TryGetSettings(effect) != nullptr; }
    // Adds the effect (inactive) when missing; returns its settings.
    PostProcessEffectSettings& AddSettings(PostProcessEffect effect);
    void RemoveSettings(PostProcessEffect effect);
    // Present and active.
    bool IsActive(PostProcessEffect effect) const;
    // False (nothing changed) when the profile does not hold the effect.
    bool SetActive(PostProcessEffect effect, bool active);
};
ZAN_RECORD(PostProcessProfile, bloom, ambientOcclusion, vignette, depthOfField)

class PostProcessLayer final : public Component {
public:
    // Layers whose volumes apply to this camera (all by default).
    LayerMask VolumeLayer() const { return volumeLayer_.value; }
    void SetVolumeLayer(LayerMask mask) { volumeLayer_ = mask; }

    // Active effects for the camera on this object: of every enabled volume on an
    // active object in the volume layers (global or not), in volume creation order,
    // each effect once. Empty when this layer is disabled.
    std::vector<PostProcessEffect> ActiveEffects() const;

private:
    friend auto ZanRecordDecl(TypeTag<PostProcessLayer>);
    LayerMaskField volumeLayer_{Layers::AllLayers};
};

ZAN_COMPONENT(PostProcessLayer, Component, (volumeLayer_, "volumeLayer"))

class PostProcessVolume final : public Component {
public:
    PostProcessVolume();
    ~PostProcessVolume() override;

    bool IsGlobal() const { return isGlobal_; }
    void SetIsGlobal(bool global) { isGlobal_ = global; }
    float Weight() const { return weight_; }
    void SetWeight(float weight) { weight_ = weight; }
    float Priority() const { return priority_; }
    void SetPriority(float priority) { priority_ = priority; }
    PostProcessProfile& Profile() { return profile_; }
    const PostProcessProfile& Profile() const { return profile_; }

private:
    friend auto ZanRecordDecl(TypeTag<PostProcessVolume>);
    bool isGlobal_ = true;
    float weight_ = 1.0f;
    float priority_ = 0.0f;
    PostProcessProfile profile_;
};

ZAN_COMPONENT(PostProcessVolume, Component, (isGlobal_, "isGlobal"), (weight_, "weight"), (priority_, "priority"),
              (profile_, "profile"))

}  // namespace engine
