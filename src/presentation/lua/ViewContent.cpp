/*
 * Resolves child paths and passes order changes and destruction on to the owning scene object; at
 * its own end it reports to the scripts once.
 */
#include "presentation/lua/ViewContent.h"

#include <utility>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace ZanGame {

void ViewContent::ChangeOrder(int order) {
    if (Owner() != nullptr) Owner()->BroadcastMessage(ORDER_CHANGED_MESSAGE, order);
}

engine::SceneObject* ViewContent::ObjectAt(std::string_view path) const {
    if (Owner() == nullptr) return nullptr;
    return path.empty() ? Owner() : Owner()->Find(path);
}

engine::Component* ViewContent::GetComponentInPath(std::string_view path, std::string_view typeName) const {
    engine::SceneObject* target = ObjectAt(path);
    return target != nullptr ? target->GetComponent(typeName) : nullptr;
}

void ViewContent::DestroySceneObject() { engine::Object::Destroy(Owner()); }

void ViewContent::DestroySceneObjectImmediate() { engine::Object::DestroyImmediate(Owner()); }

void ViewContent::OnDestroy() {
    // Both members are moved out and cleared before the call, so the callback finds the component
    // already empty and may assign OnDestroyed without destroying the function that is running.
    std::function<void(engine::LuaTableRef)> callback = std::move(OnDestroyed);
    OnDestroyed = nullptr;
    engine::LuaTableRef view = std::move(View);
    View.Reset();
    if (callback) callback(view);
}

}  // namespace ZanGame
