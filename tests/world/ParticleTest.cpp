// The pooled effects: caps, lifetimes by time and by particle stop, the record stack, the
// release into the pool, the one-shot effects of the timed effects, and the scene-side
// effect components.

#include <memory>
#include <string>
#include <vector>

#include "config/RecordsCombat.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/SpriteRenderer.h"
#include "entity/EntityView.h"
#include "entity/effect/EffectSetup.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/effect/SpawnEffectData.h"
#include "world/WorldTestSupport.h"
#include "world/particle/ParticleComponents.h"
#include "world/particle/ParticleSetup.h"

namespace {

using namespace ZanGame;

// These paths serve as template name, as the effect's path and as the key under which the pool
// counts free instances.
constexpr const char* kSpark = "Prefabs/effect/spark.prefab";
constexpr const char* kSmoke = "Prefabs/effect/smoke.prefab";

class ParticleTest : public worldtest::WorldTest {
protected:
    // The parts are registered before MakeWorld, which builds the world from them; the utility can
    // be fetched from the registry only afterwards.
    void SetUp() override {
        WorldTest::SetUp();
        RegisterParticleParts();
        RegisterParticleComponents();
        worldtest::AddTemplate(kSpark, worldtest::EffectJson("spark"));
        worldtest::AddTemplate(kSmoke, worldtest::EffectJson("smoke"));
        MakeWorld();
        particles = registry->ParticleUtility();
        parent = engine::SceneObject::Create("mount")->GetTransform();
    }
    // Counts the instances of one template that lie unused in the pool; an effect that is showing
    // is not included.
    std::size_t Free(const char* path) { return SceneObjectPoolService::Instance()->FreeCount(path); }

    std::shared_ptr<IParticleUtility> particles;
    engine::Transform* parent = nullptr;
};

TEST_F(ParticleTest, TheCapRefusesAnEffectWhileAsManyOfItsTemplateLiveAndMaxCountZeroNeverDoes) {
    struct Case {
        int maxCount;
        int tries;
        int accepted;
    };
    // A cap of 5 accepts five of six tries and a cap of 3 three of four, while 0 means no cap, so
    // all eight are accepted.
    for (const Case& c : {Case{5, 6, 5}, Case{3, 4, 3}, Case{0, 8, 8}}) {
        std::vector<engine::Transform*> made;
        for (int i = 0; i < c.tries; ++i) {
            // A refused effect comes back as null, so only the accepted ones are counted.
            if (auto* fx = particles->AddParticle(kSpark, parent, c.maxCount, false, 100)) made.push_back(fx);
        }
        EXPECT_EQ(static_cast<int>(made.size()), c.accepted) << "maxCount " << c.maxCount;
        // Another template is not counted against this one.
        EXPECT_NE(particles->AddParticle(kSmoke, parent, 1, false, 100), nullptr);
        Steps(5);  // every effect has ended (100 ms)
        EXPECT_TRUE(particles->particles().empty());
        // The cap counts living effects and not all that were ever made, so there is room again
        // once the earlier ones have ended.
        if (c.maxCount > 0) {
            EXPECT_NE(particles->AddParticle(kSpark, parent, c.maxCount, false, 100), nullptr);
        }
        // Lets the effect just added run out, so that the next case starts with an empty list.
        Steps(5);
    }
}

TEST_F(ParticleTest, ATimedEffectEndsInTheStepItsTimeRunsOutAndGoesBackToThePoolThen) {
    engine::Transform* fx = particles->AddParticle(kSpark, parent, 0, false, 500);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Parent(), parent);
    EXPECT_TRUE(fx->Owner()->GetComponent<engine::ParticleSystem>()->IsPlaying());
    // Taken while the effect is showing, so the one extra free instance afterwards is exactly this
    // one.
    const std::size_t freeBefore = Free(kSpark);
    // A step takes 20 ms: after 24 steps 480 of the 500 ms are used and 20 remain, which the 25th
    // step brings to zero.
    Steps(24);
    ASSERT_EQ(particles->particles().size(), 1u);
    EXPECT_EQ(particles->particles().front()->duration, 20);
    Steps(1);  // the 25th step
    EXPECT_TRUE(particles->particles().empty());
    EXPECT_EQ(Free(kSpark), freeBefore + 1);
    // The object is only deactivated and kept by the pool, which is why the pointer can still be
    // used here.
    EXPECT_FALSE(fx->Owner()->ActiveSelf());

