#pragma once
// ICameraUtility: the registry's entry to the camera rig. Declared here with the
// operations the combat host and the game status call; the camera part completes it.

#include <memory>

#include "engine/core/Vector2.h"

namespace engine {
class Camera;
}

namespace ZanGame {

class CameraComponent;
}  // namespace ZanGame

namespace engine {
class Camera;
}

namespace ZanGame {

class ICameraUtility {
public:
    virtual ~ICameraUtility() = default;
    // The real utility gives the camera that shows the run: the rig's shoot-moment camera
    // while the rig is in shoot-moment mode, else its main camera (null without a rig).
    virtual engine::Camera* currentCamera() const { return nullptr; }
    // The bound rig, or null before it exists.
    virtual std::shared_ptr<CameraComponent> mainCamera() const = 0;
    virtual void SetMainCamera(std::shared_ptr<CameraComponent> camera) = 0;
    // The rig is bound and its live camera is the shoot-moment camera.
    virtual bool CheckIsShootMoment() = 0;
    // The entry animation of an effect road; it ends in the in-game camera.
    virtual void StartEntryCamera(std::shared_ptr<CameraComponent> camera) = 0;
    // The in-game camera at once; the game status becomes InGame.
    virtual void StartInGameCamera(std::shared_ptr<CameraComponent> camera) = 0;
    // Switches the rig's main camera (the engine camera component) on or off; nothing
    // without a bound rig. The combat host keeps it off for the first 0.5 s of a run.
    virtual void SetMainCameraEnabled(bool enabled) = 0;
    // The real utility starts (ends) the speed-up camera on the rig.
    virtual void SpeedUpStartCamera(std::shared_ptr<CameraComponent> camera) { (void)camera; }
    virtual void SpeedUpEndCamera(std::shared_ptr<CameraComponent> camera) { (void)camera; }
    // The real utility moves the aim of the camera by a drag delta.
    virtual void SetCollimationOffsetPosition(std::shared_ptr<CameraComponent> camera, const engine::Vector2& delta) {
        (void)camera;
        (void)delta;
    }
};

}  // namespace ZanGame
