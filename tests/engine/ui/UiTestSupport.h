#pragma once
// Shared pieces of the UI tests: a fresh engine with a known screen per test, frame
// stepping, and builders for canvases and rectangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

// Events heard by the recorders below, as "Object.kind".
inline std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
inline std::vector<std::string> TakeHeard() {
    std::vector<std::string> out;
    out.swap(Heard());
    return out;
}

class RecorderBase : public engine::ScriptComponent {
protected:
    void Hear(const char* kind) { Heard().push_back(Owner()->Name() + "." + kind); }
};

// Hears every pointer, drag, drop and scroll event (not the selection's).
class PointerEvents : public RecorderBase {
public:
    engine::PointerEventData* last = nullptr;
    void OnPointerDown(engine::PointerEventData& d) override { Note(d, "down"); }
    void OnPointerUp(engine::PointerEventData& d) override { Note(d, "up"); }
    void OnPointerClick(engine::PointerEventData& d) override { Note(d, "click"); }
    void OnBeginDrag(engine::PointerEventData& d) override { Note(d, "beginDrag"); }
    void OnDrag(engine::PointerEventData& d) override { Note(d, "drag"); }
    void OnEndDrag(engine::PointerEventData& d) override { Note(d, "endDrag"); }
    void OnPointerEnter(engine::PointerEventData& d) override { Note(d, "enter"); }
    void OnPointerExit(engine::PointerEventData& d) override { Note(d, "exit"); }
    void OnScroll(engine::PointerEventData& d) override {
        lastScroll = d.scrollDelta;
        Note(d, "scroll");
    }
    engine::Vector2 lastScroll;
    void OnDrop(engine::PointerEventData& d) override { Note(d, "drop"); }

private:
    void Note(engine::PointerEventData& d, const char* kind) {
        last = &d;
        Hear(kind);
    }
};

// Hears the selection's events and navigation moves.
class SelectionEvents : public RecorderBase {
public:
    engine::MoveDirection lastMove = engine::MoveDirection::None;
    void OnMove(engine::AxisEventData& d) override {
        lastMove = d.moveDir;
        Hear("move");
    }
    void OnSelect(engine::BaseEventData&) override { Hear("select"); }
    void OnUpdateSelected(engine::BaseEventData&) override { Hear("updateSelected"); }
    void OnDeselect(engine::BaseEventData&) override { Hear("deselect"); }
};

// A touch-surface relay: press, drag and release only; keeps the drag deltas.
class DragRelay : public RecorderBase {
public:
    std::vector<engine::Vector2> deltas;
    std::vector<int> pointers;
    void OnPointerDown(engine::PointerEventData& d) override {
        pointers.push_back(d.pointerId);
        Hear("down");
    }
    void OnDrag(engine::PointerEventData& d) override {
        deltas.push_back(d.delta);
        Hear("drag");
    }
    void OnPointerUp(engine::PointerEventData&) override { Hear("up"); }
};

// Clicks only.
class ClickOnly : public RecorderBase {
public:
    int clickCount = 0;
    void OnPointerClick(engine::PointerEventData& d) override {
        clickCount = d.clickCount;
        Hear("click");
    }
};

// Enter and exit only.
class HoverOnly : public RecorderBase {
public:
    void OnPointerEnter(engine::PointerEventData&) override { Hear("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Hear("exit"); }
};

class UiTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    void SetUp() override {
        engine::Engine::Reset();
        engine::Screen::SetResolution(kWidth, kHeight, true);
        Heard().clear();
    }
    void TearDown() override {
        engine::Engine::Reset();
        Heard().clear();
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Current().Frame();
    }

    // A root overlay canvas.
    static engine::Canvas* MakeOverlay(const std::string& name = "Canvas") {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        return o->AddComponent<engine::Canvas>();
    }

    // A rectangle under `parent` with the given size and anchored position (anchors and
    // pivot at the centre).
    static engine::RectTransform* MakeRect(const std::string& name, engine::SceneObject* parent,
                                           engine::Vector2 size, engine::Vector2 anchored = {}) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(anchored);
        return rect;
    }

    // An image (a raycast target) on a new rectangle.
    static engine::Image* MakeImage(const std::string& name, engine::SceneObject* parent, engine::Vector2 size,
                                    engine::Vector2 anchored = {}) {
        engine::RectTransform* rect = MakeRect(name, parent, size, anchored);
        return rect->Owner()->AddComponent<engine::Image>();
    }
};

}  // namespace uitest
