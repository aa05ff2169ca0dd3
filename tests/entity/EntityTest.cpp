// Entities and components: the status predicates, the hook order, attaching and removing,
// script-side components, linking, and teardown with pooled children.

#include "entity/Entity.h"

#include "EntityTestSupport.h"
#include "engine/lua/LuaVm.h"
#include "entity/EntityLink.h"
#include "entity/EntityLuaExports.h"
#include "entity/EntityWorld.h"
#include "entity/ScriptEntityComponent.h"
#include "scripting/LuaExports.h"

namespace {

using ZanGame::EEntityStatusType;
using ZanGame::Entity;
using ZanGame::EntityComponent;
using ZanGame::IEntityComponent;
using entitytest::Journal;

// Leaves every inherited hook as it is, so tests use it where only the component's type matters:
// the status rows, the duplicate check, and lookup under a base class.
class PlainComponent : public EntityComponent {};

// Records its hooks as "label.Hook"; `onSetup` / `onInit` run inside the hook.
class HookComponent : public EntityComponent {
public:
    HookComponent() = default;
    // Must run before the component is attached. The hooks use `journal` without a null check, and
    // attaching to an entity that is already past Init runs two of them at once.
    void Configure(Journal* j, std::string l) {
        journal = j;
        label = std::move(l);
    }
    void SetupComponent() override {
        // The line is written before the callback runs, so anything the callback attaches is
        // journalled after this hook.
        journal->Add(label + ".Setup");
        if (onSetup) onSetup();
    }
    void ComponentInit() override {
        journal->Add(label + ".Init");
        if (onInit) onInit();
    }
    void ComponentDeInit() override { journal->Add(label + ".DeInit"); }
    Journal* journal = nullptr;
    std::string label;
    // Both callbacks may stay empty. Tests set them after attaching but before Init, which works
    // because an attach before Init runs no hook.
    std::function<void()> onSetup;
    std::function<void()> onInit;
};
// An entity holds one native component per exact type, so a test that wants several recorders on
// one entity needs a separate class for each.
class HookA : public HookComponent {};
class HookB : public HookComponent {};
class HookC : public HookComponent {};
class DerivedPlain : public PlainComponent {};

// A script-side component given natively.
class FakeScriptComponent : public IEntityComponent {
public:
    FakeScriptComponent(Journal* j, std::string n) : journal(j), name_(std::move(n)) {}
    std::string name() const override { return name_; }
    void SetName(std::string n) override { name_ = std::move(n); }
    std::shared_ptr<Entity> entity() const override { return entity_.lock(); }
    void SetEntity(std::shared_ptr<Entity> e) override { entity_ = e; }
    bool isDestroyed() const override { return destroyed; }
    // Enabled is fixed at true and SetEnabled is ignored, so tests of a disabled component use a
    // native one instead.
    bool enabled() const override { return true; }
    void SetEnabled(bool) override {}
    void SetupComponent() override { journal->Add(name_ + ".Setup"); }
    void ComponentDeInit() override { journal->Add(name_ + ".DeInit"); }
    void ComponentInit() override { journal->Add(name_ + ".Init"); }
    // Both lookups go through the entity, so they find siblings by name or by type, and answer
    // null when no entity is set or it is gone.
    std::shared_ptr<IEntityComponent> GetComponent(const std::string& key) const override {
        auto e = entity_.lock();
        return e ? e->GetEntityComponent(key) : nullptr;
    }
    std::shared_ptr<EntityComponent> GetComponent(std::type_index type) const override {
        auto e = entity_.lock();
        return e ? e->GetEntityComponent(type) : nullptr;
    }
    Journal* journal;
    bool destroyed = false;

private:
    std::string name_;
    // Held weakly, so the component does not keep its entity alive; `lock` gives null once the
    // last owner lets go.
    std::weak_ptr<Entity> entity_;
};

class EntityTest : public entitytest::EntityTest {
protected:
    // The world is made on first use and then shared by the test's entities. A test that never
    // calls this has a null `world`.
    std::shared_ptr<Entity> NewEntity() {
        if (!world) world = std::make_shared<ZanGame::EntityWorld>();
        return world->CreateEntity();
    }
    // Configures before attaching, so the journal is in place whenever the hooks run. It returns
    // the component it made, not the answer of AddEntityComponent; for a type already present the
    // two would differ.
    template <class T>
    std::shared_ptr<T> Hook(Entity& e, const std::string& label) {
        auto c = std::make_shared<T>();
        c->Configure(&journal, label);
        e.AddEntityComponent(c);
        return c;
    }
    std::shared_ptr<ZanGame::EntityWorld> world;
    Journal journal;
};

// Each row gets a fresh component. Truth is the opposite of isDestroyed in all six rows, so a
// component of a Dead entity is still true although isInValid holds. Without an entity, or when
// disabled, isPause is true without any Pause status, while a paused entity still counts as alive.
TEST_F(EntityTest, StatusPredicatesFollowTheEntitysStatus) {
    enum class Setup { Unattached, Disabled, Alive, Dead, Destroyed, Pause };
    struct Row {
        Setup setup;
        bool isDestroyed, isInValid, isPause, isAlive, truth;
    };
    const Row rows[] = {
        {Setup::Unattached, true, true, true, false, false},
        {Setup::Disabled, true, true, true, false, false},
        {Setup::Alive, false, false, false, true, true},
        {Setup::Dead, false, true, false, false, true},
        {Setup::Destroyed, true, true, false, false, false},
        {Setup::Pause, false, false, true, true, true},
    };
    for (const Row& row : rows) {
        // A failure prints the row's number in the Setup enum, for example 3 for Dead.
        SCOPED_TRACE(static_cast<int>(row.setup));
        auto c = std::make_shared<PlainComponent>();
        if (row.setup != Setup::Unattached) {
            // This handle ends with the block, so the checks below reach the entity through the
            // component alone and need it to stay alive without the handle.
            auto e = NewEntity();
            e->AddEntityComponent(c);
            switch (row.setup) {
                case Setup::Disabled: c->SetEnabled(false); break;
                case Setup::Dead: e->ChangeStatusType(EEntityStatusType::Dead); break;
                case Setup::Destroyed: e->ChangeStatusType(EEntityStatusType::Destroyed); break;
                case Setup::Pause: e->ChangeStatusType(EEntityStatusType::Pause); break;
                // A new entity starts Alive, so that row changes nothing.
                default: break;
            }
        }
        EXPECT_EQ(c->isDestroyed(), row.isDestroyed);
        EXPECT_EQ(c->isInValid(), row.isInValid);
        EXPECT_EQ(c->isPause(), row.isPause);
        EXPECT_EQ(c->isAlive(), row.isAlive);
        EXPECT_EQ(static_cast<bool>(*c), row.truth);
        EXPECT_EQ(ZanGame::IsValidComponent(c), row.truth);
    }
    // A null pointer is answered with false, not dereferenced.
    EXPECT_FALSE(ZanGame::IsValidComponent(std::shared_ptr<PlainComponent>()));
}

// The script component is attached between A and B, yet comes last in both passes: native
// components go first, each group in the order of attaching.
TEST_F(EntityTest, InitRunsEverySetupBeforeAnyInitNativeFirst) {
    auto e = NewEntity();
    Hook<HookA>(*e, "A");
    e->AddScriptComponent(std::make_shared<FakeScriptComponent>(&journal, "lua"));
    Hook<HookB>(*e, "B");
    EXPECT_TRUE(journal.lines.empty()) << "hooks wait for Init";
    EXPECT_TRUE(e->Init());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A.Setup", "B.Setup", "lua.Setup", "A.Init", "B.Init", "lua.Init"}));
    // Init reports by its result whether it did the work, so the second call answers false.
    EXPECT_FALSE(e->Init());
    EXPECT_TRUE(journal.lines.empty()) << "a second Init runs no hook";
}

TEST_F(EntityTest, ComponentsAddedDuringOrAfterInitGetBothHooksOnce) {
    auto e = NewEntity();
    auto a = Hook<HookA>(*e, "A");
    // B arrives during the Setup pass: it gets its Setup there and waits for the Init pass.
    // Capturing by reference gives the component no ownership of its own entity, and is valid
    // because Init runs while `e` is in scope.
    a->onSetup = [&] { Hook<HookB>(*e, "B"); };
    // C arrives when the Setup pass is over, so both its hooks run inside the attach. That puts
    // them ahead of B.Init, which is still waiting its turn.
    a->onInit = [&] { Hook<HookC>(*e, "C"); };
    ASSERT_TRUE(e->Init());
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"A.Setup", "B.Setup", "A.Init", "C.Setup", "C.Init", "B.Init"}));
    // After Init, an attach runs both hooks at once.
    class HookD : public HookComponent {};
    Hook<HookD>(*e, "D");
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"D.Setup", "D.Init"}));
}

