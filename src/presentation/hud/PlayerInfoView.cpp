/*
 * Awake finds the two texts and zeroes them, then switches the object off outside fast combat.
 * Being enabled installs two callbacks in SettlementUtility, through which new counts reach the
 * texts, and being disabled takes them out again.
 */
#include "presentation/hud/PlayerInfoView.h"

#include <string>

#include "engine/core/Log.h"
#include "entity/status/SettlementUtility.h"
#include "presentation/hud/HudAppLinks.h"

namespace ZanGame {

engine::Handle<PlayerInfoView> PlayerInfoView::Instance;

namespace {

engine::Text* TextAt(engine::SceneObject* owner, std::string_view path) {
    engine::SceneObject* child = owner->Find(path);
    // A missing child and a child without a Text both end as null. The update methods then skip
    // that counter, while the other keeps working.
    engine::Text* text = child != nullptr ? child->GetComponent<engine::Text>() : nullptr;
    if (text == nullptr) engine::Log::Error("PlayerInfoView: no text at \"{0}\" in {1}", path, owner->Name());
    return text;
}

}  // namespace

void PlayerInfoView::Awake() {
    Instance = engine::Handle<PlayerInfoView>(this);
    currencyText = TextAt(Owner(), "Currency/NameText/CountText");
    bulletText = TextAt(Owner(), "Bullet/NameText/CountText");
    UpdateCurrency(0);
    UpdateBullet(0);
    if (!HudAppLinks::FastCombat()) Owner()->SetActive(false);
}

void PlayerInfoView::OnEnable() {
    // The callbacks hold a handle, so a call after the panel is destroyed does nothing.
    engine::Handle<PlayerInfoView> self(this);
    SettlementUtility::SetPlayerInfoPanel(
        [self](std::int32_t value) {
            if (PlayerInfoView* panel = self.Get()) panel->UpdateCurrency(value);
        },
        [self](std::int32_t value) {
            if (PlayerInfoView* panel = self.Get()) panel->UpdateBullet(value);
        });
    installed_ = true;
}

void PlayerInfoView::OnDisable() {
    // Without this test, a panel that installed nothing would clear callbacks set by another.
    if (!installed_) return;
    installed_ = false;
    SettlementUtility::SetPlayerInfoPanel(nullptr, nullptr);
}

void PlayerInfoView::UpdateCurrency(std::int32_t value) {
    if (engine::Text* text = currencyText.Get()) text->SetText(std::to_string(value));
}

void PlayerInfoView::UpdateBullet(std::int32_t value) {
    if (engine::Text* text = bulletText.Get()) text->SetText(std::to_string(value));
}

}  // namespace ZanGame
