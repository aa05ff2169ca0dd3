/*
 * Checks that registration makes the engine's components findable by name, and that a project
 * settings file reaches layers, physics, time and screen. The settings tests write JSON into a
 * temporary folder, load it, and read the values back through the static interfaces of those
 * systems. Since that state is shared by the whole process, the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/Screen.h"
#include "engine/setup/EngineSetup.h"

namespace {

TEST(EngineSetup, EveryEngineComponentIsKnownByName) {
    engine::RegisterAllEngineComponents();
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Camera",
                             "Light", "Projector", "Canvas", "RectTransform", "Text", "Image", "Button", "Animator",
                             "Animation", "ParticleSystem", "LineRenderer", "TrailRenderer", "SpriteRenderer",
                             "MeshFilter", "MeshRenderer", "AudioSource"}) {
        // Names the missing component on failure and goes on, so one run lists them all.
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;
    }
}

class ProjectSettingsWiring : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The test's own name is part of the folder name, which keeps the fixture's tests out of
        // each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("zan-setup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        engine::ProjectSettings::Reset();
        // Without this the gravity of -20 loaded by one test would still be set when another
        // expects -9.81.
        engine::PhysicsSettings::Reset();
        engine::Engine::Reset();
    }
    std::filesystem::path folder_;
};

TEST_F(ProjectSettingsWiring, SettingsReachPhysicsTimeAndScreen) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(folder_ / "ProjectSettings.json") << R"({
        "layers": ["Default", "", "", "", "", "", "", "", "Map", "Character", "MonsterDead"],
        "ignoredCollisions": [["Character", "MonsterDead"]],
        "gravity": [0, -20, 0],
        "fixedTimestep": 0.01,
        "screen": {"width": 800, "height": 600}
    })";
    ASSERT_TRUE(engine::LoadProjectSettings(folder_.string()));
    int character = engine::Layers::NameToLayer("Character");
    int dead = engine::Layers::NameToLayer("MonsterDead");
    int map = engine::Layers::NameToLayer("Map");
    ASSERT_GE(character, 0);
    EXPECT_FALSE(engine::PhysicsSettings::LayersCollide(character, dead));
    // Only the listed pair stops colliding; Character still meets other layers.
    EXPECT_TRUE(engine::PhysicsSettings::LayersCollide(character, map));
    EXPECT_FLOAT_EQ(engine::PhysicsSettings::Gravity().y, -20.0f);
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.01f);
    EXPECT_EQ(engine::Screen::Width(), 800);
    EXPECT_EQ(engine::Screen::Height(), 600);
}

TEST_F(ProjectSettingsWiring, AMissingFileIsReportedAndChangesNothing) {
    // Capturing starts before the load, since the error is logged during it.
    engine::LogCapture capture;
    EXPECT_FALSE(engine::LoadProjectSettings(folder_.string()));
    EXPECT_TRUE(capture.Contains("Project settings not loaded", engine::LogLevel::Error));
    EXPECT_FLOAT_EQ(engine::PhysicsSettings::Gravity().y, -9.81f);
}

}  // namespace
