// The projector shadow: its texture, projector and shadow camera after the first frame,
// what the shadow camera draws, the space key's two modes, and what it releases.

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Material.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Primitives.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Input.h"
#include "presentation/shadow/ProjectorShadow.h"
#include "presentation/shadow/ShadowSetup.h"

namespace {

// Drives the shadow component through whole engine frames and checks what it leaves on its own
// object, on the projector's material and in the render recorder. The fixture resets the engine
// around every test and registers three shaders, two carrying the ProjectShadow tag and one
// without it; MakeShadow and Caster build the scene from these. The component sets itself up
// during a frame, so a test configures it first and runs Frames before reading its fields. Key
// events are queued in the same way and show their effect after the next frame.
constexpr int kCasterLayer = 8;
constexpr int kOtherLayer = 9;
constexpr int kIgnoredLayer = 10;

class ProjectorShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        RegisterShadowComponents();
        // The replacement shader and "Test/Casting" carry the same value for the ProjectShadow
        // tag, which is what lets an object be drawn by the replacement. "Test/Plain" has no tag,
        // so its objects drop out of the shadow.
        engine::ShaderDefinition caster;
        caster.name = ProjectorShadow::kCasterShader;
        caster.tags = {{"ProjectShadow", "Caster"}};
        engine::Shader::Register(caster);
        engine::ShaderDefinition tagged;
        tagged.name = "Test/Casting";
        tagged.tags = {{"ProjectShadow", "Caster"}};
        engine::Shader::Register(tagged);
        engine::ShaderDefinition plain;
        plain.name = "Test/Plain";
        engine::Shader::Register(plain);
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame();
    }

    // The rig's "ProjectorShadow" child as the template would hold it: a projector looking
    // down with its receiving material, and the shadow component.
    ProjectorShadow* MakeShadow() {
        engine::SceneObject* o = engine::SceneObject::Create("ProjectorShadow");
        o->GetTransform()->SetPosition({0.0f, 20.0f, 0.0f});
        // Turning 90 degrees about x points the forward axis straight down from height 20.
        o->GetTransform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
        auto* projector = o->AddComponent<engine::Projector>();
        // The shadow camera must take over these two distances, so the first test compares them
        // with the camera's own clip planes.
        projector->SetNearClipPlane(0.5f);
        projector->SetFarClipPlane(60.0f);
        receiver_ = engine::RuntimeMaterial::New(engine::Shader::Find("Test/Plain"));
        projector->SetMaterial(receiver_);
        // The component comes after the projector has its material, because without one its setup
        // stops with an error. The masks are filled in before any frame runs, since the first
        // frame passes them on to the camera and the projector.
        auto* shadow = o->AddComponent<ProjectorShadow>();
        shadow->mLayerCaster = engine::LayerMask(1u << kCasterLayer);
        shadow->mLayerIgnoreReceiver = engine::LayerMask(1u << kIgnoredLayer);
        return shadow;
    }

    // Makes a cube that differs from the others only in name, layer and shader. The name is what
    // the recorder lists in drawnNames, and the shader must be one that SetUp registered.
    engine::SceneObject* Caster(const char* name, int layer, const char* shader) {
        engine::SceneObject* o = engine::CreatePrimitive("Cube");
        o->SetName(name);
        o->SetLayer(layer);
        auto* material = engine::RuntimeMaterial::New(engine::Shader::Find(shader));
        o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        return o;
    }

    // The material of the latest MakeShadow call, null before it. Tests read _ShadowTex from it to
    // see whether the shadow texture is bound.
    engine::RuntimeMaterial* receiver_ = nullptr;
};

