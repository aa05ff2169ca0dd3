/*
 * Checks the helpers that log an object's place in the scene tree, read the device's identifier
 * and fill numbered placeholders in a string. The first two use engine state shared by the whole
 * process, so their fixture resets the engine around each test; the formatting tests need no
 * set-up.
 */
#include "base/MyUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/StrExt.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"

namespace ZanGame {
namespace {

class Probe : public engine::ScriptComponent {};

class MyUtilTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(MyUtilTest, LogObjWritesThePathLeafFirst) {
    engine::SceneObject* a = engine::SceneObject::Create("A");
    engine::SceneObject* b = engine::SceneObject::Create("B", a);
    engine::SceneObject* c = engine::SceneObject::Create("C", b);
    Probe* probe = c->AddComponent<Probe>();

    engine::LogCapture log;
    // A component is reported through its owner: the path starts at C and climbs to the root,
    // giving /C/B/A. Null writes nothing, so three calls leave two lines.
    MyUtil::LogObj(probe);
    MyUtil::LogObj(b);
    MyUtil::LogObj(nullptr);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "/C/B/A");
    EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(lines[1].text, "/B/A");
}

TEST_F(MyUtilTest, TheUniqueIdentifierComesFromTheDevice) {
    {
        engine::LogCapture log;
        // With no services installed the call returns an empty string and logs an error.
        EXPECT_EQ(MyUtil::GetUniqueIdentifier(), "");
        EXPECT_TRUE(log.Contains("no device services", engine::LogLevel::Error));
    }
    engine::DeviceSettings settings;
    settings.Set("paths.data", std::string(ZAN_BINARY_DIR) + "/tests/app/device-data");
    settings.Set("device.id", "0123456789abcdef0123456789abcdef");
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(std::move(settings)));
    EXPECT_EQ(MyUtil::GetUniqueIdentifier(), "0123456789abcdef0123456789abcdef");
    // The installed services are held globally, so they are taken away again here.
    engine::DeviceServices::Install(nullptr);
}

TEST(StrExtTest, FormatsPlaceholdersInOrder) {
    EXPECT_EQ(StrExt::Format("{0}{1}{2}", "Config/", "MapInfo", ".json.txt"), "Config/MapInfo.json.txt");
    // The number picks the argument, wherever the placeholder stands: {1} is "b" and {0} is 1.
    EXPECT_EQ(StrExt::Format("{1}-{0}", 1, "b"), "b-1");
    EXPECT_EQ(StrExt::Format("a {3} {2} {1} {0}", 0, 1.5f, true, 'x'), "a x True 1.5 0");
    // An argument without a placeholder is ignored.
    EXPECT_EQ(StrExt::Format("plain", 9), "plain");
}

TEST(StrExtTest, LongResultsAreKeptWhole) {
    // Joined paths longer than any fixed buffer must come back complete.
    std::string folder = "Prefabs/character/very/deep/folder/structure/";
    std::string name(80, 'n');
    // 45 characters of folder, 80 of name and 7 of extension make 132.
    std::string joined = StrExt::Format("{0}{1}{2}", folder, name, ".prefab");
    EXPECT_EQ(joined, folder + name + ".prefab");
    EXPECT_GT(joined.size(), 50u);
}

}  // namespace
}  // namespace ZanGame
