// The project settings: what a document sets, what it leaves at the defaults, and that a
// load applies the layer table, the scene list and the engine's time settings.

#include <gtest/gtest.h>

#include "../device/TempFolder.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Files.h"

namespace {

using engine::ProjectSettings;

// Loads settings documents and checks what arrives in the layer table, the scene list and the
// engine's time settings. These are static and outlive a test, so the fixture resets the settings
// and the engine both before and after each one. Load reads a file and derives the scene folder
// from its place, while LoadText takes the text and that folder directly. The other tests give
// damaged input, where a bad member costs only itself and a bad document is refused whole.
class ProjectSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ProjectSettings::Reset();
    }
    void TearDown() override {
        ProjectSettings::Reset();
        engine::Engine::Reset();
    }
};

TEST_F(ProjectSettingsTest, LoadAppliesEveryPart) {
    engine::testing::TempFolder folder;
    // A layer's number is its position in the list, and empty strings hold a place: Water is 4,
    // Player 8, PlayerBullet 9 and Enemy 10.
    ASSERT_TRUE(engine::Files::Write(folder / "ProjectSettings.json", R"({
        "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Player", "PlayerBullet", "Enemy"],
        "tags": ["Untagged", "MainCamera", "Player"],
        "ignoredCollisions": [["Player", "PlayerBullet"], ["Enemy", "Enemy"]],
        "gravity": [0, -20, 0],
        "fixedTimestep": 0.01,
        "maximumDeltaTime": 0.1,
        "quality": {"default": "High", "presets": [
            {"name": "Low", "pixelLightCount": 0, "shadows": "Disable", "antiAliasing": 0},
            {"name": "High", "pixelLightCount": 4, "shadows": "All", "antiAliasing": 4, "softParticles": true}]},
        "screen": {"width": 1920, "height": 1080, "targetFrameRate": 30},
        "scenes": ["App", "1005"]
    })"));
    std::string error;
    ASSERT_TRUE(ProjectSettings::Load(folder / "ProjectSettings.json", &error)) << error;

    EXPECT_EQ(engine::Layers::NameToLayer("PlayerBullet"), 9);
    EXPECT_EQ(engine::Layers::LayerToName(3), "");
    EXPECT_TRUE(ProjectSettings::IsTag("MainCamera"));
    EXPECT_FALSE(ProjectSettings::IsTag("Enemy"));
    // The document gives the pair in one order only, and it must hold in both.
    EXPECT_FALSE(ProjectSettings::LayersCollide(8, 9));
    EXPECT_FALSE(ProjectSettings::LayersCollide(9, 8));
    // A pair of equal names stops a layer from colliding with itself.
    EXPECT_FALSE(ProjectSettings::LayersCollide(10, 10));
    EXPECT_TRUE(ProjectSettings::LayersCollide(8, 10));
    // Pairs that are not listed collide, even for layer 31, which has no name.
    EXPECT_TRUE(ProjectSettings::LayersCollide(0, 31));
    // Player ignores layer 9 alone, so every bit but that one is set.
    EXPECT_EQ(ProjectSettings::CollisionMask(8), ~engine::Layers::MaskOf(9));
    EXPECT_EQ(ProjectSettings::Gravity(), engine::Vector3(0, -20, 0));
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(engine::Time::MaximumDeltaTime(), 0.1f);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
    ASSERT_NE(ProjectSettings::FindQualityPreset("Low"), nullptr);
    EXPECT_EQ(ProjectSettings::FindQualityPreset("Low")->shadows, engine::ShadowQuality::Disable);
    // The default is found by its name. "High" is second in the list, so taking the first preset
    // would fail.
    EXPECT_EQ(ProjectSettings::DefaultQualityPreset()->name, "High");
    EXPECT_TRUE(ProjectSettings::DefaultQualityPreset()->softParticles);
    EXPECT_EQ(ProjectSettings::Current().screen.width, 1920);
    EXPECT_EQ(ProjectSettings::Current().screen.orientation, "LandscapeLeft");  // default
    EXPECT_EQ(engine::SceneManager::StartSceneName(), "App");
    // The scene folder lies beside the settings file.
    EXPECT_EQ(engine::SceneManager::BuiltinSceneFolder(), folder / "Scenes");

    // A fresh engine gets the time settings again on request.
    engine::Engine::Reset();
    // The reset returns the engine to its own step of 0.02, while the settings still hold the
    // loaded 0.01. They reach the new engine only through the call below.
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
    ProjectSettings::ApplyToEngine();
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.01f);
}

// Each text has one bad member. The load still succeeds, logs a warning and leaves the defaults in
// place.
TEST_F(ProjectSettingsTest, BadMembersKeepTheirDefaults) {
    struct Case {
        const char* text;
        // A part of the warning that shows which member or value was meant.
        const char* logged;
    };
    // Covers a value out of range, wrong types, a vector that is too short, an unknown layer name,
    // a pair with one name and an unknown member.
    for (const Case& c : {Case{R"({"fixedTimestep": 0})", "fixedTimestep"}, Case{R"({"fixedTimestep": "fast"})", "fixedTimestep"},
                          Case{R"({"gravity": [1, 2]})", "gravity"}, Case{R"({"ignoredCollisions": [["Default", "Nope"]]})", "Nope"},
                          Case{R"({"ignoredCollisions": [["Default"]]})", "pair"}, Case{R"({"layers": 3})", "layers"},
                          Case{R"({"colour": 1})", "colour"}}) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so a warning from an earlier one cannot satisfy the check.
        engine::LogCapture log;
        std::string error;
        ASSERT_TRUE(ProjectSettings::LoadText(c.text, "Scenes", &error)) << error;
        EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Warning));
        // Comparing with a new object keeps the test right when a default changes.
        const engine::ProjectSettingsData defaults;
        EXPECT_EQ(ProjectSettings::Current().fixedTimestep, defaults.fixedTimestep);
        EXPECT_EQ(ProjectSettings::Current().gravity, defaults.gravity);
        EXPECT_EQ(ProjectSettings::Current().collides, defaults.collides);
        EXPECT_EQ(ProjectSettings::Current().layers, defaults.layers);
    }
}

// Tries a file that cannot be read, a top-level array and broken JSON. Each must be refused before
// anything is applied.
TEST_F(ProjectSettingsTest, AFileThatIsNoSettingsDocumentChangesNothing) {
    // Serves as a marker: a failed load that reset or replaced the layer table would lose "Mine".
    engine::Layers::SetNames({"Default", "Mine"});
    std::string error;
    EXPECT_FALSE(ProjectSettings::Load("/nonexistent/ProjectSettings.json", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ProjectSettings::LoadText("[1, 2]", "Scenes", &error));
    EXPECT_FALSE(ProjectSettings::LoadText("{", "Scenes", &error));
    EXPECT_EQ(engine::Layers::NameToLayer("Mine"), 1);
}

}  // namespace
