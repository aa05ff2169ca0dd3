// Pointer sequences through the event system: who hears what, in which order.

#include "engine/ui/EventSystem.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/device/DeviceServices.h"
#include "engine/device/TempFolder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MouseEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::EventSystem;
using engine::Input;
using engine::PointerEventData;
using engine::Vector2;
using uitest::ClickOnly;
using uitest::DragRelay;
using uitest::PointerEvents;
using uitest::SelectionEvents;
using uitest::TakeHeard;
using Heard = std::vector<std::string>;

// Fixture for the pointer tests: each one gets a fresh overlay canvas with a single image around
// pixel (640, 360). Tests put recorder components on the objects, feed input through Frame and
// compare the words logged in that frame, so both the choice of receiver and the order of calls
// are checked.
class EventSystemTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeOverlay();
        // 200 x 200 around the screen centre: pixels 540..740 x 260..460.
        target = MakeImage("Target", canvas->Owner(), {200, 200})->Owner();
    }

    // Queues the events, runs one frame, returns what was heard in it.
    template <class... E>
    Heard Frame(E... events) {
        (Input::Queue(events), ...);
        // The fold above queues the events in argument order, so Frame(Down, Up) is a press and
        // release inside one frame. Taking the log afterwards empties it, so the next call reports
        // its own frame alone.
        Step();
        return TakeHeard();
    }

    // Without an id the event comes from the left mouse button; the tests pass small numbers such
    // as 0 or 3 to play a finger.
    static engine::InputEvent Down(float x, float y, int id = PointerEventData::kMouseLeftId) {
        return engine::InputEvent::Down({x, y}, id);
    }
    static engine::InputEvent Move(float x, float y, int id = PointerEventData::kMouseLeftId) {
        return engine::InputEvent::Move({x, y}, id);
    }
    static engine::InputEvent Up(float x, float y, int id = PointerEventData::kMouseLeftId) {
        return engine::InputEvent::Up({x, y}, id);
    }

    engine::Canvas* canvas = nullptr;
    // Child of the canvas. Coordinates in the tests rely on its 200 x 200 size: (640, 360) is its
    // centre and (10, 10) lies outside it.
    engine::SceneObject* target = nullptr;
};

TEST_F(EventSystemTest, TapClicksTheTarget) {
    target->AddComponent<PointerEvents>();
    EXPECT_EQ(Frame(Down(640, 360)), (Heard{"Target.enter", "Target.down"}));
    // The release is 2 px across and 1 px down from the press, below the drag threshold, so it
    // still counts as a click. Up comes before click.
    EXPECT_EQ(Frame(Up(642, 361)), (Heard{"Target.up", "Target.click"}));
    // The mouse keeps hovering after the release, so an idle frame reports nothing and the exit
    // waits until the pointer really leaves.
    EXPECT_EQ(Frame(), Heard{});
    EXPECT_EQ(Frame(Move(10, 10)), Heard{"Target.exit"});
}

TEST_F(EventSystemTest, DragPastTheThresholdFrameByFrame) {
    // The recorder's last event data is read between frames below, to check fields that the log of
    // words doesn't show.
    auto* rec = target->AddComponent<PointerEvents>();
    EXPECT_EQ(Frame(Down(640, 360)), (Heard{"Target.enter", "Target.down"}));
    EXPECT_EQ(Frame(Move(645, 360)), Heard{});  // 5 px: below the 10 px threshold
    EXPECT_EQ(Frame(Move(660, 360)), (Heard{"Target.beginDrag", "Target.drag"}));
    // The delta counts from the previous frame's position, not from the press: 660 - 645 = 15,
    // although the pointer is now 20 px from where it went down.
    EXPECT_EQ(rec->last->delta, Vector2(15, 0));
    EXPECT_TRUE(rec->last->dragging);
    EXPECT_EQ(Frame(), Heard{});  // no movement, no drag event
    // Two moves in one frame merge into one drag whose delta spans both: from (660, 360) to (680,
    // 370) gives (20, 10).
    EXPECT_EQ(Frame(Move(670, 365), Move(680, 370)), Heard{"Target.drag"});  // one per frame
    EXPECT_EQ(rec->last->delta, Vector2(20, 10));
    // The press position stays at the original down point however far the drag goes.
    EXPECT_EQ(rec->last->pressPosition, Vector2(640, 360));
    // No click after a drag; the drop goes to whatever is under the pointer, itself here.
    EXPECT_EQ(Frame(Up(680, 370)), (Heard{"Target.up", "Target.drop", "Target.endDrag"}));
    EXPECT_FALSE(rec->last->dragging);
}

