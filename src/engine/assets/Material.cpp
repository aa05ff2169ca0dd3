/*
 * Holds a shader name, a set of keywords and a map of named properties, and fills them from JSON.
 * The setters reach their entry through Slot; all numeric kinds share one Vector4, and the getters
 * read it without looking at the stored kind. LoadFile uses the same setters on a new Material and
 * hands it over only after every section has been read.
 */
#include "engine/assets/Material.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetTypesJson.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace engine {

Material::Material(std::string shaderName) : Asset(std::string(), std::string()), shader_(std::move(shaderName)) {}

Material::Material(std::string path, std::string shaderName) : Asset(std::move(path)), shader_(std::move(shaderName)) {}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::EnableKeyword(std::string_view keyword) {
    // Empty and repeated keywords are ignored, so the list keeps the order in which keywords were
    // first enabled.
    if (!keyword.empty() && !IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::HasProperty(std::string_view name) const { return properties_.find(name) != properties_.end(); }

// A missing name gives a default Color. The kind is not checked: after SetFloat with 2, the same
// name reads here as (2, 0, 0, 0).
Color Material::GetColor(std::string_view name) const {
    auto it = properties_.find(name);
    if (it == properties_.end()) return {};
    const Vector4& v = it->second.values;
    return {v.x, v.y, v.z, v.w};
}

float Material::GetFloat(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? 0.0f : it->second.values.x;
}

int Material::GetInt(std::string_view name) const {
    auto it = properties_.find(name);
    if (it == properties_.end()) return 0;
    const float v = it->second.values.x;
    // Rounds to the nearest whole number, halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    // Infinity and NaN give 0, as they have no integer value.
    return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
}

Vector4 Material::GetVector(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? Vector4{} : it->second.values;
}

Texture* Material::GetTexture(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : it->second.texture.Get();
}

// Finds the entry or makes one, then sets its kind. The caller fills in only its own part, so
// SetTexture on a name that held a colour changes the kind but leaves the old numbers in place.
Material::Property& Material::Slot(std::string_view name, Property::Kind kind) {
    auto it = properties_.find(name);
    if (it == properties_.end()) it = properties_.emplace(std::string(name), Property{}).first;
    it->second.kind = kind;
    return it->second;
}

void Material::SetColor(std::string_view name, Color value) {
    Slot(name, Property::Kind::Color).values = {value.r, value.g, value.b, value.a};
}
void Material::SetFloat(std::string_view name, float value) {
    Slot(name, Property::Kind::Float).values = {value, 0, 0, 0};
}
void Material::SetInt(std::string_view name, int value) {
    Slot(name, Property::Kind::Int).values = {static_cast<float>(value), 0, 0, 0};
}
void Material::SetVector(std::string_view name, Vector4 value) { Slot(name, Property::Kind::Vector).values = value; }
void Material::SetTexture(std::string_view name, Texture* texture) {
    Slot(name, Property::Kind::Texture).texture = texture;
}

// Takes over the shader and keywords as well as the properties, while this material's path and
// name stay. The map is replaced, not merged: a property that only this material had is gone
// afterwards.
void Material::CopyPropertiesFrom(const Material& other) {
    shader_ = other.shader_;
    keywords_ = other.keywords_;
    properties_ = other.properties_;
}

bool Material::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    std::string shader = "Standard";
    if (!assetjson::OptionalString(doc, "shader", shader, error)) return false;
    auto m = std::make_unique<Material>(source.path, shader);

    const json::Tree* keywords = nullptr;
    if (!assetjson::OptionalArray(doc, "keywords", keywords, error)) return false;
    if (keywords) {
        for (const json::Tree& k : keywords->GetElements()) {
            if (!k.IsString()) {
                error = "\"keywords\" holds a value that is not a string";
                return false;
            }
            m->EnableKeyword(k.AsString());
        }
    }
    // Reads one named group of properties. A group that is absent or null counts as read. On
    // failure `read` leaves a short reason in `error`, and the group and key are put in front, as
    // in "floats.gloss: not a number".
    auto section = [&](std::string_view name, auto&& read) {
        const json::Tree* s = doc.Find(name);
        if (!s || s->IsNull()) return true;
        if (!s->IsObject()) {
            error = "\"" + std::string(name) + "\" is not an object";
            return false;
        }
        for (const auto& [key, value] : s->GetMembers()) {
            if (!read(key, value)) {
                error = std::string(name) + "." + key + ": " + error;
                return false;
            }
        }
        return true;
    };
    // The && chain stops at the first group that fails, so `error` describes that one. The order
    // also matters for a key found in two groups, as they share one slot: a key in both "floats"
    // and "vectors" ends as a vector.
    const bool ok =
        section("colors",
                [&](const std::string& key, const json::Tree& v) {
                    Color c;
                    if (!assetjson::ReadColor(v, c, error, "colour")) return false;
                    m->SetColor(key, c);
                    return true;
                }) &&
        section("floats",
                [&](const std::string& key, const json::Tree& v) {
                    if (!v.IsNumber()) {
                        error = "not a number";
                        return false;
                    }
                    m->SetFloat(key, static_cast<float>(v.AsDouble()));
                    return true;
                }) &&
        section("ints",
                [&](const std::string& key, const json::Tree& v) {
                    // The fallback 0.5 is not whole, so a value that is not a number fails this
                    // test as well. 3.0 is accepted and 3.5 refused; the size limit keeps the cast
                    // below within int, and refuses -2147483648 too.
                    const double d = v.AsDouble(0.5);
                    if (!v.IsNumber() || d != std::floor(d) || std::fabs(d) > 2147483647.0) {
                        error = "not an integer";
                        return false;
                    }
                    m->SetInt(key, static_cast<int>(d));
                    return true;
                }) &&
        section("vectors",
                [&](const std::string& key, const json::Tree& v) {
                    Vector4 vec;
                    if (!assetjson::ReadVector4(v, vec, error, "vector")) return false;
                    m->SetVector(key, vec);
                    return true;
                }) &&
        section("textures", [&](const std::string& key, const json::Tree& v) {
            if (v.IsNull()) {
                // An explicit null still creates the property, so HasProperty is true while
                // GetTexture returns null.
                m->SetTexture(key, nullptr);
                return true;
            }
            if (!v.IsString()) {
                error = "not an asset path or null";
                return false;
            }
            Asset* a = AssetDatabase::Current().ResolveReference(v.AsString(), {}, AssetTypes::Of<Texture2D>());
            if (!a) Log::Warning("Material '{0}': texture {1} '{2}' does not resolve", source.path, key, v.AsString());
            // A path that does not resolve is only a warning: the cast of null stays null, the
            // property is stored without a texture, and loading goes on.
            m->SetTexture(key, dynamic_cast<Texture*>(a));
            return true;
        });
    // On failure the half-filled material is destroyed with `m`, and `out` is left untouched.
    if (!ok) return false;
    out.main = std::move(m);
    return true;
}

}  // namespace engine
