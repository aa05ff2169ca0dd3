// The effect and mesh renderers: material instances and typed look-ups through the
// Renderer base, template fields and live copies, line points, trail sampling and
// bounds.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Material.h"
#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/ParticleSystemRenderer.h"
#include "engine/fx/SkinnedMeshRenderer.h"
#include "engine/fx/SpriteRenderer.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/render/RuntimeMaterial.h"

namespace fxtest {
namespace {

using engine::Bounds;
using engine::Renderer;
using engine::SceneObject;
using engine::Vector3;

// Ownership moves to the asset database, and the caller gets a plain pointer to use but not to
// delete. Repeated calls with one name make separate materials.
engine::Material* MakeMaterial(const std::string& name) {
    auto m = std::make_unique<engine::Material>("Materials/" + name + ".mat", "Standard");
    m->SetName(name);
    return engine::AssetDatabase::Current().Adopt(std::move(m));
}

// Works like an exact comparison with a tolerance of 1e-4 per axis, as the bounds come from float
// arithmetic.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Pairs a type name with a function that adds that renderer to an object, so one loop can run the
// same checks on unrelated component types through the Renderer base.
struct Kind {
    const char* name;
    std::function<Renderer*(SceneObject*)> add;
};

// The table is built on the first call and shared afterwards. A new renderer type needs a row here
// to be covered by the tests that loop over it.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"MeshRenderer", [](SceneObject* o) { return o->AddComponent<engine::MeshRenderer>(); }},
        {"SkinnedMeshRenderer", [](SceneObject* o) { return o->AddComponent<engine::SkinnedMeshRenderer>(); }},
        {"SpriteRenderer", [](SceneObject* o) { return o->AddComponent<engine::SpriteRenderer>(); }},
        {"LineRenderer", [](SceneObject* o) { return o->AddComponent<engine::LineRenderer>(); }},
        {"TrailRenderer", [](SceneObject* o) { return o->AddComponent<engine::TrailRenderer>(); }},
        {"ParticleSystemRenderer", [](SceneObject* o) { return o->AddComponent<engine::ParticleSystemRenderer>(); }},
    };
    return kinds;
}

TEST_F(FxTest, EveryRendererMakesItsOwnMaterialInstanceOnFirstAccess) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        // Made anew for each kind, so a colour changed through one renderer cannot affect the
        // check of the next.
        engine::Material* shared = MakeMaterial("Tint");
        shared->SetColor("_Color", engine::Color::Red());
        Renderer* r = k.add(SceneObject::Create(k.name));
        // Assigning a shared material makes no copy; the instance appears only when GetMaterial is
        // called.
        r->SetSharedMaterial(shared);
        EXPECT_EQ(r->SharedMaterial(), shared);
        EXPECT_FALSE(r->HasOwnInstance());

        engine::RuntimeMaterial* own = r->GetMaterial();
        ASSERT_NE(own, nullptr);
        // The cast brings both pointers to the same base type, so this compares the objects
        // themselves.
        EXPECT_NE(static_cast<engine::Material*>(own), shared);
        EXPECT_EQ(r->GetMaterial(), own);  // the same copy afterwards
        // The instance takes the place of the shared material in slot 0, so the shared getter
        // returns it as well.
        EXPECT_EQ(r->SharedMaterial(), own);
        // Changing the instance must leave the original red; otherwise one object's tint would
        // show on all users of the material.
        own->SetColor("_Color", engine::Color::Blue());
        EXPECT_EQ(shared->GetColor("_Color"), engine::Color::Red());

        engine::Material* other = MakeMaterial("Other");
        // Unlike GetMaterial this makes no copy: the slot holds the very material passed in.
        r->SetMaterial(other);  // slot 0 as it is
        EXPECT_EQ(r->SharedMaterial(), other);
    }
}

TEST_F(FxTest, TypedLookupsFindEveryRendererKindIncludingInactive) {
    SceneObject* root = SceneObject::Create("Root");
    std::vector<Renderer*> expected;
    for (const Kind& k : Kinds()) {
        SceneObject* child = SceneObject::Create(k.name, root);
        expected.push_back(k.add(child));
        // The component is added while the child is active, and the child is switched off
        // afterwards, so the look-up below deals with inactive objects only.
        child->SetActive(false);
    }
    // Comparing whole vectors checks the order too: results follow the order in which the children
    // were created. Without the flag inactive children are skipped, and as the root has no
    // renderer itself, nothing is left.
    EXPECT_EQ(root->GetComponentsInChildren<Renderer>(true), expected);
    EXPECT_TRUE(root->GetComponentsInChildren<Renderer>().empty());
}

