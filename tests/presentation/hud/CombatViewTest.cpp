// The HUD core on the packaged template: what creation attaches, drags through the
// engine's event system into steering and aiming, the pointer count and time recovery,
// game over in both modes, the reticle with its charge bar and stop, the speed-up
// effect and the gun switch hand-off.

#include "HudTestSupport.h"
#include "base/TimeService.h"
#include "engine/core/Time.h"
#include "config/RecordsGun.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "entity/IGameUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "presentation/drag/SceneDrag.h"
#include "presentation/hud/ChangeGunView.h"
#include "presentation/hud/LimitQueueMono.h"
#include "presentation/hud/PlayerInfoView.h"

namespace {

using namespace hudtest;
using engine::Vector2;

class CombatViewTest : public HudTest {
protected:
    // A press, one move and a release of a finger through the event system.
    void Swipe(Vector2 from, Vector2 to, int finger = 0) {
        // Press, move and release each get a frame of their own. The release is at the position of
        // the move, so it adds no further distance and one swipe gives a single drag.
        engine::Input::QueuePointerDown(from, finger);
        Frames(1);
        engine::Input::QueuePointerMove(to, finger);
        Frames(1);
        engine::Input::QueuePointerUp(to, finger);
        Frames(1);
    }
    float TargetScale() const { return TimeService::Instance()->TargetTimeScale(); }
    // Each call returns a new object, so two calls with equal contents do not share a pointer.
    std::shared_ptr<DefaultGunInfo> Rifle() const {
        auto info = std::make_shared<DefaultGunInfo>();
        info->shootCollimationPrefab = "collimation_rifle";
        info->shootCollimationAnimation = "collimation_shoot";
        return info;
    }
};

TEST_F(CombatViewTest, CreationAttachesEveryPartOfThePackagedTemplate) {
    // The template is the same in both modes. The fast mode switches on the player info, the
    // rider's health, the touch surface and its relay, while the normal mode leaves them off.
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        StartRun(fast);
        EXPECT_EQ(CombatLinks::HudViewComponent(), hud);
        EXPECT_EQ(CombatLinks::HudViewAs<ICollimationView>(), static_cast<ICollimationView*>(hud));
        EXPECT_EQ(hud->screenWidth(), kWidth);
        EXPECT_EQ(hud->screenHeight(), kHeight);
        EXPECT_EQ(hud->canvas(), hud->Owner()->Parent()->GetComponent<engine::Canvas>());
        EXPECT_EQ(hud->collimationOffset(), Vector2(25, 25));
        for (const char* path : {"characterSpeed", "GameOverImage/Revive", "shootMoment/changeGun/selectImage/ProBg/Left",
                                 "characterHit", "monsterAttack", "PlayerInfo/Currency/NameText/CountText",
                                 "PlayerInfo/Bullet/NameText/CountText", "HpCon/CharacterHp/ProgressImage",
                                 "HpCon/CharacterHp/HpText", "sceneDown"}) {
            EXPECT_NE(HudChild(path), nullptr) << path;
        }
        EXPECT_FALSE(HudChild("GameOverImage")->ActiveSelf());
        EXPECT_FALSE(HudChild("shootMoment")->ActiveSelf());
        EXPECT_FALSE(HudChild("characterSpeed")->ActiveSelf());
        EXPECT_EQ(hud->changeGunView.Get(), HudChild("shootMoment")->GetComponent<ChangeGunView>());
        EXPECT_NE(HudChild("PlayerInfo")->GetComponent<PlayerInfoView>(), nullptr);
        EXPECT_EQ(HudChild("PlayerInfo")->ActiveSelf(), fast);
        EXPECT_EQ(HudChild("HpCon")->GetComponent<HpView>(), HpView::Instance.Get());
        EXPECT_EQ(HudChild("HpCon/CharacterHp")->ActiveSelf(), fast);
        auto* surface = HudChild("sceneDown")->GetComponent<EmptyRaycast>();
        ASSERT_NE(surface, nullptr);
        // The surface has no vertices and so draws nothing. Whether it takes touches depends on
        // its raycast flag alone.
        EXPECT_EQ(surface->GetMesh().CurrentVertCount(), 0);
        EXPECT_EQ(surface->RaycastTarget(), fast);
        EXPECT_EQ(HudChild("sceneDown")->GetComponent<TestDragRelay>() != nullptr, fast);

        struct Queue {
            const char* host;
            int maxCount;
            bool isOnly;
            float duration;
            Vector2 x, y;
        };
        // The rider-hit queue holds one flash for two seconds without any random offset. The
        // monster queue holds five for one second each, placed up to 200 units from the centre on
        // both axes.
        for (const Queue q : {Queue{"characterHit", 1, true, 2.0f, {0, 0}, {0, 0}},
                              Queue{"monsterAttack", 5, false, 1.0f, {-200, 200}, {-200, 200}}}) {
            auto* queue = HudChild(q.host)->GetComponent<LimitQueueMono>();
            ASSERT_NE(queue, nullptr) << q.host;
            EXPECT_EQ(queue->prefab, q.host);
            EXPECT_EQ(queue->maxCount, q.maxCount);
            EXPECT_EQ(queue->isOnly, q.isOnly);
            EXPECT_FLOAT_EQ(queue->showDuration, q.duration);
            EXPECT_TRUE(queue->isRecycle);
            EXPECT_EQ(queue->randomLimitX, q.x);
            EXPECT_EQ(queue->randomLimitY, q.y);
        }
        // Ends the run before the next pass starts another, so each mode is checked on a HUD of
        // its own.
        GameplayService::Instance()->End();
    }
}

