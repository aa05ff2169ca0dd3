/*
 * Runs the combat HUD: Awake finds its children, attaches the helper views and prepares touch
 * input, and later calls drive the reticle, flashes, gun panel and game-over display. Touches
 * arrive through a relay made by the registered binder and end in the pointer methods, which steer
 * through the status utility. HudAppLinks::FastCombat() picks the route: fast combat uses the
 * HUD's own panels, while otherwise the combat proxy is told and the relay sits on the scripts'
 * screen. Game utilities are fetched anew on each use because they can be absent. Without a binder
 * no drags are steered.
 */
#include "presentation/hud/CombatView.h"

#include <algorithm>

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/GameConst.h"
#include "config/RecordsGun.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransformUtility.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/GunComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "entity/status/SettlementUtility.h"
#include "presentation/hud/EmptyRaycast.h"
#include "presentation/hud/HpView.h"
#include "presentation/hud/HudAppLinks.h"
#include "presentation/hud/PlayerInfoView.h"

namespace ZanGame {

engine::Handle<CombatView> CombatView::Instance;

namespace {

constexpr const char* kLuaCombatView = "NormalLayer/CombatView";
constexpr float kClipEndMargin = 0.02f;

// Built on first use, so a binder can be registered during another unit's static initialization,
// whatever the order. Until one is set it is empty, which BindDragRelay checks.
CombatView::DragRelayBinder& RelayBinder() {
    static CombatView::DragRelayBinder binder;
    return binder;
}

std::shared_ptr<IUtilitiesGather> Gather() {
    return GameplayService::HasInstance() ? GameplayService::Instance()->utilitiesGather() : nullptr;
}

// A borrowed pointer: the gameplay service keeps ownership, so callers use it at once and do not
// store it.
ICombatProxy* Proxy() {
    return GameplayService::HasInstance() ? GameplayService::Instance()->combatProxy.get() : nullptr;
}

// False also when there is no game, so code that has passed this test can use Gather() in the same
// call without a null check of its own.
bool InGame() {
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    const auto& game = gather ? gather->GameUtility() : nullptr;
    return game && game->currentGameStatus() == EGameStatus::InGame;
}

engine::SceneObject* Child(engine::SceneObject* owner, const char* path) {
    engine::SceneObject* child = owner->Find(path);
    if (child == nullptr) engine::Log::Error("CombatView: the HUD has no child \"{0}\" under {1}", path, owner->Name());
    return child;
}

// Takes null and skips a state that is already set, so callers can pass a lookup result straight
// in.
void SetActive(engine::SceneObject* object, bool active) {
    if (object != nullptr && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

void CombatView::SetDragRelayBinder(DragRelayBinder binder) { RelayBinder() = std::move(binder); }

engine::Component* CombatView::AddComponentTarget(engine::Transform* transform, const engine::ComponentType& type) {
    if (transform == nullptr || !ObjectExtension::IsValid(transform)) return nullptr;
    engine::SceneObject* owner = transform->Owner();
    // Looks for a component the type accepts before adding one, so a child that already carries
    // it, or a second call, does not end up with two. The first match in component order is
    // returned.
    for (size_t i = 0; i < owner->ComponentCount(); ++i) {
        engine::Component* c = owner->GetComponentAt(i);
        if (type.IsInstance(c)) return c;
    }
    return owner->AddComponent(type);
}

// ---- creation ----

void CombatView::Awake() {
    // Set before the helper views are attached below, so that their code can already reach the HUD
    // through Instance.
    Instance = engine::Handle<CombatView>(this);
    CombatLinks::SetHudView(this);
    engine::SceneObject* self = Owner();

    engine::SceneObject* speed = Child(self, "characterSpeed");
    characterSpeedTransform = speed != nullptr ? speed->GetTransform() : nullptr;
    gameOver = Child(self, "GameOverImage");
    engine::SceneObject* shootMoment = Child(self, "shootMoment");
    shootMomentTransform = shootMoment != nullptr ? shootMoment->GetTransform() : nullptr;
    if (shootMoment != nullptr) changeGunView = AddComponentTarget<ChangeGunView>(shootMoment);
    if (engine::SceneObject* panel = gameOver.Get()) {
        panel->SetActive(false);
        engine::SceneObject* revive = panel->Find("Revive");
        engine::Button* button = revive != nullptr ? revive->GetComponent<engine::Button>() : nullptr;
        if (button != nullptr) {
            engine::Handle<CombatView> hud(this);
            button->onClick.Add([hud] {
                if (CombatView* view = hud.Get()) view->OnRevie();
            });
        } else {
            engine::Log::Error("CombatView: \"GameOverImage\" has no button \"Revive\"");
        }
    }
    SetActive(shootMoment, false);

    pointerFinger_ = 0;
    HideCollimation();
    // Needs characterSpeedTransform from above, and switches off an effect that was left active on
    // the HUD.
    HideSpeedEffect();

    canvas_ = engine::Canvas::Find(self);
    // Read once here; OnPointerDrag divides by these values to turn pixels into fractions of the
    // screen.
    screenWidth_ = engine::Screen::Width();
    screenHeight_ = engine::Screen::Height();

    SetUpFlashes();
    if (engine::SceneObject* info = Child(self, "PlayerInfo")) AddComponentTarget<PlayerInfoView>(info);
    if (engine::SceneObject* hp = Child(self, "HpCon")) AddComponentTarget<HpView>(hp);

    if (engine::SceneObject* surface = Child(self, "sceneDown")) {
        EmptyRaycast* hitArea = AddComponentTarget<EmptyRaycast>(surface);
        // Fast combat takes touches on the HUD's own surface, so the relay is bound at once. In
        // the normal mode it belongs on the scripts' screen, which may not exist yet, so Update
        // looks for it.
        if (HudAppLinks::FastCombat()) {
            BindDragRelay(surface, true);
        } else if (hitArea != nullptr) {
            // Nothing listens here in the normal mode: touches go through to the scripts'
            // combat screen below the HUD's overlay canvas.
            hitArea->SetRaycastTarget(false);
        }
    }
}

void CombatView::SetUpFlashes() {
    if (engine::SceneObject* host = Child(Owner(), "characterHit")) {
        // AddComponentTarget may return a queue that is already on the child; the settings below
        // then override the ones it had.
        LimitQueueMono* queue = AddComponentTarget<LimitQueueMono>(host);
        queue->prefab = "characterHit";
        queue->maxCount = 1;
        queue->isOnly = true;
        queue->showDuration = 2.0f;
        queue->isRecycle = true;
        queue->randomLimitX = {};
        queue->randomLimitY = {};
        characterHit = queue;
    }
    if (engine::SceneObject* host = Child(Owner(), "monsterAttack")) {
        LimitQueueMono* queue = AddComponentTarget<LimitQueueMono>(host);
        queue->prefab = "monsterAttack";
        queue->maxCount = 5;
        queue->isOnly = false;
        queue->showDuration = 1.0f;
        queue->isRecycle = true;
        queue->randomLimitX = {-200.0f, 200.0f};
        queue->randomLimitY = {-200.0f, 200.0f};
        monsterAttack = queue;
    }
}

CombatView::PointerHandlers CombatView::Handlers() {
    // The binder may keep these functions longer than the HUD lives. Each holds a handle, so a
    // late pointer event finds null and is dropped.
    engine::Handle<CombatView> hud(this);
    PointerHandlers handlers;
    handlers.drag = [hud](engine::PointerEventData& e) {
        if (CombatView* view = hud.Get()) view->OnPointerDrag(e);
    };
    handlers.up = [hud](engine::PointerEventData& e) {
        if (CombatView* view = hud.Get()) view->OnPointerUp(e);
    };
    handlers.down = [hud](engine::PointerEventData& e) {
        if (CombatView* view = hud.Get()) view->OnPointerDown(e);
    };
    return handlers;
}

void CombatView::BindDragRelay(engine::SceneObject* node, bool add) {
    // An empty binder and one that yields no relay both give null. isCombatView_ then stays false,
    // so Update tries again in the next frame, and warnedRelay_ holds those retries to one log
    // line.
    engine::Component* relay = RelayBinder() ? RelayBinder()(node, add, Handlers()) : nullptr;
    if (relay == nullptr) {
        if (!warnedRelay_) {
            engine::Log::Warning("CombatView: no drag relay on {0}; drags are not steered", node->Name());
            warnedRelay_ = true;
        }
        return;
    }
    sceneDrag = relay;
    // add is true for the HUD's own surface and false for the scripts' screen, so only a relay on
    // that screen sets the flag and ends the search in Update.
    isCombatView_ = !add;
}

// ---- per frame ----

void CombatView::Update() {
    // The mode is tested separately because isCombatView_ stays false in fast combat even after
    // the relay is bound.
    if (!HudAppLinks::FastCombat() && !isCombatView_) {
        engine::Canvas* ui = HudAppLinks::UICanvas();
        engine::SceneObject* screen = ui != nullptr ? ui->Owner()->Find(kLuaCombatView) : nullptr;
        if (screen != nullptr) BindDragRelay(screen, false);
    }
    UpdateCollimationAnimation();
    UpdateChangeBullet();
}

// The vector is ignored: the reticle's place comes from the shoot-moment utility.
void CombatView::FixedUpdate() { UpdateCollimationPos(engine::Vector2()); }

// ---- reticle ----

void CombatView::ShowCollimation(const std::shared_ptr<DefaultGunInfo>& gunInfo) {
    // A reticle already shown is kept, even for another gun, so HideCollimation has to come first
    // to change it. The flag is set only at the end, so a template that cannot be retrieved leaves
    // a later call free to try again.
    if (isShowCollimation_ || !gunInfo) return;
    const std::string path = GameConst::JointPrefab(gunInfo->shootCollimationPrefab, EJointStringType::Combat);
    engine::SceneObject* reticle = SceneObjectPoolService::Instance()->RetrievePrefab(path, Owner(), true);
    if (reticle == nullptr) {
        engine::Log::Error("CombatView: no reticle template {0}", path);
        return;
    }
    // A pooled object can come back with the position of its last use, so both positions are
    // reset.
    reticle->GetTransform()->SetLocalPosition(engine::Vector3());
    engine::RectTransform* rect = engine::RectTransform::GetOrAdd(reticle);
    rect->SetAnchoredPosition({0.0f, 0.0f});
    collimationRtf = rect;
    // One entry for each child, filled from the front. With four frame parts and one "Image", five
    // entries are made, four are set and the last stays empty; the loops over the parts skip empty
    // handles. "Image" is kept apart because it holds the charge bar, which shows while the frame
    // parts are hidden.
    collimationFrameRtf.assign(reticle->ChildCount(), {});
    progress = nullptr;
    size_t next = 0;
    for (engine::SceneObject* child : reticle->GetChildren()) {
        if (child->Name() != "Image") {
            collimationFrameRtf[next++] = child;
            continue;
        }
        engine::SceneObject* bar = child->Find("progress");
        progress = bar != nullptr ? bar->GetComponent<engine::Image>() : nullptr;
    }
    // The bar starts hidden, whatever state the pooled reticle was returned in;
    // HideCollimationFrame shows it.
    if (engine::Image* bar = progress.Get(); bar != nullptr && bar->Owner()->ActiveSelf()) bar->Owner()->SetActive(false);
    collimationAnaimtionName = gunInfo->shootCollimationAnimation;
    collimationAnimation = reticle->GetComponent<engine::Animation>();
    if (engine::Animation* animation = collimationAnimation.Get()) {
        animation->Stop();
        // This is only a warning, but without the state UpdateCollimationAnimation returns early
        // and CollimationStop has no effect on the clip.
        if (animation->GetState(collimationAnaimtionName) == nullptr) {
            engine::Log::Warning("CombatView: the reticle {0} has no animation state {1}", path, collimationAnaimtionName);
        }
    }
    isShowCollimation_ = true;
}

void CombatView::HideCollimation() {
    if (!isShowCollimation_) return;
    isShowCollimation_ = false;
    if (engine::RectTransform* rect = collimationRtf.Get()) SceneObjectPoolService::Instance()->ReleaseObject(rect->Owner());
    // The reticle lives on in the pool, so a handle kept here could still move an object the HUD
    // has given back.
    collimationRtf = nullptr;
    if (engine::Animation* animation = collimationAnimation.Get()) animation->Stop();
    collimationAnimation = nullptr;
}

void CombatView::CollimationPlay() {
    // Withdraws a stop that is still waiting, or UpdateCollimationAnimation would end the new play
    // after one pass.
    stopCollimationAnimation = false;
    if (engine::Animation* animation = collimationAnimation.Get()) animation->Play();
}

// Only a request: the clip runs on until UpdateCollimationAnimation finds it near its end, so the
// motion is not cut halfway.
void CombatView::CollimationStop() { stopCollimationAnimation = true; }

void CombatView::UpdateCollimationAnimation() {
    engine::Animation* animation = collimationAnimation.Get();
    if (!stopCollimationAnimation || animation == nullptr || !animation->IsPlaying()) return;
    engine::AnimationState* state = animation->GetState(collimationAnaimtionName);
    if (state == nullptr) return;
    // A clip of 0.5 s is stopped from 0.48 s on and then set to exactly 0.5. At normal speed and
    // 60 frames a second a frame is about 0.017 s, less than the margin, so one frame falls inside
    // it before the clip ends. A clip played backwards is left alone, as its end is at time 0.
    if (state->Time() >= state->Length() - kClipEndMargin && state->Speed() > 0.0f) {
        animation->Stop();
        state->SetTime(state->Length());
    }
}

void CombatView::HideCollimationFrame(float seconds) {
    // A positive time also starts UpdateChangeBullet, which fills the bar from the next update on.
    // Zero or less shows an empty bar that does not move.
    changeGunMaxDuration = seconds;
    // A new charge starts empty, also after a reticle that went mid-charge.
    changeGunDuration = 0.0f;
    for (const auto& part : collimationFrameRtf) {
        if (engine::SceneObject* frame = part.Get(); frame != nullptr && frame->ActiveSelf()) frame->SetActive(false);
    }
    if (engine::Image* bar = progress.Get()) {
        bar->SetFillAmount(0.0f);
        if (!bar->Owner()->ActiveSelf()) bar->Owner()->SetActive(true);
    }
}

void CombatView::ShowCollimationFrame() {
    // The zero maximum is what ends the charge, since UpdateChangeBullet returns on it.
    changeGunDuration = 0.0f;
    changeGunMaxDuration = 0.0f;
    for (const auto& part : collimationFrameRtf) {
        if (engine::SceneObject* frame = part.Get(); frame != nullptr && !frame->ActiveSelf()) frame->SetActive(true);
    }
    if (engine::Image* bar = progress.Get(); bar != nullptr && bar->Owner()->ActiveSelf()) bar->Owner()->SetActive(false);
}

void CombatView::UpdateChangeBullet() {
    engine::Image* bar = progress.Get();
    // The negated comparison refuses NaN as well as zero and negative times, so the division below
    // has a positive divisor.
    if (bar == nullptr || !(changeGunMaxDuration > 0.0f)) return;
    changeGunDuration += engine::Time::DeltaTime();
    // With a maximum of 2 s, 0.5 s of frames give a fill of 0.25. Reaching the maximum does not
    // end the charge here; ShowCollimationFrame does.
    bar->SetFillAmount(changeGunDuration / changeGunMaxDuration);
}

void CombatView::UpdateCollimationPos(const engine::Vector2&) {
    engine::RectTransform* rect = collimationRtf.Get();
    if (!isShowCollimation_ || rect == nullptr || !InGame()) return;
    // InGame() has just found the gather and its game utility, so only the shoot-moment utility
    // still needs a check.
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    const auto& shootMoment = gather->ShootMomentUtility();
    if (!shootMoment) return;
    const engine::Vector3 p = shootMoment->GetCollimationScreenPoint();
    const engine::Canvas* c = canvas_.Get();
    engine::Vector2 local;
    // The utility gives screen pixels, while the anchored position is measured in the parent's
    // rectangle, hence the conversion. If it fails, the reticle keeps its last place.
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            rect->ParentRect(), {p.x, p.y}, c != nullptr ? c->EventCamera() : nullptr, local)) {
        return;
    }
    rect->SetAnchoredPosition(local + collimationOffset_);
}

engine::Vector3 CombatView::GetCollimationScreenPos() const {
    const engine::RectTransform* rect = collimationRtf.Get();
    // The zero vector stands for "no reticle" and cannot be told from a real point at (0, 0);
    // GetCollimationPos reports that case through its return value. The point given here is read
    // back from the placed reticle, so it includes collimationOffset_.
    if (!isShowCollimation_ || rect == nullptr || !InGame()) return engine::Vector3();
    rect->SyncUpward();
    const engine::Canvas* c = canvas_.Get();
    const engine::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(
        c != nullptr ? c->EventCamera() : nullptr, rect->GetTransform()->Position());
    return {screen.x, screen.y, 0.0f};
}

bool CombatView::GetCollimationPos(engine::Vector3& position) const {
    if (!isShowCollimation_ || !InGame()) return false;
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    const auto& shootMoment = gather ? gather->ShootMomentUtility() : nullptr;
    if (!shootMoment) return false;
    // This is the utility's own point, without collimationOffset_ and current even if FixedUpdate
    // has not moved the reticle yet. On the false returns above, position is left untouched.
    position = shootMoment->GetCollimationScreenPoint();
    position.z = 0.0f;
    return true;
}

// ---- effects ----

void CombatView::ShowSpeedEffect() {
    engine::Transform* effect = characterSpeedTransform.Get();
    // An effect that is already active is left running, so repeated calls do not restart it.
    if (effect == nullptr || effect->Owner()->ActiveSelf()) return;
    effect->Owner()->SetActive(true);
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    if (const auto& particles = gather ? gather->ParticleUtility() : nullptr) particles->PlayParticle(effect);
}

void CombatView::HideSpeedEffect() {
    engine::Transform* effect = characterSpeedTransform.Get();
    if (effect == nullptr || !effect->Owner()->ActiveSelf()) return;
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    // The particles are stopped while their object is still active. Without a gather, as can
    // happen when Awake calls this, the object is switched off all the same.
    if (gather) {
        if (const auto& particles = gather->ParticleUtility()) particles->StopParticle(effect);
    }
    effect->Owner()->SetActive(false);
}

void CombatView::ShowCharacterHitEffect() {
    // The queue is null if SetUpFlashes did not find its child; the flash is then left out.
    if (LimitQueueMono* queue = characterHit.Get()) queue->Show();
}

void CombatView::ShowMonsterAttackEffect() {
    if (LimitQueueMono* queue = monsterAttack.Get()) queue->Show();
}

// ---- gun switch ----

void CombatView::ShowChangeGunView(const std::shared_ptr<GunComponent>& selectGunInfo,
                                   const std::shared_ptr<GunComponent>& defaultGunInfo) {
    // The gun-switch calls each choose one receiver, the native panel or the proxy. A change to
    // one of the three usually needs its match in the others, or a panel could be opened on one
    // side and cleared on the other.
    if (HudAppLinks::FastCombat()) {
        if (engine::Transform* panel = shootMomentTransform.Get()) SetActive(panel->Owner(), true);
        if (ChangeGunView* view = changeGunView.Get()) view->Selected(selectGunInfo, defaultGunInfo);
        return;
    }
    if (ICombatProxy* proxy = Proxy()) proxy->onShowChangeGun(selectGunInfo, defaultGunInfo);
}

void CombatView::AutoChangeGun() {
    if (HudAppLinks::FastCombat()) {
        if (ChangeGunView* view = changeGunView.Get()) view->AutoChangeGun();
        return;
    }
    if (ICombatProxy* proxy = Proxy()) proxy->onAutoChangeGun();
}

void CombatView::HideChangeGunView() {
    if (HudAppLinks::FastCombat()) {
        // Cleared before it is hidden, so the panel holds no guns while out of sight and a stray
        // click finds no index to select.
        if (ChangeGunView* view = changeGunView.Get()) view->ClearData();
        if (engine::Transform* panel = shootMomentTransform.Get()) SetActive(panel->Owner(), false);
        return;
    }
    if (ICombatProxy* proxy = Proxy()) proxy->onChangeGunClearData();
}

// ---- status and input ----

void CombatView::OnGame(EGameStatus status, EGameResult result) {
    engine::Canvas* c = canvas_.Get();
    switch (status) {
        case EGameStatus::InGame:
            isOver_ = false;
            // Undoes the hiding done at game over in the normal mode; in fast combat the canvas
            // stayed active.
            if (c != nullptr) SetActive(c->Owner(), true);
            break;
        case EGameStatus::GameOver: {
            // Set in both modes before the routes part: drags are ignored from here on, and
            // presses are only counted, until InGame comes again.
            isOver_ = true;
            if (HudAppLinks::FastCombat()) {
                // Fast combat ends here with the revive panel on the HUD itself; no settlement
                // data is built and the proxy is not told.
                SetActive(gameOver.Get(), true);
                break;
            }
            if (c != nullptr) SetActive(c->Owner(), false);
            std::shared_ptr<IUtilitiesGather> gather = Gather();
            const auto& settlement = gather ? gather->SettlementUtility() : nullptr;
            std::shared_ptr<SettlementData> data;
            if (settlement) {
                data = CreateSettlementData(*settlement, result);
            } else {
                // Without a settlement utility a bare record still carries the result, so the
                // proxy hears of the game's end either way.
                data = std::make_shared<SettlementData>();
                data->code = 1;
                data->result = result;
            }
            if (ICombatProxy* proxy = Proxy()) proxy->onSettlementResult(data);
            break;
        }
        default:
            break;
    }
}

void CombatView::OnPointerDrag(engine::PointerEventData& e) {
    if (isOver_ || !GameplayService::HasInstance()) return;
    const std::shared_ptr<StatusComponent>& main = GameplayService::Instance()->mainCharacter;
    // Only a live bike steers: a valid status whose entity is Alive or Pause.
    if (!IsValidComponent(main)) return;
    const EEntityStatusType state = main->EntityPtr()->statusType();
    if (state != EEntityStatusType::Alive && state != EEntityStatusType::Pause) return;
    if (screenWidth_ <= 0 || screenHeight_ <= 0) return;
    // Movement is passed on as a fraction of the screen, so the same swipe steers alike at
    // different resolutions: 54 pixels on a width of 1080 give 0.05. The check above keeps a zero
    // size out of the division.
    const engine::Vector2 d{e.delta.x / static_cast<float>(screenWidth_), e.delta.y / static_cast<float>(screenHeight_)};
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    if (!gather) return;
    const auto& status = gather->StatusUtility();
    if (!status) return;
    const auto& camera = gather->CameraUtility();
    // One drag has two meanings: in a shoot moment it moves the aim, otherwise it steers the bike.
    // Without a camera utility it steers.
    if (camera && camera->CheckIsShootMoment()) {
        status->CharacterShootCollimation(d, engine::Vector3());
    } else {
        status->CharacterSwingMove(main, d);
    }
}

void CombatView::OnPointerDown(engine::PointerEventData&) {
    // Counted before the tests, so the number stays right for extra fingers and after game over.
    // Only the first finger down recovers the game; a second one brings the count to 2 and
    // returns.
    ++pointerFinger_;
    if (pointerFinger_ > 1 || isOver_) return;
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    if (const auto& game = gather ? gather->GameUtility() : nullptr) game->GameRecover();
}

// An up without a counted down must not go below 0: from -1, the next two presses would give 0 and
// 1, and both would pass as the first finger. The game is not paused here; OnDelayPointerUp does
// that.
void CombatView::OnPointerUp(engine::PointerEventData&) { pointerFinger_ = std::max(0, pointerFinger_ - 1); }

void CombatView::OnDelayPointerUp() {
    if (isOver_) return;
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    if (const auto& game = gather ? gather->GameUtility() : nullptr) game->GamePause();
}

bool CombatView::isMouseDown() const { return engine::Input::PrimaryPointerHeld(); }

void CombatView::OnRevie() {
    // isOver_ is not cleared here, so pointer input stays blocked until OnGame reports InGame.
    SetActive(gameOver.Get(), false);
    std::shared_ptr<IUtilitiesGather> gather = Gather();
    if (const auto& game = gather ? gather->GameUtility() : nullptr) game->CharacterRevive();
}

}  // namespace ZanGame
