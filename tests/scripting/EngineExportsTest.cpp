// The engine surface of the scripts' own screens (scene objects, transforms,
// components, instantiate and destroy, time, text, image, button) and the player
// preferences, driven from Lua.

#include <filesystem>
#include <string>

#include "ScriptingTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using engine::LuaValue;
using engine::SceneObject;
using engine::Vector3;

// Native code and Lua work on the same engine objects here: a chunk passed to Run changes them
// through the exported classes, and the native pointers then show what arrived, or the other way
// round. The chunks of a test share one VM, so a global set in one chunk is still there for the
// next, while a local is gone. ErrorOf returns the message of a chunk that is expected to fail.
// SetUp builds the tree Root/Panel/Label that the scene tests start from.
class EngineExportsTest : public scriptingtest::ExportsTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the VM used below belongs to it.
        ExportsTest::SetUp();
        root = SceneObject::Create("Root");
        panel = SceneObject::Create("Panel", root);
        label = SceneObject::Create("Label", panel);
        // Root is the one object handed over; the scripts reach Panel and Label by path, which
        // puts Find to work as well.
        vm().Global().Set(LuaValue("root"), root);
    }
    // Plain pointers that keep nothing alive: once a script destroys Panel, neither panel nor
    // label may be dereferenced.
    SceneObject* root = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* label = nullptr;
};

