/*
 * Opens one Lua state, cuts its standard libraries down to a sandbox and gives native code guarded
 * operations on it. Work on the state starts with Enter, whose null result makes the caller return
 * an empty value, and steps that can raise run inside Protect or ProtectOrThrow, so a Lua error
 * becomes a status or a C++ exception. The state pointer lives in a shared core, which Shutdown
 * clears before closing the state. Scripts reach the program through `require`, whose searcher
 * asks the script source for text. A registry of class descriptions, found by type or by name,
 * serves the object bridge.
 */
#include "engine/lua/LuaVm.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/core/Log.h"
#include "engine/lua/LuaJson.h"
#include "engine/lua/LuaMath.h"

namespace engine {

namespace {

using namespace lua_detail;

int Panic(lua_State* L) {
    // Only a real string is read, because lua_tostring gives null for a table or nil, and converts
    // a number in place.
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    try {
        Log::Error("Lua panic (an unprotected Lua error: a fault of the bridge): {0}", message);
    } catch (...) {
    }
    std::abort();
}

// Lua delivers one warning in pieces: warn("a", "b") arrives as "a" with toContinue set, then "b"
// without it, and is logged once as "ab". The pieces gather in the core, so they survive between
// calls.
void Warn(void* ud, const char* message, int toContinue) {
    auto* core = static_cast<VmCore*>(ud);
    try {
        // A control message is a single complete piece starting with '@'. It is never logged, and
        // one that is neither "@on" nor "@off" has no effect.
        if (core->warning.empty() && toContinue == 0 && message[0] == '@') {
            if (std::strcmp(message, "@on") == 0) core->warningsOn = true;
            if (std::strcmp(message, "@off") == 0) core->warningsOn = false;
            return;
        }
        core->warning += message;
        if (toContinue != 0) return;
        if (core->warningsOn) Log::Warning("LUA warning: {0}", core->warning);
        // Cleared even when warnings are off, or the dropped text would become the start of the
        // next warning.
        core->warning.clear();
    } catch (...) {
        // A half-built warning is discarded, so that the next one starts empty.
        core->warning.clear();
    }
}

// Swallows logging failures, because a C++ exception must not travel through the Lua frames that
// called print. The explicit size keeps text with embedded zero bytes whole.
void WriteInfo(const char* text, std::size_t size) noexcept {
    try {
        Log::Info("LUA: {0}", std::string_view(text, size));
    } catch (...) {
    }
}

// print(...): the arguments' texts, separated by tabs, as an info line of the engine log.
int Print(lua_State* L) {
    // Counted before the buffer is set up, since a luaL_Buffer may occupy stack slots of its own.
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        // Honours __tostring and pushes the text on top, where luaL_addvalue expects it and pops
        // it.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    WriteInfo(text, size);
    return 0;
}

// load(chunk [, name [, mode [, env]]]) with the mode forced to text.
int SafeLoad(lua_State* L) {
    // Pads to three arguments and not four: `load` treats an absent environment as "use the
    // globals", but an explicit nil as a nil _ENV. For load("return 1") the stack becomes chunk,
    // nil, nil, and the third slot is then overwritten with "t".
    if (lua_gettop(L) < 3) lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    // Upvalue 1 is the original `load`. Moved below the arguments it becomes the called function,
    // hence the argument count of top minus one.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Changes ASCII letters only, whatever the locale; the bytes of multi-byte characters stay as they
// are.
std::string ToLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The script searcher (C++ part): 2 results (loader, path), 1 (the "not found"
// message), or -1 with the error to raise on the top.
int SearcherBody(lua_State* L, const char* name) noexcept {
    try {
        std::string path = "Lua/";
        // "client.main" becomes "Lua/client/main.lua.txt". This spelling is kept for messages and
        // the chunk name, while the source is asked for "lua/client/main.lua.txt".
        for (const char* p = name; *p != '\0'; ++p) path += *p == '.' ? '/' : *p;
        path += ".lua.txt";
        const LuaVm::ScriptSource& source = VmOf(L).Scripts();
        std::optional<std::string> text;
        if (source) {
            try {
                text = source(ToLower(path));
            } catch (const std::exception& e) {
                // A source that throws is logged and then treated like one that has no such
                // script, so `require` reports the module as not found.
                Log::Error("Lua: reading the script '{0}' failed: {1}", path, e.what());
                text.reset();
            }
        }
        if (!text) {
            const std::string message = "no file '" + path + "'";
            PushErrorMessage(L, message, false);
            return 1;
        }
        std::string_view code = *text;
        // luaL_loadbufferx does not skip a byte-order mark, so leaving it in would be a syntax
        // error at the first character.
        if (code.size() >= 3 && code.substr(0, 3) == "\xEF\xBB\xBF") code.remove_prefix(3);
        // The leading "@" marks the chunk name as a file name, so Lua messages and tracebacks show
        // the plain path with the line.
        const std::string chunkName = "@" + path;
        const int status = luaL_loadbufferx(L, code.data(), code.size(), chunkName.c_str(), "t");
        if (status != LUA_OK) {
            std::string reason = TakeError(L, status).Message();
            const std::string message =
                "error loading module '" + std::string(name) + "' from file '" + path + "':\n\t" + reason;
            return PushErrorMessage(L, message, false);
        }
        PushErrorMessage(L, path, false);  // pushes the path (or a memory error)
        // Anything but a string here is an error raised while pushing the path, so it is passed on
        // as the error.
        if (lua_type(L, -1) != LUA_TSTRING) return -1;
        // The compiled chunk lies below the path. `require` calls the chunk with the module name
        // and this path as arguments.
        return 2;
    } catch (const std::exception& e) {
        return PushErrorMessage(L, std::string("module searcher failed: ") + e.what(), false);
    } catch (...) {
        return PushErrorMessage(L, "module searcher failed", false);
    }
}

// Raises the error only after SearcherBody has returned: lua_error may leave by a long jump, which
// would skip the destructors of the strings held there.
int Searcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const int n = SearcherBody(L, name);
    if (n < 0) return lua_error(L);
    return n;
}

// Read-only enumeration tables: upvalue 1 the values, 2 the name.
int EnumIndex(lua_State* L) {
    // The proxy table itself stays empty, so ordinary reads land here. The raw lookup works on a
    // copy of the key, which leaves the original at index 2 for the message.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    // A key that is not a string, such as 5 or true, is shown as "?".
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    return luaL_error(L, "%s has no member '%s'", lua_tostring(L, lua_upvalueindex(2)), key);
}

int EnumNewIndex(lua_State* L) {
    return luaL_error(L, "%s is read-only", lua_tostring(L, lua_upvalueindex(2)));
}

// The proxy is empty, so a plain `pairs` would find nothing; the loop is given `next` and the
// values table instead.
int EnumPairs(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(3));  // next
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushnil(L);
    return 3;
}

// Leaves the new table on top of the stack. Mode "v" lets the collector drop entries whose value
// is otherwise unused, "k" those whose key is.
void NewWeakTable(lua_State* L, const char* mode) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

}  // namespace

LuaVm::LuaVm() : LuaVm(Options{}) {}

// The export of the value types needs an open state, so it follows Open. Only the scripts member
// has been moved out of the options, so the seed is still valid.
LuaVm::LuaVm(Options options) : core_(std::make_shared<VmCore>()), scripts_(std::move(options.scripts)) {
    Open(options.seed);
    ExportEngineValueTypes(*this);
}

LuaVm::~LuaVm() {
    Shutdown();
    // The core is shared and can outlive the VM, so its back pointer must not be left dangling.
    core_->vm = nullptr;
}

void LuaVm::Open(std::uint64_t seed) {
    // The VM's address goes into the state's extra space before any coroutine exists, because Lua
    // copies the main thread's extra space into each new thread.
    lua_State* L = luaL_newstate();
    if (L == nullptr) throw LuaError("not enough memory for a Lua state");
    *static_cast<LuaVm**>(lua_getextraspace(L)) = this;
    core_->L = L;
    core_->vm = this;
    lua_atpanic(L, &Panic);
    // The warning function receives the raw core pointer, so the core has to live until lua_close
    // has returned.
    lua_setwarnf(L, &Warn, core_.get());
    // Runs under Protect, since opening libraries and creating tables can raise, for instance when
    // memory runs out.
    auto body = [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, 10, nullptr);
        luaL_requiref(s, LUA_GNAME, luaopen_base, 1);
        lua_pop(s, 1);
        luaL_requiref(s, LUA_LOADLIBNAME, luaopen_package, 1);
        // The package table stays at this index until its fields have been replaced further down;
        // the code in between must leave the stack balanced.
        const int package = lua_gettop(s);
        luaL_requiref(s, LUA_COLIBNAME, luaopen_coroutine, 1);
        luaL_requiref(s, LUA_TABLIBNAME, luaopen_table, 1);
        luaL_requiref(s, LUA_STRLIBNAME, luaopen_string, 1);
        luaL_requiref(s, LUA_MATHLIBNAME, luaopen_math, 1);
        luaL_requiref(s, LUA_UTF8LIBNAME, luaopen_utf8, 1);
        lua_pop(s, 5);

        // os with only time, clock, date and difftime.
        lua_pushcfunction(s, luaopen_os);
        // Calling the opener directly, not through luaL_requiref, keeps the full table out of the
        // globals and out of package.loaded.
        lua_call(s, 0, 1);
        lua_createtable(s, 0, 4);
        for (const char* name : {"time", "clock", "date", "difftime"}) {
            lua_getfield(s, -2, name);
            lua_setfield(s, -2, name);
        }
        lua_remove(s, -2);
        lua_pushvalue(s, -1);
        lua_setglobal(s, LUA_OSLIBNAME);
        // package.loaded gets the reduced table too, so that require("os") gives the same table as
        // the global.
        luaL_getsubtable(s, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
        lua_insert(s, -2);
        lua_setfield(s, -2, LUA_OSLIBNAME);
        lua_pop(s, 1);

        // debug with only traceback (error handlers format their messages with it).
        lua_pushcfunction(s, luaopen_debug);
        lua_call(s, 0, 1);
        lua_createtable(s, 0, 1);
        lua_getfield(s, -2, "traceback");
        lua_setfield(s, -2, "traceback");
        lua_remove(s, -2);
        lua_pushvalue(s, -1);
        lua_setglobal(s, LUA_DBLIBNAME);
        luaL_getsubtable(s, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
        lua_insert(s, -2);
        lua_setfield(s, -2, LUA_DBLIBNAME);
        lua_pop(s, 1);

        // Base: no file access; load compiles text only; print goes to the log.
        lua_pushnil(s);
        lua_setglobal(s, "dofile");
        lua_pushnil(s);
        lua_setglobal(s, "loadfile");
        lua_getglobal(s, "load");
        // The original `load` survives only as the upvalue of SafeLoad.
        lua_pushcclosure(s, &SafeLoad, 1);
        lua_setglobal(s, "load");
        lua_pushcfunction(s, &Print);
        lua_setglobal(s, "print");

        // package: no paths, no native libraries; searchers = {preload, scripts}.
        lua_pushliteral(s, "");
        lua_setfield(s, package, "path");
        lua_pushliteral(s, "");
        lua_setfield(s, package, "cpath");
        lua_pushnil(s);
        lua_setfield(s, package, "loadlib");
        lua_pushnil(s);
        lua_setfield(s, package, "searchpath");
        // `require` reads package.searchers at each call, so replacing the list is enough. Entry 1
        // of the standard list, the preload searcher, is carried over; the standard searchers for
        // files and native libraries are left behind.
        lua_getfield(s, package, "searchers");
        lua_createtable(s, 2, 0);
        lua_rawgeti(s, -2, 1);
        lua_rawseti(s, -2, 1);
        lua_pushcfunction(s, &Searcher);
        lua_rawseti(s, -2, 2);
        lua_setfield(s, package, "searchers");
        lua_pop(s, 1);
        lua_getfield(s, package, "preload");
        lua_pushcfunction(s, &OpenRapidJson);
        lua_setfield(s, -2, "rapidjson");
        lua_pop(s, 2);

        lua_getglobal(s, LUA_MATHLIBNAME);
        lua_getfield(s, -1, "randomseed");
        // A seed above the signed 64-bit range wraps to a negative integer, so distinct seeds stay
        // distinct. The same seed gives the same math.random sequence.
        lua_pushinteger(s, static_cast<lua_Integer>(seed));
        lua_call(s, 1, 0);
        lua_pop(s, 1);

        // Bridge state: caches with weak values, the missing-function log with weak keys.
        NewWeakTable(s, "v");
        // luaL_ref pops the table and returns its registry index. The registry keeps the cache
        // table alive, while its weak values do not keep the cached objects alive.
        objectCacheRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        NewWeakTable(s, "v");
        pointerCacheRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        NewWeakTable(s, "k");
        missingLogRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        lua_newtable(s);  // class table -> its class
        classTablesRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        lua_createtable(s, 0, 5);
        lua_pushcfunction(s, &Trampoline<EventIndexEntry>);
        lua_setfield(s, -2, "__index");
        lua_pushcfunction(s, &Trampoline<EventToStringEntry>);
        lua_setfield(s, -2, "__tostring");
        lua_pushcfunction(s, &BoxGcEntry);
        lua_setfield(s, -2, "__gc");
        lua_pushliteral(s, "Event");
        lua_setfield(s, -2, "__name");
        lua_pushliteral(s, "Event");
        // With __metatable set, getmetatable gives scripts this string instead of the table, and
        // setmetatable refuses to replace it.
        lua_setfield(s, -2, "__metatable");
        eventMetatableRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        lua_createtable(s, 0, 2);
        lua_pushcfunction(s, &BoxGcEntry);
        lua_setfield(s, -2, "__gc");
        lua_pushliteral(s, "native");
        lua_setfield(s, -2, "__metatable");
        plainMetatableRef_ = luaL_ref(s, LUA_REGISTRYINDEX);
        return 0;
    };
    // A constructor that throws never reaches the destructor, so a failed setup closes the state
    // here. The error is taken first because its message lives in that state.
    const int status = Protect(L, 0, 0, body);
    if (status != LUA_OK) {
        LuaError e = TakeError(L, status);
        core_->L = nullptr;
        lua_close(L);
        throw e;
    }
}

bool LuaVm::IsOpen() const { return core_ && core_->L != nullptr; }

lua_State* LuaVm::State() const { return core_ ? core_->L : nullptr; }

// The common gate of the operations below. They must test for null before touching the stack.
lua_State* LuaVm::Enter(std::string_view entry) const { return EnterVm(core_, entry); }

void LuaVm::Shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit Shutdown.
    if (!core_ || core_->L == nullptr) return;
    if (!OnMainThread("LuaVm::Shutdown")) return;
    // A frame means native code is still inside a call into Lua, and closing the state would pull
    // it away from under that call.
    if (core_->frame != nullptr) {
        Log::Error("Lua: Shutdown was called from inside a Lua call and is ignored");
        return;
    }
    lua_State* L = core_->L;
    core_->L = nullptr;  // every reference is inert from now on
    require_.Reset();
    lua_close(L);
    // Finalizers run by lua_close can leave a warning whose last piece never came; what has
    // gathered is logged.
    if (!core_->warning.empty()) {
        Log::Warning("LUA warning: {0}", core_->warning);
        core_->warning.clear();
    }
    // The registry indexes died with the state. The class descriptions stay, so HasClass and
    // Members still answer afterwards.
    for (auto& cls : classes_) {
        cls->metatableRef = LUA_NOREF;
        cls->classTableRef = LUA_NOREF;
    }
}

// Affects later lookups only; modules already in package.loaded are not read again.
void LuaVm::SetScriptSource(ScriptSource source) { scripts_ = std::move(source); }

void LuaVm::AddModule(std::string_view name, lua_CFunction opener) {
    lua_State* L = Enter("LuaVm::AddModule");
    if (L == nullptr) return;
    StackKeeper keep(L);
    // A module that was already required stays as it is, because `require` looks in package.loaded
    // before the preload table.
    ProtectOrThrow(L, 0, 0, [&](lua_State* s) noexcept -> int {
        luaL_getsubtable(s, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
        lua_pushlstring(s, name.data(), name.size());
        lua_pushcfunction(s, opener);
        lua_rawset(s, -3);
        return 0;
    });
}

namespace {

// Compiles a chunk (text only) onto the stack, with env as its _ENV when given.
void LoadChunk(lua_State* L, std::string_view chunk, std::string_view chunkName, const LuaValue& env,
               std::string_view operation) {
    if (!env.IsNil() && !env.IsTable()) {
        throw LuaCastError(std::string(operation) + ": the environment must be a table, got " +
                           std::string(LuaTypeName(env.Type())));
    }
    NeedStack(L, 4);
    // The view need not end in a zero byte, which the loader requires of the name.
    const std::string name(chunkName);
    const int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t");
    if (status != LUA_OK) throw TakeError(L, status);
    if (env.IsTable()) {
        // The compiled function is argument 1. A main chunk's first upvalue is _ENV, and
        // lua_setupvalue pops the table, leaving the function on top as the result.
        ProtectOrThrow(L, 1, 1, [&](lua_State* s) noexcept -> int {
            PushValue(s, env);
            lua_setupvalue(s, 1, 1);
            return 1;
        });
    }
}

}  // namespace

std::vector<LuaValue> LuaVm::DoString(std::string_view chunk, std::string_view chunkName, const LuaValue& env) {
    lua_State* L = Enter("LuaVm::DoString");
    if (L == nullptr) return {};
    StackKeeper keep(L);
    // Taken before the chunk is loaded, so that the results can be counted. With a base of 3, two
    // results sit at 4 and 5.
    const int base = lua_gettop(L);
    LoadChunk(L, chunk, chunkName, env, "DoString");
    ProtectOrThrow(
        L, 1, LUA_MULTRET,
        [](lua_State* s) noexcept -> int {
            lua_call(s, 0, LUA_MULTRET);
            return lua_gettop(s);
        },
        true);
    return ReadValues(L, base + 1, lua_gettop(L));
}

LuaFunctionRef LuaVm::LoadString(std::string_view chunk, std::string_view chunkName, const LuaValue& env) {
    lua_State* L = Enter("LuaVm::LoadString");
    if (L == nullptr) return {};
    StackKeeper keep(L);
    LoadChunk(L, chunk, chunkName, env, "LoadString");
    return MakeRef<LuaFunctionRef>(L, -1);
}

std::vector<LuaValue> LuaVm::Require(std::string_view moduleName) {
    lua_State* L = Enter("LuaVm::Require");
    if (L == nullptr) return {};
    // Compiled on first use and kept for later calls; Shutdown releases it.
    if (require_.IsEmpty()) require_ = LoadString("return require(...)", "chunk");
    return require_.Call(moduleName);
}

LuaTableRef LuaVm::Global() {
    lua_State* L = Enter("LuaVm::Global");
    if (L == nullptr) return {};
    StackKeeper keep(L);
    NeedStack(L, 1);
    // Read from the registry, so a script that reassigns _G does not change the answer.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    return MakeRef<LuaTableRef>(L, -1);
}

LuaTableRef LuaVm::NewTable() {
    lua_State* L = Enter("LuaVm::NewTable");
    if (L == nullptr) return {};
    StackKeeper keep(L);
    NeedStack(L, 2);
    // Creating a table can fail for lack of memory, hence the protected call.
    ProtectOrThrow(L, 0, 1, [](lua_State* s) noexcept -> int {
        lua_newtable(s);
        return 1;
    });
    return MakeRef<LuaTableRef>(L, -1);
}

std::int64_t LuaVm::Length(const LuaValue& table) {
    lua_State* L = Enter("LuaVm::Length");
    if (L == nullptr) return 0;
    CheckTable(table, "Length");
    StackKeeper keep(L);
    NeedStack(L, 3);
    ProtectOrThrow(
        L, 0, 1,
        [&](lua_State* s) noexcept -> int {
            PushValue(s, table);
            lua_len(s, -1);
            return 1;
        },
        true);
    // __len may return anything. Even 3.0 is refused, because it is a float and not an integer.
    if (!lua_isinteger(L, -1)) throw LuaCastError("Length: __len gave a " + TypeNameAt(L, -1) + ", not an integer");
    return lua_tointeger(L, -1);
}

LuaValue LuaVm::Get(const LuaValue& table, const LuaValue& key) {
    lua_State* L = Enter("LuaVm::Get");
    if (L == nullptr) return {};
    return TableGetAs<LuaValue>(L, table, key);
}

// Goes through Get, so a value supplied by __index counts as present, and a closed VM answers
// false.
bool LuaVm::ContainsKey(const LuaValue& table, const LuaValue& key) { return !Get(table, key).IsNil(); }

void LuaVm::ForEach(const LuaValue& table, const std::function<void(const LuaValue&, const LuaValue&)>& action) {
    lua_State* L = Enter("LuaVm::ForEach");
    if (L == nullptr) return;
    CheckTable(table, "ForEach");
    // A nil key makes lua_next start from the beginning. For {a = 1} the first round yields "a"
    // and 1, and the second, started from "a", finds nothing and ends the loop.
    LuaValue key;
    for (;;) {
        StackKeeper keep(L);
        NeedStack(L, 4);
        int count = 0;
        // Each step is protected on its own and the action runs outside it. The number of results
        // varies: two for a pair, none at the end.
        ProtectOrThrow(L, 0, LUA_MULTRET, [&](lua_State* s) noexcept -> int {
            PushValue(s, table);
            PushValue(s, key);
            count = lua_next(s, 1) != 0 ? 2 : 0;
            return count;
        });
        if (count == 0) return;
        LuaValue k = ReadValue(L, -2);
        LuaValue v = ReadValue(L, -1);
        // The next round resumes from this key. Keys added meanwhile may upset the order of
        // `next`, while changing or clearing existing ones is allowed.
        key = k;
        action(k, v);
    }
}

LuaValue LuaVm::GetInPath(const LuaValue& table, std::string_view path) {
    lua_State* L = Enter("LuaVm::GetInPath");
    if (L == nullptr) return {};
    CheckTable(table, "GetInPath");
    StackKeeper keep(L);
    NeedStack(L, 3);
    ProtectOrThrow(
        L, 0, 1,
        [&](lua_State* s) noexcept -> int {
            luaL_checkstack(s, 4, nullptr);
            PushValue(s, table);
            std::size_t start = 0;
            for (;;) {
                // Checked before each step, so a missing value or a userdata in the middle yields
                // nil instead of an indexing error.
                if (lua_type(s, -1) != LUA_TTABLE) {
                    lua_pushnil(s);
                    return 1;
                }
                const std::size_t dot = path.find('.', start);
                // For "Game.player" the first round takes "Game" and restarts at 5, the second
                // takes "player" and ends. An empty path looks up the empty string as a key.
                const std::string_view name = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
                lua_pushlstring(s, name.data(), name.size());
                lua_gettable(s, -2);
                // Drops the table just left, so the stack does not grow with the length of the
                // path.
                lua_remove(s, -2);
                if (dot == std::string_view::npos) return 1;
                start = dot + 1;
            }
        },
        true);
    return ReadValue(L, -1);
}

void LuaVm::FullGC() {
    lua_State* L = Enter("LuaVm::FullGC");
    if (L == nullptr) return;
    lua_gc(L, LUA_GCCOLLECT);
}

std::size_t LuaVm::MemoryInUse() {
    lua_State* L = Enter("LuaVm::MemoryInUse");
    if (L == nullptr) return 0;
    // Lua reports whole kilobytes and the remaining bytes separately: 3 and 100 make 3172.
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024u + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

bool LuaVm::Enum(std::string name, const std::vector<std::pair<std::string, std::int64_t>>& entries) {
    lua_State* L = Enter("LuaVm::Enum");
    if (L == nullptr) return false;
    StackKeeper keep(L);
    NeedStack(L, 2);
    const int status = Protect(L, 0, 0, [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, 8, nullptr);
        lua_createtable(s, 0, static_cast<int>(entries.size()));  // the values
        // When a name occurs twice, the later entry wins.
        for (const auto& [key, value] : entries) {
            lua_pushlstring(s, key.data(), key.size());
            lua_pushinteger(s, static_cast<lua_Integer>(value));
            lua_rawset(s, -3);
        }
        // Absolute indexes, which stay valid while the proxy and its metatable are built above
        // them.
        const int values = lua_gettop(s);
        lua_pushlstring(s, name.data(), name.size());
        const int label = lua_gettop(s);
        lua_newtable(s);  // the proxy
        lua_createtable(s, 0, 4);
        lua_pushvalue(s, values);
        lua_pushvalue(s, label);
        lua_pushcclosure(s, &EnumIndex, 2);
        lua_setfield(s, -2, "__index");
        lua_pushvalue(s, values);
        lua_pushvalue(s, label);
        lua_pushcclosure(s, &EnumNewIndex, 2);
        lua_setfield(s, -2, "__newindex");
        lua_pushvalue(s, values);
        lua_pushvalue(s, label);
        // The function is captured now, so a script that later reassigns `next` does not affect
        // the enumeration's `pairs`.
        lua_getglobal(s, "next");
        lua_pushcclosure(s, &EnumPairs, 3);
        lua_setfield(s, -2, "__pairs");
        lua_pushvalue(s, label);
        lua_setfield(s, -2, "__metatable");
        lua_setmetatable(s, -2);
        lua_rawgeti(s, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushvalue(s, label);
        // The stack holds proxy, globals and name here, so -3 is the proxy. The raw set then
        // replaces a global of the same name without running metamethods.
        lua_pushvalue(s, -3);
        lua_rawset(s, -3);
        return 0;
    });
    if (status != LUA_OK) {
        Log::Error("Lua export of enumeration '{0}': {1}", name, TakeError(L, status).Message());
        return false;
    }
    return true;
}

std::vector<LuaMemberInfo> LuaVm::Members(std::string_view className, bool inherited) const {
    std::vector<LuaMemberInfo> out;
    const lua_detail::ClassInfo* cls = FindClass(className);
    if (cls == nullptr) return out;
    std::set<std::string, std::less<>> seen;
    // Walks from the class towards its root, so the nearest definition of a name is listed and
    // those it hides are skipped. Within one class, members come before record fields and win over
    // them.
    for (const lua_detail::ClassInfo* c = cls; c != nullptr; c = inherited ? c->base : nullptr) {
        for (const auto& [name, m] : c->members) {
            if (seen.insert(name).second) out.push_back({name, m->kind, c->name});
        }
        if (c->record != nullptr) {
            for (const Field& f : c->record->fields) {
                std::string name(f.name);
                if (!seen.insert(name).second) continue;
                // Fields of kind Tree are listed as read-only.
                const bool writable = f.Kind() != FieldKind::Tree;
                out.push_back({name, writable ? LuaMemberKind::Field : LuaMemberKind::ReadOnlyField, c->name});
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const LuaMemberInfo& a, const LuaMemberInfo& b) { return a.name < b.name; });
    return out;
}

bool LuaVm::IsLiveObject(const LuaValue& value) {
    if (value.Type() != LuaType::Userdata || !IsOpen()) return false;
    lua_State* L = Enter("LuaVm::IsLiveObject");
    const lua_detail::RefSlot* slot = RefAccess::Slot(*value.AsRef());
    // A reference from another VM is rejected, because its index would pick an unrelated entry in
    // this registry.
    if (L == nullptr || slot == nullptr || slot->core != core_ || !lua_checkstack(L, 1)) return false;
    StackKeeper keep(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot->ref);
    Box* box = BoxAt(L, -1);
    // A box without a class does not count as an object, and Get gives null once the native object
    // is gone.
    return box != nullptr && box->cls != nullptr && box->Get() != nullptr;
}

bool LuaVm::HasClass(std::string_view className) const { return FindClass(className) != nullptr; }

const lua_detail::ClassInfo* LuaVm::FindClass(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

const lua_detail::ClassInfo* LuaVm::FindClass(std::string_view name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

// Finds or creates the description of a type. For a known type the given name is ignored and the
// existing entry is returned unchanged.
lua_detail::ClassInfo& LuaVm::ClassSlot(std::type_index type, std::string_view name) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    auto cls = std::make_unique<lua_detail::ClassInfo>();
    cls->name = std::string(name);
    cls->type = type;
    lua_detail::ClassInfo* raw = cls.get();
    // Each description is allocated separately, so the raw pointers in both maps stay valid as the
    // container grows.
    classes_.push_back(std::move(cls));
    byType_.emplace(type, raw);
    // Does not replace an existing entry: if another type already has the name, it keeps it until
    // BindName is called.
    byName_.emplace(raw->name, raw);
    return *raw;
}

// Unlike the insertion in ClassSlot, this takes the name over from a class that holds it.
void LuaVm::BindName(lua_detail::ClassInfo& cls) { byName_[cls.name] = &cls; }

const lua_detail::ClassInfo* LuaVm::RecordClass(const TypeInfo& type) {
    const std::type_index key(*type.cppType);
    if (const lua_detail::ClassInfo* cls = FindClass(key)) return cls;
    // Bases are registered first, recursively up to the root, so the link below points to a
    // finished description.
    const lua_detail::ClassInfo* base = type.base != nullptr ? RecordClass(*type.base) : nullptr;
    lua_detail::ClassInfo& cls = ClassSlot(key, type.name);
    // Only the address is kept, so the type information must outlive its use through this VM.
    cls.record = &type;
    if (base != nullptr) {
        cls.base = base;
        cls.toBase = type.toBase;
    }
    return &cls;
}

}  // namespace engine
