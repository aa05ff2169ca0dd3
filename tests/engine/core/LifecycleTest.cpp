// Which callbacks run, in which order, for each lifecycle event.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using engine::Handle;
using engine::HeldTree;
using engine::Object;
using engine::SceneObject;
using enginetest::CallLog;
using enginetest::Recorder;
using Entries = std::vector<std::string>;

// Builds scenes by name for the table below.
struct World {
    // The recorders keep a pointer to this log, so it has to outlive them.
    CallLog log;
    // Handles rather than raw pointers, so an entry for a destroyed object reads null instead of
    // dangling.
    std::map<std::string, Handle<SceneObject>> objects;
    std::map<std::string, Handle<Recorder>> comps;

    // The parent is looked up by name and must have been made earlier; an empty name makes a root.
    // Making a second object with the same name replaces the entry.
    SceneObject* Make(const std::string& name, const std::string& parent = "", bool active = true) {
        SceneObject* o = enginetest::MakeObject(name, parent.empty() ? nullptr : O(parent), active);
        objects[name] = o;
        return o;
    }
    // The entry is stored only after AddComponent returns, so a hook that runs during the add
    // cannot look its own label up yet. Entries in the log read object, label, callback, as in
    // "O.A.Awake". Labels share one map for the whole world and should be unique, even across
    // objects.
    Recorder* Add(const std::string& object, const std::string& label) {
        Recorder* r = O(object)->AddComponent<Recorder>(&log, label);
        comps[label] = r;
        return r;
    }
    // An unknown name throws from at(), while a known but destroyed object gives null.
    SceneObject* O(const std::string& name) { return objects.at(name).Get(); }
    Recorder* C(const std::string& label) { return comps.at(label).Get(); }
    // Puts a separator into the log, so an expected list can show which step of an action caused
    // which callbacks.
    void Mark() { log.Add("|"); }
    void Frame() { engine::Engine::Current().Frame(); }
};

// One row of the table: setup builds the starting state, action makes the calls, and the log of
// the action has to equal the expected list exactly, so an extra callback fails as surely as a
// lacking one.
struct LifecycleCase {
    const char* name;
    std::function<void(World&)> setup;   // its callbacks are not checked
    std::function<void(World&)> action;  // the calls under test
    Entries expected;
};

// No fixed steps here: the frame tests cover them.
class LifecycleTable : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The step is far longer than the few frames a test runs, which keeps fixed updates out of
        // the expected lists.
        engine::Time::SetFixedDeltaTime(1000.0f);
    }
};

