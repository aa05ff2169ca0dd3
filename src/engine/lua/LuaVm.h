#pragma once
// The Lua VM of the program, its sandbox, and the operations native code uses on it.
//
//     engine::LuaVm::Options options;
//     options.seed = 42;                                          // math.randomseed
//     options.scripts = [&](const std::string& path) -> std::optional<std::string> {
//         return bundleText(path);                                // "lua/client/main.lua.txt"
//     };
//     engine::LuaVm vm(std::move(options));
//     vm.Require("Main");                                         // require(...) with the name as an argument
//     std::vector<engine::LuaValue> r = vm.DoString("return 1, 'two'", "chunk");
//     engine::LuaTableRef g = vm.Global();
//     int lives = vm.GetInPath("Game.player.lives").AsInteger(); // nil when a step is missing
//     vm.Shutdown();                                              // refs become inert
//
// The sandbox: base (without dofile and loadfile; `load` compiles text only), package,
// coroutine, table, string, math, utf8 and os with only time, clock, date and
// difftime. No io, no debug (the bridge keeps the traceback for itself), no native
// libraries. Binary chunks are refused everywhere. package.path and package.cpath are
// "" and package.searchers holds the preload searcher and the script searcher:
//   the name as given, "." turned into "/", becomes "Lua/<name>.lua.txt"; the script
//   source is asked for it in lower case; the text (a UTF-8 byte-order mark dropped)
//   is compiled with the chunk name "@Lua/<name>.lua.txt". A missing script makes the
//   searcher answer "no file ..." (require then raises "module not found"); a syntax
//   error raises "error loading module".
// Built-in modules ("rapidjson") sit in package.preload. `print` writes info lines to
// the engine log, Lua warnings warning lines.
//
// Errors: Lua errors throw LuaError (message and traceback); table operations on a
// non-table throw LuaCastError. Everything runs on the main thread: calls from another
// thread are logged and dropped (and assert in debug builds).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaConvert.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaVm {
public:
    // Text of a script by its lower-cased path ("lua/client/main.lua.txt"), or none.
    using ScriptSource = std::function<std::optional<std::string>(const std::string& lowerCasePath)>;

    struct Options {
        std::uint64_t seed = 0;  // math.randomseed
        ScriptSource scripts;
    };

    LuaVm();
    explicit LuaVm(Options options);
    ~LuaVm();
    LuaVm(const LuaVm&) = delete;
    LuaVm& operator=(const LuaVm&) = delete;

    // The VM of a state (a running coroutine included).
    static LuaVm& FromState(lua_State* L) { return lua_detail::VmOf(L); }

    bool IsOpen() const;
    // Closes the VM. Errors of finalizers are logged and swallowed. References become
    // inert. Refused (logged) while Lua code is running.
    void Shutdown();

    void SetScriptSource(ScriptSource source);
    // A built-in module: package.preload[name] = opener.
    void AddModule(std::string_view name, lua_CFunction opener);

    // Runs a chunk; every result comes back. `env`, when not nil, must be a table and
    // becomes the chunk's _ENV (else LuaCastError).
    std::vector<LuaValue> DoString(std::string_view chunk, std::string_view chunkName = "chunk",
                                   const LuaValue& env = {});
    // Compiles a chunk without running it.
    LuaFunctionRef LoadString(std::string_view chunk, std::string_view chunkName = "chunk", const LuaValue& env = {});
    // require(name) through the fixed chunk `return require(...)` (chunk name "chunk"),
    // the name passed as an argument.
    std::vector<LuaValue> Require(std::string_view moduleName);

    LuaTableRef Global();
    LuaTableRef NewTable();
    // `#t`, honouring __len.
    std::int64_t Length(const LuaValue& table);
    // Ordinary get and set (metamethods apply).
    LuaValue Get(const LuaValue& table, const LuaValue& key);
    template <class V>
    V Get(const LuaValue& table, const LuaValue& key);
    template <class V>
    void Set(const LuaValue& table, const LuaValue& key, const V& value);
    // The value at key is not nil.
    bool ContainsKey(const LuaValue& table, const LuaValue& key);
    // Pairs in `next` order (raw). The action must not add keys to the table.
    void ForEach(const LuaValue& table, const std::function<void(const LuaValue& key, const LuaValue& value)>& action);
    template <class K, class V>
    void ForEach(const LuaValue& table, const std::function<void(const K& key, const V& value)>& action);
    // t.a.b.c; nil when a step is missing or not a table.
    LuaValue GetInPath(const LuaValue& table, std::string_view path);
    LuaValue GetInPath(std::string_view path) { return GetInPath(Global(), path); }
    // t.a.b.c = value; every step before the last must be a table (else LuaCastError).
    template <class V>
    void SetInPath(const LuaValue& table, std::string_view path, const V& value);

    // A full collection (the weak caches of the bridge are swept with it).
    void FullGC();
    // Memory in use by Lua, in bytes.
    std::size_t MemoryInUse();

    // Starts (or reopens) the export of class T under `name`; see LuaClass.h.
    template <class T>
    LuaClassBuilder<T> Class(std::string name) {
        return LuaClassBuilder<T>(*this, std::move(name));
    }
    // A read-only global table name -> value of an enumeration.
    template <class E>
        requires std::is_enum_v<E>
    bool Enum(std::string name) {
        std::vector<std::pair<std::string, std::int64_t>> entries;
        for (const EnumEntry& e : EnumEntries<E>()) entries.emplace_back(std::string(e.name), e.value);
        return Enum(std::move(name), entries);
    }
    bool Enum(std::string name, const std::vector<std::pair<std::string, std::int64_t>>& entries);

    // Every exported member of a class (by its Lua name), sorted by name; with
    // `inherited` the members of its bases too (those not hidden by the class).
    std::vector<LuaMemberInfo> Members(std::string_view className, bool inherited = false) const;
    bool HasClass(std::string_view className) const;

    // Whether a value is a bridge object whose native object still exists (false for
    // destroyed objects, nil and every other value). Never raises.
    bool IsLiveObject(const LuaValue& value);

    // The main state, for bridge extensions and tests.
    lua_State* State() const;

    // ---- bridge internals ----
    const std::shared_ptr<lua_detail::VmCore>& Core() const { return core_; }
    const lua_detail::ClassInfo* FindClass(std::type_index type) const;
    const lua_detail::ClassInfo* FindClass(std::string_view name) const;
    const lua_detail::ClassInfo* RecordClass(const TypeInfo& type);
    lua_detail::ClassInfo& ClassSlot(std::type_index type, std::string_view name);
    // The class answers to its name (Members, HasClass) from now on.
    void BindName(lua_detail::ClassInfo& cls);
    int ObjectCacheRef() const { return objectCacheRef_; }
    int PointerCacheRef() const { return pointerCacheRef_; }
    int EventMetatableRef() const { return eventMetatableRef_; }
    int PlainMetatableRef() const { return plainMetatableRef_; }
    int MissingLogRef() const { return missingLogRef_; }
    int ClassTablesRef() const { return classTablesRef_; }
    const ScriptSource& Scripts() const { return scripts_; }