TEST_F(EntityTest, ADuplicateTypeOrNameIsRefusedAndTheFirstKept) {
    auto e = NewEntity();
    engine::LogCapture log;
    auto first = e->AddEntityComponent<PlainComponent>();
    auto second = std::make_shared<PlainComponent>();
    // A refused attach answers with the component already there, so a caller must go on with the
    // returned pointer and not with the one it passed in.
    EXPECT_EQ(e->AddEntityComponent(second), first);
    EXPECT_EQ(second->entity(), e) << "the refused component still got its entity";
    EXPECT_EQ(e->AddEntityComponent<PlainComponent>(), first);
    // One error comes from the instance overload and one from the template overload. The count is
    // taken before the script components below add their own.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    // An unregistered type is named by its compiler type name, which holds the class name.
    for (const auto& line : log.Lines()) {
        // `rfind` with position 0 matches at the start of the text only, so this checks a prefix.
        EXPECT_EQ(line.text.rfind("This entity already has a component of type [", 0), 0u) << line.text;
        EXPECT_NE(line.text.find("PlainComponent"), std::string::npos) << line.text;
    }
    // Script components are keyed by name instead of type, and are counted apart from the native
    // ones, as the two totals of 1 below show.
    auto s1 = e->AddScriptComponent(std::make_shared<FakeScriptComponent>(&journal, "ui"));
    EXPECT_EQ(e->AddScriptComponent(std::make_shared<FakeScriptComponent>(&journal, "ui")), s1);
    EXPECT_TRUE(log.Contains("This entity already has a component of type [ui]", engine::LogLevel::Error));
    EXPECT_EQ(e->NumEntityComponents(), 1);
    EXPECT_EQ(e->NumEntityComponentsToLua(), 1);
    // The refused component never entered the world's set for its type.
    EXPECT_EQ(world->AllComponents<PlainComponent>().Count(), 1u);
}

