#pragma once
// HpView: the HUD component on "HpCon" that owns the HP bars and floating damage numbers
// on screen: one overhead bar per enemy (keyed by its network id, placed over its target
// node every frame while shown), the rider's bar ("CharacterHp", seen only in fast-combat
// mode) and the numbers that fly up and fade for each hit. Bars and numbers come from
// the shared pool and go back to it.
//
//     HpView::Instance->ShowEnemyHp(characterUI);          // a hidden bar for a new monster
//     HpView::Instance->UpdateEnemyHp(id, 0.1f, 12, 120);  // fill 0.1, text "12/120"
//     HpView::Instance->ShowHpNumber(screenPoint, EDamageNumberType::HeadShot, 35, false);
//
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ZanGame {

class CharacterUIComponent;
enum class EDamageNumberType : std::int32_t;

// One enemy bar: its root, the fill (the root's first child), the text (the root's
// second child) and the enemy's show state.
struct EnemyHpData {
    engine::Handle<engine::RectTransform> con;
    engine::Handle<engine::RectTransform> progress;
    engine::Handle<engine::Text> text;
    std::weak_ptr<CharacterUIComponent> characterUI;
};

class HpView : public engine::ScriptComponent {
public:
    // Raised with the rider bar's text after every rider bar update.
    engine::Event<std::string> onHpUpdate;
    engine::Handle<engine::RectTransform> characterHp;
    engine::Handle<engine::RectTransform> hpCon;
    engine::Vector3 hpScale{1.0f, 1.0f, 1.0f};
    std::map<std::uint64_t, EnemyHpData> enemyHp;
    engine::Handle<engine::Canvas> canvas;
    engine::Handle<engine::Text> hpText;
    std::array<engine::Color, 3> hpColor{engine::Color(1.0f, 1.0f, 1.0f, 1.0f), engine::Color(1.0f, 1.0f, 0.0f, 1.0f),
                                         engine::Color(1.0f, 0.5f, 0.0f, 1.0f)};

    // The view created last (never cleared).
    static engine::Handle<HpView> Instance;

    // A bar for the enemy of that component, hidden until its first hit. An entity
    // without a network id, or one that has a bar already, gets none.
    void ShowEnemyHp(const std::shared_ptr<CharacterUIComponent>& characterUI);
    void UpdateEnemyHp(std::uint64_t networkId, float percent, int curHp, int maxHp);
    // Gives the bar back to the pool and forgets it; nothing without one.
    void RemoveEnemyHp(std::uint64_t networkId);
    // Every bar back to the pool (the run's world is torn down).
    void ClearEnemyHp();
    void UpdateCharacterHp(float percent, int hp, int maxHp);
    // A number at a screen point (pixels).
    void ShowHpNumber(const engine::Vector3& screenPoint, EDamageNumberType type, int hp, bool isSelf);
    // A number at a point in "HpCon" coordinates.
    void ShowHpNumber(const engine::Vector2& localPoint, EDamageNumberType type, int hp, bool isSelf);
    // centre + radius × (cos a, sin a), a the angle in degrees.
    static engine::Vector2 GetArrivePosition(const engine::Vector2& center, float radius, float angle);

    // Places every shown bar over its target and hides the others.
    void UpdateEnemyPosition();

    void Awake() override;
    void Update() override;

private:
    void UpdateEnemyPosition(const EnemyHpData& data);
    // A screen point in "HpCon" coordinates; false when it cannot be converted.
    bool ToLocal(const engine::Vector2& screenPoint, engine::Vector2& local) const;
};

ZAN_COMPONENT(HpView, engine::ScriptComponent)

}  // namespace ZanGame
