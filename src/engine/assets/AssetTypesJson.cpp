/*
 * Turns JSON values into the engine's plain types with shape checks, so that a loader can stop at
 * the first false and report the error text. ParseObject comes first and yields the root object.
 * The Read functions take a value that must be present and funnel through ReadFloats, while the
 * Optional functions look a member up by name and treat absence as success. The caller's label or
 * the member's name goes into the message to show which value was wrong.
 */
#include "engine/assets/AssetTypesJson.h"

#include <cmath>

#include "engine/json/Reader.h"

namespace engine::assetjson {

// Valid JSON whose root is an array or a bare value is refused too, so after true a caller can go
// straight to looking up members.
bool ParseObject(std::string_view text, json::Tree& out, std::string& error) {
    json::Status status = json::Parse(text, out);
    if (!status) {
        error = "not JSON: " + status.ToString();
        return false;
    }
    if (!out.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

// Elements are written as they are checked, so a failure can leave out partly filled: with n = 3,
// [1, 2, "x"] stores 1 and 2 and then returns false.
bool ReadFloats(const json::Tree& value, int n, float* out, std::string& error, std::string_view what) {
    if (!value.IsArray() || value.Size() != static_cast<size_t>(n)) {
        error = std::string(what) + ": expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const json::Tree& v = value[static_cast<size_t>(i)];
        if (!v.IsNumber() || !std::isfinite(v.AsDouble())) {
            error = std::string(what) + ": element " + std::to_string(i) + " is not a finite number";
            return false;
        }
        out[i] = static_cast<float>(v.AsDouble());
    }
    return true;
}

bool ReadVector2(const json::Tree& value, Vector2& out, std::string& error, std::string_view what) {
    // The numbers land in a local array first, so a failed read leaves the caller's vector as it
    // was. The readers below do the same.
    float f[2];
    if (!ReadFloats(value, 2, f, error, what)) return false;
    out = {f[0], f[1]};
    return true;
}

bool ReadVector3(const json::Tree& value, Vector3& out, std::string& error, std::string_view what) {
    float f[3];
    if (!ReadFloats(value, 3, f, error, what)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool ReadVector4(const json::Tree& value, Vector4& out, std::string& error, std::string_view what) {
    float f[4];
    if (!ReadFloats(value, 4, f, error, what)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool ReadColor(const json::Tree& value, Color& out, std::string& error, std::string_view what) {
    float f[4];
    if (!ReadFloats(value, 4, f, error, what)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool ReadRect(const json::Tree& value, Rect& out, std::string& error, std::string_view what) {
    float f[4];
    if (!ReadFloats(value, 4, f, error, what)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool OptionalNumber(const json::Tree& object, std::string_view name, float& out, std::string& error) {
    const json::Tree* v = object.Find(name);
    // Returning true without touching out lets the caller preset a default before the call.
    if (!v || v->IsNull()) return true;
    if (!v->IsNumber() || !std::isfinite(v->AsDouble())) {
        error = "\"" + std::string(name) + "\" is not a finite number";
        return false;
    }
    out = static_cast<float>(v->AsDouble());
    return true;
}

bool OptionalInt(const json::Tree& object, std::string_view name, int& out, std::string& error) {
    const json::Tree* v = object.Find(name);
    if (!v || v->IsNull()) return true;
    // JSON has one number kind, so wholeness is tested on the double: 3.0 gives 3, while 3.5 and
    // 2147483648 are refused. The range test must come before the cast, since converting an
    // out-of-range double to int is undefined.
    const double d = v->AsDouble(0.5);
    if (!v->IsNumber() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
        error = "\"" + std::string(name) + "\" is not an integer";
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

bool OptionalBool(const json::Tree& object, std::string_view name, bool& out, std::string& error) {
    const json::Tree* v = object.Find(name);
    if (!v || v->IsNull()) return true;
    if (!v->IsBool()) {
        error = "\"" + std::string(name) + "\" is not true or false";
        return false;
    }
    out = v->AsBool();
    return true;
}

bool OptionalString(const json::Tree& object, std::string_view name, std::string& out, std::string& error) {
    const json::Tree* v = object.Find(name);
    if (!v || v->IsNull()) return true;
    if (!v->IsString()) {
        error = "\"" + std::string(name) + "\" is not a string";
        return false;
    }
    out = v->AsString();
    return true;
}

bool OptionalArray(const json::Tree& object, std::string_view name, const json::Tree*& out, std::string& error) {
    // Unlike the other optional readers this one clears out first, so no earlier pointer survives
    // an absent member or an error.
    out = nullptr;
    const json::Tree* v = object.Find(name);
    if (!v || v->IsNull()) return true;
    if (!v->IsArray()) {
        error = "\"" + std::string(name) + "\" is not an array";
        return false;
    }
    // Points into the parsed tree without copying, so the tree must outlive its use.
    out = v;
    return true;
}

}  // namespace engine::assetjson
