#pragma once
// ProjectorShadow: a projected shadow. It sits on an object that carries a projector
// (whose material has the texture property "_ShadowTex"). On its first frame it adds an
// orthographic shadow camera to the same object, which draws the caster layers with the
// replacement shader "ProjectorShadow/ShadowCaster" (objects whose shaders carry the tag
// "ProjectShadow") into the one-channel texture "ShadowRT", and binds that texture to the
// projector's material; the projector darkens the receivers with it.
//
//     { "name": "ProjectorShadow", "components": [
//         { "type": "Projector", "properties": { "material": "Materials/Shadow.mat" } },
//         { "type": "ProjectorShadow", "properties": { "mLayerCaster": ["Character"],
//                                                       "mLayerIgnoreReceiver": ["UI"] } } ] }
//
// The space key switches between that replacement mode and a command-buffer mode whose
// buffer nothing fills (no shadow shows). When the component goes away it releases the
// texture, the command buffer, the material and the shadow camera it added. Main thread
// only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"

class ProjectorShadow : public engine::ScriptComponent {
public:
    static constexpr int kShadowTextureSize = 2048;
    static constexpr const char* kCasterShader = "ProjectorShadow/ShadowCaster";
    static constexpr const char* kShaderTag = "ProjectShadow";
    static constexpr const char* kShadowTexProperty = "_ShadowTex";

    float mProjectorSize = 23.0f;
    engine::LayerMaskField mLayerCaster;
    engine::LayerMaskField mLayerIgnoreReceiver;
    bool mUseCommandBuf = false;

    engine::Handle<engine::Projector> mProjector;
    engine::Handle<engine::Camera> mShadowCam;
    engine::Handle<engine::RenderTexture> mShadowRT;
    engine::Handle<engine::CommandBuffer> mCommandBuf;
    engine::Handle<engine::RuntimeMaterial> mReplaceMat;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ApplyMode();
};
ZAN_COMPONENT(ProjectorShadow, engine::ScriptComponent, mProjectorSize, mLayerCaster, mLayerIgnoreReceiver,
              mUseCommandBuf)
