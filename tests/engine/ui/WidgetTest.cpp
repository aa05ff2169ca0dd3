// Buttons, scroll bars, scroll views, input fields, canvas groups and the GUI pass.

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Button;
using engine::Input;
using engine::InputEvent;
using engine::RectTransform;
using engine::Vector2;

// Drives UI widgets the way a player and a script would, and checks the state and callbacks that
// result. SetUp builds one overlay canvas, and the widget tests hang their objects under it.
// Pointer input is queued first and takes effect during Step, so a test queues, steps and then
// reads the widget. Direct setters and Press need no step. The last two tests leave the canvas
// aside: one logs what Console does in the GUI pass, the other looks components up by name.
class WidgetTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeOverlay();
    }
    engine::Canvas* canvas = nullptr;
};

void Log(std::vector<std::string>& log, std::string s) { log.push_back(std::move(s)); }

TEST_F(WidgetTest, ButtonListenersRunInAddOrderAndCanBeRemoved) {
    engine::Image* image = MakeImage("Revive", canvas->Owner(), {100, 50});
    auto* button = image->Owner()->AddComponent<Button>();
    std::vector<std::string> log;
    // Kept in a named delegate because Remove needs the same delegate that was added. The second
    // listener is a bare lambda, so the test has no handle to remove it with.
    engine::Delegate<void()> first([&] { Log(log, "first"); });
    button->onClick.Add(first);
    button->onClick.Add([&] { Log(log, "second"); });
    // The screen is 1280 x 720, so this is its centre and lies inside the 100 x 50 image. Down and
    // up go into separate steps so that the pressed state can be read in between.
    Input::Queue(InputEvent::Down({640, 360}));
    Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->State(), engine::SelectionState::Pressed);
    Input::Queue(InputEvent::Up({640, 360}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(button->IsPressed());
    // The release ends the press, but the pointer still rests on the button, so the highlight
    // stays.
    EXPECT_TRUE(button->IsHighlighted());

    log.clear();
    button->onClick.Remove(first);
    button->Press();
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    // Not interactable, or disabled: no click.
    button->SetInteractable(false);
    button->Press();
    // Made interactable again so that the next Press is blocked by the disabled component alone.
    // The log still holds the earlier "second", so an unwanted click would show as an extra entry.
    button->SetInteractable(true);
    button->SetEnabled(false);
    button->Press();
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

TEST_F(WidgetTest, ScrollbarPlacesItsHandle) {
    RectTransform* bar = MakeRect("Bar", canvas->Owner(), {200, 20});
    RectTransform* handle = MakeRect("Handle", bar->Owner(), {0, 0});
    auto* scrollbar = bar->Owner()->AddComponent<engine::Scrollbar>();
    scrollbar->SetHandleRect(handle);
    std::vector<float> values;
    scrollbar->onValueChanged.Add([&](float v) { values.push_back(v); });
    scrollbar->SetSize(0.25f);
    scrollbar->SetValue(1.0f);
    // The handle is placed by its anchors, from value * (1 - size) to that plus size. With value 1
    // and size 0.25 this gives 0.75 to 1, and a quarter of the 200 wide bar is 50.
    EXPECT_EQ(handle->AnchorMin(), Vector2(0.75f, 0));
    EXPECT_EQ(handle->AnchorMax(), Vector2(1, 1));
    EXPECT_FLOAT_EQ(handle->Width(), 50);
    scrollbar->SetValue(2.0f);  // clamped: no change
    scrollbar->SetSize(-1.0f);
    EXPECT_FLOAT_EQ(scrollbar->Size(), 0);
    // Changes of size do not reach onValueChanged, and neither does a value that clamps to the one
    // already held, so a single entry remains.
    EXPECT_EQ(values, std::vector<float>{1.0f});
    scrollbar->SetDirection(engine::ScrollbarDirection::TopToBottom);
    scrollbar->SetSize(0.5f);
    scrollbar->SetValue(0.0f);
    // Top to bottom puts value 0 at the top. With size 0.5 the handle covers the upper half, from
    // y 0.5 to 1.
    EXPECT_EQ(handle->AnchorMin(), Vector2(0, 0.5f));
    EXPECT_EQ(handle->AnchorMax(), Vector2(1, 1));
}

TEST_F(WidgetTest, ScrollViewDragsItsContentWithinBounds) {
    // Viewport 200 x 200 at the screen centre; content 200 x 600 hanging from its top.
    RectTransform* view = MakeRect("View", canvas->Owner(), {200, 200});
    view->Owner()->AddComponent<engine::Image>();
    RectTransform* content = MakeRect("Content", view->Owner(), {0, 600});
    // Anchored along the viewport's top edge, the content takes its width from the view and its
    // height of 600 from its own size. With the pivot at the top too, position 0 aligns both tops
    // and a positive y moves the content up.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    auto* scroll = view->Owner()->AddComponent<engine::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(engine::MovementType::Clamped);

    Input::Queue(InputEvent::Down({640, 300}));
    Step();
    Input::Queue(InputEvent::Move({640, 320}));  // the drag begins here: the content stays
    Step();
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_EQ(content->AnchoredPosition(), Vector2(0, 0));
    // The drag is measured from 320, where it began, and not from the press at 300: 470 - 320 =
    // 150. The 10 units of x are dropped because horizontal scrolling is off.
    Input::Queue(InputEvent::Move({650, 470}));
    Step();
    EXPECT_EQ(content->AnchoredPosition(), Vector2(0, 150));  // y only
    // The pointer asks for 680, but the content overhangs the viewport by 600 - 200 = 400, which
    // is the clamp.
    Input::Queue(InputEvent::Move({650, 1000}));
    Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 400, 1e-3f);  // the bottom reaches the viewport's
    Input::Queue(InputEvent::Move({650, 0}));
    Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-3f);  // the top stays at the top
    Input::Queue(InputEvent::Up({650, 0}));
    Step();
    EXPECT_FALSE(scroll->IsDragging());

    // A wheel delta of -30 moves the content up by 30, the opposite sign to the delta.
    Input::Queue(InputEvent::Scroll({640, 360}, {0, -30}));
    Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 30, 1e-3f);
}

