// The entity world: the build order of its parts, the sweep, the component sets, ids,
// the system and utility lists, and the factory.

#include "entity/EntityWorld.h"

#include "EntityTestSupport.h"
#include "entity/EntityFactory.h"
#include "entity/GameData.h"
#include "entity/IAnimationUtility.h"

namespace {

using ZanGame::EEntityStatusType;
using ZanGame::Entity;
using ZanGame::EntityComponent;
using ZanGame::EntityWorld;
using ZanGame::ESystemType;
using ZanGame::SystemSlot;
using ZanGame::UtilitySlot;
using ZanGame::WorldParts;
using entitytest::Journal;

// Runs a real entity world against recording systems, creators and utilities that write to one
// shared journal, so the order of Init, UnInit and ticks can be compared as lists of names. The
// recording parts go into WorldParts first, because the world builds its parts from there during
// Init. Tests of the sweep and the component sets skip Init and drive a bare world through
// CreateEntity, AddSystem and Update. Destroyed entities leave the world at a later Update, which
// is why several tests step the world before they look again.
class MoveComponent : public EntityComponent {};
// Not added to an entity in any test here, so asking the world for its set covers the case of a
// type it has not met.
class OtherComponent : public EntityComponent {};

// A system of either list that records its ticks and Init/UnInit, and can act inside its
// tick (the one of Update and FixedUpdate that Interface declares is the override).
template <class Interface>
class RecordingSystem final : public Interface {
public:
    RecordingSystem(Journal* j, std::string n) : journal(j), name_(std::move(n)) {}
    // Neither method is marked override: each interface declares one of the two, and the keyword
    // would not compile on the other.
    void Update(EntityWorld& w, int ms) { Tick(w, ms); }
    void FixedUpdate(EntityWorld& w, int ms) { Tick(w, ms); }
    std::string_view name() const override { return name_; }
    // Logs before it takes the gather, and holds a shared reference to it until UnInit lets it go.
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather> g) override {
        journal->Add(name_ + ".Init");
        gather = std::move(g);
    }
    void UnInit() override {
        journal->Add(name_ + ".UnInit");
        gather.reset();
    }
    Journal* journal;
    std::shared_ptr<ZanGame::IUtilitiesGather> gather;
    std::function<void(EntityWorld&)> onTick;

private:
    // Writes the entry before it runs the hook, so whatever the hook logs comes after it. A step
    // of 20 ms on the system "Killer" gives "Killer(20)", a form that Names passes over.
    void Tick(EntityWorld& w, int ms) {
        journal->Add(name_ + "(" + std::to_string(ms) + ")");
        // Calling an empty std::function throws, so a system without a hook just logs.
        if (onTick) onTick(w);
    }
    std::string name_;
};
using UpdateSystem = RecordingSystem<ZanGame::IUpdateSystem>;
using FixedSystem = RecordingSystem<ZanGame::IFixedUpdateSystem>;

class RecordingCreator final : public ZanGame::IEnity {
public:
    RecordingCreator(Journal* j, std::string key) : journal(j), key_(std::move(key)) {}
    // Stands in for a real creator. Null data is logged as -1 but still makes an entity, while
    // data with a negative id is logged and then refused with a null result. The entity is handed
    // back without Init, which is left to the factory.
    std::shared_ptr<Entity> Create(EntityWorld& world, std::shared_ptr<ZanGame::GameData> data) override {
        journal->Add(key_ + ".Create(" + std::to_string(data ? data->id : -1) + ")");
        if (data && data->id < 0) return nullptr;
        auto e = world.CreateEntity();
        e->AddEntityComponent<MoveComponent>();
        return e;
    }
    std::string_view name() const override { return key_; }
    void Init(std::shared_ptr<ZanGame::IUtilitiesGather>) override { journal->Add(key_ + ".Init"); }
    void UnInit() override { journal->Add(key_ + ".UnInit"); }
    Journal* journal;

private:
    std::string key_;
};

