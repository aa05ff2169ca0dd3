// The small service classes: the log service's levels and formats, the sound-bank
// service's one-frame start-up, and the ray-cast helper.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/AudioService.h"
#include "base/LogService.h"
#include "base/PhysicsUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"

namespace ZanGame {
namespace {

// Gives the audio start-up routine an object to run on.
class Host : public engine::ScriptComponent {};

class SmallServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine, the physics settings, the layers and the singletons all outlive a test, so
        // each is reset on both sides of it.
        engine::Engine::Reset();
        engine::PhysicsSettings::Reset();
        engine::Layers::Reset();
        Singletons::DestroyAll();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::PhysicsSettings::Reset();
        engine::Layers::Reset();
        Singletons::DestroyAll();
    }
};

TEST_F(SmallServicesTest, TheLogServiceWritesEachLevelAndFormat) {
    LogService* logs = LogService::Instance();
    EXPECT_TRUE(logs->Initialize());
    // Capturing starts after Initialize, so its output is not counted. Shutdown falls inside the
    // capture, and the size check below holds only if it writes no line.
    engine::LogCapture capture;
    const std::vector<std::string> args = {"3", "road"};
    logs->LogDebug("debug");
    logs->LogInfo(42);
    logs->LogWarning(1.5f);
    logs->LogError(std::string("error"));
    logs->LogException(std::runtime_error("thrown"));
    // Placeholders pick from args by index: "{1} {0}" gives "road 3", "{0}{0}" gives "33", and
    // "{1}" alone leaves "3" unused.
    logs->LogDebugFormat("{0} {1}", args);
    logs->LogInfoFormat("{1}", args);
    logs->LogWarningFormat("{1} {0}", args);
    logs->LogErrorFormat("{0}{0}", args);
    logs->Shutdown();

    struct Expected {
        engine::LogLevel level;
        const char* text;
    };
    // Listed in the order of the calls above. Debug text arrives at the Info level, and an
    // exception arrives as an Error with a prefix before its message.
    const Expected expected[] = {
        {engine::LogLevel::Info, "debug"},          {engine::LogLevel::Info, "42"},
        {engine::LogLevel::Warning, "1.5"},         {engine::LogLevel::Error, "error"},
        {engine::LogLevel::Error, "Exception: thrown"}, {engine::LogLevel::Info, "3 road"},
        {engine::LogLevel::Info, "road"},           {engine::LogLevel::Warning, "road 3"},
        {engine::LogLevel::Error, "33"},
    };
    const auto lines = capture.Lines();
    // An assertion that stops the test, because with unequal sizes the loop could read past the
    // end of expected.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
}

TEST_F(SmallServicesTest, TheAudioServiceIsOneInstanceReadyAfterOneFrame) {
    AudioService& audio = AudioService::Instance();
    EXPECT_EQ(&audio, &AudioService::Instance());
    Host* host = engine::SceneObject::Create("App")->AddComponent<Host>();
    engine::RoutineHandle start = host->StartRoutine(audio.Initialize());
    // The routine has begun but waits for a frame; the single Frame() call lets it finish.
    EXPECT_TRUE(start.IsRunning());
    engine::Engine::Current().Frame();
    EXPECT_FALSE(start.IsRunning());
}

TEST_F(SmallServicesTest, PhysicsUtilsCastsWithTheEnginesRules) {
    engine::SceneObject* near = engine::SceneObject::Create("Near");
    near->GetTransform()->SetLocalPosition({0, 0, 5});
    // A trigger standing in front of the solid box, so the query's trigger setting decides which
    // of the two is hit.
    near->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    engine::SceneObject* far = engine::SceneObject::Create("Far");
    far->GetTransform()->SetLocalPosition({0, 0, 10});
    far->AddComponent<engine::BoxCollider>();
    // Matches the mask 1 << 3. Near stays on its default layer, which that mask leaves out.
    far->SetLayer(3);
    const engine::Ray ray({0, 0, 0}, {0, 0, 1});

    struct Case {
        float maxDistance;
        int layerMask;
        engine::QueryTriggerInteraction triggers;
        const char* hit;  // null: nothing
    };
    // The mask -1 has all bits set and so admits every layer. Near then wins when triggers count,
    // and Far when they are ignored. Mask 1 << 0 excludes Far, and Near is ignored as a trigger,
    // so nothing is hit. Mask 1 << 3 lets only Far through, even with triggers counted. The limit
    // of 7 lies between the boxes at 5 and 10, so with the trigger ignored the ray ends too early.
    const Case cases[] = {
        {100.0f, -1, engine::QueryTriggerInteraction::Collide, "Near"},
        {100.0f, -1, engine::QueryTriggerInteraction::Ignore, "Far"},
        {100.0f, 1 << 0, engine::QueryTriggerInteraction::Ignore, nullptr},
        {100.0f, 1 << 3, engine::QueryTriggerInteraction::Collide, "Far"},
        {7.0f, -1, engine::QueryTriggerInteraction::Ignore, nullptr},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no result carries over from an earlier hit.
        engine::RaycastHit hit;
        const bool found = PhysicsUtils::Raycast(ray, hit, c.maxDistance, c.layerMask, c.triggers);
        // Past this point found means that c.hit is not null, so the name below has a text to be
        // compared with. The mask and distance are printed to identify the failing row.
        ASSERT_EQ(found, c.hit != nullptr) << c.layerMask << " " << c.maxDistance;
        if (found) {
            EXPECT_EQ(hit.GetCollider()->Owner()->Name(), c.hit);
        }
    }
}

}  // namespace
}  // namespace ZanGame
