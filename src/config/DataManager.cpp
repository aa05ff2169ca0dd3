/*
 * Keeps two stores: tables found by record type and then int id, and whole documents found by
 * asset path. Both loaders fetch text, turn away a JSON null, and parse into temporaries that are
 * stored only after the read succeeds, so a failed load leaves earlier data as it was. Loading a
 * table again merges into it, while a cached path is not read again until the pool is cleared.
 * Records are held as shared_ptr<void>, so the type info kept beside them is what makes a typed
 * view possible.
 */
#include "config/DataManager.h"

#include <algorithm>

#include "config/CustomJsonUtility.h"
#include "config/ITextAssetSource.h"
#include "engine/json/Reader.h"

namespace ZanGame {

namespace {

// True when the text is the JSON literal null (a table that holds nothing).
bool IsJsonNull(std::string_view text) {
    // A UTF-8 byte order mark would otherwise make the final comparison fail for a file holding
    // just null.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text == "null";
}

// Accepts Int32 only, because IdOf reads the field's memory directly as a std::int32_t.
const engine::Field* IntIdField(const engine::TypeInfo& type) {
    const engine::Field* id = type.FindExact("id");
    if (id == nullptr || id->Kind() != engine::FieldKind::Int32) return nullptr;
    return id;
}

// Needs a non-null record of the type that idField was taken from; neither is checked here.
std::int32_t IdOf(const engine::Field& idField, const std::shared_ptr<void>& record) {
    return *static_cast<const std::int32_t*>(idField.Address(record.get()));
}

}  // namespace

// ---- JsonDataType ----------------------------------------------------------------------

std::optional<JsonDataType> JsonDataType::FromName(std::string_view name) {
    // "GunInfo[]" becomes the name "GunInfo" with list set. A bare "[]" has only two characters,
    // so it is looked up unchanged as a name.
    bool list = name.size() > 2 && name.substr(name.size() - 2) == "[]";
    if (list) name.remove_suffix(2);
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    if (type == nullptr) return std::nullopt;
    return JsonDataType{type, list};
}

bool JsonDataType::operator==(const JsonDataType& other) const {
    if (isList != other.isList) return false;
    // Two values without a record type are equal if their list flags match; this line also keeps
    // the call below from dereferencing null.
    if (record == nullptr || other.record == nullptr) return record == other.record;
    return record->Same(*other.record);
}

std::string JsonDataType::Name() const {
    if (record == nullptr) return "(none)";
    return std::string(record->name) + (isList ? "[]" : "");
}

// ---- RecordTable -----------------------------------------------------------------------

std::shared_ptr<void> RecordTable::Find(std::int32_t id) const {
    // The index holds positions in entries_, not records, which lets lookup by id and file order
    // share one set of entries.
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : entries_[it->second].record;
}

// Putting ids 5, 9, 5 leaves two entries: 5 at position 0 with the later record, and 9 at position
// 1.
void RecordTable::Put(std::int32_t id, std::shared_ptr<void> record) {
    auto it = index_.find(id);
    if (it != index_.end()) {
        entries_[it->second].record = std::move(record);
        return;
    }
    // The size is taken before the push, so it equals the position the new entry is about to get.
    index_.emplace(id, entries_.size());
    entries_.push_back(Entry{id, std::move(record)});
}

// ---- tables ----------------------------------------------------------------------------

bool DataManager::LoadJsonData(std::string_view name, const engine::TypeInfo& dataType, const JsonDataType& listType,
                               const engine::json::Settings* settings) {
    if (listType.record == nullptr || !listType.record->Same(dataType)) {
        engine::Log::Error("Load Json data failed. name:{0} the list type {1} does not hold {2}", name,
                           listType.Name(), dataType.name);
        return false;
    }
    std::optional<std::string> text = TextAssets::Load(name);
    if (!text) {
        engine::Log::Warning("Load Json data failed. name:{0}", name);
        return false;
    }
    const engine::Field* idField = IntIdField(dataType);
    if (idField == nullptr) {
        engine::Log::Error("Load Json data failed. name:{0} DataType is not int ({1} has no int field \"id\")", name,
                           dataType.name);
        return false;
    }
    if (IsJsonNull(*text)) {
        engine::Log::Warning("Load Json data failed. name:{0} the table holds null", name);
        return false;
    }

    // Everything is read into this list first, so an error in a late element cannot leave a table
    // half updated.
    std::vector<std::shared_ptr<void>> records;
    engine::json::Status status;
    if (listType.isList) {
        status = engine::json::ReadRecords(*text, dataType, records, settings);
    } else {
        std::shared_ptr<void> record = dataType.Create();
        if (!record) {
            engine::Log::Error("Load Json data failed. name:{0} {1} cannot be created", name, dataType.name);
            return false;
        }
        status = engine::json::ReadRecord(*text, dataType, record.get(), settings);
        records.push_back(std::move(record));
    }
    if (!status) {
        engine::Log::Error("Load Json data failed. name:{0} error:{1}", name, status.ToString());
        return false;
    }

    // Reached only after a successful read, so a failed load creates no table, while an empty
    // array does create an empty one.
    RecordTable& table = RetrieveDataDict(dataType);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) {
            engine::Log::Warning("Load Json data: name:{0} element [{1}] is null and was skipped", name, i);
            continue;
        }
        // The id is read in its own statement because argument evaluation order is not fixed:
        // inside the Put call, the record could be moved away before its id was read.
        std::int32_t id = IdOf(*idField, records[i]);
        table.Put(id, std::move(records[i]));
    }
    return true;
}

