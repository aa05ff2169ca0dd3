// Shaders, projectors, quality presets, the screen, capabilities and immediate-mode
// drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/assets/Material.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Projector.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

namespace {

using engine::Rect;
using engine::Shader;

class DeviceStateTest : public rendertest::RenderTest {
protected:
    // Project settings are global and one of the tests loads its own text into them, so they are
    // reset before the base fixture tears down and later tests start from the defaults.
    void TearDown() override {
        engine::ProjectSettings::Reset();
        rendertest::RenderTest::TearDown();
    }
};

TEST_F(DeviceStateTest, ShadersAreFoundByNameWithTheirDeclarations) {
    std::string error;
    // Two of the four entries are bad: one has a property of type matrix, the other has no name.
    // The call still succeeds and registers the good ones, so a bad entry costs only itself.
    ASSERT_TRUE(Shader::RegisterJson(R"([
        {"name": "PP/Compose", "passes": [{"name": "Compose"}], "tags": {"Queue": "Overlay"}},
        {"name": "Broken", "properties": {"_X": {"type": "matrix"}}},
        {"properties": {}},
        {"name": "PP/Bloom", "properties": {"_Threshold": {"type": "float", "default": 0.8}},
         "passes": [{}, {}, {}], "supported": true}
    ])", &error)) << error;
    Shader* compose = Shader::Find("PP/Compose");
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->PassCount(), 1);
    EXPECT_EQ(compose->FindPass("Compose"), 0);
    EXPECT_EQ(compose->GetTag("Queue"), "Overlay");
    // A tag that isn't declared reads as an empty string, whereas a shader that isn't found is
    // null.
    EXPECT_EQ(compose->GetTag("Missing"), "");
    EXPECT_EQ(Shader::Find("Broken"), nullptr);
    EXPECT_EQ(Shader::Find("pp/compose"), nullptr);  // exact names
    Shader* bloom = Shader::Find("PP/Bloom");
    ASSERT_NE(bloom, nullptr);
    EXPECT_EQ(bloom->PassCount(), 3);
    ASSERT_NE(bloom->FindProperty("_Threshold"), nullptr);
    EXPECT_FLOAT_EQ(bloom->FindProperty("_Threshold")->defaultValue.x, 0.8f);
    EXPECT_NE(Shader::Find(Shader::kStandard), nullptr);
    EXPECT_NE(Shader::Find(Shader::kBlitCopy), nullptr);

    // A document that isn't a list, or that doesn't parse, fails as a whole.
    EXPECT_FALSE(Shader::RegisterJson("{}", &error));
    EXPECT_FALSE(Shader::RegisterJson("[", &error));

    // A second declaration replaces the first; the shader object stays.
    engine::ShaderDefinition again;
    again.name = "PP/Bloom";
    again.passes.resize(2);
    // Registering a known name gives back the same object with new contents, so pointers taken
    // earlier stay good and now see 2 passes instead of 3.
    EXPECT_EQ(Shader::Register(again), bloom);
    EXPECT_EQ(bloom->PassCount(), 2);
}

TEST_F(DeviceStateTest, ShaderSupportComesFromTheDefinitionAndTheSettings) {
    engine::ShaderDefinition off;
    off.name = "Old/Unsupported";
    off.supported = false;
    Shader* unsupported = Shader::Register(off);
    Shader* compose = Shader::Register(engine::ShaderDefinition{"PP/Compose", {}, {}, {}, true});
    EXPECT_FALSE(unsupported->IsSupported());
    EXPECT_TRUE(compose->IsSupported());
    // The setting is a comma-separated list, and the space after the comma is not part of the
    // name. It takes effect on a shader that was registered before, so support is worked out when
    // asked and not fixed at registration.
    rendertest::InstallSettings({{"render.unsupportedShaders", "PP/Bloom, PP/Compose"}});
    EXPECT_FALSE(compose->IsSupported());
    EXPECT_TRUE(Shader::Find("Standard")->IsSupported());
}

