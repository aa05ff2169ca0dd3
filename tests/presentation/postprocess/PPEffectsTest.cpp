// The effects' own passes as the recording backend sees them (bloom levels, depth of
// field, sun shafts), their parameter bags, and the base's support checks.

#include <cmath>

#include "PostProcessTestSupport.h"
#include "engine/render/Graphics.h"

namespace {

using pptest::PostProcessTest;

// Single effects run on a camera and their recorded blits are checked for size, order, pass index
// and material values. EffectOnTarget gives the camera a render texture of known size and attaches
// one effect to its manager; after a frame, BlitsThrough returns the effect's own passes and
// ComposeBlit the final one that samples their result. Other tests skip rendering and exercise the
// parameter bags, the support checks of the base class and its border drawing. Device limits are
// simulated by installed settings, which must be in place before the object or call that is meant
// to notice them.
class PPEffectsTest : public PostProcessTest {
protected:
    // A manager on a camera with its own target of that size, holding one effect.
    template <class T>
    T* EffectOnTarget(int width, int height, PPManager** manager = nullptr) {
        engine::RenderTexture* target = engine::RenderTexture::New(width, height);
        T* effect = nullptr;
        // The callback runs before MakeManager returns and before the manager sizes its textures,
        // so the camera's target decides their size from the start. The effect pointer is filled
        // in there as well.
        PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) {
            o.GetComponent<engine::Camera>()->SetTargetTexture(target);
            effect = AddEffect<T>(o, pm);
        });
        if (manager != nullptr) *manager = m;
        return effect;
    }
    static std::string Size(const engine::TargetRecord& t) { return std::to_string(t.width) + "x" + std::to_string(t.height); }
};

TEST_F(PPEffectsTest, BloomWorksAtHalfSizeAndBelowWithLevelsFromTheHeight) {
    struct Case {
        int height;
        int levels;
        float sampleScale;
        std::vector<std::string> passes;  // "pass:source->target"
        const char* bloomSize;
    };
    // The first blit halves the target and the next halves again. At 1080 there is one more step
    // down to 240x135 and a pass 2 back up; the low targets stop after the first step. The sample
    // scale carries the fraction of log2 of the half height: log2 540 = 9.0768, log2 50 = 5.6439,
    // log2 10 = 3.3219.
    const Case cases[] = {
        {1080, 2, 1.0768f, {"0:1920x1080->960x540", "1:960x540->480x270", "1:480x270->240x135", "2:240x135->480x270"},
         "480x270"},
        {100, 1, 0.6439f, {"0:1920x100->960x50", "1:960x50->480x25"}, "480x25"},
        {20, 1, 0.3219f, {"0:1920x20->960x10", "1:960x10->480x5"}, "480x5"},
    };
    for (const Case& c : cases) {
        PPManager* m = nullptr;
        PPBloom* bloom = EffectOnTarget<PPBloom>(1920, c.height, &m);
        Frames(1);
        std::vector<std::string> passes;
        for (const auto* b : BlitsThrough("PP/Bloom")) {
            // Each blit becomes one string, so a single comparison covers pass index, sizes, order
            // and number of blits.
            passes.push_back(std::to_string(b->pass) + ":" + Size(b->source) + "->" + Size(b->target));
        }
        EXPECT_EQ(passes, c.passes) << c.height;
        const auto bloomBlits = BlitsThrough("PP/Bloom");
        ASSERT_FALSE(bloomBlits.empty());
        EXPECT_NEAR(bloomBlits[0]->material.Find("_SampleScale")->values.x, c.sampleScale, 1e-3f) << c.height;
        // The threshold of 0.8 is a gamma value and reaches the shader as linear, roughly 0.6. The
        // knee is half of that; the small addend keeps it above zero for the division in curve.z.
        const float t = engine::Mathf::GammaToLinearSpace(0.8f);
        const float knee = t * 0.5f + 0.00001f;
        const engine::Vector4 curve = bloomBlits[0]->material.Find("_Curve")->values;
        EXPECT_FLOAT_EQ(curve.x, t - knee);
        EXPECT_FLOAT_EQ(curve.z, 0.25f / knee);
        EXPECT_FLOAT_EQ(bloomBlits[0]->material.Find("_Threshold")->values.x, t);

        const auto* compose = ComposeBlit();
        ASSERT_NE(compose, nullptr);
        // Compose samples the last texture written, not the smallest one.
        EXPECT_EQ(Size(engine::TargetRecord::Of(compose->material.Find("_BloomTex")->texture.Get())), c.bloomSize);
        ASSERT_EQ(m->m_composeTmpRts.size(), 1u) << "only the bloom texture stays out of the pool";
        // The slots must be cleared when their textures go back to the pool, or the effect would
        // keep pointing at textures that another user may have taken.
        for (auto* slot : bloom->_blurBuffer1) EXPECT_EQ(slot, nullptr);
        for (auto* slot : bloom->_blurBuffer2) EXPECT_EQ(slot, nullptr);
        // Removing the camera with its manager keeps its blits out of the next case's list.
        engine::Object::DestroyImmediate(m->Owner());
    }
}

