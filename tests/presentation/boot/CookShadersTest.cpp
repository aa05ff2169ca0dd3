// The shader registry: look-ups through the registry and the engine, the registry's
// creation from a scene-style list, and the warm-up's frames and completion.

#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"
#include "presentation/boot/CookShaders.h"

namespace {

using ZanGame::CookShaders;

// Tests the shader registry on shaders declared by name in a fresh engine: look-ups, the list and
// map it builds, its lifetime and its warm-up. The registry resolves its names when its object is
// activated, so shaders are declared first and MakeRegistry sets the names before activation.
// CookShaders::Find needs a live registry in the static Instance, looks in that registry's map and
// then asks the engine. InitData makes a cube under the registry's object, gives it one shader of
// the list per frame and calls the callback once the list has run out.
engine::Shader* Declare(const std::string& name) {
    engine::ShaderDefinition d;
    d.name = name;
    return engine::Shader::Register(d);
}

class CookShadersTest : public boottest::BootTest {
protected:
    // A registry created (activated) with the list of names as a scene gives it; a null
    // tree gives no list.
    CookShaders* MakeRegistry(const engine::json::Tree& names, const std::string& objectName = "Shaders") {
        engine::SceneObject* o = engine::SceneObject::Create(objectName);
        // Inactive while the component is added; otherwise the registry would start up before
        // shaderNames is filled and find no list.
        o->SetActive(false);
        auto* registry = o->AddComponent<CookShaders>();
        registry->shaderNames = names;
        o->SetActive(true);
        return registry;
    }
    static engine::json::Tree Names(const std::vector<std::string>& names) {
        engine::json::Tree t;
        // Makes the tree a list even when there are no names. The difference matters: an empty
        // list completes the warm-up at once, a null tree never does.
        t.MutableElements();
        for (const auto& n : names) t.PushBack(engine::json::Tree(n));
        return t;
    }
};

TEST_F(CookShadersTest, FindGoesThroughTheRegistryThenTheEngine) {
    engine::Shader* a = Declare("PP/A");
    Declare("PP/Unlisted");
    EXPECT_EQ(CookShaders::Find("PP/A"), nullptr) << "no registry: nothing, even for a shader the engine knows";

    CookShaders* registry = MakeRegistry(Names({"PP/A"}));
    EXPECT_EQ(CookShaders::Instance.Get(), registry);
    EXPECT_EQ(CookShaders::Find("PP/A"), a);
    EXPECT_EQ(registry->shaderMap.size(), 1u);

    // Not listed: the engine's shader, not remembered; asked again next time.
    EXPECT_EQ(CookShaders::Find("PP/Unlisted"), engine::Shader::Find("PP/Unlisted"));
    EXPECT_EQ(registry->shaderMap.count("PP/Unlisted"), 0u);
    // Neither the map nor the engine knows this name, so the result is null.
    EXPECT_EQ(CookShaders::Find("PP/Nowhere"), nullptr);

    engine::Object::DestroyImmediate(registry->Owner());
    // The engine still knows PP/A, so this null comes only from the loss of the registry.
    EXPECT_EQ(CookShaders::Find("PP/A"), nullptr) << "a destroyed registry counts as none";
}

TEST_F(CookShadersTest, TheFirstEntryOfANameWinsAndUnknownNamesLeaveEmptyEntries) {
    engine::Shader* a = Declare("PP/A");
    Declare("PP/B");
    engine::LogCapture log;
    CookShaders* registry = MakeRegistry(Names({"PP/A", "PP/Missing", "PP/B", "PP/A"}));
    ASSERT_TRUE(registry->shaders.has_value());
    // The list keeps one place for each name given, the unknown one and the repeated one included,
    // so positions match shaderNames.
    ASSERT_EQ(registry->shaders->size(), 4u);
    EXPECT_FALSE((*registry->shaders)[1]) << "an unknown name is an empty entry";
    EXPECT_TRUE(log.Contains("PP/Missing", engine::LogLevel::Warning));
    // Four entries give two keys: PP/Missing gets none, and the second PP/A falls on the key that
    // is already there.
    EXPECT_EQ(registry->shaderMap.size(), 2u);
    EXPECT_EQ(CookShaders::Find("PP/A"), a);

    // The map is not rebuilt by SetShaders.
    registry->SetShaders({Declare("PP/C")});
    EXPECT_EQ(registry->shaderMap.count("PP/C"), 0u);
    // SetShaders replaces the list, so one entry is left of the four, while the map still holds
    // what activation put in it.
    EXPECT_EQ(registry->shaders->size(), 1u);
}

TEST_F(CookShadersTest, ALaterRegistryReplacesTheEarlierOne) {
    engine::Shader* a = Declare("PP/A");
    Declare("PP/B");
    // This registry's map holds PP/A, but it is no longer consulted once the second registry takes
    // over Instance.
    MakeRegistry(Names({"PP/A"}), "First");
    CookShaders* second = MakeRegistry(Names({"PP/B"}), "Second");
    EXPECT_EQ(CookShaders::Instance.Get(), second);
    EXPECT_EQ(CookShaders::Find("PP/A"), a) << "asked of the engine now";
    EXPECT_EQ(second->shaderMap.count("PP/A"), 0u);
}

TEST_F(CookShadersTest, AListedRegistrySurvivesSceneLoadsAndOneWithoutAListDoesNot) {
    Declare("PP/A");
    CookShaders* listed = MakeRegistry(Names({"PP/A"}), "Listed");
    // A default tree is null, so shaders stays without a value, which is not the same as an empty
    // list.
    CookShaders* bare = MakeRegistry(engine::json::Tree(), "Bare");
    EXPECT_FALSE(bare->shaders.has_value());
    EXPECT_TRUE(bare->shaderMap.empty());
    // No scene is loaded here. The check is that activation put the listed registry's object into
    // the persistent scene, which outlives scene loads, and left the bare one outside it.
    EXPECT_EQ(listed->Owner()->GetScene(), &E().PersistentScene());
    EXPECT_NE(bare->Owner()->GetScene(), &E().PersistentScene());
}

TEST_F(CookShadersTest, WarmUpDrawsEachShaderForOneFrameAndCompletesOnce) {
    engine::Shader* a = Declare("PP/A");
    engine::Shader* b = Declare("PP/B");
    engine::Shader* c = Declare("PP/C");
    CookShaders* registry = MakeRegistry(Names({"PP/A", "PP/B", "PP/C"}));
    int completions = 0;
    // The first step runs inside this call. With three shaders the cube shows A now, B after one
    // frame and C after two; the step after the third frame finds the list at its end and
    // completes.
    registry->InitData([&completions] { ++completions; });

    engine::SceneObject* cube = registry->Owner()->Find("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetTransform()->LocalPosition(), (engine::Vector3{0.0f, 0.0f, 4.0f}));
    auto* renderer = cube->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Reads the material anew on each call, since a step may give the renderer another one. Null
    // means there is no material or it is not a RuntimeMaterial.
    auto shaderNow = [&] {
        auto* m = dynamic_cast<engine::RuntimeMaterial*>(renderer->SharedMaterial());
        return m != nullptr ? m->GetShader() : nullptr;
    };
    EXPECT_EQ(shaderNow(), a);
    E().Frame();
    EXPECT_EQ(shaderNow(), b);
    E().Frame();
    EXPECT_EQ(shaderNow(), c);
    EXPECT_EQ(completions, 0);
    E().Frame();  // the fourth step, three frames after the start
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(registry->CookShadersCompleteCallback) << "cleared once called";
    EXPECT_EQ(registry->Owner()->Find("Cube"), nullptr) << "the cube goes at the end of that frame";
    // More frames than the list has entries, to show that the steps have stopped and the callback
    // is not called again.
    Frames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(CookShadersTest, WarmUpWithoutAListNeverCompletesAndWithAnEmptyOneCompletesAtOnce) {
    int bare = 0;
    // With no list, the callback stays uncalled both here and in the frames below, so a caller
    // that waits for it would wait forever.
    MakeRegistry(engine::json::Tree(), "Bare")->InitData([&bare] { ++bare; });
    int empty = 0;
    MakeRegistry(Names({}), "Empty")->InitData([&empty] { ++empty; });
    // No frame has run yet: an empty list reaches its end in the first step, inside InitData.
    EXPECT_EQ(empty, 1);
    Frames(3);
    EXPECT_EQ(bare, 0);
    EXPECT_EQ(empty, 1);
}

TEST_F(CookShadersTest, WarmUpSkipsEmptyEntriesButStillTakesTheirFrame) {
    engine::Shader* b = Declare("PP/B");
    engine::LogCapture log;
    // The unknown name stands first, so the warm-up meets an empty entry in its very first step.
    CookShaders* registry = MakeRegistry(Names({"PP/Missing", "PP/B"}));
    int completions = 0;
    registry->InitData([&completions] { ++completions; });
    EXPECT_TRUE(log.Contains("first shader of the list is missing", engine::LogLevel::Warning));
    // The cube and its renderer are made even though the first entry has no shader to show.
    auto* renderer = registry->Owner()->Find("Cube")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->SharedMaterial(), nullptr) << "nothing drawn for the empty entry";
    // The empty entry has used up this frame, so B shows after one frame and completion follows
    // after two, as it would with two known shaders.
    E().Frame();
    auto* m = dynamic_cast<engine::RuntimeMaterial*>(renderer->SharedMaterial());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShader(), b);
    E().Frame();
    EXPECT_EQ(completions, 1);
}

}  // namespace
