#pragma once
// The base of the post-processing effects (PPBloom, PPBokeh, ...), the named parameter
// bag an effect keeps its values in, and the kinds of those parameters.
//
// An effect is a script component that a PPManager's list names. It never renders a
// full-screen pass of its own into the picture: on each compose pass the manager calls
// OnPostProcessing, and the effect switches its keyword of the shared compose material
// on or off, hands it its textures and values, and returns the colour it was given.
//
//     class PPGlow : public PEBase {
//         engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
//                                                 engine::RenderTexture* srcDepth, bool releaseSrc,
//                                                 engine::Material* composeMat,
//                                                 std::vector<engine::RenderTexture*>& rts) override;
//     };
//
// Parameters are public fields named after the compose material's properties; the
// effect lists them (matParams) and copies them to and from its VarParamData. Main
// thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector4.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Shader;
}  // namespace engine

enum class MatParamType : std::int32_t { Type_Int = 0, Type_Float = 1, Type_Color = 2, Type_Vector4 = 3 };
ZAN_ENUM(MatParamType, Type_Int, Type_Float, Type_Color, Type_Vector4)

// An effect's parameters by property name. Reads of a missing name give the kind's
// default; a read of a name that holds another kind of value (a colour read as a
// vector, a number read as a colour, ...) is logged and gives the default too. Numbers
// convert between float and int (ints round to the nearest, ties to even).
class VarParamData {
public:
    using Value = std::variant<engine::Color, engine::Vector4, float, std::int32_t>;

    std::map<std::string, Value, std::less<>> varMap;

    void SetColor(std::string_view propertyName, engine::Color color);
    void SetVector(std::string_view propertyName, engine::Vector4 vector);
    void SetFloat(std::string_view propertyName, float value);
    void SetInt(std::string_view propertyName, std::int32_t value);

    // Opaque black when missing.
    engine::Color GetColor(std::string_view propertyName) const;
    // Zero when missing.
    engine::Vector4 GetVector(std::string_view propertyName) const;
    float GetFloat(std::string_view propertyName) const;
    std::int32_t GetInt(std::string_view propertyName) const;

private:
    void Put(std::string_view propertyName, Value value);
};

// The parameter names of an effect with their kinds, in the effect's order.
using MatParamList = std::vector<std::pair<std::string, MatParamType>>;

class PEBase : public engine::ScriptComponent {
public:
    PEBase();

    bool supportHDRTextures = true;
    bool supportDX11 = false;
    bool isSupported = true;
    MatParamList _matParams;
    // Shared with the effects cloned from this one.
    std::shared_ptr<VarParamData> varData;

    // The effect's parameters with their kinds (rebuilt on each call).
    virtual const MatParamList& matParams();
    // Copies every listed parameter from varData into the effect's fields.
    virtual void LoadParams() {}
    // Stores every listed parameter's value in varData.
    virtual void SetVarData() {}
    // Prepares the effect; called once at creation.
    virtual void Init() {}
    virtual bool IsManaged() { return false; }
    // One compose pass: returns the colour the next effect works on. Textures the
    // compose material samples go into `rts`; the manager gives them back to the pool
    // at its next compose pass.
    virtual engine::RenderTexture* OnPostProcessing(engine::Camera* cam, engine::RenderTexture* srcClr,
                                                    engine::RenderTexture* srcDepth, bool releaseSrc,
                                                    engine::Material* composeMat,
                                                    std::vector<engine::RenderTexture*>& rts);

    // No shader, or an unsupported one: the effect switches itself off and the answer is
    // null. `m2Create` when it already uses the shader; otherwise a new transient
    // material of the shader.
    engine::Material* CheckShaderAndCreateMaterial(engine::Shader* s, engine::Material* m2Create);
    // Reads the device's answers into the support flags; false (the effect switched
    // off) without image effects, or without depth textures when `needDepth`.
    bool CheckSupport(bool needDepth);
    bool CheckSupport() { return CheckSupport(false); }
    // As above, and fails without half-float textures when `needHdr`.
    bool CheckSupport(bool needDepth, bool needHdr);
    // Whether the shader is supported; an unsupported (or missing) shader switches the
    // effect off.
    bool CheckShader(engine::Shader* s);
    // As CheckShaderAndCreateMaterial, without switching the effect off.
    engine::Material* CreateMaterial(engine::Shader* s, engine::Material* m2Create);
    bool Dx11Support() const { return supportDX11; }
    // `cloneOne` shares this effect's parameter bag and loads its values.
    void Clone(PEBase* cloneOne);
    // Draws one-pixel quads along the four edges of `dest` with every pass of `material`.
    static void DrawBorder(engine::RenderTexture* dest, engine::Material* material);

protected:
    void Awake() override;
    void NotSupported();
};
ZAN_COMPONENT(PEBase, engine::ScriptComponent)
