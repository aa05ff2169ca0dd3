// Contacts and triggers: begin, stay and end per collider pair, partners that leave,
// the kinds of bodies that report, the collision matrix, receivers and ordering.

#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::Rigidbody;
using engine::SceneObject;
using Log = std::vector<std::string>;

// The receivers made by Listen write into one shared log, so the order of its entries is the order
// of delivery across objects. That is what lets the tests compare whole sequences and not just
// counts.
class ContactTest : public PhysicsTest {
protected:
    Log log;

    // The label becomes the prefix of the entries: "crate" gives "crate.CollisionEnter(Ground)".
    // Two receivers on one object need different labels to be told apart, and the order of the
    // Listen calls matters, because receivers on the same object hear an event in creation order.
    ContactLog* Listen(SceneObject* o, const std::string& label) { return o->AddComponent<ContactLog>(&log, label); }

    // The entries since the last call.
    Log Take() {
        Log out;
        // Swapping empties the log in place. The receivers hold its address, so they go on writing
        // to the same vector after a Take.
        out.swap(log);
        return out;
    }
};

TEST_F(ContactTest, ASolidContactBeginsStaysEveryStepAndEnds) {
    SceneObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground->SetTag("Map");
    // The ground's top is at -0.5 + 0.5 = 0 and the crate's underside at 0.6 - 0.5 = 0.1, so the
    // crate has to fall a little first. That gives the landing a downward relative velocity to
    // check.
    Rigidbody* crate = BodyBox("Crate", {0, 0.6f, 0});
    ContactLog* crateLog = Listen(crate->Owner(), "crate");
    Listen(ground, "ground");

    int steps = 0;
    // The limit of 50 steps ends the loop when no contact ever begins; the comparison after it
    // then fails on an empty log instead of the test hanging.
    while (Count(log, "CollisionEnter") == 0 && steps < 50) {
        Step();
        ++steps;
    }
    // The ground's collider was created first: its side comes first.
    ASSERT_EQ(Take(), (Log{"ground.CollisionEnter(Crate)", "crate.CollisionEnter(Ground)"}));
    // This reference into the receiver's list is read only before the next Step, which records
    // more collisions. Later checks call back() again for that reason.
    const engine::Collision& landing = crateLog->collisions.back();
    EXPECT_EQ(landing.other.tag, "Map");
    EXPECT_EQ(landing.other.object.Get(), ground);
    // The partner is the static ground, which has no Rigidbody, so null is the right answer here
    // and not an error.
    EXPECT_EQ(landing.GetRigidbody(), nullptr);
    ASSERT_GE(landing.ContactCount(), 1);
    EXPECT_GT(landing.GetContact(0).normal.y, 0.99f);  // from the ground toward the crate
    EXPECT_NEAR(landing.GetContact(0).point.y, 0.0f, 0.02f);
    EXPECT_EQ(landing.GetContact(0).thisCollider.Get(), crate->GetComponent<engine::BoxCollider>());
    EXPECT_LT(landing.relativeVelocity.y, 0.0f);  // it was falling onto the ground
    EXPECT_GT(landing.impulse.y, 0.0f);           // and got pushed up

    Step(30);  // resting: a stay every step for both sides, never a second begin
    EXPECT_EQ(Count(log, "crate.CollisionStay(Ground)"), 30);
    EXPECT_EQ(Count(log, "ground.CollisionStay(Crate)"), 30);
    EXPECT_EQ(Count(log, "Enter"), 0);
    EXPECT_GE(crateLog->collisions.back().ContactCount(), 1);
    Take();

    // Moving the crate to y = 5 leaves a gap of 4.5 above the ground, so the pair has to end in
    // the very next step.
    crate->GetTransform()->SetPosition({0, 5, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"ground.CollisionExit(Crate)", "crate.CollisionExit(Ground)"}));
    // An exit carries no contact points, so a handler that reads GetContact(0) has to check
    // ContactCount() first.
    EXPECT_EQ(crateLog->collisions.back().ContactCount(), 0);
    Step(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ContactTest, ATriggerBeginsStaysAndEnds) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 5}, {2, 2, 2});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Rigidbody* mover = BodyBox("Mover", {0, 0, 0}, {1, 1, 1}, /*kinematic=*/true);
    Listen(mover->Owner(), "mover");
    Listen(zone, "zone");
    for (int i = 0; i < 20; ++i) {
        // The offset of 0.25 keeps the positions clear of the exact touching distances 3.5 and
        // 6.5. The mover goes from 3.25 (outside) to 3.75 (inside), and later from 6.25 (inside)
        // to 6.75 (outside), so rounding cannot change the counts.
        mover->GetTransform()->SetPosition({0, 0, i * 0.5f + 0.25f});
        Step();
    }
    const Log got = Take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "zone.TriggerEnter(Mover)");
    EXPECT_EQ(got[1], "mover.TriggerEnter(Zone)");
    EXPECT_EQ(Count(got, "TriggerEnter"), 2);
    EXPECT_EQ(Count(got, "TriggerExit"), 2);
    EXPECT_EQ(Count(got, "Collision"), 0);
    // They overlap while 3.5 < z < 6.5: six positions, one begin and five stays.
    EXPECT_EQ(Count(got, "mover.TriggerStay"), 5);
    // The zone's collider was created first, so its side also comes first at the end of the pair.
    // Being second to last, this entry also shows that no stay follows the exit.
    EXPECT_EQ(got[got.size() - 2], "zone.TriggerExit(Mover)");
}

