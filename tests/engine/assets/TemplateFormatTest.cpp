// The template document: reading every property kind, nested children and cross
// references, writing it back, object paths, and the issues a bad document raises.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TemplateTestComponents.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Transform.h"

namespace templatetest {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::TemplateIssueKind;

// Follows template JSON through its whole path: reading gives a document with a flat list of
// objects, a Template holds that document, Instantiate or BuildDocument turns it into live
// objects, and capturing and writing lead back to text. The Monster document here serves the first
// two tests, once as a live instance and once as a round trip. The later tests use small texts for
// object paths, single problems, log messages and refused input, and the last one builds the
// fixture files. Asset references resolve only against what a test has added to the fixture's
// assets.
const char* kFull = R"({
  "root": {
    "name": "Monster", "tag": "Enemy", "layer": "Enemy",
    "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [-1, 2, 1],
    "components": [
      { "type": "Probe", "properties": {
          "flag": true, "count": -3, "bits": 4000000000, "big": 9007199254740993, "speed": 0.25,
          "precise": 0.1, "label": "boss", "mode": "fast",
          "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [90, 0, 0],
          "tint": [0.5, 0.25, 1, 0.75], "area": [1, 2, 30, 40],
          "layer": "Player", "mask": ["Player", "Water"],
          "target": "Body/Hp", "peer": "Body", "marker": {"path": "Body", "index": 1}, "pivot": "Body/Hp",
          "asset": "Assets/BundleResources/Materials/a.mat",
          "ids": [5, 6, 7], "switches": [true, false, true],
          "targets": ["", "Body", "Body/Hp"],
          "assets": ["Assets/BundleResources/Materials/a.mat", {"builtin": "Cube"}],
          "bursts": [{"time": 0.5, "count": 3, "range": [1, 2], "origin": "Body"}],
          "optional": {"count": 9},
          "extra": {"any": [1, "json"]} } }
    ],
    "children": [
      { "name": "Body", "active": false,
        "components": [ { "type": "Marker", "properties": {"id": 1} },
                        { "type": "Probe", "enabled": false, "properties": {"peer": ""} },
                        { "type": "Marker", "properties": {"id": 2} } ],
        "children": [ { "name": "Hp", "layer": 5 } ] }
    ]
  }
})";