TEST_F(EventSystemTest, TouchSequenceEntersAtPressAndExitsAtRelease) {
    auto* rec = target->AddComponent<PointerEvents>();
    EXPECT_EQ(Frame(Down(640, 360, 3)), (Heard{"Target.enter", "Target.down"}));
    EXPECT_EQ(rec->last->pointerId, 3);
    EXPECT_NE(EventSystem::PointerData(3), nullptr);
    // Unlike the mouse, a lifted finger can't hover, so the exit follows in the same frame as the
    // click, and the pointer's data is dropped with it.
    EXPECT_EQ(Frame(Up(640, 360, 3)), (Heard{"Target.up", "Target.click", "Target.exit"}));
    EXPECT_EQ(EventSystem::PointerData(3), nullptr);
    // A second down of a held finger, and an up of a finger that is not down, are ignored.
    Frame(Down(640, 360, 1));
    // Finger 1 is still down from the line above, so its second down must not start a new press.
    // Finger 2 was never pressed, so its up has no receiver.
    EXPECT_EQ(Frame(Down(600, 300, 1)), Heard{});
    EXPECT_EQ(Frame(Up(600, 300, 2)), Heard{});
}

TEST_F(EventSystemTest, DragRelayPassesEveryStepOn) {
    // The relay logs down, up and drag but no enter, and keeps the delta of each drag it gets.
    auto* relay = target->AddComponent<DragRelay>();
    Frame(Down(600, 300, 0));
    Frame(Move(620, 300, 0));
    Frame(Move(640, 310, 0));
    Frame(Move(650, 330, 0));
    Frame(Up(650, 330, 0));
    EXPECT_EQ(uitest::Heard(), Heard{});  // all taken already
    // One delta for each of the three moves, none for the down or the up. The first move is 20 px,
    // past the threshold, so it already counts as a drag: 620 - 600 = 20.
    ASSERT_EQ(relay->deltas.size(), 3u);
    EXPECT_EQ(relay->deltas[0], Vector2(20, 0));
    EXPECT_EQ(relay->deltas[1], Vector2(20, 10));
    EXPECT_EQ(relay->deltas[2], Vector2(10, 20));
}

TEST_F(EventSystemTest, EachFingerHasItsOwnGesture) {
    auto* relay = target->AddComponent<DragRelay>();
    EXPECT_EQ(Frame(Down(600, 300, 0)), Heard{"Target.down"});
    EXPECT_EQ(Frame(Down(700, 400, 1)), Heard{"Target.down"});
    // Finger 0 lifts while finger 1 is still held. Each up must end its own press and leave the
    // other finger's press alone.
    EXPECT_EQ(Frame(Up(600, 300, 0)), Heard{"Target.up"});
    EXPECT_EQ(Frame(Up(700, 400, 1)), Heard{"Target.up"});
    // Each finger id is recorded once, in the order of the presses.
    EXPECT_EQ(relay->pointers, (std::vector<int>{0, 1}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandler) {
    target->AddComponent<PointerEvents>();
    // The icon covers 615..665 x 335..385, so the pointer hits it first. As it handles nothing,
    // the events climb to its parent and are logged under the parent's name.
    MakeImage("Icon", target, {50, 50});  // on top, no handler
    EXPECT_EQ(Frame(Down(640, 360), Up(640, 360)),
              (Heard{"Target.enter", "Target.down", "Target.up", "Target.click"}));
}

TEST_F(EventSystemTest, TopmostHitBlocksWithoutFallThrough) {
    target->AddComponent<PointerEvents>();
    engine::Image* cover = MakeImage("Cover", canvas->Owner(), {400, 400});  // a later sibling: drawn on top
    // The cover is a sibling of the target, not its child. The search for a handler climbs from
    // the cover to its ancestors and doesn't look at what lies beneath, so nobody hears the press.
    EXPECT_EQ(Frame(Down(640, 360), Up(640, 360)), Heard{});
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), cover->Owner());
    // Not a raycast target, inactive or disabled: no longer hit.
    cover->SetRaycastTarget(false);
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), target);
    // Each switch is put back before the next one is tried, so every check below depends on one
    // condition alone.
    cover->SetRaycastTarget(true);
    cover->Owner()->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), target);
    cover->Owner()->SetActive(true);
    cover->SetEnabled(false);
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), target);
    // Outside both images the raycast gives an invalid result.
    EXPECT_FALSE(EventSystem::Raycast({10, 10}).IsValid());
}

