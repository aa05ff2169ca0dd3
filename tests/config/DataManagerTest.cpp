/*
 * Exercises the record store through in-memory text assets: a test puts text under a path, has the
 * store load it, then reads the result back by id, as a list or by path. Two kinds of storage are
 * covered. Loads given a record type and a file type fill tables keyed by record id; loads given
 * one type fill a pool of documents keyed by path. The fixture destroys the singletons before and
 * after a test, so tables, documents and caches do not carry over. Failures are judged by the
 * return value, the captured log and the data left behind.
 */
#include "config/DataManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ITextAssetSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace dmtest {

// Neither enumerator is 0, so a zero-initialised value could not pass for Light or Heavy. The
// tests read Heavy both from its name and from the number 2.
enum class EKind : std::int32_t { Light = 1, Heavy = 2 };
ZAN_ENUM(EKind, Light, Heavy)

struct BaseRec {
    std::int32_t id = 0;
};
ZAN_RECORD(BaseRec, id)

struct ItemRec : BaseRec {
    // Non-empty, non-zero defaults let a test tell a member that was absent from the JSON from one
    // that was read as empty or zero.
    std::string name = "none";
    float weight = 1.5f;
    EKind kind = EKind::Light;
    std::vector<std::int32_t> links;
};
// Lists just the members ItemRec adds. The id comes through the BaseRec registration, and ItemRec
// tables are keyed by that inherited member.
ZAN_RECORD_DERIVED(ItemRec, BaseRec, name, weight, kind, links)

struct TuningRec {
    std::int32_t id = 0;
    std::int32_t maxHp = 100;
};
ZAN_RECORD(TuningRec, id, maxHp)

struct NamedRec {
    // An id that is a string, to fail the rule that a table's key is an int.
    std::string id;
};
ZAN_RECORD(NamedRec, id)

struct NoIdRec {
    // Has an int member, but under a name other than id, so a table has nothing to key it by.
    std::int32_t key = 0;
};
ZAN_RECORD(NoIdRec, key)

}  // namespace dmtest

namespace ZanGame {
namespace {

using dmtest::EKind;
using dmtest::ItemRec;
using dmtest::TuningRec;

// Several caches append to one vector, so the order of calls between them shows up as well as the
// calls themselves. The vector belongs to the test and must outlive the last call made on a cache.
// TearDown runs after the test's locals are gone, so the store has to have let go of the caches
// before the test body ends.
class RecordingCache : public IDataCacheManager {
public:
    RecordingCache(std::string n, std::vector<std::string>* log) : name(std::move(n)), log_(log) {}
    void Load() override { log_->push_back(name + ".Load"); }
    void Unload() override { log_->push_back(name + ".Unload"); }
    std::string name;

private:
    std::vector<std::string>* log_;
};

class DataManagerTest : public ::testing::Test {
protected:
    // The old singletons go first, so that Instance() builds a new, empty store instead of
    // returning one used by an earlier test.
    void SetUp() override {
        Singletons::DestroyAll();
        assets = std::make_shared<MemoryTextAssetSource>();
        TextAssets::SetSource(assets);
        store = DataManager::Instance();
    }
    // The installed source is reset separately from the singletons. Left in place, it would answer
    // loads in later tests, and TextAssetSourceTest begins by expecting that nothing is installed.
    void TearDown() override {
        Singletons::DestroyAll();
        TextAssets::SetSource(nullptr);
    }
    // Set replaces whatever text the path had. The load's result is returned unchecked so that the
    // caller can assert on it.
    bool LoadItems(const std::string& path, const std::string& text) {
        assets->Set(path, text);
        return store->LoadJsonData<ItemRec, std::vector<ItemRec>>(path);
    }
    // Keeps the order of GetDataList, so comparing the result with a vector checks both which
    // records exist and where they stand.
    std::vector<std::int32_t> ItemIds() {
        std::vector<std::int32_t> ids;
        for (const auto& item : store->GetDataList<ItemRec>()) ids.push_back(item->id);
        return ids;
    }

