/*
 * Builds each tween by giving Tweens::To the component with a getter and a setter. The lambdas
 * receive the component by reference and capture nothing, so they hold no pointer of their own.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween TweenColor(Graphic* graphic, Color end, float duration) {
    return Tweens::To(
        graphic, [](Graphic& g) { return g.GetColor(); }, [](Graphic& g, Color c) { g.SetColor(c); }, end, duration);
}

// TweenColor writes alpha as well, so running both on one graphic makes them compete for that
// channel.
Tween TweenAlpha(Graphic* graphic, float end, float duration) {
    return Tweens::To(
        graphic, [](Graphic& g) { return g.Alpha(); }, [](Graphic& g, float a) { g.SetAlpha(a); }, end, duration);
}

Tween TweenAlpha(CanvasGroup* group, float end, float duration) {
    return Tweens::To(
        group, [](CanvasGroup& g) { return g.Alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); }, end,
        duration);
}

Tween TweenAnchorPos(RectTransform* rect, Vector2 end, float duration) {
    return Tweens::To(
        rect, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, Vector2 p) { r.SetAnchoredPosition(p); }, end, duration);
}

}  // namespace engine
