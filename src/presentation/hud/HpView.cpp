/*
 * Draws the enemy bars, the rider's bar and the damage numbers under the node that holds the
 * component. Awake has to run first, since it finds the rect and canvas that every screen-to-local
 * conversion uses. An enemy bar is a record keyed by network id: hits change only its fill and
 * text, while the per-frame pass decides from the enemy's isShow whether it is seen and where.
 * Damage numbers are not recorded; each runs its own tweens, and the end of its fade returns it to
 * the pool.
 */
#include "presentation/hud/HpView.h"

#include <cmath>
#include <numbers>
#include <string>

#include "assets/SceneObjectPoolService.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTweens.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/CharacterUIComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "presentation/hud/HudAppLinks.h"

namespace ZanGame {

engine::Handle<HpView> HpView::Instance;

namespace {

constexpr float kNumberRise = 10.0f;
constexpr float kNumberFlight = 0.6f;
// The fade starts at 0.3 s and lasts 0.6 s, so a number lives 0.9 s; its flight ends at 0.6 s and
// it fades out the last 0.3 s standing still.
constexpr float kNumberFadeDelay = 0.3f;
constexpr float kNumberFade = 0.6f;
constexpr float kEmphasisScale = 1.1f;

// Walks from the service to the gather to the camera utility and gives null at the first missing
// link. Nothing is cached, so a change of current camera takes effect at the next call.
engine::Camera* RunCamera() {
    if (!GameplayService::HasInstance()) return nullptr;
    std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
    const auto& camera = gather ? gather->CameraUtility() : nullptr;
    return camera ? camera->currentCamera() : nullptr;
}

// Null for a null object, a missing child or a missing component, so callers need a single test.
template <class T>
T* ChildComponent(engine::SceneObject* object, std::string_view path) {
    engine::SceneObject* child = object != nullptr ? object->Find(path) : nullptr;
    return child != nullptr ? child->GetComponent<T>() : nullptr;
}

}  // namespace

void HpView::Awake() {
    Instance = engine::Handle<HpView>(this);
    hpCon = engine::RectTransform::GetOrAdd(Owner());
    canvas = engine::Canvas::Find(Owner());
    engine::SceneObject* fill = Owner()->Find("CharacterHp/ProgressImage");
    characterHp = fill != nullptr ? engine::RectTransform::GetOrAdd(fill) : nullptr;
    // Keeps the y and z scale of the rider's fill; both kinds of bar reuse them and replace only
    // x.
    if (fill != nullptr) hpScale = fill->GetTransform()->LocalScale();
    hpText = ChildComponent<engine::Text>(Owner(), "CharacterHp/HpText");
    if (!characterHp || !hpText) engine::Log::Error("HpView: {0} has no \"CharacterHp/ProgressImage\" and \"CharacterHp/HpText\"", Owner()->Name());
    if (engine::SceneObject* bar = Owner()->Find("CharacterHp")) {
        // Hidden, not removed: UpdateCharacterHp still writes to the bar and raises its event
        // outside fast combat.
        if (!HudAppLinks::FastCombat()) bar->SetActive(false);
    }
}

void HpView::Update() { UpdateEnemyPosition(); }

void HpView::ShowEnemyHp(const std::shared_ptr<CharacterUIComponent>& characterUI) {
    const Entity* entity = characterUI ? characterUI->EntityPtr() : nullptr;
    if (entity == nullptr || entity->networkId() == Entity::INVALID_NETWORK_ID) return;
    const std::uint64_t key = entity->networkId();
    // Tested before the pool is asked, so a repeated call does not take out a second bar that no
    // record would hold.
    if (enemyHp.count(key) != 0) return;
    engine::SceneObject* bar =
        SceneObjectPoolService::Instance()->RetrievePrefab(std::string(GameConst::ENEMY_HP_PATH), Owner(), false);
    if (bar == nullptr) {
        engine::Log::Error("HpView: no enemy HP bar template {0}", GameConst::ENEMY_HP_PATH);
        return;
    }
    EnemyHpData data;
    data.con = engine::RectTransform::GetOrAdd(bar);
    // A template with fewer children leaves these handles empty, and UpdateEnemyHp then skips that
    // part.
    if (bar->ChildCount() > 0) data.progress = engine::RectTransform::GetOrAdd(bar->GetChild(0));
    if (bar->ChildCount() > 1) data.text = bar->GetChild(1)->GetComponent<engine::Text>();
    // Stored as a weak pointer: the record does not keep the enemy's component alive, and once
    // that is gone the bar is hidden.
    data.characterUI = characterUI;
    enemyHp.emplace(key, data);
}

void HpView::UpdateEnemyHp(std::uint64_t networkId, float percent, int curHp, int maxHp) {
    auto it = enemyHp.find(networkId);
    if (it == enemyHp.end()) return;
    // The shared x is overwritten by every bar, the rider's included, but no fill reads it back:
    // each passes its own percent. With y and z at 1, a percent of 0.1 gives the scale (0.1, 1,
    // 1).
    hpScale.x = percent;
    if (engine::RectTransform* fill = it->second.progress.Get()) {
        fill->GetTransform()->SetLocalScale({percent, hpScale.y, hpScale.z});
    }
    if (HudAppLinks::isShowBlood()) {
        if (engine::Text* text = it->second.text.Get()) text->SetText(std::to_string(curHp) + "/" + std::to_string(maxHp));
    }
}

void HpView::RemoveEnemyHp(std::uint64_t networkId) {
    auto it = enemyHp.find(networkId);
    if (it == enemyHp.end()) return;
    // If the bar object is already destroyed there is nothing to give back, and only the record
    // goes.
    if (engine::RectTransform* con = it->second.con.Get()) SceneObjectPoolService::Instance()->ReleaseObject(con->Owner());
    enemyHp.erase(it);
}

void HpView::ClearEnemyHp() {
    std::map<std::uint64_t, EnemyHpData> bars;
    // Emptying the member first means that anything reacting to a release sees no records and
    // cannot disturb this loop.
    bars.swap(enemyHp);
    for (auto& [id, data] : bars) {
        if (engine::RectTransform* con = data.con.Get()) SceneObjectPoolService::Instance()->ReleaseObject(con->Owner());
    }
}

void HpView::UpdateEnemyPosition() {
    // Copies: a record may go while the bars are placed.
    std::vector<std::uint64_t> gone;
    const std::map<std::uint64_t, EnemyHpData> bars = enemyHp;
    for (const auto& [id, data] : bars) {
        // The bar object was destroyed without RemoveEnemyHp, so its record is dropped after the
        // loop and nothing goes to the pool.
        if (!data.con) {
            gone.push_back(id);
            continue;
        }
        UpdateEnemyPosition(data);
    }
    for (std::uint64_t id : gone) enemyHp.erase(id);
}

// Needs a live data.con, which the calling loop checks. A bar that should show but has no target,
// camera or convertible point stays active at its last place.
void HpView::UpdateEnemyPosition(const EnemyHpData& data) {
    engine::RectTransform* con = data.con.Get();
    engine::SceneObject* bar = con->Owner();
    std::shared_ptr<CharacterUIComponent> characterUI = data.characterUI.lock();
    if (!characterUI || !characterUI->isShow) {
        if (bar->ActiveSelf()) bar->SetActive(false);
        return;
    }
    if (!bar->ActiveSelf()) {
        bar->SetActive(true);
        engine::Vector3 local = bar->GetTransform()->LocalPosition();
        // A leftover depth is cleared here because the returns below may skip the placement that
        // would otherwise reset it.
        if (local.z != 0.0f) bar->GetTransform()->SetLocalPosition(engine::Vector3());
    }
    engine::Transform* target = characterUI->targetTransform.Get();
    engine::Camera* camera = RunCamera();
    if (target == nullptr || camera == nullptr) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(target->Position());
    engine::Vector2 local;
    if (!ToLocal({screen.x, screen.y}, local)) return;
    // Has to come before the anchored position: zeroing the node afterwards would undo the
    // placement.
    bar->GetTransform()->SetLocalPosition(engine::Vector3());
    con->SetAnchoredPosition(local);
}

// Bars and numbers both convert through here, so they share the space of hpCon. The result in
// local is meaningful only when this returns true.
bool HpView::ToLocal(const engine::Vector2& screenPoint, engine::Vector2& local) const {
    const engine::Canvas* c = canvas.Get();
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        hpCon.Get(), screenPoint, c != nullptr ? c->EventCamera() : nullptr, local);
}

