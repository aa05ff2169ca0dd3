// The configuration store, its records and localisation from Lua: tables and documents
// loaded and read by type name or class table, records shared with the store, caches
// implemented by tables, and the localisation statics and event.

#include <memory>
#include <string>
#include <vector>

#include "ScriptingTestSupport.h"
#include "config/DataManager.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageManager.h"
#include "config/LanguageTextAdapter.h"
#include "config/RecordsGun.h"

namespace {

using ZanGame::DataManager;
using ZanGame::GunInfo;

// Runs Lua chunks against the exported store and localisation classes and checks the results,
// often reading the same state natively to show that both sides share it. Both fixtures put their
// documents into an in-memory source and make it the current one before any chunk loads from it.
// Loaded records then stay in the store until an unload, and later chunks of a test build on what
// earlier ones loaded or wrote. Failures are read either as Lua error messages or from the
// captured log, depending on which side made the call.
class ConfigExportsTest : public scriptingtest::ExportsTest {
protected:
    void SetUp() override {
        ExportsTest::SetUp();
        assets_ = std::make_shared<ZanGame::MemoryTextAssetSource>();
        // Id 1 comes twice, with damage 10 and then 11, to show which of the two the store keeps.
        assets_->Set("Config/GunInfo.json.txt",
                     R"([{"id": 1, "damage": 10, "defaultInfoId": 7}, {"id": 2, "damage": 20},
                         {"id": 1, "damage": 11}])");
        assets_->Set("Config/CharacterInfoUpgrade.json.txt", R"([{"id": 4, "cost": 300, "attribute": [1.5]}])");
        // The null in the middle tests whether an empty element keeps its place in the list.
        assets_->Set("Config/Anim/bike.json.txt", R"([{"id": 1, "duration": 100}, null, {"id": 3}])");
        assets_->Set("Config/Road/r1.json.txt", R"({"props": [{"id": 5, "objectId": 2, "position": [1, 2, 3]}]})");
        ZanGame::TextAssets::SetSource(assets_);
        // A Lua global, so the chunks of a test can all use it.
        Run("dm = DataManager.Instance");
    }

    std::string Error(const char* chunk) { return ErrorOf(chunk); }

    std::shared_ptr<ZanGame::MemoryTextAssetSource> assets_;
};

TEST_F(ConfigExportsTest, RecordsAreReadFromLuaThroughTheStore) {
    EXPECT_TRUE(Run("return dm:LoadJsonData('Config/GunInfo.json.txt', 'GunInfo', 'GunInfo[]', nil)").AsBool());
    // The record type may be given as its class table instead of its name, and the fourth argument
    // may be left out as well as nil.
    EXPECT_TRUE(Run("return dm:LoadJsonData('Config/GunInfo.json.txt', GunInfo, 'GunInfo[]')").AsBool());
    EXPECT_FALSE(Run("return dm:LoadJsonData('Config/Missing.json.txt', 'GunInfo', 'GunInfo[]')").AsBool());
    EXPECT_EQ(Run("return dm:GetData(2, 'GunInfo').damage").AsInteger(), 20);
    EXPECT_EQ(Run("return dm:GetData(1, GunInfo).damage").AsInteger(), 11);  // the later record replaced it
    EXPECT_TRUE(Run("return dm:GetData(99, 'GunInfo') == nil").AsBool());
    // Asking twice gives the same Lua object, not two wrappers of one record, so scripts can
    // compare records directly.
    EXPECT_TRUE(Run("return rawequal(dm:GetData(2, 'GunInfo'), dm:GetData(2, GunInfo))").AsBool());
    EXPECT_EQ(Run("return getmetatable(dm:GetData(2, 'GunInfo'))").AsString(), "GunInfo");
    // The file has three entries but two ids; the replaced record is listed once, in first place.
    EXPECT_EQ(Run("local ids = {}; for i, g in ipairs(dm:GetDataList('GunInfo')) do ids[i] = g.id end; "
                  "return table.concat(ids, ',')")
                  .AsString(),
              "1,2");
    // One number checks two things: 2 entries x 100, plus the damage of 20 found under the key 2.
    EXPECT_EQ(Run("local d = dm:RetrieveDataDict('GunInfo'); local n = 0; for _ in pairs(d) do n = n + 1 end; "
                  "return n * 100 + d[2].damage")
                  .AsInteger(),
              220);

    // The records are the store's: a write from Lua changes the stored record.
    Run("dm:GetData(2, 'GunInfo').damage = 25");
    EXPECT_EQ(DataManager::Instance()->GetData<GunInfo>(2)->damage, 25);

    // The linked default record reads through, and cannot be replaced from Lua.
    auto defaults = std::make_shared<ZanGame::DefaultGunInfo>();
    defaults->prefab = "gun_1";
    DataManager::Instance()->GetData<GunInfo>(1)->defaultInfo = defaults;
    EXPECT_EQ(Run("return dm:GetData(1, 'GunInfo').defaultInfo.prefab").AsString(), "gun_1");
    EXPECT_EQ(Run("return getmetatable(dm:GetData(1, 'GunInfo').defaultInfo)").AsString(), "DefaultGunInfo");
    // The link can be set natively, as above, but an assignment from Lua raises an error that
    // names the field.
    EXPECT_NE(Error("dm:GetData(1, 'GunInfo').defaultInfo = nil").find("GunInfo.defaultInfo is read-only"),
              std::string::npos);

    // A record held by a script outlives the unloading of its table.
    Run("held = dm:GetData(2, 'GunInfo'); dm:Unload('GunInfo')");
    EXPECT_TRUE(Run("return dm:GetData(2, 'GunInfo') == nil and #dm:GetDataList(GunInfo) == 0").AsBool());
    EXPECT_EQ(Run("return held.damage").AsInteger(), 25);
    vm().FullGC();
    EXPECT_EQ(Run("held.damage = 26; return held.damage").AsInteger(), 26);
}

