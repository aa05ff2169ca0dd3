// The scene-object pool: reuse order, release under the root, placement of reused and
// fresh instances, double release, failures cached until Clear, destruction of free
// instances and of the pool itself.

#include <gtest/gtest.h>

#include "AssetsTestSupport.h"
#include "assets/SceneObjectPoolService.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

using assetstest::AssetsTest;
using ZanGame::SceneObjectPoolData;
using ZanGame::SceneObjectPoolService;

const std::string kEffect = "Prefabs/effect/e201003.prefab";  // root at (1, 2, 3), yaw 90, child "Glow"

// The singleton is looked up anew on each call, so a test that calls DestroyInstance gets the next
// pool here and not a dangling pointer to the old one.
SceneObjectPoolService* Pool() { return SceneObjectPoolService::Instance(); }

// Compares axis by axis with a small tolerance, since poses pass through floating-point transform
// math and need not come back bit for bit.
void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Each test starts with the base fixture set up and the resources initialised; the order matters
// because InitResources works on what AssetsTest::SetUp prepared.
class PoolTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // This capture ends with SetUp, so it covers only InitResources and does not overlap a
        // LogCapture that a test opens for itself.
        engine::LogCapture quiet;
        InitResources();
    }
};

// Nothing is retrieved first, so poolRoot() itself has to create the root on demand and hang it
// under the host's object.
TEST_F(PoolTest, RootIsMadeOnFirstUseUnderTheApplicationObject) {
    engine::SceneObject* root = Pool()->poolRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "SceneObjectPool");
    ASSERT_NE(root->Parent(), nullptr);
    EXPECT_EQ(root->Parent()->Name(), "App");
}

// The pool is destroyed after the host is removed, because a root made earlier could already hang
// under the application object. With no parent to keep it alive, the new root has to be in a
// persistent scene itself.
TEST_F(PoolTest, WithoutApplicationObjectTheRootSurvivesSceneLoadsByItself) {
    ZanGame::AssetHost::Install(nullptr);
    SceneObjectPoolService::DestroyInstance();
    engine::SceneObject* root = Pool()->poolRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Parent(), nullptr);
    ASSERT_NE(root->GetScene(), nullptr);
    EXPECT_TRUE(root->GetScene()->IsPersistent());
}

// The free list works as a stack: releasing a and then b leaves b on top, so the next two
// retrievals give b and then a. The two first retrievals must differ because a is still in use
// when b is asked for.
TEST_F(PoolTest, ReleasedInstanceComesBackAndFreeInstancesAreLastInFirstOut) {
    engine::SceneObject* a = Pool()->RetrievePrefab(kEffect, nullptr, false);
    engine::SceneObject* b = Pool()->RetrievePrefab(kEffect, nullptr, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    // The pool marks its instances with this component, which records the resource path and the
    // owning pool. ReleaseObject gets only the object, so this is what ties it back to the right
    // free list.
    auto* data = a->GetComponent<SceneObjectPoolData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->resourcePath(), kEffect);
    EXPECT_EQ(data->pool(), Pool());

    Pool()->ReleaseObject(a);
    Pool()->ReleaseObject(b);
    EXPECT_EQ(Pool()->FreeCount(kEffect), 2u);
    EXPECT_EQ(Pool()->RetrievePrefab(kEffect, nullptr, false), b);
    EXPECT_EQ(Pool()->RetrievePrefab(kEffect, nullptr, false), a);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(Pool()->FreeCount(kEffect), 0u);
}

