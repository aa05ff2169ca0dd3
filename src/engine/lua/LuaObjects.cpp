// Bridge userdata: classes, boxes, metamethods, events, record fields, class commit.

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/json/Tree.h"
#include "engine/lua/LuaVm.h"

namespace engine::lua_detail {

// EventIndex, inside the unnamed namespace, passes both functions to Trampoline as template
// arguments, while their definitions come after that namespace. Declaring them out here makes the
// two places mean the same functions.
int EventAdd(lua_State* L) noexcept;
int EventRemove(lua_State* L) noexcept;

namespace {

// ---- boxes ---------------------------------------------------------------------------------

struct HandleBox final : Box {
    // The object must not be null, since its id is read at once. Keeping the id beside the handle
    // lets the box still say which object it stood for after that object is destroyed.
    HandleBox(const ClassInfo* c, Object* o) : Box(c, BoxKind::Handle), handle(o), id(o->GetInstanceID()) {}
    // Goes through the handle on every call, so a destroyed object reads as null instead of a
    // stale pointer. fromObject then turns the Object pointer into the pointer type the rest of
    // the bridge expects for cls, and a class without that conversion also reads as null.
    void* Get() const noexcept override {
        Object* o = handle.Get();
        return o != nullptr && cls->fromObject != nullptr ? cls->fromObject(o) : nullptr;
    }
    std::uintptr_t Identity() const noexcept override { return static_cast<std::uintptr_t>(id); }
    Handle<Object> handle;
    int id;
};

// A record reached through a field of another bridge object (kept alive through the
// userdata's user value): a nested record, the record behind a pointer field, or an
// element of an array field. Resolved on every access, so it never dangles: it reads
// as gone when the owner is gone or the element no longer exists.
struct ViewBox final : Box {
    // The parent is a plain pointer into another userdata. It stays valid because PushView stores
    // the owner as the user value of the new userdata, so a ViewBox made without that step could
    // outlive its parent.
    ViewBox(const ClassInfo* c, Box* p, const ClassInfo* l, const Field* f, std::size_t i)
        : Box(c, BoxKind::View), parent(p), level(l), field(f), index(i) {}
    // Walks the path again from the owner: the live parent object, its part of class `level`, the
    // address of the field, then optionally one array element. A step that yields null ends the
    // walk with null. Because the parent may itself be a view, nested paths resolve recursively.
    void* Get() const noexcept override {
        try {
            void* p = parent->Get();
            if (p == nullptr) return nullptr;
            p = Upcast(p, parent->cls, level);
            if (p == nullptr) return nullptr;
            void* addr = field->Address(p);
            const ValueType* vt = field->type;
            if (index != kNoIndex) {
                // The index is checked against the present size, since the array may have shrunk
                // after the view was made. With three elements and index 2 the view works; once
                // the array is cut to two it reads as gone.
                if (vt->kind != FieldKind::Array || index >= vt->array->size(addr)) return nullptr;
                addr = vt->array->at(addr, index);
                vt = vt->element;
                if (addr == nullptr) return nullptr;
            }
            if (vt->kind == FieldKind::Record) return addr;
            // The pointer may have been redirected since the view was made, so its current target
            // is converted to the record type of cls rather than assumed to have it.
            if (vt->kind == FieldKind::Pointer && cls->record != nullptr) {
                ObjectRef r = Deref(*vt, addr);
                if (!r) return nullptr;
                return r.type->Upcast(r.object, *cls->record);
            }
        } catch (...) {
        }
        // Reached when the type is neither a record nor a usable pointer, or when a step threw.
        // Get is noexcept, so an exception has to end here as "gone".
        return nullptr;
    }
    // Marks a view of the field itself rather than of an array element. It is the largest size_t,
    // so it cannot be mistaken for an index below a real array size.
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    Box* parent;
    const ClassInfo* level;
    const Field* field;
    std::size_t index;
};

// An event of an object (or a static event), as handed to Lua.
struct EventBox final : Box {
    // The box has no class, only the class level at which the event was declared. Code that
    // requires box->cls, such as ObjectAt and InstanceIndex, therefore refuses an event instead of
    // treating it as an object.
    EventBox(const Member* m, const ClassInfo* l, Box* o) : Box(nullptr, BoxKind::Event), member(m), level(l), owner(o) {}
    void* Get() const noexcept override {
        try {
            // A static event has no owner and is accessed with a null self. For an instance event
            // a null self would be wrong, so a missing or destroyed owner returns null before
            // access is called.
            void* self = nullptr;
            if (owner != nullptr) {
                void* p = owner->Get();
                if (p == nullptr) return nullptr;
                self = Upcast(p, owner->cls, level);
                if (self == nullptr) return nullptr;
            }
            return member->event->access(self);
        } catch (...) {
            return nullptr;
        }
    }
    // Names the owner's actual class for error messages, which may be derived from the one
    // declaring the event. A static event has no owner and falls back to the declaring class.
    std::string OwnerName() const { return owner != nullptr && owner->cls != nullptr ? owner->cls->name : level->name; }
    const Member* member;
    const ClassInfo* level;
    Box* owner;
};

LuaVm& Vm(lua_State* L) { return VmOf(L); }

// The view points into the Lua string, so it lasts only while that string stays reachable, here as
// an argument on the stack. Callers check for LUA_TSTRING first, because lua_tolstring would
// convert a number in place and change the stack value.
std::string_view KeyAt(lua_State* L, int index) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return {s, n};
}

std::string KeyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) return "'" + std::string(KeyAt(L, index)) + "'";
    if (lua_type(L, index) == LUA_TNUMBER) {
        return lua_isinteger(L, index) ? std::to_string(lua_tointeger(L, index)) : NumberText(lua_tonumber(L, index));
    }
    return "of type " + TypeNameAt(L, index);
}

// lua_pushlstring allocates and may raise a Lua error. Running it inside ProtectOrThrow keeps that
// jump from skipping the destructors of the std::string temporaries the callers build for this
// argument.
int PushString(lua_State* L, std::string_view text) {
    NeedStack(L, 2);
    ProtectOrThrow(L, 0, 1, [&](lua_State* s) noexcept -> int {
        lua_pushlstring(s, text.data(), text.size());
        return 1;
    });
    return 1;
}

// Gives the pointer that members declared at `level` expect, not the one for the box's own class.
// Callers must have checked box->cls, since both error messages read its name.
void* SelfFor(const Box* box, const ClassInfo* level) {
    void* p = box->Get();
    if (p == nullptr) throw BridgeError("destroyed object " + box->cls->name);
    void* self = Upcast(p, box->cls, level);
    if (self == nullptr) throw BridgeError("destroyed object " + box->cls->name);
    return self;
}

// Searches from the class itself towards its bases, skipping classes without a record, so the
// nearest match wins. `level` is written only on success and tells the caller which class to
// convert the object to before using the field's address.
const Field* FindRecordField(const ClassInfo* cls, std::string_view key, const ClassInfo** level) {
    for (const ClassInfo* c = cls; c != nullptr; c = c->base) {
        if (c->record == nullptr) continue;
        if (const Field* f = c->record->FindExact(key)) {
            *level = c;
            return f;
        }
    }
    return nullptr;
}

// ---- record fields ------------------------------------------------------------------------------

bool IsScalarKind(FieldKind k) {
    // These kinds are written through a FieldValue and SetValue in StoreValue. A kind left out of
    // this list has to be handled by StoreValue's own branches, or assignment from Lua is refused.
    switch (k) {
        case FieldKind::Bool:
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Int64:
        case FieldKind::UInt64:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::String:
        case FieldKind::Enum:
        case FieldKind::Layer:
        case FieldKind::LayerMask: return true;
        default: return false;
    }
}

template <class V>
bool IsCpp(const ValueType& vt) {
    // cppType may be null for some value types, so it is tested before being called.
    return vt.cppType != nullptr && vt.cppType() == typeid(V);
}

