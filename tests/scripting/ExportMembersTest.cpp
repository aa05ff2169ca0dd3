// What the scripts see of the program: every exported class's members by name and
// kind ("I" instance, "S" static, "F" field, "F R" read-only field, "S F"/"S F R"
// static fields, "E"/"S E" events, "C" constructor), the records' field tables, the
// enumeration tables, and the export registry's areas.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ScriptingTestSupport.h"
#include "base/EventType.h"
#include "assets/GameLoaderUtility.h"
#include "assets/GameplayDataInfo.h"
#include "config/ConfigEnums.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMeta.h"
#include "config/RecordsMonster.h"
#include "engine/device/SystemLanguage.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/Ease.h"
#include "presentation/lua/LuaComponentsSetup.h"
#include "presentation/widgets/WidgetsSetup.h"
#include "presentation/hud/HudLuaExports.h"

namespace {

using Members = std::vector<std::string>;

// The members a VM really exports are flattened into strings such as "name F" and compared with
// lists written out below or derived from the C++ type tables. Listed reads the VM's side and
// Sorted orders the expected side. The fixture's tests use a VM that is already installed; the
// others register extra areas, install them into a VM of their own, compare, and then release the
// VM and remove the areas, so that later tests find the registry as it was.
Members Listed(const engine::LuaVm& vm, const std::string& cls, bool inherited = false) {
    Members out;
    for (const engine::LuaMemberInfo& m : vm.Members(cls, inherited)) {
        // The space sorts before letters and digits, so ordering whole strings gives the same
        // result as ordering by name: "asset F R" stays ahead of "assetBundleRef F R".
        out.push_back(m.name + " " + std::string(engine::LuaMemberKindCode(m.kind)));
    }
    return out;
}

// Takes a copy, so the lists in the tables can stay in the order that reads best. Only the
// expected side is sorted; the comparison relies on the VM listing its members by name.
Members Sorted(Members m) {
    std::sort(m.begin(), m.end());
    return m;
}

// One exported class and its complete list of own members, in any order. An empty list is a real
// expectation: the class exists but has nothing of its own to offer.
struct ClassCase {
    const char* cls;
    Members members;
};

// Lists what each class declares itself. Inherited members are left out, so Button has onClick
// here while enabled stands under Component. When an export is added, renamed, removed or changed
// in kind, the entry here has to change with it.
const std::vector<ClassCase>& ShellClasses() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<ClassCase> cases = {
        // ---- configuration ----
        {"DataManager",
         {"Instance S F R", "LoadJsonData I", "RetrieveDataDict I", "GetData I", "GetDataList I", "ClearDataPools I",
          "Unload I", "UnloadAll I", "Load I", "UnInit I", "AddDataCacheManager I", "LoadProtoData I"}},
        {"LanguageManager",
         {"Init S", "IsInit S F", "CurrentLanguage S F R", "SetConfig S", "SetLanguage S", "GetContent S",
          "ContainsFullKeyName S", "LoadDataTable S", "GetContentByKey S", "GetLanguageDataName S", "Release S",
          "CurrentLanguageIsChinese S", "Suffix S", "GetTexture2d S", "OnChangeLanguage S E",
          "c_configFileName S F R", "c_defaultModuleKey S F R", "c_DataFilePrefix S F R", "c_mainKey S F R",
          "c_valueKey S F R", "lanShort S F R"}},
        {"DataTable", {}},
        {"LanguageTextAdapter",
         {"texts F", "langKey F", "filters S F", "addFilter S", "isStartNum S", "isStartFilter S"}},
        {"LanguageImgAdapter", {"DOAllColor I", "imgs F", "langKey F"}},
        // ---- application base ----
        {"MyUtil", {"LogObj S", "GetUniqueIdentifier S"}},
        {"EventManager", {"Instance S F R", "Register I", "Remove I", "Send I", "SendString I"}},
        // ---- device ----
        {"PlayerPreferences",
         {"GetInt S", "SetInt S", "GetFloat S", "SetFloat S", "GetString S", "SetString S", "HasKey S",
          "DeleteKey S", "Save S"}},
        // ---- assets ----
        {"ResourceManager",
         {"Instance S F R", "AssetBundleDir S F R", "DefaultAssetPrefix S F R", "AssetBundleExt S F R",
          "StreamingAssetBundlePath S F R", "PersistentAssetBundlePath S F R", "PlatformSpecialPath S F R",
          "Initialize I", "GetAssetBundleName I", "GetAssetBundlePath I", "LoadAssetBundle I", "LoadAsset I",
          "LoadAssets I", "LoadAssetAsync I", "LoadScene I", "LoadSceneAsync I", "LoadAsyncAssetBundle I",
          "DelayedAssetDatabaseComplete I", "Shutdown I"}},
        {"AssetRef",
         {"assetBundleRef F R", "asset F R", "url F R", "name F R", "version F R", "path F R", "refCount F R",
          "Retain I", "Release I"}},
        {"AsyncAssetRef",
         {"assetBundleRef F R", "asset F R", "url F R", "name F R", "version F R", "path F R", "refCount F R",
          "isDown F R", "keepWaiting F R", "Retain I", "Release I"}},
        {"AssetBundleRef", {"GetRefCount I", "Retain I", "Release I"}},
        {"GameLoadingService",
         {"Instance S F R", "LoadGameplay I", "LoadState I", "Pause I", "Resume I", "IsLoading I"}},
        {"GameLoadingInfo",
         {"new C", "sceneName F", "gamePlayDataInfo F", "AddBundleName I", "AddResourceName I", "AddSoundBank I"}},
        // ---- engine surface of the scripts' screens ----
        {"Object", {"Instantiate S", "Destroy S", "DestroyImmediate S"}},
        {"SceneObject",
         {"name F", "activeSelf F R", "SetActive I", "transform F R", "layer F", "GetComponent I",
          "AddComponent I"}},
        {"Component", {"sceneObject F R", "transform F R", "enabled F"}},
        {"Transform",
         {"Find I", "SetParent I", "childCount F R", "GetChild I", "position F", "localPosition F", "rotation F",
          "localRotation F", "localScale F", "lossyScale F R"}},
        {"RectTransform", {"anchoredPosition F", "sizeDelta F"}},
        {"Text", {"text F"}},
        {"Image", {"sprite F", "fillAmount F", "color F"}},
        {"Button", {"onClick E"}},
        {"Time", {"deltaTime S F R", "unscaledDeltaTime S F R", "time S F R", "timeScale S F R"}},
        {"RoutineHandle", {"Stop I", "isRunning F R"}},
        // The event records handed to the scripts (copies).
        {"BaseEventData", {"used F R", "selectedObject F R"}},
        {"AxisEventData", {"moveVector F", "moveDir F"}},
        {"PointerEventData",
         {"new C", "pointerId F", "button F", "position F", "delta F", "pressPosition F", "scrollDelta F",
          "clickCount F", "clickTime F", "eligibleForClick F", "dragging F", "useDragThreshold F", "pointerEnter F R",
          "pointerPress F R", "rawPointerPress F R", "pointerDrag F R", "pointerCurrentRaycastObject F R",
          "isPointerMoving F R", "isScrolling F R"}},
        {"Collision", {"sceneObject F R", "relativeVelocity F R", "impulse F R", "contactCount F R", "contactPoints F R"}},
        // Assets are opaque.
        {"Asset", {}},
        {"TextAsset", {}},
        {"Texture2D", {}},
        {"Sprite", {}},
        {"AudioClip", {}},
        {"Template", {}},
    };
    return cases;
}

