// Instantiation of templates and live objects: callback order and count, inactive sources,
// remapped references, destruction inside Awake, live copies, placement.

#include <gtest/gtest.h>

#include "TemplateTestComponents.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace templatetest {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Vector3;
using Calls_ = std::vector<std::string>;

// Records what it sees of the built tree in its Awake.
class AwakeWitness : public Recorded {
public:
    // Filled from a path in the template, so its name can only be read in Awake if references are
    // resolved by then.
    Handle<SceneObject> target;
    // Starts at 0, so a 3 in the record proves that the property was set before Awake.
    int value = 0;
    // Puts the target's name, the value and the child count into one line, such as "R.sees Last 3
    // children=2". A tree built only in part would show up as "none", 0 or a smaller count.
    void Awake() override {
        // The base Awake is not called, so this line takes the place of the usual
        // "R.AwakeWitness.Awake". OnEnable is left to the base and is recorded as usual.
        Calls().push_back(Owner()->Name() + ".sees " + (target ? target->Name() : std::string("none")) + " " +
                          std::to_string(value) + " children=" + std::to_string(Owner()->ChildCount()));
    }
};
// Registers the type under the name that the template JSON uses, with the fields that its
// properties may set.
ZAN_COMPONENT(AwakeWitness, Recorded, target, value)

class InstantiateTest : public DocumentTest {
protected:
    // Wraps the root object in a document and parses it. The fixture owns the result, so the
    // returned reference stays valid until the test ends, even when later calls make the vector
    // grow.
    engine::Template& Make(const std::string& rootJson) {
        templates_.push_back(std::make_unique<engine::Template>("Prefabs/T.prefab", Read("{\"root\": " + rootJson + "}")));
        return *templates_.back();
    }
    // Holds pointers, not templates, so growth moves the pointers and leaves the templates at
    // their addresses.
    std::vector<std::unique_ptr<engine::Template>> templates_;
};

TEST_F(InstantiateTest, CallbacksRunAfterTheWholeTreeIsBuilt) {
    struct Case {
        const char* name;
        const char* root;
        // The exact record, in order. An empty list means that no callback may run at all.
        Calls_ atInstantiate;
        // False only where the root destroys itself at once in its Awake, which must leave the
        // returned handle empty.
        bool rootAlive;
        Calls_ afterActivation;  // when non-empty: SetActive(true) on the root afterwards
    };
    // In the first case C's marker is disabled, so it gets Awake without OnEnable, while B is
    // inactive and gets neither. In the last case the destroy is deferred, so the object is still
    // alive when its remaining callbacks come.
    const Case cases[] = {
        {"pre-order, Awake then OnEnable per component, inactive subtrees wait",
         R"({"name": "R", "components": [{"type": "Probe"}, {"type": "Marker"}], "children": [
              {"name": "A", "components": [{"type": "Marker"}], "children": [{"name": "A1", "components": [{"type": "Marker"}]}]},
              {"name": "B", "active": false, "components": [{"type": "Marker"}]},
              {"name": "C", "components": [{"type": "Marker", "enabled": false}]}]})",
         {"R.Probe.Awake", "R.Probe.OnEnable", "R.Marker.Awake", "R.Marker.OnEnable", "A.Marker.Awake",
          "A.Marker.OnEnable", "A1.Marker.Awake", "A1.Marker.OnEnable", "C.Marker.Awake"},
         true,
         {}},
        {"Awake sees every object and every property",
         R"({"name": "R", "components": [{"type": "AwakeWitness", "properties": {"target": "Last", "value": 3}}],
             "children": [{"name": "First"}, {"name": "Last"}]})",
         {"R.sees Last 3 children=2", "R.AwakeWitness.OnEnable"},
         true,
         {}},
        {"an inactive root waits for its first activation",
         R"({"name": "R", "active": false, "components": [{"type": "Marker"}], "children": [
              {"name": "A", "components": [{"type": "Marker"}]}]})",
         {},
         true,
         {"R.Marker.Awake", "R.Marker.OnEnable", "A.Marker.Awake", "A.Marker.OnEnable"}},
        {"a root destroyed at once in Awake stops the rest and gives none",
         R"({"name": "R", "components": [{"type": "SelfDestroyer"}, {"type": "Marker"}], "children": [
              {"name": "A", "components": [{"type": "Marker"}]}]})",
         {"R.SelfDestroyer.Awake", "R.SelfDestroyer.OnDestroy"},
         false,
         {}},
        {"a child destroyed at once in Awake stops its subtree only",
         R"({"name": "R", "children": [
              {"name": "A", "components": [{"type": "SelfDestroyer"}], "children": [{"name": "A1", "components": [{"type": "Marker"}]}]},
              {"name": "B", "components": [{"type": "Marker"}]}]})",
         {"A.SelfDestroyer.Awake", "A.SelfDestroyer.OnDestroy", "B.Marker.Awake", "B.Marker.OnEnable"},
         true,
         {}},
        {"a deferred destroy in Awake lets the callbacks run",
         R"({"name": "R", "components": [{"type": "SelfDestroyer", "properties": {"immediate": false}}, {"type": "Marker"}]})",
         {"R.SelfDestroyer.Awake", "R.SelfDestroyer.OnEnable", "R.Marker.Awake", "R.Marker.OnEnable"},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new engine, so objects of the case before cannot add calls.
        engine::Engine::Reset();
        // Comes after the reset, because tearing down the old objects may itself record calls.
        TakeCalls();
        engine::Template& tpl = Make(c.root);
        // A handle, not a pointer, so a root that was destroyed during the call can be tested
        // without touching freed memory.
        Handle<SceneObject> root = engine::Instantiate(tpl);
        EXPECT_EQ(TakeCalls(), c.atInstantiate);
        EXPECT_EQ(static_cast<bool>(root), c.rootAlive);
        // Only the case with the inactive root lists calls for later. TakeCalls has emptied the
        // record by then, so the second comparison sees the activation alone.
        if (root && !c.afterActivation.empty()) {
            EXPECT_FALSE(root->ActiveSelf());
            root->SetActive(true);
            EXPECT_EQ(TakeCalls(), c.afterActivation);
        }
    }
}

