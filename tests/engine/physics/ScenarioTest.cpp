// Whole-actor scenarios the game relies on: events, flags and coarse positions, not
// exact trajectories.

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::Layers;
using engine::Physics;
using engine::Rigidbody;
using engine::SceneObject;

class ScenarioTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Layers::SetNames({"Default", "Map", "Character", "Monster", "MonsterDead", "Props", "Bullet"});
        // The sample pack's matrix: the dead and the cosmetic bodies do not meet the bike.
        engine::PhysicsSettings::SetLayersCollide(Layers::NameToLayer("MonsterDead"),
                                                  Layers::NameToLayer("Character"), false);
    }

    static SceneObject* Road(Vector3 center, Vector3 size) {
        SceneObject* road = StaticBox("Road", center, size);
        road->SetLayer(Layers::NameToLayer("Map"));
        return road;
    }
};

// The bike's movement script: a forward speed written every step, the model's x eased
// toward the lane by a teleport, a springboard launch, and a ground probe on "Map".
class BikeDriver : public engine::ScriptComponent {
public:
    Rigidbody* body = nullptr;
    float speed = 10;
    int motor = 0;  // 0 ground, 1 flying
    bool flew = false, landed = false;
    float maxHeight = 0;
    float lowest = 100;
    int obstacleHits = 0;

    void FixedUpdate() override {
        engine::Transform* t = GetTransform();
        const Vector3 v = body->Velocity();
        body->SetVelocity({v.x, v.y, speed});
        const Vector3 p = t->Position();
        t->SetPosition({engine::Mathf::MoveTowards(p.x, 0.0f, 0.05f), p.y, p.z});
        maxHeight = std::max(maxHeight, p.y);
        lowest = std::min(lowest, p.y);
        // The ground under the bike: the highest hit on "Map" straight down.
        float ground = 0;
        for (const engine::RaycastHit& h :
             Physics::RaycastAll(p + Vector3(0, 0.5f, 0), Vector3::Down(), 5, Layers::GetMask("Map"))) {
            ground = std::max(ground, h.point.y);
        }
        const float height = p.y - ground;
        if (motor == 0 && height > 1.0f) {
            motor = 1;
            flew = true;
        } else if (motor == 1 && height < 0.6f) {
            motor = 0;
            landed = true;
        }
    }
    void OnTriggerEnter(engine::Collider* other) override {
        if (other && other->CompareTag("Springboard")) body->AddRelativeForce({0, 7, 0}, ForceMode::VelocityChange);
    }
    void OnCollisionEnter(const engine::Collision& c) override { obstacleHits += c.other.tag == "Obstacles"; }
};

TEST_F(ScenarioTest, TheBikeDrivesJumpsOffASpringboardAndLandsOnTheRoad) {
    Road({0, -0.5f, 50}, {6, 1, 120});
    SceneObject* board = StaticBox("Springboard", {0, 0.25f, 15}, {4, 0.5f, 1});
    board->SetTag("Springboard");
    board->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    SceneObject* wall = StaticBox("Wall", {0, 0.5f, 38}, {6, 1, 0.5f});
    wall->SetTag("Obstacles");

    SceneObject* bike = Object("Bike", {1, 0.5f, 0});
    bike->SetTag("Character");
    bike->SetLayer(Layers::NameToLayer("Character"));
    Box(bike, {1, 1, 2});
    auto* body = bike->AddComponent<Rigidbody>();
    body->SetMass(80);
    body->SetCenterOfMass({0, -0.3f, 0});
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto* driver = bike->AddComponent<BikeDriver>();
    driver->body = body;

    // Its own ground probe never sees the bike itself.
    EXPECT_FALSE(Physics::Raycast({1, 2, 0}, Vector3::Down(), nullptr, 1.4f, Layers::GetMask("Map")));

    Step(200);  // 4 s
    EXPECT_TRUE(driver->flew);
    EXPECT_TRUE(driver->landed);
    EXPECT_GT(driver->maxHeight, 1.5f);
    EXPECT_GT(driver->lowest, -0.1f);  // never sank into the road
    EXPECT_NEAR(bike->GetTransform()->Position().x, 0.0f, 1e-3f);  // eased into the lane
    // Stopped by the wall (its face at 37.75) and held there.
    EXPECT_EQ(driver->obstacleHits, 1);
    EXPECT_NEAR(bike->GetTransform()->Position().z, 37.75f - 1.0f, 0.3f);
    EXPECT_EQ(driver->motor, 0);
}

