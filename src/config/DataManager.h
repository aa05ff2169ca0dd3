#pragma once
// The configuration store: every loaded configuration table, kept by record type and
// id in the order of its file, and every whole data document (animation state files,
// behaviour timelines, road object lists) under its asset path.
//
//     auto* store = DataManager::Instance();
//     store->LoadJsonData<GunInfo, std::vector<GunInfo>>("Config/GunInfo.json.txt");
//     std::shared_ptr<GunInfo> gun = store->GetData<GunInfo>(2);
//     for (const auto& g : store->GetDataList<GunInfo>()) ...            // table order
//
//     store->LoadJsonData("Config/Behavior/m1.json.txt", JsonDataType::Of<BehaviorData>());
//     std::shared_ptr<BehaviorData> timeline = store->GetData<BehaviorData>("Config/Behavior/m1.json.txt");
//
// Record types are reached by reflection, so every operation also has a form for a
// type known only at run time (the scripts pass type names: engine::TypeRegistry::Find).
// Records are shared: whoever holds one keeps it after the table is unloaded.
//
// Text assets come from TextAssets (ITextAssetSource.h). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "config/IDataCacheManager.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/json/Settings.h"

namespace ZanGame {

// What a table file or document holds: one record of `record`, or a JSON array of them.
struct JsonDataType {
    const engine::TypeInfo* record = nullptr;
    bool isList = false;

    static JsonDataType Record(const engine::TypeInfo& type) { return JsonDataType{&type, false}; }
    static JsonDataType ListOf(const engine::TypeInfo& type) { return JsonDataType{&type, true}; }
    // T a record, std::vector<T> or std::vector<std::shared_ptr<T>>.
    template <class T>
    static JsonDataType Of();
    // "GunInfo" or "GunInfo[]" (the record's registered name); none for unknown names.
    static std::optional<JsonDataType> FromName(std::string_view name);

    explicit operator bool() const { return record != nullptr; }
    bool operator==(const JsonDataType& other) const;
    // "GunInfo" or "GunInfo[]".
    std::string Name() const;
};

// The records of one type: by id, in the order they were first stored.
class RecordTable {
public:
    struct Entry {
        std::int32_t id;
        std::shared_ptr<void> record;  // a complete instance of Type()
    };

    explicit RecordTable(const engine::TypeInfo& type) : type_(&type) {}

    const engine::TypeInfo& Type() const { return *type_; }
    std::size_t Count() const { return entries_.size(); }
    bool Contains(std::int32_t id) const { return index_.count(id) != 0; }
    // Null when the id is unknown.
    std::shared_ptr<void> Find(std::int32_t id) const;
    // Stores the record under its id; a record already stored under that id is
    // replaced in its place in the order.
    void Put(std::int32_t id, std::shared_ptr<void> record);
    // In table order.
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    const engine::TypeInfo* type_;
    std::vector<Entry> entries_;
    std::unordered_map<std::int32_t, std::size_t> index_;
};

// A cached data document.
struct DataDocument {
    JsonDataType type;
    std::shared_ptr<void> record;             // a record document (complete instance of type.record)
    std::vector<std::shared_ptr<void>> list;  // a list document, in file order (null entries kept)
};

class DataManager : public Singleton<DataManager> {
public:
    // ---- tables ------------------------------------------------------------------

    // Loads one table from the text asset `name` into the table of `dataType`.
    // `listType` is ListOf(dataType) for a JSON array of records, or Record(dataType)
    // for a file holding one object (the tuning table). Records are stored under
    // their int `id` in file order; a later record with an id already present
    // replaces the earlier one in its place, and records of earlier loads stay unless
    // replaced. False, with nothing stored, when the asset is missing (a warning),
    // its text does not read as the type (an error naming the path and the reader's
    // message), or the type has no int field "id" (an error).
    bool LoadJsonData(std::string_view name, const engine::TypeInfo& dataType, const JsonDataType& listType,
                      const engine::json::Settings* settings = nullptr);
    // List: T (one object) or std::vector<T> / std::vector<std::shared_ptr<T>> (an array).
    template <class T, class List>
    bool LoadJsonData(std::string_view name, const engine::json::Settings* settings = nullptr) {
        return LoadJsonData(name, engine::TypeInfoOf<T>(), JsonDataType::Of<List>(), settings);
    }

    // The table of a type, created empty when the type has none yet.
    RecordTable& RetrieveDataDict(const engine::TypeInfo& type);
    template <class T>
    RecordTable& RetrieveDataDict() {
        return RetrieveDataDict(engine::TypeInfoOf<T>());
    }

    // The record of that type and id, or null (an unknown type creates no table).
    std::shared_ptr<void> GetData(std::int32_t id, const engine::TypeInfo& type) const;
    // Null also when the stored record is not a T (logged as an error).
    template <class T>
    std::shared_ptr<T> GetData(std::int32_t id) const {
        const engine::TypeInfo& want = engine::TypeInfoOf<T>();
        const RecordTable* table = FindTable(want);
        if (table == nullptr) return nullptr;
        return Cast<T>(table->Find(id), table->Type(), want);
    }

    // A new list of all records of the type, in table order; a type without table
    // gets an empty one.
    std::vector<std::shared_ptr<void>> GetDataList(const engine::TypeInfo& type);
    template <class T>
    std::vector<std::shared_ptr<T>> GetDataList() {
        const engine::TypeInfo& want = engine::TypeInfoOf<T>();
        const RecordTable& table = RetrieveDataDict(want);
        std::vector<std::shared_ptr<T>> out;
        out.reserve(table.Count());
        for (const RecordTable::Entry& e : table.Entries()) {
            if (auto record = Cast<T>(e.record, table.Type(), want)) out.push_back(std::move(record));
        }
        return out;
    }