class ExportMembersTest : public scriptingtest::ExportsTest {};

TEST_F(ExportMembersTest, EveryExportedClassHasExactlyItsListedMembers) {
    for (const ClassCase& c : ShellClasses()) {
        // The class is checked first, so that a missing one is reported by name and is not
        // mistaken for a class with an empty list.
        ASSERT_TRUE(vm().HasClass(c.cls)) << c.cls;
        // Equality works both ways: a member missing from the VM fails, and so does an extra one
        // that is not listed. A mismatch does not end the loop, so one run shows all classes that
        // differ.
        EXPECT_EQ(Listed(vm(), c.cls), Sorted(c.members)) << c.cls;
    }
}

// Records expose their whole field table (base fields first: `id` included),
// read-write, except the default record linked at start-up, which is read-only.
template <class T>
Members RecordMembers(bool linkedDefault) {
    Members m;
    // The expected list comes from the type's own field table, so a field added to a record needs
    // no change in this test.
    for (const engine::Field& f : engine::TypeInfoOf<T>().fields) {
        const std::string name(f.name);
        // With linkedDefault set, defaultInfo becomes "defaultInfo F R", while defaultInfoId and
        // the other fields keep " F"; without it, every field is expected to be writable.
        m.push_back(name + (linkedDefault && name == "defaultInfo" ? " F R" : " F"));
    }
    return Sorted(m);
}

