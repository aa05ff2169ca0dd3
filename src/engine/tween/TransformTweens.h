#pragma once
// Tween shortcuts for transforms. Each tween writes the transform, so
// Tweens::Kill(transform) ends it and the transform's destruction (with its object)
// ends it silently.
//
//     TweenScale(node, 1.2f, 0.08f);
//     TweenMove(bullet, target, 0.5f).SetEase(Ease::InQuad);
//     TweenPath(root, {a, b, c, d, end}, 2.0f, {.samplesPerSegment = 10, .lookAlongPath = true});
//
// Other areas add their shortcuts the same way, as free functions over Tweens::To in
// their own folders (see Tween.h).

#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Tween.h"

namespace engine {

// World position.
Tween TweenMove(Transform* transform, Vector3 end, float duration);
// Local position.
Tween TweenLocalMove(Transform* transform, Vector3 end, float duration);
// Local scale; the float form scales all three axes to `end`.
Tween TweenScale(Transform* transform, Vector3 end, float duration);
Tween TweenScale(Transform* transform, float end, float duration);
// World rotation to the given Euler angles (degrees), the shortest way round.
Tween TweenRotate(Transform* transform, Vector3 endEulerAngles, float duration);

struct PathOptions {
    int samplesPerSegment = CatmullRomPath::kDefaultSamples;
    // Turns the transform so its forward follows the path's tangent, with world up.
    bool lookAlongPath = false;
};

// Moves the world position along a Catmull-Rom curve at constant speed (by arc
// length): from where the transform is when the tween starts, through `waypoints`
// in order. A first waypoint on the start position is not visited twice. The ease
// defaults to linear and is clamped to the path's ends (no overshoot past them).
Tween TweenPath(Transform* transform, std::vector<Vector3> waypoints, float duration, PathOptions options = {});

}  // namespace engine
