/*
 * Runs a flight as a small state machine per copy, advanced once a frame. DoAnimation resets
 * parallel lists in which index i belongs to copy i; Update first moves the copies still
 * scattering, then those on their curve, and ends the flight when all were complete. Events are
 * raised in the middle of these loops and a handler may call DoAnimation, which rebuilds the
 * lists. Each raising loop therefore compares generation_ with its own copy after an event and
 * leaves at once if it differs.
 */
#include "presentation/widgets/UIBezierFlyImgs.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ZanGame {

namespace {

engine::Vector3 LocalPosition(const engine::SceneObject* o) {
    return o != nullptr && o->GetTransform() != nullptr ? o->GetTransform()->LocalPosition() : engine::Vector3();
}

void SetLocalPosition(engine::SceneObject* o, engine::Vector3 p) {
    if (o != nullptr && o->GetTransform() != nullptr) o->GetTransform()->SetLocalPosition(p);
}

}  // namespace

// The weights add up to 1, so t = 0 gives p0 and t = 1 gives p2; at t = 0.5 they are 0.25, 0.5 and
// 0.25.
engine::Vector3 UIBezierFlyImgs::Bezier3P(float t, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2) {
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

// At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125; the curve passes through p0 and p1 but
// is only pulled toward the two middle points.
engine::Vector3 UIBezierFlyImgs::Bezier4P(float t, engine::Vector3 p0, engine::Vector3 p0Out, engine::Vector3 p1In,
                                          engine::Vector3 p1) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p0Out * (3.0f * t * u * u) + p1In * (3.0f * t * t * u) + p1 * (t * t * t);
}

// Picks a point in the box spanned by both ends, widened in x only: from x 0 to x 200 the range is
// −500 to 700. min and max let the ends come in either order.
engine::Vector3 UIBezierFlyImgs::GenRandomPos(engine::Vector3 start, engine::Vector3 end) {
    const float x = engine::Random::Range(std::min(start.x, end.x) - kRandomXMargin,
                                          std::max(start.x, end.x) + kRandomXMargin);
    const float y = engine::Random::Range(std::min(start.y, end.y), std::max(start.y, end.y));
    return engine::Vector3(x, y, end.z);
}

void UIBezierFlyImgs::GenControlPoints(int i) {
    if (i < 0 || static_cast<size_t>(i) >= controlPosS.size()) return;
    // A copy that doesn't exist starts its curve at the flight's start point.
    const engine::Vector3 p = goS[static_cast<size_t>(i)] ? LocalPosition(goS[static_cast<size_t>(i)].Get()) : startPos;
    const engine::Vector3 shift(offsetX, 0.0f, 0.0f);
    std::vector<engine::Vector3>& points = controlPosS[static_cast<size_t>(i)];
    points.clear();
    points.push_back(p);
    // The shift moves only the box for the random points; the curve's two ends stay where they
    // are.
    points.push_back(GenRandomPos(p + shift, endPos + shift));
    if (isP4) points.push_back(GenRandomPos(p + shift, endPos + shift));
    points.push_back(endPos);
}

// The slot in goS is written only once the copy exists, so a failed copy leaves an empty handle.
// The index isn't checked here: i must be below goS.size(). The copy takes x and y from the start
// point but keeps the source's local z.
engine::SceneObject* UIBezierFlyImgs::MakeCopy(int i) {
    if (!srcGo) return nullptr;
    engine::Handle<engine::SceneObject> copy = engine::Instantiate(*srcGo, parent.Get());
    if (!copy) return nullptr;
    copy->SetActive(true);
    SetLocalPosition(copy.Get(), engine::Vector3(startPos.x, startPos.y, LocalPosition(srcGo.Get()).z));
    goS[static_cast<size_t>(i)] = copy;
    return copy.Get();
}

void UIBezierFlyImgs::Turn(engine::SceneObject* copy, float dt) const {
    if (!isRotate || copy == nullptr || copy->GetTransform() == nullptr) return;
    engine::Transform* t = copy->GetTransform();
    // Multiplying on the right turns about the copy's own axis; 0.02 s adds 7.2 degrees.
    t->SetLocalRotation(t->LocalRotation() * engine::Quaternion::Euler(0.0f, dt * kTurnDegreesPerSecond, 0.0f));
}

void UIBezierFlyImgs::Raise(const FlyEvent& event, int i) {
    auto data = std::make_shared<UAFlyData>();
    data->frame = frame;
    data->idx = i;
    data->go = goS[static_cast<size_t>(i)];
    event.Raise(data);
}

void UIBezierFlyImgs::DestroyCopies() {
    for (size_t i = goS.size(); i-- > 0;) {
        // A copy may have been destroyed elsewhere during the flight; its handle is then empty and
        // is skipped.
        if (goS[i]) engine::Object::Destroy(goS[i].Get());
    }
    goS.clear();
}

