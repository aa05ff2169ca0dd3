// The material tint: what the component records at set-up, tints and their recovery,
// and the recorded colours coming back when the entity is torn down.

#include <gtest/gtest.h>

#include <memory>

#include "entity/EntityTestSupport.h"
#include "engine/assets/Material.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/render/RuntimeMaterial.h"
#include "entity/EntityWorld.h"
#include "entity/components/MaterialComponent.h"
#include "presentation/material/MaterialUtility.h"

namespace {

using namespace ZanGame;
using engine::Color;

// Runs the tint component against real mesh renderers and materials. The tests build a model from
// scene objects, link it to an entity, and then drive the tint through the world's material
// utility. The colours are recorded when the entity is initialised, so a model's parts have to be
// in place before Monster is called. Results are read from the renderers' own material instances,
// while the shared asset serves as the control that must keep its colour.
class MaterialTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        RegisterMaterialParts();
        world = std::make_shared<EntityWorld>();
        world->Init();
        utility = world->utilitiesGather()->MaterialUtility();
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // the world is already assigned by the time this can fail.
        ASSERT_TRUE(utility);
    }
    void TearDown() override {
        // The fixture still holds the entity and the utility here; they are members and go only
        // when googletest deletes the fixture after TearDown.
        world->Shutdown();
        world.reset();
        EntityTest::TearDown();
    }
    // With tinted false the colour argument is ignored and the material carries only the float,
    // which gives a part the component has to skip.
    static engine::Material* Shared(bool tinted, Color color) {
        auto material = std::make_unique<engine::Material>("Custom/Monster");
        if (tinted) material->SetColor("_MainColor", color);
        material->SetFloat("_Glossiness", 0.5f);
        // Ownership moves to the asset database, so the returned raw pointer must not be deleted
        // by the test.
        return engine::AssetDatabase::Current().Adopt(std::move(material));
    }
    engine::MeshRenderer* Part(engine::SceneObject* parent, const char* name, engine::Material* material,
                               bool active = true) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent);
        o->SetActive(active);
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return renderer;
    }
    // A monster model with its tint component (recorded once the entity starts).
    std::shared_ptr<MaterialComponent> Monster(engine::SceneObject* model) {
        // The model is linked and the component added before Init, because recording happens at
        // the entity's start and needs both.
        entity = world->CreateEntity();
        entity->LinkSceneObject(model);
        auto component = entity->AddEntityComponent<MaterialComponent>();
        entity->Init();
        return component;
    }

    std::shared_ptr<EntityWorld> world;
    std::shared_ptr<IMaterialUtility> utility;
    std::shared_ptr<Entity> entity;
};

TEST_F(MaterialTest, RecordsTheOwnInstancesThatHaveTheColourInRendererOrder) {
    engine::SceneObject* model = engine::SceneObject::Create("Monster");
    engine::Material* skin = Shared(true, Color(0.5f, 0.4f, 0.3f, 1));
    engine::Material* eyes = Shared(false, Color());
    engine::Material* armour = Shared(true, Color(0.1f, 0.2f, 0.3f, 1));
    engine::MeshRenderer* body = Part(model, "Body", skin);
    Part(model, "Eyes", eyes);
    engine::MeshRenderer* plate = Part(model, "Plate", armour, false);  // inactive parts count too
    auto tint = Monster(model);
    ASSERT_EQ(tint->materials.size(), 2u);
    // Comparing addresses shows that the component holds the very instance the renderer draws
    // with, not an equal copy.
    EXPECT_EQ(tint->materials[0].Get(), body->GetMaterial());
    EXPECT_EQ(tint->materials[1].Get(), plate->GetMaterial());
    EXPECT_NE(tint->materials[0].Get(), skin);
    EXPECT_EQ(tint->defaultColor, (std::vector<Color>{Color(0.5f, 0.4f, 0.3f, 1), Color(0.1f, 0.2f, 0.3f, 1)}));
    EXPECT_EQ(tint->targetColor, Color::White());
    EXPECT_EQ(tint->colorName, "_MainColor");

    utility->ChangeColor(tint, 0, 1, 0, 1);
    // The second tint goes over a first one, so the recovery below must return to the recorded
    // 0.5, 0.4, 0.3 and not to the green that was there before the red.
    utility->ChangeColor(tint, 1, 0, 0, 0.5f);
    EXPECT_EQ(tint->targetColor, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(body->GetMaterial()->GetColor("_MainColor"), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(plate->GetMaterial()->GetColor("_MainColor"), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(skin->GetColor("_MainColor"), Color(0.5f, 0.4f, 0.3f, 1));  // the shared asset is never written
    utility->RecoverColor(tint);
    EXPECT_EQ(body->GetMaterial()->GetColor("_MainColor"), Color(0.5f, 0.4f, 0.3f, 1));
    EXPECT_EQ(plate->GetMaterial()->GetColor("_MainColor"), Color(0.1f, 0.2f, 0.3f, 1));
}

TEST_F(MaterialTest, AModelWithoutTheColourRecordsNothingAndIgnoresTints) {
    engine::SceneObject* model = engine::SceneObject::Create("Crate");
    engine::MeshRenderer* box = Part(model, "Box", Shared(false, Color()));
    auto tint = Monster(model);
    EXPECT_TRUE(tint->materials.empty());
    EXPECT_TRUE(tint->defaultColor.empty());
    utility->ChangeColor(tint, 1, 0, 0, 1);
    utility->RecoverColor(tint);
    EXPECT_FALSE(box->GetMaterial()->HasProperty("_MainColor"));
    // Both calls must accept a null component; there is nothing to compare, and simply getting
    // past these lines is the check.
    utility->ChangeColor(nullptr, 1, 0, 0, 1);
    utility->RecoverColor(nullptr);
}

TEST_F(MaterialTest, ATintedMonsterThatDiesGetsItsColoursBackBeforeItsModelIsReused) {
    engine::SceneObject* model = engine::SceneObject::Create("Monster");
    engine::SceneObject* body = engine::SceneObject::Create("Body", model);
    auto* renderer = body->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(Shared(true, Color(0.2f, 0.2f, 0.2f, 1)));
    // The handle is taken before the entity starts, so the checks below read the same instance
    // without going through the model, from which the part is later detached.
    engine::Handle<engine::Material> own = renderer->GetMaterial();
    auto tint = Monster(model);
    utility->ChangeColor(tint, 0.4f, 1, 0.2f, 1);
    ASSERT_EQ(own->GetColor("_MainColor"), Color(0.4f, 1, 0.2f, 1));
    body->SetParent(nullptr);  // the pooled part outlives the model
    // The status change alone must bring the colour back from 0.4, 1, 0.2 to 0.2, 0.2, 0.2; no
    // frame is run and RecoverColor is not called.
    entity->ChangeStatusType(EEntityStatusType::Destroyed);
    EXPECT_EQ(own->GetColor("_MainColor"), Color(0.2f, 0.2f, 0.2f, 1));
    // The emptied list and the cleared recorded state show that the component has let go of
    // materials that may now belong to another model.
    EXPECT_TRUE(tint->materials.empty());
    EXPECT_FALSE(tint->recorded());
}

}  // namespace