// Ways in which a trigger zone can stop being a partner while the other body stays where it is.
// Each one has a case in the switch of the test below, and a new value needs an entry in the case
// table too.
enum class Leave { Destroy, DestroyImmediate, Deactivate, Disable, FlipToSolid, LayerOff };

// Each case sets up an overlap, lets it run for a begin and a stay, makes the zone leave, and then
// expects a single exit in the following step. The exit must still describe the zone as it was
// during the contact, even when the object no longer exists.
TEST_F(ContactTest, APartnerThatLeavesEndsThePairAtTheNextStepWithItsSnapshot) {
    const std::pair<Leave, const char*> cases[] = {
        {Leave::Destroy, "destroy"},       {Leave::DestroyImmediate, "destroy at once"},
        {Leave::Deactivate, "deactivate"}, {Leave::Disable, "disable"},
        {Leave::FlipToSolid, "flip"},      {Leave::LayerOff, "layer off"},
    };
    for (const auto& [leave, name] : cases) {
        SCOPED_TRACE(name);
        ResetAll();
        // The log belongs to the fixture and not to the world that is being rebuilt, so it is
        // cleared separately.
        log.clear();
        SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
        zone->SetTag("Obstacles");
        auto* box = zone->GetComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        // Without gravity the bike stays in the middle of the zone, so nothing but the chosen way
        // of leaving can end the overlap.
        Rigidbody* bike = BodyBox("Bike", {0, 0, 0}, {1, 1, 1}, false, /*gravity=*/false);
        ContactLog* bikeLog = Listen(bike->Owner(), "bike");
        Step(2);
        // The step in which a pair begins reports no stay: two steps give one begin and one stay.
        ASSERT_EQ(Take(), (Log{"bike.TriggerEnter(Zone)", "bike.TriggerStay(Zone)"}));

        // A partner that no longer exists is logged with the prefix "gone:", while its name still
        // comes through. The two destroy cases change the expected text accordingly.
        std::string exitOther = "Zone";
        switch (leave) {
            case Leave::Destroy:
                // Destroy is deferred, unlike DestroyImmediate: the zone takes part in one more
                // step, which yields a stay. This case therefore needs an extra Step before the
                // exit can be expected.
                engine::Object::Destroy(zone);
                Step();  // still there during this frame's step
                ASSERT_EQ(Take(), (Log{"bike.TriggerStay(Zone)"}));
                exitOther = "gone:Zone";
                break;
            case Leave::DestroyImmediate:
                engine::Object::DestroyImmediate(zone);
                exitOther = "gone:Zone";
                break;
            case Leave::Deactivate: zone->SetActive(false); break;
            case Leave::Disable: box->SetEnabled(false); break;
            case Leave::FlipToSolid: box->SetIsTrigger(false); break;
            case Leave::LayerOff:
                // The bike is on layer 0, so moving the zone to layer 5 and switching off the pair
                // 0 and 5 separates them although the boxes still overlap.
                zone->SetLayer(5);
                engine::PhysicsSettings::SetLayersCollide(0, 5, false);
                break;
        }
        // Null here means that the exit callback has not run in this case. The static copy below
        // keeps its value from one case to the next, so the pointer is what shows that the data is
        // new.
        const engine::ColliderSnapshot* snapshot = nullptr;
        bikeLog->on["TriggerExit"] = [&snapshot](ContactLog&) {
            static engine::ColliderSnapshot copy;
            // The snapshot is copied while the callback runs, and the static storage keeps the
            // copy readable after Step has returned.
            copy = *engine::Physics::TriggerOther();
            snapshot = &copy;
        };
        Step();
        ASSERT_EQ(Take(), (Log{"bike.TriggerExit(" + exitOther + ")"}));
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->name, "Zone");
        EXPECT_EQ(snapshot->tag, "Obstacles");
        // In the layer case the zone was already on layer 5 when the exit was delivered. The
        // expected 0 shows that the snapshot holds the state from before the change.
        EXPECT_EQ(snapshot->layer, 0);
        Step();
        // A flipped collider makes the trigger pair end first and the solid pair begin one step
        // later, so the two events do not share a step. In the other cases the partner stays away
        // and nothing more is heard.
        if (leave == Leave::FlipToSolid) {
            // Still overlapping: the solid contact begins in the following step.
            EXPECT_EQ(Take(), (Log{"bike.CollisionEnter(Zone)"}));
        } else {
            EXPECT_TRUE(Take().empty());
        }
    }
}

