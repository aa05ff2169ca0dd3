#pragma once
// Copies of one UI image flying from a start point to an end point, each along its own
// random Bezier curve (quadratic with one random control point, or cubic with two):
//
//     fly.startAction:Add(function(d) ... end)      -- a copy was made: d.frame, d.idx, d.go
//     fly.stepEndAction:Add(function(d) ... end)    -- a copy finished its curve
//     fly.endAction:Add(function() ... end)         -- every copy finished (no record)
//     fly:DoAnimation(coin, panel, 10, 0.8, startPos, endPos, true, false, true, 0)
//
// Points are local positions in `parent` (UI units); times are seconds of scaled game
// time, so a flight stands still at time scale 0.
//
// Direct mode: every copy is made at once inside DoAnimation (startAction with frame 0)
// and starts its curve in the first frame. Scattered mode (isRandStart): copy i waits
// i × time_perDelay, is made (startAction with the frame count then), moves at
// flyMoveSpeed toward a random point within `radius` of the start, rests time_stop1 once
// within 4.8 units of it, then flies its curve from where it is. A copy finishes at the
// curve point of the last t evaluated (t ≤ 1) in the first frame after which its curve
// time exceeds totalTime; a flight without a duration (totalTime ≤ 0) places each copy
// at the curve's end in its first curve step and finishes it there. endAction comes one
// frame after the last stepEndAction, then the copies are destroyed, last first. With
// isRotate the copies turn 360 degrees per second about their local y axis.
//
// DoAnimation during a flight destroys the earlier flight's copies and starts afresh; no
// further event of the earlier flight is raised. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

// One event of a flight (a fresh record per event).
struct UAFlyData {
    int frame = 0;
    int idx = 0;
    engine::Handle<engine::SceneObject> go;
};

class UIBezierFlyImgs : public engine::ScriptComponent {
public:
    static constexpr float kScatterReach = 4.8f;
    static constexpr float kRandomXMargin = 500.0f;
    static constexpr float kTurnDegreesPerSecond = 360.0f;

    using FlyEvent = engine::Event<std::shared_ptr<UAFlyData>>;

    float time_perDelay = 0.016f;
    float flyMoveSpeed = 300.0f;
    float radius = 150.0f;
    float time_stop1 = 0.5f;

    FlyEvent startAction;
    FlyEvent stepEndAction;
    FlyEvent endAction;

    void DoAnimation(engine::SceneObject* o, engine::SceneObject* parent, int count, float totalTime,
                     engine::Vector3 startPos, engine::Vector3 endPos, bool isRandStart, bool isP4, bool isRotate,
                     float offsetX);
    // Draws copy i's curve points from its current local position.
    void GenControlPoints(int i);

    static engine::Vector3 GenRandomPos(engine::Vector3 start, engine::Vector3 end);
    static engine::Vector3 Bezier3P(float t, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2);
    static engine::Vector3 Bezier4P(float t, engine::Vector3 p0, engine::Vector3 p0Out, engine::Vector3 p1In,
                                    engine::Vector3 p1);

    bool IsRunning() const { return isRun; }
    int Frame() const { return frame; }
    // The flight's copies (none before a copy is made and after the flight).
    const std::vector<engine::Handle<engine::SceneObject>>& Copies() const { return goS; }
    const std::vector<engine::Vector3>& ControlPoints(int i) const { return controlPosS.at(static_cast<size_t>(i)); }

    void Update() override;

private:
    engine::SceneObject* MakeCopy(int i);
    void Turn(engine::SceneObject* copy, float dt) const;
    void DestroyCopies();
    void Raise(const FlyEvent& event, int i);

    std::vector<engine::Handle<engine::SceneObject>> goS;
    std::vector<float> deltaTimeS;
    std::vector<float> delayS;
    std::vector<engine::Vector3> straghtPosS;
    std::vector<float> step1Stop;
    std::vector<bool> isStep2;
    std::vector<std::vector<engine::Vector3>> controlPosS;
    std::vector<bool> isCompleted;

    engine::Handle<engine::SceneObject> srcGo;
    engine::Handle<engine::SceneObject> parent;
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    float totalTime = 0.0f;
    bool isP4 = false;
    bool isRotate = false;
    float offsetX = 0.0f;
    bool isRun = false;
    int frame = 0;
    // Grows with every DoAnimation: an event handler that restarts the flight ends the
    // step that raised it.
    unsigned generation_ = 0;
};
ZAN_COMPONENT(UIBezierFlyImgs, engine::ScriptComponent, time_perDelay, flyMoveSpeed, radius, time_stop1)

}  // namespace ZanGame