TEST_F(EventSystemTest, CanvasOrderThenHierarchyDecideTheTopmost) {
    engine::Canvas* upper = MakeOverlay("Upper");
    engine::Image* over = MakeImage("Over", upper->Owner(), {100, 100});
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), over->Owner());  // same order, later in the hierarchy
    // Below the other canvas's order, so sorting order now outweighs the later place in the
    // hierarchy.
    upper->SetSortingOrder(-1);
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), target);
    // An overlay draws over a camera canvas whatever the sorting order.
    auto* camera = engine::SceneObject::Create("Cam")->AddComponent<engine::Camera>();
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    // 50 against -1 would win between two overlays; here the overlay still comes out on top,
    // because the render mode is compared first.
    canvas->SetSortingOrder(50);
    EXPECT_EQ(EventSystem::Raycast({640, 360}).Object(), over->Owner());
    // "Over" spans 590..690 x 310..410, so y = 300 misses it, while the target's 260..460 still
    // contains it.
    const engine::RaycastResult hit = EventSystem::Raycast({600, 300});  // outside "Over"
    EXPECT_EQ(hit.Object(), target);
    EXPECT_EQ(hit.camera.Get(), camera);
    // No plane distance was set on the canvas, so the hit lies at the default distance from its
    // camera.
    EXPECT_NEAR(hit.distance, engine::Canvas::kDefaultPlaneDistance, 1e-3f);
}

TEST_F(EventSystemTest, EveryHandlerOnTheReceiverInComponentOrder) {
    auto* button = target->AddComponent<engine::Button>();
    // Added after the button, so its click is heard second. Both sit on the same object, and the
    // first handler doesn't use the click up.
    target->AddComponent<ClickOnly>();
    button->onClick.Add([] { uitest::Heard().push_back("Target.onClick"); });
    EXPECT_EQ(Frame(Down(640, 360), Up(640, 360)), (Heard{"Target.onClick", "Target.click"}));
}

TEST_F(EventSystemTest, ReceiverGoneMidGestureHearsNothingMore) {
    target->AddComponent<PointerEvents>();
    Frame(Down(640, 360));
    target->SetActive(false);
    // The pressed object is inactive at the release: no up, no click, and no exit for the lost
    // hover either.
    EXPECT_EQ(Frame(Up(640, 360)), Heard{});
    target->SetActive(true);
    // The hover ended when the object was switched off, so the next move over it counts as a new
    // enter.
    EXPECT_EQ(Frame(Move(641, 360)), Heard{"Target.enter"});

    // The drag receiver destroyed mid-drag: no more drags, no end.
    engine::SceneObject* other = MakeImage("Other", canvas->Owner(), {100, 100}, {400, 0})->Owner();
    other->AddComponent<PointerEvents>();
    // Brings the mouse over "Other" (990..1090 x 310..410) first, so that the enter and exit don't
    // mix with the gesture checked below.
    Frame(Move(1040, 360));
    TakeHeard();
    // Press and drag may start in the same frame: the move is 30 px from the down and still inside
    // "Other".
    EXPECT_EQ(Frame(Down(1040, 360), Move(1070, 360)), (Heard{"Other.down", "Other.beginDrag", "Other.drag"}));
    engine::Object::DestroyImmediate(other);
    EXPECT_EQ(Frame(Move(1080, 360), Up(1080, 360)), Heard{});
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverThePressedObject) {
    // Raised so that the 400 px move below is not taken for a drag; otherwise the missing click
    // would prove nothing about where the release happened.
    EventSystem::SetDragThreshold(10000);
    target->AddComponent<PointerEvents>();
    engine::SceneObject* other = MakeImage("Other", canvas->Owner(), {100, 100}, {400, 0})->Owner();
    other->AddComponent<PointerEvents>();
    EXPECT_EQ(Frame(Down(640, 360)), (Heard{"Target.enter", "Target.down"}));
    EXPECT_EQ(Frame(Move(1040, 360)), (Heard{"Target.exit", "Other.enter"}));
    // The up goes to the object that was pressed, even though the pointer is over "Other". Neither
    // of them gets a click, since press and release objects differ.
    EXPECT_EQ(Frame(Up(1040, 360)), Heard{"Target.up"});
}

