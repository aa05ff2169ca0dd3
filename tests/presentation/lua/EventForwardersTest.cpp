// The event forwarders: engine and UI callbacks reach Lua subscribers with their records,
// subscriptions add and remove as the scripts expect, and destroyed forwarders hold and
// raise nothing.

#include <memory>
#include <string>

#include "LuaTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Time.h"
#include "presentation/drag/SceneDrag.h"
#include "presentation/lua/ContactForwarders.h"
#include "presentation/lua/EngineForwarders.h"
#include "presentation/lua/PointerForwarders.h"

namespace {

using engine::PointerEventData;

// Shared fixture for the forwarder tests. Each test puts forwarders on an object, subscribes
// closures from the Lua function hear and then compares the text they gathered, so one string
// checks the order, the number and the arguments of the calls together.
class EventForwardersTest : public luatest::LuaComponentTest {
protected:
    void SetUp() override {
        LuaComponentTest::SetUp();
        // Reading arg.position sits inside pcall because indexing nil, a number or a boolean
        // raises in Lua. A record with a position is written as its pointer id and point, other
        // userdata as the leading letters of its tostring, and remaining values with tostring; nil
        // adds nothing. An AnimatorIK call with 2 thus becomes "AnimatorIK 2", and a Quit call
        // without argument stays "Quit".
        Lua(R"lua(
            heard = {}
            function hear(name) return function(arg)
                local text = name
                local isPointer, position = pcall(function() return arg.position end)
                if isPointer and position ~= nil then
                    text = text .. string.format(" %d (%d,%d)", arg.pointerId, position.x, position.y)
                elseif type(arg) == "userdata" then
                    text = text .. " " .. string.match(tostring(arg), "^%a+")
                elseif arg ~= nil then
                    text = text .. " " .. tostring(arg)
                end
                heard[#heard + 1] = text
            end end
            function taken() local t = table.concat(heard, ", "); heard = {}; return t end)lua");
    }
    // Reading also empties the list, so each expectation covers only what was raised since the
    // previous call.
    std::string Heard() { return LuaString("return taken()"); }
};

// Sends queued input through the UI to two handlers on the same image. A press without a pointer
// id reaches Lua as pointer -1, and the explicit id 0 is tracked as a separate pointer with its
// own enter and exit.
TEST_F(EventForwardersTest, UiDeliveriesReachLuaWithTheirRecords) {
    engine::Canvas* canvas = MakeOverlay();
    engine::Image* button = MakeImage("Button", canvas->Owner(), {200, 100});
    SetGlobal("pointer", button->Owner()->AddComponent<ZanGame::PointerHandler>());
    SetGlobal("drops", button->Owner()->AddComponent<ZanGame::DragDropHandler>());
    Lua(R"(
        for _, name in ipairs({ "PointerDown", "PointerUp", "PointerClick", "PointerEnter", "PointerExit" }) do
            pointer[name]:Add(hear(name))
        end
        for _, name in ipairs({ "BeginDrag", "Drag", "EndDrag", "Drop" }) do drops[name]:Add(hear(name)) end)");
    // Queued input is delivered by the next frame, so a Step follows each entry; press and release
    // then fall into separate frames.
    engine::Input::QueuePointerDown({640, 360});
    Step();
    engine::Input::QueuePointerUp({640, 360});
    Step();
    EXPECT_EQ(Heard(), "PointerEnter -1 (640,360), PointerDown -1 (640,360), PointerUp -1 (640,360), "
                       "PointerClick -1 (640,360)");
    // A press, a move of 80 units and a release, all by pointer 0. The move starts a drag, and
    // because of that the release gives no PointerClick, although it ends over the same button.
    engine::Input::QueuePointerDown({600, 360}, 0);
    Step();
    engine::Input::QueuePointerMove({680, 360}, 0);
    Step();
    engine::Input::QueuePointerUp({680, 360}, 0);
    Step();
    // The order matters to scripts: PointerUp comes before Drop, and Drop before EndDrag.
    // BeginDrag already carries the moved position 680, not the 600 of the press. Pointer 0 also
    // leaves on release, whereas pointer -1 stayed over the button after its click.
    EXPECT_EQ(Heard(), "PointerEnter 0 (600,360), PointerDown 0 (600,360), BeginDrag 0 (680,360), "
                       "Drag 0 (680,360), PointerUp 0 (680,360), Drop 0 (680,360), EndDrag 0 (680,360), "
                       "PointerExit 0 (680,360)");
}

// Scripts can build a record themselves and raise events through the forwarder's own On methods,
// without any UI delivery.
TEST_F(EventForwardersTest, ScriptsRaiseAnswersAndSubscriptionsCountOccurrences) {
    engine::SceneObject* o = engine::SceneObject::Create("Target");
    SetGlobal("pointer", o->AddComponent<ZanGame::PointerHandler>());
    SetGlobal("drag", o->AddComponent<ZanGame::SceneDrag>());
    Lua(R"(
        local twice = hear("twice")
        pointer.PointerClick:Add(twice)
        pointer.PointerClick:Add(twice)
        drag.pointerDrag:Add(hear("drag"))
        local record = PointerEventData.new()
        record.pointerId = 3
        record.position = Vector2.new(10, 20)
        pointer:OnPointerClick(record)
        pointer.PointerClick:Remove(twice)
        pointer.PointerClick:Remove(hear("never added"))
        pointer:OnPointerClick(record)
        pointer.PointerDown:Add(twice)   -- without subscribers an occurrence is dropped
        pointer.PointerDown:Remove(twice)
        pointer:OnPointerDown(record)
        drag:OnDrag(record))");
    // The first click finds the function subscribed twice and gives two entries. Remove takes away
    // one occurrence and ignores a function that was never added, so the second click gives one,
    // three in all. The PointerDown subscription is gone before its event is raised and adds
    // nothing.
    EXPECT_EQ(Heard(), "twice 3 (10,20), twice 3 (10,20), twice 3 (10,20), drag 3 (10,20)");
}

// Raises engine callbacks directly on the components, one table row each, and checks which Lua
// event answers and what argument it receives.
TEST_F(EventForwardersTest, EngineCallbacksReachLua) {
    engine::SceneObject* o = engine::SceneObject::Create("Target");
    // The event text is pasted into a Lua chunk and must match the name scripts use letter for
    // letter, as in ParticleSystemStoped. The raise functions capture local pointers by reference,
    // which holds because the table is used up within this test.
    struct Case {
        const char* global;
        const char* event;
        std::function<void()> raise;
        const char* expected;
    };
    auto* animator = o->AddComponent<ZanGame::AnimatorHandler>();
    auto* particles = o->AddComponent<ZanGame::ParticleSystemHandler>();
    auto* application = o->AddComponent<ZanGame::ApplicationHandler>();
    auto* mouse = o->AddComponent<ZanGame::MouseHandler>();
    auto* collision = o->AddComponent<ZanGame::CollisionHandler>();
    auto* gui = o->AddComponent<ZanGame::IMGUIHandler>();
    SetGlobal("animator", animator);
    SetGlobal("particles", particles);
    SetGlobal("application", application);
    SetGlobal("mouse", mouse);
    SetGlobal("collision", collision);
    SetGlobal("gui", gui);
    const Case cases[] = {
        {"animator", "AnimatorIK", [&] { animator->OnAnimatorIK(2); }, "AnimatorIK 2"},
        {"animator", "AnimatorMove", [&] { animator->OnAnimatorMove(); }, "AnimatorMove"},
        {"particles", "ParticleSystemStoped", [&] { particles->OnParticleSystemStopped(); }, "ParticleSystemStoped"},
        {"application", "Pause", [&] { application->OnApplicationPause(true); }, "Pause true"},
        {"application", "Focus", [&] { application->OnApplicationFocus(false); }, "Focus false"},
        {"application", "Quit", [&] { application->OnApplicationQuit(); }, "Quit"},
        {"mouse", "MouseUpAsButton", [&] { mouse->OnMouseUpAsButton(); }, "MouseUpAsButton"},
        {"collision", "CollisionEnter",
         [&] {
             engine::Collision c;
             c.relativeVelocity = engine::Vector3(0, 0, 5);
             collision->OnCollisionEnter(c);
         },
         "CollisionEnter Collision"},
        {"gui", "DrawGUI", [] { engine::Engine::Current().Frame(); }, "DrawGUI"},
    };
    for (const Case& c : cases) {
        // For the first row this builds the chunk animator.AnimatorIK:Add(hear('AnimatorIK')).
        Lua(std::string(c.global) + "." + c.event + ":Add(hear('" + c.event + "'))");
        c.raise();
        const std::string heard = Heard();
        // Only the beginning is compared, so a row still passes when its event is heard more than
        // once, which matters for DrawGUI, where a whole engine frame is run instead of a single
        // callback.
        EXPECT_EQ(heard.substr(0, std::string(c.expected).size()), c.expected) << c.event;
    }
    // Beyond the type name, the fields of the record must be readable in Lua. The z component is a
    // float there, hence "5.0" and not "5".
    Lua("collision.CollisionStay:Add(function(c) heard[#heard + 1] = 'z ' .. c.relativeVelocity.z end)");
    engine::Collision c;
    c.relativeVelocity = engine::Vector3(0, 0, 5);
    collision->OnCollisionStay(c);
    EXPECT_EQ(Heard(), "z 5.0");
}

TEST_F(EventForwardersTest, UpdatesFollowTheFramesAndThePhysicsSteps) {
    engine::SceneObject* o = engine::SceneObject::Create("Target");
    SetGlobal("updates", o->AddComponent<ZanGame::UpdateHandler>());
    // The keys of counts double as the event names. Each closure keeps its own name, so the
    // unspecified order of pairs makes no difference to the result.
    Lua(R"(
        counts = { OnStart = 0, OnUpdate = 0, OnFixedUpdate = 0, OnLateUpdate = 0 }
        for name in pairs(counts) do updates[name]:Add(function() counts[name] = counts[name] + 1 end) end
        function count(name) return counts[name] end)");
    Step(6);  // 0.1 s at 1/60 s per frame: five steps of 0.02 s
    EXPECT_EQ(Lua("return count('OnStart')").AsInteger(), 1);
    EXPECT_EQ(Lua("return count('OnUpdate')").AsInteger(), 6);
    EXPECT_EQ(Lua("return count('OnLateUpdate')").AsInteger(), 6);
    EXPECT_EQ(Lua("return count('OnFixedUpdate')").AsInteger(), 5);
    // Frames go on at time scale 0, so OnUpdate climbs from 6 to 12 while OnFixedUpdate stays at
    // 5.
    engine::Time::SetTimeScale(0.0f);
    Step(6);
    EXPECT_EQ(Lua("return count('OnUpdate')").AsInteger(), 12);
    EXPECT_EQ(Lua("return count('OnFixedUpdate')").AsInteger(), 5) << "no physics step at time scale 0";
}

TEST_F(EventForwardersTest, DestroyedForwardersHoldAndRaiseNothing) {
    engine::Canvas* canvas = MakeOverlay();
    // The image spans the whole screen, so the press after the destruction falls where it used to
    // be, and a forwarder still listening would be heard as "down".
    engine::Image* area = MakeImage("Area", canvas->Owner(), {float(kWidth), float(kHeight)});
    auto* pointer = area->Owner()->AddComponent<ZanGame::PointerHandler>();
    auto* destroyed = area->Owner()->AddComponent<DestroyHandler>();
    auto* enable = area->Owner()->AddComponent<ZanGame::EnableHandler>();
    SetGlobal("pointer", pointer);
    SetGlobal("destroyed", destroyed);
    SetGlobal("enable", enable);
    // The local is declared before the function is assigned so that the closure can refer to
    // itself when it subscribes again.
    Lua(R"(
        pointer.PointerDown:Add(hear("down"))
        enable.Disabled:Add(hear("disabled"))
        local again
        again = function()
            heard[#heard + 1] = "destroyed"
            destroyed.Destroyed:Add(again)   -- subscribing again during the call changes nothing
        end
        destroyed.Destroyed:Add(again))");
    // Destroy only marks the object; the frame in Step carries it out. Disabled is raised before
    // Destroyed, and the repeated subscription leads to no second call.
    engine::Object::Destroy(area->Owner());
    Step();
    EXPECT_EQ(Heard(), "disabled, destroyed");
    engine::Input::QueuePointerDown({640, 360});
    Step();
    EXPECT_EQ(Heard(), "");
}

TEST_F(EventForwardersTest, SingleCallbacksAndSmallExtras) {
    engine::SceneObject* o = engine::SceneObject::Create("Target");
    // UIDragEventHandler keeps only the last callback of each kind.
    auto* drag = o->AddComponent<MirGame::UIDragEventHandler>();
    std::string seen;
    // The second SetBeginDrag replaces the first callback instead of adding to it, unlike the Add
    // of the Lua events, so only "second " is written.
    drag->SetBeginDrag([&](engine::BaseEventData&) { seen += "first "; });
    drag->SetBeginDrag([&](engine::BaseEventData&) { seen += "second "; });
    PointerEventData record;
    drag->OnBeginDrag(record);
    drag->OnDrag(record);  // none set: nothing
    EXPECT_EQ(seen, "second ");

    // RenderVis reads false until a camera sees the renderer.
    auto* vis = o->AddComponent<RenderVis>();
    EXPECT_FALSE(vis->IsVisible());
    vis->OnBecameVisible();
    EXPECT_TRUE(vis->IsVisible());

    // AnimationHandler: the clip events by name, and the pause of one clip state only.
    auto* anim = o->AddComponent<ZanGame::AnimationHandler>();
    std::vector<std::string> events;
    anim->AnimStart.Add([&] { events.push_back("start"); });
    anim->AnimFrameComplete.Add([&](int frame) { events.push_back("frame " + std::to_string(frame)); });
    anim->AnimComplete.Add([&] { events.push_back("complete"); });
    // The clip events arrive as messages addressed by method name, and the argument 3 of
    // OnFrameComplete is handed on as the frame number.
    o->BroadcastMessage("OnStart");
    o->BroadcastMessage("OnFrameComplete", 3);
    o->BroadcastMessage("OnComplete");
    EXPECT_EQ(events, (std::vector<std::string>{"start", "frame 3", "complete"}));

    anim->OnPauseAnim(true);  // no clip player: nothing
    auto* player = o->AddComponent<engine::Animation>();
    // The asset database takes over ownership of the clip. The player later finds the state by the
    // file name without folder and extension, so "Idle" names the state of Idle.anim.
    auto clip = [](const std::string& name) {
        return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimationClip>(
            "Assets/BundleResources/Anim/" + name + ".anim", 1.0f, 60.0f, engine::WrapMode::Loop,
            std::vector<engine::AnimationCurve>{}, std::vector<engine::AnimationEvent>{}));
    };
    player->AddClip(clip("Idle"));
    anim->OnPauseAnim(true);
    EXPECT_EQ(player->GetState("Idle")->Speed(), 1.0f) << "only the summon state pauses";
    player->AddClip(clip("Summon_card_ten"));
    // Pausing is done through the speed of the state: 0 while paused and 1 again after
    // OnPauseAnim(false). Idle keeps speed 1 although both clips sit in the same player.
    anim->OnPauseAnim(true);
    EXPECT_EQ(player->GetState("Summon_card_ten")->Speed(), 0.0f);
    EXPECT_EQ(player->GetState("Idle")->Speed(), 1.0f);
    anim->OnPauseAnim(false);
    EXPECT_EQ(player->GetState("Summon_card_ten")->Speed(), 1.0f);
}

}  // namespace