void PushTree(lua_State* L, const json::Tree& tree) noexcept;

// Runs in Lua context and recurses once per nesting level. The stack check is repeated at every
// level because each open container keeps its table, and for objects also the key, on the Lua
// stack.
void PushTree(lua_State* L, const json::Tree& tree) noexcept {
    luaL_checkstack(L, 4, "JSON tree too deep");
    switch (tree.GetKind()) {
        // Null becomes nil, so it leaves no entry in a table: [1, null, 3] yields keys 1 and 3,
        // and an object member whose value is null is absent from the result.
        case json::Tree::Kind::Null: lua_pushnil(L); break;
        case json::Tree::Kind::Bool: lua_pushboolean(L, tree.AsBool() ? 1 : 0); break;
        case json::Tree::Kind::Int: lua_pushinteger(L, tree.AsInt64()); break;
        // Lua integers are signed, so values above the int64 maximum keep their bits but read as
        // negative: 18446744073709551615 arrives as -1.
        case json::Tree::Kind::UInt: lua_pushinteger(L, static_cast<lua_Integer>(tree.AsUInt64())); break;
        case json::Tree::Kind::Double: lua_pushnumber(L, tree.AsDouble()); break;
        case json::Tree::Kind::String: {
            const std::string& s = tree.AsString();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case json::Tree::Kind::Array: {
            const auto& elements = tree.GetElements();
            // The size is only a preallocation hint, capped at 16777216 to fit the int parameter.
            // A longer array is still copied in full, and the table grows as needed.
            lua_createtable(L, static_cast<int>(std::min<std::size_t>(elements.size(), 1u << 24)), 0);
            lua_Integer k = 0;
            for (const json::Tree& e : elements) {
                PushTree(L, e);
                lua_rawseti(L, -2, ++k);
            }
            break;
        }
        case json::Tree::Kind::Object: {
            const auto& members = tree.GetMembers();
            lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(members.size(), 1u << 24)));
            for (const auto& [name, value] : members) {
                lua_pushlstring(L, name.data(), name.size());
                PushTree(L, value);
                lua_rawset(L, -3);
            }
            break;
        }
    }
}

// Lua context: raises "<before><field name><after>" (no C++ temporaries while raising).
[[noreturn]] void RaiseFieldError(lua_State* L, const char* before, const Field& field, const char* after) noexcept {
    luaL_checkstack(L, 3, nullptr);
    lua_pushstring(L, before);
    lua_pushlstring(L, field.name.data(), field.name.size());
    lua_pushstring(L, after);
    lua_concat(L, 3);
    lua_error(L);
    std::abort();  // not reached
}

// Lua context: a view userdata for a record reached through `field` of the object at
// ownerIndex (of class `level`).
void PushView(lua_State* L, int ownerIndex, const ClassInfo* level, const Field* field, std::size_t index,
              const ClassInfo* cls) noexcept {
    // RecordClassOf returns null for a record type it can find no class for, so this is where that
    // case becomes an error naming the field.
    if (cls == nullptr) {
        RaiseFieldError(L, "the record type of field '", *field, "' is not exported");
    }
    luaL_checkstack(L, 3, nullptr);
    // ownerIndex must be absolute: it is used here and again after the metatable and the new
    // userdata have been pushed, when a negative index would refer to another slot.
    Box* parent = BoxAt(L, ownerIndex);
    PushMetatable(L, cls);
    NewBox<ViewBox>(L, lua_gettop(L), 1, cls, parent, level, field, index);
    lua_remove(L, -2);
    // The user value makes the view hold its owner, so the garbage collector cannot release the
    // parent box while the view is reachable. For a view of a view this forms a chain back to the
    // first object.
    lua_pushvalue(L, ownerIndex);
    lua_setiuservalue(L, -2, 1);
}

// Lua context: pushes a scalar-like value (anything but arrays, records and pointers).
// False when the kind is not one of those.
bool PushPlainValue(lua_State* L, const ValueType& vt, const void* addr) noexcept {
    switch (vt.kind) {
        case FieldKind::Bool: lua_pushboolean(L, *static_cast<const bool*>(addr) ? 1 : 0); return true;
        case FieldKind::Int32:
        case FieldKind::Int64: lua_pushinteger(L, vt.getSigned(addr)); return true;
        case FieldKind::UInt32:
        case FieldKind::UInt64: lua_pushinteger(L, static_cast<lua_Integer>(vt.getUnsigned(addr))); return true;
        case FieldKind::Enum:
            // The enum's underlying type decides which reader is used, so a negative enumerator of
            // a signed enum keeps its sign.
            lua_pushinteger(L, vt.isUnsigned ? static_cast<lua_Integer>(vt.getUnsigned(addr)) : vt.getSigned(addr));
            return true;
        case FieldKind::Float: lua_pushnumber(L, *static_cast<const float*>(addr)); return true;
        case FieldKind::Double: lua_pushnumber(L, *static_cast<const double*>(addr)); return true;
        case FieldKind::String: {
            const auto* s = static_cast<const std::string*>(addr);
            lua_pushlstring(L, s->data(), s->size());
            return true;
        }
        case FieldKind::Layer: lua_pushinteger(L, static_cast<const LayerField*>(addr)->value); return true;
        case FieldKind::LayerMask:
            lua_pushinteger(L, static_cast<lua_Integer>(static_cast<const LayerMaskField*>(addr)->value));
            return true;
        case FieldKind::Tree: PushTree(L, *static_cast<const json::Tree*>(addr)); return true;
        case FieldKind::Reference:
            PushEngineObject(L, vt.reference->get(addr), vt.reference->targetType());
            return true;
        default: break;
    }
    // The engine value types are recognised by their C++ type rather than by kind, after the
    // switch has let them through. They are pushed as copies, so changing a component in Lua
    // leaves the record alone until the whole value is assigned back.
    if (IsCpp<Vector2>(vt)) return PushCopy(L, *static_cast<const Vector2*>(addr)), true;
    if (IsCpp<Vector3>(vt)) return PushCopy(L, *static_cast<const Vector3*>(addr)), true;
    if (IsCpp<Quaternion>(vt)) return PushCopy(L, *static_cast<const Quaternion*>(addr)), true;
    if (IsCpp<Color>(vt)) return PushCopy(L, *static_cast<const Color*>(addr)), true;
    // Nothing has been pushed at this point, so the caller can go on to try records, pointers and
    // arrays with an unchanged stack.
    return false;
}

