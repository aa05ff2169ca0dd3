/*
 * Builds the bloom texture and hands it to the compose material. The bright part of the source is
 * filtered into a half-size temporary, shrunk level by level through _blurBuffer1, then enlarged
 * and combined through _blurBuffer2. Only the last result outlives the call; the source colour is
 * returned unchanged.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Numeric.h"
#include "engine/render/Graphics.h"
#include "presentation/postprocess/PPEffects.h"

std::vector<PEParam> PPBloom::Params() {
    return {{"_Threshold", &_Threshold}, {"_SoftKnee", &_SoftKnee}, {"_Radius", &_Radius}, {"_Intensity", &_Intensity}};
}

engine::RenderTexture* PPBloom::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                 engine::RenderTexture* srcDepth, bool releaseSrc,
                                                 engine::Material* composeMat,
                                                 std::vector<engine::RenderTexture*>& rts) {
    (void)cam;
    (void)srcDepth;
    (void)releaseSrc;
    engine::Material* mat = Mat();
    if (!Enabled() || mat == nullptr || srcClr == nullptr) {
        // The compose material is shared between passes, so the keyword would stay on from an
        // earlier pass if it were not cleared here.
        composeMat->DisableKeyword("_ENABLE_BLOOM");
        return srcClr;
    }
    const int w = srcClr->Width();
    const int h = srcClr->Height();

    // The whole part of logh sets the number of levels and the fraction widens the sampling. A
    // height of 1080 with _Radius 2.5 gives about 9.08 + 2.5 - 8 = 3.58: the levels clamp from 3
    // to 2 and _SampleScale is about 1.08.
    const float logh = std::log2(static_cast<float>(h / 2)) + _Radius - 8.0f;
    const float logTrunc = std::trunc(logh);
    const float threshold = engine::Mathf::GammaToLinearSpace(_Threshold);
    // The small addend keeps knee above zero when _SoftKnee is 0, since the curve divides by it.
    const float knee = threshold * _SoftKnee + 0.00001f;
    mat->SetFloat("_Threshold", threshold);
    mat->SetVector("_Curve", engine::Vector4{threshold - knee, knee * 2.0f, 0.25f / knee, 0.0f});
    mat->SetFloat("_PrefilterOffs", -0.5f);
    mat->SetFloat("_SampleScale", 0.5f + logh - logTrunc);

    engine::RenderTexture* prefiltered = engine::RenderTexture::GetTemporary(w / 2, h / 2, 0);
    engine::Graphics::Blit(srcClr, prefiltered, mat, 0);

    const int levels = std::clamp(engine::TruncToInt(logh), 1, cMaxIterations);
    engine::RenderTexture* last = prefiltered;
    for (int level = 0; level < levels; ++level) {
        _blurBuffer1[level] = engine::RenderTexture::GetTemporary(last->Width() / 2, last->Height() / 2, 0);
        engine::Graphics::Blit(last, _blurBuffer1[level], mat, 1);
        last = _blurBuffer1[level];
    }
    // With two levels this runs once, combining level 1 with level 0. With one level it is skipped
    // and last stays at _blurBuffer1[0].
    for (int level = levels - 2; level >= 0; --level) {
        engine::RenderTexture* base = _blurBuffer1[level];
        mat->SetTexture("_MainTex1", base);
        _blurBuffer2[level] = engine::RenderTexture::GetTemporary(base->Width(), base->Height(), 0);
        engine::Graphics::Blit(last, _blurBuffer2[level], mat, 2);
        last = _blurBuffer2[level];
    }
    for (int i = 0; i < cMaxIterations; ++i) {
        // The compose blit still has to read last, so it is spared here. Clearing the slots keeps
        // the next call from releasing these textures again.
        if (_blurBuffer1[i] != nullptr && _blurBuffer1[i] != last) engine::RenderTexture::ReleaseTemporary(_blurBuffer1[i]);
        if (_blurBuffer2[i] != nullptr && _blurBuffer2[i] != last) engine::RenderTexture::ReleaseTemporary(_blurBuffer2[i]);
        _blurBuffer1[i] = nullptr;
        _blurBuffer2[i] = nullptr;
    }
    engine::RenderTexture::ReleaseTemporary(prefiltered);

    composeMat->EnableKeyword("_ENABLE_BLOOM");
    composeMat->SetFloat("_BloomIntensity", _Intensity);
    composeMat->SetTexture("_BloomTex", last);
    rts.push_back(last);
    return srcClr;
}