// Begin and stay are tracked per receiver and not just per pair: a receiver that is switched on
// again during an overlap gets its own begin, while its neighbour on the same object goes on with
// stays.
TEST_F(ContactTest, APartnerComingBackAndAReceiverReEnabledGetANewBegin) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Rigidbody* bike = BodyBox("Bike", {0, 0, 0}, {1, 1, 1}, false, false);
    ContactLog* first = Listen(bike->Owner(), "a");
    Listen(bike->Owner(), "b");
    Step();
    Take();
    zone->SetActive(false);
    Step();
    EXPECT_EQ(Take(), (Log{"a.TriggerExit(Zone)", "b.TriggerExit(Zone)"}));
    zone->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"a.TriggerEnter(Zone)", "b.TriggerEnter(Zone)"}));

    // Disabling the receiver gives it no exit. It simply falls silent, so a script that counts
    // begins against exits has to allow for this.
    first->SetEnabled(false);
    Step(2);
    EXPECT_EQ(Take(), (Log{"b.TriggerStay(Zone)", "b.TriggerStay(Zone)"}));
    // The overlap itself was not interrupted, yet "a" hears a begin and "b" a stay in the same
    // step.
    first->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Log{"a.TriggerEnter(Zone)", "b.TriggerStay(Zone)"}));
}

// One row describes two bodies by kind and trigger flag, together with the events they should
// cause. Body A is created first, so its side is expected first.
struct KindCase {
    const char* name;
    int a;  // 0 static, 1 kinematic, 2 dynamic
    bool aTrigger;
    int b;
    bool bTrigger;
    const char* expected;  // the kind of events, or "" for none
};

// The rows follow two rules. A pair of solid colliders reports when at least one side is dynamic;
// a pair with a trigger reports when at least one side has a body, and a kinematic one is enough.
TEST_F(ContactTest, WhichCombinationsOfBodiesReport) {
    const KindCase cases[] = {
        {"dynamic-static", 2, false, 0, false, "Collision"},
        {"dynamic-kinematic", 2, false, 1, false, "Collision"},
        {"dynamic-dynamic", 2, false, 2, false, "Collision"},
        {"kinematic-static", 1, false, 0, false, ""},
        {"kinematic-kinematic", 1, false, 1, false, ""},
        {"static trigger-kinematic", 0, true, 1, false, "Trigger"},
        {"static trigger-dynamic", 0, true, 2, false, "Trigger"},
        {"kinematic trigger-static", 1, true, 0, false, "Trigger"},
        {"trigger-trigger with a body", 1, true, 0, true, "Trigger"},
        {"static trigger-static", 0, true, 0, false, ""},
        {"static trigger-static trigger", 0, true, 0, true, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        log.clear();
        auto make = [&](const char* name, int kind, bool trigger, Vector3 at) {
            SceneObject* o = Object(name, at);
            Box(o, {1, 1, 1})->SetIsTrigger(trigger);
            // Kind 0 gets no Rigidbody at all, which is what makes a collider static here. Kinds 1
            // and 2 differ only in the kinematic flag.
            if (kind > 0) {
                auto* body = o->AddComponent<Rigidbody>();
                body->SetIsKinematic(kind == 1);
                body->SetUseGravity(false);
            }
            Listen(o, name);
            return o;
        };
        make("A", c.a, c.aTrigger, {0, 0, 0});
        // Unit boxes with centres 0.9 apart overlap by 0.1, so the pair touches from the first
        // step and a silent row is due to the kinds of bodies and not to distance.
        make("B", c.b, c.bTrigger, {0, 0.9f, 0});
        Step();
        const Log got = Take();
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(got.empty()) << got.size();
        } else {
            const std::string kind = c.expected;
            EXPECT_EQ(got, (Log{"A." + kind + "Enter(B)", "B." + kind + "Enter(A)"}));
        }
    }
}