TEST_F(EntityTest, LookupIsByExactTypeAndRemovalDeInitsThenLeavesTheSet) {
    auto e = NewEntity();
    auto derived = e->AddEntityComponent<DerivedPlain>();
    EXPECT_EQ(e->GetEntityComponent<PlainComponent>(), nullptr) << "a subclass is not found under its base";
    EXPECT_EQ(e->GetEntityComponent<DerivedPlain>(), derived);
    EXPECT_TRUE(e->HasEntityComponent<DerivedPlain>());
    auto a = Hook<HookA>(*e, "A");
    EXPECT_EQ(derived->GetComponent<HookA>(), a) << "siblings reach each other";
    e->RemoveEntityComponent<HookA>();
    // Init was never called on this entity; removal runs the DeInit hook all the same.
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"A.DeInit"});
    EXPECT_FALSE(e->HasEntityComponent<HookA>());
    // `a` still owns the component, so its address is valid for the check after the world has
    // dropped it.
    EXPECT_FALSE(world->AllComponents<HookA>().Contains(a.get()));
    EXPECT_EQ(a->entity(), e) << "a removed component keeps its entity";
    e->RemoveEntityComponent<HookA>();  // absent: nothing
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(EntityTest, ComponentsCanBeMadeByReflectedTypeOnly) {
    auto e = NewEntity();
    // A type can be known to reflection and still be refused: nothing is attached and the answer
    // is null.
    EXPECT_EQ(e->AddEntityComponent(engine::TypeInfoOf<ZanGame::MapInfo>()), nullptr) << "not a component type";
    EXPECT_EQ(e->NumEntityComponents(), 0);
    auto made = e->AddEntityComponent(engine::TypeInfoOf<EntityComponent>());
    ASSERT_NE(made, nullptr);
    // The component is filed under the exact type it was made from, here the base class itself.
    EXPECT_EQ(e->GetEntityComponent(typeid(EntityComponent)), made);
}