TEST_F(CombatViewTest, ADragIsDividedByTheScreenAndSteersOrAims) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aim" : "steer");
        StartRun(true);
        // This flag decides where the same drag goes: into aiming when set, into steering when
        // not. The other list must stay empty.
        camera->shootMoment = aiming;
        // The move is (54, -96) on a screen of 1080 by 1920. Divided by width and height it
        // becomes (0.05, -0.05), so equal shares of the screen count equally on both axes.
        Swipe({540, 960}, {594, 864});
        const auto& got = aiming ? status->aims : status->swings;
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FLOAT_EQ(got[0].x, 0.05f);
        EXPECT_FLOAT_EQ(got[0].y, -0.05f);
        EXPECT_TRUE((aiming ? status->swings : status->aims).empty());
        if (aiming) {
            EXPECT_EQ(status->aimPoint, engine::Vector3());
        } else {
            EXPECT_EQ(status->swungStatus, bike);
        }
        GameplayService::Instance()->End();
    }
}

TEST_F(CombatViewTest, ADragNeedsALiveBikeAndARunThatIsNotOver) {
    struct Case {
        const char* name;
        std::function<void(CombatViewTest&)> arrange;
        bool steers;
    };
    // Pause is the one changed status that still steers. Dead, destroyed, disabled or absent bikes
    // and a finished run drop the drag without failing, and a revive makes steering work again.
    const std::vector<Case> cases = {
        {"alive", [](CombatViewTest&) {}, true},
        {"paused", [](CombatViewTest& t) { t.bike->ChangeStatusType(EEntityStatusType::Pause); }, true},
        {"dead", [](CombatViewTest& t) { t.bike->ChangeStatusType(EEntityStatusType::Dead); }, false},
        {"destroyed", [](CombatViewTest& t) { t.bike->ChangeStatusType(EEntityStatusType::Destroyed); }, false},
        {"disabled", [](CombatViewTest& t) { t.bike->SetEnabled(false); }, false},
        {"no bike", [](CombatViewTest&) { GameplayService::Instance()->mainCharacter.reset(); }, false},
        {"game over", [](CombatViewTest& t) { t.Game()->GameOverLose(); }, false},
        {"revived", [](CombatViewTest& t) {
             // The run has to be lost first, so that the revive has an ended state to undo.
             t.Game()->GameOverLose();
             t.Game()->CharacterRevive();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun(true);
        // Runs after StartRun because the changes apply to the bike and game of the current run.
        c.arrange(*this);
        engine::PointerEventData e;
        e.delta = {108, 192};
        // Calls the handler directly, with no press before it, so only the state of bike and run
        // decides. The exact count of one also needs the swings to start empty in each run.
        hud->OnPointerDrag(e);
        EXPECT_EQ(status->swings.size(), c.steers ? 1u : 0u);
        GameplayService::Instance()->End();
    }
}

TEST_F(CombatViewTest, OnlyTheFirstPressRecoversTimeAndTheCountNeverGoesBelowZero) {
    StartRun(true);
    Game()->GamePause();
    ASSERT_FLOAT_EQ(TargetScale(), 0.2f);
    engine::Input::QueuePointerDown({100, 100}, 0);
    Frames(1);
    EXPECT_EQ(hud->pointerFinger(), 1);
    EXPECT_FLOAT_EQ(TargetScale(), 1.0f);
    // Pauses again while the first finger is still down. Without this the scale would already be
    // 1.0 and the second press could not show that it leaves time alone.
    Game()->GamePause();
    engine::Input::QueuePointerDown({900, 1800}, 1);
    Frames(1);
    EXPECT_EQ(hud->pointerFinger(), 2);
    EXPECT_FLOAT_EQ(TargetScale(), 0.2f);  // a second finger does not recover
    // Both releases arrive in the same frame and each is counted, taking the number from 2 to 0.
    engine::Input::QueuePointerUp({100, 100}, 0);
    engine::Input::QueuePointerUp({900, 1800}, 1);
    Frames(1);
    EXPECT_EQ(hud->pointerFinger(), 0);
    engine::PointerEventData stray;
    // A release with no finger down must leave the count at zero. At -1 the next press would bring
    // it to 0 and no longer count as the first.
    hud->OnPointerUp(stray);
    EXPECT_EQ(hud->pointerFinger(), 0);
    EXPECT_FLOAT_EQ(TargetScale(), 0.2f);  // a release never changes the time natively

    Game()->GameOverLose();
    engine::Input::QueuePointerDown({100, 100}, 0);
    Frames(1);
    // The press is still counted after the run is over; only the time recovery is skipped.
    EXPECT_EQ(hud->pointerFinger(), 1);
    EXPECT_FLOAT_EQ(TargetScale(), 0.2f);  // no recover once the run is over
}

TEST_F(CombatViewTest, TheDelayedReleasePausesOnlyWhileTheRunIsNotOver) {
    StartRun(false);
    // The call does nothing while the run is over and the target stays at 1.0. After the revive
    // the same call lowers it to 0.2.
    Game()->GameOverLose();
    hud->OnDelayPointerUp();
    EXPECT_FLOAT_EQ(TargetScale(), 1.0f);
    Game()->CharacterRevive();
    hud->OnDelayPointerUp();
    EXPECT_FLOAT_EQ(TargetScale(), 0.2f);
}

TEST_F(CombatViewTest, GameOverHandsTheSettlementOnOrShowsTheRevivePanel) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        StartRun(fast);
        const auto& settlement = Gather()->SettlementUtility();
        // Set before the game ends, because the data handed over is filled at that moment. Two
        // different numbers show whether gold and kills are swapped.
        settlement->Setcurrency(35);
        settlement->SetmonsterDeadCount(4);
        engine::SceneObject* hudRoot = hud->canvas()->Owner();
        Game()->GameOverLose();
        EXPECT_TRUE(hud->isOver());
        if (fast) {
            EXPECT_TRUE(proxy->settlements.empty());
            EXPECT_TRUE(hudRoot->ActiveSelf());
            ASSERT_TRUE(HudChild("GameOverImage")->ActiveSelf());
            // The press goes through the whole revive: the panel closes, the game is back in play
            // and the HUD no longer counts as over.
            HudChild("GameOverImage/Revive")->GetComponent<engine::Button>()->Press();
            EXPECT_FALSE(HudChild("GameOverImage")->ActiveSelf());
            EXPECT_EQ(Game()->currentGameStatus(), EGameStatus::InGame);
            EXPECT_FALSE(hud->isOver());
            EXPECT_EQ(journal.Count("StatusUtility.CharacterRevive"), 1);
        } else {
            // In normal mode the whole HUD canvas is switched off and the proxy gets the result
            // once. The return to InGame below switches the canvas on again.
            EXPECT_FALSE(hudRoot->ActiveSelf());
            ASSERT_EQ(proxy->settlements.size(), 1u);
            const SettlementData& data = *proxy->settlements[0];
            EXPECT_EQ(data.code, 1);
            EXPECT_EQ(data.result, EGameResult::Lose);
            EXPECT_EQ(data.goldCount, 35);
            EXPECT_EQ(data.monsterDeadCount, 4);
            hud->OnGame(EGameStatus::InGame, EGameResult::Normal);
            EXPECT_TRUE(hudRoot->ActiveSelf());
            EXPECT_FALSE(hud->isOver());
        }
        GameplayService::Instance()->End();
        // Empties the journal, so the count of one revive in the fast pass covers that pass alone.
        journal.Take();
    }
}

