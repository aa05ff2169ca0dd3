#pragma once
// Shaders by name. Nothing is compiled; a shader is a declaration: its name, its
// typed properties with their defaults, its passes and its tags. Materials ask
// their shader which properties exist and what an unset one reads.
//
// The registry belongs to the current engine. It starts with the engine's own
// shaders ("Standard", the material default, and "Hidden/BlitCopy", used by plain
// copies) and takes more by Register or from a JSON list of definitions:
//
//     [ { "name": "PP/Compose",
//         "properties": { "_MainTex": {"type": "texture", "default": "white"},
//                         "_Threshold": {"type": "float", "default": 0.8},
//                         "_Color": {"type": "color", "default": [1, 1, 1, 1]} },
//         "passes": [ { "name": "Compose", "tags": {"LightMode": "Always"} } ],
//         "tags": { "RenderType": "Opaque", "ProjectShadow": "Caster" },
//         "supported": true } ]
//
// Every member but "name" is optional; a shader without passes has one unnamed pass.
// Property types: color, float, range (a float), int, vector, texture.
//
// Support comes from the device settings of the installed DeviceServices, read each
// time it is asked: a shader is unsupported when its definition says so, or when its
// name is listed (comma-separated, exact names) in the setting
//     render.unsupportedShaders   []

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Vector4.h"

namespace engine {

struct ShaderProperty {
    enum class Kind { Color, Float, Range, Int, Vector, Texture };
    std::string name;
    Kind kind = Kind::Float;
    // Colours as r, g, b, a; floats and ints in x.
    Vector4 defaultValue;
    // Texture properties: the name of the default texture ("white", "black", "bump", ...).
    std::string defaultTexture;
};
const char* ShaderPropertyKindName(ShaderProperty::Kind kind);

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string, std::less<>> tags;
};

struct ShaderDefinition {
    std::string name;
    std::vector<ShaderProperty> properties;
    std::vector<ShaderPass> passes;
    std::map<std::string, std::string, std::less<>> tags;
    bool supported = true;
};

class Shader final : public Object {
public:
    // The registered shader of that name (exact), or null.
    static Shader* Find(std::string_view name);
    // Adds a shader, or replaces the declaration of one of that name (materials
    // using it see the new declaration). Null (logged) for an empty name.
    static Shader* Register(ShaderDefinition definition);
    // Registers every definition of a JSON list (see above). Bad entries are logged
    // and skipped; false (and `error`) when the text is not a JSON array.
    static bool RegisterJson(std::string_view json, std::string* error = nullptr);
    // Every registered shader, by name.
    static std::vector<Shader*> All();

    // Names of the engine's own shaders.
    static constexpr const char* kStandard = "Standard";
    static constexpr const char* kBlitCopy = "Hidden/BlitCopy";

    ~Shader() override;

    // Supported on this device (see above).
    bool IsSupported() const;

    const std::vector<ShaderProperty>& Properties() const { return definition_.properties; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }

    int PassCount() const { return static_cast<int>(definition_.passes.size()); }
    const std::vector<ShaderPass>& Passes() const { return definition_.passes; }
    // Index of the pass of that name, -1 when none.
    int FindPass(std::string_view name) const;

    // The shader's tag value, "" when it has no such tag.
    std::string GetTag(std::string_view tag) const;
    bool HasTag(std::string_view tag) const { return definition_.tags.count(tag) != 0; }
    const std::map<std::string, std::string, std::less<>>& Tags() const { return definition_.tags; }

    const ShaderDefinition& Definition() const { return definition_; }

protected:
    // Shaders live as long as their engine's registry.
    bool CanDestroy() const override { return false; }

private:
    friend class RenderState;
    explicit Shader(ShaderDefinition definition);
    void Redefine(ShaderDefinition definition);

    ShaderDefinition definition_;
};

}  // namespace engine
