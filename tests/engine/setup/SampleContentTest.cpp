// The sample content's engine-component template, read from the packaged bundles the
// build makes: every engine component kind comes back with its template values; the
// boot screen template among the built-in resources.

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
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

// The macro's text is turned into a std::string first, so that + joins strings; two character
// pointers could not be added.
const std::string kPackaged = std::string(ZAN_BINARY_DIR) + "/packaged";

// The component T on the object at `path` below `root`: a failure, and null, when the
// object or the component is missing, so the checks that follow skip it.
template <class T>
T* ComponentAt(engine::SceneObject* root, const char* path) {
    // The path is relative to root and uses slashes for depth, as in "Canvas/Title".
    engine::SceneObject* o = root->Find(path);
    if (o == nullptr) {
        // ADD_FAILURE records the failure without leaving the test, so the remaining objects are
        // still examined.
        ADD_FAILURE() << "no object at " << path;
        return nullptr;
    }
    T* c = o->GetComponent<T>();
    if (c == nullptr) ADD_FAILURE() << "no such component on " << path;
    return c;
}

// Builds the whole template in the order loading needs: component types registered, settings
// loaded, bundles opened, template loaded, then instantiated. ASSERT guards the steps whose result
// is dereferenced later, while single components use the softer checks of ComponentAt.
TEST(SampleContent, TheEngineComponentTemplateBuildsEveryKind) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    // The bundles are open before the template loads, because the checks below expect its
    // references to a sprite, mesh, material and clips to be filled in.
    for (const char* bundle : {"images.bundle", "sound.bundle", "samples.bundle"}) {
        ASSERT_NE(engine::AssetDatabase::Current().OpenBundle(kPackaged + "/AssetBundles/" + bundle), nullptr) << bundle;
    }
    // An open bundle is found by its bare file name, without the folder it was opened from.
    engine::AssetBundle* samples = engine::AssetDatabase::Current().FindBundle("samples.bundle");
    ASSERT_NE(samples, nullptr);
    auto* prefab = samples->Load<engine::Template>("Assets/BundleResources/Samples/EngineComponents.prefab");
    ASSERT_NE(prefab, nullptr);

    engine::Handle<engine::SceneObject> root = engine::Instantiate(*prefab);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "EngineComponents");
    // The raw pointer may be kept for the rest of the test because nothing here destroys the root
    // or runs a frame.
    engine::SceneObject* r = root.Get();
    if (auto* camera = ComponentAt<engine::Camera>(r, "Camera")) {
        EXPECT_FLOAT_EQ(camera->FieldOfView(), 50.0f);
    }
    // The result is not needed: the call itself records a failure when the light is missing.
    ComponentAt<engine::Light>(r, "Sun");
    ComponentAt<engine::Canvas>(r, "Canvas");
    if (auto* title = ComponentAt<engine::Text>(r, "Canvas/Title")) {
        EXPECT_EQ(title->GetText(), "Ready");
    }
    if (auto* image = ComponentAt<engine::Image>(r, "Canvas/Icon")) {
        EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
        EXPECT_NE(image->GetSprite(), nullptr);
    }
    // The button sits on the same object as the image checked above.
    ComponentAt<engine::Button>(r, "Canvas/Icon");
    if (auto* body = ComponentAt<engine::Rigidbody>(r, "Crate")) {
        EXPECT_FLOAT_EQ(body->Mass(), 2.0f);
    }
    ComponentAt<engine::BoxCollider>(r, "Crate");
    if (auto* ball = ComponentAt<engine::SphereCollider>(r, "Ball")) {
        EXPECT_TRUE(ball->IsTrigger());
    }
    // Ramp carries both halves of a visible mesh: the filter holds the shape and the renderer
    // holds the material.
    if (auto* filter = ComponentAt<engine::MeshFilter>(r, "Ramp")) {
        EXPECT_NE(filter->SharedMesh(), nullptr);
    }
    if (auto* renderer = ComponentAt<engine::MeshRenderer>(r, "Ramp")) {
        EXPECT_NE(renderer->SharedMaterial(), nullptr);
    }
    // The clip is looked up by name and must last half a second, so the animation data has to have
    // come along with the component.
    if (auto* animator = ComponentAt<engine::Animator>(r, "Model")) {
        EXPECT_FLOAT_EQ(animator->GetClipLength("Glow"), 0.5f);
    }
    if (auto* flash = ComponentAt<engine::Animation>(r, "Flash")) {
        EXPECT_NE(flash->GetState("Glow"), nullptr);
    }
    // No frame has run since Instantiate, so this shows that building the object alone doesn't
    // start the effect.
    if (auto* sparks = ComponentAt<engine::ParticleSystem>(r, "Sparks")) {
        EXPECT_FALSE(sparks->IsPlaying());
    }
    if (auto* laser = ComponentAt<engine::LineRenderer>(r, "Laser")) {
        EXPECT_EQ(laser->PositionCount(), 2);
    }
    if (auto* click = ComponentAt<engine::AudioSource>(r, "Click")) {
        EXPECT_NE(click->Clip(), nullptr);
        EXPECT_FLOAT_EQ(click->Volume(), 0.8f);
        EXPECT_FALSE(click->IsPlaying());
    }
    // A failed ASSERT returns before reaching this line, which is why each test also resets the
    // engine at its start.
    engine::Engine::Reset();
}

TEST(SampleContent, TheBootScreenTemplateIsABuiltinResource) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    // The folder must be set before LoadBuiltin, whose name is relative to it and, unlike the
    // bundle path in the other test, is given without an extension.
    engine::AssetDatabase::Current().SetBuiltinFolder(kPackaged + "/Resources");
    auto* view = engine::AssetDatabase::Current().LoadBuiltin<engine::Template>("UI/Prefabs/StartupView");
    ASSERT_NE(view, nullptr);
    engine::Handle<engine::SceneObject> root = engine::Instantiate(*view);
    ASSERT_TRUE(root);
    // Searches the whole hierarchy, so the scrollbar's place is left open while the paths below
    // are fixed.
    auto* bar = root->GetComponentInChildren<engine::Scrollbar>();
    ASSERT_NE(bar, nullptr);
    if (auto* handle = ComponentAt<engine::RectTransform>(root.Get(), "Loading/Bar/Handle")) {
        // The scrollbar's reference has to lead to the handle inside this very instance; one that
        // still pointed into the template would fail the pointer comparison.
        EXPECT_EQ(bar->HandleRect(), handle);
    }
    ComponentAt<engine::Text>(root.Get(), "Loading/Percent");
    // Only the object has to exist here; no component on it is required.
    EXPECT_NE(root->Find("Loading/Icon"), nullptr);
    engine::Engine::Reset();
}

}  // namespace