TEST_F(EventSystemTest, DropGoesToTheObjectUnderTheReleasedDrag) {
    target->AddComponent<PointerEvents>();
    engine::SceneObject* bin = MakeImage("Bin", canvas->Owner(), {100, 100}, {400, 0})->Owner();
    bin->AddComponent<PointerEvents>();
    Frame(Down(640, 360));
    // Hover is brought up to date before the drag: exit and enter come first, then beginDrag and
    // drag on the pressed object.
    EXPECT_EQ(Frame(Move(1040, 360)), (Heard{"Target.exit", "Bin.enter", "Target.beginDrag", "Target.drag"}));
    // One release, two receivers: up and endDrag go to the dragged object, drop to the object
    // under the pointer, and the drop comes before the end.
    EXPECT_EQ(Frame(Up(1040, 360)), (Heard{"Target.up", "Bin.drop", "Target.endDrag"}));
}

// Handles down and up but no drag, so a drag that starts on it climbs to an ancestor.
class PressRelease : public uitest::RecorderBase {
public:
    void OnPointerDown(PointerEventData&) override { Hear("down"); }
    void OnPointerUp(PointerEventData&) override { Hear("up"); }
};

TEST_F(EventSystemTest, PressReceiverLetsGoWhenAnAncestorTakesTheDrag) {
    // A pressable item inside a dragged list: the item lets go when the list takes the drag.
    target->AddComponent<DragRelay>();
    engine::SceneObject* item = MakeImage("Item", target, {100, 100})->Owner();
    item->AddComponent<PressRelease>();
    EXPECT_EQ(Frame(Down(640, 360)), Heard{"Item.down"});
    // x = 680 is still inside the item (590..690), so its up is caused by the target taking the
    // drag, not by the pointer leaving.
    EXPECT_EQ(Frame(Move(680, 360)), (Heard{"Item.up", "Target.drag"}));
    EXPECT_EQ(Frame(Move(690, 360)), Heard{"Target.drag"});
    // The item had its up when the drag began and must not hear a second one at the release.
    EXPECT_EQ(Frame(Up(690, 360)), Heard{});
}

TEST_F(EventSystemTest, DragBubblesAndCancelsTheClick) {
    target->AddComponent<DragRelay>();
    engine::SceneObject* plain = MakeImage("Plain", target, {100, 100})->Owner();
    plain->AddComponent<ClickOnly>();
    // The child handles clicks only, so the press climbs to the target while the child stays the
    // candidate for the click.
    EXPECT_EQ(Frame(Down(640, 360)), Heard{"Target.down"});
    EXPECT_EQ(Frame(Move(680, 360)), Heard{"Target.drag"});
    // Here the press receiver and the drag receiver are the same object, so it keeps its press
    // during the drag and hears the up at the release. The child's click is cancelled.
    EXPECT_EQ(Frame(Up(680, 360)), Heard{"Target.up"});
    // Without a drag the same press clicks the child.
    EXPECT_EQ(Frame(Down(640, 360), Up(640, 360)), (Heard{"Target.down", "Target.up", "Plain.click"}));
}

TEST_F(EventSystemTest, QuickSecondClickCountsTwo) {
    auto* clicks = target->AddComponent<ClickOnly>();
    Frame(Down(640, 360), Up(640, 360));
    EXPECT_EQ(clicks->clickCount, 1);
    Frame(Down(640, 360), Up(640, 360));
    // The count belongs to a run of quick clicks on the object. After Step(60) the next click
    // comes too late to join the run and starts again at 1.
    EXPECT_EQ(clicks->clickCount, 2);
    Step(60);
    Frame(Down(640, 360), Up(640, 360));
    EXPECT_EQ(clicks->clickCount, 1);
}

TEST_F(EventSystemTest, ScrollGoesToTheScrollReceiverUnderTheMouse) {
    auto* rec = target->AddComponent<PointerEvents>();
    // A scroll event carries a position, so it also moves the mouse: the enter is heard before the
    // scroll.
    EXPECT_EQ(Frame(engine::InputEvent::Scroll({640, 360}, {0, -2})), (Heard{"Target.enter", "Target.scroll"}));
    // The recorder copied the value inside the handler; the pointer data itself is back at zero
    // once the event is over, as checked below.
    EXPECT_EQ(rec->lastScroll, Vector2(0, -2));
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, -2));
    EXPECT_EQ(rec->last->scrollDelta, Vector2(0, 0));  // only during the event
}