void UIBezierFlyImgs::DoAnimation(engine::SceneObject* o, engine::SceneObject* parentObject, int count,
                                  float flightTime, engine::Vector3 start, engine::Vector3 end, bool isRandStart,
                                  bool cubic, bool rotate, float shiftX) {
    // A flight that runs is replaced: its copies go with it.
    DestroyCopies();
    const unsigned flight = ++generation_;
    srcGo = o;
    parent = parentObject;
    totalTime = flightTime;
    startPos = start;
    endPos = end;
    isP4 = cubic;
    isRotate = rotate;
    offsetX = shiftX;
    frame = 0;
    isRun = false;
    // A negative count becomes 0. Such a flight has nothing to move, and the next Update raises
    // endAction because 0 of 0 copies are finished.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    goS.assign(n, {});
    deltaTimeS.clear();
    delayS.clear();
    straghtPosS.clear();
    step1Stop.clear();
    isStep2.clear();
    controlPosS.assign(n, {});
    isCompleted.clear();
    const float z = LocalPosition(o).z;
    for (size_t i = 0; i < n; ++i) {
        deltaTimeS.push_back(0.0f);
        // Copy 3 waits 3 × 0.016 = 0.048 s. Only the scatter step reads this delay.
        delayS.push_back(static_cast<float>(i) * time_perDelay);
        if (isRandStart) {
            isStep2.push_back(false);
            step1Stop.push_back(time_stop1);
            const float x = start.x + engine::Random::Range(-radius, radius);
            const float y = start.y + engine::Random::Range(-radius, radius);
            straghtPosS.emplace_back(x, y, z);
        } else {
            isStep2.push_back(true);
            MakeCopy(static_cast<int>(i));
            // Must follow MakeCopy, since the first curve point is read from the copy's position.
            GenControlPoints(static_cast<int>(i));
            // Added before the event, so nothing is left to append for this copy when the handler
            // returns; after a restart the lists belong to the new flight.
            isCompleted.push_back(false);
            Raise(startAction, static_cast<int>(i));
            if (generation_ != flight) return;  // a handler started another flight
            continue;
        }
        isCompleted.push_back(false);
    }
    // Set last, when every list has an entry for each copy, so Update never steps a half-built
    // flight.
    isRun = true;
}

void UIBezierFlyImgs::Update() {
    if (!isRun) return;
    const unsigned flight = generation_;
    const float dt = engine::Time::DeltaTime();
    ++frame;
    const int count = static_cast<int>(goS.size());

    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (isStep2[k]) continue;
        if (delayS[k] > 0.0f) {
            // The frame that uses up the delay still ends here; the copy is made in the next one.
            delayS[k] -= dt;
            continue;
        }
        if (!goS[k]) {
            MakeCopy(i);
            Raise(startAction, i);
            if (generation_ != flight) return;
        }
        engine::SceneObject* copy = goS[k].Get();
        if (copy == nullptr) continue;
        const engine::Vector3 here =
            engine::Vector3::MoveTowards(LocalPosition(copy), straghtPosS[k], dt * flyMoveSpeed);
        SetLocalPosition(copy, here);
        Turn(copy, dt);
        if (engine::Vector3::Distance(here, straghtPosS[k]) < kScatterReach) {
            // The rest time runs only within reach of the scatter point. The control points are
            // drawn when it is used up, so the curve begins where the copy then is.
            if (step1Stop[k] > 0.0f) {
                step1Stop[k] -= dt;
            } else {
                GenControlPoints(i);
                isStep2[k] = true;
            }
        }
    }

    // Counts copies that were complete before this frame. One that completes in the loop below is
    // counted in the next frame.
    int finished = 0;
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!isStep2[k]) continue;
        if (isCompleted[k]) {
            ++finished;
            continue;
        }
        const std::vector<engine::Vector3>& p = controlPosS[k];
        // A flight without a duration is at its end at once.
        const float t = totalTime > 0.0f ? deltaTimeS[k] / totalTime : 1.0f;
        engine::SceneObject* copy = goS[k].Get();
        // The number of stored points selects the curve: 4 for cubic, 3 for quadratic.
        if (p.size() == 4) {
            SetLocalPosition(copy, Bezier4P(t, p[0], p[1], p[2], p[3]));
        } else if (p.size() == 3) {
            SetLocalPosition(copy, Bezier3P(t, p[0], p[1], p[2]));
        }
        Turn(copy, dt);
        // Time is added after placing the copy, so the first curve step is at t = 0. With
        // totalTime 0.8 and frames of 0.3 s, t is 0, 0.375 and 0.75; then 0.9 exceeds 0.8 and the
        // copy completes.
        deltaTimeS[k] += dt;
        if (deltaTimeS[k] > totalTime || totalTime <= 0.0f) {
            isCompleted[k] = true;
            Raise(stepEndAction, i);
            if (generation_ != flight) return;
        }
    }

    if (finished == count) {
        // Cleared before the event so that a handler can start a new flight, which sets it again.
        // The check after the event keeps DestroyCopies from removing that flight's copies.
        isRun = false;
        endAction.Raise(nullptr);
        if (generation_ != flight) return;
        DestroyCopies();
    }
}

}  // namespace ZanGame
