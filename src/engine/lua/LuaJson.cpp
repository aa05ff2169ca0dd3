/*
 * Converts between JSON text and Lua values, offered to Lua as a module table. Decoding parses
 * into a RapidJSON document first and then builds Lua tables from it; encoding walks the Lua value
 * and writes to a string buffer. Both directions share one weak-keyed table, upvalue 1 of the
 * module's functions, that records which tables are arrays or objects, so an empty array survives
 * a round trip. Decoding answers failures with nil and a reason, while encoding raises a Lua error
 * once its C++ objects are gone.
 */
#include "engine/lua/LuaJson.h"

#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "engine/json/ExactNumbers.h"
#include "engine/lua/LuaStack.h"

namespace engine {

namespace {

using namespace lua_detail;

// Shared by decoding and encoding, so whatever nesting one accepts the other does too. The error
// messages spell out 128 as text and have to change with it.
constexpr int kMaxDepth = 128;

// json.null, and the marks of arrays and objects kept in the weak-keyed marks table.
const char kNull = 0;
// Only the addresses of these three count, since they are pushed as light userdata and compared by
// pointer. They must stay separate objects although they hold the same value.
const char kArrayMark = 0;
const char kObjectMark = 0;

// ---- decode ---------------------------------------------------------------------------------

// Forwards parse events to a document, refusing nesting deeper than kMaxDepth.
struct DepthLimited : engine::json::ExactNumbers<DepthLimited> {
    explicit DepthLimited(rapidjson::Document& d) : doc(d) {}
    rapidjson::Document& doc;
    int depth = 0;
    // Tells a refusal by Enter apart from other parse errors, because the reader itself only knows
    // that a handler stopped it.
    bool tooDeep = false;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(std::int64_t i) { return doc.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return Enter() && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        // Leaves the level that Enter counted, so siblings do not add up: [[],[]] reaches depth 2,
        // not 3.
        --depth;
        return doc.EndObject(n);
    }
    bool StartArray() { return Enter() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --depth;
        return doc.EndArray(n);
    }
    // Runs before the document sees the opening bracket. The 128th nested level passes; the 129th
    // makes depth 129, and returning false ends the parse.
    bool Enter() {
        if (++depth > kMaxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
};

// Lua context: pushes a decoded value; the marks table is at `marks`.
void PushJson(lua_State* L, const rapidjson::Value& v, int marks) noexcept {
    // Raises a Lua error when the stack cannot grow, so this function has to run under Protect.
    // Each recursion level asks for its own slots: a container, a key and a value, or a table and
    // its mark.
    luaL_checkstack(L, 4, "JSON nesting too deep");
    switch (v.GetType()) {
        // A nil here would drop the object member or leave a hole in the array, so null becomes a
        // light userdata that Lua code can compare with the module's null field.
        case rapidjson::kNullType: lua_pushlightuserdata(L, const_cast<char*>(&kNull)); return;
        case rapidjson::kFalseType: lua_pushboolean(L, 0); return;
        case rapidjson::kTrueType: lua_pushboolean(L, 1); return;
        case rapidjson::kNumberType:
            if (v.IsInt64()) {
                lua_pushinteger(L, static_cast<lua_Integer>(v.GetInt64()));
            } else if (v.IsUint64()) {
                // Reached only above the signed 64-bit maximum, where lua_Integer has no room:
                // 9223372036854775808 becomes a float and may lose its low digits.
                lua_pushnumber(L, static_cast<lua_Number>(v.GetUint64()));
            } else {
                lua_pushnumber(L, v.GetDouble());
            }
            return;
        case rapidjson::kStringType: lua_pushlstring(L, v.GetString(), v.GetStringLength()); return;
        case rapidjson::kArrayType: {
            lua_createtable(L, static_cast<int>(v.Size()), 0);
            lua_Integer k = 0;
            for (const rapidjson::Value& e : v.GetArray()) {
                PushJson(L, e, marks);
                lua_rawseti(L, -2, ++k);
            }
            // Records the new table as an array. The copy is the key, so the table itself stays on
            // top as the result; `marks` must be an absolute index, because these pushes would
            // shift a relative one.
            lua_pushvalue(L, -1);
            lua_pushlightuserdata(L, const_cast<char*>(&kArrayMark));
            lua_rawset(L, marks);
            return;
        }
        case rapidjson::kObjectType: {
            lua_createtable(L, 0, static_cast<int>(v.MemberCount()));
            for (const auto& m : v.GetObject()) {
                lua_pushlstring(L, m.name.GetString(), m.name.GetStringLength());
                PushJson(L, m.value, marks);
                // With a repeated name the later member overwrites the earlier one, so
                // {"a":1,"a":2} gives a = 2.
                lua_rawset(L, -3);
            }
            lua_pushvalue(L, -1);
            lua_pushlightuserdata(L, const_cast<char*>(&kObjectMark));
            lua_rawset(L, marks);
            return;
        }
    }
    lua_pushnil(L);
}

// nil and the reason, as decode answers failures.
int DecodeFailure(lua_State* L, const std::string& reason) {
    NeedStack(L, 3);
    const int status = Protect(L, 0, 2, [&](lua_State* s) noexcept -> int {
        lua_pushnil(s);
        lua_pushlstring(s, reason.data(), reason.size());
        return 2;
    });
    // Pushing the reason allocates and can fail. The error object is then swapped for two nils, so
    // the caller still gets two results and no error is raised.
    if (status != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushnil(L);
    }
    return 2;
}

int DecodeBody(lua_State* L) noexcept {
    try {
        // Checks the exact type because lua_tolstring would also accept a number and convert it in
        // place.
        if (lua_type(L, 1) != LUA_TSTRING) return DecodeFailure(L, "string expected, got " + TypeNameAt(L, 1));
        std::size_t size = 0;
        const char* text = lua_tolstring(L, 1, &size);
        rapidjson::Document doc;
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(text, size);
        DepthLimited handler{doc};
        rapidjson::ParseResult result;
        auto generator = [&](rapidjson::Document&) {
            // Numbers arrive as text and are converted exactly (engine/json/ExactNumbers.h).
            constexpr unsigned flags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                                       engine::json::kExactNumberFlags;
            result = reader.Parse<flags>(stream, handler);
            return !result.IsError();
        };
        // Populate takes the root value over only if the generator returns true. The generator
        // ignores its parameter, as the handler already refers to the same document and adds the
        // depth check on the way.
        doc.Populate(generator);
        if (result.IsError()) {
            // The handler's flags come first: when the handler stops the parse, the reader's own
            // code only says that it was terminated, which would hide the cause.
            const std::string reason =
                handler.tooDeep        ? "nesting deeper than 128"
                : handler.numberTooBig ? rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)
                                       : rapidjson::GetParseError_En(result.Code());
            return DecodeFailure(L, "offset " + std::to_string(result.Offset()) + ": " + reason);
        }
        NeedStack(L, 3);
        // Upvalues of this function cannot be reached inside the protected one, so the marks table
        // is passed as its single argument and sits at index 1 there, the index given to PushJson.
        lua_pushvalue(L, lua_upvalueindex(1));
        const rapidjson::Value& root = doc;
        const int status = Protect(L, 1, 1, [&](lua_State* s) noexcept -> int {
            PushJson(s, root, 1);
            return 1;
        });
        if (status != LUA_OK) return DecodeFailure(L, TakeError(L, status).Message());
        return 1;
    } catch (const std::exception& e) {
        return DecodeFailure(L, e.what());
    } catch (...) {
        return DecodeFailure(L, "decoding failed");
    }
}

int Decode(lua_State* L) {
    const int n = DecodeBody(L);
    return n;
}

// ---- encode ---------------------------------------------------------------------------------

// Bytes of a string for RapidJSON's encoding check; '\0' past the end, which no
// continuation byte matches, so a cut-off sequence fails.
struct ByteStream {
    using Ch = char;
    std::string_view s;
    std::size_t at = 0;
    Ch Peek() const { return at < s.size() ? s[at] : '\0'; }
    Ch Take() { return at < s.size() ? s[at++] : (++at, '\0'); }
    std::size_t Tell() const { return at; }
};

// The validator copies the bytes it checks to an output stream; here they are dropped, as only its
// verdict is wanted.
struct NoOutput {
    void Put(char) {}
};

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), by
// RapidJSON's validator, as the JSON reader checks its input.
bool IsUtf8(std::string_view s) {
    ByteStream in{s};
    NoOutput out;
    while (in.Tell() < s.size()) {
        if (!rapidjson::UTF8<>::Validate(in, out)) return false;
    }
    return in.Tell() == s.size();
}

// Walks Lua values with API calls that cannot raise (raw reads, next over tables that
// are not changed), writing JSON; failures go to `error`.
class Encoder {
public:
    // `marks` must be an absolute index, since the stack grows and shrinks during the walk.
    Encoder(lua_State* L, int marks) : L_(L), marks_(marks) {}
    const std::string& Error() const { return error_; }

