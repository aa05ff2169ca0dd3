// Scene objects: finding, children, re-parenting events, component lookups,
// messages, the registry, scenes.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using engine::Component;
using engine::ComponentRegistry;
using engine::Engine;
using engine::Handle;
using engine::HeldTree;
using engine::Object;
using engine::SceneObject;
using engine::ScriptComponent;
using enginetest::CallLog;
using enginetest::Recorder;
using Entries = std::vector<std::string>;

class SceneObjectTest : public enginetest::EngineTest {};

// Three empty scripts serve as lookup targets: MeshRenderer derives from Renderer so that searches
// by base type can be checked, and Collider is unrelated so that it can be the type a search
// misses.
struct Renderer : ScriptComponent {};
struct MeshRenderer : Renderer {};
struct Collider : ScriptComponent {};

TEST_F(SceneObjectTest, PathFind) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* a1 = SceneObject::Create("a", root);
    SceneObject* a2 = SceneObject::Create("a", root);
    SceneObject* b = SceneObject::Create("b", a1);
    SceneObject* c = SceneObject::Create("c", b);
    SceneObject* x = SceneObject::Create("x", a2);  // only under the second "a"
    // Turning b off also makes c inactive in the hierarchy, so the "a/b" and "a/b/c" cases both
    // run through inactive objects.
    b->SetActive(false);
    struct Case {
        const char* path;
        SceneObject* expected;
    };
    // Each segment is matched against direct children of the object reached so far, and an empty
    // path gives the starting object. "b" fails because it is a grandchild of Root, "a/b/c/d"
    // because c has no children, and "a//b" and "a/" because an empty segment matches no child
    // here.
    const Case cases[] = {
        {"", root},     {"a", a1},      {"a/b", b},     {"a/b/c", c},  // inactive objects are found
        {"a/x", nullptr},                                              // no backtracking to the second "a"
        {"b", nullptr}, {"a/b/c/d", nullptr}, {"a//b", nullptr},      {"a/", nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(root->Find(k.path), k.expected) << '"' << k.path << '"';
    // The same x is found when the search starts at the second "a", which shows that "a/x" fails
    // from Root because the first "a" was chosen.
    EXPECT_EQ(a2->Find("x"), x);
}

TEST_F(SceneObjectTest, FindByNameSearchesActiveObjectsDepthFirstRootsInOrder) {
    SceneObject* r1 = SceneObject::Create("R1");
    // The inner Create runs first, so Mid becomes the first child of R1 and its Target is reached
    // before the shallower one created on the next line.
    SceneObject* deep = SceneObject::Create("Target", SceneObject::Create("Mid", r1));
    SceneObject* shallow = SceneObject::Create("Target", r1);
    SceneObject* r2 = SceneObject::Create("Target");
    EXPECT_EQ(SceneObject::FindByName("Target"), deep);  // depth first, in child order
    // From here the current match is switched off step by step, so the search has to move on to
    // the next candidate: deep, then shallow, then r2.
    deep->SetActive(false);
    EXPECT_EQ(SceneObject::FindByName("Target"), shallow);
    // Deactivating the root hides its whole subtree. The shallow Target and Mid still have their
    // own flags on, yet neither can be found.
    r1->SetActive(false);
    EXPECT_EQ(SceneObject::FindByName("Target"), r2);
    EXPECT_EQ(SceneObject::FindByName("Mid"), nullptr);
    EXPECT_EQ(SceneObject::FindByName("nothing"), nullptr);
    // DontDestroyOnLoad moves the object out of the active scene, so this checks that the search
    // covers the persistent scene too.
    SceneObject::DontDestroyOnLoad(SceneObject::Create("Kept"));
    EXPECT_NE(SceneObject::FindByName("Kept"), nullptr);
}

TEST_F(SceneObjectTest, ChildrenOrderAndSiblingIndex) {
    SceneObject* p = SceneObject::Create("P");
    SceneObject* a = SceneObject::Create("A", p);
    SceneObject* b = SceneObject::Create("B", p);
    SceneObject* c = SceneObject::Create("C", p);
    // Joins the child names afresh on each call, so one string comparison shows the whole current
    // order.
    auto names = [p] {
        std::string s;
        for (SceneObject* child : p->Children()) s += child->Name();
        return s;
    };
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(p->ChildCount(), 3u);
    EXPECT_EQ(p->GetChild(1), b);
    EXPECT_EQ(c->Parent(), p);
    // Moving a child closes the gap it leaves: ABC becomes BCA, and A ends at index 2, the last of
    // three.
    a->SetAsLastSibling();
    EXPECT_EQ(names(), "BCA");
    EXPECT_EQ(a->SiblingIndex(), 2);
    a->SetAsFirstSibling();
    EXPECT_EQ(names(), "ABC");
    // C moves from index 2 to index 1 and pushes B back by one, giving ACB.
    c->SetSiblingIndex(1);
    EXPECT_EQ(names(), "ACB");
    engine::LogCapture capture;
    // With three children the valid indexes are 0 to 2. An index beyond them gives null and a
    // logged error, not an exception.
    EXPECT_EQ(p->GetChild(7), nullptr);
    EXPECT_TRUE(capture.Contains("out of range", engine::LogLevel::Error));
    EXPECT_TRUE(b->IsChildOf(p));
    EXPECT_FALSE(p->IsChildOf(b));
    EXPECT_EQ(b->Root(), p);
}

TEST_F(SceneObjectTest, SetParentRaisesParentAndChildrenChanged) {
    CallLog log;
    SceneObject* oldParent = SceneObject::Create("Old");
    oldParent->AddComponent<Recorder>(&log, "O");
    SceneObject* newParent = SceneObject::Create("New");
    newParent->AddComponent<Recorder>(&log, "N");
    SceneObject* moved = SceneObject::Create("M", oldParent);
    moved->AddComponent<Recorder>(&log, "M");
    // K sits one level below the moved object, to show that ParentChanged also reaches descendants
    // whose own parent stays the same.
    SceneObject::Create("K", moved)->AddComponent<Recorder>(&log, "K");
    // Take returns the entries so far and empties the log. Calling it here drops what the setup
    // produced, so the next Take holds just the effects of SetParent.
    log.Take();
    ASSERT_TRUE(moved->SetParent(newParent));
    // The order is part of the contract: the moved subtree hears first, from the top down, then
    // the parent that lost the child, then the one that gained it. Entries read as object,
    // recorder label, message.
    EXPECT_EQ(log.Take(), (Entries{"M.M.ParentChanged", "K.K.ParentChanged", "Old.O.ChildrenChanged",
                                   "New.N.ChildrenChanged"}));
    EXPECT_EQ(moved->Parent(), newParent);
    EXPECT_EQ(oldParent->ChildCount(), 0u);
    // Same parent: nothing happens.
    EXPECT_TRUE(moved->SetParent(newParent));
    // The repeated call still reports success, so a true result does not mean that anything moved
    // or that messages were sent.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SceneObjectTest, SetParentRefusesCyclesAndDyingParents) {
    engine::LogCapture capture;
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", a);
    // Both calls would close a loop in the hierarchy, one through a child and one directly on the
    // object itself. They return false and leave the existing links as they were.
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);

    SceneObject* dying = SceneObject::Create("Dying");
    SceneObject* other = SceneObject::Create("Other");
    // Both results start with the opposite of what is expected, so the checks below fail if the
    // OnDestroy hook does not run.
    bool moved = true;
    SceneObject* created = other;
    // The hook tries to attach to the object while it is being destroyed, once by re-parenting and
    // once by creating a child. It captures locals by reference, which works because
    // DestroyImmediate runs it before returning.
    dying->AddComponent<Recorder>(nullptr, "D")->on["OnDestroy"] = [&](Recorder& self) {
        moved = other->SetParent(self.Owner());
        created = SceneObject::Create("Late", self.Owner());
    };
    Object::DestroyImmediate(dying);
    EXPECT_FALSE(moved);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(other->Parent(), nullptr);
    // Four calls are refused in this test, but the bound is three, so the test does not fix
    // exactly how many errors they log together.
    EXPECT_GE(capture.Count(engine::LogLevel::Error), 3u);
}

