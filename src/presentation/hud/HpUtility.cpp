/*
 * Turns HP changes into calls on the live HpView, taking the numbers from the attribute utility. A
 * hit on a monster also refreshes the show state on its CharacterUIComponent, which HpView reads
 * when it places the bars; a boss's percent goes to the combat proxy instead of a bar. The view is
 * fetched through its handle at each call, so without a HUD nothing is drawn. Both HP updates need
 * the gather given to Init and return early without it.
 */
#include "presentation/hud/HpUtility.h"

#include "engine/core/Numeric.h"
#include "engine/render/Camera.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/components/CharacterUIComponent.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICameraUtility.h"
#include "presentation/hud/CombatView.h"
#include "presentation/hud/HpView.h"

namespace ZanGame {

namespace {

// A function-local static is built on first use, so a test may be installed during static
// initialisation. All HpUtility objects share it, and UnInit leaves it installed.
HpUtility::BossCheck& Boss() {
    static HpUtility::BossCheck check;
    return check;
}

}  // namespace

void HpUtility::SetBossCheck(BossCheck check) { Boss() = std::move(check); }

void HpUtility::UnInit() {
    if (HpView* view = HpView::Instance.Get()) view->ClearEnemyHp();
    utilitiesGather_.reset();
}

void HpUtility::ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI, std::shared_ptr<MonsterInfo>) {
    ShowEnemyHp(std::move(characterUI));
}

void HpUtility::ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI) {
    if (HpView* view = HpView::Instance.Get()) view->ShowEnemyHp(characterUI);
}

void HpUtility::RemoveEnemyHp(std::uint64_t networkId) {
    if (HpView* view = HpView::Instance.Get()) view->RemoveEnemyHp(networkId);
}

void HpUtility::UpdateCharacterHp(std::shared_ptr<AttributeComponent> attribute) {
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // method.
    const auto& attributes = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    HpView* view = HpView::Instance.Get();
    if (!attribute || !attributes || view == nullptr) return;
    view->UpdateCharacterHp(attributes->GetHpPercent(attribute), engine::TruncTo<int>(attributes->GetHp(attribute)),
                            engine::TruncTo<int>(attributes->GetMaxHp(attribute)));
}

void HpUtility::UpdateEnemyHp(std::shared_ptr<AttributeComponent> attribute) {
    const auto& attributes = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    const Entity* entity = attribute ? attribute->EntityPtr() : nullptr;
    if (!attributes || entity == nullptr) return;
    // Only monsters carry a bar; any other entity is left alone.
    std::shared_ptr<CharacterUIComponent> characterUI = entity->GetEntityComponent<CharacterUIComponent>();
    if (!characterUI) return;
    const float hp = attributes->GetHp(attribute);
    // Assigned, not added: a hit with 0.5 s left puts the time back to 2 s.
    characterUI->showDuration = hpBarDuration;
    // At zero HP this turns false and HpView hides the bar on its next pass; the bar's record
    // stays until RemoveEnemyHp.
    characterUI->isShow = hp > 0.0f;
    const float percent = attributes->GetHpPercent(attribute);
    // The first test matters: calling an empty std::function throws.
    if (Boss() && Boss()(*entity)) {
        if (GameplayService::HasInstance() && GameplayService::Instance()->combatProxy) {
            GameplayService::Instance()->combatProxy->onBossHpChange(percent);
        }
        // Returns even when there is no combat proxy, so a boss's percent is not written to an
        // overhead bar.
        return;
    }
    if (HpView* view = HpView::Instance.Get()) {
        view->UpdateEnemyHp(entity->networkId(), percent, engine::TruncTo<int>(hp),
                            engine::TruncTo<int>(attributes->GetMaxHp(attribute)));
    }
}

void HpUtility::ShowHpNumber(const engine::Vector3& position, EDamageNumberType damageNumberType, std::int32_t hp,
                             bool isSelf) {
    HpView* view = HpView::Instance.Get();
    if (view == nullptr) return;
    engine::Vector3 screen;
    bool placed = false;
    if (!isSelf) {
        if (CombatView* hud = CombatView::Instance.Get()) placed = hud->GetCollimationPos(screen);
    }
    // Reached for the rider's own damage, or when no reticle gives a point: the hit's world
    // position is projected instead, and without a camera no number appears.
    if (!placed) {
        const auto& camera = utilitiesGather_ ? utilitiesGather_->CameraUtility() : nullptr;
        engine::Camera* live = camera ? camera->currentCamera() : nullptr;
        if (live == nullptr) return;
        screen = live->WorldToScreenPoint(position);
        screen.z = 0.0f;
    }
    view->ShowHpNumber(screen, damageNumberType, hp, isSelf);
}

}  // namespace ZanGame
