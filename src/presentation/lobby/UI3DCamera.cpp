/*
 * Runs the showcase in phases that are requested through public flags. Update answers isPlayEnter
 * by posing bike and camera and counting the enter time, and turns isPlayLaunch into a routine
 * that waits for that phase and then starts the driver. From then on FixedUpdate moves this camera
 * with the bike and the combat camera with this one. mainMove, set in PlayWait, links the phases:
 * a launch without a driver ends quietly.
 */
#include "presentation/lobby/UI3DCamera.h"

#include <functional>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"

namespace {

// The first object below `root` (active ones, depth first) with a component of that
// registered type.
engine::SceneObject* FindBelow(engine::SceneObject* root, std::string_view typeName) {
    for (engine::SceneObject* child : root->GetChildren()) {
        // An inactive ancestor counts too, so nothing is found while the panel itself is hidden.
        if (!child->ActiveInHierarchy()) continue;
        if (child->GetComponent(typeName) != nullptr) return child;
        if (engine::SceneObject* found = FindBelow(child, typeName)) return found;
    }
    return nullptr;
}

}  // namespace

void UI3DCamera::Awake() {
    camera = GetComponent<engine::Camera>();
    engine::SceneObject* parent = Owner()->Parent();
    panel = parent != nullptr ? parent->Find(kPanelName) : nullptr;
}

void UI3DCamera::OnEnable() { Default(); }

void UI3DCamera::Default() {
    if (engine::SceneObject* p = panel.Get()) p->SetActive(true);
    if (engine::Camera* c = camera.Get()) c->SetEnabled(true);
    isPlayWait = true;
    leastTime = 0.0f;
}

void UI3DCamera::Update() {
    if (isPlayEnter) {
        // isPlayWait lets the pose run once per enter phase; it is armed again when the phase
        // ends.
        if (isPlayWait) {
            PlayWait();
            isPlayWait = false;
        }
        leastTime += engine::Time::DeltaTime();
        // The comparison is strict: with frames of 0.25 s the sum is exactly 1 after four, and the
        // phase ends on the fifth.
        if (leastTime > kEnterSeconds) {
            leastTime = 0.0f;
            isPlayEnter = false;
            isPlayWait = true;
        }
    }
    if (isPlayLaunch) {
        StartRoutine(WaitPlayLaunch());
        // Cleared so that one request starts one routine, not one per frame.
        isPlayLaunch = false;
    }
}

void UI3DCamera::PlayWait() {
    // Zero means "not measured yet", so the next launch takes its own distance to the combat
    // camera.
    cameraOffsetDis = 0.0f;
    isCharacterStartMove = false;
    if (engine::SceneObject* p = panel.Get()) {
        if (auto* light = p->GetComponent<engine::Light>()) light->SetEnabled(false);
        if (engine::SceneObject* bike = FindBelow(p, kBikeMarker)) {
            auto* driver = bike->GetComponent<ZanGame::MainCharacterMove>();
            if (driver == nullptr) {
                driver = bike->AddComponent<ZanGame::MainCharacterMove>();
            } else {
                // A driver from an earlier round still holds its camera and callbacks; a new one
                // has nothing to clear.
                driver->Reset();
            }
            mainMove = driver;
            if (driver != nullptr) driver->WaitStart();
        }
    }
    engine::Transform* t = GetTransform();
    t->SetLocalPosition(engine::Vector3{-6.8f, 6.6f, 0.0f});
    t->SetLocalEulerAngles(engine::Vector3{26.0f, 90.0f, 0.0f});
}

engine::Routine UI3DCamera::WaitPlayLaunch() {
    while (isPlayEnter) co_await engine::NextFrame{};
    ZanGame::MainCharacterMove* driver = mainMove.Get();
    if (driver == nullptr) co_return;
    // Fixed once, before the bike moves: with the camera at -6.8 and the bike at 0 the offset is
    // -6.8, and a bike at 9 later puts the camera at 2.2.
    offsetDis = GetTransform()->LocalPosition().x - driver->GetTransform()->LocalPosition().x;
    // The driver stores both callbacks, so they hold handles and do nothing once this camera is
    // gone.
    driver->StartLaunch(this, [self = engine::Handle<UI3DCamera>(this)] {
        if (UI3DCamera* c = self.Get()) c->onGesture();
    },
                        [self = engine::Handle<UI3DCamera>(this)] {
                            if (UI3DCamera* c = self.Get()) c->onPlay();
                        });
    isLaunchStart = true;
}

void UI3DCamera::onGesture() {
    if (!onOpenGestureView.Empty()) onOpenGestureView.Raise();
}

void UI3DCamera::onPlay() {
    if (!onCloseMainPlay.Empty()) onCloseMainPlay.Raise();
}

void UI3DCamera::FixedUpdate() {
    ZanGame::MainCharacterMove* driver = mainMove.Get();
    // Only while the bike drives: once it has stopped, the combat camera keeps the place
    // the crash put it back to.
    if (driver == nullptr || !isLaunchStart || !isCharacterStartMove || !driver->isStart) return;
    engine::Camera* combat = driver->combatMapCamera.Get();
    if (combat == nullptr) return;
    engine::Transform* t = GetTransform();
    engine::Vector3 p = t->LocalPosition();
    p.x = offsetDis + driver->GetTransform()->LocalPosition().x;
    t->SetLocalPosition(p);
    engine::Transform* ct = combat->GetTransform();
    engine::Vector3 cp = ct->LocalPosition();
    // Measured on the first step with a combat camera: z 20 and x -6.8 give 26.8, so when x
    // reaches 2.2 the combat camera stands at z 29.
    if (cameraOffsetDis == 0.0f) cameraOffsetDis = cp.z - p.x;
    cp.z = p.x + cameraOffsetDis;
    ct->SetLocalPosition(cp);
}
