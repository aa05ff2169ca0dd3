/*
 * Provides a typed parameter store for post-processing effects and the checks that turn an effect
 * off where the device cannot run it. VarParamData keeps one value per name and treats a missing
 * name silently, but logs a value of the wrong kind. In PEBase, failed device checks go through
 * NotSupported, and Clone lets two effects work from one store.
 */
#include "presentation/postprocess/PEBase.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"

namespace {

// The cases follow the order of the alternatives in VarParamData::Value, so a reordered variant
// needs the same change here.
const char* KindName(const VarParamData::Value& v) {
    switch (v.index()) {
        case 0: return "colour";
        case 1: return "vector";
        case 2: return "float";
        default: return "int";
    }
}

void LogWrongKind(std::string_view name, const VarParamData::Value& held, const char* asked) {
    engine::Log::Error("VarParamData: \"{0}\" holds a {1}, read as a {2}", name, KindName(held), asked);
}

}  // namespace

// ---- VarParamData -------------------------------------------------------------------

void VarParamData::Put(std::string_view propertyName, Value value) {
    // The map's transparent comparison lets find take the string_view, so a std::string is built
    // only for a new name. Assigning replaces the kind along with the value: SetInt on a name that
    // held a colour leaves an int.
    auto it = varMap.find(propertyName);
    if (it != varMap.end()) {
        it->second = value;
    } else {
        varMap.emplace(std::string(propertyName), value);
    }
}

void VarParamData::SetColor(std::string_view propertyName, engine::Color color) { Put(propertyName, color); }
void VarParamData::SetVector(std::string_view propertyName, engine::Vector4 vector) { Put(propertyName, vector); }
void VarParamData::SetFloat(std::string_view propertyName, float value) { Put(propertyName, value); }
void VarParamData::SetInt(std::string_view propertyName, std::int32_t value) { Put(propertyName, value); }

engine::Color VarParamData::GetColor(std::string_view propertyName) const {
    const engine::Color fallback{0.0f, 0.0f, 0.0f, 1.0f};
    auto it = varMap.find(propertyName);
    if (it == varMap.end()) return fallback;
    if (const auto* c = std::get_if<engine::Color>(&it->second)) return *c;
    LogWrongKind(propertyName, it->second, "colour");
    return fallback;
}

engine::Vector4 VarParamData::GetVector(std::string_view propertyName) const {
    auto it = varMap.find(propertyName);
    if (it == varMap.end()) return {};
    if (const auto* v = std::get_if<engine::Vector4>(&it->second)) return *v;
    LogWrongKind(propertyName, it->second, "vector");
    return {};
}

float VarParamData::GetFloat(std::string_view propertyName) const {
    auto it = varMap.find(propertyName);
    if (it == varMap.end()) return 0.0f;
    if (const auto* f = std::get_if<float>(&it->second)) return *f;
    // Large ints lose precision here: 16777217 comes back as 16777216, because a float has 24
    // significant bits.
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) return static_cast<float>(*i);
    LogWrongKind(propertyName, it->second, "float");
    return 0.0f;
}

std::int32_t VarParamData::GetInt(std::string_view propertyName) const {
    auto it = varMap.find(propertyName);
    if (it == varMap.end()) return 0;
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
    // Ties go to the even number, so 2.5 reads as 2 and 3.5 as 4.
    if (const auto* f = std::get_if<float>(&it->second)) return engine::Mathf::RoundToInt(*f);
    LogWrongKind(propertyName, it->second, "int");
    return 0;
}

// ---- PEBase -------------------------------------------------------------------------

PEBase::PEBase() : varData(std::make_shared<VarParamData>()) {}

void PEBase::Awake() { Init(); }

const MatParamList& PEBase::matParams() {
    _matParams.clear();
    return _matParams;
}

engine::RenderTexture* PEBase::OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                engine::RenderTexture* srcDepth, bool releaseSrc,
                                                engine::Material* composeMat,
                                                std::vector<engine::RenderTexture*>& rts) {
    (void)cam;
    (void)srcDepth;
    (void)releaseSrc;
    (void)composeMat;
    (void)rts;
    return srcClr;
}

// CheckSupport sets isSupported back to true when it starts, but does not enable the component
// again.
void PEBase::NotSupported() {
    SetEnabled(false);
    isSupported = false;
}

