#pragma once
// ISpeedEffectView: the HUD's speed-up effect, as the speed-up effect sees it. The
// combat HUD view that registers itself in CombatLinks implements it when it has the
// effect; without it the speed-up shows nothing on the HUD.

namespace ZanGame {

class ISpeedEffectView {
public:
    virtual ~ISpeedEffectView() = default;
    // Shows the HUD speed-up effect and starts its particles; nothing when shown already.
    virtual void ShowSpeedEffect() = 0;
    // Stops its particles and hides it; nothing when hidden already.
    virtual void HideSpeedEffect() = 0;
};

}  // namespace ZanGame
