#include "presentation/widgets/ButtonClick.h"

#include <utility>

#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"

namespace ZanGame {

namespace {

ButtonClick::VoicePlayer& Player() {
    static ButtonClick::VoicePlayer player;
    return player;
}

}  // namespace

void ButtonClick::SetVoicePlayer(VoicePlayer player) { Player() = std::move(player); }

void ButtonClick::Awake() {
    button = GetComponent<engine::Button>();
    if (button) button->onClick.Add({this, &ButtonClick::OnClick});
    if (GetTransform() != nullptr) originScale = GetTransform()->LocalScale();
}

void ButtonClick::OnClick() {
    if (!Player()) return;
    Player()(soundName.empty() ? std::string(kDefaultSound) : soundName, false);
}

void ButtonClick::OnPointerDown(engine::PointerEventData&) {
    if (!animate || pressing_ || GetTransform() == nullptr) return;
    engine::Tweens::Kill(GetTransform(), false);
    pressing_ = true;
    clicking = engine::TweenScale(GetTransform(), originScale * kPressScale, kPressSeconds);
}

void ButtonClick::OnPointerUp(engine::PointerEventData&) {
    if (!animate || !pressing_ || GetTransform() == nullptr) return;
    clicking.Kill(false);
    clicking = engine::TweenScale(GetTransform(), originScale, kPressSeconds);
    clicking.OnComplete([self = engine::Handle<ButtonClick>(this)] {
        if (!self) return;
        self->pressing_ = false;
        self->clicking = engine::Tween();
    });
}

void ButtonClick::OnDestroy() {
    if (button) button->onClick.Remove({this, &ButtonClick::OnClick});
}

}  // namespace ZanGame