TEST_F(ExportMembersTest, RecordsExposeTheirFieldTables) {
    // The flag is true for the three records whose defaultInfo is linked at start-up. The lists
    // come back sorted and can be compared as they are.
    const std::vector<std::pair<const char*, Members>> cases = {
        {"CharacterInfo", RecordMembers<ZanGame::CharacterInfo>(true)},
        {"GunInfo", RecordMembers<ZanGame::GunInfo>(true)},
        {"RoleInfo", RecordMembers<ZanGame::RoleInfo>(true)},
        {"ItemInfo", RecordMembers<ZanGame::ItemInfo>(false)},
        {"MonsterInfo", RecordMembers<ZanGame::MonsterInfo>(false)},
        {"DefaultGunInfo", RecordMembers<ZanGame::DefaultGunInfo>(false)},
    };
    // The scripts create this record themselves, so it has a constructor. The field table knows
    // nothing of constructors, so the entry is added by hand and the list sorted again.
    Members start = RecordMembers<ZanGame::GameplayDataInfo>(false);
    start.push_back("new C");
    EXPECT_EQ(Listed(vm(), "GameplayDataInfo"), Sorted(start));
    for (const auto& [cls, members] : cases) {
        ASSERT_TRUE(vm().HasClass(cls)) << cls;
        EXPECT_EQ(Listed(vm(), cls), members) << cls;
        // Both sides of the comparison above come from the same field table, so a base field lost
        // there would go unnoticed. Looking for id by name catches that.
        EXPECT_NE(std::find(members.begin(), members.end(), "id F"), members.end()) << cls;
    }
    const Members gun = Listed(vm(), "GunInfo");
    // Names written out by hand for the same reason: they hold the expectation to something other
    // than the field table, and they show the one read-only field among writable ones.
    for (const char* m : {"damage F", "defaultInfoId F", "defaultInfo F R"}) {
        EXPECT_NE(std::find(gun.begin(), gun.end(), m), gun.end()) << m;
    }
}

TEST_F(ExportMembersTest, DerivedClassesReachTheirBasesMembers) {
    // With true, the list also holds what the class inherits: sceneObject and enabled come from
    // Component, Instantiate and Destroy from Object. Only some names are looked up, so the bases
    // can grow without touching this test.
    const Members text = Listed(vm(), "Text", true);
    for (const char* m : {"text F", "sceneObject F R", "enabled F", "Instantiate S", "Destroy S"}) {
        EXPECT_NE(std::find(text.begin(), text.end(), m), text.end()) << m;
    }
    const Members adapter = Listed(vm(), "LanguageTextAdapter", true);
    EXPECT_NE(std::find(adapter.begin(), adapter.end(), "sceneObject F R"), adapter.end());
    // Classes without members must still exist as globals, so that scripts can name them.
    EXPECT_TRUE(Run("return Texture2D ~= nil and Template ~= nil and Sprite ~= nil").AsBool());
}

// The enumeration tables: name -> value, as the program defines them, read-only.
std::map<std::string, std::int64_t> TableOf(engine::LuaVm& vm, const std::string& name) {
    std::map<std::string, std::int64_t> out;
    engine::LuaValue t = vm.Global().Get(engine::LuaValue(name));
    EXPECT_TRUE(t.IsTable()) << name;
    // The ASSERT macros cannot be used in a function that returns a value, so the failure is
    // recorded above and the empty map is returned. Callers must not take an empty map for a
    // match.
    if (!t.IsTable()) return out;
    // The copying is done in Lua because pairs honours a __pairs metamethod: a read-only table
    // that keeps its entries behind a metatable is still walked in full. The result is an ordinary
    // table that native code can go through directly. The three dots stand for the argument given
    // to Call.
    engine::LuaFunctionRef collect =
        vm.LoadString("local t = ...; local out = {}; for k, v in pairs(t) do out[k] = v end; return out");
    engine::LuaTableRef copy = collect.Call(t).front().AsTable();
    // Expects string keys and integer values, which is the shape of an enumeration table.
    copy.ForEach([&](const engine::LuaValue& k, const engine::LuaValue& v) { out[k.AsString()] = v.AsInteger(); });
    return out;
}