TEST_F(SceneObjectTest, LayersAndTags) {
    engine::LogCapture capture;
    SceneObject* o = SceneObject::Create("O");
    o->SetLayer(9);
    // An invalid layer is ignored, not clamped or wrapped: after -1 and 32 the layer is still 9.
    o->SetLayer(-1);
    o->SetLayer(32);
    EXPECT_EQ(o->Layer(), 9);
    EXPECT_TRUE(capture.Contains("layer -1", engine::LogLevel::Warning));
    o->SetTag("HeadShot");
    EXPECT_TRUE(o->CompareTag("HeadShot"));
    // Tags are compared with regard to case.
    EXPECT_FALSE(o->CompareTag("headshot"));
    auto* c = o->AddComponent<Collider>();
    // A component answers for its owner here: the tag and the name both come from the object it
    // sits on.
    EXPECT_TRUE(c->CompareTag("HeadShot"));
    EXPECT_EQ(c->Name(), "O");
}

TEST_F(SceneObjectTest, ComponentLookups) {
    SceneObject* root = SceneObject::Create("Root");
    auto* r0 = root->AddComponent<Renderer>();
    auto* m0 = root->AddComponent<MeshRenderer>();
    // Disabling a component does not hide it from lookups, unlike deactivating its object, which
    // is what happens to Hidden below.
    m0->SetEnabled(false);
    SceneObject* child = SceneObject::Create("Child", root);
    auto* m1 = child->AddComponent<MeshRenderer>();
    SceneObject* hidden = SceneObject::Create("Hidden", child);
    auto* m2 = hidden->AddComponent<MeshRenderer>();
    // The tree is now Root (r0, m0) with the children Child (m1) and Sibling (c3), and the
    // inactive Hidden (m2) under Child.
    hidden->SetActive(false);
    SceneObject* sibling = SceneObject::Create("Sibling", root);
    auto* c3 = sibling->AddComponent<Collider>();

    // r0 was added before m0 and so wins the search for Renderer. The search for MeshRenderer
    // passes over r0, since a base object is not a match for the derived type.
    EXPECT_EQ(root->GetComponent<Renderer>(), r0);          // subclasses match, first in order
    EXPECT_EQ(root->GetComponent<MeshRenderer>(), m0);      // disabled included
    EXPECT_EQ(root->GetComponents<Renderer>(), (std::vector<Renderer*>{r0, m0}));
    EXPECT_EQ(child->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(child->GetComponentInChildren<MeshRenderer>(), m1);  // self first
    EXPECT_EQ(root->GetComponentInChildren<Collider>(), c3);
    // The active filter applies to the starting object as well, so a search from an inactive
    // object finds nothing on it unless true is passed.
    EXPECT_EQ(hidden->GetComponentInChildren<MeshRenderer>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<MeshRenderer>(true), m2);
    // Results come parent before child, so passing true adds m2 after m1 without changing the
    // order of the others.
    EXPECT_EQ(root->GetComponentsInChildren<MeshRenderer>(), (std::vector<MeshRenderer*>{m0, m1}));
    EXPECT_EQ(root->GetComponentsInChildren<MeshRenderer>(true), (std::vector<MeshRenderer*>{m0, m1, m2}));
    EXPECT_EQ(hidden->GetComponentInParent<Renderer>(), m1);  // skips the inactive self
    EXPECT_EQ(hidden->GetComponentInParent<Renderer>(true), m2);
    // The upward search visits ancestors and not their other children, so the Collider on Sibling
    // is out of reach.
    EXPECT_EQ(child->GetComponentInParent<Collider>(), nullptr);
    // A lookup made through a component starts at its owner, so it can return that very component.
    EXPECT_EQ(m1->GetComponentInParent<Renderer>(), m1);
    EXPECT_EQ(c3->GetComponent<engine::Transform>(), sibling->GetTransform());
}

TEST_F(SceneObjectTest, RegistryAddsAndFindsComponentsByName) {
    // The later steps use these names, so the test stops here if either registration fails.
    ASSERT_TRUE(ComponentRegistry::Register<Renderer>("TestRenderer"));
    ASSERT_TRUE(ComponentRegistry::Register<MeshRenderer>("TestMeshRenderer"));
    EXPECT_TRUE(ComponentRegistry::Register<Renderer>("TestRenderer"));  // again: fine
    engine::LogCapture capture;
    // A name stays bound to its first type. Registering the same pair again succeeds, but giving
    // the name to another type is refused with an error.
    EXPECT_FALSE(ComponentRegistry::Register<Collider>("TestRenderer"));
    EXPECT_TRUE(capture.Contains("already taken", engine::LogLevel::Error));

    SceneObject* o = SceneObject::Create("O");
    // Creation by name yields a base pointer, so the cast below checks which class was really
    // built.
    Component* m = o->AddComponent("TestMeshRenderer");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(dynamic_cast<MeshRenderer*>(m), nullptr);
    EXPECT_EQ(m->TypeName(), "TestMeshRenderer");
    // The object is active, so Awake has already run by the time AddComponent returns.
    EXPECT_TRUE(m->HasAwoken());
    // No plain Renderer has been added yet, so the base name can match nothing but the
    // MeshRenderer.
    EXPECT_EQ(o->GetComponent("TestRenderer"), m);  // subclasses match by name too
    EXPECT_EQ(o->GetComponent("Transform"), o->GetTransform());
    // The registry can also be asked by C++ type. The entry it returns is accepted by AddComponent
    // in place of a name.
    const engine::ComponentType* type = ComponentRegistry::Find<Renderer>();
    ASSERT_NE(type, nullptr);
    Component* r = o->AddComponent(*type);
    EXPECT_NE(dynamic_cast<Renderer*>(r), nullptr);
    EXPECT_EQ(o->AddComponent("NoSuchComponent"), nullptr);
    EXPECT_TRUE(capture.Contains("unknown component type 'NoSuchComponent'", engine::LogLevel::Error));
    EXPECT_EQ(o->GetComponent("NoSuchComponent"), nullptr);
}

TEST_F(SceneObjectTest, TheOwnerIsKnownInTheConstructor) {
    struct NeedsOwner : ScriptComponent {
        // This initializer runs during construction. If the owner were attached after the
        // constructor, the name would be "none".
        std::string ownerName = Owner() ? Owner()->Name() : "none";
    };
    auto* c = SceneObject::Create("Early")->AddComponent<NeedsOwner>();
    EXPECT_EQ(c->ownerName, "Early");
}

TEST_F(SceneObjectTest, BroadcastMessageReachesActiveObjectsDisabledComponentsIncluded) {
    CallLog log;
    SceneObject* root = SceneObject::Create("R");
    // A disabled component still gets messages; what stops delivery is an inactive object, as with
    // Off below.
    root->AddComponent<Recorder>(&log, "A")->SetEnabled(false);
    SceneObject* child = SceneObject::Create("C", root);
    child->AddComponent<Recorder>(&log, "B");
    child->AddComponent<Renderer>();  // no receiver: fine
    SceneObject* off = SceneObject::Create("Off", root);
    off->AddComponent<Recorder>(&log, "X");
    off->SetActive(false);
    log.Take();
    // The argument shows up in the recorded entry as (3). SendMessage below passes none, and the
    // receiver logs (0).
    root->BroadcastMessage("OnOrderChanged", 3);
    EXPECT_EQ(log.Take(), (Entries{"R.A.OnOrderChanged(3)", "C.B.OnOrderChanged(3)"}));
    child->SendMessage("Hit");
    EXPECT_EQ(log.Take(), (Entries{"C.B.Hit(0)"}));
    // Being the direct target makes no difference: an inactive object delivers nothing, even to
    // its own components.
    off->BroadcastMessage("Nobody");
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SceneObjectTest, InvokeScriptsIsACallbackBoundary) {
    engine::LogCapture capture;
    CallLog log;
    SceneObject* o = SceneObject::Create("O");
    o->AddComponent<Recorder>(&log, "A");
    o->AddComponent<Recorder>(&log, "B")->SetEnabled(false);
    int calls = 0;
    // The callback throws for A, yet B is still called and the test goes on, because exceptions
    // are caught per script and logged. Two calls also show that the disabled B is included by
    // default.
    o->InvokeScripts("OnTriggerEnter", [&](ScriptComponent&) {
        ++calls;
        throw std::runtime_error("contact failure");
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(capture.Contains("Exception in O.", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("OnTriggerEnter: contact failure", engine::LogLevel::Error));
    calls = 0;
    // Passing false leaves out disabled scripts, so the count drops from two to one.
    o->InvokeScripts("OnPointerClick", [&](ScriptComponent&) { ++calls; }, false);
    EXPECT_EQ(calls, 1);
}

TEST_F(SceneObjectTest, PersistentRootsSurviveAnUnload) {
    CallLog log;
    SceneObject* app = SceneObject::Create("App");
    SceneObject* level = SceneObject::Create("Level");
    level->AddComponent<Recorder>(&log, "L");
    SceneObject* child = SceneObject::Create("Child", app);
    engine::LogCapture capture;
    SceneObject::DontDestroyOnLoad(child);  // not a root: ignored
    EXPECT_TRUE(capture.Contains("not a root", engine::LogLevel::Warning));
    // The whole subtree moves with its root, so the child that was refused a moment ago now
    // reports the persistent scene too.
    SceneObject::DontDestroyOnLoad(app);
    EXPECT_EQ(app->GetScene(), &E().PersistentScene());
    EXPECT_EQ(child->GetScene(), &E().PersistentScene());
    engine::Scene& main = E().ActiveScene();
    EXPECT_EQ(level->GetScene(), &main);
    log.Take();
    // Handles turn false once their object is destroyed, so they can be tested after the unload,
    // when the raw level pointer must no longer be used.
    Handle<SceneObject> hApp = app, hLevel = level;
    main.UnloadRoots();
    // The objects are gone when UnloadRoots returns, with OnDisable sent before OnDestroy.
    EXPECT_EQ(log.Take(), (Entries{"Level.L.OnDisable", "Level.L.OnDestroy"}));
    EXPECT_TRUE(hApp);
    EXPECT_FALSE(hLevel);

    engine::Scene& next = E().CreateScene("Next");
    // New roots go into the active scene, so this must come before creating InNext.
    E().SetActiveScene(next);
    Handle<SceneObject> inNext = SceneObject::Create("InNext");
    EXPECT_EQ(inNext->GetScene(), &next);
    // Closing the active scene destroys its objects and makes another scene active, while
    // persistent objects stay alive.
    E().CloseScene(next);
    EXPECT_FALSE(inNext);
    EXPECT_NE(&E().ActiveScene(), &next);
    EXPECT_TRUE(hApp);
}

TEST_F(SceneObjectTest, AHeldTreeIsInactiveUntilReleasedAndSilentWhenDropped) {
    CallLog log;
    Handle<SceneObject> kept;
    {
        // The inner block ends without a Release, so the tree is destroyed with the holder. While
        // held, the root keeps its own active flag but counts as inactive in the hierarchy, which
        // also hides it from FindByName.
        HeldTree tree("Clone");
        tree.Root()->AddComponent<Recorder>(&log, "A");
        EXPECT_FALSE(tree.Root()->ActiveInHierarchy());
        EXPECT_TRUE(tree.Root()->ActiveSelf());
        EXPECT_EQ(SceneObject::FindByName("Clone"), nullptr);
        kept = tree.Root();
    }  // never released
    EXPECT_FALSE(kept);
    // The recorder was not woken, so dropping the tree sends it no OnDisable or OnDestroy either.
    EXPECT_TRUE(log.Take().empty());

    HeldTree tree("Clone");
    tree.Root()->AddComponent<Recorder>(&log, "A");
    // Release hands back the root and starts the delayed life cycle: Awake first, then OnEnable.
    SceneObject* root = tree.Release();
    EXPECT_EQ(root->Name(), "Clone");
    EXPECT_TRUE(root->ActiveInHierarchy());
    EXPECT_EQ(log.Take(), (Entries{"Clone.A.Awake", "Clone.A.OnEnable"}));
    EXPECT_EQ(SceneObject::FindByName("Clone"), root);
}

TEST_F(SceneObjectTest, NoComponentsOnObjectsBeingDestroyed) {
    engine::LogCapture capture;
    CallLog log;
    SceneObject* o = SceneObject::Create("O");
    Recorder* r = o->AddComponent<Recorder>(&log, "A");
    // The check sits inside the hook because that is when the owner is being destroyed. The
    // warning expected at the end also proves that the hook ran.
    r->on["OnDestroy"] = [](Recorder& self) { EXPECT_EQ(self.Owner()->AddComponent<Renderer>(), nullptr); };
    Object::DestroyImmediate(o);
    EXPECT_TRUE(capture.Contains("being destroyed", engine::LogLevel::Warning));
}

}  // namespace

namespace {

struct ThrowsInConstructor : engine::ScriptComponent {
    ThrowsInConstructor() { throw std::runtime_error("no config"); }
};

TEST_F(SceneObjectTest, AThrowingConstructorGivesNull) {
    engine::LogCapture capture;
    SceneObject* o = SceneObject::Create("O");
    EXPECT_EQ(o->AddComponent<ThrowsInConstructor>(), nullptr);
    // The one remaining component is the Transform that the object was created with; the failed
    // one leaves no entry behind.
    EXPECT_EQ(o->ComponentCount(), 1u);
    EXPECT_TRUE(capture.Contains("no config", engine::LogLevel::Error));
    // The next component still gets its owner.
    EXPECT_EQ(o->AddComponent<Renderer>()->Owner(), o);
}

}  // namespace
