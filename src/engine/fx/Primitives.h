#pragma once
// Scene objects showing a built-in primitive mesh ("Cube", "Sphere", "Capsule",
// "Cylinder", "Plane", "Quad"; see engine/assets/BuiltinResources.h): a MeshFilter with
// that mesh and a MeshRenderer without materials. No collider is added (that belongs to
// the physics area).
//
//     engine::SceneObject* cube = engine::CreatePrimitive("Cube", registryObject);
//     cube->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);

#include <string_view>

namespace engine {

class SceneObject;

// Named after the primitive; null (logged) for an unknown primitive name.
SceneObject* CreatePrimitive(std::string_view primitive, SceneObject* parent = nullptr);

}  // namespace engine
