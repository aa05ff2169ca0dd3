/*
 * Redirects a camera into a colour and a depth target and composes the final picture from them.
 * OnPreRender remembers the camera's own target in m_camRt, brings the targets to size and binds
 * them; OnPostRender restores that target, runs the effects in list order and blits. Temporaries
 * handed in by effects stay in m_composeTmpRts until the next pass, because the final blit reads
 * them. PPTransfer redirects a second camera the same way and takes over the final blit by
 * clearing m_blitToCamTarget.
 */
#include "presentation/postprocess/PPManager.h"

#include <algorithm>

#include "engine/core/Numeric.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "presentation/boot/CookShaders.h"

// ---- PPManager ----------------------------------------------------------------------

void PPManager::Awake() {
    m_cam = GetComponent<engine::Camera>();
    engine::Shader* shader = ZanGame::CookShaders::Find(kComposeShader);
    m_composeShader = shader;
    // The material is made only from a supported shader, so an empty m_composeMat is the one sign
    // of missing support that IsSupport and OnPostRender go by.
    if (shader != nullptr && shader->IsSupported()) m_composeMat = engine::RuntimeMaterial::New(shader);
    if (!m_composeMat) {
        SetEnabled(false);
        return;
    }
    if (PPTransfer* transfer = ppTransfer.Get()) transfer->SetManager(this);
}

void PPManager::TargetSize(std::int32_t& width, std::int32_t& height) const {
    engine::Camera* cam = m_cam.Get();
    // During a render the camera points at our own targets; its own target is m_camRt.
    engine::RenderTexture* own = cam != nullptr ? cam->TargetTexture() : nullptr;
    // Measured against our own targets, the size would always match itself, and a change of screen
    // size or scale would go unnoticed.
    if (own != nullptr && (own == m_rtColor.Get() || own == m_rtDepth.Get())) own = m_camRt.Get();
    if (own != nullptr) {
        width = own->Width();
        height = own->Height();
        return;
    }
    // A scale of 0.75 on a 1920 x 1080 screen gives 1440 x 810, and a scale of 0 counts as 0.1. A
    // camera with its own target has returned above, so the scale does not affect it.
    const float s = std::clamp(m_resolutionScale, 0.1f, 1.0f);
    width = engine::TruncToInt(s * static_cast<float>(engine::Screen::Width()));
    height = engine::TruncToInt(s * static_cast<float>(engine::Screen::Height()));
}

void PPManager::OnEnable() {
    TargetSize(m_targetWidth, m_targetHeight);
    // Enabling also ends a pause, so an earlier StopRender(true) does not survive switching the
    // manager off and on.
    m_bStopRender = false;
    MakeTargets();
}

void PPManager::OnDisable() {
    DestroyTargets();
    m_bStopRender = true;
}

void PPManager::OnDestroy() {
    // OnDisable may have destroyed the targets already; the handles are reset there, so a second
    // call finds nothing to destroy.
    DestroyTargets();
    if (engine::RuntimeMaterial* mat = m_composeMat.Get()) engine::Object::DestroyImmediate(mat);
    m_composeMat.Reset();
}

void PPManager::DestroyTargets() {
    if (engine::RenderTexture* c = m_rtColor.Get()) engine::Object::DestroyImmediate(c);
    if (engine::RenderTexture* d = m_rtDepth.Get()) engine::Object::DestroyImmediate(d);
    m_rtColor.Reset();
    m_rtDepth.Reset();
}

void PPManager::MakeTargets() {
    DestroyTargets();
    engine::RenderTexture* color = engine::RenderTexture::New(m_targetWidth, m_targetHeight, 0);
    color->SetName("rt_color");
    engine::RenderTexture* depth =
        engine::RenderTexture::New(m_targetWidth, m_targetHeight, 32, engine::RenderTextureFormat::Depth);
    depth->SetName("rt_depth");
    m_rtColor = color;
    m_rtDepth = depth;
}

void PPManager::CheckSize() {
    std::int32_t w = 0;
    std::int32_t h = 0;
    TargetSize(w, h);
    // An empty handle also forces a rebuild, since OnPreRender uses both targets right after this
    // check.
    if (w == m_targetWidth && h == m_targetHeight && m_rtColor && m_rtDepth) return;
    m_targetWidth = w;
    m_targetHeight = h;
    MakeTargets();
}

void PPManager::OnPreRender(engine::Camera& camera) {
    if (m_bStopRender) return;
    // Must come before CheckSize, which may read m_camRt, and before the buffers are replaced, or
    // the camera's own target would be lost.
    m_camRt = camera.TargetTexture();
    CheckSize();
    camera.SetTargetBuffers(m_rtColor->ColorBuffer(), m_rtDepth->DepthBuffer());
}

void PPManager::ReleaseComposeTextures() {
    for (const engine::Handle<engine::RenderTexture>& rt : m_composeTmpRts) {
        if (engine::RenderTexture* t = rt.Get()) engine::RenderTexture::ReleaseTemporary(t);
    }
    m_composeTmpRts.clear();
}