// A shoot-moment monster: kinematic, body box off, hit boxes moved by code through the
// bike's front-gun trigger.
TEST_F(ScenarioTest, AKinematicBodyMovedByCodeTouchesTriggers) {
    std::vector<std::string> log;
    SceneObject* bike = Object("Bike", {0, 0.5f, 0});
    bike->SetLayer(Layers::NameToLayer("Character"));
    Box(bike, {1, 1, 2});
    bike->AddComponent<Rigidbody>()->SetUseGravity(false);
    SceneObject* gun = Object("FrontGun", {0, 0, 2}, bike);
    Box(gun, {1, 1, 2})->SetIsTrigger(true);
    gun->AddComponent<ContactLog>(&log, "gun");

    SceneObject* monster = Object("Monster", {0, 0.5f, 10});
    monster->SetTag("Monster");
    monster->SetLayer(Layers::NameToLayer("Monster"));
    auto* bodyBox = Box(monster, {1, 2, 1});
    SceneObject* hitBoxes = Object("shootMoment", {}, monster);
    SceneObject* hit = Object("Hit", {0, 0.5f, 0}, hitBoxes);
    hit->SetTag("Monster");
    Box(hit, {0.8f, 0.8f, 0.8f})->SetIsTrigger(true);
    auto* body = monster->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    bodyBox->SetEnabled(false);
    monster->AddComponent<ContactLog>(&log, "monster");

    for (int i = 0; i < 40; ++i) {
        monster->GetTransform()->SetPosition({0, 0.5f, 10 - i * 0.25f});
        Step();
        EXPECT_EQ(monster->GetTransform()->Position().z, 10 - i * 0.25f);  // exactly where the code put it
    }
    EXPECT_EQ(Count(log, "gun.TriggerEnter(Hit)"), 1);
    EXPECT_EQ(Count(log, "monster.TriggerEnter(FrontGun)"), 1);
    EXPECT_GT(Count(log, "gun.TriggerStay(Hit)"), 5);
    EXPECT_EQ(Count(log, "Collision"), 0);  // the hit box is a trigger and the body box is off
    EXPECT_EQ(bike->GetTransform()->Position(), Vector3(0, 0.5f, 0));

    // Out of the shoot moment the body box is back: the bike now collides with it.
    bodyBox->SetEnabled(true);
    monster->GetTransform()->SetPosition({0, 0.5f, 1.2f});
    Step();
    EXPECT_EQ(Count(log, "monster.CollisionEnter(Bike)"), 1);
}

// A monster with gravity off until the bike touches it, pushed by a velocity change
// each step until a ground probe on "Map" finds the road.
class PushedMonster : public engine::ScriptComponent {
public:
    Rigidbody* body = nullptr;
    int pushSteps = 0;
    bool grounded = false;
    bool touched = false;

    void OnCollisionEnter(const engine::Collision& c) override {
        if (touched || c.other.tag != "Character") return;
        touched = true;
        body->SetUseGravity(true);
        pushSteps = 15;
    }
    void FixedUpdate() override {
        if (pushSteps > 0) {
            --pushSteps;
            body->AddRelativeForce({0, 0.2f, 0.8f}, ForceMode::VelocityChange);
            return;
        }
        if (!touched) return;
        grounded = Physics::Raycast(GetTransform()->Position(), Vector3::Down(), nullptr, 0.6f,
                                    Layers::GetMask("Map")) &&
                   body->Velocity().y <= 0.01f;
    }
};