    // Duration 0 has no time limit.
    particles->AddParticle(kSpark, parent, 0, false, 0);
    // 4000 ms pass without effect, because this one has neither a time limit nor the automatic
    // end.
    Steps(200);
    EXPECT_EQ(particles->particles().size(), 1u);
}

TEST_F(ParticleTest, AnAutoDestroyEffectEndsOnceItsSystemsHaveStoppedOrAreGone) {
    // Both have duration 0, so time cannot end them and only the state of their particle systems
    // counts.
    engine::Transform* stopped = particles->AddParticle(kSpark, parent, 0, true, 0);
    engine::Transform* destroyed = particles->AddParticle(kSmoke, parent, 0, true, 0);
    ASSERT_TRUE(stopped && destroyed);
    Steps(3);
    EXPECT_EQ(particles->particles().size(), 2u);  // still playing

    // Clearing removes the living particles too. Stopping the emission alone would let them live
    // out their time, and the next step could still find the system busy.
    stopped->Owner()->GetComponent<engine::ParticleSystem>()->Stop(true,
                                                                    engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    // Destroyed immediately and not at the end of a frame, so the component is already gone when
    // the next step looks for it.
    engine::Object::DestroyImmediate(destroyed->Owner()->GetComponent<engine::ParticleSystem>());
    Steps(1);
    EXPECT_TRUE(particles->particles().empty());
    EXPECT_EQ(Free(kSpark), 1u);  // the instance given back (the pool had handed out its ready one)
}

// Gives each effect a reason to end, one by time and one by being stopped, and shows that neither
// is acted on outside a running game.
TEST_F(ParticleTest, NothingEndsBeforeTheRunStartsOrAfterItIsOver) {
    for (EGameStatus status : {EGameStatus::UnStart, EGameStatus::GameOver}) {
        SetStatus(status);
        particles->AddParticle(kSpark, parent, 0, false, 40);
        engine::Transform* auto_ = particles->AddParticle(kSmoke, parent, 0, true, 0);
        particles->StopParticle(auto_);
        // Ten steps are 200 ms, five times the 40 ms of the first effect, yet its time does not
        // run.
        Steps(10);
        EXPECT_EQ(particles->particles().size(), 2u) << static_cast<int>(status);
        SetStatus(EGameStatus::Start);
        // The two steps use up exactly the 40 ms, which shows that the waiting time before was not
        // counted.
        Steps(2);
        EXPECT_TRUE(particles->particles().empty());
    }
}

TEST_F(ParticleTest, ARecordFromTheStackCarriesNoTraceOfItsLastEffect) {
    // Added with values that differ from those of a fresh record, and ended after one step so that
    // its record goes onto the stack.
    particles->AddParticle(kSpark, parent, 3, false, 20);
    Steps(1);
    auto item = particles->RetrieveItem();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->transform);
    EXPECT_TRUE(item->particles.empty());
    EXPECT_EQ(item->duration, 0);
    // True is the value of a fresh record; the effect above was added with false.
    EXPECT_TRUE(item->isAutoDestory);
    EXPECT_TRUE(item->isAlive);
    EXPECT_TRUE(item->path.empty());
    EXPECT_EQ(particles->RetrieveItem() == item, false);  // the stack held one record
}

