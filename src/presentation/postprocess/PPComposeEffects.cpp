// The effects that only pass values to the compose material (colour adjust, top
// gradient, vignette) and the screen blur, which switches itself off on its turn.

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "presentation/postprocess/PPEffects.h"

// ---- colour adjust ------------------------------------------------------------------

std::vector<PEParam> PPColorAdjust::Params() {
    // Each name is both the key in varData and the compose property set in OnPostProcessing, so a
    // renamed field has to change in both places.
    return {{"_BaseColor", &_BaseColor}, {"_ColorAdjustParam", &_ColorAdjustParam}};
}

// Has no shader of its own, so unlike bloom it needs no material check: the enabled flag alone
// decides whether the keyword is on.
engine::RenderTexture* PPColorAdjust::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                       engine::RenderTexture* srcDepth, bool releaseSrc,
                                                       engine::Material* composeMat,
                                                       std::vector<engine::RenderTexture*>& rts) {
    (void)cam;
    (void)srcDepth;
    (void)releaseSrc;
    (void)rts;
    if (!Enabled()) {
        composeMat->DisableKeyword("_ENABLE_COLOR_ADJUST");
        return srcClr;
    }
    // The values are sent again on every enabled pass, so a changed field shows at the next
    // render.
    composeMat->EnableKeyword("_ENABLE_COLOR_ADJUST");
    composeMat->SetColor("_BaseColor", _BaseColor);
    composeMat->SetVector("_ColorAdjustParam", _ColorAdjustParam);
    return srcClr;
}

// ---- top gradient -------------------------------------------------------------------

std::vector<PEParam> PPTopGradual::Params() {
    // The view direction is absent because it is worked out from the camera on each pass and is
    // not a stored setting.
    return {{"_GradualColor", &_GradualColor},
            {"_GradualStart", &_GradualStart},
            {"_GradualEnd", &_GradualEnd},
            {"_GradualExp", &_GradualExp}};
}

// Passes the gradient's colour and range on, together with the direction the camera looks in,
// which is the one value here that depends on the camera.
engine::RenderTexture* PPTopGradual::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                      engine::RenderTexture* srcDepth, bool releaseSrc,
                                                      engine::Material* composeMat,
                                                      std::vector<engine::RenderTexture*>& rts) {
    (void)srcDepth;
    (void)releaseSrc;
    (void)rts;
    if (!Enabled()) {
        composeMat->DisableKeyword("_ENABLE_TOPGRADUAL");
        return srcClr;
    }
    composeMat->EnableKeyword("_ENABLE_TOPGRADUAL");
    composeMat->SetColor("_GradualColor", _GradualColor);
    composeMat->SetFloat("_GradualStart", _GradualStart);
    composeMat->SetFloat("_GradualEnd", _GradualEnd);
    composeMat->SetFloat("_GradualExp", _GradualExp);
    // Starts as the local forward axis and is used as it stands when there is no camera; otherwise
    // the camera's transform turns it.
    engine::Vector3 view{0.0f, 0.0f, 1.0f};
    if (cam != nullptr) view = cam->GetTransform()->TransformVector(view);
    // The fourth component is 0 because this is a direction, not a position.
    composeMat->SetVector("_ViewDirection", engine::Vector4{view.x, view.y, view.z, 0.0f});
    return srcClr;
}

// ---- vignette -----------------------------------------------------------------------

std::vector<PEParam> PPVignetting::Params() { return {{"_VignettingParam", &_VignettingParam}}; }

// Works like the colour adjustment: the whole vector goes to the compose material untouched, and
// no temporary is made, so rts stays as it was.
engine::RenderTexture* PPVignetting::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                      engine::RenderTexture* srcDepth, bool releaseSrc,
                                                      engine::Material* composeMat,
                                                      std::vector<engine::RenderTexture*>& rts) {
    (void)cam;
    (void)srcDepth;
    (void)releaseSrc;
    (void)rts;
    if (!Enabled()) {
        composeMat->DisableKeyword("_ENABLE_VIGNETTING");
        return srcClr;
    }
    composeMat->EnableKeyword("_ENABLE_VIGNETTING");
    composeMat->SetVector("_VignettingParam", _VignettingParam);
    return srcClr;
}

// ---- screen blur --------------------------------------------------------------------

namespace {

// Side of the square texture in pixels. As a power of two it halves evenly down to 1 in eight mip
// steps.
constexpr int kBlurTextureSize = 256;

bool HasR8() { return engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::R8); }

}  // namespace

std::vector<PEParam> PPScreenBlur::Params() { return {{"_ScreenBlurParam", &_ScreenBlurParam}}; }

// Replaces the base version, so it has to call it to keep the image effect check; the effect then
// needs both that support and the R8 format.
void PPScreenBlur::Start() {
    PEEffect::Start();
    if (!HasR8()) SetEnabled(false);
}

void PPScreenBlur::OnEnable() {
    // The format is tested here too, so that no texture is requested in a format the device lacks.
    if (!HasR8()) {
        SetEnabled(false);
        return;
    }
    engine::RenderTextureDescriptor d(kBlurTextureSize, kBlurTextureSize, engine::RenderTextureFormat::R8, 0);
    // The mip settings must be in the descriptor before New, which creates the texture from it.
    d.useMipMap = true;
    d.autoGenerateMips = true;
    depthRt = engine::RenderTexture::New(d);
}

// Counterpart of OnEnable. When the format was missing no texture was made, so the handle is empty
// and there is nothing to destroy.
void PPScreenBlur::OnDisable() {
    // The texture came from New and not from GetTemporary, so it is destroyed rather than released
    // to the temporaries.
    if (engine::RenderTexture* rt = depthRt.Get()) engine::Object::DestroyImmediate(rt);
    depthRt.Reset();
}

engine::RenderTexture* PPScreenBlur::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                      engine::RenderTexture* srcDepth, bool releaseSrc,
                                                      engine::Material* composeMat,
                                                      std::vector<engine::RenderTexture*>& rts) {
    (void)cam;
    (void)srcDepth;
    (void)releaseSrc;
    (void)rts;
    // The blur never adds to the picture: on its turn it switches itself off.
    SetEnabled(false);
    // The manager calls list entries without asking whether they are enabled, so the keyword is
    // cleared on each pass, even after the effect has gone off.
    composeMat->DisableKeyword("_ENABLE_SCREENBLUR");
    return srcClr;
}