    // Being a fixture member, it captures from before SetUp to the end of the test. Messages pile
    // up, so a test that checks a second message must call Clear first, or the earlier one could
    // satisfy the check.
    engine::LogCapture log;
    std::shared_ptr<MemoryTextAssetSource> assets;
    // Not owned here. It dangles once the instance is destroyed and must then be fetched again.
    DataManager* store = nullptr;
};

TEST_F(DataManagerTest, ReadsFieldsWithDefaultsEnumsAndAnyLetterCase) {
    // Record 1 gives just an id and shows the defaults. Record 2 mixes letter cases, names its
    // enum and carries an unknown object that is passed over. Record 3 gives the enum as a number
    // and a null name.
    ASSERT_TRUE(LoadItems("Config/ItemRec.json.txt", R"([
        {"id": 1},
        {"ID": 2, "Name": "rope", "WEIGHT": 0.25, "kind": "Heavy", "links": [1, 3], "unknownMember": {"x": 1}},
        {"id": 3, "kind": 2, "name": null}
    ])"));
    auto first = store->GetData<ItemRec>(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "none");
    EXPECT_FLOAT_EQ(first->weight, 1.5f);
    EXPECT_EQ(first->kind, EKind::Light);
    EXPECT_TRUE(first->links.empty());

    auto second = store->GetData<ItemRec>(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "rope");
    EXPECT_FLOAT_EQ(second->weight, 0.25f);
    EXPECT_EQ(second->kind, EKind::Heavy);
    EXPECT_EQ(second->links, (std::vector<std::int32_t>{1, 3}));

    auto third = store->GetData<ItemRec>(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->kind, EKind::Heavy);
    EXPECT_EQ(third->name, "none");  // null keeps the default
}

TEST_F(DataManagerTest, KeepsFileOrderAndLaterRecordsReplaceById) {
    ASSERT_TRUE(LoadItems("Config/A.json.txt", R"([{"id":5,"name":"first"},{"id":2},{"id":5,"name":"later"}])"));
    // Id 5 occurs twice but is listed once: it keeps the place of its first occurrence and takes
    // the content of its last, so 5, 2, 5 becomes 5, 2.
    EXPECT_EQ(ItemIds(), (std::vector<std::int32_t>{5, 2}));
    EXPECT_EQ(store->GetData<ItemRec>(5)->name, "later");

    // A second load adds and replaces; records it does not mention stay.
    std::shared_ptr<ItemRec> heldFive = store->GetData<ItemRec>(5);
    ASSERT_TRUE(LoadItems("Config/B.json.txt", R"([{"id":2,"name":"new two"},{"id":9}])"));
    // Replacing 2 leaves it in second place, and the new id 9 goes to the end.
    EXPECT_EQ(ItemIds(), (std::vector<std::int32_t>{5, 2, 9}));
    EXPECT_EQ(store->GetData<ItemRec>(2)->name, "new two");
    // Compares pointers: the second load did not rebuild a record it did not mention, so earlier
    // holders still share it with the store.
    EXPECT_EQ(store->GetData<ItemRec>(5), heldFive);
    EXPECT_EQ(store->RetrieveDataDict<ItemRec>().Count(), 3u);
}

TEST_F(DataManagerTest, AOneObjectTableIsStoredUnderItsOwnId) {
    assets->Set("Config/GameConstInfo.json.txt", R"({"id": 1, "maxHp": 250})");
    // The second type describes the file's shape, here one object instead of a vector. The extra
    // parentheses keep the comma between the template arguments from splitting the macro's
    // argument.
    ASSERT_TRUE((store->LoadJsonData<TuningRec, TuningRec>("Config/GameConstInfo.json.txt")));
    auto tuning = store->GetData<TuningRec>(1);
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->maxHp, 250);
    EXPECT_EQ(store->GetDataList<TuningRec>().size(), 1u);
}

TEST_F(DataManagerTest, TypesKnownOnlyByNameWork) {
    // The registry knows the record by its bare name, without the dmtest namespace.
    const engine::TypeInfo* type = engine::TypeRegistry::Find("ItemRec");
    ASSERT_NE(type, nullptr);
    // The suffix [] on a record name selects the list form, equal to the type obtained from
    // std::vector<ItemRec>.
    std::optional<JsonDataType> list = JsonDataType::FromName("ItemRec[]");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, JsonDataType::Of<std::vector<ItemRec>>());
    EXPECT_EQ(list->Name(), "ItemRec[]");
    EXPECT_FALSE(JsonDataType::FromName("NoSuchRecord").has_value());

