#pragma once
// CombatView: the native core of the combat HUD, on the child "UIView" of the pooled HUD
// "Prefabs/combat/CombatUIView.prefab". It attaches the HUD's parts to their children
// (flash queues on "characterHit" and "monsterAttack", counters on "PlayerInfo", HP bars
// on "HpCon", the gun switch panel on "shootMoment", the touch surface "sceneDown"),
// shows the shoot moment's reticle and its charge bar, the speed-up effect and the
// flashes, turns drags into steering or aiming, and answers the run's status: InGame
// shows the HUD, GameOver hides it and hands the settlement to the combat proxy (in fast
// combat it shows the revive panel instead).
//
// Touch input comes from a drag relay: in fast combat the one it adds to "sceneDown",
// otherwise the one on the scripts' combat screen "NormalLayer/CombatView" below the UI
// canvas, looked for every frame until found. The relay's area installs how a relay is
// found or added and subscribed:
//
//     CombatView::SetDragRelayBinder([](engine::SceneObject* node, bool add, const CombatView::PointerHandlers& h)
//                                        -> engine::Component* {
//         SceneDrag* drag = add ? ObjectExtension::AddComponentTarget<SceneDrag>(node) : node->GetComponent<SceneDrag>();
//         if (drag == nullptr) return nullptr;
//         drag->pointerDrag.Add(h.drag); drag->pointerUp.Add(h.up); drag->pointerDown.Add(h.down);
//         return drag;
//     });
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "entity/CombatLinks.h"
#include "entity/HudViews.h"
#include "entity/ObjectExtension.h"
#include "entity/effect/SpeedEffectView.h"
#include "presentation/hud/ChangeGunView.h"
#include "presentation/hud/LimitQueueMono.h"

namespace ZanGame {

class CombatView : public engine::ScriptComponent,
                   public ICombatView,
                   public ISpeedEffectView,
                   public ICharacterHitView,
                   public IMonsterAttackView,
                   public ICollimationView,
                   public IChangeGunView,
                   public IPointerStateView {
public:
    using PointerHandler = std::function<void(engine::PointerEventData&)>;
    struct PointerHandlers {
        PointerHandler drag;
        PointerHandler up;
        PointerHandler down;
    };
    // Finds (add false) or gets or adds (add true) the drag relay on the node and
    // subscribes the three handlers; returns the relay, or null when there is none.
    using DragRelayBinder =
        std::function<engine::Component*(engine::SceneObject* node, bool add, const PointerHandlers& handlers)>;
    static void SetDragRelayBinder(DragRelayBinder binder);

    // Get or add of a component (ObjectExtension::AddComponentTarget).
    template <class T>
    static T* AddComponentTarget(engine::SceneObject* sceneObject) {
        return ObjectExtension::AddComponentTarget<T>(sceneObject);
    }
    template <class T>
    static T* AddComponentTarget(engine::Transform* transform) {
        return ObjectExtension::AddComponentTarget<T>(transform);
    }
    // The same with the type given at run time (the scripts' form); null for a type that
    // cannot be added.
    static engine::Component* AddComponentTarget(engine::Transform* transform, const engine::ComponentType& type);

    // ---- fields (the public ones are the scripts' too) ----
    engine::Handle<engine::SceneObject> gameOver;
    engine::Handle<engine::RectTransform> collimationRtf;
    std::vector<engine::Handle<engine::SceneObject>> collimationFrameRtf;
    engine::Handle<engine::Image> progress;
    std::string collimationAnaimtionName;
    engine::Handle<engine::Animation> collimationAnimation;
    bool stopCollimationAnimation = false;
    engine::Handle<engine::Transform> shootMomentTransform;
    engine::Handle<engine::Component> sceneDrag;
    engine::Handle<LimitQueueMono> characterHit;
    engine::Handle<LimitQueueMono> monsterAttack;
    engine::Handle<engine::Transform> characterSpeedTransform;
    engine::Handle<ChangeGunView> changeGunView;
    float changeGunDuration = 0.0f;
    float changeGunMaxDuration = 0.0f;

    // The HUD created last (never cleared).
    static engine::Handle<CombatView> Instance;

    // ---- the reticle ----
    void ShowCollimation(const std::shared_ptr<DefaultGunInfo>& gunInfo) override;
    void HideCollimation() override;
    void CollimationPlay() override;
    void CollimationStop() override;
    void HideCollimationFrame(float seconds) override;
    void ShowCollimationFrame() override;
    void UpdateCollimationAnimation();
    void UpdateChangeBullet();
    // Places the reticle on the current gun's aim point (the vector is not used).
    void UpdateCollimationPos(const engine::Vector2& unused);
    engine::Vector3 GetCollimationScreenPos() const;
    // The current gun's aim point on screen while a reticle is shown in play.
    bool GetCollimationPos(engine::Vector3& position) const;

    // ---- effects ----
    void ShowSpeedEffect() override;
    void HideSpeedEffect() override;
    void ShowCharacterHitEffect() override;
    void ShowMonsterAttackEffect() override;

    // ---- gun switch ----
    void ShowChangeGunView(const std::shared_ptr<GunComponent>& selectGunInfo,
                           const std::shared_ptr<GunComponent>& defaultGunInfo) override;
    void AutoChangeGun() override;
    void HideChangeGunView() override;
    // Changes nothing.
    void ClickResetCd() {}

    // ---- status and input ----
    void OnGame(EGameStatus status, EGameResult result) override;
    void OnPointerDrag(engine::PointerEventData& e);
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDelayPointerUp();
    bool isMouseDown() const override;

    // ---- state, for the scripts' reads and for tests ----
    bool isOver() const { return isOver_; }
    bool isCombatView() const { return isCombatView_; }
    bool isShowCollimation() const { return isShowCollimation_; }
    int pointerFinger() const { return pointerFinger_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    engine::Vector2 collimationOffset() const { return collimationOffset_; }
    engine::Canvas* canvas() const { return canvas_.Get(); }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void OnRevie();
    void BindDragRelay(engine::SceneObject* node, bool add);
    PointerHandlers Handlers();
    void SetUpFlashes();

    bool isOver_ = false;
    engine::Handle<engine::Canvas> canvas_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool isCombatView_ = false;
    bool isShowCollimation_ = false;
    engine::Vector2 collimationOffset_{25.0f, 25.0f};
    int pointerFinger_ = 0;
    bool warnedRelay_ = false;
};

ZAN_COMPONENT(CombatView, engine::ScriptComponent, stopCollimationAnimation, changeGunDuration, changeGunMaxDuration,
              collimationAnaimtionName)

}  // namespace ZanGame
