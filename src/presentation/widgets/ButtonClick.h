#pragma once
// Button feel: a click sound and a press scaling, on the object of a button.
//
// At creation it takes the button on its object, listens to its click and keeps the
// object's local scale. Each click plays `soundName` ("Btn01" when empty) as a voice
// sound without looping, whether or not `animate` is set. With `animate`, a press scales
// the object to 1.2 times its scale over 0.08 s (stopping its other tweens first) and the
// release scales it back over 0.08 s; a press before the way back has finished is
// ignored. When destroyed it stops listening to the button. Main thread only.
//
// The voice sounds are played through the player that the program's wiring installs
// (SetVoicePlayer: the sound part's voice channels); without one a click plays nothing.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace ZanGame {

class ButtonClick : public engine::ScriptComponent {
public:
    static constexpr std::string_view kDefaultSound = "Btn01";
    static constexpr float kPressScale = 1.2f;
    static constexpr float kPressSeconds = 0.08f;

    // (clip name, loop): plays a preloaded voice sound.
    using VoicePlayer = std::function<void(const std::string& clip, bool loop)>;
    static void SetVoicePlayer(VoicePlayer player);

    bool animate = true;
    std::string soundName;
    engine::Handle<engine::Button> button;
    // The running press tween (inactive when no press is in progress).
    engine::Tween clicking;
    engine::Vector3 originScale = engine::Vector3::One();

    // The click sound.
    void OnClick();

    void Awake() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDestroy() override;

private:
    bool pressing_ = false;
};
ZAN_COMPONENT(ButtonClick, engine::ScriptComponent, animate, soundName)

}  // namespace ZanGame
