// Scene loading: single against additive, persistence across loads, destroy hooks of the
// unloaded objects, end-of-frame timing of synchronous loads, asynchronous progress with
// activation held, and the registry of scene names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../device/TempFolder.h"
#include "TemplateTestComponents.h"
#include "engine/assets/Asset.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace templatetest {
namespace {

using engine::LoadSceneMode;
using engine::SceneManager;
using engine::SceneObject;
using Calls_ = std::vector<std::string>;

// Drives SceneManager through whole engine frames with scene documents written to a temporary
// folder. A successful load only queues the change, so the tests run E().Frame() before they look
// for new objects. Results are judged by the lifecycle calls that the test components log, by the
// scene and root names, and by the active scene. The log is shared and TakeCalls empties it, so a
// test drains it after its setup to keep those calls out of the next comparison. The fixture
// registers four names before each test, one of which has a file that does not parse.
class SceneTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The folder has to exist first: an ofstream does not create directories, and Write does
        // not check whether the file opened.
        std::filesystem::create_directories(folder_ / "Scenes");
        Write("Start", R"({"roots": [{"name": "Lobby", "components": [{"type": "Marker"}],
                              "children": [{"name": "Pooled", "components": [{"type": "Marker"}]}]},
                             {"name": "Hud", "components": [{"type": "Marker"}]}]})");
        // Road's Probe targets Sun, a separate root that comes later in the document, so the
        // reference can't be resolved from Road's own subtree.
        Write("Level", R"({"roots": [{"name": "Road", "components": [{"type": "Probe", "properties": {"target": "Sun"}}]},
                             {"name": "Sun", "components": [{"type": "Marker"}]}]})");
        Write("Empty", R"({"roots": []})");
        SceneManager::SetBuiltinScenes({"Start", "Level", "Empty", "Broken"}, folder_ / "Scenes");
        std::ofstream(folder_ / "Scenes/Broken.scene") << "{ not json";
    }
    void TearDown() override {
        // These settings are static and outlive the fixture object. The asynchronous test raises
        // the frame count to 3, which would otherwise slow the loads of later tests.
        engine::AssetDatabase::SetAsyncFrames(1);
        SceneManager::SetBuiltinScenes({}, {});
        DocumentTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / ("Scenes/" + name + ".scene")) << text;
    }
    // Lists "scene:root" in the order of the engine's scenes and of the roots in each. A loaded
    // scene without roots adds no entry, so "Empty" can be active and still not show up here.
    static std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (engine::Scene* s : engine::Engine::Current().Scenes()) {
            for (SceneObject* r : s->GetRoots()) names.push_back(s->Name() + ":" + r->Name());
        }
        return names;
    }

    // The calls so far without the per-frame ones (Start, Update).
    static Calls_ TakeLifecycle() {
        Calls_ out;
        for (std::string& c : TakeCalls()) {
            // The test is on the suffix: "Road.Probe.Update" is dropped, while free text such as
            // "still here: yes" stays.
            if (!c.ends_with(".Start") && !c.ends_with(".Update")) out.push_back(std::move(c));
        }
        return out;
    }

    engine::testing::TempFolder folder_;
};

TEST_F(SceneTest, RegistryKnowsBuiltinScenesByNameInAnyCase) {
    EXPECT_EQ(SceneManager::StartSceneName(), "Start");
    EXPECT_TRUE(SceneManager::HasScene("level"));
    EXPECT_FALSE(SceneManager::HasScene("Nowhere"));
    EXPECT_NE(SceneManager::FindSceneAsset("LEVEL"), nullptr);
    EXPECT_EQ(SceneManager::FindSceneAsset("Level"), SceneManager::FindSceneAsset("level"));  // read once

    engine::LogCapture log;
    // An unknown name is refused at the call itself: the synchronous form returns false, and the
    // asynchronous one returns null instead of an operation.
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Scene 'Nowhere' couldn't be loaded", engine::LogLevel::Error));
    // This name is registered but its text is not JSON. The failure comes back from the call,
    // before any frame has run.
    EXPECT_FALSE(SceneManager::LoadScene("Broken"));
    EXPECT_TRUE(log.Contains("Scene 'Broken' is not a scene document", engine::LogLevel::Error));
}