// The C++ side of the comparison: the names and values the program itself holds for the
// enumeration, widened to 64 bits to match Lua integers.
template <class E>
std::map<std::string, std::int64_t> Declared() {
    std::map<std::string, std::int64_t> out;
    for (const engine::EnumEntry& e : engine::EnumEntries<E>()) out[std::string(e.name)] = e.value;
    return out;
}

TEST_F(ExportMembersTest, EnumerationTablesHoldTheDeclaredValues) {
    // Five tables are compared with their C++ enumerations, so a new enumerator is expected in Lua
    // without a change here. AssetMode and ELoadMode are written out by hand, so a change to them
    // has to be made here too.
    const std::vector<std::pair<const char*, std::map<std::string, std::int64_t>>> cases = {
        {"EventType", Declared<ZanGame::EventType>()},
        {"Language", Declared<engine::SystemLanguage>()},
        {"EItemQuality", Declared<ZanGame::EItemQuality>()},
        {"EJointStringType", Declared<ZanGame::EJointStringType>()},
        {"ParticleSystemStopAction", Declared<engine::ParticleSystemStopAction>()},
        {"AssetMode", {{"AssetDatabase", 0}, {"Simulate", 1}, {"AssetBundle", 2}}},
        {"ELoadMode", {{"AssetBundle", 0}, {"Config", 1}, {"LuaMain", 2}}},
    };
    for (const auto& [name, values] : cases) {
        // Without this check, an enumeration with no entries would equal the empty map that
        // TableOf gives for a missing table.
        EXPECT_FALSE(values.empty()) << name;
        EXPECT_EQ(TableOf(vm(), name), values) << name;
    }
    // These numbers are fixed on purpose. The loop above compares the table with the enumeration,
    // and both would move together if the enumeration were renumbered; a literal value does not.
    EXPECT_EQ(Run("return EventType.Analytics_LuaNode").AsInteger(), 24);
    EXPECT_EQ(Run("return Language.Unknown").AsInteger(), 42);
    // Both a write and a misspelled name raise an error. An ordinary Lua table would accept the
    // first and answer the second with nil, which would hide a typing error in a script.
    EXPECT_NE(ErrorOf("EventType.LoginSuc = 1").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("return EventType.Nope").find("no member 'Nope'"), std::string::npos);
}

TEST_F(ExportMembersTest, EaseTableMatchesTheEngineCurves) {
    const std::map<std::string, std::int64_t> eases = TableOf(vm(), "Ease");
    // Must hold before going on, because the loop below reads indices 0 to 31.
    ASSERT_EQ(eases.size(), 32u);
    // Every value 0..31 once, and the named ones the engine fixes.
    std::vector<std::int64_t> values;
    for (const auto& [name, v] : eases) values.push_back(v);
    std::sort(values.begin(), values.end());
    // After sorting, 32 values equal their own index only if none is missing or repeated: a second
    // 5, for instance, would stand at index 6 and fail there.
    for (std::int64_t i = 0; i < 32; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i);
    // The check above does not tell which name has which value, so a few curves are tied to the
    // engine's constants; two swapped names would otherwise pass.
    EXPECT_EQ(eases.at("Unset"), static_cast<int>(engine::Ease::Unset));
    EXPECT_EQ(eases.at("Linear"), static_cast<int>(engine::Ease::Linear));
    EXPECT_EQ(eases.at("OutQuad"), static_cast<int>(engine::Ease::OutQuad));
    EXPECT_EQ(eases.at("InOutElastic"), static_cast<int>(engine::Ease::InOutElastic));
    EXPECT_EQ(eases.at("InOutBounce"), static_cast<int>(engine::Ease::InOutBounce));
}

