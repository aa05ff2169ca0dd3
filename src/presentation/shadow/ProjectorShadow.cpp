/*
 * Renders caster objects into a texture from a camera on the projector's own object and lets the
 * projector cast that texture. Start builds the texture, sets up the projector and camera with
 * matching views, then calls ApplyMode, which Update calls again after each switch of mode. The
 * handles filled on the way are what OnDestroy uses to undo the set-up.
 */
#include "presentation/shadow/ProjectorShadow.h"

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/ui/Input.h"

void ProjectorShadow::Start() {
    engine::Projector* projector = GetComponent<engine::Projector>();
    engine::Material* projected = projector != nullptr ? projector->GetMaterial() : nullptr;
    // Returning here leaves the handles empty, so ApplyMode and OnDestroy find nothing to work on
    // later.
    if (projected == nullptr) {
        engine::Log::Error("ProjectorShadow '{0}': needs a projector with a material on its object", Name());
        return;
    }

    engine::RenderTextureDescriptor d(kShadowTextureSize, kShadowTextureSize, engine::RenderTextureFormat::R8, 0);
    d.antiAliasing = 1;
    engine::RenderTexture* rt = engine::RenderTexture::New(d);
    rt->SetName("ShadowRT");
    rt->SetFilter(engine::FilterMode::Bilinear);
    rt->SetWrap(engine::TextureWrapMode::Clamp);
    mShadowRT = rt;

    mProjector = projector;
    projector->SetOrthographic(true);
    // The camera below gets the same orthographic size and clip planes; if they differed, the
    // shadow would not line up with its caster.
    projector->SetOrthographicSize(mProjectorSize);
    projector->SetIgnoreLayers(mLayerIgnoreReceiver);
    projected->SetTexture(kShadowTexProperty, rt);

    engine::Camera* cam = Owner()->AddComponent<engine::Camera>();
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
    // Clearing to zero leaves 0 in each texel that no caster covers.
    cam->SetBackgroundColor(engine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(mProjectorSize);
    cam->SetDepth(0.0f);
    cam->SetNearClipPlane(projector->NearClipPlane());
    cam->SetFarClipPlane(projector->FarClipPlane());
    cam->SetTargetTexture(rt);
    mShadowCam = cam;

    ApplyMode();
}

// Can be called repeatedly: it does nothing without a shadow camera, and a missing shader is
// logged but does not stop the switch.
void ProjectorShadow::ApplyMode() {
    engine::Camera* cam = mShadowCam.Get();
    if (cam == nullptr) return;
    engine::Shader* caster = engine::Shader::Find(kCasterShader);
    if (caster == nullptr) engine::Log::Error("ProjectorShadow '{0}': no shader \"{1}\"", Name(), kCasterShader);
    if (!mUseCommandBuf) {
        cam->SetCullingMask(mLayerCaster);
        cam->SetReplacementShader(caster, kShaderTag);
        return;
    }
    // An empty mask keeps the camera from drawing scene objects itself, leaving the picture to the
    // command buffer.
    cam->SetCullingMask(0);
    // The old buffer is detached before its release so that the camera does not hold a released
    // one.
    cam->RemoveAllCommandBuffers();
    engine::CommandBuffer::Release(mCommandBuf.Get());
    engine::CommandBuffer* buffer = engine::CommandBuffer::New("ProjectorShadow");
    cam->AddCommandBuffer(engine::CameraEvent::BeforeImageEffectsOpaque, buffer);
    mCommandBuf = buffer;
    // The material is made on first use and kept across later switches.
    if (!mReplaceMat && caster != nullptr) mReplaceMat = engine::RuntimeMaterial::New(caster);
}

void ProjectorShadow::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) return;
    mUseCommandBuf = !mUseCommandBuf;
    ApplyMode();
}

// The texture goes after the camera and the projector's material have let go of it. Each handle is
// tested first, since Start may have ended early.
void ProjectorShadow::OnDestroy() {
    if (engine::Camera* cam = mShadowCam.Get()) {
        // Without its texture the camera would draw to the screen.
        cam->SetTargetTexture(nullptr);
        engine::Object::DestroyImmediate(cam);
    }
    if (engine::Projector* projector = mProjector.Get()) {
        if (engine::Material* m = projector->GetMaterial()) m->SetTexture(kShadowTexProperty, nullptr);
    }
    engine::CommandBuffer::Release(mCommandBuf.Get());
    if (engine::RenderTexture* rt = mShadowRT.Get()) engine::Object::DestroyImmediate(rt);
    if (engine::RuntimeMaterial* m = mReplaceMat.Get()) engine::Object::DestroyImmediate(m);
    mShadowCam.Reset();
    mCommandBuf.Reset();
    mShadowRT.Reset();
    mReplaceMat.Reset();
}