TEST_F(DocumentTest, TemplateWithEveryPropertyKindNestedChildrenAndCrossReferences) {
    // Assets are added before Read because the reader already looks them up and reports a path it
    // can't find.
    FakeAsset* material = assets.Add("Assets/BundleResources/Materials/a.mat");
    // The reference {"builtin": "Cube"} is looked up under this joined key.
    FakeAsset* cube = assets.Add("builtin:Cube");
    engine::Template tpl("Prefabs/Monster.prefab", Read(kFull));

    Handle<SceneObject> h = engine::Instantiate(tpl);
    ASSERT_TRUE(h);
    SceneObject* root = h.Get();
    SceneObject* body = root->Find("Body");
    SceneObject* hp = root->Find("Body/Hp");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(hp, nullptr);

    EXPECT_EQ(root->Name(), "Monster");
    EXPECT_EQ(root->Tag(), "Enemy");
    // Root gives its layer as the name "Enemy", which maps to 9, while Hp gives the number 5
    // directly.
    EXPECT_EQ(root->Layer(), 9);
    EXPECT_EQ(hp->Layer(), 5);
    EXPECT_FALSE(body->ActiveSelf());
    // Body being inactive does not change the flag of its child; ActiveSelf tells only the
    // object's own setting.
    EXPECT_TRUE(hp->ActiveSelf());
    const engine::Transform* t = root->GetTransform();
    EXPECT_EQ(t->LocalPosition(), engine::Vector3(1, 2, 3));
    // The angle has been through a quaternion and back, so it is compared with a tolerance, while
    // position and scale must match exactly.
    EXPECT_NEAR(t->LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(t->LocalScale(), engine::Vector3(-1, 2, 1));

    auto* p = root->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -3);
    // 4000000000 is above 2147483647, the largest 32-bit signed value, so a detour through int
    // would spoil it.
    EXPECT_EQ(p->bits, 4000000000u);
    // This is 2^53 + 1, which a double can't hold. It survives only if integers are read without
    // passing through floating point.
    EXPECT_EQ(p->big, 9007199254740993LL);
    EXPECT_FLOAT_EQ(p->speed, 0.25f);
    EXPECT_DOUBLE_EQ(p->precise, 0.1);
    EXPECT_EQ(p->label, "boss");
    // The document says "fast" in lower case, so enumeration names match regardless of case.
    EXPECT_EQ(p->mode, EMode::Fast);
    EXPECT_EQ(p->v2, engine::Vector2(1, 2));
    EXPECT_EQ(p->v3, engine::Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, engine::Vector4(1, 2, 3, 4));
    EXPECT_NEAR(p->turn.EulerAngles().x, 90.0f, 1e-3f);
    EXPECT_EQ(p->tint, engine::Color(0.5f, 0.25f, 1, 0.75f));
    EXPECT_EQ(p->area, engine::Rect(1, 2, 30, 40));
    EXPECT_EQ(p->layer.value, 8);
    EXPECT_EQ(p->mask.value, engine::Layers::GetMask("Player", "Water"));

    // References inside the document point at this instance's objects and components.
    auto markers = body->GetComponents<Marker>();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(p->target.Get(), hp);
    EXPECT_EQ(p->peer.Get(), body->GetComponent<Probe>());
    // The index counts only components of the wanted type. Body lists Marker, Probe, Marker, so
    // index 1 is the second Marker, not the Probe in second place.
    EXPECT_EQ(p->marker.Get(), markers[1]);
    // Hp lists no components in the document, yet its Transform can be the target of a reference.
    EXPECT_EQ(p->pivot.Get(), hp->GetTransform());
    // The inner Probe's peer is the empty path, which names the root, so the two Probes point at
    // each other.
    EXPECT_EQ(body->GetComponent<Probe>()->peer.Get(), p);
    EXPECT_FALSE(body->GetComponent<Probe>()->Enabled());
    EXPECT_EQ(markers[0]->id, 1);
    EXPECT_EQ(markers[1]->id, 2);

    EXPECT_EQ(p->asset.Get(), material);
    EXPECT_EQ(p->ids, (std::vector<int>{5, 6, 7}));
    // std::vector<bool> packs its elements and has no plain bool to point at, so it is worth a
    // check apart from the list of integers.
    EXPECT_EQ(p->switches, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(p->targets.size(), 3u);
    // The empty path in a list resolves to the root as well and does not leave an empty handle.
    EXPECT_EQ(p->targets[0].Get(), root);
    EXPECT_EQ(p->targets[1].Get(), body);
    EXPECT_EQ(p->targets[2].Get(), hp);
    ASSERT_EQ(p->assets.size(), 2u);
    EXPECT_EQ(p->assets[0].Get(), material);
    EXPECT_EQ(p->assets[1].Get(), cube);
    ASSERT_EQ(p->bursts.size(), 1u);
    EXPECT_FLOAT_EQ(p->bursts[0].time, 0.5f);
    EXPECT_EQ(p->bursts[0].count, 3);
    EXPECT_EQ(p->bursts[0].range, engine::Vector2(1, 2));
    EXPECT_EQ(p->bursts[0].origin.Get(), body);
    ASSERT_NE(p->optional, nullptr);
    EXPECT_EQ(p->optional->count, 9);
    // This field keeps its JSON as a tree, with the number and the string in one list left as they
    // were.
    EXPECT_EQ(p->extra, engine::json::Tree(engine::json::Tree::Members{
                            {"any", engine::json::Tree(engine::json::Tree::Elements{1, "json"})}}));
    // Fields the document leaves out keep the class's defaults.
    auto* inner = body->GetComponent<Probe>();
    EXPECT_EQ(inner->count, 7);
    EXPECT_EQ(inner->label, "default");
    EXPECT_EQ(inner->ids, (std::vector<int>{1, 2}));
}

TEST_F(DocumentTest, WrittenDocumentReadsBackTheSame) {
    assets.Add("Assets/BundleResources/Materials/a.mat");
    assets.Add("builtin:Cube");
    engine::TemplateDocument first = Read(kFull);
    std::string text = engine::WriteTemplateDocument(first);
    engine::TemplateDocument second = Read(text);
    // The second text is compared with the first written one, not with kFull, whose spacing and
    // line breaks are not expected to survive.
    EXPECT_EQ(engine::WriteTemplateDocument(second), text);
    // The flat list holds Monster, Body and Hp at 0, 1 and 2. These checks on the document come
    // before it is moved into the template below.
    ASSERT_EQ(second.objects.size(), 3u);
    // The root's name is not part of a path inside a template, hence "Body/Hp" and not
    // "Monster/Body/Hp".
    EXPECT_EQ(second.PathOf(2, false), "Body/Hp");
    EXPECT_EQ(second.objects[0].components[0].properties.size(), first.objects[0].components[0].properties.size());

    // A live instance captured and written gives the same document again (the capture
    // lists every field of the tables, so compare what the document gave).
    engine::Template tpl("t", std::move(second));
    Handle<SceneObject> instance = engine::Instantiate(tpl);
    engine::TemplateDocument captured = engine::CaptureTemplateDocument(*instance);
    engine::TemplateWriteOptions w;
    // A live handle holds only the asset object, so the writer needs this callback to turn it back
    // into a reference. Here the asset's name serves as its path.
    w.nameAsset = [](const engine::Object& a) { return engine::AssetReference{a.Name(), {}, {}, {}}; };
    engine::json::Tree tree = engine::TemplateDocumentToTree(captured, w);
    // Points into the tree, which has to stay alive for the checks below.
    const engine::json::Tree* props = tree.Find("root")->Find("components")->GetElements()[0].Find("properties");
    ASSERT_NE(props, nullptr);
    // The short form "Body" would not do here, since Body has two Markers and the first would be
    // taken; the index keeps the second.
    EXPECT_EQ(*props->Find("marker"), engine::json::Tree(engine::json::Tree::Members{{"path", "Body"}, {"index", 1}}));
    // A mask stores only bits, so the order in kFull, Player before Water, is lost and the writer
    // uses its own.
    EXPECT_EQ(*props->Find("mask"), engine::json::Tree(engine::json::Tree::Elements{"Water", "Player"}));
    // The value was read from "fast"; the writer gives the name as the enumeration declares it.
    EXPECT_EQ(*props->Find("mode"), engine::json::Tree("Fast"));
    EXPECT_EQ(*props->Find("asset"), engine::json::Tree("Assets/BundleResources/Materials/a.mat"));
    EXPECT_EQ(props->Find("transient"), nullptr);  // not part of the table
}

TEST_F(DocumentTest, PathsNameDuplicateSiblingsByIndex) {
    // The nodes are numbered depth first: Grid 0, the first Cell 1, the second Cell 2, its Icon 3,
    // and "Odd[1]" 4.
    engine::TemplateDocument doc = Read(R"({"root": {"name": "Grid", "children": [
        {"name": "Cell"}, {"name": "Cell", "children": [{"name": "Icon"}]}, {"name": "Odd[1]"}]}})");
    struct Case {
        const char* path;
        int node;
    };
    // A name without an index means the first sibling so called, so "Cell/Icon" fails: Icon is
    // below the second Cell. A trailing bracket is read as an index, so the object literally named
    // "Odd[1]" needs "Odd[1][0]". The root's own name and an empty segment find nothing.
    for (const Case& c : {Case{"", 0}, Case{"Cell", 1}, Case{"Cell[0]", 1}, Case{"Cell[1]", 2}, Case{"Cell[1]/Icon", 3},
                          Case{"Cell/Icon", -1}, Case{"Cell[2]", -1}, Case{"Odd[1][0]", 4}, Case{"Grid", -1},
                          Case{"Cell//Icon", -1}}) {
        EXPECT_EQ(doc.FindPath(c.path, false), c.node) << c.path;
    }
    // Whatever path PathOf gives must lead back to the same node, including the two Cells and the
    // name with brackets.
    for (int node = 0; node < static_cast<int>(doc.objects.size()); ++node) {
        EXPECT_EQ(doc.FindPath(doc.PathOf(node, false), false), node) << doc.PathOf(node, false);
    }
    engine::TemplateDocument scene = Read(R"({"roots": [{"name": "App", "children": [{"name": "UI"}]}, {"name": "App"}]})", true);
    // In a scene the path starts with the name of a root, because there may be several. Here App
    // is 0, UI 1 and the second App 2.
    EXPECT_EQ(scene.FindPath("App/UI", true), 1);
    EXPECT_EQ(scene.FindPath("App[1]", true), 2);
    // With no single root to stand for, the empty path finds nothing in a scene.
    EXPECT_EQ(scene.FindPath("", true), -1);
    EXPECT_EQ(scene.PathOf(2, true), "App[1]");
}

