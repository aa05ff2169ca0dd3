/*
 * Feeds raw bytes to five readers and stops the process when an accepted input breaks a rule its
 * reader should keep. Input that a reader refuses is a normal result and gives 0, while accepted
 * input is checked for consistency. The version index, the record table and the script JSON are
 * also written out and read again, and the cut frames are compared with the stream. Some state
 * outlives a call: the log setting, the bundle manager, the data store with its text source, and
 * the Lua state. RecordTable therefore unloads its table, and ScriptJson compares the stack height
 * before and after.
 */
#include "FuzzTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "config/CustomJsonUtility.h"
#include "config/DataManager.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageDataTable.h"
#include "config/RecordsGun.h"
#include "engine/core/Log.h"
#include "engine/json/Writer.h"
#include "engine/lua/LuaJson.h"
#include "net/connection/DataHolder.h"

namespace zanfuzz {

namespace {

// The readers log what they refuse; a fuzzing run would drown in it.
void Quiet() {
    // The initializer of a function-local static runs once, so later calls leave the log setting
    // alone.
    static const bool quiet = [] {
        engine::Log::SetStderr(false);
        return true;
    }();
    (void)quiet;
}

// The view copies nothing and is valid only as long as the input buffer. The explicit size keeps
// zero bytes inside the text.
std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

constexpr Target kTargets[] = {
    {"frame_cutter", &FrameCutter},   {"version_index", &VersionIndex}, {"record_table", &RecordTable},
    {"language_table", &LanguageTable}, {"script_json", &ScriptJson},
};

}  // namespace

// The span points into a constant array with static storage, so callers may keep it.
std::span<const Target> Targets() { return kTargets; }

// Since this never returns, callers can use a checked value right after the test, as LanguageTable
// does with the row pointer.
void Finding(const char* target, const char* what) {
    std::fprintf(stderr, "fuzz %s: %s\n", target, what);
    std::abort();
}

// ---- the frame cutter ----

int FrameCutter(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte, 0 to 255, gives pieces of 1 to 256 bytes. With a first byte of 3 and ten
    // bytes after it, the holder is offered 4, 4 and 2 bytes if it takes each piece whole.
    const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
    const std::uint8_t* bytes = data + 1;
    const std::size_t count = size - 1;

    ZanGame::DataHolder holder;
    std::vector<std::uint8_t> cut;
    std::size_t offset = 0;
    while (offset < count && !holder.IsBroken()) {
        const int want = static_cast<int>(std::min(piece, count - offset));
        const int taken = holder.PushData(bytes + offset, want);
        if (taken < 0 || taken > want) Finding("frame_cutter", "PushData took more than it was given");
        // Only the bytes taken count, so the rest of a partly accepted piece is offered again in
        // the next round.
        offset += static_cast<std::size_t>(taken);
        bool progressed = taken > 0;
        // One push may complete several frames, so all finished ones are drained before more bytes
        // go in.
        while (holder.IsFinished()) {
            progressed = true;
            const std::vector<std::uint8_t>& frame = holder.RecvData();
            if (frame.size() != holder.PackLen()) Finding("frame_cutter", "a frame of another length than declared");
            if (frame.size() < ZanGame::DataHolder::kMinFrameSize || frame.size() > ZanGame::DataHolder::kMaxFrameSize) {
                Finding("frame_cutter", "a frame outside the size bounds");
            }
            std::uint32_t total = 0;
            std::uint32_t header = 0;
            std::memcpy(&total, frame.data(), 4);
            std::memcpy(&header, frame.data() + 4, 4);
            if (total != frame.size()) Finding("frame_cutter", "a frame whose length field differs from its size");
            // The header length counts its own four bytes, and the total also counts the total
            // field. A total of 20 allows a header length of at most 16, because 12 bytes remain
            // after both fields. Testing for less than 4 first keeps the unsigned subtraction from
            // wrapping.
            if (header < 4 || header - 4 > total - 8) Finding("frame_cutter", "a header length that does not fit");
            // The frame is a reference obtained from the holder, so its bytes are copied before
            // the holder drops it.
            cut.insert(cut.end(), frame.begin(), frame.end());
            holder.RemoveFromHead();
        }
        if (holder.Count() > static_cast<int>(ZanGame::DataHolder::kMaxFrameSize)) {
            Finding("frame_cutter", "the buffer grew past one maximum frame");
        }
        // Without this check a holder that neither takes bytes nor cuts a frame would keep the
        // loop running forever, as the offset would stand still.
        if (!progressed && !holder.IsBroken()) Finding("frame_cutter", "no byte taken and no frame cut");
    }
    // The frames need only be a prefix of the stream, since an unfinished frame may remain at the
    // end. The size test comes first so that the comparison cannot read past the input.
    if (cut.size() > count || !std::equal(cut.begin(), cut.end(), bytes)) {
        Finding("frame_cutter", "the frames are not the stream's bytes in order");
    }
    return 0;
}

// ---- the version index ----

int VersionIndex(const std::uint8_t* data, std::size_t size) {
    Quiet();
    AssetBundleFileManager& files = AssetBundleFileManager::Instance();
    DownloadFileData index;
    if (files.ParseVersionIndex(std::span<const std::uint8_t>(data, size), index) !=
        AssetBundleFileManager::ParseOutcome::Parsed) {
        return 0;
    }
    for (const DownloadFileIndex& entry : index.files) {
        if (!AssetBundleUtilities::IsPlainFileName(entry.fileName)) {
            Finding("version_index", "an index naming a file outside its folder was accepted");
        }
    }
    const std::string written = engine::json::Write(index);
    DownloadFileData again;
    const std::vector<std::uint8_t> bytes(written.begin(), written.end());
    // The parsed values are compared rather than the texts, because the input may be laid out
    // differently from what Write produces.
    if (files.ParseVersionIndex(bytes, again) != AssetBundleFileManager::ParseOutcome::Parsed || !(again == index)) {
        Finding("version_index", "a written index does not read back the same");
    }
    return 0;
}

// ---- a configuration table ----

int RecordTable(const std::uint8_t* data, std::size_t size) {
    Quiet();
    // The source is created and installed on the first call only; later inputs just replace the
    // text stored under the path.
    static const std::shared_ptr<ZanGame::MemoryTextAssetSource> texts = [] {
        auto source = std::make_shared<ZanGame::MemoryTextAssetSource>();
        ZanGame::TextAssets::SetSource(source);
        return source;
    }();
    constexpr std::string_view kPath = "Config/DefaultGunInfo.json.txt";
    ZanGame::DataManager* store = ZanGame::DataManager::Instance();
    ZanGame::CustomJsonUtility* json = ZanGame::CustomJsonUtility::Instance();
    const engine::json::Settings* settings = json->jsonSerializerSettings.get();
    using Records = std::vector<std::shared_ptr<ZanGame::DefaultGunInfo>>;

    // Loads the text as the table (replacing any earlier one) and writes it back.
    auto load = [&](std::string text, std::string& written) {
        store->UnloadAll();
        texts->Set(kPath, std::move(text));
        if (!store->LoadJsonData<ZanGame::DefaultGunInfo, Records>(kPath, settings)) return false;
        const Records records = store->GetDataList<ZanGame::DefaultGunInfo>();
        std::set<std::int32_t> ids;
        for (const auto& record : records) {
            if (!record) Finding("record_table", "a null record in the table");
            if (!ids.insert(record->id).second) Finding("record_table", "two records of one id in the table");
            // This compares pointers, so the lookup must give the very object in the list, not an
            // equal copy.
            if (store->GetData<ZanGame::DefaultGunInfo>(record->id) != record) {
                Finding("record_table", "a record not found under its id");
            }
        }
        written = json->SerializeData(records);
        return true;
    };
    std::string first;
    if (!load(std::string(Text(data, size)), first)) return 0;
    std::string second;
    // The text parameter is taken by value, so the first output can serve as input while staying
    // intact for the comparison below.
    if (!load(first, second)) Finding("record_table", "a written table does not read back");
    // Both texts come from the same writer, so they must match exactly, which the original input
    // need not.
    if (first != second) Finding("record_table", "a written table reads back differently");
    store->UnloadAll();
    return 0;
}

// ---- a localisation text table ----

int LanguageTable(const std::uint8_t* data, std::size_t size) {
    Quiet();
    std::shared_ptr<ZanGame::DataTable> table;
    // Only DataTableError counts as a refusal; another exception type leaves the function.
    try {
        table = ZanGame::DataTable::Analysis(Text(data, size));
    } catch (const ZanGame::DataTableError&) {
        return 0;
    }
    if (!table) Finding("language_table", "no table and no error");
    if (table->TableIDs.size() != table->Count()) Finding("language_table", "row ids and rows differ in number");
    // The set drops repeats: ids a, b, a leave two entries against three listed.
    std::set<std::string> ids(table->TableIDs.begin(), table->TableIDs.end());
    if (ids.size() != table->TableIDs.size()) Finding("language_table", "a row id listed twice");
    for (const std::string& id : table->TableIDs) {
        const ZanGame::SingleData* row = table->Find(id);
        if (row == nullptr) Finding("language_table", "a listed row cannot be found");
        for (const std::string& key : table->TableKeys) {
            try {
                (void)row->GetString(key);
            } catch (const ZanGame::DataTableError&) {
                // A cell without text and without default: refused as documented.
            }
        }
    }
    return 0;
}

// ---- the scripts' JSON module ----

namespace {

// Holds one Lua state with the module's two functions kept as registry references, which protects
// them from garbage collection and lets them be fetched without a lookup by name.
struct LuaState {
    lua_State* L = nullptr;
    int decode = LUA_NOREF;
    int encode = LUA_NOREF;
    LuaState() {
        L = luaL_newstate();
        if (L == nullptr) Finding("script_json", "no Lua state");
        luaL_openlibs(L);
        lua_pushcfunction(L, &engine::OpenRapidJson);
        lua_call(L, 0, 1);
        lua_getfield(L, -1, "decode");
        // luaL_ref pops the function, so the module table is on top again for the next field.
        decode = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getfield(L, -1, "encode");
        encode = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);
    }
    ~LuaState() { lua_close(L); }

