// The animation state player: durations at entry, the exit step, entries and blends,
// finish callbacks, the fall-back to idle, the pause flag and parsing state files.

#include "entity/AnimationUtility.h"

#include <cmath>

#include "EntityTestSupport.h"
#include "config/ITextAssetSource.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "entity/AnimationComponent.h"
#include "entity/AnimationMachine.h"
#include "entity/EntityWorld.h"

namespace {

using ZanGame::AnimationComponent;
using ZanGame::AnimationSequence;
using ZanGame::AnimationStateData;
using ZanGame::ECharacterStateType;
using ZanGame::IAnimationUtility;

// Checks how animation states are entered, timed and ended on a real world and animator. The
// fixture binds seven state records to one component; a test picks a state with ChangeAnimation,
// advances the world in 20 ms steps and reads the component's machine or the animator. The records
// are shared data, while the clock, duration and entry index live in the machine. Finish callbacks
// are stored on the component as finishBack. Binding must come before any state change, since it
// supplies the records that ids are looked up in.
constexpr int kDuration = 1000000000;

// The asset database takes ownership of the clip, so the returned pointer is a borrowed one. The
// length is in seconds, unlike the milliseconds used by the state records.
engine::AnimationClip* Clip(const std::string& name, float length) {
    return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimationClip>(
        "Assets/BundleResources/Anim/" + name + ".anim", length, 60.0f, engine::WrapMode::Default,
        std::vector<engine::AnimationCurve>{}, std::vector<engine::AnimationEvent>{}));
}

engine::AnimatorState State(const std::string& name, engine::AnimationClip* clip) {
    engine::AnimatorState s;
    s.name = name;
    s.clip = clip;
    return s;
}

// The layer starts in the first state listed, which is why "idle" leads the base layer.
engine::AnimatorLayer Layer(const std::string& name, std::vector<engine::AnimatorState> states) {
    engine::AnimatorLayer l;
    l.name = name;
    l.states = std::move(states);
    l.defaultState = 0;
    return l;
}

// The time is in milliseconds from the start of the state. Leaving out the blend names gives an
// entry that touches no further layer.
AnimationSequence Entry(int time, const std::string& animation, const std::string& blend = "",
                        const std::string& blendLayer = "") {
    AnimationSequence e;
    e.time = time;
    e.animationName = animation;
    e.blendAnimationName = blend;
    e.blendLayerName = blendLayer;
    return e;
}

// The last two arguments decide how long the state lasts: isGetTime takes the length of the first
// entry's clip, otherwise a non-zero fixedTime is used, and with neither the state has no end.
std::shared_ptr<AnimationStateData> MakeState(int id, ECharacterStateType type, std::vector<AnimationSequence> entries,
                                              bool isGetTime = false, int fixedTime = 0) {
    auto s = std::make_shared<AnimationStateData>();
    s->id = id;
    s->type = type;
    s->animations = std::move(entries);
    s->isGetTime = isGetTime;
    s->fixedTime = fixedTime;
    return s;
}