// One row per problem: the issue it raises, and the document still loads without it.
TEST_F(DocumentTest, ProblemsAreReportedAndSkipped) {
    assets.Add("Assets/BundleResources/Materials/a.mat");
    // This path does resolve, but to an asset of a type that the field can't hold, which is a
    // different issue from a missing one.
    assets.AddOther("Assets/BundleResources/Sound/x.wav");
    struct Case {
        const char* name;
        const char* object;  // members of the root object
        TemplateIssueKind kind;
        // The place is written as object path, then ":Component", ".property" and "[index]" as far
        // as they apply, as in "Root:Probe.bursts[0]". Unlike paths for lookup, it includes the
        // root's name. An unknown property is placed at its component or record, and its name is
        // left out.
        const char* where;
    };
    // Bad values are refused, not converted: for the int field count, 3000000000 is over
    // 2147483647, 1.5 would lose its fraction, and "3" is a string.
    const Case cases[] = {
        {"unknown component", R"("components": [{"type": "NoSuchThing"}])", TemplateIssueKind::UnknownComponent, "Root"},
        {"unknown property", R"("components": [{"type": "Probe", "properties": {"nope": 1}}])",
         TemplateIssueKind::UnknownProperty, "Root:Probe"},
        {"unknown record field", R"("components": [{"type": "Probe", "properties": {"bursts": [{"when": 1}]}}])",
         TemplateIssueKind::UnknownProperty, "Root:Probe.bursts[0]"},
        {"unknown object member", R"("colour": "red")", TemplateIssueKind::UnknownProperty, "Root"},
        {"unknown object layer", R"("layer": "Sky")", TemplateIssueKind::UnknownLayer, "Root"},
        {"unknown mask layer", R"("components": [{"type": "Probe", "properties": {"mask": ["Player", "Sky"]}}])",
         TemplateIssueKind::UnknownLayer, "Root:Probe.mask"},
        {"unknown layer field", R"("components": [{"type": "Probe", "properties": {"layer": "Sky"}}])",
         TemplateIssueKind::UnknownLayer, "Root:Probe.layer"},
        {"unresolved object path", R"("components": [{"type": "Probe", "properties": {"target": "Missing"}}])",
         TemplateIssueKind::UnresolvedReference, "Root:Probe.target"},
        {"missing asset", R"("components": [{"type": "Probe", "properties": {"asset": "Assets/BundleResources/x.mat"}}])",
         TemplateIssueKind::UnresolvedReference, "Root:Probe.asset"},
        {"asset of another type",
         R"("components": [{"type": "Probe", "properties": {"asset": "Assets/BundleResources/Sound/x.wav"}}])",
         TemplateIssueKind::WrongReferenceType, "Root:Probe.asset"},
        {"string for a number", R"("components": [{"type": "Probe", "properties": {"count": "3"}}])",
         TemplateIssueKind::BadValue, "Root:Probe.count"},
        {"integer out of range", R"("components": [{"type": "Probe", "properties": {"count": 3000000000}}])",
         TemplateIssueKind::BadValue, "Root:Probe.count"},
        {"fraction for an integer", R"("components": [{"type": "Probe", "properties": {"count": 1.5}}])",
         TemplateIssueKind::BadValue, "Root:Probe.count"},
        {"unknown enumeration name", R"("components": [{"type": "Probe", "properties": {"mode": "Warp"}}])",
         TemplateIssueKind::BadValue, "Root:Probe.mode"},
        {"vector of two numbers", R"("components": [{"type": "Probe", "properties": {"v3": [1, 2]}}])",
         TemplateIssueKind::BadValue, "Root:Probe.v3"},
        {"bad pose", R"("position": [1, "2", 3])", TemplateIssueKind::BadValue, "Root"},
        {"component without type", R"("components": [{"enabled": true}])", TemplateIssueKind::Syntax, "Root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faulty members are spliced in between the name and the children, so finding Child
        // afterwards shows that reading went on past the problem.
        std::string text = std::string(R"({"root": {"name": "Root", )") + c.object +
                           R"(, "children": [{"name": "Child"}]}})";
        std::vector<engine::TemplateIssue> issues;
        engine::TemplateDocument doc = Read(text, false, &issues);
        // One problem must give exactly one issue, with no follow-up errors. The test stops here
        // otherwise, since the next lines index the first entry.
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].kind, c.kind) << issues[0].ToString();
        EXPECT_EQ(issues[0].where, c.where);
        ASSERT_EQ(doc.objects.size(), 2u);
        EXPECT_EQ(doc.objects[1].name, "Child");
    }
}

