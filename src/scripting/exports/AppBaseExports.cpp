// The event bus, its event kinds and the small utilities, as the scripts see them.
//
// A Lua function registered on the bus joins the kind's handlers taking a payload and
// receives the payload's values as its arguments (none for a send without payload).
// Payload values cross as copies: strings, booleans, integers (64-bit), floats
// (double), string-keyed tables as maps (std::map<std::string, std::any>) and sequences
// as lists (std::vector<std::any>); nil is an empty value.

#include <any>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventManager.h"
#include "base/MyUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "scripting/LuaExports.h"
#include "scripting/ScriptRegistrations.h"
#include "scripting/exports/ExportSupport.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame::lua_exports {

namespace {

using engine::LuaFunctionRef;
using engine::LuaTableRef;
using engine::LuaValue;

// Bounds the recursion in both directions, so a Lua table that contains itself ends in an
// exception and not in a stack overflow. A top-level payload value has depth 0, and each table
// level adds one.
constexpr int kMaxPayloadDepth = 32;

// ---- payload values -------------------------------------------------------------------------

LuaValue ToLua(engine::LuaVm& vm, const std::any& value, int depth);

// Wrapping v in std::any lets string maps and any-valued maps share one conversion; a v that is
// already a std::any is copied, not nested. An empty value becomes nil, so its key is absent from
// the Lua table.
template <class M>
LuaValue MapToLua(engine::LuaVm& vm, const M& map, int depth) {
    LuaTableRef t = vm.NewTable();
    for (const auto& [key, v] : map) t.Set(LuaValue(key), ToLua(vm, std::any(v), depth + 1));
    return t;
}

template <class L>
LuaValue ListToLua(engine::LuaVm& vm, const L& list, int depth) {
    LuaTableRef t = vm.NewTable();
    // Incremented before use because Lua sequences start at 1. An empty element still takes its
    // index: (a, empty, c) fills keys 1 and 3 only.
    std::int64_t k = 0;
    for (const auto& v : list) t.Set(LuaValue(++k), ToLua(vm, std::any(v), depth + 1));
    return t;
}

// Compares the exact stored type, since std::any_cast does not convert between number types; a
// further payload type needs its own branch here. long and long long are both listed because they
// are distinct types even at equal width, and std::int64_t may be either.
LuaValue ToLua(engine::LuaVm& vm, const std::any& value, int depth) {
    if (!value.has_value()) return {};
    if (depth > kMaxPayloadDepth) throw std::runtime_error("an event payload nested too deeply");
    const std::type_info& t = value.type();
    if (t == typeid(std::string)) return LuaValue(std::any_cast<const std::string&>(value));
    if (t == typeid(const char*)) return LuaValue(std::any_cast<const char*>(value));
    if (t == typeid(bool)) return LuaValue(std::any_cast<bool>(value));
    if (t == typeid(int)) return LuaValue(std::any_cast<int>(value));
    if (t == typeid(unsigned)) return LuaValue(std::any_cast<unsigned>(value));
    if (t == typeid(long)) return LuaValue(std::any_cast<long>(value));
    if (t == typeid(long long)) return LuaValue(std::any_cast<long long>(value));
    if (t == typeid(unsigned long)) return LuaValue(std::any_cast<unsigned long>(value));
    if (t == typeid(unsigned long long)) return LuaValue(std::any_cast<unsigned long long>(value));
    if (t == typeid(float)) return LuaValue(std::any_cast<float>(value));
    if (t == typeid(double)) return LuaValue(std::any_cast<double>(value));
    if (t == typeid(std::map<std::string, std::any>)) {
        return MapToLua(vm, std::any_cast<const std::map<std::string, std::any>&>(value), depth);
    }
    if (t == typeid(std::unordered_map<std::string, std::any>)) {
        return MapToLua(vm, std::any_cast<const std::unordered_map<std::string, std::any>&>(value), depth);
    }
    if (t == typeid(std::map<std::string, std::string>)) {
        return MapToLua(vm, std::any_cast<const std::map<std::string, std::string>&>(value), depth);
    }
    if (t == typeid(std::vector<std::any>)) {
        return ListToLua(vm, std::any_cast<const std::vector<std::any>&>(value), depth);
    }
    if (t == typeid(std::vector<std::string>)) {
        return ListToLua(vm, std::any_cast<const std::vector<std::string>&>(value), depth);
    }
    engine::Log::Warning("EventManager: a payload value of type {0} cannot reach Lua; the handler gets nil", t.name());
    return {};
}

std::any FromLua(const LuaValue& value, int depth, const std::string& where);

// Sorts the entries into a string-keyed and an integer-keyed map, and the one that was filled
// decides the result type. An empty table gives an empty string-keyed map, never an empty list,
// because its contents do not tell the two apart.
std::any TableFromLua(const LuaTableRef& table, int depth, const std::string& where) {
    if (depth > kMaxPayloadDepth) throw std::runtime_error(where + " is nested too deeply (or holds a cycle)");
    std::map<std::string, std::any> map;
    // Ordered by key, so the last entry has the largest index and the values come out in sequence,
    // whatever order ForEach visits them in.
    std::map<std::int64_t, std::any> list;
    table.ForEach([&](const LuaValue& k, const LuaValue& v) {
        if (k.IsString()) {
            map.emplace(k.AsString(), FromLua(v, depth + 1, where));
        } else if (k.IsInteger() && k.AsInteger() >= 1) {
            list.emplace(k.AsInteger(), FromLua(v, depth + 1, where));
        } else {
            throw std::runtime_error(where + " has a key that is neither a string nor a positive integer");
        }
    });
    if (!map.empty() && !list.empty()) throw std::runtime_error(where + " mixes string and integer keys");
    if (list.empty()) return map;
    // Distinct keys of at least 1 are exactly 1..n when the largest equals their number. Keys 1, 2
    // and 4 give 4 against a size of 3 and are refused.
    if (list.rbegin()->first != static_cast<std::int64_t>(list.size())) {
        throw std::runtime_error(where + " is not a sequence (its integer keys are not 1..n)");
    }
    std::vector<std::any> out;
    out.reserve(list.size());
    for (auto& [k, v] : list) out.push_back(std::move(v));
    return out;
}

// Yields only types that ToLua recognises, so what one script sends can reach another script's
// handler. `where` passes through the nesting unchanged, so an error deep inside a table still
// names the payload value it came from.
std::any FromLua(const LuaValue& value, int depth, const std::string& where) {
    switch (value.Type()) {
        case engine::LuaType::Nil: return {};
        case engine::LuaType::Boolean: return value.AsBool();
        case engine::LuaType::Integer: return static_cast<std::int64_t>(value.AsInteger());
        case engine::LuaType::Number: return value.AsNumber();
        case engine::LuaType::String: return value.AsString();
        case engine::LuaType::Table: return TableFromLua(value.AsTable(), depth, where);
        default: throw std::runtime_error(where + " holds a " + std::string(engine::LuaTypeName(value.Type())) +
                                          ", which cannot be sent");
    }
}

// ---- Lua handlers on the bus ---------------------------------------------------------------

struct LuaInfoHandler {
    LuaFunctionRef function;
    LuaFunctionRef unpacker;  // function(f, t) return f(unpack(t, 1, t.n)) end