// An instance takes the template's name with nothing added, and without a parent it becomes a root
// of the active scene. The same holds for the name when the source is a live object.
TEST_F(InstantiateTest, InstancesKeepTheRootNameAndJoinTheActiveScene) {
    engine::Template& tpl = Make(R"({"name": "Coin", "children": [{"name": "Shine"}]})");
    Handle<SceneObject> a = engine::Instantiate(tpl);
    Handle<SceneObject> b = engine::Instantiate(tpl);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "Coin");
    EXPECT_EQ(b->Name(), "Coin");
    EXPECT_EQ(a->GetScene(), &E().ActiveScene());
    // Two instances make two roots: the "Shine" children are not counted.
    EXPECT_EQ(E().ActiveScene().RootCount(), 2u);

    SceneObject* parent = SceneObject::Create("Parent");
    Handle<SceneObject> c = engine::Instantiate(tpl, parent);
    EXPECT_EQ(c->Parent(), parent);
    // Copies the live object a, not the template, and still lands under the given parent.
    Handle<SceneObject> d = engine::Instantiate(*a, parent);
    EXPECT_EQ(d->Name(), "Coin");
    EXPECT_EQ(parent->ChildCount(), 2u);
}

// Paths are relative to the template root: "Body" is the child and "" the root itself. For a
// component field the path picks the object and the field's type picks the component, so a "peer"
// of "" gives the root's own Probe.
TEST_F(InstantiateTest, ReferencesPointIntoTheirOwnCopy) {
    engine::Template& tpl = Make(R"({"name": "R", "components": [{"type": "Probe", "properties": {
        "target": "Body", "peer": "", "marker": "Body", "targets": ["Body", ""]}}],
        "children": [{"name": "Body", "components": [{"type": "Marker"}]}]})");
    Handle<SceneObject> a = engine::Instantiate(tpl);
    Handle<SceneObject> b = engine::Instantiate(tpl);
    for (const Handle<SceneObject>& h : {a, b}) {
        auto* p = h->GetComponent<Probe>();
        SceneObject* body = h->Find("Body");
        EXPECT_EQ(p->target.Get(), body);
        EXPECT_EQ(p->peer.Get(), p);
        EXPECT_EQ(p->marker.Get(), body->GetComponent<Marker>());
        ASSERT_EQ(p->targets.size(), 2u);
        EXPECT_EQ(p->targets[0].Get(), body);
        EXPECT_EQ(p->targets[1].Get(), h.Get());
    }
    // Two instances of one template must not end up pointing at the same child.
    EXPECT_NE(a->GetComponent<Probe>()->target.Get(), b->GetComponent<Probe>()->target.Get());
}

