/*
 * Prepares a quarter-size blurred copy of the picture for depth of field. The focus distance,
 * either set directly or measured from a target object, is turned with the focal length and
 * aperture into lens values for the shader. Three blits then alternate between two temporaries,
 * and the survivor goes to the compose material.
 */
#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "presentation/postprocess/PPEffects.h"

namespace {

// The lens coefficient's denominator never reaches zero (focus at the focal length, or
// no aperture): it is kept at least this large.
constexpr float kMinLensDenominator = 1e-5f;

}  // namespace

std::vector<PEParam> PPBokeh::Params() {
    return {{"_FocusDistance", &_FocusDistance}, {"_FocalLength", &_FocalLength}, {"_Aperture", &_Aperture}};
}

float PPBokeh::CalculateFocusDistance(engine::SceneObject* focus, engine::Camera* cam) {
    if (focus == nullptr || cam == nullptr) return _FocusDistance;
    const engine::Transform* c = cam->GetTransform();
    // The projection on the forward axis gives depth, not straight-line distance: an object 3 to
    // the side and 4 ahead yields 4, and one behind the camera yields a negative value.
    _FocusDistance = engine::Vector3::Dot(focus->GetTransform()->Position() - c->Position(), c->Forward());
    return _FocusDistance;
}

engine::RenderTexture* PPBokeh::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                 engine::RenderTexture* srcDepth, bool releaseSrc,
                                                 engine::Material* composeMat,
                                                 std::vector<engine::RenderTexture*>& rts) {
    (void)releaseSrc;
    engine::Material* mat = Mat();
    if (!Enabled() || mat == nullptr || srcClr == nullptr) {
        composeMat->DisableKeyword("_ENABLE_BOKEH");
        return srcClr;
    }
    if (engine::SceneObject* focus = target.Get()) CalculateFocusDistance(focus, cam);

    const int w = srcClr->Width();
    const int h = srcClr->Height();
    // Raising the distance to at least the focal length keeps d - f from going negative.
    const float d = std::max(_FocusDistance, _FocalLength);
    const float f = _FocalLength;
    // With the defaults this is 9.95 * 1.4 * 0.048, about 0.669, so _LensCoeff is 0.0025 / 0.669,
    // about 0.0037.
    const float denominator = std::max((d - f) * _Aperture * 0.024f * 2.0f, kMinLensDenominator);
    const float halfW = static_cast<float>(std::max(w / 2, 1));
    const float halfH = static_cast<float>(std::max(h / 2, 1));
    // At height 1080 this gives 6 / 540, about 0.011; the 0.05 cap takes over at heights below
    // 240.
    const float maxCoC = std::min(0.05f, 6.0f / halfH);
    mat->SetFloat("_Distance", d);
    mat->SetFloat("_LensCoeff", f * f / denominator);
    mat->SetFloat("_MaxCoC", maxCoC);
    mat->SetFloat("_RcpMaxCoC", 1.0f / maxCoC);
    mat->SetFloat("_RcpAspect", halfH / halfW);
    mat->SetTexture("_DepthTex", srcDepth);

    engine::RenderTexture* a = engine::RenderTexture::GetTemporary(w / 4, h / 4, 0);
    engine::RenderTexture* b = engine::RenderTexture::GetTemporary(w / 4, h / 4, 0);
    engine::Graphics::Blit(srcClr, a, mat, 0);
    engine::Graphics::Blit(a, b, mat, 1);
    a->DiscardContents();
    engine::Graphics::Blit(b, a, mat, 2);
    // Only b is finished with here; a must last until the compose blit has read it, so it is
    // handed over through rts.
    engine::RenderTexture::ReleaseTemporary(b);

    composeMat->EnableKeyword("_ENABLE_BOKEH");
    composeMat->SetTexture("_BokehTex", a);
    rts.push_back(a);
    return srcClr;
}
