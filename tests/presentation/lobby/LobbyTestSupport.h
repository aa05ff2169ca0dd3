#pragma once
// Shared pieces of the lobby tests: the bike's wheel component as the showcase finds it
// (by its registered name "CharacterWheelMono"), and the combat rig's camera as the
// camera utility hands it out.

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/ScriptComponent.h"
#include "engine/render/Camera.h"
#include "entity/interfaces/ICameraUtility.h"

namespace lobbytest {

class WheelMarker final : public engine::ScriptComponent {};

inline void RegisterWheelMarker() { engine::ComponentRegistry::Register<WheelMarker>("CharacterWheelMono"); }

class RigCamera final : public ZanGame::ICameraUtility {
public:
    std::shared_ptr<ZanGame::CameraComponent> mainCamera() const override { return nullptr; }
    void SetMainCamera(std::shared_ptr<ZanGame::CameraComponent>) override {}
    bool CheckIsShootMoment() override { return false; }
    void StartEntryCamera(std::shared_ptr<ZanGame::CameraComponent>) override {}
    void StartInGameCamera(std::shared_ptr<ZanGame::CameraComponent>) override {}
    void SetMainCameraEnabled(bool) override {}
    engine::Camera* currentCamera() const override { return camera.Get(); }
    engine::Handle<engine::Camera> camera;
};

}  // namespace lobbytest
