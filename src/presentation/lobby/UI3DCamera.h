#pragma once
// UI3DCamera: the lobby showcase camera (on the application object's "UI3D/UI3DCamera").
// Enabling it shows its sibling panel "UI3DPanel" and its camera. The lobby sets
// isPlayEnter for the enter pose (about 1 s: the showcase bike gets its driver and the
// rider its launch pose, the camera its enter place), isPlayLaunch for the launch (it
// waits for the enter phase to end), and isCharacterStartMove while the bike should
// drive. During the launch the camera follows the bike along x and moves the combat
// camera along its z in step. onOpenGestureView is raised when the launch takes the
// combat camera, onCloseMainPlay when the launch ends.
//
// The showcase bike is the first object below the panel that carries the bike's wheel
// component ("CharacterWheelMono").

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "presentation/lobby/MainCharacterMove.h"

class UI3DCamera : public engine::ScriptComponent {
public:
    static constexpr const char* kPanelName = "UI3DPanel";
    static constexpr const char* kBikeMarker = "CharacterWheelMono";
    static constexpr float kEnterSeconds = 1.0f;

    bool isPlayEnter = false;
    bool isPlayLaunch = false;
    bool isCharacterStartMove = false;
    float cameraOffsetDis = 0.0f;
    engine::Event<> onOpenGestureView;
    engine::Event<> onCloseMainPlay;

    bool isPlayWait = false;
    float leastTime = 0.0f;
    float offsetDis = 0.0f;
    bool isLaunchStart = false;
    engine::Handle<engine::Camera> camera;
    engine::Handle<engine::SceneObject> panel;
    engine::Handle<ZanGame::MainCharacterMove> mainMove;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Default();
    void PlayWait();
    engine::Routine WaitPlayLaunch();
    void onGesture();
    void onPlay();
};
ZAN_COMPONENT(UI3DCamera, engine::ScriptComponent, isPlayEnter, isPlayLaunch, isCharacterStartMove, cameraOffsetDis)