TEST_F(ScenarioTest, APushedMonsterLandsOnTheGroundLayer) {
    Road({0, -0.5f, 20}, {10, 1, 60});
    SceneObject* monster = Object("Monster", {0, 1.5f, 5});
    monster->SetTag("Monster");
    monster->SetLayer(Layers::NameToLayer("Monster"));
    Box(monster, {1, 1, 1});
    auto* body = monster->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto* script = monster->AddComponent<PushedMonster>();
    script->body = body;

    Step(20);
    EXPECT_NEAR(monster->GetTransform()->Position().y, 1.5f, 1e-4f);  // floats until touched
    EXPECT_FALSE(script->touched);

    SceneObject* bike = Object("Bike", {0, 1.5f, 3.2f});
    bike->SetTag("Character");
    bike->SetLayer(Layers::NameToLayer("Character"));
    Box(bike, {1, 1, 1});
    auto* bikeBody = bike->AddComponent<Rigidbody>();
    bikeBody->SetUseGravity(false);
    bikeBody->SetMass(50);
    bikeBody->SetVelocity({0, 0, 5});
    Step(10);
    EXPECT_TRUE(script->touched);
    EXPECT_TRUE(body->UseGravity());
    bike->SetActive(false);  // out of the way

    Step(150);
    EXPECT_TRUE(script->grounded);
    EXPECT_GT(monster->GetTransform()->Position().z, 8.0f);
    EXPECT_NEAR(monster->GetTransform()->Position().y, 0.5f, 0.05f);
}

// A casing: gravity on, a relative force and torque, then a teleport to the mount
// point; on release to the pool its script resets it in OnDisable.
class Casing : public engine::ScriptComponent {
public:
    Rigidbody* body = nullptr;
    Vector3 restPosition;
    void OnDisable() override {
        body->SetUseGravity(false);
        body->SetVelocity({});
        body->SetAngularVelocity({});
        GetTransform()->SetLocalPosition(restPosition);
        GetTransform()->SetLocalEulerAngles({});
    }
};

TEST_F(ScenarioTest, ACasingThrownWithAnImpulseFallsAndResetsInThePool) {
    Road({0, -0.5f, 0}, {20, 1, 20});
    SceneObject* pool = Object("Pool", {0, -50, 0});
    SceneObject* casing = Object("Casing", {}, pool);
    casing->SetLayer(Layers::NameToLayer("Bullet"));
    auto* capsule = casing->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.02f);
    capsule->SetHeight(0.08f);
    auto* body = casing->AddComponent<Rigidbody>();
    body->SetMass(0.01f);
    body->SetUseGravity(false);
    auto* script = casing->AddComponent<Casing>();
    script->body = body;

    // Fired: out of the pool, thrown sideways and spun, then placed at the mount point.
    casing->SetParent(nullptr, true);
    casing->GetTransform()->SetEulerAngles({0, 90, 0});
    body->SetUseGravity(true);
    body->AddRelativeTorque({0.0001f, 0.0002f, 0}, ForceMode::Force);
    body->AddRelativeForce({0.5f, 1.0f, 0}, ForceMode::Force);  // right and up in its own axes
    casing->GetTransform()->SetPosition({0, 2, 0});
    Step();
    EXPECT_GT(body->Velocity().y, 0.5f);    // 1 N · 0.02 s / 0.01 kg = 2 up
    EXPECT_LT(body->Velocity().z, -0.5f);   // its right is world -z after the yaw
    EXPECT_GT(body->AngularVelocity().Magnitude(), 0.0f);
    Step(100);
    const Vector3 p = casing->GetTransform()->Position();
    EXPECT_LT(p.y, 0.2f);  // fell back to the road
    EXPECT_GT(p.y, -0.05f);
    EXPECT_LT(p.z, -0.2f);

    // Back to the pool.
    casing->SetParent(pool, true);
    casing->SetActive(false);
    EXPECT_EQ(body->Velocity(), Vector3());
    Step(5);
    EXPECT_EQ(casing->GetTransform()->Position(), Vector3(0, -50, 0));
    casing->SetActive(true);
    Step();
    EXPECT_EQ(casing->GetTransform()->Position(), Vector3(0, -50, 0));  // gravity is off
}