TEST_F(CombatViewTest, UnStartAndStartChangeNothing) {
    // The run is lost first, so the HUD is over and hidden. A status that wrongly reset it would
    // then be visible.
    StartRun(false);
    Game()->GameOverLose();
    for (EGameStatus s : {EGameStatus::UnStart, EGameStatus::Start}) {
        hud->OnGame(s, EGameResult::Normal);
        EXPECT_TRUE(hud->isOver());
        EXPECT_FALSE(hud->canvas()->Owner()->ActiveSelf());
    }
    EXPECT_EQ(proxy->settlements.size(), 1u);
}

TEST_F(CombatViewTest, TheProgramsBinderListensOnTheScreensSceneDrag) {
    RegisterHudParts();  // the real binder: the touch surface's SceneDrag
    StartRun(false);
    // The HUD runs for two frames without the screen, so it has to find the screen when it appears
    // later.
    Frames(2);
    engine::SceneObject* screen = engine::SceneObject::Create("CombatView", normalLayer_);
    engine::RectTransform* rect = engine::RectTransform::GetOrAdd(screen);
    // Anchors at opposite corners with no extra size stretch the screen over its parent, so the
    // swipe lands on it.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    screen->AddComponent<EmptyRaycast>();
    auto* drag = screen->AddComponent<SceneDrag>();
    Frames(3);
    EXPECT_EQ(hud->sceneDrag.Get(), drag);
    // After three frames there is still one subscriber. Binding again on each frame would steer
    // several times for one drag.
    EXPECT_EQ(drag->pointerDrag.Count(), 1u);
    Swipe({540, 960}, {594, 864});
    ASSERT_EQ(status->swings.size(), 1u);
    EXPECT_FLOAT_EQ(status->swings[0].x, 0.05f);
    EXPECT_EQ(hud->pointerFinger(), 0);
}

