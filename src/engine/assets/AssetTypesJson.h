#pragma once
// Small readers shared by the loaders of the engine's JSON asset formats. Each returns
// false (and says why in `error`) when a value has the wrong shape.

#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/json/Tree.h"

namespace engine::assetjson {

// Parses the text into an object tree; false when it is not JSON or not an object.
bool ParseObject(std::string_view text, json::Tree& out, std::string& error);

// An array of exactly n numbers into out[0..n).
bool ReadFloats(const json::Tree& value, int n, float* out, std::string& error, std::string_view what);
bool ReadVector2(const json::Tree& value, Vector2& out, std::string& error, std::string_view what);
bool ReadVector3(const json::Tree& value, Vector3& out, std::string& error, std::string_view what);
bool ReadVector4(const json::Tree& value, Vector4& out, std::string& error, std::string_view what);
bool ReadColor(const json::Tree& value, Color& out, std::string& error, std::string_view what);
bool ReadRect(const json::Tree& value, Rect& out, std::string& error, std::string_view what);

// Optional members: absent or null keeps `out`; a value of another kind is an error.
bool OptionalNumber(const json::Tree& object, std::string_view name, float& out, std::string& error);
bool OptionalInt(const json::Tree& object, std::string_view name, int& out, std::string& error);
bool OptionalBool(const json::Tree& object, std::string_view name, bool& out, std::string& error);
bool OptionalString(const json::Tree& object, std::string_view name, std::string& out, std::string& error);
// An array member: absent or null gives nullptr; another kind is an error.
bool OptionalArray(const json::Tree& object, std::string_view name, const json::Tree*& out, std::string& error);

}  // namespace engine::assetjson