// The path leads to an object, but that object has no Marker. The field stays empty, a warning
// names both, and the instance is still made.
TEST_F(InstantiateTest, ComponentReferenceToAMissingComponentReadsNone) {
    engine::Template& tpl = Make(R"({"name": "R", "components": [{"type": "Probe", "properties": {"marker": "Body"}}],
        "children": [{"name": "Body"}]})");
    // Starts after the template has been read, so the warning must come from the instantiation.
    engine::LogCapture log;
    Handle<SceneObject> r = engine::Instantiate(tpl);
    EXPECT_FALSE(r->GetComponent<Probe>()->marker);
    EXPECT_TRUE(log.Contains("'Body' has no Marker", engine::LogLevel::Warning));
}

// The source holds each kind of link that a copy treats in its own way: into its own tree, to an
// object outside it, to an asset, and to a value behind a shared pointer. Links inside the tree
// must move to the copy, and those leading out must stay.
TEST_F(InstantiateTest, LiveCopyTakesTheTablesStateAsItIsNow) {
    FakeAsset* clip = assets.Add("clip");
    SceneObject* outside = SceneObject::Create("Outside");
    // Sits outside the copied tree, so there is no counterpart to which the link could be moved.
    auto* outsideProbe = outside->AddComponent<Probe>();
    SceneObject* src = SceneObject::Create("Src");
    SceneObject* child = SceneObject::Create("Child", src);
    SceneObject* hidden = SceneObject::Create("Hidden", src);
    hidden->SetActive(false);
    src->SetTag("Player");
    src->SetLayer(8);
    auto* p = src->AddComponent<Probe>();
    auto* m = child->AddComponent<Marker>();
    m->id = 11;
    // Disabled before the copy is made, so the copied marker must get Awake but no OnEnable.
    m->SetEnabled(false);
    p->count = 42;
    p->transient = 5;
    p->v3 = Vector3(1, 2, 3);
    p->turn = engine::Quaternion::Euler(10, 20, 30);
    p->mask = engine::Layers::GetMask("Water");
    p->target = child;
    p->marker = m;
    p->peer = outsideProbe;
    p->asset = clip;
    // Puts a link to the child inside a struct inside a list, to show that remapping goes down
    // into nested values.
    p->bursts = {Burst{1, 2, {3, 4}, child}};
    p->optional = std::make_shared<Burst>(Burst{5, 6, {}, {}});
    p->extra = engine::json::Tree(engine::json::Tree::Elements{1, 2});
    // Drops the calls made while the source was built, so the next record belongs to the copy
    // alone.
    TakeCalls();

    Handle<SceneObject> copy = engine::Instantiate(*src);
    ASSERT_TRUE(copy);
    // Three calls and no more: the child's marker is disabled, and "Hidden" has no components.
    EXPECT_EQ(TakeCalls(), (Calls_{"Src.Probe.Awake", "Src.Probe.OnEnable", "Child.Marker.Awake"}));
    EXPECT_EQ(copy->Tag(), "Player");
    EXPECT_EQ(copy->Layer(), 8);
    // The inactive child counts as well, since it is copied like the other.
    ASSERT_EQ(copy->ChildCount(), 2u);
    EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
    auto* q = copy->GetComponent<Probe>();
    SceneObject* copyChild = copy->Find("Child");
    EXPECT_EQ(q->count, 42);
    EXPECT_EQ(q->transient, 0.0f);  // not in the field table: not copied
    EXPECT_EQ(q->v3, Vector3(1, 2, 3));
    EXPECT_EQ(q->turn, p->turn);
    EXPECT_EQ(q->mask, p->mask);
    EXPECT_EQ(q->target.Get(), copyChild);
    EXPECT_EQ(q->marker.Get(), copyChild->GetComponent<Marker>());
    EXPECT_EQ(q->peer.Get(), outsideProbe);  // outside the copied tree: kept
    EXPECT_EQ(q->asset.Get(), clip);
    ASSERT_EQ(q->bursts.size(), 1u);
    // Still pointing at the source's child here would mean that only top-level fields were
    // remapped.
    EXPECT_EQ(q->bursts[0].origin.Get(), copyChild);
    ASSERT_NE(q->optional, nullptr);
    EXPECT_NE(q->optional, p->optional);  // a copy, not shared
    EXPECT_EQ(q->optional->count, 6);
    EXPECT_EQ(q->extra, p->extra);
    EXPECT_FALSE(copyChild->GetComponent<Marker>()->Enabled());
    EXPECT_EQ(copyChild->GetComponent<Marker>()->id, 11);
    // The source is untouched.
    EXPECT_EQ(p->target.Get(), child);
    EXPECT_EQ(p->transient, 5.0f);
}