// Gives the tests a world with one actor whose animator has a base layer and a separate aim layer.
// The clip lengths and state times are picked so that expected step counts can be worked out by
// hand.
class AnimationTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        auto* controller = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimatorController>(
            "Assets/BundleResources/Anim/Rider.controller", std::vector<engine::AnimatorParameter>{},
            std::vector<engine::AnimatorLayer>{
                Layer("Base Layer", {State("idle", Clip("idle", 1.0f)), State("shoot", Clip("shoot", 0.7f)),
                                     State("reload", Clip("reload", 1.0f)), State("a", Clip("a", 0.25f)),
                                     State("b", Clip("b", 0.25f)), State("c", Clip("c", 0.25f)),
                                     State("noClip", nullptr)}),
                Layer("aimLayer", {State("aim", Clip("aim", 0.5f))})},
            std::vector<engine::AimRigBone>{}));
        engine::SceneObject* model = engine::SceneObject::Create("Model");
        animator = model->AddComponent<engine::Animator>();
        animator->SetController(controller);

        world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        utility = world->utilitiesGather()->AnimationUtility();
        entity = world->CreateEntity();
        entity->LinkSceneObject(model);
        component = entity->AddEntityComponent<AnimationComponent>();
        component->animator = animator;
        entity->Init();

        idle = MakeState(1, ECharacterStateType::Idle, {Entry(0, "idle")});
        shoot = MakeState(2, ECharacterStateType::Other, {Entry(0, "shoot")}, true);
        // The clip lasts 1 s but the state 500 ms, so the two differ and the stretching of clips
        // can be observed.
        reload = MakeState(3, ECharacterStateType::Other, {Entry(0, "reload")}, false, 500);
        timed = MakeState(4, ECharacterStateType::Other, {Entry(0, "a")}, false, 1000);
        sequence = MakeState(5, ECharacterStateType::Other, {Entry(0, "a"), Entry(200, "b"), Entry(200, "c")});
        blended = MakeState(6, ECharacterStateType::Other, {Entry(0, "a", "aim", "aimLayer")});
        // Names an animation that the controller does not contain, yet has a fixed time, so the
        // duration can be checked apart from the clip lookup.
        missing = MakeState(7, ECharacterStateType::Other, {Entry(0, "noSuchClip")}, false, 500);
        // The idle record is deliberately not first in the list, so finding it depends on its type
        // and not on its position.
        utility->BindingAnimation(component, IAnimationUtility::States{shoot, idle, reload, timed, sequence, blended, missing});
    }
    void TearDown() override {
        world->Shutdown();
        world.reset();
        // The text source is set globally, so the one installed by the parsing test is dropped
        // here and does not reach later tests.
        ZanGame::TextAssets::SetSource(nullptr);
        EntityTest::TearDown();
    }
    // Valid while the component is bound. Destroying the entity clears the machine, so a test that
    // does so must look at the pointer itself.
    ZanGame::AnimationMachine& Machine() { return *component->animationMachine; }
    // World steps of `ms` until `done` holds (at most `limit`); the count, -1 when never.
    int StepsUntil(const std::function<bool()>& done, int ms = 20, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            // The step comes before the check, so the smallest result is 1 even if the condition
            // already held on entry.
            world->Update(ms);
            if (done()) return i;
        }
        return -1;
    }
    // A newly played animation shows up as the target of a transition, so tests ask for the next
    // state rather than the current one. This looks at layer 0; the aim layer is queried directly.
    bool Next(const std::string& name) const { return animator->GetNextAnimatorStateInfo(0).IsName(name); }

    engine::Animator* animator = nullptr;
    std::shared_ptr<ZanGame::EntityWorld> world;
    std::shared_ptr<IAnimationUtility> utility;
    std::shared_ptr<ZanGame::Entity> entity;
    std::shared_ptr<AnimationComponent> component;
    std::shared_ptr<AnimationStateData> idle, shoot, reload, timed, sequence, blended, missing;
};

TEST_F(AnimationTest, BindingKeepsTheListAndFindsTheIdleState) {
    EXPECT_EQ(component->idle, idle);
    EXPECT_EQ(component->animationDatas.size(), 7u);
    EXPECT_FALSE(Machine().currentStateData) << "no state until the first change";
}