// Each row gets a fresh engine and World from the loop below, so rows can reuse names and do not
// depend on their order. The lambdas capture nothing and reach their objects through the World
// they are given.
const LifecycleCase kCases[] = {
    {"add to an active object runs Awake then OnEnable", [](World& w) { w.Make("O"); },
     [](World& w) { w.Add("O", "A"); }, {"O.A.Awake", "O.A.OnEnable"}},
    {"add to an inactive object runs nothing", [](World& w) { w.Make("O", "", false); },
     [](World& w) { w.Add("O", "A"); }, {}},
    {"first activation: Awake and OnEnable per component in order",
     [](World& w) {
         // The object has to be inactive before the components are added, otherwise they would
         // wake during the setup. On activation A gets both callbacks before B gets its first.
         w.Make("O", "", false);
         w.Add("O", "A");
         w.Add("O", "B");
     },
     [](World& w) { w.O("O")->SetActive(true); }, {"O.A.Awake", "O.A.OnEnable", "O.B.Awake", "O.B.OnEnable"}},
    {"Awake runs for a disabled component; OnEnable waits for enabling",
     [](World& w) {
         w.Make("O", "", false);
         // Disabled while the object is still inactive, so A has run nothing yet when the action
         // begins.
         w.Add("O", "A")->SetEnabled(false);
     },
     [](World& w) {
         w.O("O")->SetActive(true);
         w.Mark();
         w.C("A")->SetEnabled(true);
     },
     {"O.A.Awake", "|", "O.A.OnEnable"}},
    {"deactivate runs OnDisable",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
     },
     [](World& w) { w.O("O")->SetActive(false); }, {"O.A.OnDisable"}},
    {"reactivate runs OnEnable, not Awake again",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
         // The OnDisable from this call is dropped with the rest of the setup log; only the
         // reactivation is compared.
         w.O("O")->SetActive(false);
     },
     [](World& w) { w.O("O")->SetActive(true); }, {"O.A.OnEnable"}},
    {"SetActive without a change runs nothing",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
     },
     [](World& w) {
         // Both calls set a state that already holds, so neither may produce a callback.
         w.O("O")->SetActive(true);
         w.C("A")->SetEnabled(true);
     },
     {}},
    {"disable and enable a component",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
         w.Add("O", "B");
     },
     [](World& w) {
         w.C("A")->SetEnabled(false);
         w.C("A")->SetEnabled(true);
     },
     {"O.A.OnDisable", "O.A.OnEnable"}},
    {"enabling on an inactive object waits for the activation",
     [](World& w) {
         w.Make("O");
         // A was added to an active object, so its Awake has already run in the setup. That is why
         // the activation shows OnEnable alone.
         w.Add("O", "A")->SetEnabled(false);
         w.O("O")->SetActive(false);
     },
     [](World& w) {
         w.C("A")->SetEnabled(true);
         w.Mark();
         w.O("O")->SetActive(true);
     },
     {"|", "O.A.OnEnable"}},
    {"deactivating a parent disables the subtree in pre-order",
     [](World& w) {
         // Three levels deep, to show that the parent is disabled before its child and the child
         // before the grandchild. Immediate destruction goes the other way round.
         w.Make("P");
         w.Add("P", "A");
         w.Make("C", "P");
         w.Add("C", "B");
         w.Make("G", "C");
         w.Add("G", "D");
     },
     [](World& w) { w.O("P")->SetActive(false); }, {"P.A.OnDisable", "C.B.OnDisable", "G.D.OnDisable"}},
    {"activating a parent skips inactive children",
     [](World& w) {
         w.Make("P", "", false);
         w.Add("P", "A");
         w.Make("C", "P");
         w.Add("C", "B");
         w.Make("I", "P", false);
         w.Add("I", "X");
     },
     [](World& w) { w.O("P")->SetActive(true); }, {"P.A.Awake", "P.A.OnEnable", "C.B.Awake", "C.B.OnEnable"}},
    {"nested first activation: objects pre-order, components in order",
     [](World& w) {
         w.Make("P", "", false);
         w.Add("P", "A1");
         w.Add("P", "A2");
         w.Make("C", "P");
         w.Add("C", "B");
         w.Make("G", "C");
         w.Add("G", "D");
         // C2 is the next sibling of C but comes after G: the subtree of C is finished first.
         w.Make("C2", "P");
         w.Add("C2", "E");
     },
     [](World& w) { w.O("P")->SetActive(true); },
     {"P.A1.Awake", "P.A1.OnEnable", "P.A2.Awake", "P.A2.OnEnable", "C.B.Awake", "C.B.OnEnable", "G.D.Awake",
      "G.D.OnEnable", "C2.E.Awake", "C2.E.OnEnable"}},
    {"destroy immediate: OnDisable then OnDestroy, children before parents",
     [](World& w) {
         // The destruction makes two passes over the tree, each from the deepest object up. Every
         // component is disabled before the first OnDestroy runs, so no OnDestroy meets a
         // component of the tree that is still enabled.
         w.Make("P");
         w.Add("P", "A");
         w.Make("C", "P");
         w.Add("C", "B");
         w.Make("G", "C");
         w.Add("G", "D");
     },
     [](World& w) { Object::DestroyImmediate(w.O("P")); },
     {"G.D.OnDisable", "C.B.OnDisable", "P.A.OnDisable", "G.D.OnDestroy", "C.B.OnDestroy", "P.A.OnDestroy"}},
    {"destroy immediate of a disabled component runs OnDestroy only",
     [](World& w) {
         w.Make("O");
         // The matching OnDisable already ran here, so the destruction must not send a second one.
         w.Add("O", "A")->SetEnabled(false);
     },
     [](World& w) { Object::DestroyImmediate(w.C("A")); }, {"O.A.OnDestroy"}},
    {"destroying an object that never woke runs nothing",
     [](World& w) {
         // OnDestroy is the counterpart of Awake: a component that never woke is removed silently.
         w.Make("O", "", false);
         w.Add("O", "A");
     },
     [](World& w) { Object::DestroyImmediate(w.O("O")); }, {}},
    {"deferred destroy of an object: it runs to the end of the frame",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
         // This frame uses up Start, so the compared frame shows only Update and LateUpdate.
         w.Frame();
     },
     [](World& w) {
         // A pending object still takes part in the frame; its OnDisable and OnDestroy follow
         // after LateUpdate.
         Object::Destroy(w.O("O"));
         w.Mark();
         w.Frame();
     },
     {"|", "O.A.Update", "O.A.LateUpdate", "O.A.OnDisable", "O.A.OnDestroy"}},
    {"deferred destroy of one component",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
         w.Add("O", "B");
         w.Frame();
     },
     [](World& w) {
         Object::Destroy(w.C("A"));
         w.Frame();
         w.Mark();
         // The second frame proves that A is really gone and that B goes on without it.
         w.Frame();
     },
     {"O.A.Update", "O.B.Update", "O.A.LateUpdate", "O.B.LateUpdate", "O.A.OnDisable", "O.A.OnDestroy", "|",
      "O.B.Update", "O.B.LateUpdate"}},
    {"instantiate: a held tree runs its callbacks on release, pre-order",
     [](World&) {},
     [](World& w) {
         HeldTree tree("P");
         // The root comes from the held tree and not from Make, so it is registered by hand; Add
         // and Make look it up by name.
         w.objects["P"] = tree.Root();
         w.Add("P", "A");
         w.Make("C", "P");
         w.Add("C", "B");
         w.Make("I", "P", false);
         w.Add("I", "X");
         // Added after the children, yet it wakes before them. The order comes from the shape of
         // the tree at release, not from the order of the calls.
         w.Add("P", "A2");
         w.Mark();
         tree.Release();
     },
     {"|", "P.A.Awake", "P.A.OnEnable", "P.A2.Awake", "P.A2.OnEnable", "C.B.Awake", "C.B.OnEnable"}},
    {"instantiate under an inactive parent waits for its activation",
     [](World& w) { w.Make("Pool", "", false); },
     [](World& w) {
         HeldTree tree("P", w.O("Pool"));
         w.objects["P"] = tree.Root();
         w.Add("P", "A");
         // The release ends the hold, but the parent is still inactive, so the log stays empty up
         // to the mark.
         tree.Release();
         w.Mark();
         w.O("Pool")->SetActive(true);
     },
     {"|", "P.A.Awake", "P.A.OnEnable"}},
    {"Start once, just before the first Update",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A");
         w.Add("O", "B");
     },
     [](World& w) {
         // A frame goes phase by phase over all components: every Start, then every Update, then
         // every LateUpdate. The second frame has no Start.
         w.Frame();
         w.Mark();
         w.Frame();
     },
     {"O.A.Start", "O.B.Start", "O.A.Update", "O.B.Update", "O.A.LateUpdate", "O.B.LateUpdate", "|", "O.A.Update",
      "O.B.Update", "O.A.LateUpdate", "O.B.LateUpdate"}},
    {"a component added during Update gets its callbacks from the next phase on",
     [](World& w) {
         w.Make("O");
         // The hook runs after its own entry is logged, which is why "O.A.Update" stands before
         // the callbacks of B.
         w.Add("O", "A")->on["Update"] = [&w](Recorder& self) {
             // The hook removes itself, otherwise the second frame would add another B.
             self.on.erase("Update");
             w.Add("O", "B");
         };
     },
     [](World& w) {
         // B wakes at once but gets neither Start nor LateUpdate in this frame. Its Start comes
         // with the next one, ahead of its first Update.
         w.Frame();
         w.Mark();
         w.Frame();
     },
     {"O.A.Start", "O.A.Update", "O.B.Awake", "O.B.OnEnable", "O.A.LateUpdate", "|", "O.B.Start", "O.A.Update",
      "O.B.Update", "O.A.LateUpdate", "O.B.LateUpdate"}},
    {"a component enabled during Update starts in the next frame",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A")->on["Update"] = [&w](Recorder& self) {
             self.on.erase("Update");
             // B is looked up when the hook runs, so it may be added after the hook is set.
             w.C("B")->SetEnabled(true);
         };
         // Awake already ran during the add, before the disabling, so enabling it later shows only
         // OnEnable.
         w.Add("O", "B")->SetEnabled(false);
     },
     [](World& w) {
         w.Frame();
         w.Mark();
         w.Frame();
     },
     {"O.A.Start", "O.A.Update", "O.B.OnEnable", "O.A.LateUpdate", "|", "O.B.Start", "O.A.Update", "O.B.Update",
      "O.A.LateUpdate", "O.B.LateUpdate"}},
    {"a disabled component gets no Start or Update until enabled",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A")->SetEnabled(false);
     },
     [](World& w) {
         w.Frame();
         w.Mark();
         // Enabled before the frame begins, so Start and Update follow in that same frame, unlike
         // enabling from inside an Update.
         w.C("A")->SetEnabled(true);
         w.Frame();
     },
     {"|", "O.A.OnEnable", "O.A.Start", "O.A.Update", "O.A.LateUpdate"}},
    {"phase callbacks follow creation order, not the hierarchy",
     [](World& w) {
         w.Make("P");
         w.Make("C", "P");
         // The component on the child is created first and therefore goes first in each phase,
         // although its object sits below P.
         w.Add("C", "B");
         w.Add("P", "A");
     },
     [](World& w) { w.Frame(); },
     {"C.B.Start", "P.A.Start", "C.B.Update", "P.A.Update", "C.B.LateUpdate", "P.A.LateUpdate"}},
    {"a component destroying its own object immediately inside Update",
     [](World& w) {
         w.Make("O");
         w.Add("O", "A")->on["Update"] = [](Recorder& self) {
             // Runs the whole destruction inside the callback. B has started but not yet been
             // updated, and the phase in progress must skip it.
             Object::DestroyImmediate(self.Owner());
             // Still safe to touch the component until the callback returns.
             EXPECT_EQ(self.Label(), "A");
             // The handle already reads none although the component's memory is still there.
             EXPECT_FALSE(Handle<Recorder>(&self));
         };
         w.Add("O", "B");
     },
     [](World& w) { w.Frame(); },
     {"O.A.Start", "O.B.Start", "O.A.Update", "O.A.OnDisable", "O.B.OnDisable", "O.A.OnDestroy", "O.B.OnDestroy"}},
    {"moving under an inactive parent disables; back to the root enables",
     [](World& w) {
         w.Make("Pool", "", false);
         w.Make("O");
         w.Add("O", "A");
     },
     [](World& w) {
         // The expected list has no ParentChanged for this move, which leaves the component
         // inactive. For the move back it comes after OnEnable.
         w.O("O")->SetParent(w.O("Pool"));
         w.Mark();
         w.O("O")->SetParent(nullptr);
     },
     {"O.A.OnDisable", "|", "O.A.OnEnable", "O.A.ParentChanged"}},
    {"pool preload: create under an active root, then deactivate",
     [](World& w) { w.Make("Pool"); },
     [](World& w) {
         // Made active on purpose: Awake runs now, so taking the item out of the pool later needs
         // only OnEnable.
         w.Make("Item", "Pool");
         w.Add("Item", "A");
         w.O("Item")->SetActive(false);
     },
     {"Item.A.Awake", "Item.A.OnEnable", "Item.A.OnDisable"}},
};

