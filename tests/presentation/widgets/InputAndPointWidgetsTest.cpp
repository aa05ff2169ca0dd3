// The input and layout aids: drags on a text input scroll the list around it, a press
// places and replays the click effect, the coordinate conversions through the UI camera,
// and the debug console's pass.

#include <string>

#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"
#include "presentation/widgets/DebugWidgets.h"
#include "presentation/widgets/InputFieldEx.h"
#include "presentation/widgets/ScreenClickFx.h"
#include "presentation/widgets/TransformationUtil.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Exercises the widgets by building small object trees by hand, queuing pointer events where
// needed and calling Step to have them handled, then reading the resulting positions and states.
// The expected numbers rest on a 1280 x 720 screen whose pixels count from the bottom left, while
// positions in the overlay count from its centre at (640, 360).
class InputAndPointWidgetsTest : public uitest::UiTest {};

TEST_F(InputAndPointWidgetsTest, DraggingOnATextInputScrollsItsList) {
    engine::Canvas* canvas = MakeOverlay();
    engine::RectTransform* view = MakeRect("List", canvas->Owner(), {400, 300});
    view->Owner()->AddComponent<engine::Image>();
    engine::RectTransform* content = MakeRect("Content", view->Owner(), {400, 900});
    auto* scroll = view->Owner()->AddComponent<engine::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    // Unrestricted movement keeps limits and spring-back out of the measured offset, so the
    // content moves exactly as far as the drag.
    scroll->SetMovementType(engine::MovementType::Unrestricted);
    engine::Image* field = MakeImage("Name", content->Owner(), {300, 60});
    field->Owner()->AddComponent<engine::Text>();
    // The object sleeps while its parts are added, so the scroll rect is already assigned when it
    // wakes. InputFieldEx is added after the InputField that it has to find.
    field->Owner()->SetActive(false);
    field->Owner()->AddComponent<engine::InputField>();
    auto* ex = field->Owner()->AddComponent<InputFieldEx>();
    ex->m_scrollRect = scroll;
    field->Owner()->SetActive(true);
    ASSERT_TRUE(ex->m_inputField) << "the input field on its object, taken at creation";

    const float before = content->AnchoredPosition().y;
    engine::Input::QueuePointerDown({640, 360});
    Step();
    engine::Input::QueuePointerMove({640, 420});
    Step();
    engine::Input::QueuePointerMove({640, 460});
    Step();
    engine::Input::QueuePointerUp({640, 460});
    Step();
    // The move from 360 to 420 only begins the drag, and the scroll counts from there. The move to
    // 460 then gives 460 - 420 = 40, not the full 100 since the press.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y - before, 40.0f) << "the list followed the drag from its begin";
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(InputAndPointWidgetsTest, APressReplaysTheClickEffectAtItsPoint) {
    engine::Canvas* canvas = MakeOverlay();
    engine::RectTransform* area = MakeRect("Area", canvas->Owner(), {1280, 720});
    engine::RectTransform* effect = MakeRect("ClickFx", area->Owner(), {10, 10});
    auto* particles = effect->Owner()->AddComponent<engine::ParticleSystem>();
    auto* fx = canvas->Owner()->AddComponent<ScreenClickFx>();
    fx->canvas = canvas;
    fx->rtCanvas = area;
    fx->clickFx = particles;
    Step();
    engine::Input::QueuePointerDown({100, 200});
    Step();
    // Screen point to centred position: 100 - 640 = -540 and 200 - 360 = -160.
    EXPECT_EQ(effect->AnchoredPosition(), Vector2(-540, -160));
    EXPECT_TRUE(particles->IsPlaying());

    // Without an effect a press shows nothing.
    fx->clickFx = nullptr;
    engine::Input::QueuePointerUp({100, 200});
    Step();
    EXPECT_EQ(effect->AnchoredPosition(), Vector2(-540, -160));
}

TEST_F(InputAndPointWidgetsTest, ConversionsGoThroughTheUiCamera) {
    engine::Canvas* canvas = MakeOverlay();
    engine::RectTransform* panel = MakeRect("Panel", canvas->Owner(), {400, 400});
    // Starts at a value that isn't expected, so the check below proves that the call wrote its
    // result.
    Vector2 ui(9, 9);
    // No "UICamera" object: the screen is the overlay's space.
    EXPECT_TRUE(TransformationUtil::Transformation_ScreenToUI(panel, {700, 400, 0}, ui));
    // Measured from the panel's centre, in the middle of the screen: 700 - 640 = 60 and 400 - 360
    // = 40.
    EXPECT_EQ(ui, Vector2(60, 40));
    EXPECT_EQ(TransformationUtil::Transformation_UIToScreen({12, 34, 5}), Vector3(12, 34, 0));

    engine::SceneObject* camObject = engine::SceneObject::Create("UICamera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    // Half of the 720 pixel height, which makes one world unit one pixel. The point (100, 50)
    // therefore lands at 640 + 100 = 740 and 360 + 50 = 410.
    camera->SetOrthographicSize(360);
    camObject->GetTransform()->SetPosition({0, 0, -100});
    EXPECT_EQ(TransformationUtil::KUICamera(), camera);
    const Vector3 screen = TransformationUtil::Transformation_UIToScreen({100, 50, 0});
    EXPECT_NEAR(screen.x, 740.0f, 0.01f);
    EXPECT_NEAR(screen.y, 410.0f, 0.01f);
    EXPECT_EQ(screen.z, 0.0f);
    engine::Object::DestroyImmediate(camObject);
    // The camera found earlier must not be handed out after its object is destroyed.
    EXPECT_EQ(TransformationUtil::KUICamera(), nullptr) << "looked up again once gone";
}

TEST_F(InputAndPointWidgetsTest, TheDebugConsoleKeepsItsTextAndRunsNothing) {
    auto* console = engine::SceneObject::Create("Console")->AddComponent<ZanGame::GameDebugger>();
    console->_scriptInput = "print('x')";
    const long long passes = engine::ImmediateGui::PassCount();
    Step();
    // Only growth is checked, so the test doesn't depend on how many passes a step makes.
    EXPECT_GT(engine::ImmediateGui::PassCount(), passes);
    EXPECT_EQ(console->_scriptInput, "print('x')");
    // Zero means that each area opened in the pass was closed again.
    EXPECT_EQ(engine::ImmediateGui::OpenAreas(), 0);
}

}  // namespace
