// The post-processing manager: its targets and their sizes, what a camera render and the
// compose pass record, the temporaries' return to the pool, the transfer camera, the
// paused and unsupported states, and the effect look-up.

#include "PostProcessTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "presentation/SampleContentSupport.h"

namespace {

using pptest::PostProcessTest;

// A manager redirects its camera into a colour and a depth texture, lets each effect add to one
// compose material, and sends the picture to the real target with a single blit. The tests build
// one with MakeManager, run frames and compare what the recorder saw with the manager's textures.
// Sizes, screen changes, pooled textures, a second camera that takes over the blit, pausing,
// missing shader support and destruction are covered in turn. The last fixture repeats the check
// with a manager loaded from sample content.
class PPManagerTest : public PostProcessTest {};

TEST_F(PPManagerTest, TargetsFollowTheScaledScreenOrTheCamerasOwnTarget) {
    struct Case {
        float scale;
        int width;
        int height;
    };
    // Scales clamp to 0.1 .. 1 of the 1000 x 600 screen.
    for (const Case c : {Case{0.05f, 100, 60}, Case{0.5f, 500, 300}, Case{3.0f, 1000, 600}}) {
        // The scale is set in the callback because the textures already exist when MakeManager
        // returns.
        PPManager* m = MakeManager([&](engine::SceneObject&, PPManager& pm) { pm.m_resolutionScale = c.scale; });
        ASSERT_TRUE(m->rtColor() && m->rtDepth());
        // 0.05 is raised to 0.1 and gives 100x60; 3 is lowered to 1 and gives the full screen.
        EXPECT_EQ(m->rtColor()->Width(), c.width) << c.scale;
        EXPECT_EQ(m->rtColor()->Height(), c.height) << c.scale;
        EXPECT_EQ(m->ResolutionWidth(), c.width);
        EXPECT_EQ(m->rtColor()->Name(), "rt_color");
        EXPECT_EQ(m->rtDepth()->Name(), "rt_depth");
        EXPECT_EQ(m->rtColor()->Descriptor(), engine::RenderTextureDescriptor(c.width, c.height));
        // The depth texture has the colour texture's size, as both are bound together in one
        // render.
        EXPECT_EQ(m->rtDepth()->Descriptor(),
                  engine::RenderTextureDescriptor(c.width, c.height, engine::RenderTextureFormat::Depth, 32));
        engine::Object::DestroyImmediate(m->Owner());
    }

    // A camera with its own target: that size, whatever the scale.
    engine::RenderTexture* own = engine::RenderTexture::New(320, 200);
    PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) {
        o.GetComponent<engine::Camera>()->SetTargetTexture(own);
        // A scale of 0.25 would show up as a smaller size if it were applied here.
        pm.m_resolutionScale = 0.25f;
    });
    EXPECT_EQ(m->ResolutionWidth(), 320);
    EXPECT_EQ(m->ResolutionHeight(), 200);
    Frames(1);
    // During the render the camera points at the manager's textures. A size check that read that
    // target instead of the camera's own would measure the manager's own output.
    EXPECT_EQ(m->rtColor()->Width(), 320) << "the size check inside the render sees the camera's own target";
    EXPECT_EQ(m->Owner()->GetComponent<engine::Camera>()->TargetTexture(), own) << "pointed back after the render";
}

TEST_F(PPManagerTest, AScreenChangeRemakesBothTargetsBeforeTheNextRender) {
    PPManager* m = MakeManager();
    Frames(1);
    // A handle turns false when its texture is destroyed, which separates a remade texture from
    // one that was merely resized.
    engine::Handle<engine::RenderTexture> oldColor(m->rtColor());
    engine::Screen::SetResolution(800, 480, true);
    Frames(1);
    EXPECT_FALSE(oldColor) << "destroyed at once";
    EXPECT_EQ(m->rtColor()->Width(), 800);
    EXPECT_EQ(m->rtDepth()->Height(), 480);
    // Sizes alone could be right one frame late. The recorded render shows that the new textures
    // were in place before the camera drew.
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(m->Owner()->GetComponent<engine::Camera>());
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->colorBuffer.texture.Get(), m->rtColor()) << "this frame already rendered into the new target";
}

