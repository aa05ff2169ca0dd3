// The configuration store, its records and localisation, as the scripts see them.
//
// Record types are named by the scripts as a type-name string ("GunInfo", "GunInfo[]"
// for a list) or an exported class table (`GunInfo`). Records cross as the store's
// shared records: a write from Lua changes the stored record, and a record a script
// holds stays valid after its table is unloaded.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/DataManager.h"
#include "config/LanguageDataTable.h"
#include "config/LanguageImgAdapter.h"
#include "config/LanguageManager.h"
#include "config/LanguageTextAdapter.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMeta.h"
#include "config/RecordsMonster.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tween/Ease.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/ExportSupport.h"
#include "scripting/exports/ScriptInterfaces.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame {

// ---- IDataCacheManager implemented by a table ------------------------------------------------

namespace {

// Lets the store call a script table through the C++ interface. The base class holds the table and
// makes the calls, while this class only maps the two virtual methods to the table's functions of
// the same name.
class DataCacheManagerAdapter final : public IDataCacheManager, public engine::LuaTableAdapter {
public:
    explicit DataCacheManagerAdapter(engine::LuaTableRef table)
        : LuaTableAdapter(std::move(table), "IDataCacheManager") {}
    void Load() override { Run("Load"); }
    void Unload() override { Run("Unload"); }

private:
    // Catches what the script's function throws and reports it against the table, so an error in
    // one Load or Unload does not travel up into the store's own code. Only exceptions derived
    // from std::exception are stopped here.
    void Run(std::string_view name) {
        try {
            Call(name);
        } catch (const std::exception& e) {
            ReportScriptError(Table(), e);
        }
    }
};

// Identifies a script table for the adapter cache. The table's address alone would not say which
// Lua state it belongs to, so the key carries the state as well, and two keys are equal only when
// both parts match.
struct TableKey {
    const void* identity;
    const engine::LuaVm* vm;
    bool operator==(const TableKey&) const = default;
};
struct TableKeyHash {
    std::size_t operator()(const TableKey& k) const noexcept {
        // The shift makes the two parts count differently. With a plain xor, equal hashes would
        // cancel to 0 and swapped ones would collide; with the shift, 6 and 6 give 6 ^ 12 = 10,
        // while 4 and 6 give 8 and 6 and 4 give 14.
        return std::hash<const void*>()(k.identity) ^ (std::hash<const void*>()(k.vm) << 1);
    }
};

}  // namespace

// Gives a script table the same adapter for as long as that adapter lives, so passing one table
// twice yields one C++ object and pointer comparison works. The cache holds weak pointers and so
// keeps no adapter, and through it no table, alive; whoever receives the shared pointer owns it.
std::shared_ptr<IDataCacheManager> ZanLuaAdapter(engine::TypeTag<IDataCacheManager>, engine::LuaTableRef table) {
    // Main thread only, as every Lua entry.
    static std::unordered_map<TableKey, std::weak_ptr<DataCacheManagerAdapter>, TableKeyHash> live;
    // Drops the entries of dead adapters on every call, which keeps the map from growing with each
    // table ever passed. The iterator must come from erase when an entry goes, because the erased
    // one is no longer valid.
    for (auto it = live.begin(); it != live.end();) {
        it = it->second.expired() ? live.erase(it) : std::next(it);
    }
    // The key has to be taken before the table is moved into a new adapter further down.
    const TableKey key{table.Identity(), table.Vm()};
    auto it = live.find(key);
    if (it != live.end()) {
        std::shared_ptr<DataCacheManagerAdapter> known = it->second.lock();
        // An address can be used again by a new table once the old one is collected, so a matching
        // key is not enough. The adapter is reused only if it is still alive and really refers to
        // this table.
        if (known && known->Table() == table) return known;
    }
    auto adapter = std::make_shared<DataCacheManagerAdapter>(std::move(table));
    // Assignment is used because it replaces an entry already stored under this key, for instance
    // one that failed the test above; emplace would leave the old entry in place.
    live[key] = adapter;
    return adapter;
}

