#pragma once
// ButtonClick: a button's click sound. On a click of the Button on its object it plays
// its sound name through the sound player, not looping, or "Btn01" when it has none.

#include <string>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class ButtonClick : public engine::ScriptComponent {
public:
    static constexpr std::string_view DEFAULT_SOUND = "Btn01";

    void Awake() override;
    void OnDestroy() override;
    void OnClick();

    std::string soundName;

private:
    bool listening_ = false;
};

ZAN_COMPONENT(ButtonClick, engine::ScriptComponent, (soundName, "soundName"))

bool RegisterWidgetComponents();

}  // namespace ZanGame