TEST_F(PPManagerTest, TheCameraRendersIntoTheTargetsAndOneComposeBlitReachesTheScreen) {
    PPManager* m = MakeManager([](engine::SceneObject&, PPManager& pm) {
        // The list may hold null entries, and each walk over it has to step past them.
        pm.PostProcessList.emplace_back(nullptr);  // an empty entry is skipped
    });
    Frames(1);
    auto* cam = m->Owner()->GetComponent<engine::Camera>();
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(cam);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->colorBuffer.texture.Get(), m->rtColor());
    EXPECT_EQ(render->depthBuffer.texture.Get(), m->rtDepth());
    EXPECT_EQ(render->depthBuffer.kind, engine::RenderBuffer::Kind::Depth);

    // No effect: still exactly one blit, rt_color through the compose material to the screen.
    const auto blits = Blits();
    // The blit is needed even without effects, because the camera drew into rt_color and the
    // screen would otherwise get nothing.
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_TRUE(blits[0]->source.Is(m->rtColor()));
    EXPECT_TRUE(blits[0]->target.screen);
    EXPECT_EQ(blits[0]->material.shader, "PP/Compose");
    EXPECT_TRUE(blits[0]->material.keywords.empty());
    // The redirection lasts for the render only; afterwards the camera has no target again, which
    // means the screen.
    EXPECT_EQ(cam->TargetTexture(), nullptr);
}

TEST_F(PPManagerTest, EveryEffectTakesPartInOneComposePass) {
    PPBloom* bloom = nullptr;
    PPBokeh* bokeh = nullptr;
    PPColorAdjust* adjust = nullptr;
    PPVignetting* vignette = nullptr;
    PPTopGradual* gradual = nullptr;
    PPScreenBlur* blur = nullptr;
    PPSunShafts* shafts = nullptr;
    engine::SceneObject* sun = engine::SceneObject::Create("sun");
    sun->GetTransform()->SetPosition({0.0f, 0.0f, 50.0f});
    PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) {
        bloom = AddEffect<PPBloom>(o, pm);
        bokeh = AddEffect<PPBokeh>(o, pm);
        shafts = AddEffect<PPSunShafts>(o, pm);
        adjust = AddEffect<PPColorAdjust>(o, pm);
        gradual = AddEffect<PPTopGradual>(o, pm);
        vignette = AddEffect<PPVignetting>(o, pm);
        blur = AddEffect<PPScreenBlur>(o, pm);
    });
    // These fields change after the effects were set up; the compose material picks them up at the
    // next render.
    adjust->_BaseColor = engine::Color{0.5f, 0.6f, 0.7f, 1.0f};
    vignette->_VignettingParam = engine::Vector4{4.0f, 0.3f, 1.0f, 1.0f};
    // Turning the camera away from its default direction shows that the view vector comes from its
    // transform. The sun moves along to x = 50 so that it stays in front, otherwise its colour
    // would be zero.
    m->GetTransform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // looks along +x
    sun->GetTransform()->SetPosition({50.0f, 0.0f, 0.0f});
    Frames(1);

    const engine::BlitRecord* compose = ComposeBlit();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(Blits().back(), compose) << "the compose blit comes last";
    EXPECT_TRUE(compose->target.screen);
    const auto& mat = compose->material;
    // One material carries the keywords of all the effects that take part, so a single pass
    // applies them together.
    for (const char* k : {"_ENABLE_BLOOM", "_ENABLE_BOKEH", "_ENABLE_SUNSHAFTS_SCREEN", "_ENABLE_COLOR_ADJUST",
                          "_ENABLE_TOPGRADUAL", "_ENABLE_VIGNETTING"}) {
        EXPECT_TRUE(mat.HasKeyword(k)) << k;
    }
    EXPECT_FALSE(mat.HasKeyword("_ENABLE_SUNSHAFTS_ADD"));
    EXPECT_FALSE(mat.HasKeyword("_ENABLE_SCREENBLUR"));
    // The blur was enabled at set-up and goes off during the frame, so the manager has to cope
    // with an effect that disables itself while the list is being worked through.
    EXPECT_FALSE(blur->Enabled()) << "the screen blur switches itself off on its turn";
    EXPECT_FALSE(blur->depthRt) << "and drops its texture";

    EXPECT_FLOAT_EQ(mat.Find("_BloomIntensity")->values.x, 0.8f);
    EXPECT_FLOAT_EQ(mat.Find("_BaseColor")->values.y, 0.6f);
    EXPECT_FLOAT_EQ(mat.Find("_VignettingParam")->values.x, 4.0f);
    EXPECT_FLOAT_EQ(mat.Find("_GradualExp")->values.x, 3.0f);
    // The camera looks along +x after its quarter turn, which gives (1, 0, 0), with w at 0 for a
    // direction.
    const engine::Vector4 view = mat.Find("_ViewDirection")->values;
    EXPECT_NEAR(view.x, 1.0f, 1e-5f);
    EXPECT_NEAR(view.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view.w, 0.0f);
    EXPECT_FLOAT_EQ(mat.Find("_SunColor")->values.x, 1.15f) << "sun in front: colour times intensity";

    // The textures the compose material samples are the ones handed to the manager.
    ASSERT_EQ(m->m_composeTmpRts.size(), 3u);
    EXPECT_EQ(mat.Find("_BloomTex")->texture.Get(), m->m_composeTmpRts[0].Get());
    EXPECT_EQ(mat.Find("_BokehTex")->texture.Get(), m->m_composeTmpRts[1].Get());
    EXPECT_EQ(mat.Find("_SunShaftsTex")->texture.Get(), m->m_composeTmpRts[2].Get());
    // They stay out of the pool because the compose material still refers to them; they are
    // released at the next compose pass.
    for (const auto& h : m->m_composeTmpRts) EXPECT_FALSE(h->IsInPool());
}