TEST_F(EntityTest, StatusChangesAreIdempotentAndDestroyedIsFinal) {
    auto e = NewEntity();
    Hook<HookA>(*e, "A");
    // Dead is not teardown: the entity still tests true, and the single DeInit found at the end
    // belongs to Destroyed.
    e->ChangeStatusType(EEntityStatusType::Dead);
    EXPECT_TRUE(e->CheckStatusType(EEntityStatusType::Dead));
    EXPECT_TRUE(static_cast<bool>(*e));
    e->ChangeStatusType(EEntityStatusType::Destroyed);
    // A repeated Destroyed, Destroy() and a return to Alive must all do nothing now; a second
    // teardown would add another A.DeInit line.
    e->ChangeStatusType(EEntityStatusType::Destroyed);
    e->Destroy();
    e->ChangeStatusType(EEntityStatusType::Alive);
    EXPECT_TRUE(e->CheckStatusType(EEntityStatusType::Destroyed)) << "an entity never leaves Destroyed";
    EXPECT_FALSE(static_cast<bool>(*e));
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"A.DeInit"}) << "teardown runs once";
    EXPECT_EQ(e->NumEntityComponents(), 1) << "components stay until the world's sweep";
}

TEST_F(EntityTest, LinkingKeepsOneLinkAndTransformIsNullWhenUnlinked) {
    auto e = NewEntity();
    EXPECT_EQ(e->transform(), nullptr);
    engine::SceneObject* a = engine::SceneObject::Create("A");
    engine::SceneObject* b = engine::SceneObject::Create("B");
    ZanGame::EntityLink* link = e->LinkSceneObject(a);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->entity(), e);
    EXPECT_EQ(e->transform(), a->GetTransform());
    // Capturing starts after the first link, so the one error counted is that of the refused
    // second link.
    engine::LogCapture log;
    EXPECT_EQ(e->LinkSceneObject(b), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // The refusal comes without a trace on the object: B gets no EntityLink component.
    EXPECT_EQ(b->GetComponent<ZanGame::EntityLink>(), nullptr);
    // Unlinking clears both directions, the link's entity and the entity's link; transform()
    // depends on the latter.
    e->UnlinkSceneObject();
    EXPECT_EQ(link->entity(), nullptr);
    EXPECT_EQ(e->entityLink(), nullptr);
    EXPECT_EQ(e->transform(), nullptr);
}

TEST_F(EntityTest, TeardownDeInitsReleasesTheChildrenDestroysTheObjectAndUnlinks) {
    auto e = NewEntity();
    engine::SceneObject* model = engine::SceneObject::Create("Model");
    // A handle turns false once its object is gone, whereas the raw `model` pointer must not be
    // used after the frame below.
    engine::Handle<engine::SceneObject> modelHandle(model);
    std::vector<engine::Handle<engine::SceneObject>> children;
    for (int i = 0; i < 5; ++i) children.emplace_back(engine::SceneObject::Create("Child" + std::to_string(i), model));
    ZanGame::EntityLink* link = e->LinkSceneObject(model);
    Hook<HookA>(*e, "A");
    e->ChangeStatusType(EEntityStatusType::Destroyed);
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"A.DeInit"});
    // Destruction is only pending here, so `model`, its children and `link` can still be read
    // until the frame runs.
    EXPECT_TRUE(model->IsDestroyPending());
    // Children the pool did not make are destroyed by it.
    for (const auto& c : children) EXPECT_TRUE(c->IsDestroyPending());
    EXPECT_EQ(e->entityLink(), nullptr);
    EXPECT_EQ(link->entity(), nullptr);
    Frames(1);
    EXPECT_FALSE(modelHandle);
    for (const auto& c : children) EXPECT_FALSE(c);
    EXPECT_TRUE(journal.lines.empty()) << "the link's destruction found no entity to tear down";
}

