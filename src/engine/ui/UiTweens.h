#pragma once
// Tween shortcuts for the UI. Each tween writes the component it is given, so
// Tweens::Kill(component) ends it and the component's destruction (or its object's)
// ends it silently.
//
//     TweenAnchorPos(number, {120, 80}, 0.6f).SetEase(Ease::OutQuart);
//     TweenAlpha(text, 0.0f, 0.6f).SetDelay(0.3f).OnComplete([=] { pool.Release(number); });
//     TweenAlpha(group, 1.0f, 0.25f);

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {

class Graphic;
class CanvasGroup;
class RectTransform;

// A graphic's colour, all four channels.
Tween TweenColor(Graphic* graphic, Color end, float duration);
// A graphic's alpha (the colour's other channels are left alone).
Tween TweenAlpha(Graphic* graphic, float end, float duration);
// A canvas group's alpha (kept within [0, 1] by the group).
Tween TweenAlpha(CanvasGroup* group, float end, float duration);
// A rectangle's anchored position.
Tween TweenAnchorPos(RectTransform* rect, Vector2 end, float duration);

}  // namespace engine