    template <class W>
    bool Write(W& w, int index, int depth) {
        // Callers pass -1 for a value just pushed; the index is made absolute before nested writes
        // push more.
        index = lua_absindex(L_, index);
        switch (lua_type(L_, index)) {
            case LUA_TNIL: return w.Null();
            case LUA_TBOOLEAN: return w.Bool(lua_toboolean(L_, index) != 0);
            case LUA_TNUMBER: {
                if (lua_isinteger(L_, index)) return w.Int64(static_cast<std::int64_t>(lua_tointeger(L_, index)));
                const double d = lua_tonumber(L_, index);
                if (!std::isfinite(d)) return Fail("cannot encode NaN or infinity");
                std::string text = DoubleText(d);
                // Keeps a float distinct from an integer in the output: if the text for 3.0 is
                // "3", it is written as "3.0", while text with a point or an exponent is left as
                // it is.
                if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
                return w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
            }
            case LUA_TSTRING: {
                std::size_t n = 0;
                const char* s = lua_tolstring(L_, index, &n);
                // RapidJSON lengths are 32-bit here, so a longer string would be cut by the cast
                // below.
                if (n > 0xFFFFFFFFu) return Fail("string too long");
                if (!IsUtf8(std::string_view(s, n))) return Fail("cannot encode a string that is not UTF-8");
                return w.String(s, static_cast<rapidjson::SizeType>(n)) || Fail("write failed");
            }
            case LUA_TLIGHTUSERDATA:
                // Only the module's own null is accepted, recognised by its address.
                if (lua_touserdata(L_, index) == &kNull) return w.Null();
                return Fail("cannot encode a userdata");
            case LUA_TTABLE: return WriteTable(w, index, depth + 1);
            default: return Fail(std::string("cannot encode a ") + lua_typename(L_, lua_type(L_, index)));
        }
    }

private:
    bool Fail(std::string message) {
        // Keeps the first message, so the innermost cause survives while false travels up through
        // the enclosing tables.
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    template <class W>
    bool WriteTable(W& w, int index, int depth) {
        if (depth > kMaxDepth) return Fail("nesting deeper than 128");
        const void* id = lua_topointer(L_, index);
        // Only the tables now being written are listed, not those already finished. A table used
        // twice side by side is written twice; one found inside itself is refused, as it would
        // recurse until the depth limit.
        if (std::find(visiting_.begin(), visiting_.end(), id) != visiting_.end()) {
            return Fail("cannot encode a table that contains itself");
        }
        // Unlike luaL_checkstack this reports failure instead of raising, which keeps the walk
        // free of Lua errors that would jump over C++ objects.
        if (!lua_checkstack(L_, 6)) return Fail("nesting too deep");
        visiting_.push_back(id);
        const bool ok = WriteTableBody(w, index, depth);
        visiting_.pop_back();
        return ok;
    }

    template <class W>
    bool WriteTableBody(W& w, int index, int depth) {
        // An unmarked table yields nil here, and lua_touserdata turns that into a null pointer
        // that matches neither mark.
        lua_pushvalue(L_, index);
        lua_rawget(L_, marks_);
        const void* mark = lua_touserdata(L_, -1);
        lua_pop(L_, 1);

        lua_Integer count = 0;
        lua_Integer maxKey = 0;
        bool strings = false;
        bool integers = false;
        int otherType = LUA_TNONE;
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            // Drops the value and leaves the key, which the next lua_next call needs. The key is
            // inspected without lua_tolstring, since converting a number key in place would
            // confuse the traversal.
            lua_pop(L_, 1);
            ++count;
            const int t = lua_type(L_, -1);
            if (t == LUA_TSTRING) {
                strings = true;
            } else if (t == LUA_TNUMBER && lua_isinteger(L_, -1) && lua_tointeger(L_, -1) > 0) {
                integers = true;
                maxKey = std::max<lua_Integer>(maxKey, lua_tointeger(L_, -1));
            } else if (otherType == LUA_TNONE) {
                // Catches key types JSON cannot hold, and also zero, negative and fractional
                // numbers, which are reported as a "number" key.
                otherType = t;
            }
        }
        if (otherType != LUA_TNONE) {
            return Fail(std::string("cannot encode a table with a ") + lua_typename(L_, otherType) + " key");
        }
        if (strings && integers) return Fail("cannot encode a table with mixed keys");
        // A mark decides the form and the keys must fit it. Without one, integer keys make an
        // array, so an unmarked empty table is written as {} and one marked as an array as [].
        bool array = false;
        if (mark == &kArrayMark) {
            if (strings) return Fail("cannot encode an array with string keys");
            array = true;
        } else if (mark == &kObjectMark) {
            if (integers) return Fail("cannot encode an object with integer keys");
        } else {
            array = integers;
        }
        if (array) {
            // Keys are distinct positive integers at this point, so the largest equals their count
            // only for exactly 1..n. Keys 1, 2 and 4 give count 3 and maxKey 4 and are refused.
            if (maxKey != count) return Fail("cannot encode an array with holes (keys are not 1..n)");
            if (!w.StartArray()) return Fail("write failed");
            for (lua_Integer k = 1; k <= count; ++k) {
                lua_rawgeti(L_, index, k);
                const bool ok = Write(w, -1, depth);
                lua_pop(L_, 1);
                if (!ok) return false;
            }
            return w.EndArray() || Fail("write failed");
        }
        // Keys stay on the stack while the object is written, in sorted order.
        if (count > 1000000 || !lua_checkstack(L_, static_cast<int>(count) + 4)) return Fail("object too large");
        // Marks the stack height below the collected keys, so that one lua_settop can drop them
        // however the loop ends.
        const int base = lua_gettop(L_);
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            lua_pop(L_, 1);
            lua_pushvalue(L_, -1);
            lua_insert(L_, -2);
        }
        std::vector<int> keys;
        keys.reserve(static_cast<std::size_t>(count));
        // Stack positions are sorted instead of the Lua values. The keys stay in their slots,
        // which also keeps the strings alive that the views point into.
        for (int i = base + 1; i <= lua_gettop(L_); ++i) keys.push_back(i);
        auto text = [this](int i) {
            std::size_t n = 0;
            const char* s = lua_tolstring(L_, i, &n);
            return std::string_view(s, n);
        };
        // lua_next gives no fixed order, so sorting makes equal tables produce equal text. The
        // comparison is by bytes, which puts "a10" before "a2".
        std::sort(keys.begin(), keys.end(), [&](int a, int b) { return text(a) < text(b); });
        bool ok = w.StartObject();
        for (int k : keys) {
            if (!ok) break;
            const std::string_view name = text(k);
            if (!IsUtf8(name) || !w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()))) {
                ok = Fail("cannot encode a key that is not UTF-8");
                break;
            }
            lua_pushvalue(L_, k);
            lua_rawget(L_, index);
            ok = Write(w, -1, depth);
            lua_pop(L_, 1);
        }
        lua_settop(L_, base);
        // An empty error_ means that the writer refused, not the encoder, so a general message is
        // supplied.
        if (!ok) return error_.empty() ? Fail("write failed") : false;
        return w.EndObject() || Fail("write failed");
    }

    lua_State* L_;
    int marks_;
    std::string error_;
    std::vector<const void*> visiting_;
};

using CompactWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using IndentWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Returns the number of results, or a negative value with the error object on top of the stack for
// Encode to raise.
int EncodeBody(lua_State* L) noexcept {
    try {
        NeedStack(L, 8);
        // Tells a missing argument from an explicit nil, which is valid and encodes as null.
        if (lua_gettop(L) < 1) return PushErrorMessage(L, "bad argument #1 to 'encode' (value expected)", true);
        bool pretty = false;
        if (lua_type(L, 2) == LUA_TTABLE) {
            lua_pushvalue(L, 2);
            // The read is raw, so a `pretty` inherited through a metatable does not count. It is
            // protected because creating the key string can allocate.
            const int status = Protect(L, 1, 1, [](lua_State* s) noexcept -> int {
                lua_pushliteral(s, "pretty");
                lua_rawget(s, 1);
                return 1;
            });
            if (status != LUA_OK) return -1;
            pretty = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
        // Drops the options so that the value is at index 1 and the marks table lands at index 2,
        // the positions used for the encoder below.
        lua_settop(L, 1);
        lua_pushvalue(L, lua_upvalueindex(1));
        Encoder encoder(L, 2);
        rapidjson::StringBuffer buffer;
        bool ok = false;
        if (pretty) {
            IndentWriter writer(buffer);
            writer.SetIndent(' ', 2);
            ok = encoder.Write(writer, 1, 0);
        } else {
            CompactWriter writer(buffer);
            ok = encoder.Write(writer, 1, 0);
        }
        if (!ok) {
            const std::string message = "rapidjson.encode: " + (encoder.Error().empty() ? std::string("failed") : encoder.Error());
            return PushErrorMessage(L, message, true);
        }
        const std::string_view out(buffer.GetString(), buffer.GetSize());
        // Creating the Lua string can run out of memory; unprotected, that error would jump past
        // the destructors of the buffer and the encoder.
        const int status = Protect(L, 0, 1, [&](lua_State* s) noexcept -> int {
            lua_pushlstring(s, out.data(), out.size());
            return 1;
        });
        return status == LUA_OK ? 1 : -1;
    } catch (const std::exception& e) {
        return PushErrorMessage(L, std::string("rapidjson.encode: ") + e.what(), true);
    } catch (...) {
        return PushErrorMessage(L, "rapidjson.encode failed", true);
    }
}

// lua_error may leave by longjmp, which skips destructors. It is therefore called only here, after
// EncodeBody has returned and its C++ objects are destroyed.
int Encode(lua_State* L) {
    const int n = EncodeBody(L);
    if (n < 0) return lua_error(L);
    return n;
}

// Returns the same table, not a copy, so a call can wrap a table constructor in place. Marking it
// again replaces the earlier mark; the contents are checked only when encoding.
int Mark(lua_State* L, const char* mark) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    lua_pushvalue(L, 1);
    lua_pushlightuserdata(L, const_cast<char*>(mark));
    lua_rawset(L, lua_upvalueindex(1));
    return 1;
}

int MarkArray(lua_State* L) { return Mark(L, &kArrayMark); }
int MarkObject(lua_State* L) { return Mark(L, &kObjectMark); }

}  // namespace

// Leaves the module table on the stack as its result. Weak keys let marked tables be collected,
// since a mark alone does not keep its table alive.
int OpenRapidJson(lua_State* L) {
    lua_createtable(L, 0, 5);
    lua_newtable(L);  // marks: table -> array or object, weak keys
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {{"decode", &Decode}, {"encode", &Encode}, {"array", &MarkArray}, {"object", &MarkObject}};
    for (const auto& f : functions) {
        // Each closure gets the same marks table as upvalue 1, so a mark set by `array` or
        // `decode` is seen by `encode`.
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f.fn, 1);
        lua_setfield(L, -3, f.name);
    }
    // Removes only the stack's reference to the marks table; the closures keep it alive.
    lua_pop(L, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kNull));
    lua_setfield(L, -2, "null");
    return 1;
}

}  // namespace engine