TEST_F(DocumentTest, ProblemsAreLoggedWithTheDocumentName) {
    engine::LogCapture log;
    engine::TemplateReadOptions options;
    options.name = "Prefabs/Enemy.prefab";
    engine::TemplateDocument doc;
    // Reading succeeds although a property is unknown; such issues are warnings and do not reject
    // the document.
    ASSERT_TRUE(engine::ReadTemplateDocument(R"({"root": {"name": "Enemy", "children": [{"name": "Gun",
        "components": [{"type": "Probe", "properties": {"speeed": 2, "speed": 3}}]}]}})",
                                             options, doc));
    // The message is put together from the document's name, the object path with its component,
    // and the problem. The misspelled "speeed" is intended.
    EXPECT_TRUE(log.Contains("Template 'Prefabs/Enemy.prefab': Enemy/Gun:Probe: Probe has no property \"speeed\"",
                             engine::LogLevel::Warning));
    // Only the known property is kept. It is stored with a pointer to its field, so the name is
    // read from the field table.
    ASSERT_EQ(doc.objects[1].components[0].properties.size(), 1u);
    EXPECT_EQ(doc.objects[1].components[0].properties[0].first->name, "speed");
}

TEST_F(DocumentTest, TextThatIsNoDocumentIsRefused) {
    // In turn: no text, an array at the top, JSON cut short, a root that is no object, no root at
    // all, and two roots in a document not read as a scene.
    for (const char* text : {"", "[1]", "{\"root\": 3", R"({"root": 3})", R"({"name": "x"})",
                             R"({"roots": [{"name": "a"}, {"name": "b"}]})"}) {
        std::vector<engine::TemplateIssue> issues;
        engine::TemplateReadOptions options;
        // Turns off logging for these expected failures; the issues are still collected in the
        // list.
        options.log = false;
        engine::TemplateDocument doc;
        EXPECT_FALSE(engine::ReadTemplateDocument(text, options, doc, &issues)) << text;
        EXPECT_FALSE(issues.empty()) << text;
    }
    std::string error;
    engine::LogCapture log;
    // Template::Read signals failure with a null result and puts the reason into the error string.
    EXPECT_EQ(engine::Template::Read("bad.prefab", "not json", &error), nullptr);
    EXPECT_NE(error.find("invalid JSON"), std::string::npos) << error;
}

}  // namespace
}  // namespace templatetest

