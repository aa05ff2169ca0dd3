#pragma once
// The root component of a scripted screen: it holds the screen's Lua view table, tells
// the scripts when the screen goes, pushes a sorting order down the screen's hierarchy,
// finds components by child path and destroys its own scene object on request.
//
//     content.View = view
//     content.OnDestroyed = function(view) ... end      -- one callback; assigning replaces it
//     content:ChangeOrder(10)                           -- "OnOrderChanged"(10) down the tree
//     local text = content:GetComponentInPath("Bg/Des", Text)
//
// At destruction it calls OnDestroyed with View (nil when none was set), then forgets
// both. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/lua/LuaValue.h"

namespace ZanGame {

class ViewContent : public engine::ScriptComponent {
public:
    static constexpr std::string_view ORDER_CHANGED_MESSAGE = "OnOrderChanged";

    engine::LuaTableRef View;
    std::function<void(engine::LuaTableRef)> OnDestroyed;

    // Broadcasts "OnOrderChanged" with the order to every script component of this object
    // and its descendants (active ones); components without a receiver are skipped.
    void ChangeOrder(int order);
    // The component of the named type on the object at the relative path ("a/b"; empty:
    // this object), or null when there is no such object or component.
    engine::Component* GetComponentInPath(std::string_view path, std::string_view typeName) const;
    template <class T>
    T* GetComponentInPath(std::string_view path) const {
        engine::SceneObject* target = ObjectAt(path);
        return target != nullptr ? target->GetComponent<T>() : nullptr;
    }
    // Destroys this object at the end of the frame, or at once.
    void DestroySceneObject();
    void DestroySceneObjectImmediate();

    void OnDestroy() override;

private:
    engine::SceneObject* ObjectAt(std::string_view path) const;
};

ZAN_COMPONENT(ViewContent, engine::ScriptComponent)

}  // namespace ZanGame