class EntityWorldTest : public entitytest::EntityTest {
protected:
    // Gives each system slot a maker whose product carries the slot's own name and belongs to the
    // list that SystemListOf reports. A slot outside the Update list gets a fixed-step system.
    void PlaceSystems() {
        for (int i = 0; i < ZanGame::kSystemSlotCount; ++i) {
            const auto slot = static_cast<SystemSlot>(i);
            const std::string name = WorldParts::SystemName(slot);
            if (ZanGame::SystemListOf(slot) == ESystemType::Update) {
                // The name is captured by copy because the local ends with each turn of the loop,
                // while the maker runs later, inside the world's Init. The captured fixture has to
                // be alive at that point too.
                WorldParts::SetSystemMaker(slot, [this, name] { return std::make_shared<UpdateSystem>(&journal, name); });
            } else {
                WorldParts::SetSystemMaker(slot, [this, name] { return std::make_shared<FixedSystem>(&journal, name); });
            }
        }
    }
    void PlaceCreators() {
        for (int i = 0; i < ZanGame::kCreatorSlotCount; ++i) {
            const auto slot = static_cast<ZanGame::CreatorSlot>(i);
            const std::string key = WorldParts::CreatorKey(slot);
            WorldParts::SetCreatorMaker(slot, [this, key] { return std::make_shared<RecordingCreator>(&journal, key); });
        }
    }
    // Keeps the lines that end in the suffix and cuts it off, in journal order: "GameSystem.Init"
    // with ".Init" gives "GameSystem". A line "GameSystem.UnInit" does not match, since its last
    // five characters are "nInit". The size check comes first so that the subtraction cannot wrap,
    // and it also drops a line that is nothing but the suffix.
    std::vector<std::string> Names(const std::vector<std::string>& lines, const std::string& suffix) {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out.push_back(l.substr(0, l.size() - suffix.size()));
            }
        }
        return out;
    }
    // Makers, systems and creators hold plain pointers to this journal, so it lives in the
    // fixture, which outlasts the local worlds of the test bodies.
    Journal journal;
};