TEST_F(WidgetTest, InputFieldTextPlaceholderFocusAndDrags) {
    RectTransform* box = MakeRect("Input", canvas->Owner(), {300, 40});
    box->Owner()->AddComponent<engine::Image>();
    auto* field = box->Owner()->AddComponent<engine::InputField>();
    auto* forward = box->Owner()->AddComponent<uitest::PointerEvents>();  // a component beside it
    auto* text = MakeRect("Text", box->Owner(), {300, 40})->Owner()->AddComponent<engine::Text>();
    auto* placeholder = MakeRect("Hint", box->Owner(), {300, 40})->Owner()->AddComponent<engine::Text>();
    // Both labels cover the whole box, so they are taken out of hit testing to let the pointer
    // events reach the box itself.
    text->SetRaycastTarget(false);
    placeholder->SetRaycastTarget(false);
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    EXPECT_TRUE(placeholder->Enabled());
    std::vector<std::string> changes;
    field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
    // The limit counts characters, not bytes. "héllo" is cut to "héll", which takes five bytes in
    // UTF-8; a limit of four bytes would have left "hél".
    field->SetCharacterLimit(4);
    field->SetText("héllo");
    EXPECT_EQ(field->GetText(), "héll");
    EXPECT_EQ(text->GetText(), "héll");
    EXPECT_FALSE(placeholder->Enabled());
    // One notification arrives, carrying the text after the cut.
    EXPECT_EQ(changes, std::vector<std::string>{"héll"});

    Input::Queue(InputEvent::Down({640, 360}));
    Step();
    EXPECT_TRUE(field->IsFocused());
    Input::Queue(InputEvent::Move({700, 360}));
    Step();
    EXPECT_TRUE(field->IsDragging());
    (void)forward;
    // The component beside the field hears the same pointer events, so the field does not swallow
    // them. A single move yields both beginDrag and drag.
    EXPECT_EQ(uitest::TakeHeard(), (std::vector<std::string>{"Input.enter", "Input.down", "Input.beginDrag",
                                                            "Input.drag"}));
    // Both events are handled in order within one step: the release ends the drag, then the press
    // outside the box takes the focus away.
    Input::Queue(InputEvent::Up({700, 360}));
    Input::Queue(InputEvent::Down({5, 5}));  // elsewhere: focus lost
    Step();
    EXPECT_FALSE(field->IsDragging());
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetTest, CanvasGroupAlphaIsClamped) {
    auto* group = canvas->Owner()->AddComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    group->SetAlpha(0.4f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.4f);
    group->SetAlpha(3);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    group->SetAlpha(-3);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

// Records when its GUI callback runs. The log and camera pointers start null and are used without
// a check, so both must be set before the first step.
class Console : public engine::ScriptComponent, public engine::ImmediateGuiReceiver {
public:
    std::vector<std::string>* log = nullptr;
    engine::Camera* camera = nullptr;
    std::string input = "print(1)";
    void OnGUI() override {
        engine::GUILayout::BeginArea({0, 0, 1280, 720});
        // TextArea returns the text to keep, so the result is stored back to carry edits into the
        // next pass. With no input it returns what it was given.
        input = engine::GUILayout::TextArea(input);
        const bool pressed = engine::GUILayout::Button("Execute");
        engine::GUILayout::EndArea();
        log->push_back(Owner()->Name() + (pressed ? " pressed" : " gui") + " after " +
                       std::to_string(camera->RenderCount()) + " renders");
    }
};

TEST_F(WidgetTest, OneGuiPassPerFrameAfterTheCameras) {
    std::vector<std::string> log;
    auto* camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
    auto* a = engine::SceneObject::Create("A")->AddComponent<Console>();
    auto* b = engine::SceneObject::Create("B")->AddComponent<Console>();
    a->log = b->log = &log;
    a->camera = b->camera = camera;
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A gui after 1 renders", "B gui after 1 renders"}));
    EXPECT_EQ(a->input, "print(1)");
    EXPECT_EQ(engine::ImmediateGui::OpenAreas(), 0);
    log.clear();
    // One receiver is disabled and the other destroyed, covering both ways of leaving the pass.
    // The pass itself still runs, so the count reaches 2.
    a->SetEnabled(false);
    engine::Object::DestroyImmediate(b->Owner());
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine::ImmediateGui::PassCount(), 2);
}

TEST_F(WidgetTest, UiComponentsAreFoundByName) {
    engine::RegisterUiComponents();
    for (const char* name : {"RectTransform", "Canvas", "CanvasGroup", "Graphic", "Text", "Image", "RawImage",
                             "Button", "Scrollbar", "ScrollRect", "InputField", "RecyclingListView",
                             "RecyclingListItem", "ListRowHolder"}) {
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;
    }
    engine::SceneObject* o = engine::SceneObject::Create("ByName");
    engine::Component* text = o->AddComponent("Text");
    ASSERT_NE(text, nullptr);
    // Lookup by a base type's name finds the derived component: the Text answers to "Graphic".
    EXPECT_EQ(o->GetComponent("Graphic"), text);
}

}  // namespace