TEST_F(InstantiateTest, PlacementKeepsLocalOrWorldPose) {
    // Turning and scaling go through float arithmetic, so poses are compared with a small
    // tolerance.
    auto near = [](Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-4f; };
    // The parent is moved, turned and scaled at once, so leaving out any one of the three gives a
    // wrong position.
    SceneObject* parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition(Vector3(10, 0, 0));
    parent->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    parent->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
    engine::Template& tpl = Make(R"({"name": "R", "position": [1, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]})");

    Handle<SceneObject> local = engine::Instantiate(tpl, parent, false);
    EXPECT_TRUE(near(local->GetTransform()->LocalPosition(), Vector3(1, 0, 0)));
    // Local (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees about y to (0, 0, -2), and
    // moved by the parent's (10, 0, 0).
    EXPECT_TRUE(near(local->GetTransform()->Position(), Vector3(10, 0, -2)));
    // With true, the template's pose is read as a world pose, so the local values must cancel the
    // parent's move, turn and scale.
    Handle<SceneObject> world = engine::Instantiate(tpl, parent, true);
    EXPECT_TRUE(near(world->GetTransform()->Position(), Vector3(1, 0, 0)));
    EXPECT_TRUE(near(world->GetTransform()->LossyScale(), Vector3(1, 1, 1)));
    EXPECT_NEAR(engine::Quaternion::Angle(world->GetTransform()->Rotation(), engine::Quaternion::Identity()), 0.0f, 1e-3f);

    // A live source under a moved parent: keepWorld keeps where it is in the world.
    SceneObject* src = SceneObject::Create("Src", parent);
    // In the world this is (12, 0, 0): (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and
    // moved by 10.
    src->GetTransform()->SetLocalPosition(Vector3(0, 0, 1));
    Vector3 srcWorld = src->GetTransform()->Position();
    Handle<SceneObject> dupWorld = engine::Instantiate(*src, nullptr, true);
    EXPECT_EQ(dupWorld->Parent(), nullptr);
    EXPECT_TRUE(near(dupWorld->GetTransform()->Position(), srcWorld));
    // The source has local scale 1 under a parent scaled by 2. Without that parent, the copy has
    // to carry the 2 itself to keep its size.
    EXPECT_TRUE(near(dupWorld->GetTransform()->LossyScale(), Vector3(2, 2, 2)));
    // With false, the local values are taken over unchanged, and without a parent they are the
    // world position too.
    Handle<SceneObject> dupLocal = engine::Instantiate(*src, nullptr, false);
    EXPECT_TRUE(near(dupLocal->GetTransform()->Position(), Vector3(0, 0, 1)));
}

}  // namespace
}  // namespace templatetest