private:
    lua_State* Enter(std::string_view entry) const;
    void Open(std::uint64_t seed);

    std::shared_ptr<lua_detail::VmCore> core_;
    ScriptSource scripts_;
    std::deque<std::unique_ptr<lua_detail::ClassInfo>> classes_;
    std::unordered_map<std::type_index, lua_detail::ClassInfo*> byType_;
    std::map<std::string, lua_detail::ClassInfo*, std::less<>> byName_;
    LuaFunctionRef require_;
    int objectCacheRef_ = LUA_NOREF;
    int pointerCacheRef_ = LUA_NOREF;
    int eventMetatableRef_ = LUA_NOREF;
    int plainMetatableRef_ = LUA_NOREF;
    int missingLogRef_ = LUA_NOREF;
    int classTablesRef_ = LUA_NOREF;
};

template <class V>
V LuaVm::Get(const LuaValue& table, const LuaValue& key) {
    lua_State* L = Enter("LuaVm::Get");
    if (L == nullptr) return lua_detail::EmptyValue<V>();
    return lua_detail::TableGetAs<V>(L, table, key);
}

template <class V>
void LuaVm::Set(const LuaValue& table, const LuaValue& key, const V& value) {
    lua_State* L = Enter("LuaVm::Set");
    if (L == nullptr) return;
    lua_detail::TableSet(L, table, key, value);
}

template <class V>
void LuaVm::SetInPath(const LuaValue& table, std::string_view path, const V& value) {
    lua_State* L = Enter("LuaVm::SetInPath");
    if (L == nullptr) return;
    lua_detail::TableSetInPath(L, table, path, value);
}

template <class K, class V>
void LuaVm::ForEach(const LuaValue& table, const std::function<void(const K& key, const V& value)>& action) {
    lua_State* L = Enter("LuaVm::ForEach");
    if (L == nullptr) return;
    ForEach(table, [&](const LuaValue& k, const LuaValue& v) {
        lua_detail::StackKeeper keep(L);
        lua_detail::NeedStack(L, 3);
        lua_detail::ProtectOrThrow(L, 0, 2, [&](lua_State* s) noexcept -> int {
            lua_detail::PushValue(s, k);
            lua_detail::PushValue(s, v);
            return 2;
        });
        K key = lua_detail::ReadAs<K>(L, -2, "ForEach key");
        V value = lua_detail::ReadAs<V>(L, -1, "ForEach value");
        action(key, value);
    });
}

}  // namespace engine