TEST_F(CombatViewTest, TheScriptsCombatScreenIsBoundOnceWhenItAppears) {
    StartRun(false);
    Frames(2);
    EXPECT_FALSE(hud->isCombatView());
    engine::SceneObject* screen = engine::SceneObject::Create("CombatView", normalLayer_);
    engine::RectTransform* rect = engine::RectTransform::GetOrAdd(screen);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    // Gives the pointer something to hit without drawing anything; the relay beside it receives
    // the events.
    screen->AddComponent<EmptyRaycast>();
    auto* relay = screen->AddComponent<TestDragRelay>();
    Frames(3);
    EXPECT_TRUE(hud->isCombatView());
    EXPECT_EQ(hud->sceneDrag.Get(), relay);
    // One entry after three frames means that the HUD bound once and then stopped looking.
    EXPECT_EQ(relay->drag.size(), 1u);
    Swipe({540, 960}, {594, 864});
    ASSERT_EQ(status->swings.size(), 1u);
    EXPECT_FLOAT_EQ(status->swings[0].x, 0.05f);
    EXPECT_EQ(hud->pointerFinger(), 0);

    // The next run gets a new HUD, which binds the screen again, once.
    GameplayService::Instance()->End();
    CombatView* first = hud;
    StartRun(false);
    EXPECT_NE(hud, first);
    Frames(3);
    EXPECT_TRUE(hud->isCombatView());
    // The relay outlives the run, so the second HUD adds its entry to the list of the same screen.
    // One entry for each HUD makes two; more would mean repeated binding.
    EXPECT_EQ(relay->drag.size(), 2u);
}

