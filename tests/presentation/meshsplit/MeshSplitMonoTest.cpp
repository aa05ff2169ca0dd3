// The scattering of a dead monster's body with real physics pieces: one piece per frame
// on a random walk from the death force, the drop force, the cut effect, the colliders
// shrunk in a shoot moment, and the reset (pose and collider sizes) when the pool takes
// the body back.

#include <memory>

#include "MeshSplitTestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entity/CombatLinks.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/WorldParts.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "presentation/meshsplit/MeshSplitMono.h"

namespace {

using ZanGame::MeshSplitInfo;
using ZanGame::MeshSplitMono;

// Drives MeshSplitMono frame by frame and reads the velocities, poses and collider sizes of its
// pieces. Two fakes take the place of the particle and shoot-moment utilities, and the world that
// carries them is published through GameplayService. The order matters: Body runs one frame so
// that the pieces are recorded, StartSplitMesh begins the scattering, later frames release the
// pieces one by one, and the drop force follows after the record's wait. Where exact velocities
// are expected, the random draws are scripted first.
class FakeParticles final : public ZanGame::IParticleUtility {
public:
    engine::Transform* AddParticle(const std::string& path, engine::Transform* parent, std::int32_t maxCount,
                                   bool isAutoDestory, std::int32_t duration) override {
        // A call is flattened into one line of text, such as "... under m101_split max 1 auto 0",
        // so a test can compare path, parent, limit, mode and duration at once; a null parent
        // reads "none".
        calls.push_back(path + " under " + (parent ? parent->Owner()->Name() : "none") + " max " +
                        std::to_string(maxCount) + (isAutoDestory ? " auto" : " timed") + " " + std::to_string(duration));
        // The caller gets no transform back, so the component under test has to manage without
        // one.
        return nullptr;
    }
    std::vector<std::string> calls;
};

class FakeShootMoment final : public ZanGame::IShootMomentUtility {
public:
    void DelayGameOver(ZanGame::EGameResult) override {}
    bool HasBoss() override { return false; }
    bool IsShootMoment() override { return shootMoment; }
    // Tests write this flag directly, before the scattering that should see it.
    bool shootMoment = false;
};

class MeshSplitMonoTest : public meshtest::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        // A fixed seed keeps the draws repeatable in the tests that script none.
        engine::Random::InitState(7);
        auto world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        world->utilitiesGather()->SetParticleUtility(particles);
        world->utilitiesGather()->SetShootMomentUtility(shootMoment);
        // The local pointer ends with SetUp, so the fixture keeps no world of its own and a test
        // that clears the service must hold a copy to restore it.
        ZanGame::GameplayService::Instance()->world = world;
    }
    void TearDown() override {
        // Scripted draws that a test left unused must not reach the next one.
        engine::Random::ClearScript();
        ZanGame::GameplayService::Instance()->world.reset();
        ZanGame::WorldParts::Reset();
        ZanGame::CombatLinks::Reset();
        MeshTest::TearDown();
    }

    // The middles of the ranges are easy to trace: 0 for x, 6 for y, 4 for z and 0 for the spin.
    // The two parameters are the wait before the drop and the drop's velocity change per step.
    static std::shared_ptr<MeshSplitInfo> Info(float forceSeconds = 0.1f, float dorpForce = -0.5f) {
        auto info = std::make_shared<MeshSplitInfo>();
        info->id = 1;
        info->forceX = {-1, 1};
        info->forceY = {4, 8};
        info->forceZ = {2, 6};
        info->forceTorque = {-10, 10};
        info->forceSeconds = forceSeconds;
        info->dorpForce = dorpForce;
        return info;
    }

    // A pre-split body: `count` pieces a metre apart, each a body (gravity off) with a box.
    MeshSplitMono* Body(int count) {
        engine::SceneObject* root = engine::SceneObject::Create("m101_split");
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* piece = engine::SceneObject::Create("piece" + std::to_string(i), root);
            // Each piece gets a pose of its own, for example x 2 and a turn of 20 degrees for
            // piece 2, so a reset that mixed up the pieces would show.
            piece->GetTransform()->SetLocalPosition({static_cast<float>(i), 0.5f, 0.0f});
            piece->GetTransform()->SetLocalEulerAngles({0.0f, 10.0f * static_cast<float>(i), 0.0f});
            piece->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
            piece->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        }
        auto* split = root->AddComponent<MeshSplitMono>();
        Frames(1);  // its first frame: the pieces are recorded
        return split;
    }
    static engine::Rigidbody* Piece(MeshSplitMono* split, size_t i) { return split->rigidbodyList[i].Get(); }
    static engine::Vector3 V(MeshSplitMono* split, size_t i) { return Piece(split, i)->Velocity(); }
    static void ExpectNear(engine::Vector3 a, engine::Vector3 b, const std::string& what) {
        EXPECT_LT((a - b).Magnitude(), 1e-4f) << what << ": " << a.ToString() << " vs " << b.ToString();
    }

    std::shared_ptr<FakeParticles> particles = std::make_shared<FakeParticles>();
    std::shared_ptr<FakeShootMoment> shootMoment = std::make_shared<FakeShootMoment>();
};