    void operator()(const EventInfo* info) const {
        if (!function.IsValid()) return;  // the VM has closed
        try {
            if (info == nullptr || info->Count() == 0) {
                function.Call();
                return;
            }
            engine::LuaVm& vm = *function.Vm();
            LuaTableRef args = vm.NewTable();
            // The count travels in `n` because an empty value leaves a hole, which makes a table's
            // length unreliable. A payload (a, empty, c) becomes {a, nil, c, n = 3}, and the
            // unpacker calls the function with a, nil, c.
            for (int i = 0; i < info->Count(); ++i) args.Set(LuaValue(i + 1), ToLua(vm, (*info)[i], 0));
            args.Set(LuaValue("n"), info->Count());
            unpacker.Call(function, args);
        } catch (const std::exception& e) {
            // Reported here and not rethrown, so a failing script handler does not break off the
            // bus's send.
            engine::lua_detail::ReportHandlerError(engine::lua_detail::CoreOfRef(function), e);
        }
    }
};

// The key is derived from the Lua function and not from the body, so a handler rebuilt later with
// an empty body still matches the registered one. Remove and ReleaseAppBase depend on this.
EventManager::InfoHandler KeyedHandler(const LuaFunctionRef& fn, LuaInfoHandler body) {
    return EventManager::InfoHandler::WithKey(engine::lua_detail::KeyOf(fn), std::move(body));
}

// What Lua registered on the bus, per VM, so that a closing VM takes its handlers back.
struct Registration {
    EventType type;
    LuaFunctionRef function;
};
// Holds one entry per Register call in call order, duplicates included; it has to change together
// with the bus.
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}

