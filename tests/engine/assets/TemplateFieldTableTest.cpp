// Component field tables as templates and scripts see them: registration under the
// reflected name, the kinds of engine value types, and the lint that builds nothing.

#include <gtest/gtest.h>

#include "TemplateTestComponents.h"
#include "engine/assets/TemplateLint.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"

namespace templatetest {
namespace {

using engine::FieldKind;
using engine::ReferenceTarget;

// Looks at component fields through their tables instead of through C++ members. The first test
// finds Probe's table by component name and checks the kind and type name of its fields. The
// second writes through the table into a live Probe and reads the members back. The third hands
// text to the linter and then confirms, from the call log and the active scene, that no object
// came to life.
TEST_F(DocumentTest, ComponentTablesRegisterUnderTheirReflectedName) {
    const engine::ComponentType* type = engine::ComponentRegistry::Find("Probe");
    ASSERT_NE(type, nullptr);
    // Lookup by name and by C++ type must give the same object, so the addresses are compared.
    EXPECT_EQ(type, &engine::ComponentType::Of<Probe>());
    // The type index links the two registries: the component registry knows the name, the type
    // registry holds the fields.
    const engine::TypeInfo* table = engine::TypeRegistry::Find(type->TypeIndex());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name, "Probe");
    EXPECT_EQ(table->create, nullptr);  // components are made by their objects only
    EXPECT_EQ(table->Find("transient"), nullptr);
    // A base without a table contributes no fields; one with a table comes first.
    EXPECT_EQ(engine::TypeInfoOf<Marker>().fields.size(), 1u);

    struct Case {
        const char* field;
        FieldKind kind;
        const char* typeName;
    };
    // An array's type name is that of its element with "[]" added, as in "Handle<SceneObject>[]"
    // for targets.
    for (const Case& c : {Case{"v2", FieldKind::Vector2, "Vector2"}, Case{"v3", FieldKind::Vector3, "Vector3"},
                          Case{"v4", FieldKind::Vector4, "Vector4"}, Case{"turn", FieldKind::Quaternion, "Quaternion"},
                          Case{"tint", FieldKind::Color, "Color"}, Case{"area", FieldKind::Rect, "Rect"},
                          Case{"layer", FieldKind::Layer, "layer"}, Case{"mask", FieldKind::LayerMask, "layer mask"},
                          Case{"target", FieldKind::Reference, "Handle<SceneObject>"},
                          Case{"peer", FieldKind::Reference, "Handle<Probe>"},
                          Case{"asset", FieldKind::Reference, "Handle<FakeAsset>"},
                          Case{"targets", FieldKind::Array, "Handle<SceneObject>[]"}}) {
        const engine::Field* f = table->Find(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->Kind(), c.kind) << c.field;
        EXPECT_EQ(f->type->Name(), c.typeName) << c.field;
        EXPECT_NE(f->type->copy, nullptr) << c.field;
    }
    // The kind Reference alone does not tell what a handle may hold; the target does. The pivot
    // field, which holds a Transform, counts as a component reference.
    EXPECT_EQ(table->Find("target")->type->reference->target(), ReferenceTarget::Object);
    EXPECT_EQ(table->Find("peer")->type->reference->target(), ReferenceTarget::Component);
    EXPECT_EQ(table->Find("pivot")->type->reference->target(), ReferenceTarget::Component);
    EXPECT_EQ(table->Find("asset")->type->reference->target(), ReferenceTarget::Asset);
}

TEST_F(DocumentTest, LayerFieldsTakeNamesAndNumbersThroughScalarAccess) {
    engine::SceneObject* o = engine::SceneObject::Create("O");
    auto* p = o->AddComponent<Probe>();
    const engine::TypeInfo& table = engine::TypeInfoOf<Probe>();
    // The table works on an untyped pointer, so this must be the address of the Probe itself;
    // void* carries no type to check.
    void* record = p;
    std::string error;
    EXPECT_TRUE(table.Find("layer")->Set(record, std::string("Enemy"), &error)) << error;
    EXPECT_EQ(p->layer.value, 9);
    // A layer set by name reads back as its number: "Enemy" was resolved to 9 when it was set.
    EXPECT_EQ(table.Find("layer")->Get(record), engine::FieldValue(std::int64_t{9}));
    // Both an unknown name and the number 32 are refused, and a refused Set leaves the earlier 9
    // in place.
    EXPECT_FALSE(table.Find("layer")->Set(record, std::string("Sky"), &error));
    EXPECT_FALSE(table.Find("layer")->Set(record, std::int64_t{32}, &error));
    EXPECT_EQ(p->layer.value, 9);
    // In two's complement -1 has every bit set, which is the mask of all layers.
    EXPECT_TRUE(table.Find("mask")->Set(record, std::int64_t{-1}, &error));
    EXPECT_EQ(p->mask.value, engine::Layers::AllLayers);
    // Handles refuse objects of another type.
    const engine::ReferenceOps& peer = *table.Find("peer")->type->reference;
    // Unlike Field::Set, this takes the address of the handle, not of the record that contains it.
    EXPECT_FALSE(peer.set(&p->peer, o));
    EXPECT_TRUE(peer.set(&p->peer, p));
    EXPECT_EQ(p->peer.Get(), p);
}

TEST_F(DocumentTest, LintReportsWithoutBuildingAnything) {
    engine::TemplateLintOptions options;
    options.name = "Prefabs/Bad.prefab";
    options.resolveAsset = assets.Resolver();
    // Four problems in one text: "Nothing" is no registered component, "Sky" no layer, none.mat
    // was not added to the assets, and Body exists but has no Marker.
    std::vector<engine::TemplateIssue> issues = engine::LintTemplateDocument(R"({"root": {"name": "R",
        "components": [{"type": "Probe", "properties": {"marker": "Body", "asset": "Assets/BundleResources/none.mat"}},
                       {"type": "Nothing"}],
        "children": [{"name": "Body", "layer": "Sky"}]}})",
                                                                             options);
    std::vector<engine::TemplateIssueKind> kinds;
    for (const auto& i : issues) kinds.push_back(i.kind);
    // The order is not that of the text: the missing asset is listed before the wrong marker
    // reference, although marker is written first.
    EXPECT_EQ(kinds, (std::vector<engine::TemplateIssueKind>{
                         engine::TemplateIssueKind::UnknownComponent, engine::TemplateIssueKind::UnknownLayer,
                         engine::TemplateIssueKind::UnresolvedReference, engine::TemplateIssueKind::WrongReferenceType}));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(E().ActiveScene().RootCount(), 0u);
    // The leading true selects the scene form, in which more than one root is allowed.
    EXPECT_TRUE(engine::LintTemplateDocument(R"({"roots": [{"name": "A"}, {"name": "B"}]})", {true, "s", {}}).empty());
    EXPECT_EQ(engine::LintTemplateDocument("{", {}).front().kind, engine::TemplateIssueKind::Syntax);
}

}  // namespace
}  // namespace templatetest
