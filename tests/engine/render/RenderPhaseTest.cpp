/*
 * Drives whole frames with Step and checks what the render phase did by reading RenderRecorder.
 * Tests create cameras, renderers, command buffers and callbacks, step the engine, then compare
 * the recorded order, targets, drawn names and effects. Several tests change state from inside a
 * callback, because a camera's target and enabled flag can alter between the start of the phase
 * and its turn. Small listener components write into a log vector owned by the test, and that
 * pointer has to be set before the first Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"

namespace {

using engine::Camera;
using engine::CameraRenderRecord;
using engine::RenderRecorder;
using engine::SceneObject;

class RenderPhaseTest : public rendertest::RenderTest {
protected:
    // Gives every camera its own scene object, so a test can switch the object and the component
    // off separately.
    Camera* MakeCamera(const std::string& name, float depth = 0.0f) {
        Camera* c = SceneObject::Create(name)->AddComponent<Camera>();
        c->SetDepth(depth);
        return c;
    }
    // Names of the cameras rendered in the last frame, in order.
    std::vector<std::string> LastFrameOrder() {
        // The frame number comes from the newest record. If the last Step rendered no camera, this
        // returns the names from the most recent frame that did.
        const auto& all = RenderRecorder::Current().CameraRenders();
        std::vector<std::string> out;
        if (all.empty()) return out;
        for (const CameraRenderRecord* r : RenderRecorder::Current().CameraRendersInFrame(all.back().frame)) {
            out.push_back(r->cameraName);
        }
        return out;
    }
};

TEST_F(RenderPhaseTest, EnabledActiveCamerasRenderByDepthThenCreation) {
    MakeCamera("A", 1);
    MakeCamera("B", -1);
    MakeCamera("C", 1);
    // Depth -5 would put this camera and the next one first in the list, so wrongly rendering
    // either would show at once.
    MakeCamera("Disabled", -5)->SetEnabled(false);
    MakeCamera("Inactive", -5)->Owner()->SetActive(false);
    Camera* late = MakeCamera("Late", 0);
    Step();
    // The depths are -1, 0, 1 and 1. A and C tie, and A was created first.
    EXPECT_EQ(LastFrameOrder(), (std::vector<std::string>{"B", "Late", "A", "C"}));
    EXPECT_EQ(late->RenderCount(), 1);

    late->SetDepth(5);
    Step();
    EXPECT_EQ(LastFrameOrder(), (std::vector<std::string>{"B", "A", "C", "Late"}));
}

TEST_F(RenderPhaseTest, AnObjectSwitchedBackOnRendersAgainWhateverTheCameraDidMeanwhile) {
    Camera* cam = MakeCamera("Cam");
    // The camera is enabled again while its object is inactive. That must not make it render yet,
    // and the flag must be remembered for when the object comes back.
    cam->SetEnabled(false);
    cam->Owner()->SetActive(false);
    cam->SetEnabled(true);
    Step();
    EXPECT_EQ(cam->RenderCount(), 0);
    cam->Owner()->SetActive(true);
    Step();
    EXPECT_EQ(cam->RenderCount(), 1);
}

TEST_F(RenderPhaseTest, TheRecordKeepsTheCameraState) {
    Camera* cam = MakeCamera("Shadow");
    engine::RenderTexture* rt = engine::RenderTexture::New(128, 64, 0, engine::RenderTextureFormat::R8);
    rt->SetName("ShadowRT");
    cam->SetTargetTexture(rt);
    cam->SetCullingMask(engine::Layers::MaskOf(12));
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(engine::Color::Black());
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(23.0f);
    engine::ShaderDefinition caster;
    caster.name = "ProjectorShadow/ShadowCaster";
    caster.tags = {{"ProjectShadow", "Caster"}};
    // Register hands back the shader, so it can be assigned straight away. The tag names which
    // shader tag a drawn material has to match.
    cam->SetReplacementShader(engine::Shader::Register(caster), "ProjectShadow");
    Step();

    const CameraRenderRecord* r = RenderRecorder::Current().LastRenderOf(cam);
    // A fatal check, because the lines below read through the pointer and LastRenderOf gives null
    // for a camera without a record.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cameraName, "Shadow");
    EXPECT_FALSE(r->target.screen);
    EXPECT_EQ(r->target.name, "ShadowRT");
    EXPECT_EQ(r->target.width, 128);
    EXPECT_EQ(r->cullingMask, engine::Layers::MaskOf(12));
    EXPECT_EQ(r->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(r->backgroundColor, engine::Color::Black());
    EXPECT_TRUE(r->orthographic);
    EXPECT_FLOAT_EQ(r->orthographicSize, 23.0f);
    EXPECT_EQ(r->replacementShader, "ProjectorShadow/ShadowCaster");
    EXPECT_EQ(r->replacementTag, "ProjectShadow");
    // The camera sets no rectangle of its own, so the recorded one covers the 128 by 64 target
    // rather than the screen.
    EXPECT_EQ(r->pixelRect, (engine::Rect{0, 0, 128, 64}));
    EXPECT_EQ(rt->RenderedCount(), 1);
    EXPECT_TRUE(rt->IsCreated());
}

// A listener on the camera's object that redirects the camera for one render, the way
// a post-processing manager does.
class Redirect : public engine::ScriptComponent, public engine::CameraRenderListener {
public:
    // Where the camera is sent for one render. As a handle it yields null once the texture is
    // destroyed.
    engine::Handle<engine::RenderTexture> into;
    // The target found before the redirect. It may be null, which stands for the screen, and is
    // put back as such.
    engine::Handle<engine::RenderTexture> remembered;
    // Owned by the test. The callbacks use it without a null check, so it must be set before a
    // frame runs.
    std::vector<std::string>* log = nullptr;
    // The old target is saved before the new one is set; the other way round, the post step would
    // restore the redirect itself and the camera would never return to its own target.
    void OnPreRender(Camera& camera) override {
        log->push_back("pre " + camera.Name());
        remembered = engine::Handle<engine::RenderTexture>(camera.TargetTexture());
        camera.SetTargetTexture(into.Get());
    }
    // Runs after the render has used the redirect, so the change lasts for one render and the
    // camera looks untouched between frames.
    void OnPostRender(Camera& camera) override {
        log->push_back("post " + camera.Name());
        camera.SetTargetTexture(remembered.Get());
    }
};

TEST_F(RenderPhaseTest, PreRenderChangesOfTheTargetApplyToThatRender) {
    Camera* cam = MakeCamera("Main");
    engine::RenderTexture* offscreen = engine::RenderTexture::New(400, 300);
    offscreen->SetName("rt_color");
    std::vector<std::string> log;
    auto* redirect = cam->Owner()->AddComponent<Redirect>();
    redirect->into = engine::Handle<engine::RenderTexture>(offscreen);
    redirect->log = &log;
    cam->AddPreRenderCallback([&](Camera& c) { log.push_back("fn pre " + c.Name()); });
    // The returned id is kept because RemoveRenderCallback needs it later. The pre callback's id
    // is dropped, so that callback stays for the second frame.
    const int post = cam->AddPostRenderCallback([&](Camera& c) { log.push_back("fn post " + c.Name()); });
    Step();

    const CameraRenderRecord* r = RenderRecorder::Current().LastRenderOf(cam);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target.name, "rt_color");
    EXPECT_EQ(cam->TargetTexture(), nullptr);  // put back after the render
    // In both phases the listener component is called before the registered function.
    EXPECT_EQ(log, (std::vector<std::string>{"pre Main", "fn pre Main", "post Main", "fn post Main"}));

    log.clear();
    // With the post function removed and the listener disabled, just the pre function is left to
    // log, and nothing redirects the camera away from the screen.
    cam->RemoveRenderCallback(post);
    redirect->SetEnabled(false);
    Step();
    EXPECT_TRUE(RenderRecorder::Current().LastRenderOf(cam)->target.screen);
    EXPECT_EQ(log, (std::vector<std::string>{"fn pre Main"}));
}

TEST_F(RenderPhaseTest, ACallbackThatDisablesALaterCameraKeepsItFromRendering) {
    Camera* first = MakeCamera("First", 0);
    Camera* second = MakeCamera("Second", 1);
    engine::Handle<Camera> secondHandle(second);
    // The depths 0 and 1 make First render first, so this runs while Second is still waiting in
    // the same frame. Its enabled state must therefore be checked at its own turn, not once at the
    // start.
    first->AddPostRenderCallback([secondHandle](Camera&) { secondHandle->SetEnabled(false); });
    {
        engine::LogCapture log;
        // The exception is caught and logged around the callback. First still finishes its render
        // and reaches the post callback that disables Second.
        first->AddPreRenderCallback([](Camera&) { throw std::runtime_error("boom"); });
        Step();
        EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
    }
    EXPECT_EQ(first->RenderCount(), 1);  // a throwing callback does not stop the render
    EXPECT_EQ(second->RenderCount(), 0);
}

TEST_F(RenderPhaseTest, ATargetDestroyedBeforeTheFrameRendersToTheScreen) {
    Camera* cam = MakeCamera("Cam");
    engine::RenderTexture* rt = engine::RenderTexture::New(32, 32);
    cam->SetTargetTexture(rt);
    // Destroy is deferred to the end of the frame, so the first Step still renders into the
    // texture. The camera is never told to drop it, and the second Step falls back to the 800 by
    // 600 screen.
    engine::Object::Destroy(rt);  // at the end of this frame
    Step();
    EXPECT_FALSE(RenderRecorder::Current().LastRenderOf(cam)->target.screen);
    Step();
    const CameraRenderRecord* r = RenderRecorder::Current().LastRenderOf(cam);
    EXPECT_TRUE(r->target.screen);
    EXPECT_EQ(r->target.width, 800);
    EXPECT_EQ(r->pixelRect, (engine::Rect{0, 0, 800, 600}));
}

TEST_F(RenderPhaseTest, TheMainCameraIsTheFirstEnabledOneTaggedMain) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    Camera* c = MakeCamera("C");
    // Cameras without the tag do not count, even when enabled.
    EXPECT_EQ(Camera::Main(), nullptr);
    b->Owner()->SetTag("MainCamera");
    c->Owner()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), b);
    // The answer is worked out from the present state: disabling b moves it on to c, deactivating
    // c's object leaves none, and tagging a brings it back.
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), c);
    c->Owner()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    a->Owner()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), a);
    engine::Object::DestroyImmediate(a->Owner());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderPhaseTest, CurrentIsTheCameraInsideItsCallbacksOnly) {
    Camera* cam = MakeCamera("Cam");
    Camera* seen = nullptr;
    // Current is read inside the callback because it is set just for the duration of a render;
    // after Step it is null again.
    cam->AddPreRenderCallback([&](Camera&) { seen = Camera::Current(); });
    Step();
    EXPECT_EQ(seen, cam);
    EXPECT_EQ(Camera::Current(), nullptr);
}

TEST_F(RenderPhaseTest, CommandBuffersAreRecordedInEventOrderAndRunTheirBlits) {
    Camera* cam = MakeCamera("Cam");
    engine::RenderTexture* target = engine::RenderTexture::New(64, 64);
    cam->SetTargetTexture(target);
    // Created and attached before "early" but bound to a later event, so the recorded order must
    // come from the event and not from the order of adding.
    auto* late = engine::CommandBuffer::New("late");
    auto* early = engine::CommandBuffer::New("early");
    auto* empty = engine::CommandBuffer::New("empty");
    engine::RenderTexture* src = engine::RenderTexture::New(64, 64);
    auto* mat = engine::RuntimeMaterial::New(engine::Shader::Find("Standard"));
    // The null target is resolved when the buffer runs, and becomes the target of the camera that
    // runs it.
    early->Blit(src, nullptr, mat, 0);
    early->ClearRenderTarget(true, true, engine::Color::Black());
    cam->AddCommandBuffer(engine::CameraEvent::AfterEverything, late);
    cam->AddCommandBuffer(engine::CameraEvent::BeforeImageEffectsOpaque, early);
    cam->AddCommandBuffer(engine::CameraEvent::BeforeImageEffectsOpaque, empty);
    cam->AddCommandBuffer(engine::CameraEvent::BeforeImageEffectsOpaque, empty);  // once only
    // Three and not four: adding the same buffer twice to one event has no further effect.
    EXPECT_EQ(cam->CommandBufferCount(), 3);
    Step();

    const CameraRenderRecord* r = RenderRecorder::Current().LastRenderOf(cam);
    ASSERT_EQ(r->commandBuffers.size(), 3u);
    EXPECT_EQ(r->commandBuffers[0].name, "early");
    // The blit and the clear both count as commands, but the clear leaves no blit record, so the
    // frame below has one blit.
    EXPECT_EQ(r->commandBuffers[0].commandCount, 2);
    EXPECT_EQ(r->commandBuffers[1].name, "empty");
    EXPECT_EQ(r->commandBuffers[2].name, "late");
    EXPECT_EQ(r->commandBuffers[2].event, engine::CameraEvent::AfterEverything);
    const auto blits = RenderRecorder::Current().BlitsInFrame(r->frame);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_TRUE(blits[0]->fromCommandBuffer);
    EXPECT_EQ(blits[0]->commandBufferName, "early");
    EXPECT_TRUE(blits[0]->target.Is(target));  // no target: the camera's
    EXPECT_EQ(blits[0]->camera.Get(), cam);

    // A released buffer drops out; removing all leaves none.
    engine::CommandBuffer::Release(empty);
    // Two buffers sat on this event. Releasing "empty" removes it without a call on the camera,
    // which leaves "early".
    EXPECT_EQ(cam->GetCommandBuffers(engine::CameraEvent::BeforeImageEffectsOpaque).size(), 1u);
    cam->RemoveAllCommandBuffers();
    Step();
    EXPECT_TRUE(RenderRecorder::Current().LastRenderOf(cam)->commandBuffers.empty());
}

TEST_F(RenderPhaseTest, RenderersDrawnRespectMaskViewAndReplacementTags) {
    engine::ShaderDefinition tagged;
    tagged.name = "Custom/Caster";
    // The same tag and value as the replacement shader below. That match decides which renderers
    // survive once the replacement is in force.
    tagged.tags = {{"ProjectShadow", "Caster"}};
    engine::Shader::Register(tagged);
    engine::ShaderDefinition replacement;
    replacement.name = "ProjectorShadow/ShadowCaster";
    replacement.tags = {{"ProjectShadow", "Caster"}};
    engine::Shader* caster = engine::Shader::Register(replacement);
    engine::Material taggedMat("Custom/Caster");
    engine::Material plainMat("Standard");

    Camera* cam = MakeCamera("Cam");
    cam->GetTransform()->SetPosition({0, 0, -10});
    // Creates a box renderer at a position, on a layer and with a material, and returns it so a
    // case can be adjusted further. A null material is one of the cases.
    auto place = [&](const std::string& name, engine::Vector3 pos, int layer, engine::Material* m) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform()->SetPosition(pos);
        o->SetLayer(layer);
        auto* r = o->AddComponent<rendertest::BoxRenderer>();
        r->SetSharedMaterial(m);
        return r;
    };
    place("InView", {0, 0, 0}, 0, &plainMat);
    // The camera stands at z = -10 and looks towards larger z, so z = -20 lies behind it.
    place("Behind", {0, 0, -20}, 0, &plainMat);
    place("OffToTheSide", {100, 0, 0}, 0, &plainMat);
    auto* wide = place("WideBoxReachingIn", {100, 0, 0}, 0, &plainMat);
    // The centre is at x = 100, outside the view, but a box this wide reaches back at least to x =
    // 0. Culling must therefore use the bounds and not the position.
    wide->size = {200, 1, 1};
    place("OtherLayer", {0, 0, 0}, 9, &taggedMat);
    place("NoMaterial", {0, 0, 0}, 0, nullptr);
    place("Disabled", {0, 0, 0}, 0, &plainMat)->SetEnabled(false);
    // Four objects drop out, for being behind, to the side, without a material or disabled. The
    // rest are listed in creation order.
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->drawnNames,
              (std::vector<std::string>{"InView", "WideBoxReachingIn", "OtherLayer"}));

    // The mask for layer 0 leaves out "OtherLayer", which is on layer 9.
    cam->SetCullingMask(engine::Layers::MaskOf(0));
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->drawnNames,
              (std::vector<std::string>{"InView", "WideBoxReachingIn"}));

    cam->SetCullingMask(engine::Layers::AllLayers);
    // Custom/Caster carries the ProjectShadow tag and Standard does not, so the objects with the
    // plain material are skipped even though they are in view.
    cam->SetReplacementShader(caster, "ProjectShadow");
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->drawnNames, (std::vector<std::string>{"OtherLayer"}));

    cam->SetReplacementShader(caster, "");  // no tag: everything is drawn with it
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->drawnNames.size(), 3u);
}

// Records visibility callbacks as words, so a test can check both their order and their number.
// The log pointer must be set before the first frame.
class VisibilityLog : public engine::ScriptComponent {
public:
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back("visible"); }
    void OnBecameInvisible() override { log->push_back("invisible"); }
};

TEST_F(RenderPhaseTest, VisibilityChangesAreReportedOnce) {
    Camera* cam = MakeCamera("Cam");
    cam->GetTransform()->SetPosition({0, 0, -10});
    engine::Material mat("Standard");
    SceneObject* o = SceneObject::Create("Thing");
    auto* r = o->AddComponent<rendertest::BoxRenderer>();
    r->SetSharedMaterial(&mat);
    std::vector<std::string> log;
    o->AddComponent<VisibilityLog>()->log = &log;

    Step();
    // The second frame changes nothing and must not report "visible" again; the same holds for the
    // repeated Step after the move.
    Step();
    EXPECT_TRUE(r->IsVisible());
    // z = -50 is behind the camera at z = -10.
    o->GetTransform()->SetPosition({0, 0, -50});
    Step();
    Step();
    EXPECT_FALSE(r->IsVisible());
    o->GetTransform()->SetPosition({0, 0, 0});
    // The object is back in front, but no camera is rendering, so it stays invisible and the log
    // gains no entry.
    cam->SetEnabled(false);
    Step();
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(RenderPhaseTest, AnExplicitRenderRecordsAtOnceButNotFromInsideItself) {
    Camera* cam = MakeCamera("Cam");
    // Render works on a disabled camera, and being disabled keeps the normal frame from adding
    // renders of its own.
    cam->SetEnabled(false);
    cam->Render();
    ASSERT_NE(RenderRecorder::Current().LastRenderOf(cam), nullptr);
    EXPECT_TRUE(RenderRecorder::Current().LastRenderOf(cam)->explicitRender);
    engine::LogCapture log;
    // The callback calls Render on the camera already rendering. That inner call is refused with
    // an error instead of recursing, so the count is 2: one for each outer call.
    cam->AddPreRenderCallback([](Camera& c) { c.Render(); });
    cam->Render();
    EXPECT_TRUE(log.Contains("while it is rendering", engine::LogLevel::Error));
    EXPECT_EQ(cam->RenderCount(), 2);
}

TEST_F(RenderPhaseTest, OnlyTheRecentFramesAreKept) {
    MakeCamera("Cam");
    RenderRecorder::Current().SetKeptFrames(3);
    // One camera over ten frames makes ten renders. The last three frames stay in the list, while
    // the total keeps counting what was dropped.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(RenderRecorder::Current().CameraRenders().size(), 3u);
    EXPECT_EQ(RenderRecorder::Current().TotalCameraRenders(), 10);
}

TEST_F(RenderPhaseTest, PostProcessingStandInsReportTheirActiveEffects) {
    Camera* cam = MakeCamera("Cam");
    auto* layer = cam->Owner()->AddComponent<engine::PostProcessLayer>();
    auto* volume = cam->Owner()->AddComponent<engine::PostProcessVolume>();
    volume->Profile().AddSettings(engine::PostProcessEffect::Bloom).active = true;
    // Added but not switched on, so it is in the profile yet missing from the first recorded list,
    // which holds Bloom alone.
    volume->Profile().AddSettings(engine::PostProcessEffect::Vignette);
    EXPECT_FALSE(volume->Profile().SetActive(engine::PostProcessEffect::DepthOfField, true));  // not in the profile
    EXPECT_TRUE(volume->Profile().HasSettings(engine::PostProcessEffect::Vignette));
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->postEffects,
              (std::vector<engine::PostProcessEffect>{engine::PostProcessEffect::Bloom}));

    volume->Profile().SetActive(engine::PostProcessEffect::Vignette, true);
    Step();
    EXPECT_EQ(RenderRecorder::Current().LastRenderOf(cam)->postEffects.size(), 2u);

    // The layer and the volume are both needed. Disabling the layer empties the list, and bringing
    // it back does not help once the volume is destroyed.
    layer->SetEnabled(false);
    Step();
    EXPECT_TRUE(RenderRecorder::Current().LastRenderOf(cam)->postEffects.empty());
    layer->SetEnabled(true);
    engine::Object::DestroyImmediate(volume);
    Step();
    EXPECT_TRUE(RenderRecorder::Current().LastRenderOf(cam)->postEffects.empty());
}

TEST_F(RenderPhaseTest, CameraFieldsAreReadFromTemplatesByName) {
    const engine::ComponentType* type = engine::ComponentRegistry::Find("Camera");
    ASSERT_NE(type, nullptr);
    const engine::TypeInfo& info = engine::TypeInfoOf<Camera>();
    // These are looked up as strings, so renaming a field breaks templates at run time and not at
    // compile time. This list catches that.
    for (const char* field : {"fieldOfView", "orthographic", "orthographicSize", "nearClipPlane", "farClipPlane",
                              "depth", "clearFlags", "backgroundColor", "cullingMask", "targetTexture"}) {
        EXPECT_NE(info.Find(field), nullptr) << field;
    }
    Camera* cam = MakeCamera("Cam");
    // The value goes in as a double through the type information and is read back as a float from
    // the camera's own getter.
    ASSERT_TRUE(info.Find("fieldOfView")->Set(cam, 35.0));
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 35.0f);
}

}  // namespace