namespace lua_exports {

namespace {

using engine::LuaTypeArg;
using engine::LuaValue;

// ---- the store ---------------------------------------------------------------------------------

// A document as the store keeps it: the record, or a sequence of its records (a null
// entry leaves its index empty).
struct LuaDocument {
    // Shares ownership of the store's document, so it stays valid while being converted for Lua. A
    // null pointer stands for "no document" and reaches the script as nil.
    std::shared_ptr<const DataDocument> document;
};

}  // namespace
}  // namespace lua_exports
}  // namespace ZanGame

namespace engine {

// Teaches the binding layer to return a LuaDocument. The specialisation has to live in the engine
// namespace and be declared before ExportStore uses it, which is why the ZanGame namespace is
// closed and opened again around it. It only has a Push, so it serves results and not arguments.
template <>
struct LuaConv<ZanGame::lua_exports::LuaDocument> {
    using Storage = ZanGame::lua_exports::LuaDocument;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Any, typeid(void), true}; }
    static Storage& Pass(Storage& s) { return s; }
    // Leaves one value on the stack in every case: nil, a single record, or a table of records.
    static void Push(lua_State* L, const Storage& v) noexcept {
        const ZanGame::DataDocument* doc = v.document.get();
        // Without a record type the records could not be tagged for Lua, so such a document is
        // treated like a missing one.
        if (doc == nullptr || doc->type.record == nullptr) {
            lua_pushnil(L);
            return;
        }
        if (!doc->type.isList) {
            // The record is pushed together with its type, which is what lets the script reach its
            // fields; the record itself is shared, not copied.
            LuaConv<ZanGame::LuaRecord>::Push(L, ZanGame::LuaRecord{doc->record, doc->type.record});
            return;
        }
        // Makes room for the list table and for the record pushed on top of it.
        luaL_checkstack(L, 3, nullptr);
        // The size is only a hint for allocation. Capping it at 1u << 24, which is 16777216, keeps
        // the cast to int in range; a longer list is still filled completely by the loop.
        lua_createtable(L, static_cast<int>(std::min<std::size_t>(doc->list.size(), 1u << 24)), 0);
        for (std::size_t i = 0; i < doc->list.size(); ++i) {
            // Skipping a null entry keeps the others at their own index. A list of A, null, C
            // becomes t[1] = A and t[3] = C, so a script cannot rely on # or ipairs to reach the
            // end of such a list.
            if (!doc->list[i]) continue;
            LuaConv<ZanGame::LuaRecord>::Push(L, ZanGame::LuaRecord{doc->list[i], doc->type.record});
            // Lua counts from 1, hence i + 1. The table lies just below the record, at -2, and the
            // call pops the record, so the table is on top again for the next round.
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
};

}  // namespace engine