TEST_F(ScenarioTest, PiecesThrownByAnExplosionFlyApartAndFall) {
    Road({0, -0.5f, 0}, {40, 1, 40});
    SceneObject* root = Object("Dead", {0, 1, 0});
    root->SetLayer(Layers::NameToLayer("MonsterDead"));
    std::vector<Rigidbody*> pieces;
    const Vector3 places[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 2}, {0, 1, -3}};
    for (size_t i = 0; i < std::size(places); ++i) {
        SceneObject* piece = Object("Piece" + std::to_string(i), places[i], root);
        piece->SetLayer(Layers::NameToLayer("MonsterDead"));
        Box(piece, {0.4f, 0.4f, 0.4f});
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        pieces.push_back(body);
    }
    Step(5);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->GetTransform()->Position(), Vector3(0, 1, 0) + places[i]);
    }
    for (Rigidbody* body : pieces) {
        body->SetUseGravity(true);
        body->AddExplosionForce(300, {0, 1, 0}, 5);
    }
    Step();
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 v = pieces[i]->Velocity();
        const Vector3 out = places[i].Normalized();
        EXPECT_GT(Vector3::Dot(v, out), 1.0f);  // away from the centre
    }
    // Nearer pieces were pushed harder.
    EXPECT_GT(pieces[0]->Velocity().Magnitude(), pieces[2]->Velocity().Magnitude());
    EXPECT_GT(pieces[2]->Velocity().Magnitude(), pieces[3]->Velocity().Magnitude());
    Step(150);
    for (Rigidbody* body : pieces) {
        EXPECT_LT(body->GetTransform()->Position().y, 0.4f);
        EXPECT_GT(body->GetTransform()->Position().y, -0.1f);
    }
}

// A prop: dynamic, gravity off, every box a trigger; the first "Character" trigger
// switches gravity on and makes every box solid.
class PropObstacle : public engine::ScriptComponent {
public:
    Rigidbody* body = nullptr;
    bool hit = false;
    void OnTriggerEnter(engine::Collider* other) override {
        if (hit || !other || !other->CompareTag("Character")) return;
        hit = true;
        body->SetUseGravity(true);
        for (auto* box : GetComponentsInChildren<engine::BoxCollider>(true)) box->SetIsTrigger(false);
    }
};

TEST_F(ScenarioTest, APropGoesFromTriggerToSolidWhenTheBikeEntersIt) {
    std::vector<std::string> log;
    Road({0, -0.5f, 0}, {20, 1, 40});
    SceneObject* bike = Object("Bike", {0, 0.5f, 0});
    bike->SetTag("Character");
    bike->SetLayer(Layers::NameToLayer("Character"));
    Box(bike, {1, 1, 2});
    auto* bikeBody = bike->AddComponent<Rigidbody>();
    bikeBody->SetMass(80);
    bikeBody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    bike->AddComponent<ContactLog>(&log, "bike");

    SceneObject* prop = Object("Barrel", {0, 1, 4});
    prop->SetLayer(Layers::NameToLayer("Props"));
    Box(prop, {1, 1, 1})->SetIsTrigger(true);
    auto* propBody = prop->AddComponent<Rigidbody>();
    propBody->SetUseGravity(false);
    auto* script = prop->AddComponent<PropObstacle>();
    script->body = propBody;

    Step(5);
    EXPECT_TRUE(log.empty() || Count(log, "Barrel") == 0);
    bikeBody->SetVelocity({0, 0, 8});
    for (int i = 0; i < 40 && !script->hit; ++i) Step();
    ASSERT_TRUE(script->hit);
    EXPECT_EQ(Count(log, "bike.TriggerEnter(Barrel)"), 1);
    Step(2);  // the trigger ends, then the solid contact begins
    EXPECT_EQ(Count(log, "bike.TriggerExit(Barrel)"), 1);
    EXPECT_EQ(Count(log, "bike.CollisionEnter(Barrel)"), 1);
    Step(60);
    // Knocked forward and down onto the road.
    EXPECT_GT(prop->GetTransform()->Position().z, 5.0f);
    EXPECT_LT(prop->GetTransform()->Position().y, 0.7f);
}

}  // namespace
}  // namespace physicstest