TEST_F(ContactTest, TheCollisionMatrixSeparatesLayers) {
    engine::Layers::SetNames({"Default", "Map", "MonsterDead"});
    // Switching off one pair of layers has to stop both the solid ground and the trigger zone,
    // since both are on layer 1 and the corpse is on layer 2.
    engine::PhysicsSettings::SetLayersCollide(1, 2, false);
    SceneObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground->SetLayer(1);
    Rigidbody* corpse = BodyBox("Corpse", {0, 0.6f, 0});
    corpse->Owner()->SetLayer(2);
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->SetLayer(1);
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Listen(corpse->Owner(), "corpse");
    Step(30);
    EXPECT_TRUE(Take().empty());
    EXPECT_LT(corpse->GetTransform()->Position().y, -0.5f);  // fell through

    // Back on a colliding layer: the overlap with the trigger begins.
    engine::PhysicsSettings::SetLayersCollide(1, 2, true);
    corpse->GetTransform()->SetPosition({0, 0, 0});
    // The corpse still has its falling speed after being moved. Clearing it and switching gravity
    // off keeps the corpse inside the zone for the next step.
    corpse->SetVelocity({});
    corpse->SetUseGravity(false);
    Step();
    // At y = 0 the corpse also overlaps the solid ground, whose layer collides with it again. The
    // check therefore counts the trigger entry alone and does not compare the whole log.
    EXPECT_EQ(Count(Take(), "corpse.TriggerEnter(Zone)"), 1);
}

TEST_F(ContactTest, TimeScaleZeroRunsNoStepsAndNoContacts) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // This body keeps its gravity, so an unchanged position after ten frames shows that no step
    // ran, and not merely that no event was delivered.
    Rigidbody* body = BodyBox("Body", {0, 0, 0});
    Listen(body->Owner(), "body");
    engine::Time::SetTimeScale(0);
    Step(10);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(body->GetTransform()->Position(), Vector3(0, 0, 0));
    engine::Time::SetTimeScale(1);
    Step();  // the scale applies from the next frame
    Step();
    EXPECT_EQ(Count(Take(), "body.TriggerEnter(Zone)"), 1);
}

TEST_F(ContactTest, AChildColliderDeliversToItsOwnObjectAndTheBodysObject) {
    Rigidbody* bike = BodyBox("Bike", {0, 0, 0}, {1, 1, 1}, false, false);
    Listen(bike->Owner(), "model");
    SceneObject* equipment = Object("Equipment", {0, 0, 2}, bike->Owner());
    // The equipment has a collider but no Rigidbody of its own, so it belongs to the bike's body.
    // It spans z from 1.5 to 2.5 and the rock from 2 to 3, while the bike's own box ends at 0.5
    // and stays clear.
    Box(equipment, {1, 1, 1})->SetIsTrigger(true);
    Listen(equipment, "equipment");
    // This second receiver on the bike is added after the equipment's on purpose. It shows that
    // creation order runs across both objects and that receivers are not grouped by object.
    Listen(bike->Owner(), "model2");
    SceneObject* rock = StaticBox("Rock", {0, 0, 2.5f}, {1, 1, 1});
    Listen(rock, "rock");
    Step();
    // Side A is the collider created first (the bike's box: no contact); the equipment
    // trigger was created before the rock. Receivers in creation order.
    EXPECT_EQ(Take(), (Log{"model.TriggerEnter(Rock)", "equipment.TriggerEnter(Rock)", "model2.TriggerEnter(Rock)",
                           "rock.TriggerEnter(Equipment)"}));
}

