/*
 * Resolves material properties against both the material and its shader, and builds materials at
 * run time. The shading reads try the value set on the material first, then the default declared
 * by the shader, then a fixed fallback. The shader is looked up by name on each such lookup, so
 * changing the name is enough to change the defaults. New and CopyOf hand the finished material to
 * the render state, which owns it from then on; callers get a plain pointer.
 */
#include "engine/render/RuntimeMaterial.h"

#include <cmath>
#include <memory>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"

namespace engine {

namespace shading {

namespace {

// Returns a pointer into the material's own property map, so use it at once and do not keep it
// across changes to the material.
const Material::Property* SetProperty(const Material& m, std::string_view name) {
    auto it = m.Properties().find(name);
    return it == m.Properties().end() ? nullptr : &it->second;
}

const ShaderProperty* Declared(const Material& m, std::string_view name) {
    Shader* s = ShaderOf(m);
    return s ? s->FindProperty(name) : nullptr;
}

}  // namespace

Shader* ShaderOf(const Material& material) {
    RenderState* state = RenderState::Find();
    if (!state) state = &RenderState::Get();
    return state->FindShader(material.ShaderName());
}

bool HasProperty(const Material& material, std::string_view name) {
    return SetProperty(material, name) != nullptr || Declared(material, name) != nullptr;
}

Color GetColor(const Material& material, std::string_view name) {
    if (const auto* p = SetProperty(material, name)) return Color(p->values);
    if (const auto* d = Declared(material, name)) return Color(d->defaultValue);
    return Color::Black();
}

float GetFloat(const Material& material, std::string_view name) {
    if (const auto* p = SetProperty(material, name)) return p->values.x;
    if (const auto* d = Declared(material, name)) return d->defaultValue.x;
    return 0.0f;
}

int GetInt(const Material& material, std::string_view name) {
    // A set value goes through the material's own conversion; the rounding below applies to shader
    // defaults.
    if (SetProperty(material, name)) return material.GetInt(name);
    if (const auto* d = Declared(material, name)) {
        const float v = d->defaultValue.x;
        // Rounds to nearest with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Infinity
        // and NaN have no integer result from lround and read as 0.
        return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
    }
    return 0;
}

Vector4 GetVector(const Material& material, std::string_view name) {
    if (const auto* p = SetProperty(material, name)) return p->values;
    if (const auto* d = Declared(material, name)) return d->defaultValue;
    return Vector4::Zero();
}

Texture* GetTexture(const Material& material, std::string_view name) {
    // A property set to no texture reads null, the same as an unset one, since shader defaults are
    // not consulted for textures.
    if (const auto* p = SetProperty(material, name)) return p->texture.Get();
    return nullptr;
}

int PassCount(const Material& material) {
    Shader* s = ShaderOf(material);
    return s ? s->PassCount() : 1;
}

}  // namespace shading

RuntimeMaterial::RuntimeMaterial(std::string shaderName, std::string name) : Material(std::move(shaderName)) {
    SetName(std::move(name));
}

RuntimeMaterial::~RuntimeMaterial() = default;

RuntimeMaterial* RuntimeMaterial::New(Shader* shader) {
    if (!shader || !shader->IsAlive()) {
        Log::Error("Material: no shader to make a material from");
        return nullptr;
    }
    return RenderState::Get().AdoptMaterial(
        std::unique_ptr<RuntimeMaterial>(new RuntimeMaterial(shader->Name(), shader->Name())));
}

RuntimeMaterial* RuntimeMaterial::CopyOf(const Material& source) {
    // The suffix is added on each copy: "Stone" gives "Stone (Instance)", and copying that gives
    // "Stone (Instance) (Instance)".
    auto copy = std::unique_ptr<RuntimeMaterial>(new RuntimeMaterial(source.ShaderName(), source.Name() + " (Instance)"));
    copy->CopyPropertiesFrom(source);
    // The cast is needed because the handle type is non-const; nothing is written to the source
    // here.
    copy->source_ = Handle<Material>(const_cast<Material*>(&source));
    copy->instance_ = true;
    return RenderState::Get().AdoptMaterial(std::move(copy));
}

void RuntimeMaterial::SetShader(Shader* shader) {
    if (!shader || !shader->IsAlive()) {
        Log::Error("Material '{0}': no shader to set; ignored", Name());
        return;
    }
    // Stores just the name, so property values stay and later reads take their defaults from the
    // new shader.
    SetShaderName(shader->Name());
}

void RuntimeMaterial::Remove(bool /*immediate*/) { ReleaseLiveness(); }

}  // namespace engine