// Lua context: the value of `field` of the record at `record` (owner userdata at ownerIndex).
void PushFieldValue(lua_State* L, int ownerIndex, const ClassInfo* level, const Field& field, void* record) noexcept {
    // Plain values are tried first. What remains is either a record or pointer, which becomes a
    // live view, or an array, which becomes a new table. ownerIndex is needed for the views, which
    // must keep the owner alive.
    const ValueType& vt = *field.type;
    void* addr = field.Address(record);
    if (PushPlainValue(L, vt, addr)) return;
    switch (vt.kind) {
        case FieldKind::Record: PushView(L, ownerIndex, level, &field, ViewBox::kNoIndex, RecordClassOf(L, vt.record())); return;
        case FieldKind::Pointer: {
            // The class of the view comes from the type of the object pointed to now, not from the
            // declared pointer type, so Lua sees the derived record's fields. A null pointer is
            // nil, not a view that reads as gone.
            ObjectRef r = Deref(vt, addr);
            if (!r) {
                lua_pushnil(L);
                return;
            }
            PushView(L, ownerIndex, level, &field, ViewBox::kNoIndex, RecordClassOf(L, *r.type));
            return;
        }
        case FieldKind::Array: {
            const ValueType& et = *vt.element;
            const std::size_t n = vt.array->size(addr);
            luaL_checkstack(L, 4, nullptr);
            // The table is a snapshot: adding or replacing entries in it does not touch the field,
            // and a script has to assign the table back to change the array. Record elements are
            // the exception, being views, so writing to their fields reaches the real element.
            lua_createtable(L, static_cast<int>(std::min<std::size_t>(n, 1u << 24)), 0);
            for (std::size_t i = 0; i < n; ++i) {
                void* e = vt.array->at(addr, i);
                // A null address means the element cannot be pointed to, as with the packed bits
                // of a std::vector<bool>, so it is read by value through getBit.
                if (e == nullptr) {
                    lua_pushboolean(L, vt.array->getBit(addr, i) ? 1 : 0);
                } else if (!PushPlainValue(L, et, e)) {
                    if (et.kind == FieldKind::Record) {
                        // The view remembers a position, not an element. If element 0 is later
                        // erased from the array, a view made for index 1 shows what used to be
                        // element 2.
                        PushView(L, ownerIndex, level, &field, i, RecordClassOf(L, et.record()));
                    } else if (et.kind == FieldKind::Pointer) {
                        ObjectRef r = Deref(et, e);
                        if (!r) {
                            // A null pointer element leaves a hole in the table, so the length
                            // operator need not give the size of the array when some of its
                            // pointers are null.
                            lua_pushnil(L);
                        } else {
                            PushView(L, ownerIndex, level, &field, i, RecordClassOf(L, *r.type));
                        }
                    } else {
                        RaiseFieldError(L, "field '", field, "': nested arrays are not available to Lua");
                    }
                }
                // C++ index i goes to Lua key i + 1, so the first element is t[1].
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
            return;
        }
        default: RaiseFieldError(L, "field '", field, "' is not available to Lua");
    }
}

// A Lua value as a FieldValue for a scalar of type vt (C++ context).
bool ReadScalar(lua_State* L, int index, const ValueType& vt, FieldValue& out, ReadError& e) {
    // The Lua type alone selects which alternative is stored, and SetValue later decides whether
    // it suits the field. Types other than boolean, number and string are refused here, and that
    // includes nil, so a scalar field cannot be cleared by assigning nil.
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: out = lua_toboolean(L, index) != 0; return true;
        case LUA_TNUMBER:
            if (lua_isinteger(L, index)) {
                const lua_Integer i = lua_tointeger(L, index);
                // The counterpart of PushPlainValue, which shows large unsigned values as negative
                // integers. Reading 2^64 - 1 gives -1 in Lua, and writing that -1 back restores
                // 2^64 - 1. For other kinds a negative number stays signed, so SetValue sees its
                // real value.
                if (vt.kind == FieldKind::UInt64 && i < 0) {
                    out = static_cast<std::uint64_t>(i);  // bit-exact
                } else {
                    out = static_cast<std::int64_t>(i);
                }
            } else {
                out = static_cast<double>(lua_tonumber(L, index));
            }
            return true;
        case LUA_TSTRING: {
            // The length is passed on explicitly so that strings with embedded zero bytes are kept
            // whole.
            std::size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            out = std::string(s, n);
            return true;
        }
        default: e = Mismatch(L, index, vt.Name()); return false;
    }
}

// Read yields a pointer to an existing V, which is then copied into the field. When it fails
// nothing has been written, and the reason is in e.
template <class V>
bool ReadValueTypeInto(lua_State* L, int index, void* addr, ReadError& e) {
    V* v = nullptr;
    if (!LuaConv<V>::Read(L, index, v, e)) return false;
    *static_cast<V*>(addr) = *v;
    return true;
}

// Stores a Lua value into a value of type vt at addr (C++ context). False with a reason.
bool StoreValue(lua_State* L, int index, const ValueType& vt, void* addr, ReadError& e) {
    // Picks a way to store by kind: scalars go through SetValue, the engine value types are
    // copied, and the rest have a branch each below. On failure e.reason must be filled, since the
    // callers build their error message from it.
    if (IsScalarKind(vt.kind)) {
        FieldValue fv;
        if (!ReadScalar(L, index, vt, fv, e)) return false;
        std::string error;
        if (!SetValue(vt, addr, fv, &error)) {
            e.reason = error;
            return false;
        }
        return true;
    }
    if (IsCpp<Vector2>(vt)) return ReadValueTypeInto<Vector2>(L, index, addr, e);
    if (IsCpp<Vector3>(vt)) return ReadValueTypeInto<Vector3>(L, index, addr, e);
    if (IsCpp<Quaternion>(vt)) return ReadValueTypeInto<Quaternion>(L, index, addr, e);
    if (IsCpp<Color>(vt)) return ReadValueTypeInto<Color>(L, index, addr, e);
    switch (vt.kind) {
        case FieldKind::Reference: {
            // Nil clears the reference. A handle to a destroyed object is an error instead, so a
            // script does not clear a field by accident with a dead object.
            if (lua_isnoneornil(L, index)) {
                vt.reference->set(addr, nullptr);
                return true;
            }
            Box* box = BoxAt(L, index);
            // Only Handle boxes may be cast to HandleBox below, so the kind is checked before the
            // static_cast.
            if (box == nullptr || box->kind != BoxKind::Handle) {
                e = Mismatch(L, index, vt.reference->targetName());
                return false;
            }
            Object* o = static_cast<const HandleBox*>(box)->handle.Get();
            if (o == nullptr) {
                e.reason = "destroyed object " + box->cls->name;
                return false;
            }
            if (!vt.reference->set(addr, o)) {
                e = Mismatch(L, index, vt.reference->targetName());
                return false;
            }
            return true;
        }
        case FieldKind::Record: {
            const ClassInfo* want = RecordClassOf(L, vt.record());
            void* src = ObjectAt(L, index, want, &e);
            // ObjectAt returns null for nil without setting a reason, so the mismatch is filled in
            // here. A record type that has no copy function ends in the same branch.
            if (src == nullptr || vt.copy == nullptr) {
                if (e.reason.empty()) e = Mismatch(L, index, vt.Name());
                return false;
            }
            // A view of this very field resolves to the same address, as in `a.r = a.r`, and
            // copying it onto itself is skipped.
            if (src != addr) vt.copy(addr, src);
            return true;
        }
        case FieldKind::Pointer: {
            if (lua_isnoneornil(L, index)) {
                vt.pointer->reset(addr);
                return true;
            }
            Box* box = BoxAt(L, index);
            const ClassInfo* cls = box != nullptr ? box->cls : nullptr;
            // The field shares ownership, so the source box must be able to provide a shared_ptr.
            // A box whose Owner is empty is refused, because the field would otherwise point at
            // something it does not keep alive.
            std::shared_ptr<void> owner = box != nullptr ? box->Owner() : nullptr;
            if (cls == nullptr || cls->record == nullptr || !owner) {
                e.reason = "shared " + vt.Name() + " expected, got " + TypeNameAt(L, index);
                return false;
            }
            if (!vt.pointer->assign(addr, std::move(owner), *cls->record)) {
                e = Mismatch(L, index, vt.Name());
                return false;
            }
            return true;
        }
        case FieldKind::Array: {
            if (lua_type(L, index) != LUA_TTABLE) {
                e = Mismatch(L, index, "table");
                return false;
            }
            const ValueType& et = *vt.element;
            if (et.kind == FieldKind::Array) {
                e.reason = vt.Name() + " cannot be assigned from Lua";
                return false;
            }
            // The elements are pushed on top of the stack while the loop runs, which would shift a
            // negative index, so it is made absolute first.
            index = lua_absindex(L, index);
            NeedStack(L, 2);
            // Raw length and raw reads ignore metamethods, so no script code runs during the
            // conversion. In a table with holes the length may stop at any of Lua's borders.
            const lua_Unsigned n = lua_rawlen(L, index);
            // This writes in place: the array is resized and then overwritten one element at a
            // time, so a bad third element comes after the first two have been replaced.
            // StoreField uses a scratch record to hide this from the real field.
            vt.array->resize(addr, static_cast<std::size_t>(n));
            for (lua_Unsigned k = 1; k <= n; ++k) {
                lua_rawgeti(L, index, static_cast<lua_Integer>(k));
                const auto i = static_cast<std::size_t>(k - 1);
                void* slot = vt.array->at(addr, i);
                bool ok = false;
                // Elements without an address are bits set by value. They accept booleans only,
                // with no conversion from numbers or from Lua's notion of truth.
                if (slot == nullptr) {
                    ok = lua_type(L, -1) == LUA_TBOOLEAN;
                    if (ok) {
                        vt.array->setBit(addr, i, lua_toboolean(L, -1) != 0);
                    } else {
                        e = Mismatch(L, -1, "boolean");
                    }
                } else {
                    ok = StoreValue(L, -1, et, slot, e);
                }
                lua_pop(L, 1);
                if (!ok) {
                    // Reports the Lua position, counted from 1, ahead of the inner reason, for
                    // example "element [2]: " when the second entry fails.
                    e.reason = "element [" + std::to_string(k) + "]: " + e.reason;
                    return false;
                }
            }
            return true;
        }
        default: e.reason = vt.Name() + " cannot be assigned from Lua"; return false;
    }
}

