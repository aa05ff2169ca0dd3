#pragma once
// MainCharacterMove: the showcase bike's driver during the lobby launch. WaitStart puts
// the rider in the launch pose; StartLaunch drives the bike along its local x at 18
// units per second with spinning wheels (while the showcase camera's
// isCharacterStartMove is set), takes the combat rig's current camera on the first
// physics step, and re-arms the door. When the bike breaks through the door it plays
// the crash, and 0.5 s later it stops, puts the combat camera back and calls the play
// callback.
//
// The showcase camera gets or adds one driver per bike and resets it for each enter
// pose (Reset). The door is the first DoorBreakCheck below the lobby's 3D panel
// (LobbyLinks::UI3DPanel).

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "presentation/lobby/DoorBreakCheck.h"

class UI3DCamera;

namespace ZanGame {

class MainCharacterMove : public engine::ScriptComponent {
public:
    static constexpr const char* kFrontWheel = "MainActor_new/lun_1";
    static constexpr const char* kBackWheel = "MainActor_new/lun_2";
    static constexpr const char* kRolePath = "MainActor_new/Bone_00/Dummy004/Dummy005/Dummy_Moped_01/Role";
    static constexpr const char* kBikeController = "Motorbike";
    static constexpr const char* kRoleController = "Role";
    static constexpr float kLaunchSpeed = 18.0f;
    static constexpr float kCrashSeconds = 0.5f;

    engine::Handle<engine::SceneObject> frontTrans;
    engine::Handle<engine::SceneObject> backTrans;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::Animator> roleAnimator;
    engine::Handle<DoorBreakCheck> doorBreak;
    bool isStart = false;
    bool isSpawnCamera = false;
    float speed = 0.0f;
    float motorSpeed = 0.0f;
    engine::Handle<UI3DCamera> ui3dCamera;
    engine::Handle<engine::Camera> combatMapCamera;
    engine::Vector3 mapCameraInitPos;
    std::function<void()> onOpenGestureView;
    std::function<void()> onCloseMainPlay;

    // The rider plays "Launch".
    void WaitStart();
    void StartLaunch(UI3DCamera* camera, std::function<void()> onGesture, std::function<void()> onPlay);
    // Back to the state of a new driver: parts found again, door linked, not driving.
    void Reset();

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    void FindParts();
    void onStartBattle();
    engine::Routine StartEnterGame();
};
ZAN_COMPONENT(MainCharacterMove, engine::ScriptComponent)

}  // namespace ZanGame
