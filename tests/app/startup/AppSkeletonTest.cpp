// The sample content's start scene: the application skeleton the game's start-up
// builds on, read from the packaged content.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Canvas.h"

namespace {

// The folder that the runner test also starts from; ZAN_BINARY_DIR is a macro set by the build.
const std::string kPackaged = std::string(ZAN_BINARY_DIR) + "/packaged";

// This is a plain test without the StartupTest fixture, so it resets the engine itself before and
// after. It registers only the engine's component types and looks up only those.
TEST(AppSkeleton, TheStartSceneHoldsTheApplicationSkeleton) {
    engine::Engine::Reset();
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(engine::LoadProjectSettings(kPackaged));
    ASSERT_EQ(engine::SceneManager::StartSceneName(), "App");
    // LoadScene only asks for the scene, which is built during the next frame; the roots can be
    // read after Frame() and not before.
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
    engine::SceneObject* ui = app->Find("UI");
    engine::SceneObject* uiCamera = app->Find("UI/UICamera");
    engine::SceneObject* music = app->Find("Sound/Music");
    // The loop above goes on after a missing path so that it can report each one. These three
    // pointers are dereferenced below, so here the test has to stop if one is null.
    ASSERT_TRUE(ui != nullptr && uiCamera != nullptr && music != nullptr);
    auto* uiCanvas = ui->GetComponent<engine::Canvas>();
    ASSERT_NE(uiCanvas, nullptr);
    EXPECT_EQ(uiCanvas->WorldCamera(), uiCamera->GetComponent<engine::Camera>());
    EXPECT_NE(music->GetComponent<engine::AudioSource>(), nullptr);
    engine::Engine::Reset();
}

}  // namespace