    // decode(text): true with the value on the stack, or false (nothing pushed).
    bool Decode(std::string_view text) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, decode);
        lua_pushlstring(L, text.data(), text.size());
        // Asking for two results fixes the stack layout: the value is at -2 and the second result
        // at -1, with nil filling in for one not returned.
        if (lua_pcall(L, 1, 2, 0) != LUA_OK) Finding("script_json", "decode raised instead of answering nil");
        const bool ok = !lua_isnil(L, -2);
        lua_pop(L, 1);
        if (!ok) lua_pop(L, 1);
        return ok;
    }
    // encode(value on the stack), popping it: the text, or none when encode refuses.
    bool Encode(std::string& out) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, encode);
        // The call needs the function below its argument, so encode is moved under the value
        // already on the stack.
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            lua_pop(L, 1);
            return false;
        }
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (text == nullptr) Finding("script_json", "encode answered no text");
        // The text belongs to Lua and may be collected once popped, so it is copied first.
        out.assign(text, length);
        lua_pop(L, 1);
        return true;
    }
};

}  // namespace

int ScriptJson(const std::uint8_t* data, std::size_t size) {
    static LuaState lua;
    const int top = lua_gettop(lua.L);
    std::string first;
    // Encode pops a value, so it must run only after Decode has pushed one; the short-circuit
    // ensures that.
    if (lua.Decode(Text(data, size)) && lua.Encode(first)) {
        if (!lua.Decode(first)) Finding("script_json", "an encoded value does not decode");
        std::string second;
        if (!lua.Encode(second)) Finding("script_json", "a decoded encoding does not encode");
        if (first != second) Finding("script_json", "encode, decode, encode is not stable");
    }
    if (lua_gettop(lua.L) != top) Finding("script_json", "the Lua stack was left unbalanced");
    // The state lives across inputs, so a collection step per call works off the garbage they
    // leave.
    lua_gc(lua.L, LUA_GCSTEP, 0);
    return 0;
}

}  // namespace zanfuzz