// The reference stays valid when tables of other types are added, since unordered_map does not
// move its elements; unloading this type ends it.
RecordTable& DataManager::RetrieveDataDict(const engine::TypeInfo& type) {
    auto it = datas.find(std::type_index(*type.cppType));
    if (it == datas.end()) it = datas.emplace(std::type_index(*type.cppType), RecordTable(type)).first;
    return it->second;
}

const RecordTable* DataManager::FindTable(const engine::TypeInfo& type) const {
    auto it = datas.find(std::type_index(*type.cppType));
    return it == datas.end() ? nullptr : &it->second;
}

std::shared_ptr<void> DataManager::GetData(std::int32_t id, const engine::TypeInfo& type) const {
    const RecordTable* table = FindTable(type);
    return table == nullptr ? nullptr : table->Find(id);
}

// Asking for a type without a table creates an empty one, so HasTable is true for it afterwards.
// The list is new, but its records are shared with the table.
std::vector<std::shared_ptr<void>> DataManager::GetDataList(const engine::TypeInfo& type) {
    const RecordTable& table = RetrieveDataDict(type);
    std::vector<std::shared_ptr<void>> out;
    out.reserve(table.Count());
    for (const RecordTable::Entry& e : table.Entries()) out.push_back(e.record);
    return out;
}

void DataManager::Unload(const engine::TypeInfo& type) { datas.erase(std::type_index(*type.cppType)); }

void DataManager::UnloadAll() {
    datas.clear();
    std::vector<std::shared_ptr<IDataCacheManager>> caches;
    // The list is swapped out before the loop, so a cache that registers another during its Unload
    // adds to the emptied member instead of the vector being walked. The local list also keeps
    // each cache alive until the loop ends.
    caches.swap(dataCacheManagers);
    for (const auto& cache : caches) cache->Unload();
}

void DataManager::AddDataCacheManager(std::shared_ptr<IDataCacheManager> cache) {
    if (!cache) return;
    // Compares the pointers, so two separate caches of the same class are both kept.
    if (std::find(dataCacheManagers.begin(), dataCacheManagers.end(), cache) != dataCacheManagers.end()) return;
    dataCacheManagers.push_back(std::move(cache));
}

bool DataManager::LoadProtoData(std::string_view name, const engine::TypeInfo& dataType, const JsonDataType& listType) {
    // Both paths return false; whether the asset loads only decides which message is logged.
    std::optional<std::string> bytes = TextAssets::Load(name);
    if (!bytes) {
        engine::Log::Warning("Load Proto data failed. name:{0}", name);
        return false;
    }
    // A protobuf table needs a list message with ParseFrom, InfoCount and GetInfo and
    // records with an Id; no record type of this program is such a message.
    engine::Log::Info("Load Proto data failed. name:{0} {1} is not a protobuf table of {2}", name, listType.Name(),
                      dataType.name);
    return false;
}

void DataManager::ReportCastError(const engine::TypeInfo& stored, const engine::TypeInfo& want) {
    engine::Log::Error("DataManager: a stored {0} is not a {1}", stored.name, want.name);
}

// ---- documents -------------------------------------------------------------------------

void DataManager::LoadJsonData(std::string_view path, const JsonDataType& dataType) {
    if (dataType.record == nullptr) {
        engine::Log::Error("Load Json document failed. path:{0} no data type", path);
        return;
    }
    std::string key(path);
    // The path alone decides: asking again with a different data type keeps the first document,
    // and the mismatch shows up only in the typed GetData.
    if (dataPools.count(key) != 0) return;
    std::optional<std::string> text = TextAssets::Load(path);
    if (!text) return;
    if (IsJsonNull(*text)) {
        engine::Log::Warning("Load Json document failed. path:{0} the document holds null", path);
        return;
    }

    CustomJsonUtility* json = CustomJsonUtility::Instance();
    // The settings pointer is null when there is no instance or its settings have been dropped;
    // the read is still attempted then.
    const engine::json::Settings* settings = json ? json->jsonSerializerSettings.get() : nullptr;
    auto doc = std::make_shared<DataDocument>();
    doc->type = dataType;
    engine::json::Status status;
    if (dataType.isList) {
        status = engine::json::ReadRecords(*text, *dataType.record, doc->list, settings);
    } else {
        doc->record = dataType.record->Create();
        if (!doc->record) {
            engine::Log::Error("Load Json document failed. path:{0} {1} cannot be created", path, dataType.Name());
            return;
        }
        status = engine::json::ReadRecord(*text, *dataType.record, doc->record.get(), settings);
    }
    // A failed document is not cached, so the next request for this path loads and parses it
    // again.
    if (!status) {
        engine::Log::Error("Load Json document failed. path:{0} error:{1}", path, status.ToString());
        return;
    }
    dataPools.emplace(std::move(key), std::move(doc));
}

std::shared_ptr<const DataDocument> DataManager::FindDocument(std::string_view path) const {
    auto it = dataPools.find(std::string(path));
    return it == dataPools.end() ? nullptr : it->second;
}

std::shared_ptr<const DataDocument> DataManager::GetData(std::string_view path, const JsonDataType& type) const {
    (void)type;
    return FindDocument(path);
}

// Drops only the pool's own references; a document or record someone still holds stays alive.
void DataManager::ClearDataPools() { dataPools.clear(); }

void DataManager::UnInit() {
    // Runs first, so the registered caches are unloaded while the documents are still in the pool.
    UnloadAll();
    ClearDataPools();
}

}  // namespace ZanGame
