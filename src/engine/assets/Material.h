#pragma once
// Materials (".mat", JSON): a shader by name, keywords and named properties.
//
//     { "shader": "Custom/Road",
//       "keywords": ["_FOG_ON"],
//       "colors":   { "_MainColor": [1, 1, 1, 1] },
//       "floats":   { "_Glossiness": 0.5 },
//       "ints":     { "_StencilRef": 1 },
//       "vectors":  { "_Tiling": [1, 1, 0, 0] },
//       "textures": { "_MainTex": "Assets/BundleResources/Images/road.png", "_ShadowTex": null } }
//
// Every member is optional ("shader" defaults to "Standard"). Texture values are asset
// paths resolved when the material loads (any open bundle, or the built-in folder); null
// or an unresolved path leaves the property present without a texture. Property names
// are exact. Loaded materials are shared; per-renderer copies are made by the renderer
// (CopyPropertiesFrom).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector4.h"

namespace engine {

class Texture;

class Material : public Asset {
public:
    struct Property {
        enum class Kind { Color, Float, Int, Vector, Texture };
        Kind kind = Kind::Float;
        Vector4 values;  // colour as r, g, b, a; a float or int in x
        Handle<Texture> texture;
    };

    // A material made at run time (no file).
    explicit Material(std::string shaderName);
    Material(std::string path, std::string shaderName);

    std::string_view TypeName() const override { return "Material"; }

    const std::string& ShaderName() const { return shader_; }
    void SetShaderName(std::string shader) { shader_ = std::move(shader); }

    const std::vector<std::string>& ShaderKeywords() const { return keywords_; }
    bool IsKeywordEnabled(std::string_view keyword) const;
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);

    bool HasProperty(std::string_view name) const;
    const std::map<std::string, Property, std::less<>>& Properties() const { return properties_; }

    // Getters give zero (none for textures) when the property is missing.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetVector(std::string_view name, Vector4 value);
    void SetTexture(std::string_view name, Texture* texture);

    // Shader, keywords and properties of another material.
    void CopyPropertiesFrom(const Material& other);

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    Property& Slot(std::string_view name, Property::Kind kind);

    std::string shader_;
    std::vector<std::string> keywords_;
    std::map<std::string, Property, std::less<>> properties_;
};

}  // namespace engine