// Stores a Lua value into a record field. Arrays are built in a scratch record first
// (when the record type can make one), so a bad element leaves the field unchanged.
bool StoreField(lua_State* L, int index, const ClassInfo* level, const Field& field, void* record, ReadError& e) {
    const ValueType& vt = *field.type;
    if (vt.kind == FieldKind::Array && vt.copy != nullptr && level->record != nullptr) {
        std::shared_ptr<void> scratch = level->record->Create();
        if (scratch) {
            // The scratch is a complete record of the level's type, because field.Address works on
            // a record rather than on a loose array. Only this one field of it is used, and it is
            // copied over once all elements have been accepted.
            void* tmp = field.Address(scratch.get());
            if (!StoreValue(L, index, vt, tmp, e)) return false;
            vt.copy(field.Address(record), tmp);
            return true;
        }
    }
    return StoreValue(L, index, vt, field.Address(record), e);
}

// ---- metamethods --------------------------------------------------------------------------------

int PushEventProxy(lua_State* L, int ownerIndex, const Member* m, const ClassInfo* level) {
    // An ownerIndex of 0 stands for a static event: the box then has no owner, and nil takes its
    // place as the user value. Otherwise the owner is passed into the protected call, where it
    // sits at index 1.
    NeedStack(L, 4);
    Box* owner = ownerIndex != 0 ? BoxAt(L, ownerIndex) : nullptr;
    const int eventMt = Vm(L).EventMetatableRef();
    if (ownerIndex != 0) {
        lua_pushvalue(L, ownerIndex);
    } else {
        lua_pushnil(L);
    }
    ProtectOrThrow(L, 1, 1, [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, 3, nullptr);
        lua_rawgeti(s, LUA_REGISTRYINDEX, eventMt);
        NewBox<EventBox>(s, lua_gettop(s), 1, m, level, owner);
        lua_pushvalue(s, 1);
        // Holds the owner for as long as the proxy is reachable. A script may keep `obj.SomeEvent`
        // in a variable after dropping obj, and the EventBox still has a raw pointer to the
        // owner's box.
        lua_setiuservalue(s, -2, 1);
        return 1;
    });
    return 1;
}

// The closure was made once when the class was committed, so reading a method does not allocate
// and gives the same function value every time, which makes comparing two reads in Lua work.
int PushClosure(lua_State* L, const FunctionInfo& fn) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn.closureRef);
    return 1;
}

// Exported members are looked up along the whole class line before record fields are tried. A
// member therefore hides a record field of the same name, even when the field belongs to a more
// derived class.
int InstanceIndex(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        Box* box = BoxAt(s, 1);
        // A box is missing once __gc has run on the userdata, which a script can still reach from
        // another finalizer.
        if (box == nullptr || box->cls == nullptr) throw BridgeError("attempt to index a released bridge object");
        const ClassInfo* cls = box->cls;
        if (lua_type(s, 2) != LUA_TSTRING) throw BridgeError(cls->name + " has no member " + KeyText(s, 2));
        const std::string_view key = KeyAt(s, 2);
        const ClassInfo* level = nullptr;
        if (const Member* m = cls->FindMember(key, &level)) {
            switch (m->kind) {
                // Methods and events can be read from a destroyed object, because neither branch
                // resolves it. Fields go through SelfFor and fail at this point, while an event is
                // checked when Add or Remove is called.
                case LuaMemberKind::Method: return PushClosure(s, *m->function);
                case LuaMemberKind::Field:
                case LuaMemberKind::ReadOnlyField: return m->get(s, SelfFor(box, level));
                case LuaMemberKind::Event: return PushEventProxy(s, 1, m, level);
                default: throw BridgeError(cls->name + "." + std::string(key) + " is a static member");
            }
        }
        if (const Field* f = FindRecordField(cls, key, &level)) {
            void* self = SelfFor(box, level);
            NeedStack(s, 3);
            // The owner is copied to the top as the single argument of the protected call, where
            // it becomes index 1, the absolute ownerIndex that PushFieldValue needs.
            lua_pushvalue(s, 1);
            ProtectOrThrow(s, 1, 1, [&](lua_State* t) noexcept -> int {
                PushFieldValue(t, 1, level, *f, self);
                return 1;
            });
            return 1;
        }
        throw BridgeError(cls->name + " has no member '" + std::string(key) + "'");
    });
}

// Uses the same lookup order as InstanceIndex, so a name is written to the place it is read from.
// The new value is at index 3. A member found here ends the search even if it cannot be written,
// so it also shields a record field of that name.
int InstanceNewIndex(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        Box* box = BoxAt(s, 1);
        if (box == nullptr || box->cls == nullptr) throw BridgeError("attempt to index a released bridge object");
        const ClassInfo* cls = box->cls;
        if (lua_type(s, 2) != LUA_TSTRING) throw BridgeError(cls->name + " has no member " + KeyText(s, 2));
        const std::string_view key = KeyAt(s, 2);
        const ClassInfo* level = nullptr;
        if (const Member* m = cls->FindMember(key, &level)) {
            if (m->kind == LuaMemberKind::Field && m->set) {
                m->set(s, SelfFor(box, level), 3);
                return 0;
            }
            throw BridgeError(cls->name + "." + std::string(key) + " is read-only");
        }
        if (const Field* f = FindRecordField(cls, key, &level)) {
            void* self = SelfFor(box, level);
            ReadError e;
            if (!StoreField(s, 3, level, *f, self, e)) {
                throw BridgeError("bad value for '" + cls->name + "." + std::string(key) + "' (" + e.reason + ")");
            }
            return 0;
        }
        throw BridgeError(cls->name + " has no member '" + std::string(key) + "'");
    });
}

int StaticIndex(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        // The ClassInfo comes from a light userdata upvalue set by CommitClass. Lua does not own
        // it, so the ClassInfo must stay at its address for as long as the class table can be
        // used.
        const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(s, lua_upvalueindex(1)));
        if (lua_type(s, 2) != LUA_TSTRING) throw BridgeError(cls->name + " has no member " + KeyText(s, 2));
        const std::string_view key = KeyAt(s, 2);
        const ClassInfo* level = nullptr;
        if (const Member* m = cls->FindMember(key, &level)) {
            switch (m->kind) {
                // Instance methods are available through the class table too, which allows the
                // call form Class.Method(obj, ...) with the object passed explicitly.
                case LuaMemberKind::Method:
                case LuaMemberKind::StaticMethod:
                case LuaMemberKind::Constructor: return PushClosure(s, *m->function);
                case LuaMemberKind::StaticField:
                case LuaMemberKind::ReadOnlyStaticField: return m->get(s, nullptr);
                case LuaMemberKind::StaticEvent: return PushEventProxy(s, 0, m, level);
                default: throw BridgeError(cls->name + "." + std::string(key) + " is an instance member");
            }
        }
        // Looked up only to give a better message: a record field needs an object, so the name
        // exists but cannot be read from the class table.
        if (const ClassInfo* l = nullptr; FindRecordField(cls, key, &l) != nullptr) {
            throw BridgeError(cls->name + "." + std::string(key) + " is an instance member");
        }
        throw BridgeError(cls->name + " has no member '" + std::string(key) + "'");
    });
}

