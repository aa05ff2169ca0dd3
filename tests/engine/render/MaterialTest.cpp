/*
 * Exercises materials and blits against the engine's recorder rather than a real picture. The
 * fixture registers a JSON shader, and the tests put shared materials on the stack, hang them on
 * renderers and take runtime copies from the renderer getters, from CopyOf or from New. Changes go
 * to one side and both are read back to show what is shared. The blit tests then call Graphics and
 * read the entries that RenderRecorder gathered, which also show how a missing target or a bad
 * pass was resolved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"

namespace {

using engine::Color;
using engine::Handle;
using engine::Material;
using engine::RuntimeMaterial;
using engine::Shader;

// The tests depend on details here: _RimColor has no default, _Tiling gives two numbers of four,
// and the two passes make 1 the last valid pass index and 2 the first invalid one.
constexpr const char* kMonsterShader = R"([
  { "name": "Custom/Monster",
    "properties": { "_Color": {"type": "color", "default": [1, 0.5, 0.25, 1]},
                    "_RimColor": {"type": "color"},
                    "_Cutoff": {"type": "range", "default": 0.5},
                    "_Stencil": {"type": "int", "default": 3},
                    "_Tiling": {"type": "vector", "default": [2, 2]},
                    "_MainTex": {"type": "texture", "default": "white"} },
    "passes": [ {"name": "Base"}, {"name": "Outline", "tags": {"LightMode": "Always"}} ],
    "tags": { "RenderType": "Opaque" } }
])";

class MaterialTest : public rendertest::RenderTest {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so a shader that fails to parse is
    // reported here and not as a string of wrong defaults.
    void SetUp() override {
        rendertest::RenderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Shader::RegisterJson(kMonsterShader, &error)) << error;
    }
    // Builds a new scene object per call, so two renderers can hold the same material. A null
    // material is allowed and leaves the renderer without one.
    rendertest::BoxRenderer* MakeRenderer(const std::string& name, Material* shared) {
        auto* r = engine::SceneObject::Create(name)->AddComponent<rendertest::BoxRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
};

TEST_F(MaterialTest, OwnInstancesNeverTouchTheSharedAsset) {
    Material shared("Custom/Monster");
    shared.SetColor("_Color", Color::Green());
    auto* a = MakeRenderer("A", &shared);
    auto* b = MakeRenderer("B", &shared);

    // The first call copies the asset and puts the copy in the renderer's slot. That is why
    // SharedMaterial returns the instance from then on, while Source still leads back to the
    // asset.
    RuntimeMaterial* ia = a->GetMaterial();
    ASSERT_NE(ia, nullptr);
    EXPECT_NE(static_cast<Material*>(ia), &shared);
    EXPECT_EQ(a->GetMaterial(), ia);  // made once
    EXPECT_EQ(a->SharedMaterial(), ia);
    EXPECT_TRUE(a->HasOwnInstance());
    EXPECT_TRUE(ia->IsInstance());
    EXPECT_EQ(ia->Source(), &shared);
    EXPECT_EQ(ia->GetColor("_Color"), Color::Green());  // copied

    ia->SetColor("_Color", Color::Red());
    ia->EnableKeyword("_FLASH");
    EXPECT_EQ(shared.GetColor("_Color"), Color::Green());
    EXPECT_FALSE(shared.IsKeywordEnabled("_FLASH"));
    // Renderer b has not asked for its own material yet, so its slot still points at the asset
    // itself.
    EXPECT_EQ(b->SharedMaterial(), &shared);
    EXPECT_FALSE(b->HasOwnInstance());
    // This copy is made after the first one turned red, and it still reads green without the
    // keyword, so it comes from the asset and not from the other renderer's instance.
    RuntimeMaterial* ib = b->GetMaterial();
    EXPECT_NE(ib, ia);
    EXPECT_EQ(ib->GetColor("_Color"), Color::Green());
    EXPECT_FALSE(ib->IsKeywordEnabled("_FLASH"));
}

TEST_F(MaterialTest, PropertiesExistWhenDeclaredOrSetAndUnsetOnesReadTheShaderDefault) {
    Material shared("Custom/Monster");
    // The shader does not declare _Extra, so it exists just because it was set, and the copy has
    // to carry it over.
    shared.SetColor("_Extra", Color::Blue());
    RuntimeMaterial* m = MakeRenderer("R", &shared)->GetMaterial();

    struct Case {
        const char* name;
        bool has;
    };
    for (const Case& c : std::vector<Case>{{"_Color", true}, {"_RimColor", true}, {"_Cutoff", true},
                                           {"_Extra", true}, {"_MainTex", true}, {"_Missing", false}}) {
        EXPECT_EQ(m->HasProperty(c.name), c.has) << c.name;
        EXPECT_EQ(engine::shading::HasProperty(shared, c.name), c.has) << c.name << " on the asset";
    }
    EXPECT_EQ(m->GetColor("_Color"), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(m->GetColor("_RimColor"), Color::Black());  // declared without a default
    // An unknown colour reads black, the same as _RimColor above, so a caller needs HasProperty to
    // tell a missing property from an unset one.
    EXPECT_EQ(m->GetColor("_Missing"), Color::Black());
    EXPECT_EQ(m->GetColor("_Extra"), Color::Blue());
    EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(m->GetInt("_Stencil"), 3);
    // The default [2, 2] fills x and y, and the components it leaves out read as 0.
    EXPECT_EQ(m->GetVector("_Tiling"), (engine::Vector4{2, 2, 0, 0}));
    // The texture default "white" makes the property exist but supplies no texture object, so the
    // getter returns null.
    EXPECT_EQ(m->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m->PassCount(), 2);

    // Record, tint, restore.
    const Color original = m->GetColor("_Color");
    m->SetColor("_Color", Color::Red());
    EXPECT_EQ(m->GetColor("_Color"), Color::Red());
    m->SetColor("_Color", original);
    EXPECT_EQ(m->GetColor("_Color"), original);
    m->SetFloat("_Cutoff", 0.1f);
    m->SetInt("_Stencil", 7);
    EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 0.1f);
    EXPECT_EQ(m->GetInt("_Stencil"), 7);
}

TEST_F(MaterialTest, AMaterialOfAnUnknownShaderHasOnlyWhatItSets) {
    // Building a material with an unregistered name is allowed. It has no shader to supply
    // declarations or defaults, and it still counts one pass.
    Material shared("Custom/NotRegistered");
    shared.SetFloat("_Speed", 2.0f);
    RuntimeMaterial* m = RuntimeMaterial::CopyOf(shared);
    EXPECT_EQ(m->GetShader(), nullptr);
    EXPECT_TRUE(m->HasProperty("_Speed"));
    EXPECT_FALSE(m->HasProperty("_Color"));
    EXPECT_EQ(m->PassCount(), 1);
}

TEST_F(MaterialTest, TransientMaterialsComeFromAShaderAndGoAtOnce) {
    Shader* s = Shader::Find("Custom/Monster");
    // New starts from a shader instead of a material, so there is no source asset: the result is
    // not an instance and takes the shader's name.
    RuntimeMaterial* m = RuntimeMaterial::New(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShader(), s);
    EXPECT_FALSE(m->IsInstance());
    EXPECT_EQ(m->Name(), "Custom/Monster");
    // _Color was never set on this material, so its value follows the shader: 1, 0.5, 0.25 under
    // the first one and white under Standard.
    m->SetShader(Shader::Find("Standard"));
    EXPECT_EQ(m->ShaderName(), "Standard");
    EXPECT_EQ(m->GetColor("_Color"), Color::White());
    {
        // Two null shaders give two errors, one from each call. The refused SetShader leaves the
        // material on Standard, as checked after the block.
        engine::LogCapture log;
        EXPECT_EQ(RuntimeMaterial::New(nullptr), nullptr);
        m->SetShader(nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    }
    EXPECT_EQ(m->ShaderName(), "Standard");
    // The handle can be asked whether its object still exists. The raw pointer m dangles after
    // DestroyImmediate and must not be used again.
    Handle<RuntimeMaterial> h(m);
    engine::Object::DestroyImmediate(m);
    EXPECT_FALSE(h);
}

TEST_F(MaterialTest, ARenderersInstancesGoWithIt) {
    Material shared("Standard");
    auto* r = MakeRenderer("R", &shared);
    Handle<RuntimeMaterial> first(r->GetMaterial());
    r->SetSharedMaterial(&shared);  // drops the slot's instance, which stays alive
    EXPECT_FALSE(r->HasOwnInstance());
    EXPECT_EQ(r->SharedMaterial(), &shared);
    EXPECT_TRUE(first);
    Handle<RuntimeMaterial> second(r->GetMaterial());
    // The first instance is still alive here, so its address cannot have been reused and the
    // comparison proves that a second copy was made.
    EXPECT_NE(first.Get(), second.Get());
    // Destroying the object takes both instances with it, including the one that had already left
    // the slot. The shared asset belongs to the test and survives.
    engine::Object::DestroyImmediate(r->Owner());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(shared.IsAlive());
}

TEST_F(MaterialTest, SeveralSlotsEachGetTheirOwnInstance) {
    Material a("Standard"), b("Custom/Monster");
    auto* r = MakeRenderer("R", nullptr);
    // The empty middle slot keeps its place in the results, so index 2 still means the same
    // material before and after the copies are made.
    r->SetSharedMaterials({&a, nullptr, &b});
    std::vector<RuntimeMaterial*> own = r->GetMaterials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0]->Source(), &a);
    EXPECT_EQ(own[1], nullptr);
    EXPECT_EQ(own[2]->Source(), &b);
    EXPECT_EQ(r->SharedMaterials()[2], own[2]);
    EXPECT_EQ(r->MaterialCount(), 3);
}

TEST_F(MaterialTest, ABlitSetsTheMainTextureAndSnapshotsTheMaterial) {
    RuntimeMaterial* m = RuntimeMaterial::New(Shader::Find("Custom/Monster"));
    engine::RenderTexture* src = engine::RenderTexture::New(64, 64);
    src->SetName("src");
    engine::RenderTexture* dst = engine::RenderTexture::GetTemporary(32, 32);
    m->EnableKeyword("_ENABLE_BLOOM");
    m->SetFloat("_Cutoff", 0.75f);
    // Pass 1 is "Outline". The blit writes src into the material's _MainTex as a lasting side
    // effect, visible on the next line.
    engine::Graphics::Blit(src, dst, m, 1);
    EXPECT_EQ(m->GetTexture("_MainTex"), src);

    // Undoing the keyword and the cutoff after the blit shows that the record holds its own
    // snapshot: it must still report 0.75 and the keyword, not 0.
    m->DisableKeyword("_ENABLE_BLOOM");
    m->SetFloat("_Cutoff", 0.0f);
    // This refers to the recorder's live list, so the later blits in this test appear in it
    // without fetching it again.
    const auto& blits = engine::RenderRecorder::Current().Blits();
    ASSERT_EQ(blits.size(), 1u);
    const engine::BlitRecord& b = blits.back();
    EXPECT_TRUE(b.source.Is(src));
    EXPECT_TRUE(b.target.Is(dst));
    EXPECT_EQ(b.pass, 1);
    EXPECT_TRUE(b.material.present);
    EXPECT_EQ(b.material.shader, "Custom/Monster");
    EXPECT_TRUE(b.material.HasKeyword("_ENABLE_BLOOM"));
    ASSERT_NE(b.material.Find("_Cutoff"), nullptr);
    EXPECT_FLOAT_EQ(b.material.Find("_Cutoff")->values.x, 0.75f);
    ASSERT_NE(b.material.Find("_MainTex"), nullptr);
    EXPECT_EQ(b.material.Find("_MainTex")->textureName, "src");
    EXPECT_EQ(dst->RenderedCount(), 1);

    // A plain copy to the screen, and a pass the shader lacks.
    engine::Graphics::Blit(src, static_cast<engine::RenderTexture*>(nullptr));
    // Without a material the record marks none as present, yet it still names the built-in copy
    // shader.
    EXPECT_FALSE(blits.back().material.present);
    EXPECT_EQ(blits.back().material.shader, Shader::kBlitCopy);
    EXPECT_TRUE(blits.back().target.screen);
    {
        engine::LogCapture log;
        // The shader has passes 0 and 1, so pass 2 is refused with an error and adds no record.
        // The count below stays at 2.
        engine::Graphics::Blit(src, dst, m, 2);
        EXPECT_TRUE(log.Contains("no pass 2", engine::LogLevel::Error));
    }
    EXPECT_EQ(blits.size(), 2u);
}

TEST_F(MaterialTest, ABlitWithoutDestinationGoesToTheRenderingCamerasTarget) {
    auto* cam = engine::SceneObject::Create("Cam")->AddComponent<engine::Camera>();
    engine::RenderTexture* camTarget = engine::RenderTexture::New(100, 100);
    cam->SetTargetTexture(camTarget);
    engine::RenderTexture* src = engine::RenderTexture::New(100, 100);
    RuntimeMaterial* m = RuntimeMaterial::New(Shader::Find("Standard"));
    // The destination is left out, so it is chosen when the call runs: the camera's target inside
    // this callback, the screen once the frame is over.
    cam->AddPostRenderCallback([&](engine::Camera&) { engine::Graphics::Blit(src, m); });
    Step();
    engine::Graphics::Blit(src, m);  // outside any render: the screen
    const auto& blits = engine::RenderRecorder::Current().Blits();
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_TRUE(blits[0].target.Is(camTarget));
    EXPECT_EQ(blits[0].camera.Get(), cam);
    EXPECT_TRUE(blits[1].target.screen);
}

TEST_F(MaterialTest, CopyTextureNeedsEqualSizes) {
    engine::RenderTexture* a = engine::RenderTexture::New(10, 10);
    engine::RenderTexture* b = engine::RenderTexture::New(10, 10);
    engine::RenderTexture* c = engine::RenderTexture::New(20, 10);
    // A copy between equal sizes is recorded in the same list as blits. The 10 by 10 to 20 by 10
    // copy below only logs an error, which leaves one record.
    engine::Graphics::CopyTexture(a, b);
    {
        engine::LogCapture log;
        engine::Graphics::CopyTexture(a, c);
        EXPECT_TRUE(log.Contains("sizes differ", engine::LogLevel::Error));
    }
    ASSERT_EQ(engine::RenderRecorder::Current().Blits().size(), 1u);
    EXPECT_TRUE(engine::RenderRecorder::Current().Blits()[0].target.Is(b));
}

}  // namespace