TEST_F(ExportMembersTest, UnknownMembersNameClassAndMember) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // The cases cover an unknown member on an instance and on a class, writing to a method, and
    // writing to a read-only static field. In the last one Register is found and gives a function,
    // so the message is Lua's own about indexing it.
    const Case cases[] = {
        {"return DataManager.Instance.Nope", "DataManager has no member 'Nope'"},
        {"return LanguageManager.Nope", "LanguageManager has no member 'Nope'"},
        {"PlayerPreferences.Save = 1", "PlayerPreferences.Save is read-only"},
        {"ResourceManager.AssetBundleDir = 'x'", "ResourceManager.AssetBundleDir is read-only"},
        {"return EventManager.Instance.Register.x", "attempt to index"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.chunk);
        // Only part of the message is compared, which leaves room for a position or other text
        // around it; the chunk is printed so that a failing case can be found.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.chunk << " -> " << message;
    }
}

// The presentation layer's script components, forwarders and widgets, as their areas
// export them (added for this case only: the registry test below expects the shell's).
TEST(PresentationExports, EveryClassHasExactlyItsListedMembers) {
    // As in the shell's list, these are the classes' own members. The empty entries for LuaView
    // and RecyclingListView say that they add nothing to what they inherit.
    const std::vector<ClassCase> cases = {
        {"LuaBehaviour",
         {"Init I", "LuaObject F R", "CallLuaMethod I", "CallDelay I", "StopDelayCall I", "CallStop I",
          "_scriptName F", "_scriptClassName F"}},
        {"LuaView", {}},
        {"ViewContent",
         {"View F", "OnDestroyed F", "ChangeOrder I", "GetComponentInPath I", "DestroySceneObject I",
          "DestroySceneObjectImmediate I"}},
        {"SceneDrag",
         {"pointerDown E", "pointerDrag E", "pointerUp E", "OnPointerDown I", "OnDrag I", "OnPointerUp I"}},
        {"PointerHandler",
         {"PointerClick E", "PointerDown E", "PointerUp E", "PointerEnter E", "PointerExit E", "OnPointerClick I",
          "OnPointerDown I", "OnPointerUp I", "OnPointerEnter I", "OnPointerExit I"}},
        {"DragDropHandler",
         {"BeginDrag E", "Drag E", "EndDrag E", "Drop E", "OnBeginDrag I", "OnDrag I", "OnEndDrag I", "OnDrop I"}},
        {"ScrollHandler", {"Scroll E", "OnScroll I"}},
        {"MoveHandler", {"Move E", "OnMove I"}},
        {"SelectHandler",
         {"Select E", "UpdateSelected E", "Deselect E", "OnSelect I", "OnUpdateSelected I", "OnDeselect I"}},
        {"MouseHandler",
         {"MouseDown E", "MouseDrag E", "MouseEnter E", "MouseExit E", "MouseOver E", "MouseUp E",
          "MouseUpAsButton E"}},
        {"CollisionHandler", {"CollisionEnter E", "CollisionExit E", "CollisionStay E"}},
        {"ParticleSystemHandler", {"ParticleSystemStoped E"}},
        {"AnimatorHandler", {"AnimatorIK E", "AnimatorMove E"}},
        {"UpdateHandler", {"OnStart E", "OnUpdate E", "OnFixedUpdate E", "OnLateUpdate E"}},
        {"EnableHandler", {"Enabled E", "Disabled E"}},
        {"DestroyHandler", {"Destroyed E"}},
        {"ApplicationHandler", {"Focus E", "Pause E", "Quit E"}},
        {"IMGUIHandler", {"DrawGUI E"}},
        {"CanvasOrder", {"OnOrderChanged I", "orderOffset F"}},
        {"SpriteRendererOrder", {"OnOrderChanged I", "orderOffset F"}},
        {"ParticleSystemOrder", {"OnOrderChanged I", "orderOffset F"}},
        {"SafeArea", {"UpdateSafeArea I", "ignoreX F", "ignoreY F", "Sim S F"}},
        {"UIBezierFlyImgs",
         {"time_perDelay F", "flyMoveSpeed F", "radius F", "time_stop1 F", "startAction E", "stepEndAction E",
          "endAction E", "DoAnimation I", "GenControlPoints I", "GenRandomPos S", "Bezier3P S", "Bezier4P S"}},
        {"UAFlyData", {"frame F R", "idx F R", "go F R"}},
        {"RecyclingListView", {}},
        {"TollvanGridView",
         {"mLoopListView F", "mItemCountPerRow F", "mItemTotalCount F", "RowPrefab F", "isInit F", "luaBehaviour F",
          "ResetCount I", "SceneObjectInitByLua I", "InitRowGOByLua I", "OnClickItem I"}},
    };
    // Registration has to come before InstallAll, which installs the areas that are in the
    // registry at that moment.
    ZanGame::RegisterLuaComponentExports();
    ZanGame::RegisterWidgetExports();
    engine::Engine::Reset();
    {
        // The VM lives in a block of its own, so it is gone before the areas are removed and the
        // engine is reset at the end.
        engine::LuaVm vm;
        // True means that no area failed, the shell's included; a single failing one would turn
        // the result to false.
        EXPECT_TRUE(ZanGame::LuaExports::InstallAll(vm));
        for (const ClassCase& c : cases) {
            ASSERT_TRUE(vm.HasClass(c.cls)) << c.cls;
            EXPECT_EQ(Listed(vm, c.cls), Sorted(c.members)) << c.cls;
        }
        // Not exported: the forwarders nothing in the scripts reaches.
        for (const char* cls : {"SceneClick", "UIDragEventHandler", "AnimationHandler", "TransformHandler", "RenderVis"}) {
            // An absence is part of the contract too: exporting one of these classes later has to
            // be a deliberate change here.
            EXPECT_FALSE(vm.HasClass(cls)) << cls;
        }
        // Enumerations exported by these areas are not in the class lists, so one value stands for
        // the SimDevice table.
        EXPECT_EQ(vm.DoString("return SimDevice.iPhoneXsMax").front().AsInteger(), 2);
        // Release comes before Shutdown, so that what the areas hold for this VM, such as event
        // handlers on the bus, is let go while its Lua state is still open.
        ZanGame::LuaExports::ReleaseAll(vm);
        vm.Shutdown();
    }
    // Remove returns true when it took an area away, so these lines also check the names under
    // which the two areas registered themselves.
    EXPECT_TRUE(ZanGame::LuaExports::Remove("presentation.lua"));
    EXPECT_TRUE(ZanGame::LuaExports::Remove("presentation.widgets"));
    // The shell and the engine are put back to their starting state, since this test runs without
    // the fixture.
    scriptingtest::ResetShell();
    engine::Engine::Reset();
}

