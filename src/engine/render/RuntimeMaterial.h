#pragma once
// Materials made at run time: a renderer's own instance of a shared material, or a
// transient material made from a shader (blits, effects). They are never saved and
// can be destroyed (DestroyImmediate: at once). An instance is a copy: writing to it
// never touches the shared asset it came from.
//
// Reads consult the shader (the registry entry named by the material's shader name):
//   - a property exists when the shader declares it or the material sets it;
//   - an unset property reads the shader's default; without one (an undeclared
//     property, or a declaration with no default) colours read opaque black, floats,
//     ints and vectors zero, textures none.
// The same reads for any material (shared assets too) are the functions of
// engine::shading below; RuntimeMaterial's members use them.
//
//     engine::RuntimeMaterial* m = renderer->GetMaterial();      // own instance
//     if (m->HasProperty("_Color")) m->SetColor("_Color", engine::Color::Red());
//
//     auto* compose = engine::RuntimeMaterial::New(engine::Shader::Find("PP/Compose"));
//     compose->EnableKeyword("_ENABLE_BLOOM");

#include <string>
#include <string_view>

#include "engine/assets/Material.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector4.h"

namespace engine {

class Shader;
class Texture;

namespace shading {

// The registered shader named by the material, or null.
Shader* ShaderOf(const Material& material);
bool HasProperty(const Material& material, std::string_view name);
Color GetColor(const Material& material, std::string_view name);
float GetFloat(const Material& material, std::string_view name);
int GetInt(const Material& material, std::string_view name);
Vector4 GetVector(const Material& material, std::string_view name);
Texture* GetTexture(const Material& material, std::string_view name);
// The shader's pass count; 1 for a material whose shader is not registered.
int PassCount(const Material& material);

}  // namespace shading

class RuntimeMaterial final : public Material {
public:
    // The main texture property that blits set.
    static constexpr const char* kMainTexture = "_MainTex";

    // A transient material using `shader`; null (logged) without a shader.
    static RuntimeMaterial* New(Shader* shader);
    // A copy of `source`: shader, keywords and properties. It remembers its source.
    static RuntimeMaterial* CopyOf(const Material& source);

    ~RuntimeMaterial() override;

    std::string_view TypeName() const override { return "Material"; }

    Shader* GetShader() const { return shading::ShaderOf(*this); }
    // Null is logged and ignored. Set properties are kept.
    void SetShader(Shader* shader);

    // Shader-aware reads (these hide the asset's plain reads on purpose).
    bool HasProperty(std::string_view name) const { return shading::HasProperty(*this, name); }
    Color GetColor(std::string_view name) const { return shading::GetColor(*this, name); }
    float GetFloat(std::string_view name) const { return shading::GetFloat(*this, name); }
    int GetInt(std::string_view name) const { return shading::GetInt(*this, name); }
    Vector4 GetVector(std::string_view name) const { return shading::GetVector(*this, name); }
    Texture* GetTexture(std::string_view name) const { return shading::GetTexture(*this, name); }
    int PassCount() const { return shading::PassCount(*this); }

    Texture* MainTexture() const { return GetTexture(kMainTexture); }
    void SetMainTexture(Texture* texture) { SetTexture(kMainTexture, texture); }

    // The material this one was copied from (none for a material made from a shader,
    // or when the source is gone).
    Material* Source() const { return source_.Get(); }
    bool IsInstance() const { return instance_; }

protected:
    bool CanDestroy() const override { return true; }
    void Remove(bool immediate) override;

private:
    RuntimeMaterial(std::string shaderName, std::string name);

    Handle<Material> source_;
    bool instance_ = false;
};

}  // namespace engine