TEST_F(ContactTest, TwoCollidersOfOneBodyMakeTwoPairsInCreationOrder) {
    SceneObject* obstacle = StaticBox("Obstacle", {0, 0, 0}, {1, 1, 1});
    obstacle->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    SceneObject* bike = Object("Bike", {0, 0, 0});
    // Front spans z from 0.05 to 0.55 and Back from -0.55 to -0.05, so both reach into the
    // obstacle, which spans -0.5 to 0.5. The parent has no collider and hears of both through its
    // Rigidbody.
    Box(Object("Front", {0, 0, 0.3f}, bike), {0.5f, 0.5f, 0.5f});
    Box(Object("Back", {0, 0, -0.3f}, bike), {0.5f, 0.5f, 0.5f});
    bike->AddComponent<Rigidbody>()->SetUseGravity(false);
    Listen(bike, "bike");
    ContactLog* obstacleLog = Listen(obstacle, "obstacle");
    obstacleLog->on["TriggerEnter"] = [](ContactLog&) {};
    Step();
    // Pairs come in the creation order of the bike's colliders, and within a pair the obstacle is
    // first because its collider is the oldest. The bike gets two begins that look the same, one
    // per collider.
    EXPECT_EQ(Take(), (Log{"obstacle.TriggerEnter(Front)", "bike.TriggerEnter(Obstacle)", "obstacle.TriggerEnter(Back)",
                           "bike.TriggerEnter(Obstacle)"}));
}

TEST_F(ContactTest, ACompoundChildKeepsItsOwnTriggerFlagLayerAndTag) {
    SceneObject* floor = StaticBox("Floor", {0, -1.5f, 0}, {10, 1, 10});
    SceneObject* monster = Object("Monster", {0, 0, 0});
    Box(monster, {1, 2, 1});
    // The head spans y from 1.0 to 1.5 and the overhang from 1.3 to 1.7, an overlap of 0.2. The
    // monster's own box ends at 1.0, and its underside at -1.0 meets the top of the floor.
    SceneObject* head = Object("Head", {0, 1.25f, 0}, monster);
    head->SetTag("HeadShot");
    head->SetLayer(2);
    Box(head, {0.5f, 0.5f, 0.5f})->SetIsTrigger(true);
    monster->AddComponent<Rigidbody>();
    // Only the head reaches the overhang; the trigger must not push the monster down.
    SceneObject* overhang = StaticBox("Overhang", {0, 1.5f, 0}, {3, 0.4f, 3});
    ContactLog* overLog = Listen(overhang, "overhang");
    std::string tag;
    // The tag is read inside the callback, where TriggerOther() refers to the current event. It
    // has to be the child's tag, not that of the object with the Rigidbody.
    overLog->on["TriggerEnter"] = [&tag](ContactLog&) { tag = engine::Physics::TriggerOther()->tag; };
    Listen(monster, "monster");
    Step(10);
    EXPECT_EQ(Count(log, "overhang.TriggerEnter(Head)"), 1);
    EXPECT_EQ(Count(log, "monster.TriggerEnter(Overhang)"), 1);
    EXPECT_EQ(Count(log, "monster.CollisionEnter(Floor)"), 1);
    EXPECT_EQ(tag, "HeadShot");
    EXPECT_NEAR(monster->GetTransform()->Position().y, -0.02f, 0.03f);  // resting on the floor
    // The entries of the first ten steps are dropped, so the counts below belong to a single step.
    Take();

    // The head's layer stops meeting the overhang; the body box goes on touching the floor.
    engine::PhysicsSettings::SetLayersCollide(0, 2, false);
    Step();
    const Log got = Take();
    EXPECT_EQ(Count(got, "overhang.TriggerExit(Head)"), 1);
    EXPECT_EQ(Count(got, "monster.CollisionStay(Floor)"), 1);
    (void)floor;
}

