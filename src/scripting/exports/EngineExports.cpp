// The engine surface the scripts' own screens use: scene objects and their
// transforms, components, instantiating and destroying, time, text, image and button,
// the asset classes (opaque), routine handles, the engine's enumeration tables, and the
// UI event and contact records (EventRecordExports.cpp).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/EventRecords.h"
#include "scripting/exports/ExportSupport.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame::lua_exports {

namespace {

using engine::Component;
using engine::Handle;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Gives the scene object that a transform belongs to. A null transform gives null, so a nil parent
// from a script reaches Instantiate and SetParent as "no parent" instead of being dereferenced.
SceneObject* OwnerOf(Transform* t) { return t != nullptr ? t->Owner() : nullptr; }

// Commits the classes base first: Object, then Component and SceneObject on top of it, then
// Transform and RectTransform on top of Component. The UI and asset exports name Component and
// Object as their bases too, which is why ExportEngine runs this function before them.
void ExportObjects(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<engine::Object>("Object")
              .Static("Instantiate",
                      [](const engine::Template& source, Transform* parent) -> Handle<SceneObject> {
                          // Scripts name the parent by its transform, while the engine call takes
                          // the scene object, so OwnerOf translates between the two.
                          return engine::Instantiate(source, OwnerOf(parent));
                      })
              .Static("Instantiate",
                      [](const SceneObject& source, Transform* parent) -> Handle<SceneObject> {
                          // The two Instantiate entries share a name and differ only in the first
                          // parameter, a Template asset or an existing SceneObject; that parameter
                          // tells the calls apart. Both spell out the same Handle result, so a
                          // script gets the same kind of value either way.
                          return engine::Instantiate(source, OwnerOf(parent));
                      })
              .Static("Destroy", [](engine::Object* o) { engine::Object::Destroy(o); })
              .Static("DestroyImmediate", [](engine::Object* o) { engine::Object::DestroyImmediate(o); })
              .Commit(),
          "Object");

    // The owner and the transform are asked of the component at each read and have no setter: a
    // script can switch a component on or off through `enabled`, but cannot move it to another
    // object.
    check(vm.Class<Component>("Component")
              .Base<engine::Object>()
              .ReadOnly("sceneObject", [](const Component& c) { return c.Owner(); })
              .ReadOnly("transform", [](const Component& c) { return c.GetTransform(); })
              .Property("enabled", &Component::Enabled, &Component::SetEnabled)
              .Commit(),
          "Component");

    // The name is copied into a std::string on its way out, so the script's value does not depend
    // on the object's own storage. `activeSelf` has no setter; changes go through SetActive.
    check(vm.Class<SceneObject>("SceneObject")
              .Base<engine::Object>()
              .Property(
                  "name", [](const SceneObject& o) { return std::string(o.Name()); },
                  [](SceneObject& o, std::string name) { o.SetName(std::move(name)); })
              .ReadOnly("activeSelf", &SceneObject::ActiveSelf)
              .Method("SetActive", &SceneObject::SetActive)
              .ReadOnly("transform", [](const SceneObject& o) { return o.GetTransform(); })
              .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
              .Method("GetComponent",
                      [](const SceneObject& o, const ComponentTypeArg& type) {
                          // `type.type` is not null here: LuaConv<ComponentTypeArg>::Read refuses
                          // the argument when no registered type matches. The lookup uses the
                          // registered name, so GetComponent("Image") and GetComponent(Image)
                          // search for the same component.
                          return o.GetComponent(std::string_view(type.type->Name()));
                      })
              .Method("AddComponent",
                      [](SceneObject& o, const ComponentTypeArg& type) { return o.AddComponent(*type.type); })
              .Commit(),
          "SceneObject");