TEST_F(EngineExportsTest, SceneObjectsAndTransforms) {
    // labelT and label are deliberately globals, since the later chunks of this test read them
    // again.
    Run(R"(
        local t = root.transform
        labelT = t:Find("Panel/Label")
        label = labelT.sceneObject
        label.name = "Title"
        label.layer = 5
        label:SetActive(false)
        labelT.localPosition = Vector3.new(1, 2, 3)
        root.transform.position = Vector3.new(10, 0, 0)
        labelT:SetParent(root.transform, false)        -- keeps the local pose
    )");
    EXPECT_EQ(label->Name(), "Title");
    EXPECT_EQ(label->Layer(), 5);
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_EQ(label->Parent(), root);
    EXPECT_EQ(label->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    // Root sits at (10, 0, 0) and the label kept its local (1, 2, 3), so the world position is the
    // sum, (11, 2, 3).
    EXPECT_EQ(label->GetTransform()->Position(), Vector3(11, 2, 3));
    EXPECT_EQ(Run("return root.transform.childCount").AsInteger(), 2);
    // Child indices start at 0, unlike Lua sequences: 1 is the second child, and 2 is past the end
    // and gives nil instead of an error. rawequal shows that one native object comes back as the
    // same Lua value, not as a fresh wrapper.
    EXPECT_TRUE(Run("return rawequal(root.transform:GetChild(1), labelT) and root.transform:GetChild(2) == nil")
                    .AsBool());
    EXPECT_TRUE(Run("return root.transform:Find('Nope') == nil and label.activeSelf == false").AsBool());
    // Both scales are still 1, so the sum is 2.
    EXPECT_EQ(Run("return labelT.lossyScale.x + labelT.localScale.y").AsNumber(), 2.0);
    Run("labelT:SetParent(nil)");  // a root, world pose kept
    EXPECT_EQ(label->Parent(), nullptr);
    // Had the local pose been kept, as in the call with false above, this would read (1, 2, 3).
    EXPECT_EQ(label->GetTransform()->Position(), Vector3(11, 2, 3));
    EXPECT_NE(ErrorOf("label.activeSelf = true").find("SceneObject.activeSelf is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("label.transform = nil").find("SceneObject.transform is read-only"), std::string::npos);
}

TEST_F(EngineExportsTest, ComponentsByTypeName) {
    // The component variables stay global so that the chunks after the native checks can compare
    // and change them.
    Run(R"(
        local o = root.transform:Find("Panel").sceneObject
        rect = o:AddComponent("RectTransform")
        text = o:AddComponent("Text")
        text.text = "Hello"
        image = o:AddComponent(Image)                  -- a class table names the type too
        image.fillAmount = 0.25
        image.color = Color.new(1, 0, 0, 1)
        sameRect = rawequal(o:GetComponent("RectTransform"), rect)
        rect.sizeDelta = Vector2.new(200, 50)
        rect.anchoredPosition = Vector2.new(3, 4)
        same = rawequal(o:GetComponent(Text), text)
        clicks = 0
        button = o:AddComponent("Button")
        button.onClick:Add(function() clicks = clicks + 1 end)
    )");
    auto* text = panel->GetComponent<engine::Text>();
    auto* image = panel->GetComponent<engine::Image>();
    auto* rect = panel->GetComponent<engine::RectTransform>();
    // Stops the test here if a component is missing, since the lines below dereference all three.
    ASSERT_TRUE(text && image && rect);
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_EQ(image->GetColor(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(rect->SizeDelta(), engine::Vector2(200, 50));
    EXPECT_EQ(rect->AnchoredPosition(), engine::Vector2(3, 4));
    EXPECT_TRUE(Run("return same and sameRect and rawequal(text.sceneObject, image.sceneObject)").AsBool());
    // Lua's getmetatable returns the __metatable field when there is one, so a string here means
    // the scripts get the class name and not the metatable itself.
    EXPECT_EQ(Run("return getmetatable(rect)").AsString(), "RectTransform");
    // A native press has to reach the Lua closure added to onClick, taking clicks from 0 to 1.
    panel->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Run("return clicks").AsInteger(), 1);
    Run("button.enabled = false");
    EXPECT_FALSE(panel->GetComponent<engine::Button>()->Enabled());
    // Panel, a child of Root, does have an Image: the lookup stays on the object itself, and a
    // miss gives nil.
    EXPECT_TRUE(Run("return root:GetComponent('Image') == nil").AsBool());
    // Argument numbers leave out the object before the colon, so the type name counts as #1.
    EXPECT_NE(ErrorOf("root:AddComponent('Nope')")
                  .find("bad argument #1 to 'SceneObject.AddComponent' (unknown component type 'Nope')"),
              std::string::npos);
    EXPECT_NE(ErrorOf("root:GetComponent(5)").find("(component type name expected, got number)"), std::string::npos);
}

TEST_F(EngineExportsTest, InstantiateAndDestroy) {
    Run(R"(
        copy = Object.Instantiate(root.transform:Find("Panel").sceneObject, root.transform)
        copyLabel = copy.transform:Find("Label")
    )");
    // The copy joins Panel under Root at index 1, with the name unchanged; the pointer comparison
    // below tells the two apart.
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->GetChild(1)->Name(), "Panel");
    EXPECT_NE(root->GetChild(1), panel);
    EXPECT_TRUE(Run("return copyLabel ~= nil").AsBool());
    // Destroy waits for the end of the frame; the object reads as destroyed after it.
    Run("Object.Destroy(copy)");
    EXPECT_EQ(root->ChildCount(), 2u);
    E().Frame();
    EXPECT_EQ(root->ChildCount(), 1u);
    EXPECT_NE(ErrorOf("return copy.name").find("destroyed object SceneObject"), std::string::npos);
    // copyLabel was never passed to Destroy: it went with its parent, and the message names its
    // own class, Transform.
    EXPECT_NE(ErrorOf("return copyLabel.childCount").find("destroyed object Transform"), std::string::npos);
    // No Frame call follows, because DestroyImmediate has to take effect before the chunk returns.
    Run("panel = root.transform:Find('Panel').sceneObject; Object.DestroyImmediate(panel)");
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_TRUE(vm().IsLiveObject(Run("return root")));
    // The Lua value outlives the native object, so a variable that is not nil may still refer to
    // something destroyed.
    EXPECT_FALSE(vm().IsLiveObject(Run("return panel")));
    EXPECT_NE(ErrorOf("Object.Instantiate(nil, nil)").find("no overload of 'Object.Instantiate'"),
              std::string::npos);
}

TEST_F(EngineExportsTest, TimeReadsTheEngineClock) {
    for (int i = 0; i < 6; ++i) E().Frame();
    EXPECT_NEAR(Run("return Time.deltaTime").AsNumber(), engine::Time::DeltaTime(), 1e-6);
    // One frame of the test engine lasts 1/60 of a second.
    EXPECT_NEAR(Run("return Time.unscaledDeltaTime").AsNumber(), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(Run("return Time.time").AsNumber(), engine::Time::GameTime(), 1e-9);
    EXPECT_EQ(Run("return Time.timeScale").AsNumber(), 1.0);
    EXPECT_NE(ErrorOf("Time.timeScale = 0").find("Time.timeScale is read-only"), std::string::npos);
}

class PreferencesExportsTest : public scriptingtest::ExportsTest {};

TEST_F(PreferencesExportsTest, TypedValuesHasDeleteAndSave) {
    const std::string data = scriptingtest::ScratchFolder("prefs");
    scriptingtest::InstallDeviceServices("", data);
    Run(R"(
        PlayerPreferences.SetInt("EquipmentOwnKey.count", 3)
        PlayerPreferences.SetFloat("volume", 0.5)
        PlayerPreferences.SetString("EquipmentOwnKey", "1,2,3")
        saved = PlayerPreferences.Save()
    )");
    engine::PlayerPrefs& prefs = engine::DeviceServices::Current()->Prefs();
    EXPECT_EQ(prefs.GetInt("EquipmentOwnKey.count"), 3);
    EXPECT_FLOAT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_EQ(prefs.GetString("EquipmentOwnKey"), "1,2,3");
    EXPECT_TRUE(Run("return saved").AsBool());
    EXPECT_TRUE(std::filesystem::exists(prefs.FilePath()));
    // 3 is the stored value and 7 the default for a key that does not exist, hence 10.
    EXPECT_EQ(Run("return PlayerPreferences.GetInt('EquipmentOwnKey.count') + PlayerPreferences.GetInt('nope', 7)")
                  .AsInteger(),
              10);
    EXPECT_EQ(Run("return PlayerPreferences.GetString('EquipmentOwnKey') .. PlayerPreferences.GetString('x', 'd')")
                  .AsString(),
              "1,2,3d");
    // 0.5 has an exact binary form, so the exact comparison holds even if the value passes through
    // a float.
    EXPECT_EQ(Run("return PlayerPreferences.GetFloat('volume')").AsNumber(), 0.5);
    Run("PlayerPreferences.DeleteKey('volume')");
    EXPECT_FALSE(Run("return PlayerPreferences.HasKey('volume')").AsBool());
    EXPECT_TRUE(Run("return PlayerPreferences.HasKey('EquipmentOwnKey')").AsBool());
    // 1.5 has no integer form and is refused, not cut down to 1.
    EXPECT_NE(ErrorOf("PlayerPreferences.SetInt('k', 1.5)").find("bad argument #2 to 'PlayerPreferences.SetInt'"),
              std::string::npos);
    // Protected storage stays out of reach.
    EXPECT_TRUE(Run("return ProtectedStorage == nil").AsBool());
}

TEST_F(PreferencesExportsTest, WithoutDeviceServicesReadsGiveDefaults) {
    // The write is dropped without raising an error in the script; had it been kept, the read
    // would give 1 and not the default 4.
    EXPECT_EQ(Run("PlayerPreferences.SetInt('a', 1); return PlayerPreferences.GetInt('a', 4)").AsInteger(), 4);
    // The or yields false only when both calls do, so one check covers Save and HasKey.
    EXPECT_FALSE(Run("return PlayerPreferences.Save() or PlayerPreferences.HasKey('a')").AsBool());
    EXPECT_TRUE(log.Contains("PlayerPreferences.SetInt: no device services are installed", engine::LogLevel::Error));
}

}  // namespace