void Register(EventManager& bus, EventType type, const LuaFunctionRef& fn) {
    // Must come before the next line, which dereferences the function's VM.
    if (fn.IsEmpty()) BadArgument(2, "EventManager.Register", "function expected, got nil");
    engine::LuaVm& vm = *fn.Vm();
    // The helper captures table.unpack at registration, so a script that replaces it later does
    // not affect this handler. If the chunk throws, neither the bus nor the list has been changed.
    std::vector<LuaValue> made =
        vm.DoString("local unpack = table.unpack\nreturn function(f, t) return f(unpack(t, 1, t.n)) end",
                    "EventManager");
    LuaInfoHandler body{fn, made.empty() ? LuaFunctionRef() : made.front().AsFunction()};
    bus.Register(type, KeyedHandler(fn, std::move(body)));
    Registrations().push_back(Registration{type, fn});
}

void Remove(EventManager& bus, EventType type, const LuaFunctionRef& fn) {
    if (fn.IsEmpty()) return;
    bus.Remove(type, KeyedHandler(fn, {}));
    std::vector<Registration>& list = Registrations();
    // Searches from the back so that, of several equal registrations, the newest entry goes, and
    // stops after one. With entries A, B, A, removing A leaves A, B.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->type == type && it->function == fn) {
            // base() of a reverse iterator points one element past the one it refers to, so
            // stepping on first gives the forward iterator to the matched entry.
            list.erase(std::next(it).base());
            break;
        }
    }
}

void Send(EventManager& bus, EventType type, const LuaTableRef& args) {
    // Nil sends a null payload, while an empty table sends an EventInfo without values; a Lua
    // handler is called without arguments for both.
    if (args.IsEmpty()) {
        bus.Send(type, static_cast<const EventInfo*>(nullptr));
        return;
    }
    const LuaValue n = args.Get(LuaValue("n"));
    // An integer `n` wins over the length, so the result of table.pack(a, nil, c), with n = 3,
    // sends three values, the second of them empty. With an `n` of zero or less the payload has no
    // values.
    const std::int64_t count = n.IsInteger() ? n.AsInteger() : args.Length();
    std::vector<std::any> values;
    for (std::int64_t i = 1; i <= count; ++i) {
        // All values are converted before the send, so one that cannot cross throws while no
        // handler has run yet. The index in the message counts from 1, as in the script.
        values.push_back(FromLua(args.Get(LuaValue(i)), 0, "payload value " + std::to_string(i)));
    }
    const EventInfo info(std::move(values));
    bus.Send(type, &info);
}

}  // namespace

void ExportAppBase(engine::LuaVm& vm) {
    LuaExportCheck check("app.base");
    check(vm.Enum<EventType>("EventType"), "EventType");
    check(vm.Class<EventManager>("EventManager")
              .Singleton([] { return EventManager::Instance(); })
              // Register(kind, fn): fn(values...) runs at every send of the kind with a payload.
              .Method("Register", &Register)
              // Remove(kind, fn): takes out the most recent registration of an equal function.
              .Method("Remove", &Remove)
              // Send(kind, {values...} | nil): the kind's payload handlers, then those without.
              .Method("Send", &Send)
              // SendString(kind, text): the kind's string handlers.
              .Method("SendString",
                      [](EventManager& bus, EventType type, const std::string& text) { bus.Send(type, text); })
              .Commit(),
          "EventManager");
    check(vm.Class<MyUtil>("MyUtil")
              .Static("LogObj", [](const engine::Object* o) { MyUtil::LogObj(o); })
              .Static("GetUniqueIdentifier", &MyUtil::GetUniqueIdentifier)
              .Commit(),
          "MyUtil");
    // Comes last so that a refused export does not keep the later ones from being tried. The
    // exception makes InstallAll log this area and return false.
    check.Finish();
}

void ReleaseAppBase(engine::LuaVm& vm) {
    ReleaseRegistrations(Registrations(), vm, [](const Registration& r) {
        // Runs once per list entry, so a function registered twice is also taken off twice.
        // Without a bus there is nothing to take back, and the entry is simply dropped from the
        // list.
        if (EventManager::HasInstance()) EventManager::Instance()->Remove(r.type, KeyedHandler(r.function, {}));
    });
}

}  // namespace ZanGame::lua_exports