TEST_F(FxTest, RegistrationNamesEveryComponent) {
    engine::RegisterFxComponents();
    for (const char* name : {"ParticleSystem", "ParticleSystemRenderer", "TrailRenderer", "LineRenderer",
                             "SpriteRenderer", "MeshFilter", "MeshRenderer", "SkinnedMeshRenderer"}) {
        const engine::ComponentType* type = engine::ComponentRegistry::Find(name);
        ASSERT_NE(type, nullptr) << name;
        // A name that can be looked up is not enough. The type must also be able to create its
        // component, as templates name their components by these strings.
        EXPECT_TRUE(type->CanCreate()) << name;
    }
}

TEST_F(FxTest, TemplatesGiveRenderersTheirMaterialsOrderAndProperties) {
    engine::Material* a = MakeMaterial("A");
    engine::Material* b = MakeMaterial("B");
    engine::TemplateReadOptions options;
    options.name = "Prefabs/Look.prefab";
    const engine::AssetResolver database = engine::DatabaseAssetResolver();  // built-in meshes
    // Materials A and B are matched by the end of their path and come from this test. All other
    // references, such as the built-in cube and quad, go on to the database resolver.
    options.resolveAsset = [&](const engine::AssetReference& ref, const engine::ReferenceOps& target) {
        // The casts to the common base give all branches of the conditional one type.
        engine::Object* found = ref.path.ends_with("A.mat") ? static_cast<engine::Object*>(a)
                                : ref.path.ends_with("B.mat") ? static_cast<engine::Object*>(b)
                                                              : nullptr;
        if (found == nullptr) return database(ref, target);
        // The field that holds the reference decides whether the object fits. A material in a mesh
        // field would be reported as the wrong type and not assigned.
        return target.accepts(found) ? engine::AssetResolution::Found(found) : engine::AssetResolution::WrongType();
    };
    engine::TemplateDocument doc;
    ASSERT_TRUE(engine::ReadTemplateDocument(R"({"root": {"name": "Look", "children": [
        {"name": "Mesh", "components": [
            {"type": "MeshFilter", "properties": {"mesh": {"builtin": "Cube"}}},
            {"type": "MeshRenderer",
             "properties": {"materials": ["Materials/A.mat", "Materials/B.mat"], "sortingOrder": 7}}]},
        {"name": "Skin", "components": [
            {"type": "SkinnedMeshRenderer",
             "properties": {"mesh": {"builtin": "Quad"}, "materials": ["Materials/B.mat"]}}]},
        {"name": "Laser", "components": [
            {"type": "LineRenderer", "properties": {"positions": [[0, 0, 0], [0, 0, 5], [1, 0, 5]],
                "startWidth": 3, "endWidth": 2, "useWorldSpace": false}}]},
        {"name": "Trail", "components": [
            {"type": "TrailRenderer", "properties": {"time": 0.75, "startWidth": 0.5, "endWidth": 0.1,
                "minVertexDistance": 0.2, "emitting": false}}]},
        {"name": "Sprite", "components": [
            {"type": "SpriteRenderer", "properties": {"color": [1, 1, 1, 0.5], "sortingOrder": -2,
                "sortingLayerName": "UI"}}]}]}})",
                                             options, doc));
    engine::Template t("Prefabs/Look.prefab", doc);
    engine::Handle<SceneObject> look = engine::Instantiate(t);
    ASSERT_TRUE(look);

    auto* mesh = look->Find("Mesh")->GetComponent<engine::MeshRenderer>();
    // The order of the list in the template decides the slots, so A must be in slot 0 and B in
    // slot 1.
    EXPECT_EQ(mesh->SharedMaterials(), (std::vector<engine::Material*>{a, b}));
    EXPECT_EQ(mesh->SortingOrder(), 7);
    ASSERT_NE(look->Find("Mesh")->GetComponent<engine::MeshFilter>()->SharedMesh(), nullptr);
    EXPECT_EQ(look->Find("Mesh")->GetComponent<engine::MeshFilter>()->SharedMesh()->Name(), "Cube");

    auto* skin = look->Find("Skin")->GetComponent<engine::SkinnedMeshRenderer>();
    EXPECT_EQ(skin->SharedMaterials(), (std::vector<engine::Material*>{b}));
    // The skinned renderer holds its mesh itself; its object in the template has no mesh filter.
    ASSERT_NE(skin->SharedMesh(), nullptr);
    EXPECT_EQ(skin->SharedMesh()->Name(), "Quad");

    auto* line = look->Find("Laser")->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 3);
    // The last of the three points, which shows that the nested number lists are read in order.
    EXPECT_EQ(line->GetPosition(2), (Vector3{1, 0, 5}));
    EXPECT_FLOAT_EQ(line->StartWidth(), 3);
    EXPECT_FLOAT_EQ(line->EndWidth(), 2);
    // The template turns this off explicitly, because a line uses world space unless told
    // otherwise.
    EXPECT_FALSE(line->UseWorldSpace());

    auto* trail = look->Find("Trail")->GetComponent<engine::TrailRenderer>();
    // The template field is called time, while the component exposes the value as Lifetime.
    EXPECT_FLOAT_EQ(trail->Lifetime(), 0.75f);
    EXPECT_FLOAT_EQ(trail->StartWidth(), 0.5f);
    EXPECT_FLOAT_EQ(trail->EndWidth(), 0.1f);
    EXPECT_FLOAT_EQ(trail->MinVertexDistance(), 0.2f);
    EXPECT_FALSE(trail->Emitting());

    auto* sprite = look->Find("Sprite")->GetComponent<engine::SpriteRenderer>();
    // The fourth number of the colour list is the alpha.
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0.5f);
    EXPECT_EQ(sprite->SortingOrder(), -2);
    EXPECT_EQ(sprite->SortingLayerName(), "UI");
}