TEST_F(AnimationTest, EachEntryFixesTheDurationOfTheState) {
    struct Case {
        const char* what;
        std::shared_ptr<AnimationStateData> state;
        int duration;
    };
    // Computed with the same float arithmetic and floor that the expected duration follows, here
    // 700 ms.
    const int clipMs = static_cast<int>(std::floor(1000.0f * 0.7f));
    const Case cases[] = {
        {"isGetTime: the first entry's clip", shoot, clipMs},
        {"fixedTime", reload, 500},
        {"neither: no end", idle, kDuration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        utility->ChangeAnimation(component, c.state->id, nullptr);
        // No world step has run, so the duration is already fixed by ChangeAnimation itself. A
        // state with no end gets the very large kDuration instead of a special marker.
        EXPECT_EQ(Machine().duration, c.duration);
        // Several machines may use this record with clips of different length, so a duration
        // written into it would leak from one actor to another.
        EXPECT_EQ(c.state->duration, 0) << "the shared record is not written";
    }
}

TEST_F(AnimationTest, AStateExitsOnTheStepAfterItsDurationIsExceeded) {
    int finished = 0;
    utility->ChangeAnimation(component, timed->id, [&] { ++finished; });
    // After 50 steps the clock reads exactly 1000 and the state has not finished; the callback
    // runs in step 51.
    EXPECT_EQ(StepsUntil([&] { return finished > 0; }), 51) << "at currentTime 1020";
    EXPECT_EQ(Machine().currentTime, 1020);
    world->Update(20);
    EXPECT_EQ(finished, 1) << "the callback runs once";
}

TEST_F(AnimationTest, AnOtherStateWithoutCallbackFallsBackToIdleWhichNeverEnds) {
    utility->ChangeAnimation(component, reload->id, nullptr);
    // The state lasts 500 ms, which 25 steps reach exactly, so the change to idle shows in step
    // 26.
    EXPECT_EQ(StepsUntil([&] { return Machine().currentStateData == idle; }), 26);
    EXPECT_TRUE(utility->CheckAnimationStateIdle(component));
    // Here -1 is the passing result: 500 further steps, or 10 s, go by without idle starting to
    // exit.
    EXPECT_EQ(StepsUntil([&] { return Machine().exitingCurrentState; }, 20, 500), -1);
}

TEST_F(AnimationTest, EntriesPlayWhenTheirTimeIsReachedSameTimesInOneStep) {
    utility->ChangeAnimation(component, sequence->id, nullptr);
    world->Update(20);
    EXPECT_TRUE(Next("a")) << "the entry at 0 plays at the first step";
    EXPECT_EQ(Machine().currentAnimationIndex, 1);
    // One step has already run, so nine more bring the clock to 200 ms. The index counts the
    // entries played so far, and it goes from 1 to 3 because both entries fall due in the same
    // step.
    EXPECT_EQ(StepsUntil([&] { return Machine().currentAnimationIndex == 3; }), 9) << "both at 200 ms, together";
    // The two entries play in list order: "b" has become the current state and "c" is what the
    // animator is moving to.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("b"));
    EXPECT_TRUE(Next("c"));
}

TEST_F(AnimationTest, AFixedTimeStateStretchesItsClipsUnlessTheClipIsMissing) {
    utility->ChangeAnimation(component, reload->id, nullptr);
    world->Update(20);
    EXPECT_EQ(animator->Speed(), 1.0f / 0.5f) << "a 1 s clip fills 500 ms";
    // An arbitrary speed that differs from both 1 and the 2 set above, so that an unwanted reset
    // or a stale value would be noticed.
    animator->SetSpeed(0.75f);
    utility->ChangeAnimation(component, missing->id, nullptr);
    world->Update(20);
    EXPECT_EQ(animator->Speed(), 0.75f) << "no clip of that name: the speed stays";
    EXPECT_EQ(Machine().duration, 500);
}

TEST_F(AnimationTest, BlendEntriesWeighTheirLayerAndANewStateStartsItAtZero) {
    const int layer = animator->GetLayerIndex("aimLayer");
    utility->ChangeAnimation(component, blended->id, nullptr);
    // The weight is zero as soon as the state is chosen and rises to 1 when the entry plays in the
    // first step.
    EXPECT_EQ(animator->GetLayerWeight(layer), 0.0f);
    world->Update(20);
    EXPECT_EQ(animator->GetLayerWeight(layer), 1.0f);
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(layer).IsName("aim"));
    // The 0 is not an animator layer index: aimLayer is the controller's second layer, and it is
    // the one whose weight changes.
    utility->ChangeAnimatorWeight(component, 0, 0.4f);
    EXPECT_EQ(animator->GetLayerWeight(layer), 0.4f);
    utility->ChangeAnimation(component, sequence->id, nullptr);
    EXPECT_EQ(animator->GetLayerWeight(layer), 0.4f) << "layers the new state does not use keep their weight";
}

TEST_F(AnimationTest, TheSameIdKeepsTheStateRunningButReplacesTheCallback) {
    int first = 0, second = 0;
    utility->ChangeAnimation(component, timed->id, [&] { ++first; });
    for (int i = 0; i < 10; ++i) world->Update(20);
    EXPECT_EQ(utility->ChangeAnimation(component, timed->id, [&] { ++second; }), timed);
    // Ten steps of 20 ms had passed, and asking for the running state again leaves the clock at
    // 200. The callback is swapped all the same, so the first one never runs.
    EXPECT_EQ(Machine().currentTime, 200) << "not restarted";
    StepsUntil([&] { return first + second > 0; });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AnimationTest, AnUnknownIdChangesNothing) {
    int called = 0;
    utility->ChangeAnimation(component, timed->id, nullptr);
    EXPECT_EQ(utility->ChangeAnimation(component, 99, [&] { ++called; }), nullptr);
    // The earlier change passed no callback, so anything found here would have come from the
    // rejected call.
    EXPECT_FALSE(component->finishBack) << "the callback is not stored";
    EXPECT_EQ(Machine().currentStateData, timed);
    EXPECT_EQ(utility->ChangeAnimation(nullptr, timed->id, nullptr), nullptr);
}

TEST_F(AnimationTest, ACallbackThatStartsAStateKeepsThatStatesOwnCallback) {
    std::vector<std::string> order;
    utility->ChangeAnimation(component, reload->id, [&] {
        order.push_back("reload done");
        // The new callback is stored while the old one is still running. Clearing finishBack after
        // the callback returned would wipe out this one, and "timed done" would never be logged.
        utility->ChangeAnimation(component, timed->id, [&] { order.push_back("timed done"); });
    });
    StepsUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"reload done", "timed done"}));
    EXPECT_FALSE(component->finishBack);
}

