/*
 * Drives the showcase bike through one launch. StartLaunch arms it, FixedUpdate spins the wheels,
 * advances the bike and looks for the combat camera, and the door's callback starts a short
 * routine that ends the drive. isStart and isSpawnCamera carry the state between these steps.
 * Scene objects are held as handles that are resolved and tested again at each use, so a missing
 * part only leaves its own step out. Reset drops the callbacks that StartLaunch stored, so it
 * belongs before a launch, not after.
 */
#include "presentation/lobby/MainCharacterMove.h"

#include <utility>

#include "engine/assets/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/ICameraUtility.h"
#include "presentation/lobby/LobbyLinks.h"
#include "presentation/lobby/UI3DCamera.h"

namespace ZanGame {

namespace {

// The first animator on or below `root` when its controller has that name.
engine::Animator* AnimatorNamed(engine::SceneObject* root, std::string_view controller) {
    if (root == nullptr) return nullptr;
    engine::Animator* a = root->GetComponentInChildren<engine::Animator>();
    // Only the first animator is tested: a matching one further down is not looked for when the
    // first has another controller.
    if (a == nullptr || a->Controller() == nullptr || a->Controller()->Name() != controller) return nullptr;
    return a;
}

void TurnWheel(engine::SceneObject* wheel, float degrees) {
    if (wheel == nullptr) return;
    engine::Transform* t = wheel->GetTransform();
    engine::Vector3 e = t->LocalEulerAngles();
    e.x += degrees;
    t->SetLocalEulerAngles(e);
}

}  // namespace

void MainCharacterMove::Awake() {
    FindParts();
    speed = 0.0f;
}

void MainCharacterMove::FindParts() {
    frontTrans = Owner()->Find(kFrontWheel);
    backTrans = Owner()->Find(kBackWheel);
    animator = AnimatorNamed(Owner(), kBikeController);
    roleAnimator = AnimatorNamed(Owner()->Find(kRolePath), kRoleController);
    engine::SceneObject* panel = LobbyLinks::UI3DPanel();
    doorBreak = panel != nullptr ? panel->GetComponentInChildren<DoorBreakCheck>() : nullptr;
    if (DoorBreakCheck* door = doorBreak.Get()) {
        // The door is a separate object and keeps this callback, so it holds a handle instead of a
        // bare pointer. Assigning replaces the earlier callback, so linking again from Reset does
        // not start the crash twice.
        door->onStartBattle = [self = engine::Handle<MainCharacterMove>(this)] {
            if (MainCharacterMove* m = self.Get()) m->onStartBattle();
        };
    }
}

void MainCharacterMove::Reset() {
    // Routines stop first: a crash routine still in its wait would otherwise resume after the
    // reset and clear isStart during the next launch.
    StopAllRoutines();
    isStart = false;
    isSpawnCamera = false;
    speed = 0.0f;
    motorSpeed = 0.0f;
    ui3dCamera.Reset();
    combatMapCamera.Reset();
    mapCameraInitPos = engine::Vector3{};
    onOpenGestureView = nullptr;
    onCloseMainPlay = nullptr;
    FindParts();
}

void MainCharacterMove::WaitStart() {
    if (engine::Animator* role = roleAnimator.Get()) role->Play("Launch");
}

void MainCharacterMove::StartLaunch(UI3DCamera* camera, std::function<void()> onGesture, std::function<void()> onPlay) {
    ui3dCamera = camera;
    onOpenGestureView = std::move(onGesture);
    onCloseMainPlay = std::move(onPlay);
    isStart = true;
    // combatMapCamera is not cleared here, and FixedUpdate takes a camera only while that handle
    // is empty, so a reused driver needs Reset before this call.
    isSpawnCamera = false;
    speed = kLaunchSpeed;
    motorSpeed = 0.0f;
    if (engine::Animator* bike = animator.Get()) bike->Play("DriveFast");
    if (engine::Animator* role = roleAnimator.Get()) role->Play("DriveFast");
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetUseGravity(true);
    if (DoorBreakCheck* door = doorBreak.Get()) door->isEnter = false;
}

void MainCharacterMove::FixedUpdate() {
    if (!isStart) return;
    const float dt = engine::Time::FixedDeltaTime();
    UI3DCamera* camera = ui3dCamera.Get();
    if (camera != nullptr && camera->isCharacterStartMove) {
        // One speed serves as degrees per second for the wheels and units per second for the bike:
        // at 18 and a step of 0.02 s, both the angle and motorSpeed grow by 0.36.
        TurnWheel(frontTrans.Get(), speed * dt);
        TurnWheel(backTrans.Get(), speed * dt);
        motorSpeed += speed * dt;
        engine::Transform* t = GetTransform();
        engine::Vector3 p = t->LocalPosition();
        // motorSpeed holds the distance driven since StartLaunch and is written as the absolute
        // local x, so each launch begins at x 0.
        p.x = motorSpeed;
        t->SetLocalPosition(p);
    }
    if (!isSpawnCamera && !combatMapCamera) {
        // Taken once the running combat shows a camera; until then asked again each step.
        std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
        engine::Camera* combat =
            gather && gather->CameraUtility() ? gather->CameraUtility()->currentCamera() : nullptr;
        if (combat == nullptr) return;
        isSpawnCamera = true;
        combatMapCamera = combat;
        // UI3DCamera moves the combat camera only once combatMapCamera is set, so this is still
        // its place from before the launch.
        mapCameraInitPos = combat->GetTransform()->LocalPosition();
        if (onOpenGestureView) onOpenGestureView();
    }
}

void MainCharacterMove::onStartBattle() { StartRoutine(StartEnterGame()); }

engine::Routine MainCharacterMove::StartEnterGame() {
    if (engine::Animator* bike = animator.Get()) bike->Play("Collide");
    // The bike keeps driving during this wait, about 9 units at speed 18.
    co_await engine::WaitForSeconds(kCrashSeconds);
    // isStart goes off before the camera is put back, because UI3DCamera::FixedUpdate tests it and
    // would otherwise move the camera away again.
    isStart = false;
    if (engine::Camera* combat = combatMapCamera.Get()) combat->GetTransform()->SetLocalPosition(mapCameraInitPos);
    isSpawnCamera = false;
    if (onCloseMainPlay) onCloseMainPlay();
}

}  // namespace ZanGame
