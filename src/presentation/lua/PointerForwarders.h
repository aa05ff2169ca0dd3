#pragma once
// Forwarders of the UI event system's deliveries: each answers one group of pointer,
// drag, scroll, navigation or selection callbacks on its object and raises each as a
// public event with the event system's record unchanged. Scripts subscribe with Add and
// Remove (a handler added twice runs twice; Remove takes out the last added one and
// ignores an absent one); an occurrence without subscribers is dropped. The answers are
// public, so a script may raise an event itself by calling one with a record.
//
//   PointerHandler      PointerClick, PointerDown, PointerUp, PointerEnter, PointerExit
//   SceneClick          PointerClick (no argument; keeps its subscribers until it is gone)
//   DragDropHandler     BeginDrag, Drag, EndDrag, Drop
//   UIDragEventHandler  single callbacks for begin drag, end drag and drag (MirGame)
//   ScrollHandler       Scroll
//   MoveHandler         Move (the navigation record)
//   SelectHandler       Select, UpdateSelected, Deselect
//
// Every one but SceneClick forgets its subscribers when it is destroyed. Main thread only.

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/EventData.h"

namespace ZanGame {

using PointerEvent = engine::Event<engine::PointerEventData&>;

class PointerHandler : public engine::ScriptComponent {
public:
    PointerEvent PointerClick;
    PointerEvent PointerDown;
    PointerEvent PointerUp;
    PointerEvent PointerEnter;
    PointerEvent PointerExit;

    void OnPointerClick(engine::PointerEventData& data) override { PointerClick.Raise(data); }
    void OnPointerDown(engine::PointerEventData& data) override { PointerDown.Raise(data); }
    void OnPointerUp(engine::PointerEventData& data) override { PointerUp.Raise(data); }
    void OnPointerEnter(engine::PointerEventData& data) override { PointerEnter.Raise(data); }
    void OnPointerExit(engine::PointerEventData& data) override { PointerExit.Raise(data); }
    void OnDestroy() override;
};
ZAN_COMPONENT(PointerHandler, engine::ScriptComponent)

class DragDropHandler : public engine::ScriptComponent {
public:
    PointerEvent BeginDrag;
    PointerEvent Drag;
    PointerEvent EndDrag;
    PointerEvent Drop;

    void OnBeginDrag(engine::PointerEventData& data) override { BeginDrag.Raise(data); }
    void OnDrag(engine::PointerEventData& data) override { Drag.Raise(data); }
    void OnEndDrag(engine::PointerEventData& data) override { EndDrag.Raise(data); }
    void OnDrop(engine::PointerEventData& data) override { Drop.Raise(data); }
    void OnDestroy() override;
};
ZAN_COMPONENT(DragDropHandler, engine::ScriptComponent)

class ScrollHandler : public engine::ScriptComponent {
public:
    PointerEvent Scroll;

    void OnScroll(engine::PointerEventData& data) override { Scroll.Raise(data); }
    void OnDestroy() override { Scroll.Clear(); }
};
ZAN_COMPONENT(ScrollHandler, engine::ScriptComponent)

class MoveHandler : public engine::ScriptComponent {
public:
    engine::Event<engine::AxisEventData&> Move;

    void OnMove(engine::AxisEventData& data) override { Move.Raise(data); }
    void OnDestroy() override { Move.Clear(); }
};
ZAN_COMPONENT(MoveHandler, engine::ScriptComponent)

class SelectHandler : public engine::ScriptComponent {
public:
    engine::Event<engine::BaseEventData&> Select;
    engine::Event<engine::BaseEventData&> UpdateSelected;
    engine::Event<engine::BaseEventData&> Deselect;

    void OnSelect(engine::BaseEventData& data) override { Select.Raise(data); }
    void OnUpdateSelected(engine::BaseEventData& data) override { UpdateSelected.Raise(data); }
    void OnDeselect(engine::BaseEventData& data) override { Deselect.Raise(data); }
    void OnDestroy() override;
};
ZAN_COMPONENT(SelectHandler, engine::ScriptComponent)

}  // namespace ZanGame

// A click forwarder that drops the record.
class SceneClick : public engine::ScriptComponent {
public:
    engine::Event<> PointerClick;

    void OnPointerClick(engine::PointerEventData&) override { PointerClick.Raise(); }
};
ZAN_COMPONENT(SceneClick, engine::ScriptComponent)

namespace MirGame {

// Single callbacks instead of events: a later Set replaces the earlier callback, null
// removes it.
class UIDragEventHandler : public engine::ScriptComponent {
public:
    using Callback = std::function<void(engine::BaseEventData&)>;

    Callback lfOnBeginDrag;
    Callback lfOnEndDrag;
    Callback lfOnPointerDrag;

    void SetBeginDrag(Callback callback) { lfOnBeginDrag = std::move(callback); }
    void SetPointerDrag(Callback callback) { lfOnPointerDrag = std::move(callback); }
    void SetEndDrag(Callback callback) { lfOnEndDrag = std::move(callback); }

    void OnBeginDrag(engine::PointerEventData& data) override { Call(lfOnBeginDrag, data); }
    void OnEndDrag(engine::PointerEventData& data) override { Call(lfOnEndDrag, data); }
    void OnDrag(engine::PointerEventData& data) override { Call(lfOnPointerDrag, data); }
    void OnDestroy() override;

private:
    static void Call(const Callback& callback, engine::BaseEventData& data) {
        if (!callback) return;
        Callback keep = callback;  // the callback may replace itself
        keep(data);
    }
};
ZAN_COMPONENT(UIDragEventHandler, engine::ScriptComponent)

}  // namespace MirGame
