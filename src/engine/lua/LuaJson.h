#pragma once
// The "rapidjson" module of the scripts (in package.preload; not a global):
//
//     local json = require "rapidjson"
//     local t, err = json.decode(text)     -- nil, "offset N: reason" on failure; never raises
//     local s = json.encode(v)             -- json.encode(v, {pretty = true}) indents by 2
//
// decode: objects become string-keyed tables, arrays sequences, null json.null, a
// number that fits int64 an integer (any other number a float), \u escapes (surrogate
// pairs included) UTF-8. Decoded tables remember whether they were an array or an
// object, so empty ones keep their kind.
// encode: a table marked by json.array(t) (or decoded from an array), or whose keys are
// exactly 1..n, is an array; one marked by json.object(t), or with string keys only,
// an object with its keys sorted; an unmarked empty table is {}. Integers are written
// as integers, floats in the shortest form that reads back the same (with ".0" when
// integral). Raises on NaN or infinity, mixed or other keys, functions, userdata other
// than json.null, cycles, invalid UTF-8 and nesting deeper than 128 (decode has the
// same depth limit).
// json.null is a unique sentinel; json.array(t) and json.object(t) return t, marked.

struct lua_State;

namespace engine {

// The module's opener (a lua_CFunction).
int OpenRapidJson(lua_State* L);

}  // namespace engine