TEST_F(PPManagerTest, HandedTexturesGoBackToThePoolAtTheNextComposePass) {
    PPBloom* bloom = nullptr;
    PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) { bloom = AddEffect<PPBloom>(o, pm); });
    Frames(1);
    ASSERT_EQ(m->m_composeTmpRts.size(), 1u);
    // A raw pointer is enough here, since the pool keeps a returned texture alive instead of
    // destroying it.
    engine::RenderTexture* first = m->m_composeTmpRts[0].Get();
    Frames(1);
    // The return comes before the effects run, so the pool can hand out the same texture again and
    // the list stays at one entry instead of growing each frame.
    EXPECT_FALSE(first->IsInPool()) << "taken again by the second pass after its return";
    ASSERT_EQ(m->m_composeTmpRts.size(), 1u);

    // A disabled effect hands nothing in: the last pass's texture stays in the pool, the
    // keyword goes off and the parameters stay on the compose material.
    bloom->SetEnabled(false);
    // This pass returns the old texture as usual, but nothing takes it out again.
    Frames(1);
    EXPECT_TRUE(first->IsInPool());
    EXPECT_TRUE(m->m_composeTmpRts.empty());
    const auto& mat = ComposeBlit()->material;
    EXPECT_FALSE(mat.HasKeyword("_ENABLE_BLOOM"));
    EXPECT_NE(mat.Find("_BloomIntensity"), nullptr);
}

