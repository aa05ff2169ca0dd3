/*
 * Gives effects their shared parameter copying and material lifetime. An effect lists its fields
 * once in Params, and the variant in each entry selects the typed code for describing the field,
 * reading it from varData or writing it back. Init finds the shader and makes the material, and
 * OnDestroy destroys it; both skip an effect whose ShaderName is null.
 */
#include "engine/render/Graphics.h"
#include "presentation/boot/CookShaders.h"
#include "presentation/postprocess/PPEffects.h"

namespace {

// Merges one lambda per pointer type into a single visitor. A type added to the PEParam variant
// must get a lambda in every visit below, or the code does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

const MatParamList& PEEffect::matParams() {
    // The list is a member returned by reference, so a repeated call rebuilds it instead of
    // appending duplicates.
    _matParams.clear();
    for (const PEParam& p : Params()) {
        const MatParamType kind = std::visit(Overload{[](float*) { return MatParamType::Type_Float; },
                                                      [](std::int32_t*) { return MatParamType::Type_Int; },
                                                      [](engine::Color*) { return MatParamType::Type_Color; },
                                                      [](engine::Vector4*) { return MatParamType::Type_Vector4; }},
                                             p.field);
        _matParams.emplace_back(p.name, kind);
    }
    return _matParams;
}

void PEEffect::LoadParams() {
    // Without stored data the fields keep their present values.
    if (!varData) return;
    const VarParamData& data = *varData;
    for (const PEParam& p : Params()) {
        std::visit(Overload{[&](float* f) { *f = data.GetFloat(p.name); },
                            [&](std::int32_t* i) { *i = data.GetInt(p.name); },
                            [&](engine::Color* c) { *c = data.GetColor(p.name); },
                            [&](engine::Vector4* v) { *v = data.GetVector(p.name); }},
                   p.field);
    }
}

void PEEffect::SetVarData() {
    if (!varData) varData = std::make_shared<VarParamData>();
    VarParamData& data = *varData;
    for (const PEParam& p : Params()) {
        std::visit(Overload{[&](float* f) { data.SetFloat(p.name, *f); },
                            [&](std::int32_t* i) { data.SetInt(p.name, *i); },
                            [&](engine::Color* c) { data.SetColor(p.name, *c); },
                            [&](engine::Vector4* v) { data.SetVector(p.name, *v); }},
                   p.field);
    }
}

void PEEffect::Init() {
    const char* name = ShaderName();
    if (name == nullptr) return;
    // A shader that is already set takes precedence over the lookup by name.
    if (!shader) shader = ZanGame::CookShaders::Find(name);
    material = CheckShaderAndCreateMaterial(shader.Get(), material.Get());
    if (!shader || !material) SetEnabled(false);
}

void PEEffect::Start() {
    if (!engine::Graphics::SupportsImageEffects()) SetEnabled(false);
}

void PEEffect::OnDestroy() {
    if (ShaderName() == nullptr) return;
    if (engine::Material* m = material.Get()) engine::Object::DestroyImmediate(m);
    material.Reset();
}