TEST_F(MeshSplitMonoTest, PiecesAreThrownOnePerFrameOnARandomWalkFromTheDeathForce) {
    MeshSplitMono* split = Body(3);
    ASSERT_EQ(split->length, 3);
    // Velocity draws at the upper ends, spins at the lower ends.
    std::vector<double> draws;
    // A piece takes six draws, three for its velocity and then three for its spin, which makes 18
    // values for three pieces; 1 picks the upper end of a range and 0 the lower.
    for (int i = 0; i < 3; ++i) draws.insert(draws.end(), {1, 1, 1, 0, 0, 0});
    engine::Random::ScriptValues(draws);

    split->StartSplitMesh({1, 2, 3}, Info());
    EXPECT_EQ(particles->calls, std::vector<std::string>{"Prefabs/effect/monsterCutMesh.prefab under m101_split max 1 auto 0"});
    EXPECT_FALSE(Piece(split, 0)->UseGravity()) << "nothing before the next frame";

    // y starts at the upper end of forceY (8); each piece adds the upper ends to the last.
    const engine::Vector3 expected[3] = {{2, 16, 9}, {3, 24, 15}, {4, 32, 21}};
    // From the force {1, 2, 3} x runs 1+1=2, 3, 4 and z runs 3+6=9, 15, 21, because each piece
    // continues from the velocity of the one before it.
    for (size_t i = 0; i < 3; ++i) {
        Frames(1);
        EXPECT_TRUE(Piece(split, i)->UseGravity()) << i;
        ExpectNear(V(split, i), expected[i], "piece " + std::to_string(i));
        ExpectNear(Piece(split, i)->AngularVelocity(), {-10, -10, -10}, "spin");
        if (i + 1 < 3) {
            EXPECT_FALSE(Piece(split, i + 1)->UseGravity()) << "the next piece waits a frame";
        }
    }
    EXPECT_FALSE(split->isDropForce);

    // The drop force starts forceSeconds after the last release.
    const double released = engine::Time::GameTime();
    int frames = 0;
    // The limit of 100 frames ends the loop if the drop never starts, and the assertion after it
    // then reports the failure.
    while (!split->isDropForce && frames < 100) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(split->isDropForce);
    EXPECT_GE(engine::Time::GameTime() - released, 0.1 - 1e-6);
    // The wait can only end on a frame boundary: 0.1 s is 6.4 frames of 1/64 s, so a few frames of
    // lateness are allowed.
    EXPECT_LT(engine::Time::GameTime() - released, 0.1 + 3.0 / 64.0);

    // With one physics step per frame: gravity plus the drop's velocity change per step.
    Frames(1, 0.02);
    const float before = V(split, 0).y;
    Frames(1, 0.02);
    const float withDrop = V(split, 0).y - before;
    // Switching the drop off by hand leaves gravity alone in the next step, so the difference
    // between the two velocity changes is the drop's share, the record's -0.5.
    split->isDropForce = false;
    const float before2 = V(split, 0).y;
    Frames(1, 0.02);
    const float gravityOnly = V(split, 0).y - before2;
    EXPECT_NEAR(withDrop - gravityOnly, -0.5f, 1e-3f);
    EXPECT_LT(gravityOnly, 0.0f);
}

