// Mouse-over-collider events from a pointer ray per frame.

#include <optional>

#include "engine/physics/MouseEvents.h"
#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::MouseColliderEvents;
using engine::Ray;
using Log = std::vector<std::string>;

// Feeds MouseColliderEvents::Process one ray and one button state per call and compares the
// resulting callbacks, in order, with the expected ones. MouseLog turns each callback into
// "Owner.Event" in a log the fixture owns, so a single list shows both who received an event and
// the order across objects. Process builds on the hover and press left by earlier calls, so the
// calls within a test form one sequence.
class MouseLog : public engine::ScriptComponent, public engine::MouseEventReceiver {
public:
    explicit MouseLog(Log* log) : log_(log) {}
    void OnMouseEnter() override { Add("Enter"); }
    void OnMouseOver() override { Add("Over"); }
    void OnMouseExit() override { Add("Exit"); }
    void OnMouseDown() override { Add("Down"); }
    void OnMouseDrag() override { Add("Drag"); }
    void OnMouseUp() override { Add("Up"); }
    void OnMouseUpAsButton() override { Add("UpAsButton"); }

private:
    void Add(const std::string& what) { log_->push_back(Owner()->Name() + "." + what); }
    Log* log_;
};

class MouseEventsTest : public PhysicsTest {
protected:
    Log log;
    // Swapping with an empty list also clears the shared log, so the next check sees just the
    // events recorded after this one.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
    static std::optional<Ray> At(float x) { return Ray({x, 0, -10}, {0, 0, 1}); }
};

TEST_F(MouseEventsTest, EnterOverExitDownDragUpFollowThePointer) {
    StaticBox("Button", {0, 0, 0}, {1, 1, 1})->AddComponent<MouseLog>(&log);
    StaticBox("Other", {5, 0, 0}, {1, 1, 1})->AddComponent<MouseLog>(&log);
    // Rows depend on the ones before them. The press at x = 0 keeps Button as the target of Drag
    // and Up after the pointer reaches x = 5, while Enter and Over already go to Other.
    const struct {
        std::optional<Ray> ray;
        bool held;
        Log expected;
    } frames[] = {
        {At(-5), false, {}},
        {At(0), false, {"Button.Enter", "Button.Over"}},
        {At(0), false, {"Button.Over"}},
        {At(0), true, {"Button.Down", "Button.Over"}},
        {At(0), true, {"Button.Drag", "Button.Over"}},
        {At(5), true, {"Button.Drag", "Button.Exit", "Other.Enter", "Other.Over"}},
        {At(5), false, {"Button.Up", "Other.Over"}},  // released elsewhere: no click
        {At(5), true, {"Other.Down", "Other.Over"}},
        {At(5), false, {"Other.UpAsButton", "Other.Up", "Other.Over"}},
        {std::nullopt, false, {"Other.Exit"}},
        {std::nullopt, true, {}},
    };
    int i = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(i++);
        MouseColliderEvents::Process(f.ray, f.held);
        EXPECT_EQ(Take(), f.expected);
    }
}

// Part carries a MouseLog too, so an event delivered to the hit collider's own object would show
// up as "Part.Enter" and fail the comparison.
TEST_F(MouseEventsTest, TheBodysObjectReceivesForItsChildColliders) {
    engine::SceneObject* monster = Object("Monster");
    monster->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    engine::SceneObject* part = StaticBox("Part", {0, 0, 0}, {1, 1, 1}, monster);
    part->AddComponent<MouseLog>(&log);
    auto* receiver = monster->AddComponent<MouseLog>(&log);
    MouseColliderEvents::Process(At(0), false);
    EXPECT_EQ(Take(), (Log{"Monster.Enter", "Monster.Over"}));
    EXPECT_EQ(MouseColliderEvents::Hovered(), monster);
    receiver->SetEnabled(false);
    MouseColliderEvents::Process(At(0), false);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace physicstest
