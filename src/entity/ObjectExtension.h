#pragma once
// Scene-object operations for the scripts, taking fixed-point raw values (converted as
// FPExtension::AsFloat does). Rotations given as four raw components are normalised
// before use (a zero quaternion gives the identity).

#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"

namespace ZanGame {

class ObjectExtension {
public:
    ObjectExtension() = delete;

    // The object exists and has not been removed.
    static bool IsValid(const engine::Object* object) { return object != nullptr && object->IsAlive(); }
    static bool IsNull(const engine::Object* object) { return !IsValid(object); }

    static void SetFPPosition(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z);
    static void SetFPLocalPosition(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z);
    static void SetFPRotation(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z,
                              std::int64_t w);
    static void SetFPLocalRotation(engine::Transform* transform, std::int64_t x, std::int64_t y, std::int64_t z,
                                   std::int64_t w);
    // Local scale (s, s, s) or (x, y, z).
    static void SetScale(engine::Transform* transform, float s);
    static void SetScale(engine::Transform* transform, float x, float y, float z);
    static void SetStopAction(engine::ParticleSystem* particleSystem, engine::ParticleSystemStopAction action);
    // The object and, depth first, every descendant.
    static void SetLayerRecursively(engine::SceneObject* sceneObject, int layer);
    // The same with the layer of that name (an unknown name changes nothing, logged).
    static void SetLayerRecursivelyByName(engine::SceneObject* sceneObject, std::string_view name);

    // Get or add: the object's component of type T, added when it has none (null for a
    // missing object). The HUD's AddComponentTarget forwards here.
    template <class T>
    static T* AddComponentTarget(engine::SceneObject* sceneObject) {
        if (!IsValid(sceneObject)) {
            return nullptr;
        }
        if (T* existing = sceneObject->GetComponent<T>()) {
            return existing;
        }
        return sceneObject->AddComponent<T>();
    }
    template <class T>
    static T* AddComponentTarget(engine::Transform* transform) {
        return transform != nullptr && IsValid(transform) ? AddComponentTarget<T>(transform->Owner()) : nullptr;
    }
};

}  // namespace ZanGame