TEST_F(MeshSplitMonoTest, TheDeathForceRaisesTheStartingHeightOnlyWhenItIsNotZero) {
    struct Case {
        engine::Vector3 force;
        engine::Vector3 first;  // the first piece's velocity with every draw at the middle
    };
    // Middle draws add {0, 6, 4}. A zero force keeps y at 0+6=6. Any other force starts y at 8 or
    // at its own y if that is larger: {0, 2, 0} gives 8+6=14, {0, 20, 0} gives 20+6=26, and {1,
    // -3, 5} gives {1+0, 8+6, 5+4}.
    const Case cases[] = {
        {{0, 0, 0}, {0, 6, 4}},
        {{0, 2, 0}, {0, 14, 4}},
        {{0, 20, 0}, {0, 26, 4}},
        {{1, -3, 5}, {1, 14, 9}},
    };
    for (const Case& c : cases) {
        MeshSplitMono* split = Body(1);
        engine::Random::ScriptValues({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
        split->StartSplitMesh(c.force, Info());
        Frames(1);
        ExpectNear(V(split, 0), c.first, c.force.ToString());
        ExpectNear(Piece(split, 0)->AngularVelocity(), {}, "spin at the middle of its range");
        // The body goes before the next case, which builds another with the same names.
        engine::Object::DestroyImmediate(split->Owner());
    }
}

TEST_F(MeshSplitMonoTest, ABodyWithoutPiecesStillStartsItsDropForce) {
    MeshSplitMono* split = Body(0);
    // With no pieces to release only the wait remains: 0.05 s is 3.2 frames, so two frames are too
    // few and eight are enough.
    split->StartSplitMesh({0, 0, 0}, Info(0.05f));
    Frames(2);
    EXPECT_FALSE(split->isDropForce);
    Frames(6);
    EXPECT_TRUE(split->isDropForce);

    engine::LogCapture log;
    split->StartSplitMesh({0, 0, 0}, nullptr);
    EXPECT_TRUE(log.Contains("no MeshSplitInfo record", engine::LogLevel::Error));
}

TEST_F(MeshSplitMonoTest, InAShootMomentTheCollidersShrinkAfterTheDropStarts) {
    struct Case {
        bool run;
        bool shootMoment;
        float size;
    };
    // The colliders shrink only when a world is present and its utility reports a shoot moment;
    // lacking either, they keep their 0.5.
    for (const Case c : {Case{true, true, 0.05f}, Case{true, false, 0.5f}, Case{false, true, 0.5f}}) {
        shootMoment->shootMoment = c.shootMoment;
        // This copy keeps the world alive while the service's pointer is cleared, so that it can
        // be put back at the end of the case.
        std::shared_ptr<ZanGame::EntityWorld> kept = ZanGame::GameplayService::Instance()->world;
        if (!c.run) ZanGame::GameplayService::Instance()->world.reset();
        MeshSplitMono* split = Body(2);
        split->StartSplitMesh({0, 0, 0}, Info(0.1f));
        Frames(3);  // both pieces out
        int frames = 0;
        while (!split->isDropForce && frames++ < 100) Frames(1);
        auto* box = split->rigidbodyList[1]->Owner()->GetComponent<engine::BoxCollider>();
        // Counted from the frame in which the drop started, 18 frames are 0.281 s and the four
        // after them make 0.344 s, one on each side of the 0.3 s limit.
        Frames(18);  // about 0.28 s
        EXPECT_FLOAT_EQ(box->Size().x, 0.5f) << "not before 0.3 s";
        Frames(4);
        EXPECT_FLOAT_EQ(box->Size().x, c.size) << c.run << c.shootMoment;
        ZanGame::GameplayService::Instance()->world = kept;
        engine::Object::DestroyImmediate(split->Owner());
    }
}

TEST_F(MeshSplitMonoTest, DeactivationPutsEveryPieceBackAndAReuseStartsAfresh) {
    shootMoment->shootMoment = true;
    MeshSplitMono* split = Body(3);
    engine::SceneObject* body = split->Owner();
    split->StartSplitMesh({0, 0, 5}, Info(0.05f));
    // The 35 frames are 0.547 s, more than the three release frames, the 0.05 s wait and the 0.3 s
    // before shrinking take together.
    Frames(35);  // released, dropping, colliders shrunk
    auto* box = split->rigidbodyList[0]->Owner()->GetComponent<engine::BoxCollider>();
    ASSERT_FLOAT_EQ(box->Size().x, 0.05f);
    // The piece must really have moved, or the check of the restored position below would prove
    // nothing.
    EXPECT_GT((Piece(split, 0)->GetTransform()->LocalPosition() - engine::Vector3{0, 0.5f, 0}).Magnitude(), 0.1f);

    // The reset has to happen inside the deactivation itself, since no frame runs before the
    // checks that follow.
    body->SetActive(false);  // the pool takes it back
    EXPECT_FALSE(split->isDropForce);
    EXPECT_FLOAT_EQ(box->Size().x, 0.5f) << "the template's size again";
    for (size_t i = 0; i < 3; ++i) {
        const engine::Transform* t = Piece(split, i)->GetTransform();
        ExpectNear(t->LocalPosition(), {static_cast<float>(i), 0.5f, 0.0f}, "recorded position");
        EXPECT_LT(engine::Vector3::Distance(t->LocalEulerAngles(), {0.0f, 10.0f * static_cast<float>(i), 0.0f}), 1e-3f);
        EXPECT_FALSE(Piece(split, i)->UseGravity());
    }

    // Reused with a longer wait: released from piece 0 again, each still until its frame.
    body->SetActive(true);
    for (size_t i = 0; i < 3; ++i) ExpectNear(V(split, i), {}, "still");
    split->StartSplitMesh({0, 0, 0}, Info(0.5f));
    Frames(1);
    EXPECT_TRUE(Piece(split, 0)->UseGravity());
    EXPECT_FALSE(Piece(split, 1)->UseGravity());
    // Only piece 0 is out at this point; the interrupted release must neither leave its gravity on
    // nor carry on after the body is activated again.
    body->SetActive(false);  // in the middle of the release
    body->SetActive(true);
    EXPECT_FALSE(Piece(split, 0)->UseGravity());
    split->StartSplitMesh({0, 0, 0}, Info(0.5f));
    Frames(4);
    Frames(20);  // 0.31 s: the first use's wait would have ended
    EXPECT_FALSE(split->isDropForce) << "the wait is the current record's";
    // These bring the time since the last release to about 0.58 s, past the 0.5 s of the current
    // record.
    Frames(16);
    EXPECT_TRUE(split->isDropForce);
}

}  // namespace