TEST_F(SceneTest, SingleReplacesEverythingButPersistentRootsAdditiveAddsToIt) {
    SceneObject* before = SceneObject::Create("Before");
    before->AddComponent<Marker>();
    SceneObject* app = SceneObject::Create("App");
    // App itself has no component, so Pool's Marker is what would show up in the log if the
    // persistent subtree were torn down.
    SceneObject* pool = SceneObject::Create("Pool", app);
    pool->AddComponent<Marker>();
    SceneObject::DontDestroyOnLoad(app);
    TakeCalls();

    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    E().Frame();
    // The old scene is finished before the first new Awake. New objects follow depth first, with
    // Awake and OnEnable paired per object: Lobby, its child Pooled, then Hud. Pool is absent
    // because its root persists.
    EXPECT_EQ(TakeLifecycle(), (Calls_{"Before.Marker.OnDisable", "Before.Marker.OnDestroy", "Lobby.Marker.Awake",
                                   "Lobby.Marker.OnEnable", "Pooled.Marker.Awake", "Pooled.Marker.OnEnable",
                                   "Hud.Marker.Awake", "Hud.Marker.OnEnable"}));
    EXPECT_EQ(RootNames(), (Calls_{"Start:Lobby", "Start:Hud", "DontDestroyOnLoad:App"}));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Start");

    // Additive: nothing goes, the active scene stays.
    ASSERT_TRUE(SceneManager::LoadScene("Level", LoadSceneMode::Additive));
    E().Frame();
    EXPECT_EQ(RootNames(), (Calls_{"Start:Lobby", "Start:Hud", "Level:Road", "Level:Sun", "DontDestroyOnLoad:App"}));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Start");
    SceneObject* road = SceneObject::FindByName("Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->GetComponent<Probe>()->target.Get(), SceneObject::FindByName("Sun"));  // across roots
    TakeCalls();

    // Single: every scene's roots go, children before parents, OnDisable then OnDestroy.
    SceneObject* spawned = SceneObject::Create("Spawned", SceneObject::FindByName("Lobby"));
    spawned->AddComponent<Marker>();
    TakeCalls();
    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    E().Frame();
    // The two phases run per root, not over the whole scene: Lobby's tree gets all its OnDisable
    // calls, then all its OnDestroy calls, and only then does Hud begin. Roots of the additive
    // Level scene follow those of Start.
    EXPECT_EQ(TakeLifecycle(), (Calls_{"Pooled.Marker.OnDisable", "Spawned.Marker.OnDisable", "Lobby.Marker.OnDisable",
                             "Pooled.Marker.OnDestroy", "Spawned.Marker.OnDestroy", "Lobby.Marker.OnDestroy",
                             "Hud.Marker.OnDisable", "Hud.Marker.OnDestroy", "Road.Probe.OnDisable",
                             "Road.Probe.OnDestroy", "Sun.Marker.OnDisable", "Sun.Marker.OnDestroy"}));
    EXPECT_EQ(RootNames(), (Calls_{"DontDestroyOnLoad:App"}));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Empty");
    // Pool has now come through two single loads without being disabled.
    EXPECT_EQ(pool->GetComponent<Marker>()->IsActiveAndEnabled(), true);
    // Objects made without a parent now join the loaded scene.
    SceneObject* later = SceneObject::Create("Later");
    EXPECT_EQ(later->GetScene(), &SceneManager::GetActiveScene());
}

TEST_F(SceneTest, PersistenceOfANonRootIsRefused) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", root);
    engine::LogCapture log;
    SceneObject::DontDestroyOnLoad(child);
    EXPECT_TRUE(log.Contains("not a root object", engine::LogLevel::Warning));
    // The handle reads as empty once its object is destroyed, so it can be tested after the frame,
    // when a raw pointer would dangle.
    engine::Handle<SceneObject> kept(child);
    SceneManager::LoadScene("Empty");
    E().Frame();
    EXPECT_FALSE(kept);
}

// A synchronous load asked for inside Update: the caller lives to the end of the frame, the
// new scene is built then, and its Start comes in the next frame before its first Update.
class LoadsInUpdate : public Recorded {
public:
    void Update() override {
        Rec("Update");
        // Without the flag, a caller that outlived the frame would ask for the load again on each
        // Update.
        if (!asked) {
            asked = true;
            SceneManager::LoadScene("Level");
            // This entry lands in the same log as the lifecycle calls, so its place before
            // OnDisable shows that LoadScene returned with the caller still alive.
            Calls().push_back(std::string("still here: ") + (Owner()->IsAlive() ? "yes" : "no"));
        }
    }
    bool asked = false;
};
ZAN_COMPONENT(LoadsInUpdate, Recorded)

// Tells what its Awake sees of the subtree below its object.
class SubtreeSeer : public Recorded {
public:
    void Awake() override {
        // Find takes a path relative to the owner. A null result is reported as "no" below instead
        // of being dereferenced.
        SceneObject* wheel = Owner()->Find("Frame/Wheel");
        Calls().push_back(std::string("wheel active: ") + (wheel && wheel->ActiveInHierarchy() ? "yes" : "no") +
                          ", marker found: " + (GetComponentInChildren<Marker>() ? "yes" : "no") +
                          ", found by name: " + (SceneObject::FindByName("Wheel") ? "yes" : "no"));
    }
};
ZAN_COMPONENT(SubtreeSeer, Recorded)