    // The hierarchy belongs to the scene object, so the members that walk it go through Owner()
    // and turn the result back into a transform. A transform without an owner acts as one with no
    // relatives: Find and GetChild give nil, childCount gives 0 and SetParent does nothing.
    check(vm.Class<Transform>("Transform")
              .Base<Component>()
              // The transform of the object at "a/b/c" below this one, or nil.
              .Method("Find",
                      [](const Transform& t, const std::string& path) -> Transform* {
                          // The search itself is the owner's. A missing owner and a path that
                          // matches nothing end in the same null, which the next line passes on.
                          SceneObject* found = t.Owner() != nullptr ? t.Owner()->Find(path) : nullptr;
                          return found != nullptr ? found->GetTransform() : nullptr;
                      })
              // Under `parent` (nil: a root); the world pose stays unless keepWorld is false.
              .Method("SetParent",
                      [](Transform& t, Transform* parent, std::optional<bool> keepWorld) {
                          // A call that leaves out keepWorld counts as true. OwnerOf turns a nil
                          // parent into a null scene object, which is what makes this object a
                          // root.
                          if (t.Owner() != nullptr) t.Owner()->SetParent(OwnerOf(parent), keepWorld.value_or(true));
                      })
              .ReadOnly("childCount",
                        [](const Transform& t) {
                            // The count goes out as an int, the type GetChild takes for its index,
                            // so a script loop from 0 to childCount - 1 reaches the children one
                            // by one.
                            return static_cast<int>(t.Owner() != nullptr ? t.Owner()->ChildCount() : 0);
                        })
              // The child at a 0-based index, or nil (logged) when out of range.
              .Method("GetChild",
                      [](const Transform& t, int index) -> Transform* {
                          // The sign must be tested before the cast below: -1 converted to
                          // std::size_t becomes the largest value that type can hold. An index
                          // that is too large is left for the scene object to judge.
                          if (t.Owner() == nullptr || index < 0) return nullptr;
                          SceneObject* child = t.Owner()->GetChild(static_cast<std::size_t>(index));
                          return child != nullptr ? child->GetTransform() : nullptr;
                      })
              .Property("position", &Transform::Position, &Transform::SetPosition)
              .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
              .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
              .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
              .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
              .ReadOnly("lossyScale", &Transform::LossyScale)
              .Commit(),
          "Transform");

    // The base declared here is Component, not Transform. Scripts therefore reach position, Find
    // or SetParent through the inherited `transform` property, and this class adds just the two
    // layout values.
    check(vm.Class<engine::RectTransform>("RectTransform")
              .Base<Component>()
              .Property("anchoredPosition", &engine::RectTransform::AnchoredPosition,
                        &engine::RectTransform::SetAnchoredPosition)
              .Property("sizeDelta", &engine::RectTransform::SizeDelta, &engine::RectTransform::SetSizeDelta)
              .Commit(),
          "RectTransform");
}

// The widgets build on Component, so `enabled`, `sceneObject` and `transform` come from there, and
// only what is particular to a widget is listed. ExportObjects must have committed Component
// first.
void ExportUi(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<engine::Text>("Text")
              .Base<Component>()
              .Property(
                  "text", [](const engine::Text& t) { return std::string(t.GetText()); },
                  [](engine::Text& t, std::string text) { t.SetText(std::move(text)); })
              .Commit(),
          "Text");
    // The colour is returned by value, so a script that reads it and changes its alpha changes a
    // copy; the image takes the new colour only when the script assigns it back to `color`.
    check(vm.Class<engine::Image>("Image")
              .Base<Component>()
              .Property("sprite", &engine::Image::GetSprite, &engine::Image::SetSprite)
              .Property("fillAmount", &engine::Image::FillAmount, &engine::Image::SetFillAmount)
              .Property(
                  "color", [](const engine::Image& i) { return i.GetColor(); },
                  [](engine::Image& i, engine::Color c) { i.SetColor(c); })
              .Commit(),
          "Image");
    // onClick is bound as an event of the bridge, by pointer to the member, not as a property with
    // a getter and a setter.
    check(vm.Class<engine::Button>("Button").Base<Component>().Event("onClick", &engine::Button::onClick).Commit(),
          "Button");
}

// Assets are opaque: scripts hold them and hand them back (images, instantiation).
void ExportAssets(engine::LuaVm& vm, LuaExportCheck& check) {
    // Here too a base is committed before the classes built on it: Asset comes first, and Texture
    // comes before Texture2D. The classes have no members of their own, but each gives its assets
    // a distinct type on the script side.
    check(vm.Class<engine::Asset>("Asset").Base<engine::Object>().Commit(), "Asset");
    check(vm.Class<engine::TextAsset>("TextAsset").Base<engine::Asset>().Commit(), "TextAsset");
    check(vm.Class<engine::Texture>("Texture").Base<engine::Asset>().Commit(), "Texture");
    check(vm.Class<engine::Texture2D>("Texture2D").Base<engine::Texture>().Commit(), "Texture2D");
    check(vm.Class<engine::Sprite>("Sprite").Base<engine::Asset>().Commit(), "Sprite");
    check(vm.Class<engine::AudioClip>("AudioClip").Base<engine::Asset>().Commit(), "AudioClip");
    check(vm.Class<engine::Material>("Material").Base<engine::Asset>().Commit(), "Material");
    check(vm.Class<engine::Font>("Font").Base<engine::Asset>().Commit(), "Font");
    check(vm.Class<engine::AnimationClip>("AnimationClip").Base<engine::Asset>().Commit(), "AnimationClip");
    check(vm.Class<engine::AnimatorController>("AnimatorController").Base<engine::Asset>().Commit(),
          "AnimatorController");
    check(vm.Class<engine::Mesh>("Mesh").Base<engine::Asset>().Commit(), "Mesh");
    // This is the type that the first Instantiate overload takes, so a script can pass on a
    // template it holds without seeing into it.
    check(vm.Class<engine::Template>("Template").Base<engine::Asset>().Commit(), "Template");
}