namespace {

bool UsesShader(const engine::Material* material, const engine::Shader* shader) {
    // Compared by name, so distinct shader objects with the same name count as the same shader.
    return material != nullptr && shader != nullptr && material->ShaderName() == shader->Name();
}

}  // namespace

// A missing shader disables the component but leaves isSupported as it was, while an unsupported
// one clears it through NotSupported. When a new material is made, m2Create is neither changed nor
// destroyed here.
engine::Material* PEBase::CheckShaderAndCreateMaterial(engine::Shader* s, engine::Material* m2Create) {
    if (s == nullptr) {
        SetEnabled(false);
        return nullptr;
    }
    if (s->IsSupported() && UsesShader(m2Create, s)) return m2Create;
    if (!s->IsSupported()) {
        NotSupported();
        return nullptr;
    }
    return engine::RuntimeMaterial::New(s);
}

engine::Material* PEBase::CreateMaterial(engine::Shader* s, engine::Material* m2Create) {
    if (s == nullptr) return nullptr;
    if (UsesShader(m2Create, s) && s->IsSupported()) return m2Create;
    if (!s->IsSupported()) return nullptr;
    return engine::RuntimeMaterial::New(s);
}

bool PEBase::CheckSupport(bool needDepth) {
    isSupported = true;
    // Both feature flags are filled before the first early return, so they describe the device
    // even when the check fails.
    supportHDRTextures = engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::ARGBHalf);
    supportDX11 = engine::Graphics::ShaderLevel() >= 50 && engine::Graphics::SupportsComputeShaders();
    if (!engine::Graphics::SupportsImageEffects()) {
        NotSupported();
        return false;
    }
    if (needDepth && !engine::Graphics::SupportsRenderTextureFormat(engine::RenderTextureFormat::Depth)) {
        NotSupported();
        return false;
    }
    return true;
}

bool PEBase::CheckSupport(bool needDepth, bool needHdr) {
    // Has to come first: it fills supportHDRTextures, which starts out true and would otherwise
    // let needHdr pass unchecked.
    if (!CheckSupport(needDepth)) return false;
    if (needHdr && !supportHDRTextures) {
        NotSupported();
        return false;
    }
    return true;
}

bool PEBase::CheckShader(engine::Shader* s) {
    if (s == nullptr || !s->IsSupported()) {
        NotSupported();
        return false;
    }
    return true;
}

void PEBase::Clone(PEBase* cloneOne) {
    if (cloneOne == nullptr) return;
    // The bag is shared, not copied, so a value that either effect stores later is visible to
    // both. The clone receives what varData holds, which leaves out field values not yet stored
    // there.
    cloneOne->varData = varData;
    cloneOne->LoadParams();
}

void PEBase::DrawBorder(engine::RenderTexture* dest, engine::Material* material) {
    if (dest == nullptr || material == nullptr) return;
    // dest is still the active render target when this returns.
    engine::RenderTexture::SetActive(dest);
    // LoadOrtho's coordinates run from 0 to 1 across the target, so on a 200 by 100 texture one
    // pixel is 0.005 wide and 0.01 high.
    const float w = 1.0f / static_cast<float>(dest->Width());
    const float h = 1.0f / static_cast<float>(dest->Height());
    const int passes = engine::shading::PassCount(*material);
    constexpr float z = 0.1f;
    auto quad = [](float x1, float y1, float x2, float y2) {
        engine::GL::Vertex3(x1, y1, z);
        engine::GL::Vertex3(x2, y1, z);
        engine::GL::Vertex3(x2, y2, z);
        engine::GL::Vertex3(x1, y2, z);
    };
    for (int pass = 0; pass < passes; ++pass) {
        engine::GL::PushMatrix();
        engine::GL::LoadOrtho();
        engine::GL::SetPass(material, pass);
        engine::GL::Begin(engine::GL::Quads);
        // The side quads span the full height and the other two the full width, so each corner is
        // drawn twice per pass, which matters for a material that blends.
        quad(0.0f, 0.0f, w, 1.0f);         // left
        quad(1.0f - w, 0.0f, 1.0f, 1.0f);  // right
        quad(0.0f, 0.0f, 1.0f, h);         // bottom
        quad(0.0f, 1.0f - h, 1.0f, 1.0f);  // top
        engine::GL::End();
        engine::GL::PopMatrix();
    }
}