TEST_F(EntityTest, PooledChildrenOfThePoolGoBackToItsFreeList) {
    static constexpr const char* kPath = "Prefabs/props/p1.prefab";
    std::string error;
    auto t = engine::Template::Read(kPath, R"({"root": {"name": "p1"}})", &error);
    ASSERT_TRUE(t) << error;
    auto* pool = ZanGame::SceneObjectPoolService::Instance();
    // Adopt takes the template over and gives back the plain pointer that the pool is handed.
    pool->AddPrefab(kPath, engine::AssetDatabase::Current().Adopt(std::move(t)));
    auto e = NewEntity();
    engine::SceneObject* model = engine::SceneObject::Create("Model");
    for (int i = 0; i < 5; ++i) pool->RetrievePrefab(kPath, model, false);
    ASSERT_EQ(model->ChildCount(), 5u);
    e->LinkSceneObject(model);
    e->Destroy();
    // No frame has run: the children leave the model and reach the free list within Destroy
    // itself, before the model goes at the end of the frame.
    EXPECT_EQ(pool->FreeCount(kPath), 5u);
    EXPECT_EQ(model->ChildCount(), 0u);
}

TEST_F(EntityTest, WithoutIsPoolChildrenGoDownWithTheObject) {
    auto e = NewEntity();
    // Must be set before Destroy, since teardown is where the children are either released or left
    // in place.
    e->isPool = false;
    engine::SceneObject* model = engine::SceneObject::Create("Model");
    engine::Handle<engine::SceneObject> child(engine::SceneObject::Create("Child", model));
    e->LinkSceneObject(model);
    e->Destroy();
    // Teardown left the child under its parent, so it goes when the model is destroyed at the end
    // of the frame.
    EXPECT_EQ(child->Parent(), model);
    Frames(1);
    EXPECT_FALSE(child);
}

TEST_F(EntityTest, DestroyingTheLinkedObjectFromOutsideTearsTheEntityDownOnce) {
    auto e = NewEntity();
    Hook<HookA>(*e, "A");
    engine::SceneObject* model = engine::SceneObject::Create("Model");
    e->LinkSceneObject(model);
    engine::Object::Destroy(model);
    EXPECT_TRUE(e->CheckStatusType(EEntityStatusType::Alive)) << "Destroy acts at the end of the frame";
    // The frame carries out the destruction, and the link on the object then tears its entity
    // down.
    Frames(1);
    EXPECT_TRUE(e->CheckStatusType(EEntityStatusType::Destroyed));
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"A.DeInit"});
    EXPECT_EQ(e->entityLink(), nullptr);

    // Torn down first: the link does not tear it down again.
    auto f = NewEntity();
    Hook<HookB>(*f, "B");
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    f->LinkSceneObject(other);
    // Teardown unlinks at once, so when the object goes in the next frame its link has no entity
    // left, and B.DeInit stays single.
    f->Destroy();
    Frames(1);
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"B.DeInit"});
}

TEST_F(EntityTest, ALuaTableIsAScriptComponentWithItsHooks) {
    engine::LuaVm vm;
    // The script's SetupComponent reads self.entity.networkId, so the entity exports have to be in
    // the VM before any hook runs.
    ZanGame::RegisterEntityLuaExports();
    ASSERT_TRUE(ZanGame::LuaExports::InstallAll(vm));
    vm.DoString(R"(
        log = {}
        comp = {name = "hud", enabled = true}
        function comp:SetupComponent() log[#log + 1] = "setup:" .. tostring(self.entity.networkId) end
        function comp:ComponentInit() log[#log + 1] = "init" end
        function comp:ComponentDeInit() log[#log + 1] = "deinit" end
    )");
    auto e = NewEntity();
    std::shared_ptr<IEntityComponent> c = e->AddEntityComponent(vm.Global().Get("comp").AsTable());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "hud");
    EXPECT_TRUE(c->enabled());
    EXPECT_FALSE(c->isDestroyed()) << "nil reads as false";
    // The table's name field is the key in both places, the entity and the world.
    EXPECT_EQ(e->GetEntityComponent("hud"), c);
    EXPECT_EQ(world->AnyComponent("hud"), c);
    e->Init();
    e->RemoveEntityComponent("hud");
    // "setup:1" shows that the entity was set before the Setup hook ran, and that the first entity
    // of a fresh world has networkId 1.
    EXPECT_EQ(vm.DoString("return table.concat(log, ',')").front().AsString(), "setup:1,init,deinit");
    EXPECT_EQ(e->AddEntityComponent(engine::LuaTableRef()), nullptr) << "nil gives none";
    // `world` is a fixture member and would outlive the local VM, so it is dropped first, while
    // the script tables can still be reached.
    world.reset();
    vm.Shutdown();
}

}  // namespace