TEST_F(FxTest, LiveCopiesKeepMaterialsAndOrder) {
    engine::Material* a = MakeMaterial("A");
    engine::Material* b = MakeMaterial("B");
    SceneObject* o = SceneObject::Create("Prop");
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({a, b});
    r->SetSortingOrder(4);
    // Done before copying, so that the copy is taken from a renderer whose first slot no longer
    // holds material A.
    engine::RuntimeMaterial* own = r->GetMaterial();  // slot 0 now shows its instance

    engine::Handle<SceneObject> copy = engine::Instantiate(*o);
    ASSERT_TRUE(copy);
    auto* c = copy->GetComponent<engine::MeshRenderer>();
    // The copy takes over what the slots show at that moment: the original's instance in slot 0,
    // and B. It refers to that instance without counting it as its own, which the last check
    // confirms.
    EXPECT_EQ(c->SharedMaterials(), (std::vector<engine::Material*>{own, b}));
    EXPECT_EQ(c->SortingOrder(), 4);
    EXPECT_FALSE(c->HasOwnInstance());
}

// ---- Line renderer ----------------------------------------------------------------------

TEST_F(FxTest, LinePointsAndBounds) {
    SceneObject* o = SceneObject::Create("Laser");
    // The object stands away from the origin, so world and local points give different bounds.
    o->GetTransform()->SetPosition({10, 0, 0});
    auto* line = o->AddComponent<engine::LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 1, 0});
    line->SetPosition(1, {0, 1, 4});
    {
        // The capture lives only in this block, around the one call that is expected to warn.
        engine::LogCapture logs;
        // With two points the valid indices are 0 and 1. The call is dropped with a warning and
        // does not lengthen the line.
        line->SetPosition(2, {9, 9, 9});
        EXPECT_TRUE(logs.Contains("out of range", engine::LogLevel::Warning));
    }
    EXPECT_EQ(line->PositionCount(), 2);

    Bounds world = line->WorldBounds();
    // The points are in world space by default, so the object's offset of 10 in x does not show.
    ExpectNear(world.Min(), {0, 1, 0}, "world min");
    ExpectNear(world.Max(), {0, 1, 4}, "world max");

    // No point is changed, only how it is read: (0, 1, 4) plus the object's position (10, 0, 0)
    // becomes (10, 1, 4).
    line->SetUseWorldSpace(false);  // the same points now follow the object
    Bounds local = line->WorldBounds();
    ExpectNear(local.Min(), {10, 1, 0}, "local min");
    ExpectNear(local.Max(), {10, 1, 4}, "local max");
    ExpectNear(line->GetWorldPosition(1), {10, 1, 4}, "point 1");

    // Growing keeps the line valid by adding points at zero. A negative count is treated as 0 and
    // empties it.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3::Zero());
    line->SetPositionCount(-1);
    EXPECT_EQ(line->PositionCount(), 0);
}