// The class table itself is kept empty, so ordinary assignments arrive here. A script therefore
// cannot add new names to a class or replace its methods by assigning to them.
int StaticNewIndex(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(s, lua_upvalueindex(1)));
        if (lua_type(s, 2) != LUA_TSTRING) throw BridgeError(cls->name + " has no member " + KeyText(s, 2));
        const std::string_view key = KeyAt(s, 2);
        const ClassInfo* level = nullptr;
        if (const Member* m = cls->FindMember(key, &level)) {
            if (m->kind == LuaMemberKind::StaticField && m->set) {
                m->set(s, nullptr, 3);
                return 0;
            }
            throw BridgeError(cls->name + "." + std::string(key) + " is read-only");
        }
        throw BridgeError(cls->name + " has no member '" + std::string(key) + "'");
    });
}

// Lua calls __eq only for two operands that are not already the same userdata, so this decides
// whether two separate boxes stand for the same thing. A released box, or a box without a class
// such as an event, compares unequal.
int ObjectEq(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        Box* a = BoxAt(s, 1);
        Box* b = BoxAt(s, 2);
        bool equal = false;
        if (a != nullptr && b != nullptr && a->cls != nullptr && b->cls != nullptr) {
            // Values are compared by content, and only between boxes of exactly the same class
            // with an equals function. A single Value operand is enough to choose this rule, since
            // a copy has no identity worth comparing.
            if (a->kind == BoxKind::Value || b->kind == BoxKind::Value) {
                const void* pa = a->Get();
                const void* pb = b->Get();
                equal = a->cls == b->cls && a->cls->equals != nullptr && pa != nullptr && pb != nullptr &&
                        a->cls->equals(pa, pb);
            } else if (a->kind == BoxKind::Handle || b->kind == BoxKind::Handle) {
                // Handles compare by instance id without resolving the object, so two handles to
                // one destroyed object still compare equal.
                equal = a->kind == b->kind && a->Identity() == b->Identity();
            } else {
                // The remaining kinds must be alive to be equal, since the identity of something
                // that is gone says nothing about what it was.
                equal = a->Get() != nullptr && a->Identity() == b->Identity();
            }
        }
        lua_pushboolean(s, equal ? 1 : 0);
        return 1;
    });
}

int ObjectToString(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        Box* box = BoxAt(s, 1);
        if (box == nullptr || box->cls == nullptr) return PushString(s, "released bridge object");
        const ClassInfo* cls = box->cls;
        void* p = box->Get();
        if (p == nullptr) return PushString(s, cls->name + ": destroyed");
        // The nearest toString in the class line is used, with the object converted to the class
        // that supplied it. The destroyed case has been dealt with before this, so no custom
        // function receives a dead object.
        for (const ClassInfo* c = cls; c != nullptr; c = c->base) {
            if (c->toString) return PushString(s, c->toString(Upcast(p, cls, c)));
        }
        if (box->kind == BoxKind::Handle) {
            const Object* o = static_cast<const HandleBox*>(box)->handle.Get();
            return PushString(s, cls->name + ": " + (o != nullptr ? o->Name() : std::string()));
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", p);
        return PushString(s, cls->name + ": " + buf);
    });
}

// Checks type, size and magic before trusting the header, because __gc may be called with
// something else as its argument. The header is copied out and back with memcpy rather than read
// through a cast pointer.
int BoxGc(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_rawlen(L, 1) < sizeof(BoxHeader)) return 0;
    void* mem = lua_touserdata(L, 1);
    BoxHeader h;
    std::memcpy(&h, mem, sizeof h);
    if (h.magic != kBoxMagic || h.box == nullptr) return 0;
    Box* box = h.box;
    // The header is cleared and written back before the destructor runs. A second call then
    // returns early, and code that reaches the userdata during destruction finds no box in it.
    h.box = nullptr;
    std::memcpy(mem, &h, sizeof h);
    box->~Box();
    return 0;
}

int EventIndex(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        if (lua_type(s, 2) == LUA_TSTRING) {
            const std::string_view key = KeyAt(s, 2);
            if (key == "Add") {
                lua_pushcfunction(s, &Trampoline<EventAdd>);
                return 1;
            }
            if (key == "Remove") {
                lua_pushcfunction(s, &Trampoline<EventRemove>);
                return 1;
            }
        }
        throw BridgeError("Event has no member " + KeyText(s, 2));
    });
}

// Shared checks of Add and Remove, returning the event box with a function known to be at index 2.
// dynamic_cast also covers a missing box, giving null, and the usual cause is calling with a dot
// instead of a colon.
EventBox* EventSelf(lua_State* L, std::string_view op) {
    auto* e = dynamic_cast<EventBox*>(BoxAt(L, 1));
    if (e == nullptr) {
        throw BridgeError("bad self to 'Event:" + std::string(op) + "' (event expected, got " + TypeNameAt(L, 1) + ")");
    }
    if (lua_type(L, 2) != LUA_TFUNCTION) {
        // The function is stack index 2 but is reported as argument #1, since a caller using the
        // colon form does not count the self argument.
        throw BridgeError("bad argument #1 to '" + e->level->name + "." + e->member->name + ":" + std::string(op) +
                          "' (function expected, got " + TypeNameAt(L, 2) + ")");
    }
    return e;
}

int EventToString(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        auto* e = dynamic_cast<EventBox*>(BoxAt(s, 1));
        if (e == nullptr) return PushString(s, "event");
        return PushString(s, "event " + e->level->name + "." + e->member->name);
    });
}

// Creates and pushes the metatable of a class (Lua context).
void CreateMetatable(lua_State* L, ClassInfo* cls) noexcept {
    // Leaves the new metatable on the stack and also stores a reference to it in the class, so a
    // caller that does not need it has to pop it.
    luaL_checkstack(L, 4, nullptr);
    lua_createtable(L, 0, 12);
    lua_pushcfunction(L, &Trampoline<InstanceIndex>);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &Trampoline<InstanceNewIndex>);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &Trampoline<ObjectEq>);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, &Trampoline<ObjectToString>);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushlstring(L, cls->name.data(), cls->name.size());
    lua_setfield(L, -2, "__name");
    // getmetatable gives the class name; scripts cannot replace the metatable.
    lua_pushlstring(L, cls->name.data(), cls->name.size());
    lua_setfield(L, -2, "__metatable");
    // Lua looks up metamethods directly in the metatable and knows nothing of the class chain, so
    // inherited operators are copied in. Going from derived to base and skipping names already
    // present lets the derived version win, and also protects the entries set above, such as
    // __index and __gc.
    for (const ClassInfo* c = cls; c != nullptr; c = c->base) {
        for (const auto& [name, fn] : c->operators) {
            // An operator whose closure has not been created yet has nothing to install. This is
            // why CommitClass creates the closures before it calls this function.
            if (fn->closureRef == LUA_NOREF) continue;
            if (lua_getfield(L, -1, name.c_str()) != LUA_TNIL) {
                lua_pop(L, 1);
                continue;
            }
            lua_pop(L, 1);
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn->closureRef);
            lua_setfield(L, -2, name.c_str());
        }
    }
    lua_pushvalue(L, -1);
    cls->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The single C function behind exported methods, constructors and operators. The upvalue tells it
// which FunctionInfo to run, so that object must keep its address after the closure has been
// created.
int RunExport(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        const auto* fn = static_cast<const FunctionInfo*>(lua_touserdata(s, lua_upvalueindex(1)));
        return fn->Call(s);
    });
}