TEST_F(ParticleTest, AnEffectUnderADeactivatedParentStillGoesBackAndAMissingTemplateRecordsNothing) {
    engine::Transform* fx = particles->AddParticle(kSpark, parent, 0, false, 40);
    parent->Owner()->SetActive(false);
    Steps(2);
    EXPECT_TRUE(particles->particles().empty());
    // The instance has moved under the pool's root, so the deactivated parent no longer holds it.
    EXPECT_EQ(fx->Parent(), SceneObjectPoolService::Instance()->poolRoot()->GetTransform());

    EXPECT_EQ(particles->AddParticle("Prefabs/effect/none.prefab", parent, 0, false, 40), nullptr);
    EXPECT_EQ(particles->AddParticle(nullptr, true, 0), nullptr);
    EXPECT_TRUE(particles->particles().empty());
}

TEST_F(ParticleTest, PlayAndStopReachEverySystemBelowTheObject) {
    engine::SceneObject* root = engine::SceneObject::Create("fx");
    auto* a = root->AddComponent<engine::ParticleSystem>();
    auto* b = engine::SceneObject::Create("child", root)->AddComponent<engine::ParticleSystem>();
    // Switched off so that only PlayParticle can be the reason for the systems to play below.
    a->SetPlayOnAwake(false);
    b->SetPlayOnAwake(false);
    // Returns the systems it started: one on the object itself and one on its child.
    EXPECT_EQ(particles->PlayParticle(root->GetTransform()).size(), 2u);
    EXPECT_TRUE(a->IsPlaying() && b->IsPlaying());
    particles->StopParticle(root->GetTransform());
    EXPECT_FALSE(a->IsPlaying() || b->IsPlaying());
    // A null transform is allowed and gives an empty list.
    EXPECT_TRUE(particles->PlayParticle(nullptr).empty());
}

// The timed effects' one-shot particles: recorded and returned when the utility is in
// the world, returned at once when it is not.
class OneShotParticleTest : public worldtest::WorldTest {
protected:
    // Leaves out the particle parts, so that each test decides before MakeWorld whether the world
    // has the utility.
    void SetUp() override {
        WorldTest::SetUp();
        RegisterEffectParts();
        worldtest::AddTemplate(kSpark, worldtest::EffectJson("spark"));
    }
    // Passes the short name "spark"; the instance is then counted in the pool under the full path
    // in kSpark.
    void Shoot() {
        SpawnEffectData data;
        registry->EffectUtility()->AddParticleEffect(data, "spark", EParticleParent::Noraml, "");
    }
};

TEST_F(OneShotParticleTest, WithoutTheParticleUtilityTheInstanceGoesBackAtOnce) {
    MakeWorld();
    Shoot();
    // No step or frame has run since the shot, so the return happened within the call.
    EXPECT_EQ(SceneObjectPoolService::Instance()->FreeCount(kSpark), 1u);
}

TEST_F(OneShotParticleTest, WithTheParticleUtilityItGoesBackWhenItsSystemsStop) {
    RegisterParticleParts();
    MakeWorld();
    Shoot();
    EXPECT_EQ(SceneObjectPoolService::Instance()->FreeCount(kSpark), 0u);
    ASSERT_EQ(registry->ParticleUtility()->particles().size(), 1u);
    EXPECT_TRUE(registry->ParticleUtility()->particles().front()->isAutoDestory);
    // Frames let the particle system play on, and steps let the utility notice that it has
    // stopped, so both are needed. The limit keeps a system that does not stop from hanging the
    // test.
    for (int i = 0; i < 40 && !registry->ParticleUtility()->particles().empty(); ++i) {
        Frames(1);
        Steps(1);
    }
    EXPECT_TRUE(registry->ParticleUtility()->particles().empty());
    EXPECT_EQ(SceneObjectPoolService::Instance()->FreeCount(kSpark), 1u);
}

