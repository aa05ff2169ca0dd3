#pragma once
// Scene-side components of effect templates that live outside the particle utility's
// bookkeeping:
// - ParticleAutoDestroy destroys its object once every particle system of the object and
//   its descendants is missing or stopped (an object without any on its first frame).
// - Reuseable plays and stops its own particle system for a reusable effect and reports
//   the system's stop through OnFree.
// - SpriteRendererAlphaDestoryMono fades its sprites out (speed alpha per second) once the
//   particle utility hands it a record to end, then removes that record.
// - ChainController stretches its line renderers from themselves to a target (or a
//   point) every late frame, unless paused (an EntityView on the object pauses it).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/SpriteRenderer.h"
#include "entity/EntityView.h"
#include "entity/interfaces/ParticleItem.h"

namespace ZanGame {

class ParticleAutoDestroy final : public engine::ScriptComponent {
public:
    void Awake() override;
    void Update() override;

    std::vector<engine::Handle<engine::ParticleSystem>> particleSystems;
};

class Reuseable final : public engine::ScriptComponent {
public:
    void Awake() override;
    void OnDestroy() override { OnFree = nullptr; }
    void OnParticleSystemStopped() override;

    // Plays the own particle system and clears every trail below the object.
    void Reuse();
    // Stops the own particle system.
    void Unuse();

    std::string path;
    std::function<void(Reuseable*)> OnFree;
};

class SpriteRendererAlphaDestoryMono final : public engine::ScriptComponent, public IDestoryReleaseObject {
public:
    void Awake() override;
    void OnDisable() override;
    void Update() override;
    // Keeps the record and starts the fade.
    void Destory(const std::shared_ptr<ParticleItem>& item) override;

    float duration = 0.0f;
    std::vector<engine::Handle<engine::SpriteRenderer>> spriteRenderers;
    bool isStartDestory = false;
    float speed = 10.0f;  // alpha lost per second
    std::shared_ptr<ParticleItem> particleItem;
};

class ChainController final : public engine::ScriptComponent, public IEntityViewPausable {
public:
    void Awake() override;
    void LateUpdate() override;

    // time 0, the target and its position (the duration is not kept).
    void MoveToTarget(engine::Transform* target, float duration);
    // time 0, no target, the point (the duration is not kept).
    void MoveToPosition(engine::Vector3 position, float duration);
    void Pause() { isPaused = true; }
    void Resume() { isPaused = false; }
    void PauseByView() override { Pause(); }
    void ResumeByView() override { Resume(); }

    std::vector<engine::Handle<engine::LineRenderer>> lineRenderers;
    engine::Handle<engine::Transform> target;
    engine::Vector3 targetPosition;
    float duration = 0.0f;
    float time = 0.0f;
    bool isPaused = false;
};

ZAN_COMPONENT(ParticleAutoDestroy, engine::ScriptComponent)
ZAN_COMPONENT(Reuseable, engine::ScriptComponent, (path, "path"))
ZAN_COMPONENT(SpriteRendererAlphaDestoryMono, engine::ScriptComponent, (duration, "duration"), (speed, "speed"))
ZAN_COMPONENT(ChainController, engine::ScriptComponent, (duration, "duration"))

}  // namespace ZanGame
