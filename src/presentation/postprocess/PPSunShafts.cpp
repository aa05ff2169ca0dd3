/*
 * Draws the sun's light shafts into a smaller texture and leaves mixing them into the picture to
 * the caller's compose material. OnPostProcessing projects the sun into the viewport, runs pass 1
 * of its own material on the source colour, then blurs that result with pairs of pass 0 blits. The
 * outcome travels through composeMat's keywords, colour and texture and through rts, while srcClr
 * is returned as it came on both paths. The sun object is looked up when parameters load and again
 * on enabled frames while it is still missing.
 */
#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "presentation/postprocess/PPEffects.h"

namespace {

constexpr const char* kKeywordScreen = "_ENABLE_SUNSHAFTS_SCREEN";
constexpr const char* kKeywordAdd = "_ENABLE_SUNSHAFTS_ADD";

engine::Vector4 AsVector(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

// A 1920 x 1080 source gives shaft textures of 1920 x 1080 at High, 960 x 540 at Normal and 480 x
// 270 otherwise.
int Divisor(SunShaftsResolution resolution) {
    switch (resolution) {
        case SunShaftsResolution::High: return 1;
        case SunShaftsResolution::Normal: return 2;
        default: return 4;
    }
}

}  // namespace

// The entries point at the members themselves, so the list must not be used after this effect is
// gone.
std::vector<PEParam> PPSunShafts::Params() {
    return {{"_SunColor", &_SunColor},
            {"_SunThreshold", &_SunThreshold},
            {"_RadialBlurIterations", &_RadialBlurIterations},
            {"_SunShaftBlurRadius", &_SunShaftBlurRadius},
            {"_SunShaftIntensity", &_SunShaftIntensity},
            {"_SunShaftMaxRadius", &_SunShaftMaxRadius}};
}

void PPSunShafts::FindSun() {
    // The search by name runs only while the handle is empty, which keeps the call in each enabled
    // frame cheap once a sun is found.
    if (!sun) sun = engine::SceneObject::FindByName("sun");
}

void PPSunShafts::LoadParams() {
    PEEffect::LoadParams();
    FindSun();
}

bool PPSunShafts::CheckResources() {
    CheckSupport(true);
    return isSupported;
}

engine::RenderTexture* PPSunShafts::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                     engine::RenderTexture* srcDepth, bool releaseSrc,
                                                     engine::Material* composeMat,
                                                     std::vector<engine::RenderTexture*>& rts) {
    (void)releaseSrc;
    engine::Material* mat = Mat();
    if (Enabled()) FindSun();
    engine::SceneObject* sunObject = sun.Get();
    // composeMat must be valid even when the effect is off: both keywords are cleared here so that
    // shafts from an earlier frame do not stay switched on.
    if (!Enabled() || mat == nullptr || srcClr == nullptr || cam == nullptr || sunObject == nullptr) {
        composeMat->DisableKeyword(kKeywordScreen);
        composeMat->DisableKeyword(kKeywordAdd);
        return srcClr;
    }

    const engine::Vector3 v = cam->WorldToViewportPoint(sunObject->GetTransform()->Position());
    const int divisor = Divisor(resolution);
    const int rtW = srcClr->Width() / divisor;
    const int rtH = srcClr->Height() / divisor;
    const float r = _SunShaftBlurRadius;
    const engine::Vector4 sunPosition{v.x, v.y, v.z, _SunShaftMaxRadius};

    engine::RenderTexture* m = engine::RenderTexture::GetTemporary(rtW, rtH, 0);
    mat->SetVector("_BlurRadius4", engine::Vector4{r, r, 0.0f, 0.0f});
    mat->SetVector("_SunPosition", sunPosition);
    mat->SetVector("_SunThreshold", AsVector(_SunThreshold));
    mat->SetTexture("_DepthTex", srcDepth);
    engine::Graphics::Blit(srcClr, m, mat, 1);

    // The offset grows from blit to blit. With r = 3 and two iterations the four blits use 3/768,
    // 18/768, 36/768 and 54/768.
    mat->SetVector("_BlurRadius4", engine::Vector4{r / 768.0f, r / 768.0f, 0.0f, 0.0f});
    mat->SetVector("_SunPosition", sunPosition);

    // The clamped value is written back to the field, so a setting of 5 reads as 2 afterwards.
    _RadialBlurIterations = std::clamp(_RadialBlurIterations, 1, 2);
    for (int i = 0; i < _RadialBlurIterations; ++i) {
        engine::RenderTexture* t = engine::RenderTexture::GetTemporary(rtW, rtH, 0);
        engine::Graphics::Blit(m, t, mat, 0);
        // m and t swap roles, and each is released only after the blit that reads it, so at most
        // two temporaries are held at once.
        engine::RenderTexture::ReleaseTemporary(m);
        float o = static_cast<float>(i * 2 + 1) * 6.0f * r / 768.0f;
        mat->SetVector("_BlurRadius4", engine::Vector4{o, o, 0.0f, 0.0f});
        m = engine::RenderTexture::GetTemporary(rtW, rtH, 0);
        engine::Graphics::Blit(t, m, mat, 0);
        engine::RenderTexture::ReleaseTemporary(t);
        o = static_cast<float>(i * 2 + 2) * 6.0f * r / 768.0f;
        mat->SetVector("_BlurRadius4", engine::Vector4{o, o, 0.0f, 0.0f});
    }

    if (screenBlendMode == ShaftsScreenBlendMode::Add) {
        composeMat->EnableKeyword(kKeywordAdd);
        composeMat->DisableKeyword(kKeywordScreen);
    } else {
        composeMat->EnableKeyword(kKeywordScreen);
        composeMat->DisableKeyword(kKeywordAdd);
    }
    const engine::Color tint = _SunColor * _SunShaftIntensity;
    // A negative z means the sun is behind the camera; the zero colour then takes the shafts' tint
    // away while the keyword stays on.
    composeMat->SetVector("_SunColor", v.z >= 0.0f ? AsVector(tint) : engine::Vector4{});
    composeMat->SetTexture("_SunShaftsTex", m);
    // m is still needed by the later compose step, so it is handed over in rts instead of being
    // released here.
    rts.push_back(m);
    return srcClr;
}