TEST_F(PPManagerTest, ALinkedTransferCameraDrawsIntoTheTargetsAndDoesTheFinalBlit) {
    PPManager* m = MakeManager();
    engine::SceneObject* second = engine::SceneObject::Create("Overlay");
    auto* secondCam = second->AddComponent<engine::Camera>();
    // The greater depth makes the second camera draw after the manager's camera, so it adds to a
    // picture that is already there.
    secondCam->SetDepth(5.0f);
    auto* transfer = second->AddComponent<PPTransfer>();
    m->SetPPTransfer(transfer);
    // Linking takes the final blit away from the manager at once; with both blitting, the first
    // would reach the screen without the overlay.
    EXPECT_FALSE(m->m_blitToCamTarget);
    Frames(1);

    const auto* overlay = engine::RenderRecorder::Current().LastRenderOf(secondCam);
    ASSERT_NE(overlay, nullptr);
    // Both cameras share colour and depth, so the overlay is tested against the depth the first
    // camera left.
    EXPECT_EQ(overlay->colorBuffer.texture.Get(), m->rtColor());
    EXPECT_EQ(overlay->depthBuffer.texture.Get(), m->rtDepth());
    auto blits = Blits();
    ASSERT_EQ(blits.size(), 1u) << "only the transfer's blit";
    EXPECT_GT(blits[0]->sequence, overlay->sequence) << "after the second camera has drawn";
    EXPECT_EQ(blits[0]->material.shader, "PP/Compose");
    EXPECT_EQ(secondCam->TargetTexture(), nullptr);

    // Disabling the transfer hands the blit back without a further call on the manager; otherwise
    // the picture would stay in rt_color.
    transfer->SetEnabled(false);
    EXPECT_TRUE(m->m_blitToCamTarget);
    Frames(1);
    blits = Blits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0]->camera.Get(), m->Owner()->GetComponent<engine::Camera>()) << "the manager blits again";
}

TEST_F(PPManagerTest, APausedManagerLetsTheCameraRenderStraightToItsTarget) {
    PPColorAdjust* adjust = nullptr;
    PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) { adjust = AddEffect<PPColorAdjust>(o, pm); });
    // A pause skips the redirection as well as the effects. If just the blit were skipped, the
    // camera's picture would not reach the screen.
    m->StopRender(true);
    EXPECT_TRUE(m->IsStopRender());
    Frames(1);
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(m->Owner()->GetComponent<engine::Camera>());
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->target.screen);
    EXPECT_TRUE(Blits().empty());
    EXPECT_FALSE(m->m_composeMat->IsKeywordEnabled("_ENABLE_COLOR_ADJUST")) << "no effect was called";

    // Disabling destroys the targets and pauses; enabling makes them again and runs.
    m->StopRender(false);
    engine::Handle<engine::RenderTexture> color(m->rtColor());
    m->SetEnabled(false);
    // No frame has run in between: the textures go at once.
    EXPECT_FALSE(color);
    EXPECT_TRUE(m->IsStopRender());
    m->SetEnabled(true);
    EXPECT_FALSE(m->IsStopRender());
    Frames(1);
    EXPECT_NE(ComposeBlit(), nullptr);
}

TEST_F(PPManagerTest, WithoutASupportedComposeShaderTheManagerSwitchesItselfOff) {
    // The shader is checked while the manager is set up, so the setting has to be there
    // beforehand.
    pptest::InstallSettings({{"render.unsupportedShaders", "PP/Compose"}});
    PPManager* m = MakeManager();
    EXPECT_FALSE(m->Enabled());
    EXPECT_FALSE(m->IsSupport());
    EXPECT_FALSE(m->rtColor());
    Frames(1);
    // A manager that is off must leave its camera untouched, so the scene still appears, without
    // effects.
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(m->Owner()->GetComponent<engine::Camera>());
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->target.screen);
    EXPECT_TRUE(Blits().empty());
}

TEST_F(PPManagerTest, DestroyingTheManagerReleasesTargetsAndComposeMaterial) {
    PPManager* m = MakeManager();
    engine::Handle<engine::RenderTexture> color(m->rtColor());
    engine::Handle<engine::RenderTexture> depth(m->rtDepth());
    engine::Handle<engine::RuntimeMaterial> compose = m->m_composeMat;
    ASSERT_TRUE(compose);
    // The component alone is destroyed, not its object. The manager owns both targets and the
    // compose material, and has to release them itself.
    engine::Object::DestroyImmediate(m);
    EXPECT_FALSE(color);
    EXPECT_FALSE(depth);
    EXPECT_FALSE(compose);
}

