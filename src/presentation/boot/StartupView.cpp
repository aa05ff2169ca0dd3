/*
 * Drives the boot screen from startup progress to its removal. Awake caches handles to the parts
 * once, and SetProgress updates whichever of them are present, so an incomplete template costs a
 * warning and a missing element but does not stop start-up. Close either fades and then destroys
 * the object or goes straight to Destroy.
 */
#include "presentation/boot/StartupView.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Numeric.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Text.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

namespace ZanGame {

void StartupView::Awake() {
    engine::SceneObject* self = Owner();
    _canvasGroup = engine::Handle<engine::CanvasGroup>(self->GetComponent<engine::CanvasGroup>());
    _scrollbar = engine::Handle<engine::Scrollbar>(self->GetComponentInChildren<engine::Scrollbar>());
    if (engine::SceneObject* percent = self->Find("Loading/Percent")) {
        _percentTxt = engine::Handle<engine::Text>(percent->GetComponent<engine::Text>());
    }
    _icon = engine::Handle<engine::SceneObject>(self->Find("Loading/Icon"));
    if (engine::Scrollbar* bar = _scrollbar.Get()) {
        // Measured only here, so a later change of the bar's width does not reach the icon's path.
        // Without a bar it stays 0 and the icon sits at x = 0 for every percentage.
        if (auto* rect = bar->GetComponent<engine::RectTransform>()) _progressWidth = rect->Width();
    }
    if (!_scrollbar) engine::Log::Warning("StartupView: the boot screen has no progress bar");
    if (!_percentTxt) engine::Log::Warning("StartupView: the boot screen has no \"Loading/Percent\" text");
    if (!_icon) engine::Log::Warning("StartupView: the boot screen has no \"Loading/Icon\"");
}

void StartupView::SetProgress(float percent) {
    // Written so that NaN fails the test too.
    if (!(percent >= 0.0f && percent <= 1.0f)) return;
    if (engine::Scrollbar* bar = _scrollbar.Get()) bar->SetSize(percent);
    if (engine::SceneObject* icon = _icon.Get()) {
        engine::Transform* t = icon->GetTransform();
        engine::Vector3 position = t->LocalPosition();
        // Shifted by half the width because x = 0 is the middle of the bar: at width 400, 0.25
        // gives 100 - 200 = -100.
        position.x = _progressWidth * percent - _progressWidth * 0.5f;
        t->SetLocalPosition(position);
    }
    if (engine::Text* text = _percentTxt.Get()) {
        text->SetText(engine::Format("{0}%", engine::TruncToInt(percent * 100.0f)));
    }
}

void StartupView::Destroy() {
    if (Owner() != nullptr) engine::Object::DestroyImmediate(Owner());
}

void StartupView::Close(float fadeOutDuration, engine::Ease ease) {
    if (closing_) return;
    closing_ = true;
    engine::CanvasGroup* group = _canvasGroup.Get();
    if (fadeOutDuration > 0.0f && group != nullptr) {
        // The fade may outlast the object, for instance when Destroy is called meanwhile; the
        // handle is then empty and the completion does nothing.
        engine::Handle<engine::SceneObject> self(Owner());
        engine::TweenAlpha(group, 0.0f, fadeOutDuration).SetEase(ease).OnComplete([self] {
            if (self) engine::Object::DestroyImmediate(self.Get());
        });
        return;
    }
    Destroy();
}

}  // namespace ZanGame