TEST_F(EntityWorldTest, InitBuildsTheListedPartsInOrderAndInitialisesSystemsFirst) {
    entitytest::PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal);
    entitytest::PlaceFake<UtilitySlot::BehaviorUtility, entitytest::FakeBehavior>(&journal);
    PlaceSystems();
    PlaceCreators();
    auto world = std::make_shared<EntityWorld>();
    world->Init();
    // A second build would repeat names in the journal, and the comparison of the Init list below
    // would fail.
    world->Init();  // once only

    // Utilities: the listed positions that are filled, in list order.
    std::vector<std::string> utilities;
    for (const auto& u : world->utilities()) utilities.emplace_back(u->name());
    EXPECT_EQ(utilities, (std::vector<std::string>{"AnimationUtility", "BehaviorUtility", "CameraUtility", "GameUtility"}));
    const auto& gather = world->utilitiesGather();
    ASSERT_TRUE(gather);
    EXPECT_TRUE(gather->AnimationUtility());
    EXPECT_TRUE(gather->CameraUtility());
    EXPECT_TRUE(gather->GameUtility());
    EXPECT_FALSE(gather->BulletUtility()) << "an empty position leaves its slot empty";

    std::vector<std::string> update, fixed;
    for (const auto& s : world->systems()) update.emplace_back(s->name());
    for (const auto& s : world->fixedSystems()) fixed.emplace_back(s->name());
    EXPECT_EQ(update, (std::vector<std::string>{
                          "AnimationMachineSystem", "BulletSystem", "RoleSystem", "StatusSystem",
                          "CharacterMaterialSystem", "ParticlesSystem", "CharacterUISystem", "MapRoadSystem",
                          "ParkourMonsterFollow", "EffectSystem", "ShootMomentSystem", "GunSystem", "CharacterSystem",
                          "ObjectsSystem", "AttributeSystem", "GameSystem", "MonsterAttackSystem"}));
    EXPECT_EQ(fixed, (std::vector<std::string>{"CharacterMoveSystem", "BehaviorSystem", "MonsterMoveSystem",
                                                "MonsterSystem", "GunMoveSystem", "CameraSystem", "EquipmentSystem"}));
    EXPECT_TRUE(world->lateSystems().empty());

    const std::vector<std::string> inits = Names(journal.lines, ".Init");
    // The expected order is put together from the lists just checked: 17 update systems, then 7
    // fixed ones, then utilities and creators.
    std::vector<std::string> expected = update;
    expected.insert(expected.end(), fixed.begin(), fixed.end());
    // Four utilities exist, but two are named here: the animation and game utilities are not
    // recording fakes and leave no line in the journal.
    expected.insert(expected.end(), {"BehaviorUtility", "CameraUtility"});
    expected.insert(expected.end(), {"Character", "Monster", "Bullet", "CameraCreator", "MapRoadCreator", "PropsCreator",
                                     "RoleCreator", "GunCreator", "EffectCreator", "CutCreator", "Equipment"});
    EXPECT_EQ(inits, expected) << "systems, then utilities, then the creators, each once";
    EXPECT_EQ(ZanGame::EntityFactory::Instance()->Keys().size(), 11u);

    journal.Take();
    world->Shutdown();
    const std::vector<std::string> unInits = Names(journal.lines, ".UnInit");
    // Each part that was initialised has to be closed as well, so the two counts must agree.
    EXPECT_EQ(unInits.size(), expected.size());
    EXPECT_EQ(unInits.front(), "AnimationMachineSystem");
    EXPECT_EQ(unInits.back(), "Equipment") << "the creators go last, with the factory";
    EXPECT_FALSE(ZanGame::EntityFactory::HasInstance());
    EXPECT_FALSE(world->inited());
    EXPECT_FALSE(world->utilitiesGather());
    EXPECT_TRUE(world->systems().empty() && world->fixedSystems().empty() && world->utilities().empty());
    world->Shutdown();  // not inited: nothing
}

// The second run shows that the id counter belongs to the world and not to the process: a new
// world begins at 1 again.
TEST_F(EntityWorldTest, IdsStartAtOneInEveryWorldAndGrowByOne) {
    for (int run = 0; run < 2; ++run) {
        auto world = std::make_shared<EntityWorld>();
        world->Init();
        EXPECT_EQ(world->CreateEntity()->networkId(), 1u);
        EXPECT_EQ(world->CreateEntity()->networkId(), 2u);
        auto third = world->CreateEntity();
        EXPECT_EQ(third->networkId(), 3u);
        EXPECT_EQ(world->GetEntityByNetworkId(3), third);
        // The test still holds the third entity, so the null lookup after the step shows that the
        // world dropped its entry, not that the object had died. The next id is 4 although 3 is
        // free again.
        third->Destroy();
        world->Update(20);
        EXPECT_EQ(world->GetEntityByNetworkId(3), nullptr);
        EXPECT_EQ(world->CreateEntity()->networkId(), 4u) << "ids are never reused within a world";
        world->Shutdown();
    }
}

