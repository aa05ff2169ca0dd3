// Input queries reflect the frame's queued events.

#include "engine/ui/Input.h"

#include <vector>

#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::PointerEventData;
using engine::TouchPhase;
using engine::Vector2;

// Queue calls only store events; the next Step delivers them and updates the queries. The "down"
// and "up" answers hold for a single frame, so the number of steps between a queue call and a
// check is part of each test.
class InputTest : public uitest::UiTest {};

TEST_F(InputTest, MouseButtonsDuringAndAfterTheirFrame) {
    EXPECT_FALSE(Input::MousePresent());
    // Without a pointer id the event belongs to the left mouse button, read back as button 0.
    Input::QueuePointerDown({100, 200});
    EXPECT_EQ(Input::QueuedCount(), 1);
    EXPECT_FALSE(Input::GetMouseButton(0));  // nothing before the Input phase
    Step();
    EXPECT_EQ(Input::QueuedCount(), 0);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::PrimaryPointerHeld());
    EXPECT_TRUE(Input::PrimaryPointerWentDown());
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(100, 200, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::PrimaryPointerWentDown());
    Input::QueuePointerUp({110, 200});
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::PrimaryPointerHeld());
    // The right button is a pointer of its own; buttons outside 0..2 read false.
    Input::QueuePointerDown({5, 5}, PointerEventData::kMouseRightId);
    Step();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Only the left button or a touch counts as the primary pointer, so a held right button leaves
    // it unset.
    EXPECT_FALSE(Input::PrimaryPointerHeld());
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, TouchesWithTheirPhases) {
    Input::QueuePointerDown({10, 10}, 0);
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::PrimaryPointerHeld());  // any touch
    // Pointer id 0 is a finger and not mouse button 0, so a touch leaves the mouse queries false.
    EXPECT_FALSE(Input::GetMouseButton(0));
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::QueuePointerMove({15, 10}, 0);
    // Moves within one frame add up: from (10, 10) over (15, 10) to (20, 12) gives one delta of
    // (10, 2).
    Input::QueuePointerMove({20, 12}, 0);
    Input::QueuePointerDown({300, 300}, 1);
    Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 2));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::PrimaryPointerPosition(), Vector2(20, 12));
    Input::QueuePointerUp({20, 12}, 0);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);  // reported in its frame
    // Finger 0 is still listed in this frame as ended, but the primary position has already passed
    // to finger 1, which is still down.
    EXPECT_EQ(Input::PrimaryPointerPosition(), Vector2(300, 300));
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    // The ended touch has left the list, so finger 1 is now at index 0. An index is a place in the
    // list and not a finger id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

TEST_F(InputTest, TapWithinOneFrameStillWentDown) {
    Input::QueuePointerDown({10, 10}, 2);
    // The touch goes down and up before any frame runs. Its phase can show only the end, so
    // PrimaryPointerWentDown is what still tells of the press.
    Input::QueuePointerUp({10, 10}, 2);
    Step();
    EXPECT_TRUE(Input::PrimaryPointerWentDown());
    EXPECT_FALSE(Input::PrimaryPointerHeld());
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, KeysDownThisFrame) {
    Input::QueueKeyDown(KeyCode::Space);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::AnyKeyDown());
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    // A held key keeps AnyKey true after its "down" frame has passed.
    EXPECT_TRUE(Input::AnyKey());
    Input::QueueKeyUp(KeyCode::Space);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::AnyKey());
}

TEST_F(InputTest, EventsQueuedDuringDeliveryWaitForTheNextFrame) {
    // Queues a key from inside a pointer handler, while the frame's own events are being
    // delivered.
    struct Requeue : public engine::ScriptComponent {
        void OnPointerDown(PointerEventData&) override { Input::QueueKeyDown(KeyCode::A); }
    };
    engine::Canvas* canvas = MakeOverlay();
    MakeImage("Pad", canvas->Owner(), {100, 100})->Owner()->AddComponent<Requeue>();
    // The pad is centred on the 1280 x 720 screen, so a press at (640, 360) hits it.
    Input::QueuePointerDown({640, 360});
    Step();
    // The key queued by the handler is not part of the delivery already under way; it shows one
    // frame later.
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, KeyNames) {
    const struct {
        const char* name;
        KeyCode key;
    } cases[] = {{"space", KeyCode::Space}, {"SPACE", KeyCode::Space}, {"enter", KeyCode::Return},
                 {"a", KeyCode::A},         {"Z", KeyCode::Z},         {"7", KeyCode::Alpha7},
                 {"left", KeyCode::LeftArrow}, {"nonsense", KeyCode::None}, {"", KeyCode::None}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::KeyCodeFromName(c.name), c.key) << c.name;
        // None stands for an unknown name, so it has no name to convert back. For the other keys
        // the name that KeyCodeName gives must lead to the same key, even where the case used
        // another spelling, such as "enter" for Return.
        if (c.key != KeyCode::None) {
            EXPECT_EQ(engine::KeyCodeFromName(engine::KeyCodeName(c.key)), c.key);
        }
    }
}

}  // namespace
