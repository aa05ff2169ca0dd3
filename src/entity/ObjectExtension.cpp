/*
 * Applies positions, rotations, scales, layers and particle stop actions to scene objects on
 * behalf of scripts. The setters silently do nothing for a null or removed object, so a script may
 * keep using a stale reference. Raw fixed-point values go through FPExtension before they reach
 * the transform, whereas scales arrive as plain floats. Both layer setters settle on a layer
 * number first and then share one recursive walk.
 */
#include "entity/ObjectExtension.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "entity/FixedPoint.h"

namespace ZanGame {

namespace {

// Normalising follows the conversion, on the floats: raw parts that convert to (0, 0, 0, 2) come
// out as (0, 0, 0, 1).
engine::Quaternion Rotation(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
    return engine::Quaternion::Normalize(FPExtension::AsQuaternion(x, y, z, w));
}

// Checks neither the object nor the layer, so callers must do both before starting the walk.
void SetLayerTree(engine::SceneObject* object, int layer) {
    object->SetLayer(layer);
    for (engine::SceneObject* child : object->GetChildren()) SetLayerTree(child, layer);
}

}  // namespace

void ObjectExtension::SetFPPosition(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z) {
    if (IsValid(transform)) transform->SetPosition(FPExtension::AsVector3(x, y, z));
}

void ObjectExtension::SetFPLocalPosition(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z) {
    if (IsValid(transform)) transform->SetLocalPosition(FPExtension::AsVector3(x, y, z));
}

void ObjectExtension::SetFPRotation(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z,
                                    std::int64_t w) {
    if (IsValid(transform)) transform->SetRotation(Rotation(x, y, z, w));
}

void ObjectExtension::SetFPLocalRotation(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z,
                                         std::int64_t w) {
    if (IsValid(transform)) transform->SetLocalRotation(Rotation(x, y, z, w));
}

void ObjectExtension::SetScale(engine::Transform* transform, float s) { SetScale(transform, s, s, s); }

void ObjectExtension::SetScale(engine::Transform* transform, float x, float y, float z) {
    if (IsValid(transform)) transform->SetLocalScale(engine::Vector3(x, y, z));
}

void ObjectExtension::SetStopAction(engine::ParticleSystem* particleSystem, engine::ParticleSystemStopAction action) {
    if (IsValid(particleSystem)) particleSystem->SetStopAction(action);
}

void ObjectExtension::SetLayerRecursively(engine::SceneObject* sceneObject, int layer) {
    if (!IsValid(sceneObject)) return;
    // The highest layer accepted is Count - 1. Testing before the walk means a bad number leaves
    // the whole tree untouched.
    if (layer < 0 || layer >= engine::Layers::Count) {
        engine::Log::Error("ObjectExtension.SetLayerRecursively: layer {0} is out of range", layer);
        return;
    }
    SetLayerTree(sceneObject, layer);
}

void ObjectExtension::SetLayerRecursivelyByName(engine::SceneObject* sceneObject, std::string_view name) {
    if (!IsValid(sceneObject)) return;
    const int layer = engine::Layers::NameToLayer(name);
    if (layer < 0) {
        engine::Log::Error("ObjectExtension.SetLayerRecursivelyByName: no layer named {0}", name);
        return;
    }
    SetLayerTree(sceneObject, layer);
}

}  // namespace ZanGame