TEST_F(ParticleTest, ParticleAutoDestroyRemovesItsObjectOnceItsSystemsStop) {
    engine::SceneObject* fx = engine::SceneObject::Create("fx");
    auto* system = fx->AddComponent<engine::ParticleSystem>();
    // Without looping, 0.1 s of emission and 0.1 s of lifetime leave nothing alive after about 0.2
    // s.
    system->SetLoop(false);
    system->SetDuration(0.1f);
    system->SetStartLifetime(0.1f);
    system->Play();
    fx->AddComponent<ParticleAutoDestroy>();
    // The handle turns false when its object is destroyed, whereas the raw pointer would be left
    // dangling.
    engine::Handle<engine::SceneObject> handle(fx);
    Frames(2);
    EXPECT_TRUE(handle);
    for (int i = 0; i < 30 && handle; ++i) Frames(1);
    EXPECT_FALSE(handle);
    // An object without any particle system counts as finished and is removed within one frame.
    engine::Handle<engine::SceneObject> empty(engine::SceneObject::Create("empty"));
    empty->AddComponent<ParticleAutoDestroy>();
    Frames(1);
    EXPECT_FALSE(empty);
}

TEST_F(ParticleTest, TheSpriteFadeEndsItsRecordThroughTheUtility) {
    engine::Transform* fx = particles->AddParticle(kSpark, parent, 0, false, 20);
    auto* sprite = fx->Owner()->AddComponent<engine::SpriteRenderer>();
    auto* fade = fx->Owner()->AddComponent<SpriteRendererAlphaDestoryMono>();
    fade->Awake();  // collect the sprite added after the instance was made
    // Hands the ending over to the fade: when the 20 ms run out, the step starts the fade and
    // leaves the record in the list.
    particles->particles().front()->destoryRelease = fade;
    Steps(1);
    EXPECT_TRUE(fade->isStartDestory);
    EXPECT_EQ(particles->particles().size(), 1u);  // the fade removes it, not the system
    // The fade advances with frames and not with steps, so no further step is run here.
    for (int i = 0; i < 20 && !particles->particles().empty(); ++i) Frames(1);
    EXPECT_TRUE(particles->particles().empty());
    // Cleared again, so that the pooled instance does not start its next use in the middle of a
    // fade.
    EXPECT_FALSE(fade->isStartDestory);
    EXPECT_EQ(sprite->GetColor().a, 1.0f);  // reset when the pool took the object back
}

TEST_F(ParticleTest, TheTetherStretchesToItsTargetUnlessTheViewPausedIt) {
    engine::SceneObject* chain = engine::SceneObject::Create("chain");
    engine::SceneObject* line = engine::SceneObject::Create("line", chain);
    // The child with the line is the object that gets stretched: its z scale takes on the distance
    // from the chain to the target.
    line->AddComponent<engine::LineRenderer>();
    auto* controller = chain->AddComponent<ChainController>();
    auto* view = chain->AddComponent<EntityView>();
    engine::SceneObject* target = engine::SceneObject::Create("target");
    // The chain stands at the origin, so the target is 6 away and the scale must become 6.
    target->GetTransform()->SetPosition({0, 0, 6});
    controller->MoveToTarget(target->GetTransform(), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(line->GetTransform()->LocalScale().z, 6.0f);
    view->Pause();
    // Moves the target while paused. The distance is now 9, but the scale has to stay at 6 until
    // the view resumes.
    target->GetTransform()->SetPosition({0, 0, 9});
    Frames(1);
    EXPECT_TRUE(controller->isPaused);
    EXPECT_FLOAT_EQ(line->GetTransform()->LocalScale().z, 6.0f);
    view->Resume();
    Frames(1);
    EXPECT_FLOAT_EQ(line->GetTransform()->LocalScale().z, 9.0f);
    // A fixed point replaces the target: the reference to it is dropped, and the scale follows the
    // distance of 2 to the point.
    controller->MoveToPosition({0, 0, 2}, 1.0f);
    Frames(1);
    EXPECT_FALSE(controller->target);
    EXPECT_FLOAT_EQ(line->GetTransform()->LocalScale().z, 2.0f);
}

}  // namespace