TEST_F(ContactTest, DestroyingAColliderInsideItsOwnCallbackStopsItsEventsAtOnce) {
    // A springboard: its trigger destroys itself when the bike (created first) enters.
    Rigidbody* bike = BodyBox("Bike", {0, 0.5f, 0}, {1, 1, 1}, false, false);
    SceneObject* board = StaticBox("Board", {0, 0, 0}, {2, 1, 2});
    auto* trigger = board->GetComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    SceneObject* other = StaticBox("Other", {0, 0.5f, 0.3f}, {2, 1, 2});
    other->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // The order of pairs matters here: the bike's collider is the oldest, so its receiver hears of
    // the board before the board's own receivers run and destroy the trigger.
    Listen(bike->Owner(), "bike");
    ContactLog* boardLog = Listen(board, "board");
    Listen(board, "board2");
    // Only the collider is destroyed. The board object and its two scripts live on, but they hear
    // nothing more of this pair, not even an exit.
    boardLog->on["TriggerEnter"] = [trigger](ContactLog&) { engine::Object::DestroyImmediate(trigger); };
    Step();
    // The board's first receiver destroys it: its second receiver hears nothing; the
    // bike's pair with the other trigger goes on.
    EXPECT_EQ(Take(), (Log{"bike.TriggerEnter(Board)", "board.TriggerEnter(Bike)", "bike.TriggerEnter(Other)"}));
    Step();
    // The bike did hear the begin, so it is owed an exit one step later, marked as gone. Its pair
    // with the other trigger is unaffected and moves on to a stay.
    EXPECT_EQ(Take(), (Log{"bike.TriggerExit(gone:Board)", "bike.TriggerStay(Other)"}));
    Step();
    EXPECT_EQ(Take(), (Log{"bike.TriggerStay(Other)"}));
}

TEST_F(ContactTest, AReceiverDestroyedEarlierInThePhaseGetsNothing) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Rigidbody* body = BodyBox("Body", {0, 0, 0}, {1, 1, 1}, false, false);
    ContactLog* killer = Listen(zone, "zone");
    ContactLog* victim = Listen(body->Owner(), "victim");
    Listen(body->Owner(), "survivor");
    // The zone's collider is the oldest, so this runs before the body's receivers get their turn.
    // The victim must be skipped although it was alive when the step began, and the survivor on
    // the same object must still be reached.
    killer->on["TriggerEnter"] = [victim](ContactLog&) { engine::Object::DestroyImmediate(victim); };
    Step();
    EXPECT_EQ(Take(), (Log{"zone.TriggerEnter(Body)", "survivor.TriggerEnter(Zone)"}));
}

TEST_F(ContactTest, ChangesMadeInsideCallbacksActFromTheNextStep) {
    Rigidbody* body = BodyBox("Body", {0, 0, 0}, {1, 1, 1}, false, false);
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    auto* box = zone->GetComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    ContactLog* bodyLog = Listen(body->Owner(), "body");
    Listen(zone, "zone");
    // Either change alone would break the overlap. Both are made while the step's events are still
    // being delivered, so they must not cancel the begin owed to the zone, and together they must
    // cause one exit per side and not two.
    bodyLog->on["TriggerEnter"] = [box, body](ContactLog&) {
        box->SetEnabled(false);
        body->GetTransform()->SetPosition({50, 0, 0});
    };
    Step();
    // The zone's own side still hears of this step.
    EXPECT_EQ(Take(), (Log{"body.TriggerEnter(Zone)", "zone.TriggerEnter(Body)"}));
    Step();
    EXPECT_EQ(Take(), (Log{"body.TriggerExit(Zone)", "zone.TriggerExit(Body)"}));
}

TEST_F(ContactTest, ADisabledPartnerEndsTheContactOnBothLiveSides) {
    SceneObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* crate = BodyBox("Crate", {0, 0.5f, 0});
    Listen(crate->Owner(), "crate");
    Listen(ground, "ground");
    Step(3);
    Take();
    // Just the collider is switched off; the object and its receiver stay active. This differs
    // from a destroyed collider, whose own side hears no exit.
    crate->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    Step();
    // The crate's scripts still live: both sides hear the end.
    EXPECT_EQ(Take(), (Log{"ground.CollisionExit(Crate)", "crate.CollisionExit(Ground)"}));
}