TEST_F(LifecycleTable, CallbacksRunInTheExpectedOrder) {
    for (const LifecycleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        // Applied again after the reset, so every row runs with the step length chosen in SetUp.
        engine::Time::SetFixedDeltaTime(1000.0f);
        World w;
        c.setup(w);
        // Empties the log, so only callbacks caused by the action are compared.
        w.log.Take();
        c.action(w);
        EXPECT_EQ(w.log.Take(), c.expected);
        // The recorders write through a pointer to w.log, so they have to be gone while the log
        // still exists.
        engine::Engine::Reset();  // before `w` goes
    }
}

TEST_F(LifecycleTable, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    // Has to exist before the frame runs, or the logged exception would not be captured.
    engine::LogCapture capture;
    World w;
    w.Make("O");
    Recorder* a = w.Add("O", "A");
    a->on["Update"] = [](Recorder&) { throw std::runtime_error("boom"); };
    w.Add("O", "B");
    w.log.Take();
    w.Frame();
    // A still gets its LateUpdate and B its Update: the exception ends one callback, not the
    // component's turn in later phases or anybody else's.
    EXPECT_EQ(w.log.Take(), (Entries{"O.A.Start", "O.B.Start", "O.A.Update", "O.B.Update", "O.A.LateUpdate",
                                     "O.B.LateUpdate"}));
    // Two separate checks, so the test does not depend on the text between the object's name and
    // the callback's.
    EXPECT_TRUE(capture.Contains("Exception in O.", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("Update: boom", engine::LogLevel::Error));
}

TEST_F(LifecycleTable, AThrowingAwakeStillEnables) {
    engine::LogCapture capture;
    CallLog log;
    struct Throwing : engine::ScriptComponent {
        explicit Throwing(CallLog* l) : log(l) {}
        CallLog* log;
        void Awake() override { throw std::runtime_error("bad awake"); }
        void OnEnable() override { log->Add("OnEnable"); }
    };
    SceneObject* o = SceneObject::Create("O");
    // The exception must not leave AddComponent either; the caller still receives the component.
    EXPECT_NE(o->AddComponent<Throwing>(&log), nullptr);
    EXPECT_EQ(log.Take(), (Entries{"OnEnable"}));
    EXPECT_TRUE(capture.Contains("Awake: bad awake", engine::LogLevel::Error));
}

TEST_F(LifecycleTable, DeferredDestroyKeepsHandlesLiveInOnDestroyImmediateDoesNot) {
    World w;
    // Both flags start with the opposite of the expected value, so a hook that never runs makes
    // the test fail.
    bool liveInDeferred = false;
    bool liveInImmediate = true;
    w.Make("D");
    w.Add("D", "A")->on["OnDestroy"] = [&](Recorder& self) { liveInDeferred = static_cast<bool>(Handle<Recorder>(&self)); };
    w.Make("I");
    w.Add("I", "B")->on["OnDestroy"] = [&](Recorder& self) { liveInImmediate = static_cast<bool>(Handle<Recorder>(&self)); };
    Handle<SceneObject> d = w.O("D");
    Object::Destroy(d.Get());
    EXPECT_TRUE(d);
    EXPECT_TRUE(d->IsDestroyPending());
    // An immediate destroy ends the liveness before OnDestroy runs; a deferred one ends it only
    // afterwards. Code in OnDestroy that passes handles to its own component sees this difference.
    Object::DestroyImmediate(w.O("I"));
    EXPECT_FALSE(w.objects["I"]);
    EXPECT_FALSE(liveInImmediate);
    w.Frame();
    EXPECT_TRUE(liveInDeferred);
    EXPECT_FALSE(d);
}

TEST_F(LifecycleTable, AChildPendingDestroyStaysListedUntilTheEndOfTheFrame) {
    SceneObject* env = SceneObject::Create("Environment");
    SceneObject::Create("Old1", env);
    SceneObject::Create("Old2", env);
    for (SceneObject* c : env->GetChildren()) Object::Destroy(c);
    SceneObject::Create("New", env);
    // The two pending children count along with the new one. Code that clears a parent and refills
    // it in the same frame sees both generations.
    EXPECT_EQ(env->ChildCount(), 3u);
    // The search by name also returns pending objects, so a lookup after Destroy can still find
    // the old one.
    EXPECT_EQ(env->Find("Old1"), env->GetChild(0));
    E().Frame();
    ASSERT_EQ(env->ChildCount(), 1u);
    EXPECT_EQ(env->GetChild(0)->Name(), "New");
}

TEST_F(LifecycleTable, ParentRemovalDestroysPendingChildrenFirst) {
    World w;
    w.Make("P");
    w.Add("P", "A");
    w.Make("C", "P");
    w.Add("C", "B");
    // The parent is queued before its child on purpose; the order of the requests must not decide
    // the order of the removal.
    Object::Destroy(w.O("P"));
    Object::Destroy(w.O("C"));
    w.log.Take();
    w.Frame();
    Entries got = w.log.Take();
    // The frame first logs Start, Update and LateUpdate for both components, 6 entries, so only
    // the last 4 belong to the removal.
    Entries tail(got.end() - 4, got.end());
    // Child and parent go in one removal with its two passes. The child's own request must not
    // lead to a second set of callbacks.
    EXPECT_EQ(tail, (Entries{"C.B.OnDisable", "P.A.OnDisable", "C.B.OnDestroy", "P.A.OnDestroy"}));
    EXPECT_FALSE(w.objects["C"]);
}

TEST_F(LifecycleTable, OnlyOverriddenFrameCallbacksAreListed) {
    struct UpdateOnly : engine::ScriptComponent {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Nothing : engine::ScriptComponent {};
    SceneObject* o = SceneObject::Create("O");
    auto* u = o->AddComponent<UpdateOnly>();
    o->AddComponent<Nothing>();
    E().Frame();
    E().Frame();
    EXPECT_EQ(u->updates, 2);
    // Both scripts are counted, including the one that overrides nothing.
    EXPECT_EQ(E().ScriptCount(), 2u);
}

}  // namespace

namespace {

// Carries no behaviour; it is only a type for the probe to search for.
struct Marker : engine::ScriptComponent {};

// What a root's callbacks see of the subtree below it ("Body", "Body/Tip" with a Marker).
struct SubtreeProbe : engine::ScriptComponent {
    struct Seen {
        std::string callback;
        bool bodyActive;
        bool tipActive;
        bool foundMarker;  // GetComponentInChildren, active objects only
        bool foundByName;  // SceneObject::FindByName
        // Lets the tests compare whole lists of observations at once.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    void Awake() override { Look("Awake"); }
    void OnEnable() override { Look("OnEnable"); }
    void OnDisable() override { Look("OnDisable"); }
    // Takes one snapshot per callback. A lookup that finds nothing counts as inactive, so a probe
    // that wakes before its subtree is built shows up as false values rather than a crash.
    void Look(const char* callback) {
        SceneObject* body = Owner()->Find("Body");
        SceneObject* tip = Owner()->Find("Body/Tip");
        seen.push_back({callback, body && body->ActiveInHierarchy(), tip && tip->ActiveInHierarchy(),
                        GetComponentInChildren<Marker>() != nullptr, SceneObject::FindByName("Tip") != nullptr});
    }
};

// Builds Root(probe)/Body/Tip(marker) under `root`.
SubtreeProbe* BuildProbeTree(SceneObject* root) {
    // The probe is added before its subtree exists, so the caller must pass a root that is
    // inactive or held. Under an active root, Awake would run here and find neither Body nor Tip.
    auto* probe = root->AddComponent<SubtreeProbe>();
    SceneObject* body = SceneObject::Create("Body", root);
    SceneObject::Create("Tip", body)->AddComponent<Marker>();
    return probe;
}

using Seen = SubtreeProbe::Seen;

TEST_F(LifecycleTable, AnAncestorsCallbacksSeeTheWholeSubtreeActive) {
    // The states of the whole subtree have to change before the first callback runs, so even the
    // root's Awake already sees Tip as active.
    const Seen awake{"Awake", true, true, true, true};
    const Seen enable{"OnEnable", true, true, true, true};
    struct Case {
        const char* name;
        std::function<SubtreeProbe*()> activate;
    };
    const Case cases[] = {
        {"SetActive on the root",
         [] {
             SceneObject* root = SceneObject::Create("Root");
             root->SetActive(false);
             SubtreeProbe* probe = BuildProbeTree(root);
             root->SetActive(true);
             return probe;
         }},
        {"SetActive on an inactive parent of the root",
         [] {
             SceneObject* pool = SceneObject::Create("Pool");
             pool->SetActive(false);
             // Root is active by its own flag and held back only by the pool, so here the
             // activation comes from above the probe.
             SubtreeProbe* probe = BuildProbeTree(SceneObject::Create("Root", pool));
             pool->SetActive(true);
             return probe;
         }},
        {"release of a held tree (instantiate)",
         [] {
             HeldTree tree("Root");
             SubtreeProbe* probe = BuildProbeTree(tree.Root());
             tree.Release();
             return probe;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        SubtreeProbe* probe = c.activate();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->seen, (std::vector<Seen>{awake, enable}));
        // The mirror: the root's OnDisable sees the subtree already inactive.
        probe->seen.clear();
        // Root() is the topmost ancestor. In the pool case that is the pool, so the deactivation
        // also comes from above the probe's object.
        probe->Owner()->Root()->SetActive(false);
        EXPECT_EQ(probe->seen, (std::vector<Seen>{{"OnDisable", false, false, false, false}}));
    }
}

TEST_F(LifecycleTable, ACallbackThatDeactivatesADescendantWinsOverTheActivation) {
    SceneObject* root = SceneObject::Create("Root");
    root->SetActive(false);
    World w;
    // Registered by hand because the root was made without Make; the calls below find it by name.
    w.objects["Root"] = root;
    // Switches C off while the activation of the tree is still under way, before the walk gets to
    // it.
    w.Add("Root", "A")->on["Awake"] = [](Recorder& self) { self.Owner()->Find("C")->SetActive(false); };
    w.Make("C", "Root");
    w.Add("C", "B");
    w.Make("G", "C");
    w.Add("G", "D");
    w.log.Take();
    root->SetActive(true);
    // The walk has to look at the current state when it reaches an object. Going by a list made at
    // the start would wake B and D on objects that are inactive by then.
    EXPECT_EQ(w.log.Take(), (Entries{"Root.A.Awake", "Root.A.OnEnable"}));
    EXPECT_FALSE(w.O("G")->ActiveInHierarchy());
    w.O("C")->SetActive(true);
    // The skipped objects have lost nothing: their first real activation still runs Awake before
    // OnEnable.
    EXPECT_EQ(w.log.Take(), (Entries{"C.B.Awake", "C.B.OnEnable", "G.D.Awake", "G.D.OnEnable"}));
}

TEST_F(LifecycleTable, AComponentActivatedDuringTheStartPhaseStartsInThatFrame) {
    World w;
    w.Make("O");
    w.Make("Late", "", false);
    // L is created before A, so it comes first in the Update phase even though it starts after A.
    w.Add("Late", "L");
    // Start runs once, so this hook does not need to remove itself as the Update hooks above do.
    w.Add("O", "A")->on["Start"] = [&w](Recorder&) {
        w.O("Late")->SetActive(true);
        w.Add("O", "B");
    };
    w.log.Take();
    w.Frame();
    // Components that become active while Starts are running are started in the same phase and
    // then take part in the rest of the frame. During Update it is too late for that, and they
    // wait for the next frame.
    EXPECT_EQ(w.log.Take(), (Entries{"O.A.Start", "Late.L.Awake", "Late.L.OnEnable", "O.B.Awake", "O.B.OnEnable",
                                     "Late.L.Start", "O.B.Start", "Late.L.Update", "O.A.Update", "O.B.Update",
                                     "Late.L.LateUpdate", "O.A.LateUpdate", "O.B.LateUpdate"}));
}

TEST_F(LifecycleTable, DestroyingManySiblingsKeepsTheRestInOrderWithTheirCallbacks) {
    World w;
    SceneObject* parent = w.Make("P");
    for (int i = 0; i < 10; ++i) {
        w.Make("C" + std::to_string(i), "P");
        w.Add("C" + std::to_string(i), "R" + std::to_string(i));
    }
    for (int i = 0; i < 6; ++i) w.Make("Root" + std::to_string(i));
    // Uses up every Start before the log is emptied.
    w.Frame();
    w.log.Take();
    // Every other child and every other extra root, pending together.
    for (int i = 0; i < 10; i += 2) Object::Destroy(w.O("C" + std::to_string(i)));
    for (int i = 0; i < 6; i += 2) Object::Destroy(w.O("Root" + std::to_string(i)));
    bool siblingLiveInOnDestroy = false;
    // C4 is queued after C2 in the same frame, and C2's OnDestroy must still find it live.
    w.C("R2")->on["OnDestroy"] = [&](Recorder&) { siblingLiveInOnDestroy = static_cast<bool>(w.objects["C4"]); };
    w.Frame();
    Entries got = w.log.Take();
    Entries removal;
    // The frame also logs Update and LateUpdate entries, which do not matter here.
    for (const std::string& e : got) {
        if (e.find("OnDisable") != std::string::npos || e.find("OnDestroy") != std::string::npos) removal.push_back(e);
    }
    // Separately queued objects are finished one by one, OnDisable and then OnDestroy. The two
    // passes apply only within a single tree.
    EXPECT_EQ(removal, (Entries{"C0.R0.OnDisable", "C0.R0.OnDestroy", "C2.R2.OnDisable", "C2.R2.OnDestroy",
                                "C4.R4.OnDisable", "C4.R4.OnDestroy", "C6.R6.OnDisable", "C6.R6.OnDestroy",
                                "C8.R8.OnDisable", "C8.R8.OnDestroy"}));
    EXPECT_TRUE(siblingLiveInOnDestroy);  // objects destroyed in one frame go together
    std::vector<std::string> names;
    for (SceneObject* c : parent->Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"C1", "C3", "C5", "C7", "C9"}));
    // The odd numbers were never queued and must still be live.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<bool>(w.objects["C" + std::to_string(i)]), i % 2 == 1);
    names.clear();
    for (SceneObject* r : E().ActiveScene().GetRoots()) names.push_back(r->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Root1", "Root3", "Root5"}));
    // Indices close up after the removal: C3 moves from index 3 to 1, for example.
    for (size_t i = 0; i < parent->ChildCount(); ++i) EXPECT_EQ(parent->GetChild(i)->SiblingIndex(), int(i));
}

}  // namespace