TEST_F(PPEffectsTest, DepthOfFieldRendersAtAQuarterAndFollowsItsTarget) {
    PPManager* m = nullptr;
    PPBokeh* bokeh = EffectOnTarget<PPBokeh>(1000, 600, &m);
    Frames(1);
    auto passes = BlitsThrough("PP/Bokeh");
    ASSERT_EQ(passes.size(), 3u);
    // A quarter of 1000x600 on each side.
    EXPECT_EQ(Size(passes[0]->target), "250x150");
    EXPECT_EQ(passes[0]->pass, 0);
    EXPECT_EQ(passes[1]->pass, 1);
    EXPECT_EQ(passes[2]->pass, 2);
    // Two textures are enough: pass 0 writes the first, pass 1 the second, and pass 2 reads the
    // second and writes the first again. That is why compose is later expected to sample the
    // first.
    EXPECT_TRUE(passes[2]->target.Is(passes[0]->target.texture.Get())) << "post-filter back into the first texture";
    const auto& mat = passes[0]->material;
    const float d = 10.0f;
    const float f = 0.05f;
    EXPECT_FLOAT_EQ(mat.Find("_Distance")->values.x, d);
    // With focus distance 10 and focal length 0.05 this is 0.0025 / 0.66864, about 0.00374.
    EXPECT_FLOAT_EQ(mat.Find("_LensCoeff")->values.x, f * f / ((d - f) * 1.4f * 0.024f * 2.0f));
    // The material values are based on the half size of 500x300, although the passes run at a
    // quarter. 6 / 300 = 0.02 is below the cap of 0.05 and wins; the aspect is 300 / 500 = 0.6.
    EXPECT_FLOAT_EQ(mat.Find("_MaxCoC")->values.x, std::min(0.05f, 6.0f / 300.0f));
    EXPECT_FLOAT_EQ(mat.Find("_RcpAspect")->values.x, 300.0f / 500.0f);
    EXPECT_EQ(mat.Find("_DepthTex")->texture.Get(), m->rtDepth());
    EXPECT_EQ(ComposeBlit()->material.Find("_BokehTex")->texture.Get(), passes[0]->target.texture.Get());

    // A target in focus: the distance follows it every pass.
    engine::SceneObject* focus = engine::SceneObject::Create("Focus");
    // The side offsets show that the depth along the view is taken: the straight-line distance to
    // this point would be about 8.14, not 7.5.
    focus->GetTransform()->SetPosition({3.0f, 1.0f, 7.5f});
    bokeh->SetFocusTarget(focus);
    Frames(1);
    EXPECT_FLOAT_EQ(bokeh->_FocusDistance, 7.5f);
    focus->GetTransform()->SetPosition({0.0f, 0.0f, 4.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(bokeh->_FocusDistance, 4.0f);

    // Focus at the focal length: the coefficient stays finite.
    bokeh->SetFocusTarget(nullptr);
    bokeh->_FocusDistance = f;
    Frames(1);
    EXPECT_TRUE(std::isfinite(BlitsThrough("PP/Bokeh")[0]->material.Find("_LensCoeff")->values.x));
}

TEST_F(PPEffectsTest, SunShaftsIterationsResolutionAndASunBehindTheCamera) {
    // The effect looks the sun up by its object name, so one must exist before the first frame.
    engine::SceneObject* sun = engine::SceneObject::Create("sun");
    sun->GetTransform()->SetPosition({0.0f, 0.0f, 40.0f});
    struct Case {
        int iterations;
        int kept;
        SunShaftsResolution resolution;
        const char* size;
    };
    // The iteration count is corrected in the effect's own field: 5 comes down to 2 and 0 goes up
    // to 1. Normal, Low and High stand for a half, a quarter and the whole of the 1000x600 target.
    for (const Case c : {Case{5, 2, SunShaftsResolution::Normal, "500x300"}, Case{0, 1, SunShaftsResolution::Low, "250x150"},
                         Case{2, 2, SunShaftsResolution::High, "1000x600"}}) {
        PPManager* m = nullptr;
        PPSunShafts* shafts = EffectOnTarget<PPSunShafts>(1000, 600, &m);
        shafts->_RadialBlurIterations = c.iterations;
        shafts->resolution = c.resolution;
        Frames(1);
        EXPECT_EQ(shafts->_RadialBlurIterations, c.kept);
        const auto passes = BlitsThrough("PP/SunShafts");
        // One opening pass and two blurs per iteration: 5 blits for 2 iterations, 3 for 1.
        ASSERT_EQ(passes.size(), 1u + 2u * static_cast<size_t>(c.kept)) << c.iterations;
        EXPECT_EQ(passes[0]->pass, 1);
        for (const auto* p : passes) EXPECT_EQ(Size(p->target), c.size);
        EXPECT_EQ(shafts->sun.Get(), sun) << "found by name";
        const auto& sunPos = passes[0]->material.Find("_SunPosition")->values;
        // A sun straight ahead lands in the middle of the view, and z carries its depth, 40.
        EXPECT_NEAR(sunPos.x, 0.5f, 1e-5f);
        EXPECT_NEAR(sunPos.z, 40.0f, 1e-4f);
        EXPECT_FLOAT_EQ(sunPos.w, 0.75f);
        // The second blur of the last iteration ran with the radius of step 2i + 1.
        const float r = 2.5f;
        // With 2 iterations the last step is 3, giving 3 x 6 x 2.5 / 768 = 0.0586; with 1 it is 1,
        // giving 0.0195.
        const float o = static_cast<float>(2 * (c.kept - 1) + 1) * 6.0f * r / 768.0f;
        EXPECT_FLOAT_EQ(passes.back()->material.Find("_BlurRadius4")->values.x, o);
        engine::Object::DestroyImmediate(m->Owner());
    }

    // Behind the camera: the textures are still made, the colour is zero; Add blends.
    PPSunShafts* shafts = EffectOnTarget<PPSunShafts>(1000, 600);
    shafts->screenBlendMode = ShaftsScreenBlendMode::Add;
    sun->GetTransform()->SetPosition({0.0f, 0.0f, -40.0f});
    Frames(1);
    // The effect keeps running, so its texture and keyword stay valid for compose; the zero colour
    // alone removes the light.
    EXPECT_FALSE(BlitsThrough("PP/SunShafts").empty());
    const auto& mat = ComposeBlit()->material;
    EXPECT_TRUE(mat.HasKeyword("_ENABLE_SUNSHAFTS_ADD"));
    EXPECT_FALSE(mat.HasKeyword("_ENABLE_SUNSHAFTS_SCREEN"));
    EXPECT_EQ(mat.Find("_SunColor")->values, engine::Vector4{});

    // Without a sun both keywords are off and nothing is rendered.
    engine::Object::DestroyImmediate(sun);
    Frames(1);
    // Both keywords have to be cleared when the effect drops out. Compose still runs, and a
    // keyword left on would make it sample a texture that was not rendered this frame.
    EXPECT_TRUE(BlitsThrough("PP/SunShafts").empty());
    EXPECT_FALSE(ComposeBlit()->material.HasKeyword("_ENABLE_SUNSHAFTS_ADD"));
    EXPECT_FALSE(ComposeBlit()->material.HasKeyword("_ENABLE_SUNSHAFTS_SCREEN"));
}

TEST_F(PPEffectsTest, EffectsWithoutTheirShaderOrImageEffectsSwitchThemselvesOff) {
    // The setting comes before the effect because bloom checks its shader while it is being set
    // up: it is off before any frame has run.
    pptest::InstallSettings({{"render.unsupportedShaders", "PP/Bloom"}});
    PPManager* m = nullptr;
    PPBloom* bloom = EffectOnTarget<PPBloom>(400, 200, &m);
    EXPECT_FALSE(bloom->Enabled());
    EXPECT_FALSE(bloom->isSupported);
    Frames(1);
    EXPECT_TRUE(BlitsThrough("PP/Bloom").empty());
    // The compose blit still happens without the effect, just with its keyword off.
    EXPECT_FALSE(ComposeBlit()->material.HasKeyword("_ENABLE_BLOOM"));

    pptest::InstallSettings({{"render.supportsImageEffects", "false"}});
    PPVignetting* vignette = EffectOnTarget<PPVignetting>(400, 200);
    // Vignetting does not look at image-effect support until it first runs, so it is still on
    // here.
    EXPECT_TRUE(vignette->Enabled());
    Frames(1);
    EXPECT_FALSE(vignette->Enabled()) << "switched off on its first frame";

    pptest::InstallSettings({{"render.supportsR8", "false"}});
    PPScreenBlur* blur = EffectOnTarget<PPScreenBlur>(400, 200);
    EXPECT_FALSE(blur->Enabled());
    // The blur is refused during set-up and therefore holds no texture.
    EXPECT_FALSE(blur->depthRt);
}

TEST_F(PPEffectsTest, ParametersRoundTripThroughTheirBagAndClonesShareIt) {
    PPSunShafts* shafts = EffectOnTarget<PPSunShafts>(400, 200);
    const MatParamList& params = shafts->matParams();
    // The comparison is by position, so names, types and order all count; adding a parameter to
    // the effect means adding it here.
    const MatParamList expected = {{"_SunColor", MatParamType::Type_Color},
                                   {"_SunThreshold", MatParamType::Type_Color},
                                   {"_RadialBlurIterations", MatParamType::Type_Int},
                                   {"_SunShaftBlurRadius", MatParamType::Type_Float},
                                   {"_SunShaftIntensity", MatParamType::Type_Float},
                                   {"_SunShaftMaxRadius", MatParamType::Type_Float}};
    EXPECT_EQ(params, expected);
    EXPECT_TRUE(shafts->IsManaged());

    shafts->_SunShaftIntensity = 2.0f;
    shafts->_RadialBlurIterations = 1;
    shafts->_SunThreshold = engine::Color{0.1f, 0.2f, 0.3f, 1.0f};
    // SetVarData stores the fields in the bag and LoadParams reads them back. The order matters:
    // loading first would replace the new field values with the stored ones.
    shafts->SetVarData();
    shafts->LoadParams();
    EXPECT_FLOAT_EQ(shafts->_SunShaftIntensity, 2.0f);
    EXPECT_EQ(shafts->_RadialBlurIterations, 1);
    EXPECT_FLOAT_EQ(shafts->_SunThreshold.g, 0.2f);

    PPSunShafts* other = engine::SceneObject::Create("Other")->AddComponent<PPSunShafts>();
    shafts->Clone(other);
    // Since the bag is shared, values stored through one effect are what the other gets at its
    // next load. Clone also loads the fields, as the 2.0 shows.
    EXPECT_EQ(other->varData, shafts->varData) << "the same bag, not a copy";
    EXPECT_FLOAT_EQ(other->_SunShaftIntensity, 2.0f);

    // An empty bag gives zeros and opaque black.
    PPColorAdjust* adjust = engine::SceneObject::Create("Adjust")->AddComponent<PPColorAdjust>();
    // Nothing was stored beforehand, so loading replaces the field values with the bag's defaults.
    adjust->LoadParams();
    EXPECT_EQ(adjust->_BaseColor, (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(adjust->_ColorAdjustParam, engine::Vector4{});
}

TEST(VarParamData, ReadsConvertNumbersAndGiveDefaultsForMissingOrWrongKinds) {
    VarParamData data;
    data.SetFloat("a", 2.5f);
    data.SetFloat("b", 3.5f);
    data.SetInt("n", 7);
    data.SetColor("c", engine::Color{0.1f, 0.2f, 0.3f, 0.4f});
    data.SetVector("v", engine::Vector4{1, 2, 3, 4});
    data.SetFloat("a", 2.5f);  // replaces
    // Entries are keyed by name, and the second write to a does not add one: a, b, n, c and v make
    // five.
    EXPECT_EQ(data.varMap.size(), 5u);
    // 2.5 goes down to 2 and 3.5 up to 4, so a half rounds to the even neighbour; a plain cast
    // would give 3 for the second.
    EXPECT_EQ(data.GetInt("a"), 2) << "ties to even";
    EXPECT_EQ(data.GetInt("b"), 4);
    EXPECT_FLOAT_EQ(data.GetFloat("n"), 7.0f);
    EXPECT_EQ(data.GetColor("missing"), (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(data.GetVector("missing"), engine::Vector4{});
    EXPECT_EQ(data.GetInt("missing"), 0);

    engine::LogCapture log;
    // A vector is not converted to a colour even though both have four numbers: the reader gets
    // the same default as for a missing name, plus an error in the log.
    EXPECT_EQ(data.GetColor("v"), (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(data.GetVector("c"), engine::Vector4{});
    EXPECT_FLOAT_EQ(data.GetFloat("c"), 0.0f);
    EXPECT_TRUE(log.Contains("\"v\" holds a vector, read as a colour", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"c\" holds a colour, read as a vector", engine::LogLevel::Error));
}

TEST_F(PPEffectsTest, BaseChecksAnswerFromTheDeviceAndTheShader) {
    auto* effect = engine::SceneObject::Create("Effect")->AddComponent<PEBase>();
    engine::Shader* bloom = engine::Shader::Find("PP/Bloom");
    EXPECT_TRUE(effect->CheckShader(bloom));
    EXPECT_TRUE(effect->Enabled());
    // The second argument asks for HDR textures as well, as the failing call further down shows.
    EXPECT_TRUE(effect->CheckSupport(true, true));
    EXPECT_TRUE(effect->Dx11Support());

    engine::Material* made = effect->CheckShaderAndCreateMaterial(bloom, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ShaderName(), "PP/Bloom");
    // Reusing a fitting material keeps callers that ask again from piling up new ones.
    EXPECT_EQ(effect->CheckShaderAndCreateMaterial(bloom, made), made) << "kept when it already uses the shader";
    EXPECT_EQ(effect->CreateMaterial(bloom, made), made);
    EXPECT_EQ(effect->CreateMaterial(nullptr, made), nullptr);

    // The effect already exists when the settings change, and its later answers follow them: the
    // checks ask at the time of the call.
    pptest::InstallSettings({{"render.unsupportedShaders", "PP/Bloom"}, {"render.supportsHalfFloat", "false"},
                             {"render.shaderLevel", "45"}});
    EXPECT_EQ(effect->CreateMaterial(bloom, made), nullptr);
    EXPECT_TRUE(effect->Enabled()) << "CreateMaterial does not switch the effect off";
    // Missing half-float support does not fail this check, since HDR was not asked for; it only
    // shows in the flag. The call that asks for HDR fails and switches the effect off.
    EXPECT_TRUE(effect->CheckSupport(true));
    EXPECT_FALSE(effect->supportHDRTextures);
    EXPECT_FALSE(effect->Dx11Support());
    EXPECT_FALSE(effect->CheckSupport(false, true));
    EXPECT_FALSE(effect->Enabled());
    // The failed HDR check left the effect off. It is turned on again so that the next switch-off
    // can be credited to CheckShader.
    effect->SetEnabled(true);
    EXPECT_FALSE(effect->CheckShader(bloom));
    EXPECT_FALSE(effect->isSupported);
    EXPECT_FALSE(effect->Enabled());
}

TEST_F(PPEffectsTest, DrawBorderDrawsFourEdgeQuadsPerPass) {
    engine::RenderTexture* dest = engine::RenderTexture::New(200, 100);
    auto* mat = engine::RuntimeMaterial::New(engine::Shader::Find("PP/Bloom"));  // three passes
    PEBase::DrawBorder(dest, mat);
    const auto& draws = engine::RenderRecorder::Current().Immediates();
    // One recorded draw for each pass of the material.
    ASSERT_EQ(draws.size(), 3u);
    for (size_t pass = 0; pass < draws.size(); ++pass) {
        const auto& d = draws[pass];
        EXPECT_EQ(d.pass, static_cast<int>(pass));
        EXPECT_TRUE(d.target.Is(dest));
        EXPECT_TRUE(d.orthographic);
        // Four quads of four vertices in the order left, right, bottom, top, starting at 0, 4, 8
        // and 12.
        ASSERT_EQ(d.vertices.size(), 16u);
        EXPECT_FLOAT_EQ(d.vertices[1].x, 1.0f / 200.0f) << "left edge one pixel wide";
        // The right edge begins one pixel before the end, at 1 - 0.005 = 0.995 for a width of 200;
        // the top edge likewise at 0.99 for a height of 100.
        EXPECT_FLOAT_EQ(d.vertices[4].x, 1.0f - 1.0f / 200.0f);
        EXPECT_FLOAT_EQ(d.vertices[10].y, 1.0f / 100.0f) << "bottom edge one pixel high";
        EXPECT_FLOAT_EQ(d.vertices[12].y, 1.0f - 1.0f / 100.0f);
        for (const auto& v : d.vertices) EXPECT_FLOAT_EQ(v.z, 0.1f);
    }
}

}  // namespace