std::string ArgsText(lua_State* L, int first, int last) {
    std::string text = "(";
    for (int i = first; i <= last; ++i) {
        if (i > first) text += ", ";
        text += TypeNameAt(L, i);
        // Overloads can depend on the integer subtype, so the text shows it: the six letters of
        // "number" at the end are replaced, turning "(number" into "(integer".
        if (lua_type(L, i) == LUA_TNUMBER && lua_isinteger(L, i)) text.replace(text.size() - 6, 6, "integer");
    }
    return text + ")";
}

}  // namespace

// These wrappers have external linkage, which the functions in the unnamed namespace lack, so
// other source files can refer to them.
int EventIndexEntry(lua_State* L) noexcept { return EventIndex(L); }
int EventToStringEntry(lua_State* L) noexcept { return EventToString(L); }
int BoxGcEntry(lua_State* L) { return BoxGc(L); }

int EventAdd(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        EventBox* e = EventSelf(s, "Add");
        void* ev = e->Get();
        // Resolved at each call, because the proxy may have been stored by the script and its
        // owner destroyed in the meantime.
        if (ev == nullptr) throw BridgeError("destroyed object " + e->OwnerName());
        LuaFunctionRef fn = MakeRef<LuaFunctionRef>(s, 2);
        e->member->event->add(ev, fn);
        return 0;
    });
}

int EventRemove(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        EventBox* e = EventSelf(s, "Remove");
        void* ev = e->Get();
        if (ev == nullptr) throw BridgeError("destroyed object " + e->OwnerName());
        // Handlers are matched by function identity together with the VM, so Remove needs the same
        // function value that was given to Add. A new closure with the same body is a different
        // function. The key is built straight from the stack, without making a reference to the
        // function.
        e->member->event->remove(ev, LuaFunctionKey{lua_topointer(s, 2), &CoreOf(s)});
        return 0;
    });
}

// ---- classes ------------------------------------------------------------------------------------

const Member* ClassInfo::FindMember(std::string_view memberName, const ClassInfo** level) const {
    // The first class that has the name ends the search, so a derived member hides a base member
    // entirely. Overloads of one name in the two classes are not combined.
    for (const ClassInfo* c = this; c != nullptr; c = c->base) {
        auto it = c->members.find(memberName);
        if (it != c->members.end()) {
            if (level != nullptr) *level = c;
            return it->second.get();
        }
    }
    return nullptr;
}

const ClassInfo* FindClass(lua_State* L, std::type_index type) noexcept { return VmOf(L).FindClass(type); }

const std::string& ClassName(const ClassInfo* cls) noexcept { return cls->name; }

// Finds the class by using the table itself as a key in the registry table that CommitClass fills.
// An ordinary table has no entry, and the nil found for it becomes a null result. The index must
// be absolute, because the registry table is pushed before the index is used.
const ClassInfo* ClassOfTable(lua_State* L, int index) noexcept {
    if (lua_type(L, index) != LUA_TTABLE || !lua_checkstack(L, 2)) return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, VmOf(L).ClassTablesRef());
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return cls;
}

const ClassInfo* RecordClassOf(lua_State* L, const TypeInfo& type) noexcept {
    try {
        // The lookup may throw, which a noexcept function called from Lua context must not let
        // out. The callers treat null as a type that is not exported.
        return VmOf(L).RecordClass(type);
    } catch (...) {
        return nullptr;
    }
}

// Counts the steps from a class up to one of its bases: 0 for the class itself, 1 for its direct
// base, and -1 when `to` is null or is not among the bases. Callers that only need "is a" test for
// a result of at least 0.
int ClassDistance(const ClassInfo* from, const ClassInfo* to) noexcept {
    if (to == nullptr) return -1;
    int d = 0;
    for (const ClassInfo* c = from; c != nullptr; c = c->base, ++d) {
        if (c == to) return d;
    }
    return -1;
}

// Applies each class's own toBase on the way up, since a base part may lie at a different address
// than the derived object. The result is null if `to` is not reached, so an unrelated class cannot
// receive a wrongly typed pointer.
void* Upcast(void* object, const ClassInfo* from, const ClassInfo* to) noexcept {
    for (const ClassInfo* c = from; c != nullptr && object != nullptr; c = c->base) {
        if (c == to) return object;
        if (c->base == nullptr || c->toBase == nullptr) return nullptr;
        object = c->toBase(object);
    }
    return nullptr;
}

// Prefers the class of the object's real type, then one for its registered record type, and takes
// the fallback when neither is found. A lookup that throws also ends in the fallback.
const ClassInfo* DynamicClass(lua_State* L, const std::type_info& dynamicType, const ClassInfo* fallback) noexcept {
    try {
        if (const ClassInfo* cls = VmOf(L).FindClass(std::type_index(dynamicType))) return cls;
        if (const TypeInfo* t = TypeRegistry::Find(dynamicType)) return VmOf(L).RecordClass(*t);
    } catch (...) {
    }
    return fallback;
}

void PushMetatable(lua_State* L, const ClassInfo* cls) noexcept {
    if (cls->metatableRef != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);
        return;
    }
    // Covers a class that is used before any commit has built its metatable. The const_cast is
    // needed because creating the metatable stores its reference in the class.
    CreateMetatable(L, const_cast<ClassInfo*>(cls));
}

void PushPlainMetatable(lua_State* L) noexcept { lua_rawgeti(L, LUA_REGISTRYINDEX, VmOf(L).PlainMetatableRef()); }

// Null has two meanings here: for nil the error is left untouched, while the other failures set a
// reason. A caller for which nil is not acceptable has to supply its own message, as StoreValue
// does for records.
void* ObjectAt(lua_State* L, int index, const ClassInfo* want, ReadError* error) {
    if (lua_isnoneornil(L, index)) return nullptr;
    Box* box = BoxAt(L, index);
    if (box == nullptr || box->cls == nullptr || want == nullptr) {
        if (want == nullptr) {
            error->reason = "object of an unexported class expected, got " + TypeNameAt(L, index);
        } else {
            *error = Mismatch(L, index, want->name);
        }
        return nullptr;
    }
    if (ClassDistance(box->cls, want) < 0) {
        *error = Mismatch(L, index, want->name);
        return nullptr;
    }
    void* p = box->Get();
    if (p == nullptr) {
        error->reason = "destroyed object " + box->cls->name;
        return nullptr;
    }
    return Upcast(p, box->cls, want);
}

void PushEngineObject(lua_State* L, Object* object, const std::type_info& staticType) noexcept {
    if (object == nullptr || !object->IsAlive()) {
        lua_pushnil(L);
        return;
    }
    luaL_checkstack(L, 5, nullptr);
    // typeid of the dereferenced object gives its dynamic type, so a value declared as a base
    // class still arrives in Lua with the methods of its real class.
    const ClassInfo* cls = DynamicClass(L, typeid(*object), FindClass(L, staticType));
    if (cls == nullptr || cls->fromObject == nullptr) RaiseNotExported(L, typeid(*object));
    const int id = object->GetInstanceID();
    // The cache is keyed by instance id, so pushing one object again returns the same userdata
    // while its entry exists. That keeps it usable as a table key in scripts, where __eq is not
    // consulted.
    lua_rawgeti(L, LUA_REGISTRYINDEX, VmOf(L).ObjectCacheRef());
    if (lua_rawgeti(L, -1, id) == LUA_TUSERDATA) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    PushMetatable(L, cls);
    NewBox<HandleBox>(L, lua_gettop(L), 0, cls, object);
    lua_remove(L, -2);
    // The stack now holds the cache and the new userdata. The extra copy is consumed by the store,
    // with the cache at -3, and removing the cache afterwards leaves just the userdata.
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, id);
    lua_remove(L, -2);
}

