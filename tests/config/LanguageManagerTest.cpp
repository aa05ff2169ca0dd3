/*
 * Tests LanguageManager's static interface: choosing a language, looking up texts by "module/key",
 * and dropping what was loaded. Tables come from an in-memory source whose load counts show when a
 * file is read and when the cache answers. A first lookup initialises the manager and loads the
 * module's table; later ones use the cache until SetLanguage or Release empties it. The first
 * fixture starts in English. The second leaves the settings to each test, because it checks how
 * the start language is chosen from them and the device.
 */
#include "config/LanguageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "engine/core/Log.h"

namespace ZanGame {
namespace {

using engine::SystemLanguage;
using LM = LanguageManager;

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets = langtest::FreshLocalisation();
        LM::SetLanguage(SystemLanguage::English);  // the settings' default would also be English
    }
    // The manager's state is static and would otherwise carry over into the next test.
    void TearDown() override { langtest::ResetLocalisation(); }
    std::shared_ptr<MemoryTextAssetSource> assets;
    // Made together with the fixture, so it also records what SetUp logs.
    engine::LogCapture log;
};

TEST_F(LanguageManagerTest, KeysAreShownAsTheyAreWhileLocalisationIsOff) {
    LM::SetLocalisationSwitch(nullptr);
    // Without localisation the key itself is shown, less its "common" part: "common/ReConnect"
    // gives "ReConnect" and "ui/common/title" gives "ui/title". A key without that part stays
    // whole.
    EXPECT_EQ(LM::GetContentByKey("common/ReConnect"), "ReConnect");
    EXPECT_EQ(LM::GetContentByKey("ui/common/title"), "ui/title");
    EXPECT_EQ(LM::GetContentByKey("ui/shop/title"), "ui/shop/title");
    LM::SetLocalisationSwitch([] { return false; });
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "Hello");
    // With the switch off, the table isn't even read.
    EXPECT_EQ(assets->LoadCount("Language/English/LangData_English_common.txt"), 0);
}

TEST_F(LanguageManagerTest, LooksUpTextsOfTheCurrentLanguage) {
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "Hi there");
    EXPECT_EQ(LM::GetContentByKey("common/Twice"), "first");  // the first row of an id wins
    EXPECT_EQ(LM::GetContentByKey("common/Quote"), "\"tab\there\"");
    EXPECT_EQ(LM::GetContentByKey("common/Nothing"), "");  // "null" counts as empty
    EXPECT_TRUE(LM::ContainsFullKeyName("common/ReConnect"));
    // The lookups above share one read of the table.
    EXPECT_EQ(LM::LoadTextFileTimes("LangData_English_common"), 1);
}

TEST_F(LanguageManagerTest, SubstitutesParametersAndLineBreaks) {
    // A parameter without a value leaves its placeholder in the text, so "{1}" is still there
    // while "{0}" has become 3.
    EXPECT_EQ(LM::GetContentByKey("common/Level", {"3", std::nullopt}), "Level 3\nHp {1}");
    EXPECT_EQ(LM::GetContentByKey("common/Level", {"7", "90"}), "Level 7\nHp 90");
    EXPECT_EQ(LM::GetContentByKey("common/Level"), "Level {0}\nHp {1}");
}

TEST_F(LanguageManagerTest, GetContentMakesTheKeyFromTheModuleName) {
    // Slashes in the module become underscores in the file name. The module "ui_shop" and the key
    // "ui/shop/title" therefore lead to the same table.
    EXPECT_EQ(LM::GetLanguageDataName(SystemLanguage::English, "ui/shop"), "LangData_English_ui_shop");
    EXPECT_EQ(LM::GetContent("ui_shop", "title"), "Shop");
    EXPECT_EQ(assets->LoadCount("Language/English/LangData_English_ui_shop.txt"), 1);
    EXPECT_TRUE(LM::ContainsFullKeyName("ui/shop/title"));
}

TEST_F(LanguageManagerTest, AMissingKeyDoesNotReloadItsTable) {
    // A key the table lacks gives an empty text, not nullopt, which is kept for a table that can't
    // be read.
    EXPECT_EQ(LM::GetContentByKey("common/NoSuchKey"), "");
    EXPECT_EQ(LM::GetContentByKey("common/NoSuchKey"), "");
    EXPECT_FALSE(LM::ContainsFullKeyName("common/Other"));
    EXPECT_EQ(LM::LoadTextFileTimes("LangData_English_common"), 1);
    // The table counts as loaded even though the key wasn't in it. Otherwise each lookup of an
    // unknown key would read the file again.
    EXPECT_EQ(assets->LoadCount("Language/English/LangData_English_common.txt"), 1);
}

