#pragma once
// The post-processing chain of a camera. PPManager sits on the camera's object: before
// the camera renders it points the camera at its two targets ("rt_color", "rt_depth");
// after the render it runs the compose pass: each effect of PostProcessList switches
// its feature of the shared compose material ("PP/Compose", found through CookShaders)
// on or off and hands it textures and values, then one blit through the compose
// material writes the picture to the camera's own target (the screen when none).
//
// A second camera with a PPTransfer linked to the manager draws into the same targets
// before the compose blit, which it then asks for itself (the manager's own blit is off
// while a linked transfer is enabled).
//
//     { "type": "PPManager", "properties": { "PostProcessList": ["Cam/FX", "Cam/FX"],
//                                            "m_resolutionScale": 0.75 } }
//
// Without the compose shader (missing or unsupported) the manager switches itself off
// and the camera renders as if there were no chain. StopRender(true) pauses it: the
// camera renders straight to its own target and no effect is called. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"
#include "presentation/postprocess/PEBase.h"

class PPTransfer;

class PPManager : public engine::ScriptComponent, public engine::CameraRenderListener {
public:
    static constexpr const char* kComposeShader = "PP/Compose";

    // Scene settings.
    std::vector<engine::Handle<PEBase>> PostProcessList;
    engine::Handle<PPTransfer> ppTransfer;

    engine::Handle<engine::RenderTexture> m_rtColor;
    engine::Handle<engine::RenderTexture> m_rtDepth;
    engine::Handle<engine::Camera> m_cam;
    engine::Handle<engine::RenderTexture> m_camRt;
    std::int32_t m_targetWidth = 0;
    std::int32_t m_targetHeight = 0;
    engine::Handle<engine::Shader> m_composeShader;
    engine::Handle<engine::RuntimeMaterial> m_composeMat;
    std::vector<engine::Handle<engine::RenderTexture>> m_composeTmpRts;
    bool m_blitToCamTarget = true;
    float m_resolutionScale = 1.0f;
    bool m_bStopRender = false;

    engine::RenderTexture* rtColor() const { return m_rtColor.Get(); }
    engine::RenderTexture* rtDepth() const { return m_rtDepth.Get(); }
    engine::RenderTexture* GetScreenTexture() const { return m_rtColor.Get(); }
    float ResolutionScale() const { return m_resolutionScale; }
    // Takes effect at the next size check.
    void SetResolutionScale(float scale) { m_resolutionScale = scale; }
    std::int32_t ResolutionWidth() const { return m_targetWidth; }
    std::int32_t ResolutionHeight() const { return m_targetHeight; }

    // Links a new transfer (which turns this manager's own blit off); an earlier
    // transfer keeps its link.
    void SetPPTransfer(PPTransfer* t);
    bool IsSupport() const { return static_cast<bool>(m_composeMat); }
    // Unless paused: the colour target through the compose material to the camera's
    // target.
    void BlitToCam();
    // The first effect of the list whose class name contains `name`.
    PEBase* GetPostProcess(std::string_view name) const;
    void SetBlitToCam(bool v) { m_blitToCamTarget = v; }
    void StopRender(bool stop) { m_bStopRender = stop; }
    bool IsStopRender() const { return m_bStopRender; }

    // The manager on the main camera, or null.
    static PPManager* main();

    void OnPreRender(engine::Camera& camera) override;
    void OnPostRender(engine::Camera& camera) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The targets' size now: the camera's own target's, else the scaled screen's.
    void TargetSize(std::int32_t& width, std::int32_t& height) const;
    void CheckSize();
    void MakeTargets();
    void DestroyTargets();
    void ReleaseComposeTextures();
};

// On a second camera that draws into a manager's targets before its compose blit.
class PPTransfer : public engine::ScriptComponent, public engine::CameraRenderListener {
public:
    engine::Handle<engine::Camera> m_cam;
    engine::Handle<engine::RenderTexture> m_camRt;
    engine::Handle<PPManager> m_ppManager;

    // Stores the link; a present manager stops blitting itself.
    void SetManager(PPManager* ppManager);

    void OnPreRender(engine::Camera& camera) override;
    void OnPostRender(engine::Camera& camera) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The linked manager when it is enabled and not paused.
    PPManager* ActiveManager() const;
};
ZAN_COMPONENT(PPTransfer, engine::ScriptComponent, m_ppManager)

// Both classes are complete here, for the handle fields.
ZAN_COMPONENT(PPManager, engine::ScriptComponent, PostProcessList, ppTransfer, m_resolutionScale)