TEST_F(ConfigExportsTest, AnyRecordTheStoreHandsOutComesFromItsFieldTable) {
    EXPECT_TRUE(Run("return dm:LoadJsonData('Config/CharacterInfoUpgrade.json.txt', 'CharacterInfoUpgrade', "
                    "'CharacterInfoUpgrade[]')")
                    .AsBool());
    // 300 + 1.5; the list in the record is indexed from 1, as Lua tables are.
    EXPECT_EQ(Run("local u = dm:GetData(4, 'CharacterInfoUpgrade'); return u.cost + u.attribute[1]").AsNumber(),
              301.5);
    EXPECT_EQ(Run("return getmetatable(dm:GetData(4, 'CharacterInfoUpgrade'))").AsString(), "CharacterInfoUpgrade");
    // This type has no class table in Lua, so it can be asked for only by name. Its records still
    // carry a metatable with the type's name and reject unknown members.
    EXPECT_TRUE(Run("return CharacterInfoUpgrade == nil").AsBool());  // no global class table
    EXPECT_NE(Error("return dm:GetData(4, 'CharacterInfoUpgrade').nope").find("CharacterInfoUpgrade has no member"),
              std::string::npos);
}

TEST_F(ConfigExportsTest, DocumentsAreCachedByPath) {
    // With two arguments the document is kept whole under its path, instead of being split into
    // records by id.
    Run("dm:LoadJsonData('Config/Anim/bike.json.txt', 'AnimationStateData[]')");
    Run("dm:LoadJsonData('Config/Road/r1.json.txt', 'MapRoadObjectsInfo')");
    // 100 + 3 + 1000: the null reads as nil in slot 2, and the record after it stays in slot 3.
    EXPECT_EQ(Run("local d = dm:GetData('Config/Anim/bike.json.txt', 'AnimationStateData[]'); "
                  "return d[1].duration + d[3].id + (d[2] == nil and 1000 or 0)")
                  .AsInteger(),
              1103);
    EXPECT_EQ(Run("return dm:GetData('Config/Road/r1.json.txt', 'MapRoadObjectsInfo').props[1].position[3]")
                  .AsNumber(),
              3.0);
    // Asked for as another type: nil, and the mismatch is logged.
    EXPECT_TRUE(Run("return dm:GetData('Config/Anim/bike.json.txt', 'AnimationStateData') == nil").AsBool());
    EXPECT_TRUE(log.Contains("holds AnimationStateData[], not AnimationStateData", engine::LogLevel::Error));
    EXPECT_TRUE(Run("return dm:GetData('Config/Road/r1.json.txt', 'GunInfo') == nil").AsBool());
    EXPECT_TRUE(Run("return dm:GetData('Config/None.json.txt', 'GunInfo') == nil").AsBool());
    // Clearing the pools also drops the documents kept by path.
    Run("dm:ClearDataPools()");
    EXPECT_TRUE(Run("return dm:GetData('Config/Road/r1.json.txt', 'MapRoadObjectsInfo') == nil").AsBool());
    // The file exists and loads as JSON, yet the proto loader answers false for it rather than
    // raising an error.
    EXPECT_FALSE(Run("return dm:LoadProtoData('Config/GunInfo.json.txt', 'GunInfo', 'GunInfo[]')").AsBool());
}

