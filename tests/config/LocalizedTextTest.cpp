// Texts by number: the string table read from the built-in resources, the handler
// fallback, and LocalizedText writing the string of its id into its text component.

#include "config/LocalizedText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace ZanGame {
namespace {

namespace fs = std::filesystem;

// Writes a JSON table into a scratch folder, points the built-in resources at it and reads it back
// through the StringTableManager singleton and a LocalizedText component. The singleton outlives
// each test, so it is shut down both before and after. A test has to write its table before it
// calls Initialize, as that call does the reading.
class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        StringTableManager::Instance()->Shutdown();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::path(ZAN_BINARY_DIR) / "test-scratch" / ("string-table-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // WriteTable opens a file in this folder, and an output stream does not create missing
        // folders.
        fs::create_directories(folder / "Config");
        engine::AssetDatabase::Current().SetBuiltinFolder(folder.string());
    }
    void TearDown() override {
        StringTableManager::Instance()->Shutdown();
        engine::Engine::Reset();
        fs::remove_all(folder);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Initialize reads it.
    void WriteTable(const std::string& text) { std::ofstream(folder / "Config" / "StringTable.json") << text; }

    fs::path folder;
};

TEST_F(LocalizedTextTest, TheTableIsReadFromTheBuiltinResourcesAndBadEntriesAreSkipped) {
    // Three of the six entries are usable. "x7" is not a number, 12 is not a string and
    // 99999999999 is beyond a 32-bit id (at most 2147483647), which makes the three warnings
    // counted below.
    WriteTable(R"({"1": "Start", "42": "Shop", "-3": "Minus", "x7": "bad id", "5": 12, "99999999999": "too big"})");
    StringTableManager* strings = StringTableManager::Instance();
    EXPECT_FALSE(strings->GetString(1)) << "no table before Initialize";
    engine::LogCapture log;
    ASSERT_TRUE(strings->Initialize());
    EXPECT_EQ(strings->GetString(1), "Start");
    EXPECT_EQ(strings->GetString(42), "Shop");
    EXPECT_EQ(strings->GetString(-3), "Minus");
    EXPECT_FALSE(strings->GetString(5)) << "not a string";
    EXPECT_FALSE(strings->GetString(7));
    EXPECT_EQ(strings->stringTable->size(), 3u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
}

TEST_F(LocalizedTextTest, AMissingOrMalformedTableIsReportedAndLeavesNoTable) {
    engine::LogCapture log;
    // No table has been written yet, so this is the missing-file case. The malformed one follows
    // after the reset.
    EXPECT_FALSE(StringTableManager::Instance()->Initialize());
    EXPECT_TRUE(log.Contains("Config/StringTable", engine::LogLevel::Error));
    engine::Engine::Reset();
    // Set again because the reset starts the engine afresh, as in SetUp.
    engine::AssetDatabase::Current().SetBuiltinFolder(folder.string());
    WriteTable(R"(["not", "an", "object"])");
    EXPECT_FALSE(StringTableManager::Instance()->Initialize());
    EXPECT_FALSE(StringTableManager::Instance()->stringTable);
}

TEST_F(LocalizedTextTest, TheHandlerAnswersWhatTheTableDoesNotHold) {
    WriteTable(R"({"1": "Start"})");
    StringTableManager* strings = StringTableManager::Instance();
    // The "#" marks an answer as coming from the handler, so the checks can tell it from a table
    // entry.
    strings->TranslateHandler = [](std::int32_t id) { return "#" + std::to_string(id); };
    EXPECT_EQ(strings->GetString(1), "#1") << "no table yet";
    ASSERT_TRUE(strings->Initialize());
    EXPECT_EQ(strings->GetString(1), "Start");
    EXPECT_EQ(strings->GetString(2), "#2");
    strings->Shutdown();
    EXPECT_FALSE(strings->GetString(2)) << "Shutdown drops the handler too";
}

TEST_F(LocalizedTextTest, LocalizedTextShowsTheStringOfItsIdOrLeavesTheText) {
    WriteTable(R"({"7": "Garage"})");
    ASSERT_TRUE(StringTableManager::Instance()->Initialize());
    engine::SceneObject* label = engine::SceneObject::Create("Label");
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("placeholder");
    auto* localized = label->AddComponent<LocalizedText>();
    EXPECT_EQ(text->GetText(), "placeholder") << "id 0 has no string";
    localized->SetStringId(7);
    EXPECT_EQ(localized->stringId, 7);
    EXPECT_EQ(text->GetText(), "Garage");
    // The table has no 8: the id is stored all the same, but the text written for 7 remains.
    localized->SetStringId(8);
    EXPECT_EQ(localized->stringId, 8);
    EXPECT_EQ(text->GetText(), "Garage") << "no string: the text stays";
    // Without a text component nothing is written and nothing breaks.
    engine::SceneObject::Create("Bare")->AddComponent<LocalizedText>()->SetStringId(7);
}

}  // namespace
}  // namespace ZanGame