// ---- Trail renderer ---------------------------------------------------------------------

TEST_F(FxTest, TrailsRecordMovesAgeOutAndClear) {
    SceneObject* o = SceneObject::Create("Bike");
    auto* trail = o->AddComponent<engine::TrailRenderer>();
    // Half a second is two frames, so a point is dropped two frames after the one that recorded
    // it.
    trail->SetLifetime(0.5f);
    trail->SetMinVertexDistance(0.5f);
    engine::Transform* t = o->GetTransform();

    Step();  // the starting point
    t->SetPosition({0, 0, 0.25f});
    Step();  // too close: not recorded
    EXPECT_EQ(trail->PositionCount(), 1);
    // Now a full unit from the last recorded point, above the minimum of 0.5, so the position is
    // recorded in the same frame in which the first point goes.
    t->SetPosition({0, 0, 1});
    Step();  // the first point is 0.5 s old now and goes
    ASSERT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), (Vector3{0, 0, 1}));
    t->SetPosition({0, 0, 2});
    Step();
    EXPECT_EQ(trail->GetPositions(), (std::vector<Vector3>{{0, 0, 1}, {0, 0, 2}}));

    // Turning emission off stops new points, but the recorded ones go on ageing: z = 1 is two
    // frames old after this step and goes, z = 2 is one frame old and stays.
    trail->SetEmitting(false);
    t->SetPosition({0, 0, 3});
    Step();  // nothing new; the oldest point reaches its age
    EXPECT_EQ(trail->GetPositions(), (std::vector<Vector3>{{0, 0, 2}}));
    Bounds box = trail->WorldBounds();
    ExpectNear(box.Min(), {0, 0, 2}, "trail min");
    // The box reaches from the remaining point at z = 2 to the object at z = 3, although that
    // position was not recorded.
    ExpectNear(box.Max(), {0, 0, 3}, "trail max");

    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    // Emission is switched on again so that the disabled state is the only thing left that can
    // keep the trail empty.
    trail->SetEmitting(true);
    trail->SetEnabled(false);
    Step();
    EXPECT_EQ(trail->PositionCount(), 0);  // a disabled trail records nothing
}

TEST_F(FxTest, TrailsSampleAfterLateUpdate) {
    SceneObject* o = SceneObject::Create("Bike");
    auto* trail = o->AddComponent<engine::TrailRenderer>();
    auto* mover = o->AddComponent<StopProbe>(nullptr);
    // Moves the object in LateUpdate. If the trail sampled earlier in the frame, its first point
    // would be the origin and not (0, 5, 0).
    mover->onLate = [o] { o->GetTransform()->SetPosition({0, 5, 0}); };
    Step();
    ASSERT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), (Vector3{0, 5, 0}));
}

// ---- Sprite renderer --------------------------------------------------------------------

TEST_F(FxTest, SpriteBoundsFollowTheSpriteRectAndPivot) {
    auto* tex = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture2D>("Images/Fx.png", 256, 256));
    // The sprite covers 200 by 100 pixels of the larger texture, with its pivot at the middle of
    // the bottom edge. The bounds must come from this rectangle, not from the 256 by 256 image.
    auto* sprite = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Sprite>(
        "Images/Fx.png", "Spark", tex, engine::Rect(0, 0, 200, 100), engine::Vector2{0.5f, 0}));
    SceneObject* o = SceneObject::Create("Spark");
    o->GetTransform()->SetPosition({1, 2, 3});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    Bounds none = r->WorldBounds();
    // With no sprite there is nothing to measure, and the bounds have no size.
    ExpectNear(none.Size(), Vector3::Zero(), "without a sprite");
    r->SetSprite(sprite);
    EXPECT_EQ(r->GetSprite(), sprite);
    Bounds box = r->WorldBounds();
    // 200 by 100 pixels become 2 by 1 units. The pivot at (1, 2, 3) puts half the width on each
    // side, x from 0 to 2, and the whole height above, y from 2 to 3. The sprite is flat, so z
    // stays 3.
    ExpectNear(box.Min(), {0, 2, 3}, "min");
    ExpectNear(box.Max(), {2, 3, 3}, "max");
}

}  // namespace
}  // namespace fxtest