TEST_F(SceneTest, ARootsAwakeSeesItsWholeSubtreeLoaded) {
    // Wheel sits two levels down, below a Frame without components, so the checks reach past the
    // direct children.
    Write("Bike", R"({"roots": [{"name": "Bike", "components": [{"type": "SubtreeSeer"}],
                                 "children": [{"name": "Frame", "children": [
                                     {"name": "Wheel", "components": [{"type": "Marker"}]}]}]}]})");
    SceneManager::SetBuiltinScenes({"Start", "Level", "Empty", "Broken", "Bike"}, folder_ / "Scenes");
    ASSERT_TRUE(SceneManager::LoadScene("Bike"));
    E().Frame();
    const Calls_ calls = TakeLifecycle();
    ASSERT_FALSE(calls.empty());
    // The first entry comes from Bike's own Awake, which runs before that of Wheel's Marker. The
    // objects below are therefore in place and active before their components wake.
    EXPECT_EQ(calls.front(), "wheel active: yes, marker found: yes, found by name: yes");
}

TEST_F(SceneTest, SynchronousLoadTakesEffectAtTheEndOfTheFrame) {
    SceneObject* caller = SceneObject::Create("Caller");
    caller->AddComponent<LoadsInUpdate>();
    E().Frame();
    Calls_ calls = TakeCalls();
    // Awake and OnEnable come from AddComponent, before the frame. Within the frame the caller
    // gets Start and Update, then is torn down, and only then are Road and Sun built.
    const Calls_ expected{"Caller.LoadsInUpdate.Awake", "Caller.LoadsInUpdate.OnEnable", "Caller.LoadsInUpdate.Start",
                          "Caller.LoadsInUpdate.Update", "still here: yes", "Caller.LoadsInUpdate.OnDisable",
                          "Caller.LoadsInUpdate.OnDestroy", "Road.Probe.Awake", "Road.Probe.OnEnable",
                          "Sun.Marker.Awake", "Sun.Marker.OnEnable"};
    EXPECT_EQ(calls, expected);
    E().Frame();
    // All Start calls of the new scene come before the first Update, not object by object.
    EXPECT_EQ(TakeCalls(), (Calls_{"Road.Probe.Start", "Sun.Marker.Start", "Road.Probe.Update", "Sun.Marker.Update"}));
}

TEST_F(SceneTest, AsynchronousLoadProgressAndActivation) {
    struct Case {
        const char* name;
        int k;
        bool hold;
        // Loading fills the range up to 0.9 and activation gives the rest. With k = 3 the steps
        // are 0.3 and 0.6; the third frame would reach 0.9, but activation in that same frame
        // makes it 1.0 unless it is held.
        std::vector<float> progress;  // after each frame, until done
        // Compared with the zero-based frame index: 3 allows activation just before the fourth
        // frame, so three frames report 0.9 and the fourth reports 1.0.
        int releaseAfter;             // frames before activation is allowed (hold only)
    };
    const Case cases[] = {
        {"k = 1", 1, false, {1.0f}, 0},
        {"k = 3", 3, false, {0.3f, 0.6f, 1.0f}, 0},
        {"k = 1, held for 3 frames", 1, true, {0.9f, 0.9f, 0.9f, 1.0f}, 3},
        {"k = 3, held", 3, true, {0.3f, 0.6f, 0.9f, 0.9f, 1.0f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves Level loaded. Without a reset, Road would be found from the
        // first frame on.
        engine::Engine::Reset();
        TakeCalls();
        engine::AssetDatabase::SetAsyncFrames(c.k);
        SceneObject* old = SceneObject::Create("Old");
        old->AddComponent<Marker>();
        auto op = SceneManager::LoadSceneAsync("Level");
        ASSERT_NE(op, nullptr);
        // This has to come before the first frame, since with k = 1 that frame would already
        // activate the scene.
        if (c.hold) op->SetAllowSceneActivation(false);
        EXPECT_FALSE(op->IsDone());
        EXPECT_EQ(op->Progress(), 0.0f);
        // Drops the Awake and OnEnable of Old, so that the log read after the loop starts with its
        // teardown.
        TakeCalls();
        for (std::size_t f = 0; f < c.progress.size(); ++f) {
            if (c.hold && static_cast<int>(f) == c.releaseAfter) op->SetAllowSceneActivation(true);
            E().Frame();
            const bool last = f + 1 == c.progress.size();
            EXPECT_NEAR(op->Progress(), c.progress[f], 1e-6f) << "frame " << f + 1;
            EXPECT_EQ(op->IsDone(), last) << "frame " << f + 1;
            // Road appears and Old disappears in the very frame that reports done; no earlier
            // frame shows a partial swap.
            EXPECT_EQ(SceneObject::FindByName("Road") != nullptr, last) << "frame " << f + 1;
            EXPECT_EQ(SceneObject::FindByName("Old") != nullptr, !last) << "frame " << f + 1;
        }
        EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
        Calls_ calls = TakeLifecycle();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "Old.Marker.OnDisable");
        EXPECT_EQ(calls[1], "Old.Marker.OnDestroy");
    }
}

}  // namespace
}  // namespace templatetest