namespace ZanGame::lua_exports {

namespace {

// The record type of a type argument (not a list type).
const engine::TypeInfo& RecordType(const LuaTypeArg& type, int n, std::string_view member) {
    // BadArgument has to leave the function by raising, because the last line dereferences
    // type.record without a further test.
    if (type.record == nullptr) BadArgument(n, member, "record type expected, got '" + type.name + "'");
    // A list type carries the same record pointer as its element type and differs only in the
    // array flag. Without this test "GunInfo[]" would quietly be taken as GunInfo.
    if (type.array) BadArgument(n, member, "record type expected, got the list type '" + type.name + "[]'");
    return *type.record;
}

// A record type or a list type ("GunInfo[]").
JsonDataType DataType(const LuaTypeArg& type, int n, std::string_view member) {
    if (type.record == nullptr) BadArgument(n, member, "record type expected, got '" + type.name + "'");
    // Keeps the array flag, so "GunInfo" becomes a single record document and "GunInfo[]" a list
    // of the same record type.
    return JsonDataType{type.record, type.array};
}

// Lists the table's records in entry order, each tagged with the table's type. The records are
// shared with the store, so only the list itself is new.
std::vector<LuaRecord> RecordsOf(const RecordTable& table) {
    std::vector<LuaRecord> out;
    out.reserve(table.Count());
    for (const RecordTable::Entry& e : table.Entries()) out.push_back(LuaRecord{e.record, &table.Type()});
    return out;
}

// Registers the store. LoadJsonData and GetData are each registered twice under one name, with
// different parameters for each form. Type arguments are resolved by RecordType or DataType before
// the store is called, so the store sees only valid types.
void ExportStore(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<DataManager>("DataManager")
              .Singleton([] { return DataManager::Instance(); })
              // LoadJsonData(name, type, listType, settings): a table. The reader's settings
              // cannot be built in Lua: nil means the defaults.
              .Method("LoadJsonData",
                      [](DataManager& store, const std::string& name, const LuaTypeArg& type,
                         const LuaTypeArg& listType, const LuaValue& settings) {
                          constexpr std::string_view member = "DataManager.LoadJsonData";
                          // Any value other than nil is refused, so a script cannot believe its
                          // settings took effect.
                          if (!settings.IsNil()) BadArgument(4, member, "reader settings cannot be given; pass nil");
                          // The second argument must be a plain record type, while the third may
                          // also be a list type.
                          return store.LoadJsonData(name, RecordType(type, 2, member), DataType(listType, 3, member));
                      })
              // LoadJsonData(path, type): a document.
              .Method("LoadJsonData",
                      [](DataManager& store, const std::string& path, const LuaTypeArg& type) {
                          // Nothing is returned here; a script fetches the document afterwards
                          // with GetData and the same path.
                          store.LoadJsonData(path, DataType(type, 2, "DataManager.LoadJsonData"));
                      })
              .Method("RetrieveDataDict",
                      [](DataManager& store, const LuaTypeArg& type) {
                          const RecordTable& table =
                              store.RetrieveDataDict(RecordType(type, 1, "DataManager.RetrieveDataDict"));
                          // Keyed by record id, not by position. If an id occurs twice, emplace
                          // keeps the first: entries with ids 7, 3, 7 give two records here, while
                          // GetDataList returns all three.
                          std::map<std::int32_t, LuaRecord> out;
                          for (const RecordTable::Entry& e : table.Entries()) {
                              out.emplace(e.id, LuaRecord{e.record, &table.Type()});
                          }
                          return out;
                      })
              .Method("GetData",
                      [](DataManager& store, std::int32_t id, const LuaTypeArg& type) {
                          // Resolved once and used twice, for the lookup and for the type that
                          // goes to Lua with the record.
                          const engine::TypeInfo& t = RecordType(type, 2, "DataManager.GetData");
                          return LuaRecord{store.GetData(id, t), &t};
                      })
              .Method("GetData",
                      [](DataManager& store, const std::string& path, const LuaTypeArg& type) {
                          const JsonDataType want = DataType(type, 2, "DataManager.GetData");
                          std::shared_ptr<const DataDocument> doc = store.GetData(path, want);
                          // A document can have been loaded as another type than the one asked for
                          // now. The list flag must be the same and the stored record type must be
                          // the wanted one or derive from it, so asking for "GunInfo" when the
                          // path holds "GunInfo[]" is refused.
                          if (doc && (doc->type.isList != want.isList || !doc->type.record->IsA(*want.record))) {
                              engine::Log::Error("DataManager: the document {0} holds {1}, not {2}", path,
                                                 doc->type.Name(), want.Name());
                              // Dropping the pointer makes the converter push nil, so a mismatch
                              // costs the script a log line and a nil, not an error.
                              doc.reset();
                          }
                          return LuaDocument{std::move(doc)};
                      })
              .Method("GetDataList",
                      [](DataManager& store, const LuaTypeArg& type) {
                          // Reads the same table as RetrieveDataDict but returns a plain sequence,
                          // for scripts that want to loop and do not need the ids as keys.
                          return RecordsOf(store.RetrieveDataDict(RecordType(type, 1, "DataManager.GetDataList")));
                      })
              .Method("ClearDataPools", &DataManager::ClearDataPools)
              .Method("Unload",
                      [](DataManager& store, const LuaTypeArg& type) {
                          store.Unload(RecordType(type, 1, "DataManager.Unload"));
                      })
              .Method("UnloadAll", &DataManager::UnloadAll)
              .Method("Load", &DataManager::Load)
              .Method("UnInit", [](DataManager& store) { store.UnInit(); })
              // AddDataCacheManager(t): t.Load(t) and t.Unload(t) as the store calls them.
              .Method("AddDataCacheManager",
                      [](DataManager& store, std::shared_ptr<IDataCacheManager> cache) {
                          // The script's table arrives here as the adapter made by ZanLuaAdapter.
                          // The store's shared pointer is what keeps that adapter, and with it the
                          // table, alive.
                          store.AddDataCacheManager(std::move(cache));
                      })
              .Method("LoadProtoData",
                      [](DataManager& store, const std::string& name, const LuaTypeArg& type,
                         const LuaTypeArg& listType) {
                          constexpr std::string_view member = "DataManager.LoadProtoData";
                          // Follows the same type rules and argument positions as the table form
                          // of LoadJsonData, without a settings argument.
                          return store.LoadProtoData(name, RecordType(type, 2, member), DataType(listType, 3, member));
                      })
              .Commit(),
          "DataManager");
}

// Records with a global class table; every other record reaches Lua through its field
// table when the store or a record field hands it out. The linked default record is
// read-only (it is linked at start-up).
void ExportRecords(engine::LuaVm& vm, LuaExportCheck& check) {
    // Fields() covers the record's described fields, and defaultInfo is added separately with a
    // getter only. GunInfo and RoleInfo below follow the same pattern.
    check(vm.Class<CharacterInfo>("CharacterInfo")
              .Fields()
              .ReadOnly("defaultInfo", [](const CharacterInfo& r) { return r.defaultInfo; })
              .Commit(),
          "CharacterInfo");
    check(vm.Class<GunInfo>("GunInfo")
              .Fields()
              .ReadOnly("defaultInfo", [](const GunInfo& r) { return r.defaultInfo; })
              .Commit(),
          "GunInfo");
    check(vm.Class<RoleInfo>("RoleInfo")
              .Fields()
              .ReadOnly("defaultInfo", [](const RoleInfo& r) { return r.defaultInfo; })
              .Commit(),
          "RoleInfo");
    check(vm.Class<ItemInfo>("ItemInfo").Fields().Commit(), "ItemInfo");
    check(vm.Class<MonsterInfo>("MonsterInfo").Fields().Commit(), "MonsterInfo");
    check(vm.Class<DefaultGunInfo>("DefaultGunInfo").Fields().Commit(), "DefaultGunInfo");
    check(vm.Enum<EItemQuality>("EItemQuality"), "EItemQuality");
}

// ---- localisation ------------------------------------------------------------------------------

using Params = LanguageManager::ContentParams;

// Registers the language manager, whose members are all static, so scripts call them on the class
// table without an instance, followed by the two components that carry language keys.
void ExportLocalisation(engine::LuaVm& vm, LuaExportCheck& check) {
    // Scripts know the engine's SystemLanguage under the shorter name "Language".
    check(vm.Enum<engine::SystemLanguage>("Language"), "Language");
    check(vm.Class<DataTable>("DataTable").Commit(), "DataTable");  // opaque
    check(vm.Class<LanguageManager>("LanguageManager")
              .Static("Init", &LanguageManager::Init)
              .StaticProperty("IsInit", &LanguageManager::IsInit, &LanguageManager::SetIsInit)
              .StaticReadOnly("CurrentLanguage", &LanguageManager::CurrentLanguage)
              .Static("SetConfig", &LanguageManager::SetConfig)
              .Static("SetLanguage", &LanguageManager::SetLanguage)
              .Static("GetContent",
                      [](const std::string& moduleName, const std::string& contentID, std::optional<Params> params) {
                          // Leaving out the parameters is the same as passing an empty set, so
                          // GetContent(moduleName, contentID) is enough for a text without
                          // placeholders.
                          return LanguageManager::GetContent(moduleName, contentID, params.value_or(Params{}));
                      })
              .Static("ContainsFullKeyName",
                      [](const std::string& key) { return LanguageManager::ContainsFullKeyName(key); })
              .Static("LoadDataTable",
                      [](LanguageManager::Language language, const std::string& fileName) {
                          return LanguageManager::LoadDataTable(language, fileName);
                      })
              .Static("GetContentByKey",
                      [](const std::string& key, std::optional<Params> params) {
                          return LanguageManager::GetContentByKey(key, params.value_or(Params{}));
                      })
              .Static("GetLanguageDataName",
                      [](LanguageManager::Language language, const std::string& name) {
                          return LanguageManager::GetLanguageDataName(language, name);
                      })
              .Static("Release", &LanguageManager::Release)
              .Static("CurrentLanguageIsChinese", &LanguageManager::CurrentLanguageIsChinese)
              .Static("Suffix", &LanguageManager::Suffix)
              .Static("GetTexture2d", [](const std::string& name) { return LanguageManager::GetTexture2d(name); })
              .StaticEvent("OnChangeLanguage", &LanguageManager::OnChangeLanguage)
              .StaticReadOnly("c_configFileName", [] { return std::string(LanguageManager::c_configFileName); })
              .StaticReadOnly("c_defaultModuleKey", [] { return std::string(LanguageManager::c_defaultModuleKey); })
              .StaticReadOnly("c_DataFilePrefix", [] { return std::string(LanguageManager::c_DataFilePrefix); })
              .StaticReadOnly("c_mainKey", [] { return std::string(LanguageManager::c_mainKey); })
              .StaticReadOnly("c_valueKey", [] { return std::string(LanguageManager::c_valueKey); })
              .StaticReadOnly("lanShort",
                              [] {
                                  // Each read builds a fresh list, so a script that changes the
                                  // result does not change the manager's own values.
                                  return std::vector<std::string>(LanguageManager::lanShort.begin(),
                                                                  LanguageManager::lanShort.end());
                              })
              .Commit(),
          "LanguageManager");
    // The texts and langKey fields belong to one component, whereas filters is static: a filter
    // added by any script applies to the whole class.
    check(vm.Class<LanguageTextAdapter>("LanguageTextAdapter")
              .Base<engine::Component>()
              .Field("texts", &LanguageTextAdapter::texts)
              .Field("langKey", &LanguageTextAdapter::langKey)
              .StaticField("filters", &LanguageTextAdapter::filters)
              .Static("addFilter", [](std::string filter) { LanguageTextAdapter::addFilter(std::move(filter)); })
              .Static("isStartNum", [](const std::string& text) { return LanguageTextAdapter::isStartNum(text); })
              .Static("isStartFilter",
                      [](const std::string& text) { return LanguageTextAdapter::isStartFilter(text); })
              .Commit(),
          "LanguageTextAdapter");
    check(vm.Class<LanguageImgAdapter>("LanguageImgAdapter")
              .Base<engine::Component>()
              .Field("imgs", &LanguageImgAdapter::imgs)
              .Field("langKey", &LanguageImgAdapter::langKey)
              .Method("DOAllColor",
                      [](LanguageImgAdapter& adapter, std::int64_t ease, engine::Color start,
                         engine::Color end) -> std::shared_ptr<engine::RoutineHandle> {
                          // The ease comes in as a 64-bit integer so that it can be tested before
                          // it is narrowed to the enum. Only 0 up to the value of InOutBounce
                          // passes; -1 or anything larger is logged and answered with nil, and no
                          // routine starts. An ease added after InOutBounce would need this bound
                          // moved.
                          if (ease < 0 || ease > static_cast<std::int64_t>(engine::Ease::InOutBounce)) {
                              engine::Log::Error("LanguageImgAdapter.DOAllColor: unknown ease {0}", ease);
                              return nullptr;
                          }
                          return StartScriptRoutine(adapter.DOAllColor(static_cast<engine::Ease>(ease), start, end),
                                                    "LanguageImgAdapter.DOAllColor");
                      })
              .Commit(),
          "LanguageImgAdapter");
}

}  // namespace

// As with the asset exports, one check object runs through all groups and Finish comes last.
void ExportConfig(engine::LuaVm& vm) {
    LuaExportCheck check("config");
    ExportStore(vm, check);
    ExportRecords(vm, check);
    ExportLocalisation(vm, check);
    check.Finish();
}

}  // namespace ZanGame::lua_exports