TEST_F(ConfigExportsTest, TypeArgumentsAreChecked) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // Argument numbers leave out self, so the type in dm:GetData(1, 'Nope') is #2. A known type is
    // not enough: Vector3 is refused because it is no record, and 'GunInfo[]' because it is a
    // list. In the last case true is neither an id nor a path, so no overload fits.
    const Case cases[] = {
        {"dm:GetData(1, 'Nope')", "bad argument #2 to 'DataManager.GetData' (unknown type 'Nope')"},
        {"dm:GetData(1, 'Vector3')", "bad argument #2 to 'DataManager.GetData' (record type expected, got 'Vector3')"},
        {"dm:GetData(1, 'GunInfo[]')", "(record type expected, got the list type 'GunInfo[]')"},
        {"dm:GetDataList({})", "bad argument #1 to 'DataManager.GetDataList' (type name expected, got table)"},
        {"dm:LoadJsonData('Config/GunInfo.json.txt', 'GunInfo', 'GunInfo[]', {})",
         "bad argument #4 to 'DataManager.LoadJsonData' (reader settings cannot be given; pass nil)"},
        {"dm:Unload(Vector2)", "bad argument #1 to 'DataManager.Unload' (record type expected, got 'Vector2')"},
        {"dm:GetData(true, 'GunInfo')", "no overload of 'DataManager.GetData'"},
    };
    for (const Case& c : cases) {
        const std::string message = Error(c.chunk);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.chunk << " -> " << message;
    }
}

TEST_F(ConfigExportsTest, CachesImplementedByTablesUnloadWithTheStore) {
    // The caches are added in the order cache, bad, other, so the failing one stands between the
    // two that write to unloads. Reading self.tag shows that the table itself is passed as self.
    Run(R"(
        unloads = ''
        cache = { Load = function(self) end, Unload = function(self) unloads = unloads .. self.tag end, tag = 'a' }
        other = { Unload = function(self) unloads = unloads .. 'b' end }
        bad = { Unload = function(self) error('cache failed') end }
        dm:AddDataCacheManager(cache)
        dm:AddDataCacheManager(cache)      -- the same table again: ignored
        dm:AddDataCacheManager(bad)
        dm:AddDataCacheManager(other)
        dm:AddDataCacheManager(nil)        -- ignored
    )");
    // A failing cache does not stop the others; the script that asked hears of it.
    const std::string message = Error("dm:UnloadAll()");
    EXPECT_NE(message.find("cache failed"), std::string::npos) << message;
    // A single "a" shows that the second adding of the same table was ignored, and the "b" that
    // the error did not end the round.
    EXPECT_EQ(Run("return unloads").AsString(), "ab");
    // The list of caches is emptied even when one of them failed, so this second call neither
    // raises an error nor adds a letter.
    Run("dm:UnloadAll()");  // the caches were forgotten with the first
    EXPECT_EQ(Run("return unloads").AsString(), "ab");
    // Called natively, the failure is logged.
    Run("dm:AddDataCacheManager(bad)");
    // There is no calling script to receive the error here, so it goes to the log and does not
    // reach the caller.
    DataManager::Instance()->UnloadAll();
    EXPECT_TRUE(log.Contains("cache failed", engine::LogLevel::Error));
    EXPECT_NE(Error("dm:AddDataCacheManager(5)").find("bad argument #1 to 'DataManager.AddDataCacheManager'"),
              std::string::npos);
}

// Gives the localisation tests a settings file and two languages in memory, with English as the
// default and the system language ignored. The adapter's filters are static and one test replaces
// them, so they are saved in SetUp and put back in TearDown.
class LocalisationExportsTest : public scriptingtest::ExportsTest {
protected:
    void SetUp() override {
        ExportsTest::SetUp();
        auto assets = std::make_shared<ZanGame::MemoryTextAssetSource>();
        // The existing languages may be listed by number or by name; 40 is the value that the
        // language event reports for ChineseSimplified.
        assets->Set("Language/LanguageConfig.txt",
                    R"({"defaultLanguage": "English", "gameExistLanguages": [40, "English"], )"
                    R"("useSystemLanguage": false})");
        // {0} and {1} are filled from the arguments. The doubled backslash puts the characters
        // {\n} into the file, and the text read back has a line break there.
        assets->Set("Language/English/LangData_English_common.txt",
                    "key\tvalue\nHello\tHi there\nLevel\tLevel {0}{\\n}Hp {1}\n");
        assets->Set("Language/English/LangData_English_ui_shop.txt", "key\tvalue\ntitle\tShop\n");
        assets->Set("Language/ChineseSimplified/LangData_ChineseSimplified_common.txt", "key\tvalue\nHello\tni hao\n");
        ZanGame::TextAssets::SetSource(assets);
        ZanGame::LanguageManager::SetLocalisationSwitch([] { return true; });
        filters_ = ZanGame::LanguageTextAdapter::filters;
    }
    void TearDown() override {
        ZanGame::LanguageTextAdapter::filters = filters_;
        ExportsTest::TearDown();
    }
    std::vector<std::string> filters_;
};