// On success exactly one userdata has been pushed, and on failure the stack is as it was, so the
// caller can go on to create a new box.
bool PushCachedPointer(lua_State* L, const void* complete, const ClassInfo* cls) noexcept {
    luaL_checkstack(L, 3, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, VmOf(L).PointerCacheRef());
    if (lua_rawgetp(L, -1, complete) == LUA_TUSERDATA) {
        // Another object may share the address (a member at offset 0): same class line only.
        Box* box = BoxAt(L, -1);
        // The cached box must be alive, since memory can be reused by a later object, and its
        // class must be cls or derived from it, so that the caller gets at least the members it
        // asked for.
        if (box != nullptr && box->Get() != nullptr && ClassDistance(box->cls, cls) >= 0) {
            lua_remove(L, -2);
            return true;
        }
    }
    lua_pop(L, 2);
    return false;
}

// Expects the new userdata on top of the stack and leaves it there. A dead entry at the same
// address is overwritten.
void CachePointer(lua_State* L, const void* complete) noexcept {
    luaL_checkstack(L, 4, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, VmOf(L).PointerCacheRef());
    if (lua_rawgetp(L, -1, complete) == LUA_TUSERDATA) {
        Box* other = BoxAt(L, -1);
        if (other != nullptr && other->Get() != nullptr) {
            lua_pop(L, 2);  // keep the live entry of the other object
            return;
        }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, complete);
    lua_pop(L, 1);
}

// `complete` serves as the cache key while `ptr` is what the box gives out, so two pointers to
// different parts of one object can share an entry as long as their callers pass the same
// `complete`.
void PushRawObject(lua_State* L, void* ptr, const void* complete, const ClassInfo* cls) noexcept {
    if (PushCachedPointer(L, complete, cls)) return;
    luaL_checkstack(L, 3, nullptr);
    PushMetatable(L, cls);
    NewBox<RawBox>(L, lua_gettop(L), 0, cls, ptr, complete);
    lua_remove(L, -2);
    CachePointer(L, complete);
}

void RaiseNotExported(lua_State* L, const std::type_info& type) noexcept {
    luaL_error(L, "a native object of type '%s' is not exported to Lua", type.name());
    std::abort();  // not reached: luaL_error does not return
}

// ---- calls ---------------------------------------------------------------------------------------

int FunctionInfo::Call(lua_State* L) const {
    const CallSite site{qualifiedName, method, ignoreExtra};
    // A single overload is invoked without scoring, so complaints about its arguments come from
    // invoke rather than from the general message below.
    if (overloads.size() == 1) return overloads.front().invoke(L, site);
    const int top = lua_gettop(L);
    const int first = method ? 2 : 1;
    // Self is at index 1 for a method and is not counted. For obj:f(5, nil) the top is 3 and first
    // is 2, so two arguments are given; the trailing nil is then dropped and one is effective.
    const int given = std::max(0, top - first + 1);
    int effective = given;
    while (effective > 0 && lua_isnil(L, first + effective - 1)) --effective;
    const Overload* best = nullptr;
    int bestRank = -1;
    int bestScore = -1;
    for (const Overload& o : overloads) {
        const int arity = static_cast<int>(o.params.size());
        // An overload with too few parameters would lose a real argument, so it is skipped unless
        // extras are to be ignored. One with more parameters stays in the running, and Score
        // judges the missing places.
        if (arity < effective && !ignoreExtra) continue;
        int score = 0;
        bool fits = true;
        for (int i = 0; i < arity && fits; ++i) {
            const int s = Score(L, first + i, o.params[static_cast<std::size_t>(i)]);
            fits = s > 0;
            score += s;
        }
        if (!fits) continue;
        // Matching the argument count exactly beats matching it without trailing nils, which beats
        // any other fit. For f(5, nil) with overloads f(a) and f(a, b), the second gets rank 2 if
        // nil suits b; otherwise f(a) is taken with rank 1.
        const int rank = arity == given ? 2 : (arity == effective ? 1 : 0);
        // Scores are compared only within one rank, so a high score cannot make up for a worse
        // argument count. With both equal the earlier overload stays, which makes the order of
        // declaration the last tie-breaker.
        if (rank > bestRank || (rank == bestRank && score > bestScore)) {
            best = &o;
            bestRank = rank;
            bestScore = score;
        }
    }
    if (best == nullptr) {
        std::string forms;
        for (const Overload& o : overloads) {
            if (!forms.empty()) forms += ", ";
            forms += SpecListText(L, o.params);
        }
        throw BridgeError("no overload of '" + qualifiedName + "' takes " + ArgsText(L, first, top) + " (it takes " +
                          forms + ")");
    }
    return best->invoke(L, site);
}

// Must produce the same pair as EventRemove builds from the stack, function identity and VM core,
// or removing a handler would not find it. A reference without a slot gets a null core.
LuaFunctionKey KeyOf(const LuaFunctionRef& fn) {
    const RefSlot* s = RefAccess::Slot(fn);
    return LuaFunctionKey{fn.Identity(), s != nullptr ? s->core.get() : nullptr};
}

VmCore* CoreOfRef(const LuaFunctionRef& fn) {
    const RefSlot* s = RefAccess::Slot(fn);
    return s != nullptr ? s->core.get() : nullptr;
}

// ---- commit ----------------------------------------------------------------------------------------

namespace {

bool IsFunctionKind(LuaMemberKind k) {
    return k == LuaMemberKind::Method || k == LuaMemberKind::StaticMethod || k == LuaMemberKind::Constructor;
}

// Two overloads no arguments can tell apart: same arity, same kind of value at every place.
void CheckOverloads(lua_State* L, const std::string& qualified, const std::vector<Overload>& overloads,
                    std::vector<std::string>& errors) {
    // Compares every pair once. Two overloads with no parameters also collide, since the loop over
    // places has nothing that could tell them apart.
    for (std::size_t i = 0; i < overloads.size(); ++i) {
        for (std::size_t j = i + 1; j < overloads.size(); ++j) {
            const auto& a = overloads[i].params;
            const auto& b = overloads[j].params;
            if (a.size() != b.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < a.size() && same; ++k) same = a[k].SameKey(b[k]);
            if (same) {
                errors.push_back("the overloads " + SpecListText(L, a) + " and " + SpecListText(L, b) + " of '" +
                                 qualified + "' cannot be told apart");
            }
        }
    }
}

}  // namespace