TEST_F(DeviceStateTest, CapabilitiesAnswerFromSettings) {
    // With no settings installed, everything asked for here is supported, the shader level is 50
    // and the colour space is gamma.
    EXPECT_TRUE(engine::Graphics::SupportsImageEffects());
    EXPECT_TRUE(engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::R8));
    EXPECT_EQ(engine::Graphics::ShaderLevel(), 50);
    EXPECT_EQ(engine::Quality::ActiveColorSpace(), engine::ColorSpace::Gamma);
    // The switches are deliberately spelled in several ways: false, no, 0 and off must all read as
    // off.
    rendertest::InstallSettings({{"render.supportsImageEffects", "false"},
                                 {"render.supportsR8", "no"},
                                 {"render.supportsHalfFloat", "0"},
                                 {"render.supportsDepthTextures", "off"},
                                 {"render.supportsComputeShaders", "false"},
                                 {"render.shaderLevel", "30"},
                                 {"render.colorSpace", "linear"}});
    EXPECT_FALSE(engine::Graphics::SupportsImageEffects());
    EXPECT_FALSE(engine::Graphics::SupportsComputeShaders());
    EXPECT_FALSE(engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::R8));
    EXPECT_FALSE(engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::ARGBHalf));
    EXPECT_FALSE(engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::Depth));
    // The default format stays available even with the optional formats switched off.
    EXPECT_TRUE(engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::Default));
    EXPECT_EQ(engine::Graphics::ShaderLevel(), 30);
    EXPECT_EQ(engine::Quality::ActiveColorSpace(), engine::ColorSpace::Linear);
}

TEST_F(DeviceStateTest, AProjectorIsRecordedWithItsMaterialAndReceivers) {
    engine::SceneObject* o = engine::SceneObject::Create("ProjectorShadow");
    o->GetTransform()->SetPosition({0, 10, 0});
    o->GetTransform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));  // looks down
    auto* p = o->AddComponent<engine::Projector>();
    engine::Material projected("Standard");
    p->SetMaterial(&projected);
    p->SetOrthographic(true);
    // The size is a half extent, so from above the origin the projector covers -23..23 on x and z.
    // The clip planes measured down from y = 10 put its volume between y = 9.9 and y = -40.
    p->SetOrthographicSize(23.0f);
    p->SetNearClipPlane(0.1f);
    p->SetFarClipPlane(50.0f);
    p->SetIgnoreLayers(engine::Layers::MaskOf(5));
    engine::RenderTexture* shadow = engine::RenderTexture::New(2048, 2048, 0, engine::RenderTextureFormat::R8);
    // The record keeps the texture by name, so the texture needs one for the check below.
    shadow->SetName("ShadowRT");
    projected.SetTexture("_ShadowTex", shadow);

    auto place = [](const std::string& name, engine::Vector3 pos, int layer) {
        engine::SceneObject* r = engine::SceneObject::Create(name);
        r->GetTransform()->SetPosition(pos);
        r->SetLayer(layer);
        return r->AddComponent<rendertest::BoxRenderer>();
    };
    // Only Road should receive the projection: JustOutside is past 23 on x, UI is on the ignored
    // layer 5, and Above sits at y = 11, behind the projector.
    place("Road", {20, 0, -20}, 0);
    place("JustOutside", {24, 0, 0}, 0);
    place("UI", {0, 0, 0}, 5);
    place("Above", {0, 11, 0}, 0);
    EXPECT_TRUE(p->Contains({-23, 0, 23}));
    EXPECT_FALSE(p->Contains({0, 0, 23.5f}));
    Step();

    // This is a reference to the recorder's own list, so later steps show through it. Read the
    // newest entry with back() after each step.
    const auto& recs = engine::RenderRecorder::Current().Projectors();
    ASSERT_EQ(recs.size(), 1u);
    const engine::ProjectorRecord& r = recs.back();
    EXPECT_TRUE(r.orthographic);
    EXPECT_FLOAT_EQ(r.orthographicSize, 23.0f);
    EXPECT_EQ(r.ignoreLayers, engine::Layers::MaskOf(5));
    ASSERT_NE(r.material.Find("_ShadowTex"), nullptr);
    EXPECT_EQ(r.material.Find("_ShadowTex")->textureName, "ShadowRT");
    ASSERT_EQ(r.receivers.size(), 1u);
    EXPECT_EQ(r.receivers[0]->Name(), "Road");

    // It follows its object and stops when disabled.
    o->GetTransform()->SetPosition({30, 10, 0});
    Step();
    EXPECT_FLOAT_EQ(recs.back().position.x, 30.0f);
    EXPECT_EQ(recs.back().receivers.size(), 2u);  // Road and JustOutside
    p->SetEnabled(false);
    Step();
    // Three steps ran, but the one with the projector disabled adds no pass.
    EXPECT_EQ(engine::RenderRecorder::Current().TotalProjectorPasses(), 2);
}