void HpView::UpdateCharacterHp(float percent, int hp, int maxHp) {
    hpScale.x = percent;
    if (engine::RectTransform* fill = characterHp.Get()) fill->GetTransform()->SetLocalScale({percent, hpScale.y, hpScale.z});
    const std::string text = std::to_string(hp) + "/" + std::to_string(maxHp);
    if (engine::Text* label = hpText.Get()) label->SetText(text);
    // Raised even when the label is missing, with the same text, for example "50/120".
    if (!onHpUpdate.Empty()) onHpUpdate.Raise(text);
}

// Angle 0 points right and 90 straight up: centre (0, 10), radius 150 and angle 90 give (0, 160).
engine::Vector2 HpView::GetArrivePosition(const engine::Vector2& center, float radius, float angle) {
    const double a = static_cast<double>(angle) * std::numbers::pi / 180.0;
    return {center.x + radius * static_cast<float>(std::cos(a)), center.y + radius * static_cast<float>(std::sin(a))};
}

void HpView::ShowHpNumber(const engine::Vector3& screenPoint, EDamageNumberType type, int hp, bool isSelf) {
    engine::Vector2 local;
    if (!ToLocal({screenPoint.x, screenPoint.y}, local)) return;
    ShowHpNumber(local, type, hp, isSelf);
}

