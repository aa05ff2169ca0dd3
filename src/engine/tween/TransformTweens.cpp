/*
 * Builds the ready-made transform tweens and the tween that follows a curve. The move, scale and
 * rotate functions hand Tweens::To a getter, a setter and an end value, so the general value tween
 * does their work. TweenPath launches its own node kind instead, whose curve can only be built
 * once the start position is known. That node gets Capture once, when its delay has passed, and
 * Write for each step after that.
 */
#include "engine/tween/TransformTweens.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"

namespace engine {

namespace {

// Start points closer than this to the first waypoint are merged with it.
constexpr float kSamePoint = 1e-4f;

class PathTweener final : public detail::TweenerNode {
public:
    PathTweener(Transform* target, std::vector<Vector3> waypoints, float duration, PathOptions options)
        : TweenerNode(Handle<Object>(target), duration),
          target_(target),
          waypoints_(std::move(waypoints)),
          options_(options) {}

    Ease DefaultEase() const override { return Ease::Linear; }

protected:
    // Runs at the tween's start rather than when TweenPath is called, so the curve begins wherever
    // the transform stands after the delay.
    void Capture() override {
        Transform* t = target_.Get();
        if (!t) {
            MarkLost();
            return;
        }
        std::vector<Vector3> points;
        points.reserve(waypoints_.size() + 1);
        points.push_back(t->Position());
        for (const Vector3& w : waypoints_) {
            // The size test limits merging to the leading waypoints: once one has been kept, later
            // repeats stay in. From start (0,0,0), waypoints (0,0,0.00005) and (1,0,0) give a path
            // of two points, the start and (1,0,0).
            if (points.size() == 1 && Vector3::Distance(w, points.front()) <= kSamePoint) continue;
            points.push_back(w);
        }
        path_ = CatmullRomPath(std::move(points), options_.samplesPerSegment);
    }

    void Write(float e) override {
        Transform* t = target_.Get();
        if (!t) {
            MarkLost();
            return;
        }
        // Eases such as OutBack can pass 1; an e of 1.1 is held at 1, so the transform waits at
        // the path's end.
        const float fraction = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
        const Vector3 position = path_.PointAt(fraction);
        if (!options_.lookAlongPath) {
            t->SetPosition(position);
            return;
        }
        const Vector3 forward = path_.TangentAt(fraction);
        // A zero tangent gives no direction to look in, so the transform keeps the rotation it
        // has.
        if (forward == Vector3::Zero()) {
            t->SetPosition(position);
        } else {
            t->SetPositionAndRotation(position, Quaternion::LookRotation(forward, Vector3::Up()));
        }
    }

private:
    Handle<Transform> target_;
    std::vector<Vector3> waypoints_;
    PathOptions options_;
    // Empty until Capture fills it; Render captures before the first Write.
    CatmullRomPath path_;
};

}  // namespace

// The lambdas capture nothing: the node passes in the transform after checking its handle at each
// use, so no raw pointer outlives the object.
Tween TweenMove(Transform* transform, Vector3 end, float duration) {
    return Tweens::To(
        transform, [](Transform& t) { return t.Position(); }, [](Transform& t, Vector3 v) { t.SetPosition(v); }, end,
        duration);
}

Tween TweenLocalMove(Transform* transform, Vector3 end, float duration) {
    return Tweens::To(
        transform, [](Transform& t) { return t.LocalPosition(); },
        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); }, end, duration);
}

Tween TweenScale(Transform* transform, Vector3 end, float duration) {
    return Tweens::To(
        transform, [](Transform& t) { return t.LocalScale(); }, [](Transform& t, Vector3 v) { t.SetLocalScale(v); },
        end, duration);
}

Tween TweenScale(Transform* transform, float end, float duration) {
    return TweenScale(transform, Vector3{end, end, end}, duration);
}

// The angles become a quaternion at once, so only the final orientation counts. From no rotation,
// (0,270,0) turns 90 degrees the other way, and a full 360 shows no turn.
Tween TweenRotate(Transform* transform, Vector3 endEulerAngles, float duration) {
    return Tweens::To(
        transform, [](Transform& t) { return t.Rotation(); }, [](Transform& t, Quaternion q) { t.SetRotation(q); },
        Quaternion::Euler(endEulerAngles), duration);
}

// Tweens::Launch refuses only a null node, so the target check that Tweens::To makes is repeated
// here.
Tween TweenPath(Transform* transform, std::vector<Vector3> waypoints, float duration, PathOptions options) {
    if (!transform || !transform->IsAlive()) {
        Log::Warning("Tween: the target is missing or destroyed; no tween started");
        return Tween();
    }
    return Tweens::Launch(std::make_unique<PathTweener>(transform, std::move(waypoints), duration, options));
}

}  // namespace engine