// Neither class here names a base, so this part does not depend on the classes committed before
// it.
void ExportTimeAndRoutines(engine::LuaVm& vm, LuaExportCheck& check) {
    // Each value is asked of the engine when the script reads it, so a deltaTime kept from an
    // earlier frame is out of date. There are no setters: scripts can read timeScale but not
    // change it.
    check(vm.Class<engine::Time>("Time")
              .StaticReadOnly("deltaTime", [] { return engine::Time::DeltaTime(); })
              .StaticReadOnly("unscaledDeltaTime", [] { return engine::Time::UnscaledDeltaTime(); })
              .StaticReadOnly("time", [] { return engine::Time::GameTime(); })
              .StaticReadOnly("timeScale", [] { return engine::Time::TimeScale(); })
              .Commit(),
          "Time");
    // What exported members that start a routine return.
    check(vm.Class<engine::RoutineHandle>("RoutineHandle")
              .Method("Stop", [](const engine::RoutineHandle& h) { h.Stop(); })
              .ReadOnly("isRunning", [](const engine::RoutineHandle& h) { return h.IsRunning(); })
              .Commit(),
          "RoutineHandle");
}

// Uses both forms of Enum: Ease is given as a list of names and numbers, ParticleSystemStopAction
// by its C++ type alone.
void ExportEnums(engine::LuaVm& vm, LuaExportCheck& check) {
    // The numbers are written out by hand, so a change to the easing values in the engine has to
    // be repeated here. They run from 0 to 31 without a gap, and after Linear each family takes
    // three in the order In, Out, InOut: Sine has 2, 3 and 4, Back has 26, 27 and 28. Being
    // static, the table is built once, on the first call.
    static const std::vector<std::pair<std::string, std::int64_t>> kEases = {
        {"Unset", 0},        {"Linear", 1},      {"InSine", 2},       {"OutSine", 3},       {"InOutSine", 4},
        {"InQuad", 5},       {"OutQuad", 6},     {"InOutQuad", 7},    {"InCubic", 8},       {"OutCubic", 9},
        {"InOutCubic", 10},  {"InQuart", 11},    {"OutQuart", 12},    {"InOutQuart", 13},   {"InQuint", 14},
        {"OutQuint", 15},    {"InOutQuint", 16}, {"InExpo", 17},      {"OutExpo", 18},      {"InOutExpo", 19},
        {"InCirc", 20},      {"OutCirc", 21},    {"InOutCirc", 22},   {"InElastic", 23},    {"OutElastic", 24},
        {"InOutElastic", 25}, {"InBack", 26},    {"OutBack", 27},     {"InOutBack", 28},    {"InBounce", 29},
        {"OutBounce", 30},   {"InOutBounce", 31},
    };
    check(vm.Enum("Ease", kEases), "Ease");
    check(vm.Enum<engine::ParticleSystemStopAction>("ParticleSystemStopAction"), "ParticleSystemStopAction");
}

}  // namespace

// One LuaExportCheck goes through all five parts and is given each result with its class name, so
// Finish runs once, after the last of them. ExportObjects has to stay first because the later
// parts build on Object and Component.
void ExportEngine(engine::LuaVm& vm) {
    LuaExportCheck check("engine");
    ExportObjects(vm, check);
    ExportUi(vm, check);
    ExportAssets(vm, check);
    ExportTimeAndRoutines(vm, check);
    ExportEnums(vm, check);
    check.Finish();
    // The records bring a LuaExportCheck of their own, so they are exported after this one is
    // finished. By then SceneObject, which several record members return, is already committed.
    ExportEventRecords(vm);
}

}  // namespace ZanGame::lua_exports
