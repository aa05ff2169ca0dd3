#pragma once
// Project-wide physics settings: gravity, the layer collision matrix, the layers
// that default ray casts skip, and whether queries hit triggers by default.
//
// The settings are process-wide, like the layer table: the project-settings reader
// fills them once at start-up; tests call Reset(). The simulation reads them at every
// step and every query, so a change applies from the next one.
//
//     engine::PhysicsSettings::SetGravity({0, -20, 0});
//     engine::PhysicsSettings::SetLayersCollide(charLayer, deadLayer, false);
//     engine::PhysicsSettings::SetRaycastIgnored(ignoreLayer, true);

#include <array>

#include "engine/core/Layers.h"
#include "engine/core/Vector3.h"

namespace engine {

class PhysicsSettings {
public:
    static constexpr Vector3 DefaultGravity() { return {0.0f, -9.81f, 0.0f}; }

    // World gravity, (0, -9.81, 0) by default. Non-finite components are refused (logged).
    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);

    // The symmetric 32×32 matrix: whether colliders on layers a and b collide and
    // trigger each other. Every pair collides by default. Out-of-range layers never
    // collide; setting them is logged and ignored.
    static bool LayersCollide(int a, int b);
    static void SetLayersCollide(int a, int b, bool collide);
    // Row `layer` of the matrix: bit j set when `layer` collides with layer j.
    static LayerMask CollisionMask(int layer);
    // Replaces the whole matrix from 32 rows. A pair collides only when both of its
    // rows say so (row a has bit b and row b has bit a), so the result is symmetric.
    static void SetCollisionMatrix(const std::array<LayerMask, Layers::Count>& rows);

    // Layers that ray casts with the default mask skip (none by default).
    static LayerMask RaycastExclusions();
    static void SetRaycastExclusions(LayerMask layers);
    static void SetRaycastIgnored(int layer, bool ignored);
    // Every layer except the exclusions: the mask of ray casts that name none.
    static LayerMask DefaultRaycastLayers();

    // Whether queries that leave it to the settings hit trigger colliders (true by default).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Back to the defaults above.
    static void Reset();
};

}  // namespace engine
