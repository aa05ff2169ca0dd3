// The touch-surface relay fed by the UI event system: pointer sequences arrive at its
// subscribers as press, drags and release, each with the event system's record.

#include "presentation/drag/SceneDrag.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::PointerEventData;
using engine::Vector2;
using ZanGame::SceneDrag;

// What a steering and aiming listener saw: "down 0", "drag 0 (60,0)", "up 0", ...
struct Listener {
    std::vector<std::string> seen;
    int fingers = 0;
    // The highest number of fingers down at once. The running count is back at zero after a full
    // sequence, so only this peak tells overlapping presses from successive ones.
    int maxFingers = 0;
    void Down(PointerEventData& e) {
        seen.push_back("down " + std::to_string(e.pointerId));
        maxFingers = std::max(maxFingers, ++fingers);
    }
    void Drag(PointerEventData& e) {
        // The casts cut off fractions, so the expected strings work for moves by whole pixels.
        seen.push_back("drag " + std::to_string(e.pointerId) + " (" + std::to_string(int(e.delta.x)) + "," +
                       std::to_string(int(e.delta.y)) + ")");
    }
    void Up(PointerEventData& e) {
        seen.push_back("up " + std::to_string(e.pointerId));
        --fingers;
    }
};

class SceneDragTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Canvas* canvas = MakeOverlay();
        // The image is as large as the screen, so every pointer position in the cases lands on it.
        // Its colour is fully transparent, which does not keep it from receiving the pointer.
        engine::Image* surface = MakeImage("sceneDown", canvas->Owner(), {float(kWidth), float(kHeight)});
        surface->SetColor(engine::Color(0, 0, 0, 0));
        drag = surface->Owner()->AddComponent<SceneDrag>();
        // The delegates hold the address of the listener member. It must stay in place for as long
        // as the relay can call it.
        drag->pointerDown.Add({&listener, &Listener::Down});
        drag->pointerDrag.Add({&listener, &Listener::Drag});
        drag->pointerUp.Add({&listener, &Listener::Up});
        Step();
    }
    SceneDrag* drag = nullptr;
    Listener listener;
};

TEST_F(SceneDragTest, PointerSequencesReachTheSubscribersStepByStep) {
    using engine::Input;
    struct Case {
        const char* name;
        std::vector<std::function<void()>> frames;  // the input queued before each frame
        std::vector<std::string> seen;
        int maxFingers;
    };
    // Each drag reports the move since the previous position, not since the press: 640 to 700
    // gives (60,0), then 360 to 320 gives (0,-40). A pointer queued without a finger number
    // arrives with id -1. With two fingers down, only the one that moved sends a drag.
    const std::vector<Case> cases = {
        {"press, three moves, release",
         {[] { Input::QueuePointerDown({640, 360}); }, [] { Input::QueuePointerMove({700, 360}); },
          [] { Input::QueuePointerMove({700, 320}); }, [] { Input::QueuePointerMove({680, 330}); },
          [] { Input::QueuePointerUp({680, 330}); }},
         {"down -1", "drag -1 (60,0)", "drag -1 (0,-40)", "drag -1 (-20,10)", "up -1"},
         1},
        {"two fingers",
         {[] { Input::QueuePointerDown({300, 300}, 0); }, [] { Input::QueuePointerDown({900, 300}, 1); },
          [] { Input::QueuePointerMove({950, 300}, 1); }, [] { Input::QueuePointerUp({300, 300}, 0); },
          [] { Input::QueuePointerUp({950, 300}, 1); }},
         {"down 0", "down 1", "drag 1 (50,0)", "up 0", "up 1"},
         2},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        // Assigning in place clears the record but keeps the address, so the subscriptions made in
        // SetUp still reach it.
        listener = Listener{};
        for (const auto& queue : cases[c].frames) {
            queue();
            // One step for each queued input keeps the events in separate frames and their order
            // fixed.
            Step();
        }
        EXPECT_EQ(listener.seen, cases[c].seen) << cases[c].name;
        EXPECT_EQ(listener.maxFingers, cases[c].maxFingers) << cases[c].name;
        EXPECT_EQ(listener.fingers, 0) << cases[c].name;
    }
}

TEST_F(SceneDragTest, HandlersAddedTwiceRunTwiceAndRemovalTakesTheLastOne) {
    int calls = 0;
    // Kept in a variable because Remove has to be given a delegate equal to the one added. The
    // separate lambda tried further down matches nothing, and Remove returns false.
    auto counter = engine::Delegate<void(PointerEventData&)>([&](PointerEventData&) { ++calls; });
    drag->pointerDrag.Add(counter);
    drag->pointerDrag.Add(counter);
    PointerEventData record;
    record.delta = Vector2(3, 4);
    drag->OnDrag(record);  // a call by hand reaches the subscribers like a delivery
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], "drag -1 (3,4)");

    EXPECT_FALSE(drag->pointerDrag.Remove(engine::Delegate<void(PointerEventData&)>([](PointerEventData&) {})));
    // Takes out one of the two entries, so the next drag raises calls from 2 to 3. After the
    // second removal it stays at 3.
    EXPECT_TRUE(drag->pointerDrag.Remove(counter));
    drag->OnDrag(record);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(drag->pointerDrag.Remove(counter));
    drag->OnDrag(record);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(listener.seen.size(), 3u) << "the listener stays subscribed";
}

// The event system asks a component which events it handles. The relay takes drags without taking
// their begin or end, so subscribers must use press and release to mark a sequence.
TEST_F(SceneDragTest, TheRelayAnswersNoBeginOrEndDrag) {
    EXPECT_TRUE(engine::EventSystem::Handles(*drag, engine::UiEventKind::Drag));
    EXPECT_TRUE(engine::EventSystem::Handles(*drag, engine::UiEventKind::PointerDown));
    EXPECT_TRUE(engine::EventSystem::Handles(*drag, engine::UiEventKind::PointerUp));
    EXPECT_FALSE(engine::EventSystem::Handles(*drag, engine::UiEventKind::BeginDrag));
    EXPECT_FALSE(engine::EventSystem::Handles(*drag, engine::UiEventKind::EndDrag));
}

}  // namespace
