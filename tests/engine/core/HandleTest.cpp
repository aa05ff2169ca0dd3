// Handles: liveness after deferred and immediate destroy, equality, hashing.

#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "EngineTestSupport.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::Handle;
using engine::Object;
using engine::SceneObject;
using engine::ScriptComponent;

// The base fixture supplies E(), the engine whose Frame() carries out the deferred destroys.
class HandleTest : public enginetest::EngineTest {};

struct Mover : ScriptComponent {};
// The second level of inheritance gives the conversion test a chain to climb and to cast back
// down.
struct FastMover : Mover {};

TEST_F(HandleTest, DeferredDestroyKeepsHandlesLiveUntilTheEndOfTheFrame) {
    SceneObject* o = SceneObject::Create("O");
    Handle<SceneObject> h = o;
    Handle<Mover> m = o->AddComponent<Mover>();
    // This only queues the object. Its component shares the fate of the owner, so both handles
    // stay live until Frame() has finished.
    Object::Destroy(o);
    EXPECT_TRUE(h);
    EXPECT_TRUE(m);
    EXPECT_EQ(h.Get(), o);
    E().Frame();
    EXPECT_FALSE(h);
    EXPECT_FALSE(m);
    EXPECT_EQ(h.Get(), nullptr);
    // The operator is called by name to get the raw pointer; writing m-> would need a member and
    // dereference null.
    EXPECT_EQ(m.operator->(), nullptr);
}

TEST_F(HandleTest, DestroyImmediateReadsNoneAtOnce) {
    SceneObject* o = SceneObject::Create("O");
    SceneObject* child = SceneObject::Create("C", o);
    Handle<SceneObject> h = o;
    Handle<SceneObject> hc = child;
    Handle<Mover> m = child->AddComponent<Mover>();
    // The destroy reaches the child and the child's component as well, with no frame in between.
    Object::DestroyImmediate(o);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(m);
}

TEST_F(HandleTest, DestroyingOneComponent) {
    SceneObject* o = SceneObject::Create("O");
    Handle<Mover> a = o->AddComponent<Mover>();
    Handle<Mover> b = o->AddComponent<Mover>();
    Object::DestroyImmediate(a.Get());
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    // With the first of two equal components gone, the search must move on to the second.
    EXPECT_EQ(o->GetComponent<Mover>(), b.Get());
    Object::Destroy(b.Get());
    // A component that is pending destroy is still found by type; only the end of the frame
    // removes it.
    EXPECT_EQ(o->GetComponent<Mover>(), b.Get());
    E().Frame();
    EXPECT_FALSE(b);
    EXPECT_EQ(o->GetComponent<Mover>(), nullptr);
    EXPECT_EQ(o->ComponentCount(), 1u);  // the transform
}

TEST_F(HandleTest, EqualityFollowsTheTargets) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    Handle<SceneObject> a1 = a, a2 = a, hb = b, none;
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, hb);
    EXPECT_EQ(a1, a);
    EXPECT_NE(a1, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Handle<SceneObject>(nullptr), none);

    Object::DestroyImmediate(a);
    EXPECT_EQ(a1, nullptr);
    EXPECT_EQ(a1, none);
    // Equality looks at what the handles read now, so two handles to one dead object still compare
    // equal, and equal to an empty one.
    EXPECT_EQ(a1, a2);
    Object::DestroyImmediate(b);
    EXPECT_EQ(a1, hb);  // both read none
}

TEST_F(HandleTest, ConversionsBetweenHandleTypes) {
    SceneObject* o = SceneObject::Create("O");
    FastMover* fast = o->AddComponent<FastMover>();
    Handle<FastMover> hf = fast;
    // Conversions towards a base type are implicit, as with raw pointers, and comparison works
    // across the types.
    Handle<Mover> hm = hf;
    Handle<Component> hc = hm;
    Handle<Object> ho = hc;
    EXPECT_EQ(hm.Get(), fast);
    EXPECT_EQ(hc, hf);
    EXPECT_EQ(ho, hf);
    EXPECT_EQ(engine::HandleCast<FastMover>(hc).Get(), fast);
    Handle<Component> transform = o->GetTransform();
    // The downward cast checks the real type: a transform is not a Mover, so the result reads
    // none.
    EXPECT_EQ(engine::HandleCast<Mover>(transform), nullptr);
}

TEST_F(HandleTest, HashesAreStableAcrossDeathSoContainersStayConsistent) {
    std::vector<Handle<SceneObject>> handles;
    for (int i = 0; i < 4; ++i) handles.emplace_back(SceneObject::Create("O" + std::to_string(i)));
    std::unordered_map<Handle<SceneObject>, int> value;
    std::unordered_set<Handle<SceneObject>> set;
    for (int i = 0; i < 4; ++i) {
        value[handles[i]] = i;
        set.insert(handles[i]);
    }
    // Two keys die while they are in the containers. A hash computed from the current target would
    // change here and later lookups would search the wrong bucket.
    Object::DestroyImmediate(handles[1].Get());
    Object::DestroyImmediate(handles[2].Get());
    // Dead keys are still found by their own handle and stay distinct.
    EXPECT_EQ(value.at(handles[1]), 1);
    EXPECT_EQ(value.at(handles[2]), 2);
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(set.erase(handles[1]), 1u);
    EXPECT_EQ(set.count(handles[2]), 1u);
    // A handle newly made from the live object must hash like the stored one, otherwise equal keys
    // would not find each other.
    EXPECT_EQ(std::hash<Handle<SceneObject>>()(handles[3]),
              std::hash<Handle<SceneObject>>()(Handle<SceneObject>(handles[3].Get())));
}

TEST_F(HandleTest, AReusedSlotDoesNotRevealTheOldHandle) {
    Handle<SceneObject> old = SceneObject::Create("Old");
    Object::DestroyImmediate(old.Get());
    // The new objects give the engine the chance to reuse the freed slot; the old handle must not
    // resolve to any of them.
    for (int i = 0; i < 8; ++i) SceneObject::Create("New" + std::to_string(i));
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
}

TEST_F(HandleTest, HandlesFromAPreviousEngineReadNone) {
    Handle<SceneObject> o = SceneObject::Create("O");
    Handle<Mover> m = o->AddComponent<Mover>();
    // The handles outlive the engine that made their targets, so reading them must not depend on
    // that engine still being there.
    Engine::Reset();
    EXPECT_FALSE(o);
    EXPECT_FALSE(m);
}

TEST_F(HandleTest, InstanceIdsAreUnique) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // Ids are shared between objects and components, so a transform may not repeat its owner's id.
    EXPECT_NE(a->GetInstanceID(), a->GetTransform()->GetInstanceID());
}

// Assets share the liveness: an Object that is not a scene object only loses it.
TEST_F(HandleTest, OtherObjectsShareTheLiveness) {
    struct Material : Object {
        Material() : Object("mat") {}
    };
    auto m = std::make_unique<Material>();
    Handle<Material> h = m.get();
    // The unique_ptr stays the owner. The end of the frame ends the liveness but must not free the
    // object, or m would free it a second time.
    Object::Destroy(m.get());
    EXPECT_TRUE(h);
    E().Frame();
    EXPECT_FALSE(h);
    // The temporary owner is gone at the end of this statement, so the destructor alone has to end
    // the liveness.
    Handle<Material> h2 = std::make_unique<Material>().get();  // freed at once
    EXPECT_FALSE(h2);
}

}  // namespace