TEST_F(DeviceStateTest, QualityPresetsComeFromTheProjectSettings) {
    std::string error;
    ASSERT_TRUE(engine::ProjectSettings::LoadText(R"({"quality": {"default": "High", "presets": [
        {"name": "Low", "antiAliasing": 0}, {"name": "High", "antiAliasing": 2}, {"name": "Ultra"}]}})",
                                                  "Scenes", &error))
        << error;
    // Loading the project text doesn't by itself hand the presets to Quality, so the reload
    // follows it. The default is given by name and turns into the index of High, which is 1.
    engine::Quality::ReloadFromProjectSettings();
    EXPECT_EQ(engine::Quality::Names(), (std::vector<std::string>{"Low", "High", "Ultra"}));
    EXPECT_EQ(engine::Quality::Level(), 1);
    EXPECT_EQ(engine::Quality::Current().antiAliasing, 2);
    const int low = engine::Quality::FindLevel("Low");
    ASSERT_EQ(low, 0);
    engine::Quality::SetLevel(low);
    EXPECT_EQ(engine::Quality::Level(), 0);
    EXPECT_EQ(engine::Quality::Current().name, "Low");
    {
        engine::LogCapture log;
        // With three presets the valid levels are 0 to 2. One past the end and one below the start
        // each log an error and leave the level alone.
        engine::Quality::SetLevel(3);
        engine::Quality::SetLevel(-1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    }
    EXPECT_EQ(engine::Quality::Level(), 0);
    // Only the accepted SetLevel call counts: neither the reload nor the two refused calls add to
    // it.
    EXPECT_EQ(engine::Quality::Selections(), 1);
    EXPECT_EQ(engine::Quality::FindLevel("low"), -1);
}

TEST_F(DeviceStateTest, WithoutPresetsTheEnginesOwnListIsUsed) {
    // An empty list doesn't leave the engine without presets: the built-in three take over,
    // starting on Medium.
    engine::Quality::SetPresets({});
    EXPECT_EQ(engine::Quality::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(engine::Quality::Current().name, "Medium");
    engine::QualityLevelInfo only;
    only.name = "Low";
    // A default of 7 is out of range for a list of one, and the level must still end on a valid
    // index, 0.
    engine::Quality::SetPresets({only}, 7);
    EXPECT_EQ(engine::Quality::Level(), 0);
}

TEST_F(DeviceStateTest, ResolutionChangesApplyAtOnce) {
    EXPECT_EQ(engine::Screen::CurrentResolution(), (engine::Resolution{800, 600, 60}));
    // Taken as a baseline because the count needn't be zero here; the checks below look only at
    // the difference.
    const int changes = engine::Screen::ResolutionChanges();
    engine::Screen::SetResolution(864, 1536, true);
    EXPECT_EQ(engine::Screen::Width(), 864);
    EXPECT_EQ(engine::Screen::Height(), 1536);
    EXPECT_TRUE(engine::Screen::FullScreen());
    EXPECT_EQ(engine::Screen::ResolutionChanges(), changes + 1);
    engine::Screen::SetResolution(864, 1536, true);  // the same: no change
    EXPECT_EQ(engine::Screen::ResolutionChanges(), changes + 1);
    {
        engine::LogCapture log;
        // A zero width is refused with an error, and the whole request is dropped, so the width
        // stays 864.
        engine::Screen::SetResolution(0, 100, true);
        EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Error));
    }
    EXPECT_EQ(engine::Screen::Width(), 864);
    engine::Screen::SetSleepTimeout(engine::Application::NeverSleep);
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Application::NeverSleep);
}

TEST_F(DeviceStateTest, TheScreenStartsFromSettingsAndTheSafeAreaFollowsIt) {
    rendertest::InstallSettings({{"screen.width", "1080"}, {"screen.height", "2340"},
                                 {"screen.safeArea", "0, 102, 1080, 2136"}});
    engine::Engine::Reset();  // the screen is read when an engine first asks
    EXPECT_EQ(engine::Screen::Width(), 1080);
    EXPECT_EQ(engine::Screen::Height(), 2340);
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{0, 102, 1080, 2136}));
    // The safe area from the settings is scaled with the screen. Both sides are halved, so 102
    // becomes 51 and 2136 becomes 1068.
    engine::Screen::SetResolution(540, 1170, true);
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{0, 51, 540, 1068}));
    engine::Screen::SetSafeArea(Rect{10, 20, 500, 1000});
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{10, 20, 500, 1000}));
    // An empty rect removes the override, and the answer is again the scaled area from the
    // settings rather than an empty one.
    engine::Screen::SetSafeArea(Rect{});
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{0, 51, 540, 1068}));
}