TEST_F(ContactTest, AScaleChangeWhileTouchingEndsOrBeginsTheContact) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {1, 1, 1});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // The body spans z from 0.7 to 1.7 and the unscaled zone ends at 0.5, so they start 0.2 apart.
    // The body stays put, so the later events come from the zone's scale alone.
    Rigidbody* body = BodyBox("Body", {0, 0, 1.2f}, {1, 1, 1}, false, false);
    Listen(body->Owner(), "body");
    Step();
    EXPECT_TRUE(Take().empty());
    zone->GetTransform()->SetLocalScale({1, 1, 2});  // reaches to z = 1.0 > 0.7
    Step();
    EXPECT_EQ(Take(), (Log{"body.TriggerEnter(Zone)"}));
    // A scale of -1.2 gives a half depth of 0.6, which falls short of the body's near face at 0.7,
    // so the contact ends.
    zone->GetTransform()->SetLocalScale({1, 1, -1.2f});  // mirrored: |scale| counts
    Step();
    EXPECT_EQ(Take(), (Log{"body.TriggerExit(Zone)"}));
}

// Writes the body's horizontal velocity before every step, keeping what gravity did.
struct Driver : engine::ScriptComponent {
    explicit Driver(Vector3 v) : velocity(v) {}
    Vector3 velocity;
    // The vertical speed is passed through unchanged: writing 0 there would cancel gravity and
    // stop the body from pressing on the ground. The component needs a Rigidbody on its own
    // object.
    void FixedUpdate() override {
        auto* body = GetComponent<Rigidbody>();
        body->SetVelocity({velocity.x, body->Velocity().y, velocity.z});
    }
};

// Moving shapes must not lose and regain the ground while they travel. Each case runs 1000 steps
// and expects a stay in every one of them, with no second begin and no exit.
TEST_F(ContactTest, ABodyMovingOnTheGroundStaysInContactEveryStep) {
    struct Case {
        const char* name;
        // The body is built through a function so that it is created after ResetAll and after the
        // ground, not while the table is being filled.
        std::function<Rigidbody*()> build;
    };
    const Case cases[] = {
        {"sliding box (control)",
         [] {
             Rigidbody* body = BodyBox("Body", {-150, 0.5f, 0});
             body->SetVelocity({6, 0, 0});
             body->Owner()->AddComponent<Driver>(Vector3{6, 0, 0});
             return body;
         }},
        {"sphere rolling at 8 m/s",
         [] {
             SceneObject* o = Object("Body", {-150, 0.5f, 0});
             o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
             auto* body = o->AddComponent<Rigidbody>();
             body->SetVelocity({8, 0, 0});
             // This is rolling without slipping: 8 m/s divided by the radius 0.5 gives 16 rad/s,
             // and the negative sign turns the sphere toward +x, so its lowest point is at rest on
             // the ground.
             body->SetAngularVelocity({0, 0, -16});
             return body;
         }},
        {"sphere whose velocity is written every step",
         [] {
             SceneObject* o = Object("Body", {-150, 0.5f, 0});
             o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
             auto* body = o->AddComponent<Rigidbody>();
             // Only the linear velocity is written; the spin is left to the simulation, so the
             // sphere may slip and roll at once.
             o->AddComponent<Driver>(Vector3{8, 0, 0});
             return body;
         }},
        {"upright capsule with frozen rotation sliding at 6 m/s",
         [] {
             SceneObject* o = Object("Body", {-150, 1.0f, 0});
             auto* capsule = o->AddComponent<engine::CapsuleCollider>();
             capsule->SetRadius(0.5f);
             capsule->SetHeight(2.0f);
             auto* body = o->AddComponent<Rigidbody>();
             // With its rotation frozen the capsule cannot tip over, so it slides on its lower
             // cap. Its centre at 1.0 and height of 2 put that cap exactly on the ground.
             body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
             o->AddComponent<Driver>(Vector3{6, 0, 0});
             return body;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        log.clear();
        // The ground spans x from -200 to 200 and the bodies start at -150, which leaves 350 units
        // of run before the edge would end the contact.
        StaticBox("Ground", {0, -0.5f, 0}, {400, 1, 400});
        Rigidbody* body = c.build();
        Listen(body->Owner(), "body");
        Step();
        ASSERT_EQ(Take(), (Log{"body.CollisionEnter(Ground)"}));
        Step(1000);
        EXPECT_EQ(Count(log, "body.CollisionStay(Ground)"), 1000);
        EXPECT_EQ(Count(log, "Enter"), 0);
        EXPECT_EQ(Count(log, "Exit"), 0);
        // Without this check a body that got stuck at its start would pass the contact counts as
        // well.
        EXPECT_GT(body->GetTransform()->Position().x, -100.0f);  // it did move along
    }
}

}  // namespace
}  // namespace physicstest
