#pragma once
// The boot screen: a progress bar with a riding icon and a percentage text, shown while
// the application starts up. The application object instantiates the built-in template
// "UI/Prefabs/StartupView" under its UI panel and adds this component to the instance;
// the template itself does not carry it.
//
// What the template must hold: a scroll bar somewhere below the root (the first active
// one is the progress bar; its handle size shows the progress), the child
// "Loading/Percent" with a text and the child "Loading/Icon" (the marker that runs along
// the bar from its left end at 0 to its right end at 1, the bar being centred in the
// icon's parent). A canvas group on the root is used for the fade-out close.
//
//     view->SetProgress(0.5f);        // bar half full, icon in the middle, "50%"
//     view->Close(0.3f, engine::Ease::OutQuad);   // fades out, then removes itself
//
// Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace ZanGame {

class StartupView : public engine::ScriptComponent {
public:
    // Takes the canvas group, the progress bar, the percentage text and the icon, and
    // the bar's width.
    void Awake() override;

    // Shows a progress fraction: values outside [0, 1] (and NaN) are ignored; otherwise
    // the bar's size becomes `percent`, the icon's local x becomes
    // width x percent - width / 2 (y and z kept) and the text "{0}%" with the whole
    // percent, truncated (0.999 shows 99).
    void SetProgress(float percent);
    // Removes the boot screen's object at once.
    void Destroy();
    // Removes it after fading the canvas group's alpha to 0 over `fadeOutDuration`
    // seconds (scaled time) with `ease`; at once without a canvas group or with a
    // duration of 0 or less. A second call while closing does nothing.
    void Close(float fadeOutDuration, engine::Ease ease);

    // A fade-out close has begun.
    bool Closing() const { return closing_; }

    // What Awake found (tests, diagnostics).
    engine::CanvasGroup* canvasGroup() const { return _canvasGroup.Get(); }
    engine::Scrollbar* scrollbar() const { return _scrollbar.Get(); }
    engine::Text* percentTxt() const { return _percentTxt.Get(); }
    engine::SceneObject* icon() const { return _icon.Get(); }
    float progressWidth() const { return _progressWidth; }

private:
    bool closing_ = false;
    engine::Handle<engine::CanvasGroup> _canvasGroup;
    engine::Handle<engine::Scrollbar> _scrollbar;
    engine::Handle<engine::Text> _percentTxt;
    engine::Handle<engine::SceneObject> _icon;
    float _progressWidth = 0.0f;
};
ZAN_COMPONENT(StartupView, engine::ScriptComponent)

}  // namespace ZanGame
