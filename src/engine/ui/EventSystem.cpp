/*
 * Runs one input step per frame: it takes the queued input, keeps one record per pointer, finds
 * the topmost graphic under each pointer and calls script callbacks. Process feeds each accepted
 * event to HandleEvent, which refreshes position, raycast and hover before Press, Drag or Release
 * reads them. Receivers are found by walking up from the hit object, and Send makes the calls.
 * EventState holds the selection and pointer records shared by these steps and by the static
 * EventSystem queries. Because a callback may disable or destroy objects, receivers are kept as
 * handles and checked again between sends.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/DeviceServices.h"
#include "engine/physics/MouseEvents.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputState.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Indexed by the integer value of UiEventKind, so the order must match the enum. A new kind also
// needs a larger kUiEventKindCount, a line in ComputeHandledKinds and a case in Call.
constexpr const char* kCallbackNames[kUiEventKindCount] = {
    "OnPointerDown",  "OnPointerUp",  "OnPointerClick", "OnBeginDrag", "OnDrag",
    "OnEndDrag",      "OnPointerEnter", "OnPointerExit", "OnScroll",   "OnDrop",
    "OnMove",         "OnSelect",     "OnUpdateSelected", "OnDeselect",
};

// One bit per kind, so a set of kinds fits in a uint32_t: Scroll has value 8 and gives 1 << 8 =
// 256.
uint32_t Bit(UiEventKind kind) { return 1u << static_cast<int>(kind); }

// Bits 3, 4 and 5, which is 8 + 16 + 32 = 56. A script that handles just one of the three still
// makes its object a drag receiver.
constexpr uint32_t kDragKinds = (1u << static_cast<int>(UiEventKind::BeginDrag)) |
                                (1u << static_cast<int>(UiEventKind::Drag)) |
                                (1u << static_cast<int>(UiEventKind::EndDrag));

// ---- Which callbacks a class overrides ---------------------------------------------
//
// The address a virtual call on the object would reach is compared with the one it
// reaches on a probe that overrides nothing (a GCC extension; other compilers treat
// every script as a handler of every kind).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"

struct HandlerProbe final : ScriptComponent {};

// Built once, on the first comparison. HandlerProbe must stay without overrides: one added there
// would make scripts that lack that callback look as if they handled it.
const ScriptComponent& Probe() {
    static const ScriptComponent* probe = [] {
        detail::ConstructionScope scope(nullptr, &ComponentType::Of<HandlerProbe>());
        return new HandlerProbe();  // kept for the process: every comparison uses it
    }();
    return *probe;
}

// Converts a member pointer bound to an object into a plain function address, which resolves the
// virtual call without making it. The const_cast is needed only because the callbacks are
// non-const members.
template <class Pmf>
void* Target(const ScriptComponent& c, Pmf pmf) {
    return reinterpret_cast<void*>(const_cast<ScriptComponent&>(c).*pmf);
}

// An override inherited from an intermediate base class counts too, since the comparison is with
// the function the call ends up in, not with the class that declares it.
template <class Pmf>
bool Overrides(const ScriptComponent& c, Pmf pmf) {
    return Target(c, pmf) != Target(Probe(), pmf);
}

uint32_t ComputeHandledKinds(const ScriptComponent& c) {
    using S = ScriptComponent;
    uint32_t mask = 0;
    auto add = [&](bool overridden, UiEventKind kind) {
        if (overridden) mask |= Bit(kind);
    };
    add(Overrides(c, &S::OnPointerDown), UiEventKind::PointerDown);
    add(Overrides(c, &S::OnPointerUp), UiEventKind::PointerUp);
    add(Overrides(c, &S::OnPointerClick), UiEventKind::PointerClick);
    add(Overrides(c, &S::OnBeginDrag), UiEventKind::BeginDrag);
    add(Overrides(c, &S::OnDrag), UiEventKind::Drag);
    add(Overrides(c, &S::OnEndDrag), UiEventKind::EndDrag);
    add(Overrides(c, &S::OnPointerEnter), UiEventKind::PointerEnter);
    add(Overrides(c, &S::OnPointerExit), UiEventKind::PointerExit);
    add(Overrides(c, &S::OnScroll), UiEventKind::Scroll);
    add(Overrides(c, &S::OnDrop), UiEventKind::Drop);
    add(Overrides(c, &S::OnMove), UiEventKind::Move);
    add(Overrides(c, &S::OnSelect), UiEventKind::Select);
    add(Overrides(c, &S::OnUpdateSelected), UiEventKind::UpdateSelected);
    add(Overrides(c, &S::OnDeselect), UiEventKind::Deselect);
    return mask;
}

#pragma GCC diagnostic pop
#else
// Sets all 14 bits (16383), so here a script counts as a handler even when its callback does
// nothing.
uint32_t ComputeHandledKinds(const ScriptComponent&) { return (1u << kUiEventKindCount) - 1; }
#endif

// typeid on the reference gives the object's most derived class, so the overrides are worked out
// once per class and every later instance costs one map lookup.
uint32_t HandledKinds(const ScriptComponent& c) {
    static std::unordered_map<std::type_index, uint32_t> cache;
    const std::type_index type(typeid(c));
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    const uint32_t mask = ComputeHandledKinds(c);
    cache.emplace(type, mask);
    return mask;
}

// Accepts null, so the result of Handle::Get() can be passed straight in.
bool Alive(SceneObject* o) { return o != nullptr && o->ActiveInHierarchy(); }

// The scripts of `object` that handle any of `kinds`, enabled on an active object.
std::vector<Handle<ScriptComponent>> HandlersOf(SceneObject* object, uint32_t kinds) {
    // Handles rather than raw pointers, because Send walks this list while callbacks run and one
    // of them may destroy a later script.
    std::vector<Handle<ScriptComponent>> out;
    if (!Alive(object)) return out;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        auto* s = ComponentAs<ScriptComponent>(object->GetComponentAt(i));
        if (s != nullptr && s->IsActiveAndEnabled() && (HandledKinds(*s) & kinds) != 0) out.emplace_back(s);
    }
    return out;
}

// Tests the starting object first, then its ancestors. A null start gives null, so a raycast that
// hit nothing needs no special case in the callers.
SceneObject* NearestWith(SceneObject* object, uint32_t kinds) {
    for (SceneObject* o = object; o != nullptr; o = o->Parent()) {
        if (!HandlersOf(o, kinds).empty()) return o;
    }
    return nullptr;
}

// The kind alone decides the cast, so data of the wrong type for its kind is undefined behaviour.
// The four kinds that carry no pointer record are handled first, before data is cast to
// PointerEventData.
void Call(ScriptComponent& s, UiEventKind kind, BaseEventData& data) {
    using K = UiEventKind;
    switch (kind) {
        case K::Move: s.OnMove(static_cast<AxisEventData&>(data)); return;
        case K::Select: s.OnSelect(data); return;
        case K::UpdateSelected: s.OnUpdateSelected(data); return;
        case K::Deselect: s.OnDeselect(data); return;
        default: break;
    }
    auto& p = static_cast<PointerEventData&>(data);
    switch (kind) {
        case K::PointerDown: s.OnPointerDown(p); return;
        case K::PointerUp: s.OnPointerUp(p); return;
        case K::PointerClick: s.OnPointerClick(p); return;
        case K::BeginDrag: s.OnBeginDrag(p); return;
        case K::Drag: s.OnDrag(p); return;
        case K::EndDrag: s.OnEndDrag(p); return;
        case K::PointerEnter: s.OnPointerEnter(p); return;
        case K::PointerExit: s.OnPointerExit(p); return;
        case K::Scroll: s.OnScroll(p); return;
        case K::Drop: s.OnDrop(p); return;
        default: return;
    }
}

// Depth-first position of an object among everything loaded: scene, then sibling
// indices from the root down. Later positions draw over earlier ones.
std::vector<int> HierarchyPosition(const SceneObject* object) {
    // Filled from the object up to its root, then the scene index, then reversed. The third child
    // (index 2) of the second root (index 1) in the first scene gives [0, 1, 2].
    std::vector<int> path;
    for (const SceneObject* o = object; o != nullptr; o = o->Parent()) path.push_back(o->SiblingIndex());
    int sceneIndex = 0;
    if (const SceneObject* root = object ? const_cast<SceneObject*>(object)->Root() : nullptr) {
        const std::vector<Scene*> scenes = Engine::Current().Scenes();
        const auto it = std::find(scenes.begin(), scenes.end(), root->GetScene());
        // When the scene is not in the list, the iterator is at the end and the index equals the
        // scene count, which sorts the object after every listed scene.
        sceneIndex = static_cast<int>(it - scenes.begin());
    }
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

// The sort key of one hit. Fields are compared in declaration order, and a later one matters only
// when all earlier ones are equal.
struct HitKey {
    int tier = 0;  // 1: overlay
    float cameraDepth = 0.0f;
    int sortingOrder = 0;
    std::vector<int> position;

    // Strict, so equal keys are not above each other. Positions compare lexicographically: a child
    // [0, 1, 0] is above its parent [0, 1], and sibling [0, 2] is above both.
    bool Above(const HitKey& o) const {
        if (tier != o.tier) return tier > o.tier;
        if (cameraDepth != o.cameraDepth) return cameraDepth > o.cameraDepth;
        if (sortingOrder != o.sortingOrder) return sortingOrder > o.sortingOrder;
        return o.position < position;
    }
};

// An empty handle equals a null object, so callers that need a real match test the pointer for
// null as well.
bool SameObject(const Handle<SceneObject>& h, const SceneObject* o) { return h.Get() == o; }

// A mouse move updates the records of all three ids, because one position serves every button.
constexpr int kMouseIds[] = {PointerEventData::kMouseLeftId, PointerEventData::kMouseRightId,
                             PointerEventData::kMouseMiddleId};

}  // namespace

namespace detail {

// The per-engine state of the event system.
class EventState {
public:
    // Current gives a reference for code that changes the state. Find can give null, and the
    // queries that use it then answer as if nothing had been set.
    static EventState& Current() { return Engine::Current().Service<EventState>(); }
    static EventState* Find() { return Engine::Current().FindService<EventState>(); }

    struct Pointer {
        // Held through a pointer so that the record's address stays the same when the Pointer
        // itself is moved into the map; PointerData hands that address out.
        std::unique_ptr<PointerEventData> data = std::make_unique<PointerEventData>();
        // Set at the end of Press and cleared in Release. Drags go out only while it is set, and
        // touch moves and ups are ignored without it.
        bool pressed = false;
    };

    // Empty means that no value was set and the device setting applies; 0 is a real value.
    std::optional<int> threshold;
    Handle<SceneObject> selected;
    BaseEventData selectionData;
    // A std::map keeps references to its elements valid when others are inserted. HandleEvent
    // relies on this, holding a Pointer& while MouseMove may add the other buttons.
    std::map<int, Pointer> pointers;
    // Set by the first pointer or scroll event and never cleared. Until then no
    // mouse-over-collider processing runs.
    bool pointerSeen = false;

    Pointer& Get(int id) {
        auto it = pointers.find(id);
        if (it == pointers.end()) {
            it = pointers.emplace(id, Pointer{}).first;
            it->second.data->pointerId = id;
            // Maps the negative mouse ids onto PointerButton: -1 gives 0 (Left), -2 gives 1
            // (Right), -3 gives 2 (Middle).
            if (id < 0) it->second.data->button = static_cast<PointerButton>(-1 - id);
        }
        return it->second;
    }

    void Process();

private:
    void HandleEvent(const InputEvent& e);
    void MouseMove(Vector2 position);
    void TouchMove(Pointer& p, Vector2 position);
    void Press(Pointer& p, Vector2 position);
    void Release(Pointer& p);
    void Drag(Pointer& p);
    void Hover(PointerEventData& data, SceneObject* target);
    void Prune(Pointer& p);
    void Select(SceneObject* object);
    void CollidersUnderPointer();
};

// Drops receivers that went inactive since the last step. It runs between sends, because any
// callback may have caused that.
void EventState::Prune(Pointer& p) {
    PointerEventData& d = *p.data;
    auto gone = [](const engine::Handle<SceneObject>& h) { return h && !h->ActiveInHierarchy(); };
    if (gone(d.pointerPress)) d.pointerPress.Reset();
    if (gone(d.pointerClick)) d.pointerClick.Reset();
    // Keeps the rule that dragging is never left true without a drag receiver; Release depends on
    // it to skip the drop and the end-drag.
    if (!d.pointerDrag || gone(d.pointerDrag)) {
        d.pointerDrag.Reset();
        d.dragging = false;
    }
}

void EventState::Select(SceneObject* object) {
    if (selected.Get() == object) return;
    SceneObject* old = selected.Get();
    // Changed before the deselect is sent, so a handler that asks for the selected object already
    // sees the new one.
    selected = object;
    if (old != nullptr) EventSystem::Send(old, UiEventKind::Deselect, selectionData);
    // The second test covers a deselect handler that selected something else: the object is then
    // no longer current and gets no select event.
    if (object != nullptr && selected.Get() == object) EventSystem::Send(object, UiEventKind::Select, selectionData);
}

// Compares the old hovered list with the new ancestor chain, sending exits before enters. With
// [Old, Panel, Root] hovered and New, another child of Panel, as target, Old gets an exit and New
// an enter, while Panel and Root hear nothing.
void EventState::Hover(PointerEventData& d, SceneObject* target) {
    if (!target && !d.pointerEnter && d.hovered.empty()) return;
    if (target != nullptr && SameObject(d.pointerEnter, target)) return;
    std::vector<SceneObject*> chain;  // the target and its ancestors, innermost first
    for (SceneObject* o = target; o != nullptr; o = o->Parent()) chain.push_back(o);
    auto inChain = [&](SceneObject* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };

    // Exits: every hovered object that is not on the new chain, innermost first.
    std::vector<engine::Handle<SceneObject>> kept;
    // A copy, because the loop erases from d.hovered. Each object leaves the list before its exit
    // is sent, so the handler sees it as no longer hovered.
    const std::vector<engine::Handle<SceneObject>> before = d.hovered;
    for (const auto& h : before) {
        SceneObject* o = h.Get();
        if (o != nullptr && inChain(o)) {
            kept.push_back(h);
            continue;
        }
        d.hovered.erase(std::find(d.hovered.begin(), d.hovered.end(), h));
        if (o != nullptr) EventSystem::Send(o, UiEventKind::PointerExit, d);
    }
    // Enters: from the target outward until an object that stays hovered.
    std::vector<engine::Handle<SceneObject>> entered;
    d.pointerEnter = target;
    for (SceneObject* o : chain) {
        const bool stays = std::any_of(kept.begin(), kept.end(), [&](const auto& h) { return h.Get() == o; });
        if (stays) break;
        entered.emplace_back(o);
        // New entries go in at index 0, 1, 2 and so on, ahead of the kept ones, so the list stays
        // ordered from the hit object outward.
        const auto at = d.hovered.begin() + static_cast<std::ptrdiff_t>(entered.size() - 1);
        d.hovered.insert(at, engine::Handle<SceneObject>(o));
        EventSystem::Send(o, UiEventKind::PointerEnter, d);
    }
}

void EventState::Press(Pointer& p, Vector2 position) {
    PointerEventData& d = *p.data;
    d.ResetUsed();
    d.position = position;
    // A press is not a movement: without the reset, handlers would see the delta of the move that
    // led here.
    d.delta = Vector2::Zero();
    d.pressPosition = position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pointerCurrentRaycast = EventSystem::Raycast(position);
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    SceneObject* hit = d.pointerCurrentRaycast.Object();
    // A new touch has had no move to set its hover, so its enters go out here, ahead of the down
    // event. For the mouse, MouseMove has already done this.
    if (d.IsTouch()) Hover(d, hit);

    // The selection changes before the down event goes out, so a down handler reads the new
    // selected object.
    Select(EventSystem::FindReceiver(hit, UiEventKind::Select));
    SceneObject* receiver = EventSystem::FindReceiver(hit, UiEventKind::PointerDown);
    if (receiver != nullptr) {
        EventSystem::Send(receiver, UiEventKind::PointerDown, d);
    } else {
        // With no down receiver, the click receiver is still recorded as the press receiver. That
        // gives it the up event if it handles one, and lets repeated presses on it be counted.
        receiver = EventSystem::FindReceiver(hit, UiEventKind::PointerClick);
    }
    const double now = Time::UnscaledTime();
    // Each gap is measured from the previous press, not the first: presses on one receiver at
    // 1.00, 1.25 and 1.50 count 1, 2, 3, and the next at 1.90 starts again at 1. lastPress comes
    // from Release.
    if (receiver != nullptr && SameObject(d.lastPress, receiver) &&
        now - d.clickTime < PointerEventData::kMultiClickSeconds) {
        ++d.clickCount;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = now;
    d.pointerPress = receiver;
    d.rawPointerPress = hit;
    d.pointerClick = EventSystem::FindReceiver(hit, UiEventKind::PointerClick);
    d.pointerDrag = NearestWith(hit, kDragKinds);
    p.pressed = true;
}

void EventState::Drag(Pointer& p) {
    PointerEventData& d = *p.data;
    SceneObject* target = d.pointerDrag.Get();
    // A zero delta sends nothing, so a scroll at an unchanged position, which also passes through
    // MouseMove, makes no drag event.
    if (!Alive(target) || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        const int threshold = EventSystem::DragThreshold();
        const Vector2 moved = d.position - d.pressPosition;
        // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 8) gives 36 +
        // 64 = 100 and begins the drag, while (6, 7) gives 85 and does not.
        const bool past = !d.useDragThreshold ||
                          moved.SqrMagnitude() >= static_cast<float>(threshold) * static_cast<float>(threshold);
        if (!past) return;
        d.dragging = true;
        // A gesture that became a drag can no longer click, even if it ends over the object it
        // started on.
        d.eligibleForClick = false;
        EventSystem::Send(target, UiEventKind::BeginDrag, d);
        // The begin-drag handler may have deactivated the drag receiver; the drag then ends here
        // with no drag event.
        Prune(p);
        target = d.pointerDrag.Get();
        if (!Alive(target)) return;
    }
    // Runs once per gesture, since the handle is cleared before the send. When one object takes
    // both press and drag, it keeps the press and gets its up event at the release.
    if (SceneObject* press = d.pointerPress.Get(); press != nullptr && press != target) {
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
        EventSystem::Send(press, UiEventKind::PointerUp, d);
    }
    if (Alive(d.pointerDrag.Get())) EventSystem::Send(d.pointerDrag.Get(), UiEventKind::Drag, d);
}

// Uses the raycast already stored in the record, so the caller must refresh it first. The order is
// up, click, drop, end-drag, and then the gesture fields are cleared.
void EventState::Release(Pointer& p) {
    PointerEventData& d = *p.data;
    d.ResetUsed();
    SceneObject* hit = d.pointerCurrentRaycast.Object();
    // Kept in a local because the handle is cleared below, while lastPress still needs the
    // receiver to count the next press.
    SceneObject* press = d.pointerPress.Get();
    if (Alive(press)) EventSystem::Send(press, UiEventKind::PointerUp, d);
    Prune(p);
    // Looked up after the up event, so a handler disabled during that event is no longer found and
    // gets no click.
    SceneObject* clickNow = EventSystem::FindReceiver(hit, UiEventKind::PointerClick);
    if (d.eligibleForClick && clickNow != nullptr && SameObject(d.pointerClick, clickNow)) {
        EventSystem::Send(clickNow, UiEventKind::PointerClick, d);
    }
    if (d.dragging) {
        if (SceneObject* drop = EventSystem::FindReceiver(hit, UiEventKind::Drop)) {
            EventSystem::Send(drop, UiEventKind::Drop, d);
        }
        // The drop handler may have deactivated the dragged object, in which case no end-drag is
        // sent.
        Prune(p);
        if (SceneObject* target = d.pointerDrag.Get(); Alive(target)) {
            EventSystem::Send(target, UiEventKind::EndDrag, d);
        }
    }
    d.lastPress = press;
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.pointerClick.Reset();
    p.pressed = false;
    // A lifted finger is over nothing, so everything it hovered gets an exit. The mouse keeps its
    // hover after a release.
    if (d.IsTouch()) Hover(d, nullptr);
}

void EventState::MouseMove(Vector2 position) {
    // The three buttons share the mouse's position; hover follows the left button's record.
    RaycastResult hit = EventSystem::Raycast(position);
    for (int id : kMouseIds) {
        Pointer& p = Get(id);
        PointerEventData& d = *p.data;
        d.delta = position - d.position;
        d.position = position;
        d.pointerCurrentRaycast = hit;
    }
    Hover(*Get(PointerEventData::kMouseLeftId).data, hit.Object());
    // A second loop, so that all three records hold the new position and the hover is settled
    // before any drag callback runs.
    for (int id : kMouseIds) {
        Pointer& p = Get(id);
        if (!p.pressed) continue;
        Prune(p);
        Drag(p);
    }
}

void EventState::TouchMove(Pointer& p, Vector2 position) {
    PointerEventData& d = *p.data;
    d.delta = position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = EventSystem::Raycast(position);
    Hover(d, d.pointerCurrentRaycast.Object());
    Prune(p);
    Drag(p);
}

void EventState::HandleEvent(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown: {
            AxisEventData axis;
            switch (e.key) {
                case KeyCode::LeftArrow: axis.moveDir = MoveDirection::Left; axis.moveVector = {-1.0f, 0.0f}; break;
                case KeyCode::RightArrow: axis.moveDir = MoveDirection::Right; axis.moveVector = {1.0f, 0.0f}; break;
                case KeyCode::UpArrow: axis.moveDir = MoveDirection::Up; axis.moveVector = {0.0f, 1.0f}; break;
                case KeyCode::DownArrow: axis.moveDir = MoveDirection::Down; axis.moveVector = {0.0f, -1.0f}; break;
                default: return;
            }
            if (SceneObject* target = selected.Get(); Alive(target)) EventSystem::Send(target, UiEventKind::Move, axis);
            return;
        }
        case K::KeyUp: return;
        case K::Scroll: {
            pointerSeen = true;
            // Brings the raycast and hover up to the scroll position before the receiver is looked
            // up.
            MouseMove(e.position);
            PointerEventData& d = *Get(PointerEventData::kMouseLeftId).data;
            d.ResetUsed();
            d.scrollDelta = e.scrollDelta;
            if (SceneObject* receiver = EventSystem::FindReceiver(d.CurrentRaycastObject(), UiEventKind::Scroll)) {
                EventSystem::Send(receiver, UiEventKind::Scroll, d);
            }
            // The record outlives this event, so the amount is cleared; otherwise IsScrolling()
            // would stay true in later events.
            d.scrollDelta = Vector2::Zero();
            return;
        }
        default: break;
    }
    pointerSeen = true;
    if (e.IsMouse()) {
        Pointer& p = Get(e.pointerId);
        if (e.kind == K::PointerMove) {
            MouseMove(e.position);
            return;
        }
        // Moving to the event's position first means that a held button gets a last drag event
        // before its release, and that hover is settled before a press.
        MouseMove(e.position);
        Prune(p);
        if (e.kind == K::PointerDown) {
            Press(p, e.position);
        } else {
            Release(p);
        }
        return;
    }
    if (e.kind == K::PointerDown) {
        Pointer& p = Get(e.pointerId);
        // A touch id can be used again by a later finger, so each touch starts from a fresh record
        // with nothing left of an earlier gesture.
        p.data = std::make_unique<PointerEventData>();
        p.data->pointerId = e.pointerId;
        p.data->button = PointerButton::Left;
        Press(p, e.position);
        return;
    }
    auto it = pointers.find(e.pointerId);
    if (it == pointers.end() || !it->second.pressed) return;
    Pointer& p = it->second;
    // An up at a new position is handled as a move first, so the final stretch of a drag is
    // delivered before the release.
    if (!(p.data->position == e.position)) {
        TouchMove(p, e.position);
    } else if (e.kind == K::PointerUp) {
        p.data->delta = Vector2::Zero();
        // The finger stayed still but the objects under it may have changed, so the hit is tested
        // again before Release uses it.
        p.data->pointerCurrentRaycast = EventSystem::Raycast(e.position);
    }
    if (e.kind == K::PointerUp) {
        Prune(p);
        Release(p);
        // From here PointerData returns null for this id until the finger goes down again.
        pointers.erase(e.pointerId);
    }
}

void EventState::CollidersUnderPointer() {
    if (!pointerSeen) return;
    const InputState& input = InputState::Current();
    std::optional<Vector2> position;
    // The first touch still in progress takes precedence over the mouse position.
    for (const Touch& t : input.touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            position = t.position;
            break;
        }
    }
    if (!position && input.mousePresent) position = input.mousePosition;
    std::optional<Ray> ray;
    if (position && MouseColliderEvents::HasReceivers()) {
        if (Camera* camera = Camera::Main()) ray = camera->ScreenPointToRay(*position);
    }
    // Called even without a ray, which is the case when there is no position, no receiver or no
    // main camera.
    MouseColliderEvents::Process(ray, Input::PrimaryPointerHeld());
}

void EventState::Process() {
    InputState& input = InputState::Current();
    input.BeginFrame();
    UiSystem::Current().SyncLayout();
    for (auto& [id, p] : pointers) {
        if (p.pressed) Prune(p);
    }

    // The loop walks its own vector, so input queued by a callback cannot join the events being
    // handled.
    const std::vector<InputEvent> events = input.TakeQueue();
    bool mouseEvent = false;
    for (size_t i = 0; i < events.size(); ++i) {
        InputEvent e = events[i];
        // Consecutive moves of one pointer arrive as one.
        if (e.kind == InputEvent::Kind::PointerMove) {
            while (i + 1 < events.size() && events[i + 1].kind == InputEvent::Kind::PointerMove &&
                   (events[i + 1].pointerId == e.pointerId || (events[i + 1].IsMouse() && e.IsMouse()))) {
                // Skipped moves still update the input state. Deltas come from the record's last
                // position, so with the record at (0, 0), moves to (5, 0) and (9, 0) are delivered
                // as one with delta (9, 0).
                input.Apply(e);
                e = events[++i];
            }
        }
        if (!input.Apply(e)) {
            if (e.kind == InputEvent::Kind::PointerDown) {
                Log::Warning("Input: pointer {0} went down while held; ignored", e.pointerId);
            }
            continue;
        }
        // Key events are excluded, so a frame with only key input still gets the hover test below.
        if (e.IsMouse() && e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp) mouseEvent = true;
        HandleEvent(e);
    }
    // The UI may have moved under a mouse that did not.
    if (!mouseEvent && input.mousePresent) {
        Pointer& left = Get(PointerEventData::kMouseLeftId);
        const RaycastResult hit = EventSystem::Raycast(input.mousePosition);
        for (int id : kMouseIds) {
            // Drag is not called on this path, so a button held still sends no drag events even
            // when the object under it changes.
            Get(id).data->delta = Vector2::Zero();
            Get(id).data->pointerCurrentRaycast = hit;
        }
        Hover(*left.data, hit.Object());
    }
    CollidersUnderPointer();
    // Sent last, so it goes to whatever is selected once all of the frame's events have been
    // handled.
    if (SceneObject* s = selected.Get(); Alive(s)) EventSystem::Send(s, UiEventKind::UpdateSelected, selectionData);
}

}  // namespace detail

SceneObject* BaseEventData::SelectedObject() const { return EventSystem::SelectedObject(); }

int EventSystem::DragThreshold() {
    if (const auto* state = detail::EventState::Find(); state && state->threshold) return *state->threshold;
    if (DeviceServices* device = DeviceServices::Current()) {
        const int64_t v = device->Settings().GetInt("input.dragThreshold", kDefaultDragThreshold);
        // Limits the 64-bit setting to 0 through 1048576 before narrowing it: -5 becomes 0, and a
        // huge value cannot overflow the int.
        return v < 0 ? 0 : static_cast<int>(std::min<int64_t>(v, 1 << 20));
    }
    return kDefaultDragThreshold;
}

// A negative value is stored as 0, which lets a drag begin with the first movement.
void EventSystem::SetDragThreshold(int pixels) { detail::EventState::Current().threshold = std::max(pixels, 0); }

void EventSystem::ResetDragThreshold() { detail::EventState::Current().threshold.reset(); }

SceneObject* EventSystem::SelectedObject() {
    const auto* state = detail::EventState::Find();
    return state ? state->selected.Get() : nullptr;
}

void EventSystem::SetSelectedObject(SceneObject* object) {
    CallbackScope scope;
    auto& state = detail::EventState::Current();
    if (state.selected.Get() == object) return;
    SceneObject* old = state.selected.Get();
    state.selected = object;
    if (old != nullptr) Send(old, UiEventKind::Deselect, state.selectionData);
    if (object != nullptr && state.selected.Get() == object) Send(object, UiEventKind::Select, state.selectionData);
}

RaycastResult EventSystem::Raycast(Vector2 screenPoint) {
    RaycastResult best;
    HitKey bestKey;
    for (Graphic* g : detail::UiSystem::Current().Graphics()) {
        if (!g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
        const Canvas* canvas = g->GetCanvas();
        if (canvas == nullptr || !canvas->IsActiveAndEnabled()) continue;
        Camera* camera = canvas->EventCamera();
        const bool overlay = camera == nullptr;
        // A world-space canvas without an event camera has no view to test the point through, so
        // it cannot be hit.
        if (overlay && canvas->GetRenderMode() == RenderMode::WorldSpace) continue;
        if (camera != nullptr && !camera->PixelRect().Contains(screenPoint)) continue;
        if (!g->ContainsScreenPoint(screenPoint, camera)) continue;

        HitKey key;
        key.tier = overlay ? 1 : 0;
        key.cameraDepth = camera ? camera->Depth() : 0.0f;
        key.sortingOrder = canvas->EffectiveSortingOrder();
        key.position = HierarchyPosition(g->Owner());
        // The first hit is taken without a comparison. After that only a strictly higher key
        // replaces the best, so an equal one leaves the earlier hit in place.
        if (best.IsValid() && !key.Above(bestKey)) continue;

        RaycastResult r;
        r.object = g->Owner();
        r.graphic = g;
        r.camera = camera;
        r.screenPosition = screenPoint;
        r.sortingOrder = key.sortingOrder;
        Vector3 world;
        RectTransform* rect = g->GetRectTransform();
        // When no world point is found the hit still counts, with its distance left at 0. The
        // distance plays no part in the ordering.
        if (RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) {
            r.worldPosition = world;
            if (camera != nullptr) {
                const Transform* ct = camera->GetTransform();
                // Depth along the camera's forward axis, not the straight-line length: from a
                // camera at the origin facing (0, 0, 1), the point (3, 4, 12) gives 12, not 13.
                r.distance = Vector3::Dot(world - ct->Position(), ct->Forward());
            }
        }
        best = r;
        bestKey = std::move(key);
    }
    return best;
}

// Do not store the result: a touch's record is destroyed when the finger lifts.
const PointerEventData* EventSystem::PointerData(int pointerId) {
    auto* state = detail::EventState::Find();
    if (state == nullptr) return nullptr;
    auto it = state->pointers.find(pointerId);
    if (it == state->pointers.end()) return nullptr;
    return it->second.data.get();
}

// Asks about the class only; a disabled component still answers true, while FindReceiver skips it.
bool EventSystem::Handles(const ScriptComponent& component, UiEventKind kind) {
    return (HandledKinds(component) & Bit(kind)) != 0;
}

SceneObject* EventSystem::FindReceiver(SceneObject* object, UiEventKind kind) { return NearestWith(object, Bit(kind)); }

int EventSystem::Send(SceneObject* object, UiEventKind kind, BaseEventData& data) {
    CallbackScope scope;
    int count = 0;
    for (const auto& h : HandlersOf(object, Bit(kind))) {
        ScriptComponent* s = h.Get();
        // Checked again because an earlier handler in this loop may have destroyed or disabled
        // this one. Such a script is skipped and not counted.
        if (s == nullptr || !s->IsActiveAndEnabled()) continue;
        ++count;
        InvokeCallback(s, kCallbackNames[static_cast<int>(kind)], [&] { Call(*s, kind, data); });
    }
    return count;
}

void EventSystem::ProcessFrame() {
    CallbackScope scope;
    detail::EventState::Current().Process();
}

}  // namespace engine
