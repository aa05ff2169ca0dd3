/*
 * Gives access to a scene's root objects by index or as a list, and destroys them all on unload.
 */
#include "engine/core/Scene.h"

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene::Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}

// Defined here because destroying roots_ needs the complete SceneObject type.
Scene::~Scene() = default;

SceneObject* Scene::GetRoot(size_t index) const { return index < roots_.size() ? roots_[index].get() : nullptr; }

std::vector<SceneObject*> Scene::GetRoots() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

void Scene::UnloadRoots() {
    CallbackScope scope;
    std::vector<Handle<SceneObject>> roots;
    roots.reserve(roots_.size());
    // Destroying one root may destroy others; their handles then yield null and are skipped.
    for (const auto& r : roots_) roots.emplace_back(r.get());
    for (const auto& h : roots) {
        if (SceneObject* r = h.Get()) Object::DestroyImmediate(r);
    }
}

}  // namespace engine