// Works in two phases: first it merges and checks everything without touching the class, then it
// applies the result. The same class may be committed again to add members or overloads. The
// pending members and operators are moved out, so `pending` cannot be committed a second time.
bool CommitClass(LuaVm& vm, PendingClass& pending) {
    lua_State* L = vm.State();
    if (L == nullptr) {
        Log::Error("Lua export of class '{0}': the VM is closed", pending.name);
        return false;
    }
    // Starts from the problems already recorded while the class was being described, so that one
    // run logs them all together with those found below.
    std::vector<std::string> errors = pending.errors;
    const ClassInfo* existing = vm.FindClass(pending.type);
    if (const ClassInfo* named = vm.FindClass(std::string_view(pending.name));
        named != nullptr && named != existing && named->published) {
        errors.push_back("another class is exported under that name");
    }
    const ClassInfo* base = nullptr;
    // typeid(void) means that no base was declared. A declared base has to be known to the VM
    // already, which makes the order of exports matter: bases first.
    if (pending.baseType != typeid(void)) {
        base = vm.FindClass(pending.baseType);
        if (base == nullptr) errors.push_back("its base class is not exported");
    }

    // Merge the new members by name, then check them against the existing ones.
    std::map<std::string, std::unique_ptr<Member>, std::less<>> merged;
    for (auto& m : pending.members) {
        auto it = merged.find(m->name);
        if (it == merged.end()) {
            merged.emplace(m->name, std::move(m));
            continue;
        }
        Member& prior = *it->second;
        // A repeated name is allowed only for functions of the same kind, where it adds overloads.
        // A method and a static method of one name clash, as do two fields.
        if (prior.kind != m->kind || !IsFunctionKind(m->kind)) {
            errors.push_back("'" + pending.name + "." + prior.name + "' is declared twice");
            continue;
        }
        for (auto& o : m->function->overloads) prior.function->overloads.push_back(std::move(o));
    }
    pending.members.clear();
    for (auto& [name, m] : merged) {
        std::vector<Overload> all;
        if (existing != nullptr) {
            auto it = existing->members.find(name);
            if (it != existing->members.end()) {
                if (it->second->kind != m->kind || !IsFunctionKind(m->kind)) {
                    errors.push_back("'" + pending.name + "." + name + "' is declared twice");
                    continue;
                }
                // Copies the existing overloads so that the old and new ones are checked together,
                // while the class stays unchanged in case an error turns up.
                all = it->second->function->overloads;
            }
        }
        if (m->function) {
            for (const Overload& o : m->function->overloads) all.push_back(o);
            CheckOverloads(L, m->function->qualifiedName, all, errors);
        }
    }
    std::map<std::string, std::unique_ptr<FunctionInfo>, std::less<>> operators;
    for (auto& [name, fn] : pending.operators) {
        auto it = operators.find(name);
        if (it == operators.end()) {
            operators.emplace(name, std::move(fn));
        } else {
            for (auto& o : fn->overloads) it->second->overloads.push_back(std::move(o));
        }
    }
    pending.operators.clear();
    for (auto& [name, fn] : operators) {
        std::vector<Overload> all;
        if (existing != nullptr) {
            auto it = existing->operators.find(name);
            if (it != existing->operators.end()) all = it->second->overloads;
        }
        for (const Overload& o : fn->overloads) all.push_back(o);
        CheckOverloads(L, fn->qualifiedName, all, errors);
    }
    // The last point at which the commit can be refused with the class left as it was. All errors
    // are logged, not just the first.
    if (!errors.empty()) {
        for (const std::string& e : errors) Log::Error("Lua export of class '{0}': {1}", pending.name, e);
        return false;
    }

    // Apply.
    ClassInfo& cls = vm.ClassSlot(pending.type, pending.name);
    vm.BindName(cls);
    // From here on only what this commit sets is replaced. A later commit that leaves out the
    // base, the record or an equals function keeps the earlier one.
    if (base != nullptr) {
        cls.base = base;
        cls.toBase = pending.toBase;
    }
    if (pending.fromObject != nullptr) cls.fromObject = pending.fromObject;
    if (pending.record != nullptr) cls.record = pending.record;
    if (pending.valueType) cls.valueType = true;
    if (pending.equals != nullptr) cls.equals = pending.equals;
    if (pending.toString) cls.toString = std::move(pending.toString);
    std::vector<FunctionInfo*> needClosure;
    for (auto& [name, m] : merged) {
        m->owner = &cls;
        auto it = cls.members.find(name);
        if (it != cls.members.end()) {
            // The checks above let only functions of the same kind reach this branch, so both
            // sides have a function. The closure handed out earlier points to the existing
            // FunctionInfo, so references already held by scripts see the added overloads as well.
            for (auto& o : m->function->overloads) it->second->function->overloads.push_back(std::move(o));
        } else {
            // The raw pointer is taken before the member is moved into the class. Moving the
            // unique_ptr does not move the object, so the pointer stays good for the closure's
            // upvalue.
            if (m->function) needClosure.push_back(m->function.get());
            cls.members.emplace(name, std::move(m));
        }
    }
    // Needed for a class that already has a metatable, which must receive the new operators by
    // hand. A metatable created now picks them up from the class.
    std::vector<std::pair<std::string, FunctionInfo*>> newOperators;
    for (auto& [name, fn] : operators) {
        auto it = cls.operators.find(name);
        if (it != cls.operators.end()) {
            for (auto& o : fn->overloads) it->second->overloads.push_back(std::move(o));
        } else {
            needClosure.push_back(fn.get());
            newOperators.emplace_back(name, fn.get());
            cls.operators.emplace(name, std::move(fn));
        }
    }

    ClassInfo* c = &cls;
    const int classTables = vm.ClassTablesRef();
    // Registry and table operations can raise, so they run as one protected body. It owns nothing
    // with a destructor, since a Lua error may jump straight out of it.
    auto body = [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, 6, nullptr);
        for (FunctionInfo* fn : needClosure) {
            lua_pushlightuserdata(s, fn);
            lua_pushcclosure(s, &Trampoline<RunExport>, 1);
            fn->closureRef = luaL_ref(s, LUA_REGISTRYINDEX);
        }
        if (c->metatableRef == LUA_NOREF) {
            CreateMetatable(s, c);
        } else {
            lua_rawgeti(s, LUA_REGISTRYINDEX, c->metatableRef);
            for (auto& [name, fn] : newOperators) {
                lua_rawgeti(s, LUA_REGISTRYINDEX, fn->closureRef);
                // Stored without checking for an earlier value, so an operator newly declared on
                // this class replaces one copied from a base class.
                lua_setfield(s, -2, name.c_str());
            }
        }
        // Both branches leave the metatable on the stack, and this removes it.
        lua_pop(s, 1);
        // The class table is made once. It looks members up through the ClassInfo at each access,
        // so later commits show up in it without further work.
        if (!c->published) {
            // The first table is the class table and stays empty, because Lua consults __index and
            // __newindex only for absent keys. The second is its metatable, which carries the
            // access functions.
            lua_createtable(s, 0, 0);
            lua_createtable(s, 0, 4);
            lua_pushlightuserdata(s, c);
            lua_pushcclosure(s, &Trampoline<StaticIndex>, 1);
            lua_setfield(s, -2, "__index");
            lua_pushlightuserdata(s, c);
            lua_pushcclosure(s, &Trampoline<StaticNewIndex>, 1);
            lua_setfield(s, -2, "__newindex");
            lua_pushlstring(s, c->name.data(), c->name.size());
            lua_setfield(s, -2, "__name");
            lua_pushlstring(s, c->name.data(), c->name.size());
            lua_setfield(s, -2, "__metatable");
            lua_setmetatable(s, -2);
            lua_pushvalue(s, -1);
            c->classTableRef = luaL_ref(s, LUA_REGISTRYINDEX);
            // Records the class table as a key leading to its ClassInfo, the mapping that
            // ClassOfTable reads.
            lua_rawgeti(s, LUA_REGISTRYINDEX, classTables);
            lua_pushvalue(s, -2);
            lua_pushlightuserdata(s, c);
            lua_rawset(s, -3);
            lua_pop(s, 1);
            // Takes the globals table from the registry and sets the name with a raw store, so a
            // metatable that scripts put on _G is not triggered by the export.
            lua_rawgeti(s, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
            lua_pushlstring(s, c->name.data(), c->name.size());
            lua_pushvalue(s, -3);
            lua_rawset(s, -3);
            lua_pop(s, 2);
            // Set last, so a Lua error halfway leaves the class unpublished and a later commit
            // builds the table again.
            c->published = true;
        }
        return 0;
    };
    StackKeeper keep(L);
    int status = Protect(L, 0, 0, body);
    if (status != LUA_OK) {
        LuaError e = TakeError(L, status);
        Log::Error("Lua export of class '{0}': {1}", pending.name, e.Message());
        return false;
    }
    return true;
}

}  // namespace engine::lua_detail

namespace engine {

// The codes are made of parts: S for static, F for field, E for event and a final R for read-only,
// so a read-only static field is "S F R". Instance methods, static methods and constructors are
// the single letters I, S and C.
std::string_view LuaMemberKindCode(LuaMemberKind kind) {
    switch (kind) {
        case LuaMemberKind::Method: return "I";
        case LuaMemberKind::StaticMethod: return "S";
        case LuaMemberKind::Field: return "F";
        case LuaMemberKind::ReadOnlyField: return "F R";
        case LuaMemberKind::StaticField: return "S F";
        case LuaMemberKind::ReadOnlyStaticField: return "S F R";
        case LuaMemberKind::Event: return "E";
        case LuaMemberKind::StaticEvent: return "S E";
        case LuaMemberKind::Constructor: return "C";
    }
    // Reached only by a value outside the listed enumerators, since the switch returns for each of
    // those.
    return "?";
}

}  // namespace engine
