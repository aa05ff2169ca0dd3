/*
 * Subscribes OnClick to the button in Awake and takes it off again in OnDestroy, with `listening_`
 * recording whether there is a subscription to undo.
 */
#include "presentation/widgets/ButtonClick.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "world/sound/SoundManager.h"

namespace ZanGame {

void ButtonClick::Awake() {
    if (auto* button = GetComponent<engine::Button>()) {
        button->onClick.Add(engine::Event<>::Handler(this, &ButtonClick::OnClick));
        listening_ = true;
    }
}

void ButtonClick::OnDestroy() {
    if (!listening_) return;
    if (auto* button = GetComponent<engine::Button>()) {
        // The handler must name the same object and method as in Awake to match the one added
        // there.
        button->onClick.Remove(engine::Event<>::Handler(this, &ButtonClick::OnClick));
    }
    listening_ = false;
}

void ButtonClick::OnClick() {
    // The explicit std::string gives both branches one type, as a string_view does not convert by
    // itself.
    SoundManager::Instance()->PlayVoiceSound(soundName.empty() ? std::string(DEFAULT_SOUND) : soundName, false);
}

bool RegisterWidgetComponents() { return engine::ComponentRegistry::Register<ButtonClick>("ButtonClick"); }

}  // namespace ZanGame