    // Whether the type has a table (tests, diagnostics).
    bool HasTable(const engine::TypeInfo& type) const { return FindTable(type) != nullptr; }
    std::size_t TableCount() const { return datas.size(); }

    // Forgets that type's table.
    void Unload(const engine::TypeInfo& type);
    template <class T>
    void Unload() {
        Unload(engine::TypeInfoOf<T>());
    }
    // Forgets every table, then unloads each registered cache in registration order
    // and forgets them all.
    void UnloadAll();
    // Registers a cache once (the same object again is ignored); null is ignored.
    void AddDataCacheManager(std::shared_ptr<IDataCacheManager> cache);
    void Load() {}

    // Protobuf-encoded tables: kept for the scripts. No record type of the program
    // carries a protobuf table layout, so a present asset is reported and refused.
    bool LoadProtoData(std::string_view name, const engine::TypeInfo& dataType, const JsonDataType& listType);
    template <class T, class List>
    bool LoadProtoData(std::string_view name) {
        return LoadProtoData(name, engine::TypeInfoOf<T>(), JsonDataType::Of<List>());
    }

    // ---- documents ---------------------------------------------------------------

    // Loads the document at `path` once (the first load wins) with the shared reader
    // settings of CustomJsonUtility (polymorphic action lists). A missing asset is
    // silent; a text that does not read as the type is logged and nothing is stored.
    void LoadJsonData(std::string_view path, const JsonDataType& dataType);
    // T a record: the cached document as a shared_ptr<T> (null when missing or not a T).
    // T a std::vector<std::shared_ptr<X>>: its records (none when missing or not X[]).
    template <class T>
    auto LoadJsonData(std::string_view path) {
        LoadJsonData(path, JsonDataType::Of<T>());
        return GetData<T>(path);
    }

    // The cached document under that path, or null (the type is not checked here).
    std::shared_ptr<const DataDocument> GetData(std::string_view path, const JsonDataType& type) const;
    template <class T>
    auto GetData(std::string_view path) const;

    // Forgets every cached document.
    void ClearDataPools();
    std::size_t DataPoolCount() const { return dataPools.size(); }

    // The singleton hook: UnloadAll(), then ClearDataPools().
    void UnInit() override;

private:
    const RecordTable* FindTable(const engine::TypeInfo& type) const;
    std::shared_ptr<const DataDocument> FindDocument(std::string_view path) const;
    // The T of a complete instance of `stored`; null (logged) when it is not a T.
    template <class T>
    static std::shared_ptr<T> Cast(const std::shared_ptr<void>& record, const engine::TypeInfo& stored,
                                   const engine::TypeInfo& want) {
        if (!record) return nullptr;
        void* t = stored.Upcast(record.get(), want);
        if (t == nullptr) {
            ReportCastError(stored, want);
            return nullptr;
        }
        return std::shared_ptr<T>(record, static_cast<T*>(t));
    }
    static void ReportCastError(const engine::TypeInfo& stored, const engine::TypeInfo& want);

    std::unordered_map<std::type_index, RecordTable> datas;
    std::unordered_map<std::string, std::shared_ptr<const DataDocument>> dataPools;
    std::vector<std::shared_ptr<IDataCacheManager>> dataCacheManagers;
};

// ---- templates ---------------------------------------------------------------------

namespace datamanager_detail {

template <class T>
struct ListTraits {
    static constexpr bool isList = false;
    using Record = T;
};
template <class X>
struct ListTraits<std::vector<X>> {
    static constexpr bool isList = true;
    using Record = X;
};
template <class X>
struct ListTraits<std::vector<std::shared_ptr<X>>> {
    static constexpr bool isList = true;
    using Record = X;
};

}  // namespace datamanager_detail

template <class T>
JsonDataType JsonDataType::Of() {
    using Traits = datamanager_detail::ListTraits<T>;
    static_assert(engine::Reflected<typename Traits::Record>, "tables and documents hold records (ZAN_RECORD)");
    return JsonDataType{&engine::TypeInfoOf<typename Traits::Record>(), Traits::isList};
}

template <class T>
auto DataManager::GetData(std::string_view path) const {
    using Traits = datamanager_detail::ListTraits<T>;
    using X = typename Traits::Record;
    const engine::TypeInfo& want = engine::TypeInfoOf<X>();
    std::shared_ptr<const DataDocument> doc = FindDocument(path);
    if constexpr (!Traits::isList) {
        if (!doc) return std::shared_ptr<X>();
        if (doc->type.isList) {
            ReportCastError(*doc->type.record, want);
            return std::shared_ptr<X>();
        }
        return Cast<X>(doc->record, *doc->type.record, want);
    } else {
        static_assert(std::is_same_v<T, std::vector<std::shared_ptr<X>>>,
                      "list documents are read as std::vector<std::shared_ptr<Record>>");
        using Result = std::optional<std::vector<std::shared_ptr<X>>>;
        if (!doc) return Result();
        if (!doc->type.isList || !doc->type.record->IsA(want)) {
            ReportCastError(*doc->type.record, want);
            return Result();
        }
        std::vector<std::shared_ptr<X>> out;
        out.reserve(doc->list.size());
        for (const std::shared_ptr<void>& e : doc->list) {
            out.push_back(e ? Cast<X>(e, *doc->type.record, want) : nullptr);
        }
        return Result(std::move(out));
    }
}

}  // namespace ZanGame