    assets->Set("Config/ItemRec.json.txt", R"([{"id": 4, "name": "lamp"}])");
    ASSERT_TRUE(store->LoadJsonData("Config/ItemRec.json.txt", *type, *list));
    // The runtime form returns an untyped pointer, so the name is read through the reflected field
    // and the record's address.
    std::shared_ptr<void> record = store->GetData(4, *type);
    ASSERT_NE(record, nullptr);
    const engine::Field* name = type->Find("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::get<std::string>(name->Get(record.get())), "lamp");
    EXPECT_EQ(store->GetDataList(*type).size(), 1u);
    EXPECT_EQ(store->GetData(5, *type), nullptr);
}

// The order of these checks matters. The first lookup runs with no table at all, GetDataList then
// creates an empty one, and the last lookup covers an unknown id in a table that exists.
TEST_F(DataManagerTest, UnknownTypesAndIds) {
    EXPECT_EQ(store->GetData<ItemRec>(7), nullptr);
    EXPECT_EQ(store->TableCount(), 0u);  // a lookup creates nothing
    EXPECT_TRUE(store->GetDataList<ItemRec>().empty());
    EXPECT_TRUE(store->HasTable(engine::TypeInfoOf<ItemRec>()));  // the list leaves an empty table
    EXPECT_EQ(store->GetData<ItemRec>(7), nullptr);
}

// The message is a fragment to be found in a log line of the given level, not the whole line.
struct FailureCase {
    const char* label;
    const char* text;  // null: no asset
    engine::LogLevel level;
    const char* message;
};

TEST_F(DataManagerTest, FailedLoadsAreLoggedAndKeepWhatWasLoaded) {
    ASSERT_TRUE(LoadItems("Config/Good.json.txt", R"([{"id":1,"name":"kept"}])"));
    // In the "bad member" case the record with id 2 is valid and comes before the broken one. It
    // must still not appear afterwards, which shows that a load is taken whole or not at all.
    const FailureCase cases[] = {
        {"missing asset", nullptr, engine::LogLevel::Warning, "Load Json data failed. name:Config/Bad.json.txt"},
        {"not JSON", R"([{"id":2,)", engine::LogLevel::Error, "Load Json data failed. name:Config/Bad.json.txt error:"},
        {"wrong shape", R"({"id":2})", engine::LogLevel::Error, "expected an array"},
        {"bad member", R"([{"id":2},{"id":3,"weight":"heavy"}])", engine::LogLevel::Error, "weight"},
        {"fraction id", R"([{"id":2.5}])", engine::LogLevel::Error, "Config/Bad.json.txt"},
        {"null table", "null", engine::LogLevel::Warning, "Config/Bad.json.txt"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the text of the previous case, so that the case with a null text really meets a
        // missing asset.
        assets->Remove("Config/Bad.json.txt");
        if (c.text) assets->Set("Config/Bad.json.txt", c.text);
        log.Clear();
        EXPECT_FALSE((store->LoadJsonData<ItemRec, std::vector<ItemRec>>("Config/Bad.json.txt")));
        // The last captured line is printed on failure. The empty check comes first because back()
        // on an empty vector is undefined.
        EXPECT_TRUE(log.Contains(c.message, c.level)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        EXPECT_EQ(ItemIds(), (std::vector<std::int32_t>{1}));
        EXPECT_EQ(store->GetData<ItemRec>(1)->name, "kept");
    }
}

TEST_F(DataManagerTest, RecordTypesNeedAnIntId) {
    assets->Set("Config/X.json.txt", R"([{"id":"a"}])");
    EXPECT_FALSE((store->LoadJsonData<dmtest::NamedRec, std::vector<dmtest::NamedRec>>("Config/X.json.txt")));
    EXPECT_TRUE(log.Contains("DataType is not int", engine::LogLevel::Error));
    // Both loads fail with the same message, so without this the second check would pass on the
    // first one's line.
    log.Clear();
    assets->Set("Config/Y.json.txt", R"([{"key":1}])");
    EXPECT_FALSE((store->LoadJsonData<dmtest::NoIdRec, std::vector<dmtest::NoIdRec>>("Config/Y.json.txt")));
    EXPECT_TRUE(log.Contains("DataType is not int", engine::LogLevel::Error));
    EXPECT_FALSE(store->HasTable(engine::TypeInfoOf<dmtest::NoIdRec>()));
}

// A table drops a null element and warns with its zero-based place: the null is second, hence [1].
// Document lists treat nulls differently and keep them.
TEST_F(DataManagerTest, NullElementsAreSkipped) {
    ASSERT_TRUE(LoadItems("Config/N.json.txt", R"([{"id":1}, null, {"id":2}])"));
    EXPECT_EQ(ItemIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(log.Contains("[1] is null", engine::LogLevel::Warning));
}

// The record type and the file type are separate arguments and can disagree. The load is then
// refused with an error, even though the text itself would parse as either list.
TEST_F(DataManagerTest, AListTypeMustHoldTheRecordType) {
    assets->Set("Config/I.json.txt", R"([{"id":1}])");
    EXPECT_FALSE(store->LoadJsonData("Config/I.json.txt", engine::TypeInfoOf<ItemRec>(),
                                     JsonDataType::Of<std::vector<TuningRec>>()));
    EXPECT_TRUE(log.Contains("does not hold", engine::LogLevel::Error));
}

// Unloading drops the store's table and its references. A record lives as long as some shared_ptr
// holds it.
TEST_F(DataManagerTest, UnloadedRecordsLiveOnWithTheirHolders) {
    ASSERT_TRUE(LoadItems("Config/I.json.txt", R"([{"id":1,"name":"held"}])"));
    std::shared_ptr<ItemRec> held = store->GetData<ItemRec>(1);
    store->Unload<ItemRec>();
    EXPECT_EQ(store->GetData<ItemRec>(1), nullptr);
    EXPECT_FALSE(store->HasTable(engine::TypeInfoOf<ItemRec>()));
    EXPECT_EQ(held->name, "held");
}

// Four additions leave two caches, since the repeated a and the null are ignored. The log holds
// exactly two entries, so UnloadAll did not call Load either.
TEST_F(DataManagerTest, UnloadAllUnloadsTheCachesInOrderOnce) {
    std::vector<std::string> calls;
    auto a = std::make_shared<RecordingCache>("a", &calls);
    auto b = std::make_shared<RecordingCache>("b", &calls);
    store->AddDataCacheManager(a);
    store->AddDataCacheManager(b);
    store->AddDataCacheManager(a);  // once only
    store->AddDataCacheManager(nullptr);
    ASSERT_TRUE(LoadItems("Config/I.json.txt", R"([{"id":1}])"));
    store->UnloadAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Unload", "b.Unload"}));
    EXPECT_EQ(store->TableCount(), 0u);
    store->UnloadAll();  // the caches were forgotten
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DataManagerTest, DestroyingTheStoreForgetsTablesAndDocuments) {
    ASSERT_TRUE(LoadItems("Config/I.json.txt", R"([{"id":1}])"));
    assets->Set("Docs/d.json.txt", R"({"id": 3})");
    // With one type and no table type the result goes to the document pool, so the store now holds
    // one table and one document.
    store->LoadJsonData("Docs/d.json.txt", JsonDataType::Of<ItemRec>());
    EXPECT_EQ(store->DataPoolCount(), 1u);
    DataManager::DestroyInstance();
    store = DataManager::Instance();
    EXPECT_EQ(store->TableCount(), 0u);
    EXPECT_EQ(store->DataPoolCount(), 0u);
}

TEST_F(DataManagerTest, DocumentsAreParsedOnceAndTheFirstLoadWins) {
    assets->Set("Config/Behavior/m1.json.txt", R"({"id": 7, "name": "first"})");
    // The path is the key. A later load of the same path returns the pooled object without asking
    // the source again, which the load count of 1 confirms.
    auto doc = store->LoadJsonData<ItemRec>("Config/Behavior/m1.json.txt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->name, "first");

    assets->Set("Config/Behavior/m1.json.txt", R"({"id": 7, "name": "second"})");
    auto again = store->LoadJsonData<ItemRec>("Config/Behavior/m1.json.txt");
    EXPECT_EQ(again, doc);
    EXPECT_EQ(assets->LoadCount("Config/Behavior/m1.json.txt"), 1);
    EXPECT_EQ(store->GetData<ItemRec>("Config/Behavior/m1.json.txt"), doc);
    EXPECT_EQ(store->GetData<ItemRec>(7), nullptr);  // documents are not tables

    // The runtime form hands out the same document.
    auto cached = store->GetData("Config/Behavior/m1.json.txt", JsonDataType::Of<ItemRec>());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->record.get(), doc.get());

    store->ClearDataPools();
    EXPECT_EQ(store->GetData<ItemRec>("Config/Behavior/m1.json.txt"), nullptr);
    EXPECT_EQ(doc->name, "first");  // still held here
}

// The null stays at index 1, so the list has three elements and the record with id 2 is at index
// 2. List documents come back as an optional, single ones as a pointer that may be null.
TEST_F(DataManagerTest, ListDocumentsKeepTheirElements) {
    assets->Set("Config/road01.json.txt", R"([{"id": 1, "name": "a"}, null, {"id": 2}])");
    auto list = store->LoadJsonData<std::vector<std::shared_ptr<ItemRec>>>("Config/road01.json.txt");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->name, "a");
    EXPECT_EQ((*list)[1], nullptr);
    EXPECT_EQ((*list)[2]->id, 2);
    // Asked for as the wrong form: nothing, and an error.
    EXPECT_EQ(store->GetData<ItemRec>("Config/road01.json.txt"), nullptr);
    EXPECT_TRUE(log.Contains("is not a", engine::LogLevel::Error));
    // As the record's base: the same records.
    auto asBase = store->GetData<std::vector<std::shared_ptr<dmtest::BaseRec>>>("Config/road01.json.txt");
    ASSERT_TRUE(asBase.has_value());
    EXPECT_EQ((*asBase)[2]->id, 2);
}

// A failed load leaves no entry in the pool. That is what lets a later load read corrected text,
// while a path that loaded once keeps its first content.
TEST_F(DataManagerTest, MissingOrBrokenDocumentsStoreNothing) {
    store->LoadJsonData("Config/none.json.txt", JsonDataType::Of<ItemRec>());
    EXPECT_TRUE(log.Lines().empty());  // a missing document is silent
    EXPECT_EQ(store->GetData<ItemRec>("Config/none.json.txt"), nullptr);
    EXPECT_FALSE(store->LoadJsonData<std::vector<std::shared_ptr<ItemRec>>>("Config/none.json.txt").has_value());

    assets->Set("Config/broken.json.txt", R"({"id": )");
    store->LoadJsonData("Config/broken.json.txt", JsonDataType::Of<ItemRec>());
    EXPECT_TRUE(log.Contains("Config/broken.json.txt", engine::LogLevel::Error));
    EXPECT_EQ(store->DataPoolCount(), 0u);
    // Fixed content is read on the next load.
    assets->Set("Config/broken.json.txt", R"({"id": 8})");
    EXPECT_EQ(store->LoadJsonData<ItemRec>("Config/broken.json.txt")->id, 8);
}

// The two loads differ in whether the asset exists. Both return false with the same message, and
// no table is left behind.
TEST_F(DataManagerTest, ProtobufTablesAreRefused) {
    EXPECT_FALSE((store->LoadProtoData<ItemRec, std::vector<ItemRec>>("Config/ItemRec.bytes")));
    EXPECT_TRUE(log.Contains("Load Proto data failed. name:Config/ItemRec.bytes", engine::LogLevel::Warning));
    assets->Set("Config/ItemRec.bytes", "\x08\x01");
    // Drops the first load's warning, so the next check needs a new one.
    log.Clear();
    EXPECT_FALSE((store->LoadProtoData<ItemRec, std::vector<ItemRec>>("Config/ItemRec.bytes")));
    EXPECT_TRUE(log.Contains("Load Proto data failed. name:Config/ItemRec.bytes"));
    EXPECT_FALSE(store->HasTable(engine::TypeInfoOf<ItemRec>()));
}

}  // namespace
}  // namespace ZanGame