// Release moves the instance to the root but must keep its local values. The parent stands at x =
// 10, so keeping the world position of a local (4, 5, 6) would read x = 14 under a root at the
// origin.
TEST_F(PoolTest, ReleasedInstanceWaitsInactiveUnderTheRootWithItsLocalPose) {
    engine::SceneObject* parent = engine::SceneObject::Create("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    engine::SceneObject* fx = Pool()->RetrievePrefab(kEffect, {4, 5, 6}, {0, 30, 0}, parent);
    ASSERT_NE(fx, nullptr);
    Pool()->ReleaseObject(fx);
    EXPECT_EQ(fx->Parent(), Pool()->poolRoot());
    EXPECT_FALSE(fx->ActiveSelf());
    ExpectNear(fx->GetTransform()->LocalPosition(), {4, 5, 6});
    EXPECT_NEAR(fx->GetTransform()->LocalEulerAngles().y, 30.0f, 1e-3f);
}

// A reused instance must not show traces of its last use. The template's root pose (1, 2, 3) with
// yaw 90 counts as local to whichever parent is given, so neither the parent at x = 10 nor the
// later one at y = 100 may change the local result.
TEST_F(PoolTest, ReusedInstanceIsPlacedExactlyLikeAFreshOne) {
    engine::SceneObject* parent = engine::SceneObject::Create("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    engine::SceneObject* fresh = Pool()->RetrievePrefab(kEffect, parent, false);
    const engine::Vector3 freshLocal = fresh->GetTransform()->LocalPosition();
    ExpectNear(freshLocal, {1, 2, 3});

    // Move it about, release it, take it back under another parent.
    fresh->GetTransform()->SetLocalPosition({-7, -7, -7});
    // Position and scale are both spoiled on purpose: a pool that only reparents would hand back
    // (-7, -7, -7) at scale 3 instead of (1, 2, 3) at scale 1.
    fresh->GetTransform()->SetLocalScale({3, 3, 3});
    Pool()->ReleaseObject(fresh);
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    other->GetTransform()->SetPosition({0, 100, 0});
    engine::SceneObject* reused = Pool()->RetrievePrefab(kEffect, other, false);
    ASSERT_EQ(reused, fresh);
    EXPECT_EQ(reused->Parent(), other);
    ExpectNear(reused->GetTransform()->LocalPosition(), freshLocal);
    ExpectNear(reused->GetTransform()->LocalScale(), {1, 1, 1});
    EXPECT_NEAR(reused->GetTransform()->LocalEulerAngles().y, 90.0f, 1e-3f);

    // With the pose flag: zero local position and rotation.
    Pool()->ReleaseObject(reused);
    // The same instance had yaw 90 a moment ago, so the zero rotation shows that the flag replaces
    // the template's pose on reuse too.
    engine::SceneObject* posed = Pool()->RetrievePrefab(kEffect, other, true);
    ExpectNear(posed->GetTransform()->LocalPosition(), {0, 0, 0});
    ExpectNear(posed->GetTransform()->LocalEulerAngles(), {0, 0, 0});
}

// While free, the instance hangs under the pool root. Taking it back with a null parent therefore
// has to detach it and also move it into the active scene, or it would stay in the scene that
// holds the root.
TEST_F(PoolTest, ReusedInstanceWithoutParentGoesToTheActiveScene) {
    engine::SceneObject* fx = Pool()->RetrievePrefab(kEffect, nullptr, false);
    Pool()->ReleaseObject(fx);
    engine::SceneObject* again = Pool()->RetrievePrefab(kEffect, nullptr, false);
    ASSERT_EQ(again, fx);
    EXPECT_EQ(again->Parent(), nullptr);
    EXPECT_EQ(again->GetScene(), &E().ActiveScene());
    // No helper object of this name may remain findable once the instance has changed scenes.
    EXPECT_EQ(engine::SceneObject::FindByName("SceneObjectPoolCarrier"), nullptr);
}

// Release switches instances off, so reuse has to restore the template's own active state.
// Switching each instance on would be right for kEffect but wrong for this template, whose root is
// inactive.
TEST_F(PoolTest, InactiveTemplateGivesInactiveInstancesFreshOrReused) {
    const std::string hidden = "Prefabs/effect/hidden.prefab";
    engine::SceneObject* o = Pool()->RetrievePrefab(hidden, nullptr, false);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->ActiveSelf());
    Pool()->ReleaseObject(o);
    EXPECT_EQ(Pool()->RetrievePrefab(hidden, nullptr, false), o);
    EXPECT_FALSE(o->ActiveSelf());
}

// If the second release were listed too, the count would be 2 and the next two retrievals would
// both return fx, giving two users the same object.
TEST_F(PoolTest, DoubleReleaseDoesNothing) {
    engine::SceneObject* fx = Pool()->RetrievePrefab(kEffect, nullptr, false);
    Pool()->ReleaseObject(fx);
    Pool()->ReleaseObject(fx);
    EXPECT_EQ(Pool()->FreeCount(kEffect), 1u);
    EXPECT_EQ(Pool()->RetrievePrefab(kEffect, nullptr, false), fx);
    engine::SceneObject* second = Pool()->RetrievePrefab(kEffect, nullptr, false);
    EXPECT_NE(second, fx) << "the one instance is not handed out twice";
}

// The stranger was created directly and carries no pool data, so there is no list to put it in and
// release destroys it instead. Destruction takes effect with the frame, which is why the handle is
// checked after Frame().
TEST_F(PoolTest, ObjectsThePoolDidNotMakeAreDestroyedAndNullIsIgnored) {
    engine::SceneObject* stranger = engine::SceneObject::Create("Stranger");
    engine::Handle<engine::SceneObject> h(stranger);
    Pool()->ReleaseObject(stranger);
    Pool()->ReleaseObject(nullptr);
    E().Frame();
    EXPECT_FALSE(h);
}

TEST_F(PoolTest, AddPrefabCachesOnceAndLeavesOneReadyInstance) {
    engine::Template* prefab = Pool()->GetRetrievePrefab(kEffect);
    ASSERT_NE(prefab, nullptr);
    // Dropping the first pool empties its cache, so AddPrefab meets a path the new pool does not
    // know. The template pointer stays usable because the pool does not own the template.
    SceneObjectPoolService::DestroyInstance();
    Pool()->AddPrefab(kEffect, prefab);
    // The repeated call must add neither an entry nor a second instance; the root's child count
    // confirms that just one object was made.
    Pool()->AddPrefab(kEffect, prefab);
    EXPECT_EQ(Pool()->GetPrefab(kEffect), prefab);
    EXPECT_EQ(Pool()->FreeCount(kEffect), 1u);
    EXPECT_EQ(Pool()->poolRoot()->ChildCount(), 1u);
}

// A failed load leaves an entry whose template is null, so HasPrefabEntry is true while GetPrefab
// returns null. Callers have to tell a known failure from a path that was not tried yet.
TEST_F(PoolTest, FailedTemplateIsCachedUntilClear) {
    const std::string late = "Prefabs/effect/late.prefab";
    engine::LogCapture log;
    EXPECT_EQ(Pool()->RetrievePrefab(late, nullptr, false), nullptr);
    EXPECT_TRUE(Pool()->HasPrefabEntry(late));
    // AddPrefab for a cached failure is ignored.
    Pool()->AddPrefab(late, Pool()->GetRetrievePrefab(kEffect));
    EXPECT_EQ(Pool()->GetPrefab(late), nullptr);
    // Clear drops failed and good entries alike: late loses its failure mark, and kEffect, loaded
    // a few lines above, has to be loaded again.
    Pool()->Clear();
    EXPECT_FALSE(Pool()->HasPrefabEntry(late));
    EXPECT_EQ(Pool()->GetPrefab(kEffect), nullptr);
    EXPECT_NE(Pool()->RetrievePrefab(kEffect, nullptr, false), nullptr) << "loaded again after Clear";
}

TEST_F(PoolTest, DestroyedFreeInstanceLeavesItsList) {
    engine::SceneObject* fx = Pool()->RetrievePrefab(kEffect, nullptr, false);
    Pool()->ReleaseObject(fx);
    // Destroy only marks the object until the next frame. The count must already be 0 in between,
    // and must stay 0 afterwards, when a pointer left in the list would dangle.
    engine::Object::Destroy(fx);
    EXPECT_EQ(Pool()->FreeCount(kEffect), 0u) << "pending destroy is not handed out";
    E().Frame();
    EXPECT_EQ(Pool()->FreeCount(kEffect), 0u);
    engine::SceneObject* fresh = Pool()->RetrievePrefab(kEffect, nullptr, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
}

TEST_F(PoolTest, DestroyingThePoolTakesFreeInstancesAndRootAndSparesThoseInUse) {
    engine::SceneObject* inUse = Pool()->RetrievePrefab(kEffect, nullptr, false);
    engine::SceneObject* free = Pool()->RetrievePrefab(kEffect, nullptr, false);
    Pool()->ReleaseObject(free);
    // Handles are taken while all three objects live, since a raw pointer cannot tell afterwards
    // whether its object is gone.
    engine::Handle<engine::SceneObject> freeHandle(free), rootHandle(Pool()->poolRoot()), useHandle(inUse);
    SceneObjectPoolService::DestroyInstance();
    E().Frame();
    EXPECT_FALSE(freeHandle);
    EXPECT_FALSE(rootHandle);
    ASSERT_TRUE(useHandle);
    // The dying pool clears the back pointer in instances still in use, so a later release or
    // destroy does not reach into a deleted pool.
    EXPECT_EQ(inUse->GetComponent<SceneObjectPoolData>()->pool(), nullptr);

    // The survivor goes into the next pool and can be destroyed there without harm.
    Pool()->ReleaseObject(inUse);
    EXPECT_EQ(inUse->Parent(), Pool()->poolRoot());
    EXPECT_EQ(Pool()->FreeCount(kEffect), 1u);
    // Having been adopted, the instance must report its destruction to the new pool, whose count
    // drops from 1 to 0.
    engine::Object::Destroy(inUse);
    E().Frame();
    EXPECT_EQ(Pool()->FreeCount(kEffect), 0u);

    // And an instance in use when its pool dies is destroyed safely.
    engine::SceneObject* orphan = Pool()->RetrievePrefab(kEffect, nullptr, false);
    // No pool is created between this call and Frame(), so the orphan is destroyed with no pool to
    // report to.
    SceneObjectPoolService::DestroyInstance();
    engine::Object::Destroy(orphan);
    E().Frame();
}

// After Shutdown the root is not made again on demand, unlike after DestroyInstance. A released
// instance then has nowhere to wait and is destroyed, even though the pool made it.
TEST_F(PoolTest, ShutdownThenReleaseDestroys) {
    engine::SceneObject* fx = Pool()->RetrievePrefab(kEffect, nullptr, false);
    engine::Handle<engine::SceneObject> h(fx);
    Pool()->Shutdown();
    EXPECT_EQ(Pool()->poolRoot(), nullptr);
    Pool()->ReleaseObject(fx);
    E().Frame();
    EXPECT_FALSE(h);
}

}  // namespace
