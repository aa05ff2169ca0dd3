#pragma once
// PlayerInfoView: the fast-combat counters on the HUD child "PlayerInfo": the run's
// currency ("Currency/NameText/CountText") and bullets ("Bullet/NameText/CountText").
// Hidden unless fast combat is on; while shown it is the settlement utility's player-info
// panel, the one route the currency and bullet counts take to it.
//
// Main thread only.

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Text.h"

namespace ZanGame {

class PlayerInfoView : public engine::ScriptComponent {
public:
    engine::Handle<engine::Text> currencyText;
    engine::Handle<engine::Text> bulletText;

    // The panel created last (never cleared).
    static engine::Handle<PlayerInfoView> Instance;

    // The value in decimal digits.
    void UpdateCurrency(std::int32_t value);
    void UpdateBullet(std::int32_t value);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool installed_ = false;
};

ZAN_COMPONENT(PlayerInfoView, engine::ScriptComponent)

}  // namespace ZanGame
