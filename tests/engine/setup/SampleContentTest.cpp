// The sample content's engine-component template, read from the packaged bundles the
// build makes: every engine component kind comes back with its template values.

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

const std::string kPackaged = std::string(ZAN_BINARY_DIR) + "/packaged";

TEST(SampleContent, TheEngineComponentTemplateBuildsEveryKind) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    for (const char* bundle : {"images.bundle", "sound.bundle", "samples.bundle"}) {
        ASSERT_NE(engine::AssetDatabase::Current().OpenBundle(kPackaged + "/AssetBundles/" + bundle), nullptr) << bundle;
    }
    engine::AssetBundle* samples = engine::AssetDatabase::Current().FindBundle("samples.bundle");
    auto* prefab = samples->Load<engine::Template>("Assets/BundleResources/Samples/EngineComponents.prefab");
    ASSERT_NE(prefab, nullptr);

    engine::Handle<engine::SceneObject> root = engine::Instantiate(*prefab);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "EngineComponents");
    auto child = [&](const char* path) {
        engine::SceneObject* o = root->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    };

    EXPECT_FLOAT_EQ(child("Camera")->GetComponent<engine::Camera>()->FieldOfView(), 50.0f);
    EXPECT_NE(child("Sun")->GetComponent<engine::Light>(), nullptr);
    EXPECT_NE(child("Canvas")->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(child("Canvas/Title")->GetComponent<engine::Text>()->GetText(), "Ready");
    auto* image = child("Canvas/Icon")->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
    EXPECT_NE(image->GetSprite(), nullptr);
    EXPECT_NE(child("Canvas/Icon")->GetComponent<engine::Button>(), nullptr);
    EXPECT_FLOAT_EQ(child("Crate")->GetComponent<engine::Rigidbody>()->Mass(), 2.0f);
    EXPECT_NE(child("Crate")->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_TRUE(child("Ball")->GetComponent<engine::SphereCollider>()->IsTrigger());
    EXPECT_NE(child("Ramp")->GetComponent<engine::MeshFilter>()->SharedMesh(), nullptr);
    EXPECT_NE(child("Ramp")->GetComponent<engine::MeshRenderer>()->SharedMaterial(), nullptr);
    EXPECT_FLOAT_EQ(child("Model")->GetComponent<engine::Animator>()->GetClipLength("Glow"), 0.5f);
    EXPECT_NE(child("Flash")->GetComponent<engine::Animation>()->GetState("Glow"), nullptr);
    EXPECT_FALSE(child("Sparks")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    EXPECT_EQ(child("Laser")->GetComponent<engine::LineRenderer>()->PositionCount(), 2);
    auto* click = child("Click")->GetComponent<engine::AudioSource>();
    ASSERT_NE(click->Clip(), nullptr);
    EXPECT_FLOAT_EQ(click->Volume(), 0.8f);
    EXPECT_FALSE(click->IsPlaying());
    engine::Engine::Reset();
}

TEST(SampleContent, TheStartSceneHoldsTheApplicationSkeleton) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    ASSERT_EQ(engine::SceneManager::StartSceneName(), "App");
    ASSERT_TRUE(engine::SceneManager::LoadScene("App"));
    engine::Engine::Current().Frame();

    // The application root waits inactive until the launcher beside it starts it.
    engine::SceneObject* app = nullptr;
    for (engine::SceneObject* root : engine::SceneManager::GetActiveScene().GetRoots()) {
        if (root->Name() == "App") app = root;
    }
    ASSERT_NE(app, nullptr);
    for (const char* path : {"Main Camera", "UI/UICamera", "UI/UIPanel", "UITop", "UI3D/UI3DCamera", "UI3D/UI3DPanel",
                             "UI3DForward/UI3DCamera", "UI3DForward/UI3DPanel", "Sound/Music", "Sound/Voice"}) {
        EXPECT_NE(app->Find(path), nullptr) << path;
    }
    auto* uiCanvas = app->Find("UI")->GetComponent<engine::Canvas>();
    ASSERT_NE(uiCanvas, nullptr);
    EXPECT_EQ(uiCanvas->WorldCamera(), app->Find("UI/UICamera")->GetComponent<engine::Camera>());
    EXPECT_NE(app->Find("Sound/Music")->GetComponent<engine::AudioSource>(), nullptr);
    engine::Engine::Reset();
}

TEST(SampleContent, TheBootScreenTemplateIsABuiltinResource) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    engine::AssetDatabase::Current().SetBuiltinFolder(kPackaged + "/Resources");
    auto* view = engine::AssetDatabase::Current().LoadBuiltin<engine::Template>("UI/Prefabs/StartupView");
    ASSERT_NE(view, nullptr);
    engine::Handle<engine::SceneObject> root = engine::Instantiate(*view);
    ASSERT_TRUE(root);
    auto* bar = root->GetComponentInChildren<engine::Scrollbar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->HandleRect(), root->Find("Loading/Bar/Handle")->GetComponent<engine::RectTransform>());
    EXPECT_NE(root->Find("Loading/Percent")->GetComponent<engine::Text>(), nullptr);
    EXPECT_NE(root->Find("Loading/Icon"), nullptr);
    engine::Engine::Reset();
}

}  // namespace