TEST_F(PPManagerTest, GetPostProcessFindsTheFirstPresentEffectWhoseClassNameContainsTheName) {
    PPBloom* bloom = nullptr;
    PPBokeh* bokeh = nullptr;
    PPManager* m = MakeManager([&](engine::SceneObject& o, PPManager& pm) {
        pm.PostProcessList.emplace_back(nullptr);
        bloom = AddEffect<PPBloom>(o, pm);
        bokeh = AddEffect<PPBokeh>(o, pm);
    });
    // Both class names contain PP, so the first present entry in the list wins, after the null one
    // has been passed over.
    EXPECT_EQ(m->GetPostProcess("PP"), bloom);
    EXPECT_EQ(m->GetPostProcess("Bokeh"), bokeh);
    EXPECT_EQ(m->GetPostProcess("bokeh"), nullptr) << "case-sensitive";
    EXPECT_EQ(m->GetPostProcess("Vignetting"), nullptr);
    EXPECT_EQ(PPManager::main(), nullptr) << "the camera is not the main camera";
    // The manager is found through the tag at the time of the call: tagging the camera is enough,
    // and the earlier null answer was not remembered.
    m->Owner()->SetTag(engine::Camera::kMainCameraTag);
    EXPECT_EQ(PPManager::main(), m);
}

}  // namespace

namespace {

// Runs the manager on a prefab from the sample content instead of one built in code.
class SampleCombatPostProcessTest : public pptest::PostProcessTest {
protected:
    void SetUp() override {
        // The order is component registration, packing, the base set-up, and then opening the
        // packed content. The prefab is loaded in the test body, after all four steps.
        RegisterPostProcessComponents();
        const std::string& packed = presentationtest::PackSampleContent({"Prefabs/combat"});
        PostProcessTest::SetUp();
        presentationtest::OpenSampleContent(packed);
    }
    void TearDown() override {
        PostProcessTest::TearDown();
        // The settings are global and would otherwise carry over into the tests that follow.
        engine::ProjectSettings::Reset();
    }
};

TEST_F(SampleCombatPostProcessTest, TheSampleCameraComposesItsEffects) {
    auto* t = presentationtest::LoadSample<engine::Template>("Prefabs/combat/CombatPostProcess.prefab");
    ASSERT_NE(t, nullptr);
    // Held by handle, so a failed instantiation shows up as false in the next check.
    engine::Handle<engine::SceneObject> cam = engine::Instantiate(*t);
    ASSERT_TRUE(cam);
    auto* m = cam->GetComponent<PPManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Enabled());
    ASSERT_EQ(m->PostProcessList.size(), 7u);
    std::vector<std::string> names;
    // A null entry is written as "none", so a broken reference appears in the comparison instead
    // of crashing the test.
    for (const auto& e : m->PostProcessList) names.push_back(e ? e->TypeName() : "none");
    EXPECT_EQ(names, (std::vector<std::string>{"PPBloom", "PPColorAdjust", "PPTopGradual", "PPVignetting",
                                               "PPSunShafts", "PPBokeh", "PPScreenBlur"}));
    EXPECT_EQ(PPManager::main(), m) << "on the main camera";
    Frames(1);
    const auto* compose = ComposeBlit();
    ASSERT_NE(compose, nullptr);
    EXPECT_TRUE(compose->target.screen);
    for (const char* k : {"_ENABLE_BLOOM", "_ENABLE_COLOR_ADJUST", "_ENABLE_TOPGRADUAL", "_ENABLE_VIGNETTING"}) {
        EXPECT_TRUE(compose->material.HasKeyword(k)) << k;
    }
    // These three are in the list, yet take no part in the compose pass: being listed does not by
    // itself turn an effect's keyword on.
    for (const char* k : {"_ENABLE_BOKEH", "_ENABLE_SUNSHAFTS_SCREEN", "_ENABLE_SCREENBLUR"}) {
        EXPECT_FALSE(compose->material.HasKeyword(k)) << k;
    }
    // An effect added in code, with nothing set, gives 0.8 in the test with all effects; 0.6 shows
    // that the prefab's own value was loaded.
    EXPECT_FLOAT_EQ(compose->material.Find("_BloomIntensity")->values.x, 0.6f);
}

}  // namespace