TEST_F(CombatViewTest, TheReticleFollowsTheAimPointAndItsChargeBarFills) {
    StartRun(true);
    hud->ShowCollimation(Rifle());
    ASSERT_TRUE(hud->isShowCollimation());
    engine::RectTransform* reticle = hud->collimationRtf.Get();
    ASSERT_NE(reticle, nullptr);
    EXPECT_EQ(reticle->Owner()->Parent(), hud->Owner());
    ASSERT_EQ(hud->collimationFrameRtf.size(), 5u);
    std::vector<std::string> frames;
    for (const auto& f : hud->collimationFrameRtf) frames.push_back(f ? f->Name() : "-");
    // The fifth slot is null in this reticle and is listed as a dash. Code that walks the frame
    // parts therefore has to check each one.
    EXPECT_EQ(frames, (std::vector<std::string>{"Top", "Bottom", "Left", "Right", "-"}));
    ASSERT_NE(hud->progress.Get(), nullptr);
    EXPECT_FALSE(hud->progress->Owner()->ActiveSelf());
    EXPECT_FALSE(hud->collimationAnimation->IsPlaying());

    hud->ShowCollimation(Rifle());  // a shown reticle is kept
    EXPECT_EQ(hud->collimationRtf.Get(), reticle);

    Frames(4);  // fixed steps place it: screen (640, 360) on the overlay canvas, plus (25, 25)
    EXPECT_EQ(reticle->AnchoredPosition(), Vector2(640 - 540 + 25, 360 - 960 + 25));
    engine::Vector3 aim;
    EXPECT_TRUE(hud->GetCollimationPos(aim));
    EXPECT_EQ(aim, engine::Vector3(640, 360, 0));
    // The screen position includes the offset of 25 on each axis, so 640 and 360 become 665 and
    // 385. GetCollimationPos returns the aim point without it.
    const engine::Vector3 shown = hud->GetCollimationScreenPos();
    EXPECT_FLOAT_EQ(shown.x, 665);
    EXPECT_FLOAT_EQ(shown.y, 385);

    // Starts a charge of 1.5 seconds: the frame parts go off and the bar comes on.
    hud->HideCollimationFrame(1.5f);
    for (const auto& f : hud->collimationFrameRtf) {
        if (f) {
            EXPECT_FALSE(f->ActiveSelf());
        }
    }
    EXPECT_TRUE(hud->progress->Owner()->ActiveSelf());
    // A frame is 1/64 s here, so 48 frames are 0.75 s, half of the 1.5 s charge.
    Frames(48);  // 0.75 s of scaled time
    EXPECT_NEAR(hud->progress->FillAmount(), 0.5f, 1e-4f);
    hud->ShowCollimationFrame();
    // Both times go back to zero, which ends the charge. The fill keeps its last value and is
    // merely hidden with the bar.
    EXPECT_FLOAT_EQ(hud->changeGunDuration, 0.0f);
    EXPECT_FLOAT_EQ(hud->changeGunMaxDuration, 0.0f);
    EXPECT_FALSE(hud->progress->Owner()->ActiveSelf());
    for (const auto& f : hud->collimationFrameRtf) {
        if (f) {
            EXPECT_TRUE(f->ActiveSelf());
        }
    }
    const float fill = hud->progress->FillAmount();
    Frames(10);
    EXPECT_FLOAT_EQ(hud->progress->FillAmount(), fill);  // no charge: the bar is not touched

    Game()->GameOverLose();
    // Once the run is over there is no aim point: the first call returns false and the second a
    // zero vector. Callers must check the result before using the position.
    EXPECT_FALSE(hud->GetCollimationPos(aim));
    EXPECT_EQ(hud->GetCollimationScreenPos(), engine::Vector3());
}

TEST_F(CombatViewTest, AChargeAfterAReticleHiddenMidwayStartsEmptyAndHiddenFramesStayHidden) {
    StartRun(true);
    hud->ShowCollimation(Rifle());
    hud->HideCollimationFrame(1.0f);
    // Half of the one-second charge passes, so the reticle is hidden with its bar half full.
    Frames(32);
    hud->HideCollimation();  // a gun switch during the reload
    EXPECT_FALSE(hud->isShowCollimation());
    EXPECT_EQ(hud->collimationRtf.Get(), nullptr);
    hud->ShowCollimation(Rifle());  // the same instance back from the pool
    for (const auto& f : hud->collimationFrameRtf) {
        if (f) {
            // Showing the reticle again does not turn its frame parts on. They stay as they were
            // when it was hidden, until ShowCollimationFrame is called.
            EXPECT_FALSE(f->ActiveSelf());
        }
    }
    hud->HideCollimationFrame(2.0f);
    EXPECT_FLOAT_EQ(hud->changeGunDuration, 0.0f);
    EXPECT_FLOAT_EQ(hud->progress->FillAmount(), 0.0f);
    // 64 frames are one second, half of the new two-second charge. Had the earlier half second
    // been kept, the bar would stand at 0.75.
    Frames(64);
    EXPECT_NEAR(hud->progress->FillAmount(), 0.5f, 1e-4f);
    hud->ShowCollimationFrame();
    for (const auto& f : hud->collimationFrameRtf) {
        if (f) {
            EXPECT_TRUE(f->ActiveSelf());
        }
    }
}