TEST(LuaExportsRegistry, ShellAreasComeFirstAndLaterAreasAddThemselves) {
    // The order counts as well as the names: areas are kept in the order they were added, and a
    // later one may build on the classes of an earlier one.
    const std::vector<std::string> shell = {"engine", "app.base", "config", "device", "assets"};
    EXPECT_EQ(ZanGame::LuaExports::Names(), shell);
    // A shell area cannot be removed. The call says so by returning false, and the list checked at
    // the end still contains it.
    EXPECT_FALSE(ZanGame::LuaExports::Remove("config"));

    // Has to exist before the Add calls, because the refused area is reported there and the
    // message is checked further down.
    engine::LogCapture log;
    // Both counters are captured by reference in the area below, so that area must be removed
    // before this test returns.
    int installs = 0;
    int releases = 0;
    // The answer of HasClass is stored at the moment of installation, so it tells whether
    // Component was already exported when this area had its turn.
    ZanGame::LuaExports::Add(
        "later", [&](engine::LuaVm& vm) {
            ++installs;
            vm.Global().Set(engine::LuaValue("laterArea"), vm.HasClass("Component"));
        },
        [&](engine::LuaVm&) { ++releases; });
    // The exception must not leave InstallAll: it is logged with the area's name and makes the
    // result false. The area has no release function, which is allowed.
    ZanGame::LuaExports::Add("broken", [](engine::LuaVm&) { throw std::runtime_error("cannot export"); });
    ZanGame::LuaExports::Add("empty", nullptr);  // refused
    // The five shell areas plus "later" and "broken" make seven; "empty" was refused and does not
    // count.
    EXPECT_EQ(ZanGame::LuaExports::Names().size(), shell.size() + 2);

    engine::Engine::Reset();
    {
        engine::LuaVm vm;
        EXPECT_FALSE(ZanGame::LuaExports::InstallAll(vm));  // "broken" failed, the rest installed
        EXPECT_TRUE(log.Contains("Lua exports of 'broken' failed: cannot export", engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains("'empty' has no install function", engine::LogLevel::Error));
        EXPECT_EQ(installs, 1);
        // A later area sees the shell's classes (it may derive from Component).
        EXPECT_TRUE(vm.Global().Get(engine::LuaValue("laterArea")).AsBool());
        ZanGame::LuaExports::ReleaseAll(vm);
        // One call of ReleaseAll runs the release function once, matching the single installation.
        EXPECT_EQ(releases, 1);
        vm.Shutdown();
    }
    EXPECT_TRUE(ZanGame::LuaExports::Remove("later"));
    EXPECT_TRUE(ZanGame::LuaExports::Remove("broken"));
    // Back to the shell's areas alone and in their old order, which other tests rely on.
    EXPECT_EQ(ZanGame::LuaExports::Names(), shell);
    scriptingtest::ResetShell();
    engine::Engine::Reset();
}

}  // namespace