TEST_F(DeviceStateTest, WithoutSettingsTheSafeAreaIsTheWholeScreen) {
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{0, 0, 800, 600}));
    rendertest::InstallSettings({{"screen.safeArea", "not a rect"}});
    // The capture has to be in place before the reset, because the setting is parsed, and the
    // warning logged, when the screen is next read.
    engine::LogCapture log;
    engine::Engine::Reset();
    EXPECT_EQ(engine::Screen::Width(), 1280);  // the project settings' default
    EXPECT_EQ(engine::Screen::SafeArea(), (Rect{0, 0, 1280, 720}));
    EXPECT_TRUE(log.Contains("screen.safeArea", engine::LogLevel::Warning));
}

// The calls depend on their order: target and matrices first, then SetPass, then the vertices
// between Begin and End. Each End turns the collected vertices into one record with the state set
// at that time.
TEST_F(DeviceStateTest, ImmediateModeQuadsAreRecordedWithTargetAndPass) {
    engine::RenderTexture* dest = engine::RenderTexture::New(100, 50);
    engine::Shader::Register(engine::ShaderDefinition{"Hidden/Border", {}, {{"A", {}}, {"B", {}}}, {}, true});
    engine::RuntimeMaterial* m = engine::RuntimeMaterial::New(Shader::Find("Hidden/Border"));
    m->SetColor("_Color", engine::Color::Red());
    engine::Graphics::SetRenderTarget(dest);
    engine::GL::PushMatrix();
    engine::GL::LoadOrtho();
    for (int pass = 0; pass < m->PassCount(); ++pass) {
        ASSERT_TRUE(engine::GL::SetPass(m, pass));
        engine::GL::Begin(engine::GL::Quads);
        // LoadOrtho maps the target to 0..1, so on a 100-pixel-wide texture this is one pixel
        // column: the quad is a border along the left edge.
        const float x1 = 1.0f / 100.0f;
        engine::GL::Vertex3(0, 0, 0.1f);
        engine::GL::Vertex3(x1, 0, 0.1f);
        engine::GL::Vertex3(x1, 1, 0.1f);
        engine::GL::Vertex3(0, 1, 0.1f);
        engine::GL::End();
    }
    engine::GL::PopMatrix();
    const auto& recs = engine::RenderRecorder::Current().Immediates();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].pass, 1);
    EXPECT_EQ(recs[1].mode, engine::ImmediateRecord::Mode::Quads);
    EXPECT_EQ(recs[1].vertices.size(), 4u);
    EXPECT_FLOAT_EQ(recs[1].vertices[1].x, 0.01f);
    EXPECT_TRUE(recs[1].orthographic);
    EXPECT_TRUE(recs[1].target.Is(dest));
    EXPECT_EQ(recs[1].material.shader, "Hidden/Border");
    // Each pass drew one quad into the texture, so it counts as rendered twice.
    EXPECT_EQ(dest->RenderedCount(), 2);

    engine::LogCapture log;
    // The material has passes 0 and 1, so 2 is refused. This, the PopMatrix on an empty stack and
    // the End without a Begin make up the three errors counted below.
    EXPECT_FALSE(engine::GL::SetPass(m, 2));
    engine::GL::PopMatrix();  // the stack is empty again
    engine::GL::End();        // no Begin
    engine::GL::Begin(engine::GL::Lines);
    engine::GL::Vertex3(0, 0, 0);
    engine::GL::Vertex3(1, 1, 0);
    // Lines take vertices in pairs, so of three the first two are kept. That is only a warning,
    // and the record is still made as the third in the list.
    engine::GL::Vertex3(2, 2, 0);  // half a line: dropped
    engine::GL::End();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains("whole primitives", engine::LogLevel::Warning));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs.back().vertices.size(), 2u);
    EXPECT_FALSE(recs.back().orthographic);  // PopMatrix restored the earlier matrices
}

TEST_F(DeviceStateTest, LightsKeepTheirSettingsAndEnabledFlag) {
    auto* light = engine::SceneObject::Create("Spot")->AddComponent<engine::Light>();
    light->SetType(engine::LightType::Spot);
    light->SetSpotAngle(45.0f);
    // Switching the light off must not disturb its other settings, so the type is read back
    // afterwards.
    light->SetEnabled(false);
    EXPECT_FALSE(light->Enabled());
    EXPECT_EQ(light->Type(), engine::LightType::Spot);
    const engine::TypeInfo& info = engine::TypeInfoOf<engine::Light>();
    // The spot angle has to be reachable by name in the field table, not just through its setter.
    ASSERT_NE(info.Find("spotAngle"), nullptr);
    EXPECT_NE(engine::ComponentRegistry::Find("Light"), nullptr);
    EXPECT_NE(engine::ComponentRegistry::Find("Projector"), nullptr);
    EXPECT_NE(engine::ComponentRegistry::Find("PostProcessVolume"), nullptr);
}

}  // namespace