TEST_F(LanguageManagerTest, MalformedKeysAndMissingTablesGiveEmptyTexts) {
    struct Case {
        const char* key;
        // An empty part inside a key is logged as information only; the other cases are errors.
        engine::LogLevel level;
        const char* message;
    } cases[] = {
        {"", engine::LogLevel::Error, "LanguageManager =>Error : key is null :"},
        {"NoModule", engine::LogLevel::Error, "LanguageManager => Error : Format is error :NoModule"},
        {"ui//title", engine::LogLevel::Info, "非法的多语言键:ui//title"},
        {"nomod/key", engine::LogLevel::Error,
         "Error： no Language file ：LangData_English_nomod tmpName:Language/English/LangData_English_nomod.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Drops the messages of the cases before, so that each one has to log its own.
        log.Clear();
        EXPECT_EQ(LM::GetContentByKey(c.key), "");
        EXPECT_TRUE(log.Contains(c.message, c.level));
    }
}

TEST_F(LanguageManagerTest, AnUnreadableTableEndsTheLookupWithNone) {
    assets->Set("Language/English/LangData_English_bad.txt", "key\tvalue\r\nok\tfine\r\n\r\nshort\r\n");
    // The row "ok" is fine and comes before the broken one, yet it is lost too: a line that can't
    // be parsed rejects the whole table.
    EXPECT_EQ(LM::GetContentByKey("bad/ok"), std::nullopt);
    EXPECT_TRUE(log.Contains("多语言获取错误!bad/ok", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("行:4", engine::LogLevel::Error));  // the real line, CR LF or not
    EXPECT_EQ(LM::LoadDataTable(SystemLanguage::English, "bad"), nullptr);
}

TEST_F(LanguageManagerTest, ARowWithoutTextStopsTheWalkButKeepsTheRowsBefore) {
    assets->Set("Language/English/LangData_English_gap.txt", "key\tvalue\nfirst\tone\nhole\t\nlast\tthree\n");
    // Here the table parses, and the error comes only when the text of "hole" is read. The rows
    // are entered in order, so "first" is already there while "last" is not reached.
    EXPECT_EQ(LM::GetContentByKey("gap/last"), std::nullopt);
    EXPECT_TRUE(log.Contains("Don't Exist Value or DefaultValue by ->value<-", engine::LogLevel::Error));
    EXPECT_TRUE(LM::ContainsFullKeyName("gap/first"));
}

TEST_F(LanguageManagerTest, SwitchingLanguageEmptiesTheCacheAndTellsOnce) {
    std::vector<SystemLanguage> changes;
    // Kept in a variable because Remove needs the same delegate again. It refers to the local
    // changes and so must be removed before the test ends.
    auto handler = engine::Delegate<void(SystemLanguage)>([&](SystemLanguage l) { changes.push_back(l); });
    LM::OnChangeLanguage.Add(handler);
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "Hi there");

    LM::SetLanguage(SystemLanguage::Chinese);  // counts as ChineseSimplified
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    EXPECT_TRUE(log.Contains("切换语言：ChineseSimplified"));
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "你好");
    LM::SetLanguage(SystemLanguage::ChineseSimplified);  // no change: nothing raised
    LM::SetLanguage(SystemLanguage::German);             // not listed: ignored
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    // Three calls to SetLanguage, but one entry: only the first changed the language, and it
    // reports the language in effect, not the Chinese that was asked for.
    EXPECT_EQ(changes, (std::vector<SystemLanguage>{SystemLanguage::ChineseSimplified}));
    EXPECT_TRUE(LM::CurrentLanguageIsChinese());

    LM::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "Hi there");
    // A switch empties the cache but keeps this counter, so it goes from 1 to 2. Release, in
    // contrast, sets it back to 0.
    EXPECT_EQ(LM::LoadTextFileTimes("LangData_English_common"), 2);  // read again after the switch
    LM::OnChangeLanguage.Remove(handler);
}

TEST_F(LanguageManagerTest, TextureSuffixesComeFromTheLanguage) {
    // The listed order is ChineseSimplified, English, French: the suffix does not
    // depend on it.
    EXPECT_EQ(LM::Suffix(), "_en");
    std::vector<std::string> asked;
    LM::SetTextureLoader([&](const std::string& name) {
        asked.push_back(name);
        return engine::Handle<engine::Object>();
    });
    // The loader's empty handle is passed on as the result.
    EXPECT_FALSE(LM::GetTexture2d("btn"));
    LM::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(LM::Suffix(), "_cn");
    LM::GetTexture2d("btn");
    LM::SetLanguage(SystemLanguage::French);
    EXPECT_EQ(LM::Suffix(), "_fr");
    // There is no "btn_fr": a switch alone loads no texture, and none was asked for in French.
    EXPECT_EQ(asked, (std::vector<std::string>{"btn_en", "btn_cn"}));

    EXPECT_EQ(LM::ShortName(SystemLanguage::ChineseTraditional), "zh");
    EXPECT_EQ(LM::ShortName(SystemLanguage::Japanese), "jp");
    EXPECT_EQ(LM::ShortName(SystemLanguage::Korean), "ko");
    // A language without a short name gives an empty text instead of an error.
    EXPECT_EQ(LM::ShortName(SystemLanguage::German), "");
}