TEST_F(ProjectorShadowTest, TheFirstFrameSetsUpTextureProjectorAndShadowCamera) {
    ProjectorShadow* shadow = MakeShadow();
    Frames(1);

    engine::RenderTexture* rt = shadow->mShadowRT.Get();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->Name(), "ShadowRT");
    EXPECT_EQ(rt->Descriptor(), engine::RenderTextureDescriptor(2048, 2048, engine::RenderTextureFormat::R8, 0));
    EXPECT_EQ(rt->AntiAliasing(), 1);
    EXPECT_EQ(rt->Filter(), engine::FilterMode::Bilinear);
    EXPECT_EQ(rt->Wrap(), engine::TextureWrapMode::Clamp);

    engine::Projector* projector = shadow->mProjector.Get();
    ASSERT_NE(projector, nullptr);
    EXPECT_TRUE(projector->Orthographic());
    // The orthographic size is half the height of the view, so 23 covers 46 units. The camera
    // below needs the same size, or the drawn shadow and its projection would differ in scale.
    EXPECT_FLOAT_EQ(projector->OrthographicSize(), 23.0f) << "a 46 x 46 square";
    // Layers are compared as bit masks, not indices: layer 10 gives 1 << 10 = 1024.
    EXPECT_EQ(projector->IgnoreLayers(), 1u << kIgnoredLayer);
    EXPECT_EQ(receiver_->GetTexture("_ShadowTex"), rt);

    engine::Camera* cam = shadow->mShadowCam.Get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->Owner(), shadow->Owner()) << "it shares the projector's pose";
    EXPECT_EQ(cam->ClearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->BackgroundColor().r, 0.0f);
    EXPECT_TRUE(cam->Orthographic());
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 23.0f);
    EXPECT_FLOAT_EQ(cam->Depth(), 0.0f);
    EXPECT_FLOAT_EQ(cam->NearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(cam->FarClipPlane(), 60.0f);
    EXPECT_EQ(cam->TargetTexture(), rt);
    EXPECT_EQ(cam->CullingMask(), 1u << kCasterLayer);
    ASSERT_NE(cam->ReplacementShader(), nullptr);
    EXPECT_EQ(cam->ReplacementShader()->Name(), "ProjectorShadow/ShadowCaster");
    EXPECT_EQ(cam->ReplacementTag(), "ProjectShadow");
}

// Each object tests one filter. "Rider" passes both, "Untagged" is on the right layer but its
// shader lacks the tag, and "Road" has the tag but sits on layer 9, outside the culling mask.
TEST_F(ProjectorShadowTest, OnlyTaggedCastersOfTheCasterLayersAreDrawnIntoTheShadow) {
    ProjectorShadow* shadow = MakeShadow();
    Caster("Rider", kCasterLayer, "Test/Casting");
    Caster("Untagged", kCasterLayer, "Test/Plain");
    Caster("Road", kOtherLayer, "Test/Casting");
    Frames(2);
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(shadow->mShadowCam.Get());
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->target.Is(shadow->mShadowRT.Get()));
    EXPECT_EQ(render->drawnNames, std::vector<std::string>{"Rider"});
    EXPECT_EQ(render->replacementShader, "ProjectorShadow/ShadowCaster");
}