TEST_F(EventSystemTest, SelectionFollowsPressesAndHearsMovesAndUpdates) {
    auto* sel = target->AddComponent<SelectionEvents>();
    // The press selects its object, and from then on the selected object gets one update in every
    // frame, this one included.
    EXPECT_EQ(Frame(Down(640, 360)), (Heard{"Target.select", "Target.updateSelected"}));
    EXPECT_EQ(EventSystem::SelectedObject(), target);
    EXPECT_EQ(Frame(Up(640, 360)), Heard{"Target.updateSelected"});
    // The arrow key goes to the selected object wherever the pointer is, and before that frame's
    // update.
    EXPECT_EQ(Frame(engine::InputEvent::KeyDown(engine::KeyCode::LeftArrow)),
              (Heard{"Target.move", "Target.updateSelected"}));
    EXPECT_EQ(sel->lastMove, engine::MoveDirection::Left);
    // A press on empty space clears the selection first, so this frame has no update.
    EXPECT_EQ(Frame(Down(10, 10)), Heard{"Target.deselect"});
    EXPECT_EQ(EventSystem::SelectedObject(), nullptr);
    EventSystem::SetSelectedObject(target);
    // Selecting from code notifies at once; no frame runs between the call and this check.
    EXPECT_EQ(TakeHeard(), Heard{"Target.select"});
}

TEST_F(EventSystemTest, DragThresholdFromSettingsAndOverride) {
    EXPECT_EQ(EventSystem::DragThreshold(), EventSystem::kDefaultDragThreshold);
    engine::testing::TempFolder folder;
    // The services read the threshold from these settings, and their data path points into the
    // temporary folder.
    engine::DeviceSettings settings;
    settings.Set("paths.data", folder.Path());
    settings.Set("input.dragThreshold", "0");
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
    EXPECT_EQ(EventSystem::DragThreshold(), 0);

    target->AddComponent<PointerEvents>();
    Frame(Down(640, 360));
    // With a threshold of 0 a single pixel of movement starts the drag.
    EXPECT_EQ(Frame(Move(641, 360)), (Heard{"Target.beginDrag", "Target.drag"}));
    Frame(Up(641, 360));
    EventSystem::SetDragThreshold(50);
    EXPECT_EQ(EventSystem::DragThreshold(), 50);
    EventSystem::ResetDragThreshold();
    // The reset drops the override of 50 and falls back to the installed setting, not to the
    // built-in default.
    EXPECT_EQ(EventSystem::DragThreshold(), 0);
    // Removes the services before the temporary folder goes out of scope, and keeps the 0
    // threshold out of later tests.
    engine::DeviceServices::Install(nullptr);
}

// Logs bare words without the object's name, as the test has one collider only.
class ColliderWatcher : public engine::ScriptComponent, public engine::MouseEventReceiver {
public:
    void OnMouseEnter() override { uitest::Heard().push_back("enter"); }
    void OnMouseExit() override { uitest::Heard().push_back("exit"); }
    void OnMouseDown() override { uitest::Heard().push_back("down"); }
    void OnMouseUp() override { uitest::Heard().push_back("up"); }
    void OnMouseUpAsButton() override { uitest::Heard().push_back("upAsButton"); }
};

TEST_F(EventSystemTest, PointerReachesCollidersThroughTheMainCamera) {
    engine::Object::DestroyImmediate(canvas->Owner());  // no UI in the way of the world
    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag(engine::Camera::kMainCameraTag);
    // Ten units back on z from the box at the origin, which puts the box at the screen centre,
    // under pixel (640, 360).
    cam->GetTransform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    engine::SceneObject* box = engine::SceneObject::Create("Box");
    box->AddComponent<engine::BoxCollider>();
    box->AddComponent<ColliderWatcher>();
    // Step leaves the log alone, so anything heard in this frame would show up in the next check.
    Step();
    EXPECT_EQ(Frame(Move(640, 360)), Heard{"enter"});
    EXPECT_EQ(Frame(Down(640, 360)), Heard{"down"});
    // For colliders the click-like call comes before the up, the reverse of the UI order of up,
    // then click.
    EXPECT_EQ(Frame(Up(640, 360)), (Heard{"upAsButton", "up"}));
    EXPECT_EQ(Frame(Move(5, 5)), Heard{"exit"});
}

}  // namespace