TEST_F(LocalisationExportsTest, TextsAndTheLanguageEvent) {
    // The handler is added before Init, yet the list checked further down begins with 40: choosing
    // the default language in Init raises no event.
    Run(R"(
        changes = {}
        LanguageManager.OnChangeLanguage:Add(function(language) changes[#changes + 1] = language end)
        LanguageManager.Init()
    )");
    EXPECT_TRUE(ZanGame::LanguageManager::IsInit());
    EXPECT_EQ(Run("return LanguageManager.CurrentLanguage").AsInteger(), 10);  // English from the settings
    EXPECT_EQ(Run("return LanguageManager.GetContentByKey('common/Hello')").AsString(), "Hi there");
    // The Lua table is passed as the list of arguments, so its first entry fills {0}.
    EXPECT_EQ(Run("return LanguageManager.GetContentByKey('common/Level', { '3', 'full' })").AsString(),
              "Level 3\nHp full");
    // Module and key given separately find the same kind of entry as the joined 'module/key' form
    // above.
    EXPECT_EQ(Run("return LanguageManager.GetContent('ui_shop', 'title')").AsString(), "Shop");
    EXPECT_TRUE(Run("return LanguageManager.ContainsFullKeyName('common/Hello')").AsBool());
    EXPECT_EQ(Run("return LanguageManager.Suffix()").AsString(), "_en");
    EXPECT_EQ(Run("return getmetatable(LanguageManager.LoadDataTable(Language.English, 'common'))").AsString(),
              "DataTable");
    // A module without a file gives nil, not an error.
    EXPECT_TRUE(Run("return LanguageManager.LoadDataTable(Language.English, 'nope') == nil").AsBool());

    Run("LanguageManager.SetLanguage(Language.Chinese)");  // counts as ChineseSimplified
    Run("LanguageManager.SetLanguage(Language.ChineseSimplified)");  // no change: no event
    ZanGame::LanguageManager::SetLanguage(engine::SystemLanguage::English);
    // Three calls, two events: Chinese was taken as ChineseSimplified (40), so naming that next
    // changed nothing. The native switch back to English (10) reaches the Lua handler too.
    EXPECT_EQ(Run("return table.concat(changes, ',')").AsString(), "40,10");
    EXPECT_FALSE(Run("return LanguageManager.CurrentLanguageIsChinese()").AsBool());

    // The property can be written from Lua, and the native side sees the new value.
    Run("LanguageManager.IsInit = false");
    EXPECT_FALSE(ZanGame::LanguageManager::IsInit());
    EXPECT_TRUE(Run("return LanguageManager.GetTexture2d('btn') == nil").AsBool());  // no texture loader
}

TEST_F(LocalisationExportsTest, ConstantsAndAdapterStatics) {
    EXPECT_EQ(Run("return LanguageManager.c_configFileName .. LanguageManager.c_defaultModuleKey .. "
                  "LanguageManager.c_DataFilePrefix .. LanguageManager.c_mainKey .. LanguageManager.c_valueKey")
                  .AsString(),
              "LanguageConfigcommonLangData_keyvalue");
    EXPECT_EQ(Run("return table.concat(LanguageManager.lanShort, ',')").AsString(), "zh,cn,en,fr,jp,ko");
    // The slash in a module key becomes an underscore in the file name, as in the ui_shop file of
    // SetUp.
    EXPECT_EQ(Run("return LanguageManager.GetLanguageDataName(Language.English, 'ui/shop')").AsString(),
              "LangData_English_ui_shop");
    // Counts the filters present at the start, which holds only while other tests put back what
    // they change.
    EXPECT_EQ(Run("return #LanguageTextAdapter.filters").AsInteger(), 4);
    Run("LanguageTextAdapter.addFilter('#')");
    EXPECT_EQ(ZanGame::LanguageTextAdapter::filters.back(), "#");
    // The filter "#" was added just above through Lua, and the check already uses it.
    EXPECT_TRUE(Run("return LanguageTextAdapter.isStartFilter('#x') and LanguageTextAdapter.isStartNum('3x') "
                    "and not LanguageTextAdapter.isStartNum('x3')")
                    .AsBool());
    // Assigning a table replaces the whole native list, including the "#" added before, rather
    // than extending it.
    Run("LanguageTextAdapter.filters = { 'Lv' }");
    EXPECT_EQ(ZanGame::LanguageTextAdapter::filters, (std::vector<std::string>{"Lv"}));
}

}  // namespace