namespace templatetest {
namespace {

// The small documents beside the tests read without a single issue and build as written.
TEST_F(DocumentTest, FixtureDocumentsReadCleanly) {
    const std::filesystem::path folder = std::filesystem::path(ZAN_FIXTURES_DIR) / "assets/templates";
    int count = 0;
    // The order of directory entries is unspecified, so nothing below relies on it. Each entry is
    // read as a document, so an unrelated file in this folder would make the test fail.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        // The extra parentheses around the first argument matter: without them the line would
        // declare a function instead of a string.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The extension decides the form, since only a scene may have several roots.
        const bool scene = entry.path().extension() == ".scene";
        engine::TemplateDocument doc = Read(text, scene);
        engine::DocumentBuildOptions options;
        options.scene = scene;
        // Building returns one entry per root. The objects stay alive after the loop, which the
        // checks on Nested need.
        EXPECT_EQ(engine::BuildDocument(doc, options).size(), doc.roots.size());
        ++count;
    }
    // If the folder were empty, the loop would pass without testing anything; the count rules that
    // out.
    EXPECT_GE(count, 3);
    engine::SceneObject* nested = engine::SceneObject::FindByName("Nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Find("Body")->Layer(), 4);
    EXPECT_FALSE(nested->Find("Body/Head")->ActiveSelf());
    // The mirrored axis must come through as a negative scale and not be turned into a rotation.
    EXPECT_EQ(nested->Find("Body")->GetTransform()->LocalScale(), engine::Vector3(1, -1, 1));
    EXPECT_EQ(nested->ChildCount(), 2u);
}

}  // namespace
}  // namespace templatetest