TEST_F(ProjectorShadowTest, TheSpaceKeyTogglesTheEmptyCommandBufferMode) {
    ProjectorShadow* shadow = MakeShadow();
    Caster("Rider", kCasterLayer, "Test/Casting");
    Frames(1);
    engine::Camera* cam = shadow->mShadowCam.Get();

    engine::Input::QueueKeyDown(engine::KeyCode::Space);
    Frames(1);
    EXPECT_TRUE(shadow->mUseCommandBuf);
    // An empty mask leaves the camera nothing to draw, and the attached buffer holds no commands,
    // so the texture receives no casters in this mode.
    EXPECT_EQ(cam->CullingMask(), 0u);
    // A handle, not a raw pointer: it turns false once the buffer is destroyed, which lets the end
    // of the test check the release without touching a dead object.
    engine::Handle<engine::CommandBuffer> firstBuffer = shadow->mCommandBuf;
    ASSERT_TRUE(firstBuffer);
    EXPECT_EQ(cam->GetCommandBuffers(engine::CameraEvent::BeforeImageEffectsOpaque),
              std::vector<engine::CommandBuffer*>{firstBuffer.Get()});
    EXPECT_EQ(firstBuffer->CommandCount(), 0);
    ASSERT_TRUE(shadow->mReplaceMat);
    EXPECT_EQ(shadow->mReplaceMat->ShaderName(), "ProjectorShadow/ShadowCaster");
    const auto* render = engine::RenderRecorder::Current().LastRenderOf(cam);
    EXPECT_TRUE(render->drawn.empty()) << "the shadow disappears";

    // The key is let go before it is pressed again, so that the frame sees a new press.
    engine::Input::QueueKeyUp(engine::KeyCode::Space);
    engine::Input::QueueKeyDown(engine::KeyCode::Space);
    Frames(1);
    EXPECT_FALSE(shadow->mUseCommandBuf);
    EXPECT_EQ(cam->CullingMask(), 1u << kCasterLayer);
    // Going back restores the mask but keeps the buffer and the replacement material; the buffer
    // is replaced only on the next switch into the mode.
    EXPECT_EQ(cam->CommandBufferCount(), 1) << "the empty buffer stays attached";
    EXPECT_TRUE(shadow->mReplaceMat);
    EXPECT_EQ(engine::RenderRecorder::Current().LastRenderOf(cam)->drawnNames, std::vector<std::string>{"Rider"});

    // A second switch to the command-buffer mode releases the first buffer.
    engine::Input::QueueKeyUp(engine::KeyCode::Space);
    engine::Input::QueueKeyDown(engine::KeyCode::Space);
    Frames(1);
    EXPECT_FALSE(firstBuffer);
    // One and not two: the released buffer has also left the camera, and its successor took the
    // place.
    EXPECT_EQ(cam->CommandBufferCount(), 1);
}

TEST_F(ProjectorShadowTest, DestroyingTheComponentReleasesWhatItMade) {
    ProjectorShadow* shadow = MakeShadow();
    Frames(1);
    // The switch to the command-buffer mode comes first so that the buffer and the replacement
    // material exist too, and all four handles start out valid.
    engine::Input::QueueKeyDown(engine::KeyCode::Space);
    Frames(1);
    // The handles and the owner are copied out beforehand, because the component's own fields
    // can't be read after it is destroyed.
    engine::Handle<engine::RenderTexture> rt = shadow->mShadowRT;
    engine::Handle<engine::CommandBuffer> buffer = shadow->mCommandBuf;
    engine::Handle<engine::RuntimeMaterial> material = shadow->mReplaceMat;
    engine::Handle<engine::Camera> cam = shadow->mShadowCam;
    engine::SceneObject* owner = shadow->Owner();
    ASSERT_TRUE(rt && buffer && material && cam);
    engine::Object::DestroyImmediate(shadow);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(buffer);
    EXPECT_FALSE(material);
    EXPECT_FALSE(cam);
    // The material belongs to the projector and outlives the component, so the texture must be
    // unbound from it as well as destroyed.
    EXPECT_EQ(receiver_->GetTexture("_ShadowTex"), nullptr);
    EXPECT_NE(owner->GetComponent<engine::Projector>(), nullptr) << "the projector stays";

    // Destroying the whole object works as well.
    ProjectorShadow* second = MakeShadow();
    Frames(1);
    engine::Handle<engine::RenderTexture> rt2 = second->mShadowRT;
    engine::Object::DestroyImmediate(second->Owner());
    EXPECT_FALSE(rt2);
}

TEST_F(ProjectorShadowTest, WithoutAProjectorMaterialNothingIsSetUp) {
    engine::SceneObject* o = engine::SceneObject::Create("Bare");
    o->AddComponent<engine::Projector>();
    auto* shadow = o->AddComponent<ProjectorShadow>();
    // The capture starts before the frame, since the error is logged during setup.
    engine::LogCapture log;
    Frames(1);
    EXPECT_TRUE(log.Contains("needs a projector with a material", engine::LogLevel::Error));
    EXPECT_FALSE(shadow->mShadowRT);
    EXPECT_EQ(o->GetComponent<engine::Camera>(), nullptr);
}

}  // namespace