TEST_F(EntityWorldTest, TheSweepDropsDestroyedEntitiesAtTheNextStepOnly) {
    auto world = std::make_shared<EntityWorld>();
    auto killer = std::make_shared<UpdateSystem>(&journal, "Killer");
    world->AddSystem(killer);
    auto alive = world->CreateEntity();
    auto dead = world->CreateEntity();
    auto doomed = world->CreateEntity();
    auto aliveMove = alive->AddEntityComponent<MoveComponent>();
    auto deadMove = dead->AddEntityComponent<MoveComponent>();
    auto doomedMove = doomed->AddEntityComponent<MoveComponent>();
    // Dead is a different status from Destroyed. This entity must survive both steps and stay
    // visible to the enumerator.
    dead->ChangeStatusType(EEntityStatusType::Dead);

    std::vector<EntityComponent*> seenInTick;
    // Destroys an entity in the middle of a step and then walks the set, as a system might do to
    // an entity it is still working through. The list is cleared first so it holds one pass.
    killer->onTick = [&](EntityWorld& w) {
        doomed->Destroy();
        seenInTick.clear();
        for (EntityComponent* c : w.AllComponents<MoveComponent>()) seenInTick.push_back(c);
    };
    // The entity becomes Destroyed within this step, so it stays in the entity list, the id lookup
    // and the component set until the next Update.
    world->Update(20);
    EXPECT_EQ(seenInTick, (std::vector<EntityComponent*>{aliveMove.get(), deadMove.get(), doomedMove.get()}))
        << "destroyed during the tick: still in the set";
    EXPECT_EQ(world->entities().size(), 3u);
    EXPECT_EQ(world->GetEntityByNetworkId(doomed->networkId()), doomed);
    auto it = world->GetComponentEnumerator<MoveComponent>();
    std::vector<EntityComponent*> enumerated;
    while (it.MoveNext()) enumerated.push_back(it.Current());
    EXPECT_EQ(enumerated, (std::vector<EntityComponent*>{aliveMove.get(), deadMove.get()}))
        << "the enumerator skips destroyed entities and keeps dead ones";
    // An enumerator that has run out stays at its end when asked again.
    EXPECT_FALSE(it.MoveNext());

    // Without the hook the second step neither destroys again nor refills the list, so what
    // changes below is the work of the sweep.
    killer->onTick = nullptr;
    world->Update(20);
    EXPECT_EQ(world->entities().size(), 2u);
    EXPECT_EQ(world->GetEntityByNetworkId(doomed->networkId()), nullptr);
    EXPECT_FALSE(world->AllComponents<MoveComponent>().Contains(doomedMove.get()));
    EXPECT_EQ(world->AllComponents<MoveComponent>().Count(), 2u);
    EXPECT_EQ(doomed->NumEntityComponents(), 0) << "the sweep empties a dropped entity's map";
    EXPECT_EQ(doomedMove->entity(), doomed) << "and the component keeps its entity";
    EXPECT_EQ(world->AnyComponent<MoveComponent>(), aliveMove);
    // No step follows, so the component is still in the set. AnyComponent therefore has to look at
    // the owner's status itself and moves on from the first component to the second.
    alive->ChangeStatusType(EEntityStatusType::Destroyed);
    EXPECT_EQ(world->AnyComponent<MoveComponent>(), deadMove) << "AnyComponent skips destroyed entities";
}

TEST_F(EntityWorldTest, ComponentSetsAreStableAndVisitAdditionsFromTheNextPass) {
    auto world = std::make_shared<EntityWorld>();
    // The first request creates the set and later ones return the same object, so a caller may
    // keep the reference.
    ZanGame::ComponentSet<EntityComponent>& empty = world->AllComponents<OtherComponent>();
    EXPECT_EQ(&empty, &world->AllComponents<OtherComponent>()) << "a type never seen keeps its new empty set";
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(world->GetComponentEnumerator<EntityComponent>().MoveNext()) << "no set: nothing";

    auto first = world->CreateEntity();
    first->AddEntityComponent<MoveComponent>();
    int visited = 0;
    for (EntityComponent* c : world->AllComponents<MoveComponent>()) {
        (void)c;
        ++visited;
        // Adds on the first visit alone. If the pass did pick up the new component, the count
        // would end at 2 and the check would fail, instead of the loop feeding itself without end.
        if (visited == 1) world->CreateEntity()->AddEntityComponent<MoveComponent>();
    }
    EXPECT_EQ(visited, 1) << "a component added during a pass waits for the next";
    visited = 0;
    for (EntityComponent* c : world->AllComponents<MoveComponent>()) {
        (void)c;
        ++visited;
    }
    EXPECT_EQ(visited, 2);
}