TEST_F(AnimationTest, WhileTheHostIsPausedDueEntriesWaitButStatesStillEnd) {
    ZanGame::GameplayService::Instance()->paused = true;
    utility->ChangeAnimation(component, sequence->id, nullptr);
    // Twelve steps make 240 ms, past the time of the last entry, yet the entry at 0 has not played
    // either. One step after the pause all three play together.
    for (int i = 0; i < 12; ++i) world->Update(20);
    EXPECT_EQ(Machine().currentAnimationIndex, 0);
    ZanGame::GameplayService::Instance()->paused = false;
    world->Update(20);
    EXPECT_EQ(Machine().currentAnimationIndex, 3) << "entries are not skipped";

    int finished = 0;
    ZanGame::GameplayService::Instance()->paused = true;
    utility->ChangeAnimation(component, reload->id, [&] { ++finished; });
    // The count matches an unpaused run of this 500 ms state: the pause holds back entries, not
    // the clock or the finish callback.
    EXPECT_EQ(StepsUntil([&] { return finished > 0; }), 26) << "time runs on";
}

TEST_F(AnimationTest, EveryMachineKeepsItsOwnDurationForASharedRecord) {
    // A second actor whose "shoot" clip is 0.3 s long.
    auto* shortController = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimatorController>(
        "Assets/BundleResources/Anim/Short.controller", std::vector<engine::AnimatorParameter>{},
        std::vector<engine::AnimatorLayer>{Layer("Base Layer", {State("shoot", Clip("shoot", 0.3f))})},
        std::vector<engine::AimRigBone>{}));
    engine::SceneObject* model = engine::SceneObject::Create("Other");
    auto* otherAnimator = model->AddComponent<engine::Animator>();
    otherAnimator->SetController(shortController);
    auto e = world->CreateEntity();
    auto c = e->AddEntityComponent<AnimationComponent>();
    c->animator = otherAnimator;
    // Binds the very record the first actor uses, so the two durations below can differ only
    // through the machines and their clips.
    utility->BindingAnimation(c, IAnimationUtility::States{shoot});
    utility->ChangeAnimation(component, shoot->id, nullptr);
    utility->ChangeAnimation(c, shoot->id, nullptr);
    EXPECT_EQ(Machine().duration, static_cast<int>(std::floor(1000.0f * 0.7f)));
    EXPECT_EQ(c->animationMachine->duration, static_cast<int>(std::floor(1000.0f * 0.3f)));
}

TEST_F(AnimationTest, ADestroyedActorStopsAnimatingAndItsComponentIsCleared) {
    utility->ChangeAnimation(component, timed->id, nullptr);
    world->Update(20);
    entity->Destroy();
    EXPECT_FALSE(component->animationMachine);
    EXPECT_FALSE(component->animator);
    EXPECT_TRUE(component->animationDatas.empty());
    world->Update(20);  // the sweep and a step: nothing to advance
    // Read through the fixture's own pointer, because the component has let go of the animator. An
    // unchanged speed shows that the call for 3.0 did not get through.
    const float speed = animator->Speed();
    utility->ChangeAnimationSpeed(component, 3.0f);
    EXPECT_EQ(animator->Speed(), speed) << "operations on an invalid component do nothing";
}

TEST_F(AnimationTest, StateFilesParseInFileOrderAndShareTheirRecords) {
    auto texts = std::make_shared<ZanGame::MemoryTextAssetSource>();
    // The ids run 3 then 1, so a parser that sorted them would be caught. The second record leaves
    // out isGetTime, which shows that the key is optional.
    texts->Set("Config/Animation/gun_9.json.txt",
               R"([{"id": 3, "type": 2, "animations": [{"time": 0, "animationName": "shoot"}], "isGetTime": true},
                   {"id": 1, "type": 1, "animations": [{"time": 0, "animationName": "idle"}]}])");
    ZanGame::TextAssets::SetSource(texts);
    auto first = utility->AnimationDataParse("gun_9");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0]->id, 3);
    EXPECT_EQ((*first)[1]->type, ECharacterStateType::Idle);
    auto second = utility->AnimationDataParse("gun_9");
    ASSERT_TRUE(second);
    // Compares the pointers, not the contents: both lists hold the same record object. The load
    // count of 1 below confirms that the file was read once.
    EXPECT_EQ((*second)[0], (*first)[0]) << "the records come from the store's cache";
    EXPECT_EQ(texts->LoadCount("Config/Animation/gun_9.json.txt"), 1);
    EXPECT_FALSE(utility->AnimationDataParse(""));
    EXPECT_FALSE(utility->AnimationDataParse("none"));
}

}  // namespace