TEST_F(LanguageManagerTest, ReleaseLetsInitRunAgain) {
    LM::GetContentByKey("common/Hello");
    EXPECT_TRUE(LM::IsInit());
    LM::Release();
    EXPECT_FALSE(LM::IsInit());
    EXPECT_EQ(LM::LoadTextFileTimes("LangData_English_common"), 0);
    // Removes the message of the first initialisation, so the one found below must come from the
    // second.
    log.Clear();
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "Hi there");
    EXPECT_TRUE(log.Contains("多语初始化"));
    EXPECT_EQ(LM::LoadTextFileTimes("LangData_English_common"), 1);
    EXPECT_NE(LM::Config(), nullptr);
}

// Sets up no localisation itself, since each test needs settings of its own. They are read at
// first use, so a test can still replace them after FreshLocalisation as long as it hasn't asked
// for a language yet.
class LanguageChoiceTest : public ::testing::Test {
protected:
    void TearDown() override { langtest::ResetLocalisation(); }
    engine::LogCapture log;
};

TEST_F(LanguageChoiceTest, WithoutSettingsTheLanguageStaysAndSwitchingDoesNothing) {
    langtest::FreshLocalisation(/*withConfig=*/false);
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(LM::Config(), nullptr);
    LM::SetLanguage(SystemLanguage::English);
    // Without settings no language is listed as present, so the switch is ignored like one to an
    // unlisted language.
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    // Texts still work without settings, from the tables of the language that stayed.
    EXPECT_EQ(LM::GetContentByKey("common/Hello"), "你好");
}

TEST_F(LanguageChoiceTest, BrokenSettingsAreLoggedAndIgnored) {
    auto assets = langtest::FreshLocalisation();
    // The name is no known language, and the settings are then dropped as a whole, which leaves
    // the same state as having none.
    assets->Set("Language/LanguageConfig.txt", R"({"defaultLanguage": "Klingon"})");
    EXPECT_EQ(LM::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(LM::Config(), nullptr);
    EXPECT_TRUE(log.Contains("Language/LanguageConfig.txt", engine::LogLevel::Error));
}

// Without useSystemLanguage the default is taken, as in the first case. With it the device's
// language wins if it is listed. A German device gets English where that is listed, even though
// the default is French, and the default only where English is missing too. The last case shows
// that languages may be given by name, in lower case as well, and that the default needn't be in
// the list.
TEST_F(LanguageChoiceTest, TheSettingsChooseTheStartLanguage) {
    struct Case {
        const char* config;
        const char* device;
        SystemLanguage expected;
    } cases[] = {
        {R"({"defaultLanguage": 14, "gameExistLanguages": [40, 10, 14], "useSystemLanguage": false})", "English",
         SystemLanguage::French},
        {R"({"defaultLanguage": 14, "gameExistLanguages": [40, 10, 14], "useSystemLanguage": true})", "English",
         SystemLanguage::English},
        {R"({"defaultLanguage": 14, "gameExistLanguages": [40, 10, 14], "useSystemLanguage": true})", "Chinese",
         SystemLanguage::ChineseSimplified},
        {R"({"defaultLanguage": 14, "gameExistLanguages": [40, 10, 14], "useSystemLanguage": true})", "German",
         SystemLanguage::English},
        {R"({"defaultLanguage": 40, "gameExistLanguages": [40, 14], "useSystemLanguage": true})", "German",
         SystemLanguage::ChineseSimplified},
        {R"({"defaultLanguage": "french", "gameExistLanguages": ["ChineseSimplified"]})", "English",
         SystemLanguage::French},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " on " + c.device);
        auto assets = langtest::FreshLocalisation();
        assets->Set("Language/LanguageConfig.txt", c.config);
        // Must come before CurrentLanguage, the first call that makes the manager read the
        // settings and look at the device.
        langtest::InstallDevice(c.device);
        EXPECT_EQ(LM::CurrentLanguage(), c.expected);
    }
}

}  // namespace
}  // namespace ZanGame