namespace {

// The combat HUD's area, installed after the shell's.
TEST(HudLuaExports, TheCombatHudAndItsGunPanelListTheirMembers) {
    // The HUD's area is not part of the shell, so it is registered here and removed again under
    // the name "hud" below.
    ZanGame::RegisterHudLuaExports();
    engine::Engine::Reset();
    {
        engine::LuaVm vm;
        // Nothing after this makes sense without the classes, hence ASSERT and not EXPECT.
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(vm));
        // Fields that scripts may replace are marked F and those they may only read F R; for
        // ChangeGunView, that leaves currentSelect and gunBackground as the writable ones.
        const std::vector<ClassCase> cases = {
            {"CombatView",
             {"Instance S F R", "AddComponentTarget S", "gameOver F", "collimationRtf F", "collimationFrameRtf F R",
              "progress F", "collimationAnaimtionName F", "stopCollimationAnimation F", "shootMomentTransform F",
              "characterSpeedTransform F", "changeGunView F R", "changeGunDuration F", "changeGunMaxDuration F",
              "ShowCollimation I", "HideCollimation I", "CollimationPlay I", "CollimationStop I",
              "HideCollimationFrame I", "ShowCollimationFrame I", "UpdateCollimationAnimation I",
              "UpdateChangeBullet I", "UpdateCollimationPos I", "GetCollimationScreenPos I", "GetCollimationPos I",
              "ShowSpeedEffect I", "HideSpeedEffect I", "ShowCharacterHitEffect I", "ShowMonsterAttackEffect I",
              "ShowChangeGunView I", "AutoChangeGun I", "HideChangeGunView I", "ClickResetCd I", "OnGame I",
              "OnDelayPointerUp I", "isMouseDown I"}},
            {"ChangeGunView",
             {"currentSelect F", "gunBackground F", "goSelect F R", "selectImage F R", "selectIconImage F R",
              "selectQualityImage F R", "selectProgressImage F R", "selectLevel F R", "selectLeftCharger F R",
              "selectTotalCharger F R", "goDefault F R", "defaultImage F R", "defaultIconImage F R",
              "defaultQualityImage F R", "defaultProgressImage F R", "defaultLevel F R", "defaultLeftCharger F R",
              "defaultTotalCharger F R", "Selected I", "AutoChangeGun I", "ClearData I", "SetProgressText I",
              "ChangeGunInfo I", "ChangeImage I", "SetProgress I"}},
        };
        for (const ClassCase& c : cases) {
            ASSERT_TRUE(vm.HasClass(c.cls)) << c.cls;
            EXPECT_EQ(Listed(vm, c.cls), Sorted(c.members)) << c.cls;
        }
        // Before any HUD exists the instance reads nil.
        EXPECT_NO_THROW(vm.DoString("assert(CombatView.Instance == nil)", "hud"));
        ZanGame::LuaExports::ReleaseAll(vm);
        vm.Shutdown();
    }
    // Checks the area's name and leaves the registry with the shell's areas, as the registry test
    // expects them.
    EXPECT_TRUE(ZanGame::LuaExports::Remove("hud"));
    scriptingtest::ResetShell();
    engine::Engine::Reset();
}

}  // namespace
