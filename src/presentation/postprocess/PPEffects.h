#pragma once
// The seven post-processing effects of a PPManager's list. Bloom, depth of field and sun
// shafts render small temporaries with their own shader ("PP/Bloom", "PP/Bokeh",
// "PP/SunShafts") and hand them to the compose material; colour adjust, top gradient and
// vignette only pass their values on; the screen blur switches itself off on its turn.
// Each switches its keyword of the compose material on while enabled and off while
// disabled, on every compose pass, and returns the colour it was given.
//
// Parameters are public fields named after the compose (or effect) shader's properties
// and are scene settings:
//
//     { "type": "PPBloom", "properties": { "_Threshold": 0.9, "_Intensity": 1.2 } }
//
// Main thread only, inside the manager's after-render callback.

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector4.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"
#include "presentation/postprocess/PEBase.h"

// A parameter field of an effect, for the shared matParams / LoadParams / SetVarData.
struct PEParam {
    const char* name;
    std::variant<float*, std::int32_t*, engine::Color*, engine::Vector4*> field;
};

// The common parts of the effects: parameter copying by their PEParam list, the first
// frame's device check and, for the effects with a shader, finding it and making and
// destroying their material.
class PEEffect : public PEBase {
public:
    engine::Handle<engine::Shader> shader;
    engine::Handle<engine::Material> material;

    const MatParamList& matParams() override;
    void LoadParams() override;
    void SetVarData() override;
    bool IsManaged() override { return true; }

protected:
    virtual std::vector<PEParam> Params() { return {}; }
    // The effect's own shader, or null for a compose-only effect.
    virtual const char* ShaderName() const { return nullptr; }
    void Init() override;
    void Start() override;
    void OnDestroy() override;
    // The effect's material when it can render (a shader effect without one cannot).
    engine::Material* Mat() const { return material.Get(); }
};
ZAN_COMPONENT(PEEffect, PEBase)

class PPBloom : public PEEffect {
public:
    static constexpr int cMaxIterations = 2;
    float _Threshold = 0.8f;
    float _SoftKnee = 0.5f;
    float _Radius = 2.5f;
    float _Intensity = 0.8f;
    std::array<engine::RenderTexture*, cMaxIterations> _blurBuffer1{};
    std::array<engine::RenderTexture*, cMaxIterations> _blurBuffer2{};

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
    const char* ShaderName() const override { return "PP/Bloom"; }
};
ZAN_COMPONENT(PPBloom, PEEffect, _Threshold, _SoftKnee, _Radius, _Intensity)

class PPBokeh : public PEEffect {
public:
    float _FocusDistance = 10.0f;
    float _FocalLength = 0.05f;
    float _Aperture = 1.4f;
    // The object kept in focus, or none.
    engine::Handle<engine::SceneObject> target;

    void SetFocusTarget(engine::SceneObject* focus) { target = focus; }
    // The focus's distance in front of the camera along its forward; stored in
    // _FocusDistance.
    float CalculateFocusDistance(engine::SceneObject* focus, engine::Camera* cam);

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
    const char* ShaderName() const override { return "PP/Bokeh"; }
};
ZAN_COMPONENT(PPBokeh, PEEffect, _FocusDistance, _FocalLength, _Aperture, target)

enum class SunShaftsResolution : std::int32_t { Low = 0, Normal = 1, High = 2 };
ZAN_ENUM(SunShaftsResolution, Low, Normal, High)
enum class ShaftsScreenBlendMode : std::int32_t { Screen = 0, Add = 1 };
ZAN_ENUM(ShaftsScreenBlendMode, Screen, Add)

class PPSunShafts : public PEEffect {
public:
    engine::Color _SunColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color _SunThreshold{0.87f, 0.74f, 0.65f, 1.0f};
    std::int32_t _RadialBlurIterations = 2;
    float _SunShaftBlurRadius = 2.5f;
    float _SunShaftIntensity = 1.15f;
    float _SunShaftMaxRadius = 0.75f;
    // The sun; looked up by the name "sun" while unset.
    engine::Handle<engine::SceneObject> sun;
    SunShaftsResolution resolution = SunShaftsResolution::Low;
    ShaftsScreenBlendMode screenBlendMode = ShaftsScreenBlendMode::Screen;

    void LoadParams() override;
    // The device check with depth textures; then whether the effect is supported.
    bool CheckResources();

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
    const char* ShaderName() const override { return "PP/SunShafts"; }

private:
    void FindSun();
};
ZAN_COMPONENT(PPSunShafts, PEEffect, _SunColor, _SunThreshold, _RadialBlurIterations, _SunShaftBlurRadius,
              _SunShaftIntensity, _SunShaftMaxRadius, sun, resolution, screenBlendMode)

class PPColorAdjust : public PEEffect {
public:
    engine::Color _BaseColor{1.0f, 1.0f, 1.0f, 1.0f};
    // x brightness, y contrast, z saturation.
    engine::Vector4 _ColorAdjustParam{1.0f, 0.0f, 1.0f, 1.0f};

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
};
ZAN_COMPONENT(PPColorAdjust, PEEffect, _BaseColor, _ColorAdjustParam)

class PPTopGradual : public PEEffect {
public:
    engine::Color _GradualColor{0.0f, 55.0f / 255.0f, 1.0f, 1.0f};
    float _GradualStart = 1.0f;
    float _GradualEnd = 0.0f;
    float _GradualExp = 3.0f;

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
};
ZAN_COMPONENT(PPTopGradual, PEEffect, _GradualColor, _GradualStart, _GradualEnd, _GradualExp)

class PPVignetting : public PEEffect {
public:
    // x strength, y blur amount.
    engine::Vector4 _VignettingParam{3.0f, 0.2f, 1.0f, 1.0f};

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
};
ZAN_COMPONENT(PPVignetting, PEEffect, _VignettingParam)

// Switches itself off on its turn in a compose pass, so it never adds to the picture.
class PPScreenBlur : public PEEffect {
public:
    // x rate of change, y blur amount.
    engine::Vector4 _ScreenBlurParam{0.1f, 2.0f, 1.0f, 1.0f};
    // 256 x 256, one 8-bit channel, mip maps; exists while the effect is enabled.
    engine::Handle<engine::RenderTexture> depthRt;

    engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                            engine::RenderTexture* srcDepth, bool releaseSrc,
                                            engine::Material* composeMat,
                                            std::vector<engine::RenderTexture*>& rts) override;

protected:
    std::vector<PEParam> Params() override;
    const char* ShaderName() const override { return "PP/ScreenBlur"; }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
ZAN_COMPONENT(PPScreenBlur, PEEffect, _ScreenBlurParam)