TEST_F(EntityWorldTest, SystemsAndUtilitiesAreFoundAndRemovedByName) {
    auto world = std::make_shared<EntityWorld>();
    world->Init();
    ASSERT_TRUE(world->GetSystem("GameSystem"));
    // Removal takes the list as well as the name. Naming the wrong list must leave the system
    // where it is.
    world->RemoveSystem("GameSystem", ESystemType::FixedUpdate);
    EXPECT_TRUE(world->GetSystem("GameSystem")) << "the fixed list has none of that name";
    world->RemoveSystem("GameSystem", ESystemType::Update);
    EXPECT_FALSE(world->GetSystem("GameSystem"));
    EXPECT_TRUE(world->GetUtility<ZanGame::IAnimationUtility>("AnimationUtility"));
    // The typed lookup finds the name but returns null, because the utility behind it does not
    // implement the interface asked for.
    EXPECT_FALSE(world->GetUtility<ZanGame::IAnimationUtility>("GameUtility")) << "not that interface";
    EXPECT_FALSE(world->GetUtility("NoSuchUtility"));
    world->Shutdown();
}

TEST_F(EntityWorldTest, TheFactoryCreatesAndInitsByKey) {
    PlaceCreators();
    auto world = std::make_shared<EntityWorld>();
    world->Init();
    ZanGame::EntityFactory* factory = ZanGame::EntityFactory::Instance();
    auto data = std::make_shared<ZanGame::GameData>();
    data->id = 5;
    auto cut = factory->Create(*world, "CutCreator", data);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->inited()) << "the factory runs Init on what a creator makes";
    EXPECT_EQ(factory->Create(*world, "NoSuchKey", data), nullptr);
    // The creator now refuses, so the factory has to pass the null on without running Init on it.
    data->id = -1;
    EXPECT_EQ(factory->Create(*world, "Monster", data), nullptr);

    auto replacement = std::make_shared<RecordingCreator>(&journal, "Replacement");
    // The key passed here counts, not the creator's own name "Replacement". Monster was registered
    // second, so its key stays at index 1.
    factory->RegisterCreator("Monster", replacement);
    EXPECT_EQ(factory->GetCreator("Monster"), replacement);
    EXPECT_EQ(factory->Keys()[1], "Monster") << "replaced in its place";
    factory->UnregisterCreator("Monster");
    EXPECT_EQ(factory->GetCreator("Monster"), nullptr);
    world->Shutdown();
}

TEST_F(EntityWorldTest, ShutdownTearsEveryEntityDownAndDropsEverything) {
    auto world = std::make_shared<EntityWorld>();
    world->Init();
    class DeInitCounter : public EntityComponent {
    public:
        int* count = nullptr;
        void ComponentDeInit() override { ++*count; }
    };
    int deInits = 0;
    for (int i = 0; i < 3; ++i) {
        auto e = world->CreateEntity();
        // The counter pointer must be set before the entity can be destroyed, since
        // ComponentDeInit writes through it without a check.
        e->AddEntityComponent<DeInitCounter>()->count = &deInits;
        if (i == 1) e->Destroy();
    }
    // Destroy runs ComponentDeInit at once, without waiting for a sweep. Shutdown then adds the
    // two remaining entities, 1 + 2 = 3, and must not repeat the middle one.
    EXPECT_EQ(deInits, 1);
    // The shared pointer keeps this entity readable after the world has let go of its list, so its
    // final status can be checked.
    auto kept = world->entities().front();
    world->Shutdown();
    EXPECT_EQ(deInits, 3) << "each entity torn down once";
    EXPECT_TRUE(kept->CheckStatusType(EEntityStatusType::Destroyed));
    EXPECT_TRUE(world->entities().empty());
    EXPECT_TRUE(world->AllComponents<DeInitCounter>().Empty());
    EXPECT_EQ(world->GetEntityByNetworkId(1), nullptr);
}

}  // namespace