void HpView::ShowHpNumber(const engine::Vector2& p, EDamageNumberType type, int hp, bool isSelf) {
    const std::string path(isSelf ? GameConst::SELF_HP_NUMBER_PATH : GameConst::ENEMY_HP_NUMBER_PATH);
    engine::SceneObject* number = SceneObjectPoolService::Instance()->RetrievePrefab(path, Owner(), false);
    if (number == nullptr) {
        engine::Log::Error("HpView: no damage number template {0}", path);
        return;
    }
    engine::Text* text = ChildComponent<engine::Text>(number, "Text");
    if (text == nullptr) {
        engine::Log::Error("HpView: the damage number {0} has no \"Text\"", path);
        // Returned at once, because the fade that normally gives the number back is never started
        // on this path.
        SceneObjectPoolService::Instance()->ReleaseObject(number);
        return;
    }
    engine::Image* image = isSelf ? nullptr : ChildComponent<engine::Image>(number, "Image");
    engine::RectTransform* rect = engine::RectTransform::GetOrAdd(number);
    // A tween left from an earlier use of this pooled object would go on moving or fading the new
    // number, so both are stopped before anything is set.
    engine::Tweens::Kill(rect);
    engine::Tweens::Kill(text);
    text->SetText(std::to_string(hp));
    float scale = 1.0f;
    bool headShot = false;
    if (!isSelf) {
        if (image != nullptr) {
            engine::Tweens::Kill(image);
            // The last use may have been a head shot, so the image starts hidden and only that
            // case turns it on again.
            image->Owner()->SetActive(false);
        }
        switch (type) {
            case EDamageNumberType::Critical:
                text->SetColor(hpColor[1]);
                scale = kEmphasisScale;
                break;
            case EDamageNumberType::HeadShot:
                text->SetColor(hpColor[2]);
                scale = kEmphasisScale;
                if (image != nullptr) {
                    headShot = true;
                    image->Owner()->SetActive(true);
                    image->SetAlpha(1.0f);
                    const float width = image->GetRectTransform()->Width();
                    // Puts the image to the left of the text, which must already be set for its
                    // width to count. A text 60 wide and an image 20 wide give x = -40; with both
                    // centred, the image's right edge meets the text's left edge at -30.
                    image->GetRectTransform()->SetAnchoredPosition({-(text->PreferredWidth() + width) / 2.0f, 0.0f});
                }
                break;
            default:
                text->SetColor(hpColor[0]);
                break;
        }
    } else {
        // The previous fade ended at alpha 0. The rider's own number keeps its colour and needs
        // only this, while enemy numbers get their alpha back with hpColor.
        text->SetAlpha(1.0f);
    }
    const engine::Vector2 start{p.x, p.y + kNumberRise};
    number->GetTransform()->SetLocalPosition(engine::Vector3());
    rect->SetAnchoredPosition(start);
    // Written on every use, so an object last scaled to 1.1 returns to 1 for a plain hit.
    number->GetTransform()->SetLocalScale({scale, scale, scale});

    const float radius = static_cast<float>(engine::Random::Range(130, 200));
    // Between 0 and 180 degrees the sine is not negative, so a number never flies below its start.
    const float angle = static_cast<float>(engine::Random::Range(0, 180));
    engine::TweenAnchorPos(rect, GetArrivePosition(start, radius, angle), kNumberFlight).SetEase(engine::Ease::OutQuart);
    // The object may be destroyed before the fade ends; the handle then gives null and nothing is
    // released, where a raw pointer would dangle.
    engine::Handle<engine::SceneObject> instance(number);
    engine::TweenAlpha(text, 0.0f, kNumberFade).SetDelay(kNumberFadeDelay).OnComplete([instance] {
        if (engine::SceneObject* o = instance.Get()) SceneObjectPoolService::Instance()->ReleaseObject(o);
    });
    // headShot is set only with a non-null image. The delay and length match the text's fade, so
    // both vanish together.
    if (headShot) engine::TweenAlpha(image, 0.0f, kNumberFade).SetDelay(kNumberFadeDelay);
}

}  // namespace ZanGame