void PPManager::OnPostRender(engine::Camera& camera) {
    if (m_bStopRender) return;
    engine::RenderTexture* camRt = m_camRt.Get();
    // Restored before the material check, so the camera gets its own target back on either path.
    camera.SetTargetTexture(camRt);
    engine::RenderTexture* color = m_rtColor.Get();
    engine::RuntimeMaterial* compose = m_composeMat.Get();
    if (compose == nullptr) {
        if (m_blitToCamTarget) engine::Graphics::Blit(color, camRt);
        return;
    }
    // The previous pass's textures are released only now, because a transfer's BlitToCam may have
    // read them after that pass ended.
    ReleaseComposeTextures();

    engine::RenderTexture* current = color;
    std::vector<engine::RenderTexture*> handedIn;
    for (const engine::Handle<PEBase>& entry : PostProcessList) {
        PEBase* effect = entry.Get();
        if (effect == nullptr) continue;
        const bool releaseSrc = current != color;
        // If the call leaves next null, the chain carries on with the current picture.
        engine::RenderTexture* next = nullptr;
        engine::InvokeCallback(effect, "OnPostProcessing", [&] {
            next = effect->OnPostProcessing(&camera, current, m_rtDepth.Get(), releaseSrc, compose, handedIn);
        });
        if (next != nullptr) current = next;
    }
    for (engine::RenderTexture* t : handedIn) m_composeTmpRts.emplace_back(t);

    if (m_blitToCamTarget) {
        if (camRt != nullptr) camRt->DiscardContents();
        engine::Graphics::Blit(current, camRt, compose);
    }
    // Only a picture that replaced the colour target is released; m_rtColor belongs to the manager
    // and is kept for the next frame.
    if (current != color && current != nullptr) engine::RenderTexture::ReleaseTemporary(current);
}

void PPManager::BlitToCam() {
    if (m_bStopRender) return;
    engine::Camera* cam = m_cam.Get();
    engine::RenderTexture* target = cam != nullptr ? cam->TargetTexture() : nullptr;
    if (target != nullptr) target->DiscardContents();
    // Reads the colour target again, which by now also holds what the transfer's camera drew, with
    // the keywords and textures left by the last compose pass.
    engine::Graphics::Blit(m_rtColor.Get(), target, m_composeMat.Get());
}

void PPManager::SetPPTransfer(PPTransfer* t) {
    if (ppTransfer.Get() == t) return;
    ppTransfer = t;
    if (t != nullptr) t->SetManager(this);
}

// Matches part of the class name, so list order decides between several hits, and an empty name
// returns the first entry present.
PEBase* PPManager::GetPostProcess(std::string_view name) const {
    for (const engine::Handle<PEBase>& entry : PostProcessList) {
        PEBase* effect = entry.Get();
        if (effect != nullptr && effect->TypeName().find(name) != std::string::npos) return effect;
    }
    return nullptr;
}

PPManager* PPManager::main() {
    engine::Camera* cam = engine::Camera::Main();
    return cam != nullptr ? cam->GetComponent<PPManager>() : nullptr;
}

// ---- PPTransfer ---------------------------------------------------------------------

void PPTransfer::Awake() { m_cam = GetComponent<engine::Camera>(); }

void PPTransfer::SetManager(PPManager* ppManager) {
    m_ppManager = ppManager;
    if (ppManager != nullptr) ppManager->m_blitToCamTarget = false;
}

void PPTransfer::OnEnable() {
    if (PPManager* m = m_ppManager.Get()) m->m_blitToCamTarget = false;
}

void PPTransfer::OnDisable() {
    // Gives the final blit back to the manager; otherwise nothing would write its picture to the
    // camera's target.
    if (PPManager* m = m_ppManager.Get()) m->m_blitToCamTarget = true;
}

PPManager* PPTransfer::ActiveManager() const {
    PPManager* m = m_ppManager.Get();
    if (m == nullptr || !m->IsActiveAndEnabled() || m->IsStopRender()) return nullptr;
    return m;
}

void PPTransfer::OnPreRender(engine::Camera& camera) {
    PPManager* m = ActiveManager();
    // Leaves this camera on its own target while the manager is inactive or has no targets.
    if (m == nullptr || !m->rtColor() || !m->rtDepth()) return;
    m_camRt = camera.TargetTexture();
    camera.SetTargetBuffers(m->rtColor()->ColorBuffer(), m->rtDepth()->DepthBuffer());
}

// The transfer's camera has to render after the manager's, whose pass sets up the compose material
// that BlitToCam uses.
void PPTransfer::OnPostRender(engine::Camera& camera) {
    PPManager* m = ActiveManager();
    if (m == nullptr) return;
    camera.SetTargetTexture(m_camRt.Get());
    // The picture goes to the target of the manager's camera, not to this camera's.
    m->BlitToCam();
}