TEST_F(CombatViewTest, AStopRequestEndsAForwardClipAtItsLastFrame) {
    StartRun(true);
    hud->ShowCollimation(Rifle());
    engine::Animation* animation = hud->collimationAnimation.Get();
    engine::AnimationState* state = animation->GetState("collimation_shoot");
    ASSERT_NE(state, nullptr);
    hud->CollimationPlay();
    EXPECT_TRUE(animation->IsPlaying());
    // Stop is only a request: the clip goes on to its end before it halts.
    hud->CollimationStop();
    float lastSeen = 0.0f;
    // The limit of 60 frames is 0.6 s, longer than the half-second clip, so a clip that never
    // stops fails the check below and does not hang the test.
    for (int i = 0; i < 60 && animation->IsPlaying(); ++i) {
        // Read before the frame, so it holds the last time at which the clip was still playing. A
        // value of at least 0.48 rules out an early cut.
        lastSeen = state->Time();
        Frames(1, 1.0 / 100.0);
    }
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_GE(lastSeen, 0.48f);
    EXPECT_FLOAT_EQ(state->Time(), 0.5f);

    // Backwards the stop check leaves the clip alone.
    state->SetTime(0.5f);
    // A negative speed plays from the end towards zero, which is why the time was first set to
    // 0.5. The clip must still be playing after the stop request and must have moved below 0.5.
    state->SetSpeed(-1.0f);
    hud->CollimationPlay();
    hud->CollimationStop();
    Frames(1, 1.0 / 100.0);
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_LT(state->Time(), 0.5f);
}

TEST_F(CombatViewTest, TheSpeedEffectShowsAndHidesOnceWithItsParticles) {
    StartRun(true);
    // Drops what starting the run has logged, so the exact list at the end holds the effect's
    // calls alone.
    journal.Take();
    hud->ShowSpeedEffect();
    // The second call finds the effect already shown and must not start the particles again. The
    // doubled hide works the same way, leaving one play and one stop.
    hud->ShowSpeedEffect();
    EXPECT_TRUE(HudChild("characterSpeed")->ActiveSelf());
    hud->HideSpeedEffect();
    hud->HideSpeedEffect();
    EXPECT_FALSE(HudChild("characterSpeed")->ActiveSelf());
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"ParticleUtility.Play(characterSpeed)", "ParticleUtility.Stop(characterSpeed)"}));
}

TEST_F(CombatViewTest, TheGunSwitchGoesToTheNativePanelOrToTheProxy) {
    auto a = std::make_shared<GunComponent>();
    auto b = std::make_shared<GunComponent>();
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        StartRun(fast);
        hud->ShowChangeGunView(a, b);
        EXPECT_EQ(HudChild("shootMoment")->ActiveSelf(), fast);
        // The native panel selects the first gun it is given. In normal mode the panel gets
        // nothing, so its selection stays null.
        EXPECT_EQ(hud->changeGunView->selectGun(), fast ? a : nullptr);
        hud->AutoChangeGun();
        hud->HideChangeGunView();
        EXPECT_FALSE(HudChild("shootMoment")->ActiveSelf());
        // Hiding clears the selection too, so the panel does not hold on to the gun.
        EXPECT_EQ(hud->changeGunView->selectGun(), nullptr);
        if (fast) {
            EXPECT_TRUE(proxy->calls.empty());
        } else {
            // The three calls reach the proxy in the order they were made, and both guns are
            // passed on as the same objects.
            EXPECT_EQ(proxy->calls,
                      (std::vector<std::string>{"onShowChangeGun", "onAutoChangeGun", "onChangeGunClearData"}));
            EXPECT_EQ(proxy->shown.first, a);
            EXPECT_EQ(proxy->shown.second, b);
        }
        GameplayService::Instance()->End();
    }
}

}  // namespace
