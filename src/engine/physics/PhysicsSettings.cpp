/*
 * Holds the settings in one static State and returns them by value, so a caller sees a change only
 * by asking again. Writes with a non-finite gravity or a layer outside 0..31 are logged and leave
 * the state as it was, while reads for such a layer answer false or an empty mask. Both ways of
 * writing the matrix keep it symmetric.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct State {
    Vector3 gravity = PhysicsSettings::DefaultGravity();
    std::array<LayerMask, Layers::Count> matrix;
    LayerMask raycastExclusions = 0;
    bool queriesHitTriggers = true;

    State() { matrix.fill(Layers::AllLayers); }
};

State& S() {
    // Built on the first call, so the settings can be used during static initialisation elsewhere.
    static State state;
    return state;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::Count; }

}  // namespace

Vector3 PhysicsSettings::Gravity() { return S().gravity; }

void PhysicsSettings::SetGravity(Vector3 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        Log::Error("PhysicsSettings::SetGravity: {0} is not finite; ignored", gravity.ToString());
        return;
    }
    S().gravity = gravity;
}

bool PhysicsSettings::LayersCollide(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    // One row is enough, because the matrix is symmetric.
    return (S().matrix[a] & Layers::MaskOf(b)) != 0;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("PhysicsSettings::SetLayersCollide: layers {0} and {1} must lie in 0..31; ignored", a, b);
        return;
    }
    auto& m = S().matrix;
    if (collide) {
        // Both halves are written to keep the symmetry: for layers 8 and 10, row 8 gets bit 10 and
        // row 10 gets bit 8.
        m[a] |= Layers::MaskOf(b);
        m[b] |= Layers::MaskOf(a);
    } else {
        m[a] &= ~Layers::MaskOf(b);
        m[b] &= ~Layers::MaskOf(a);
    }
}

LayerMask PhysicsSettings::CollisionMask(int layer) { return InRange(layer) ? S().matrix[layer] : 0; }

void PhysicsSettings::SetCollisionMatrix(const std::array<LayerMask, Layers::Count>& rows) {
    auto& m = S().matrix;
    for (int a = 0; a < Layers::Count; ++a) {
        LayerMask row = 0;
        for (int b = 0; b < Layers::Count; ++b) {
            // If row 3 has bit 5 but row 5 lacks bit 3, the bit is dropped from both resulting
            // rows.
            if ((rows[a] & Layers::MaskOf(b)) && (rows[b] & Layers::MaskOf(a))) row |= Layers::MaskOf(b);
        }
        m[a] = row;
    }
}

LayerMask PhysicsSettings::RaycastExclusions() { return S().raycastExclusions; }

void PhysicsSettings::SetRaycastExclusions(LayerMask layers) { S().raycastExclusions = layers; }

void PhysicsSettings::SetRaycastIgnored(int layer, bool ignored) {
    if (!InRange(layer)) {
        Log::Error("PhysicsSettings::SetRaycastIgnored: layer {0} is out of range 0..31; ignored", layer);
        return;
    }
    if (ignored) {
        S().raycastExclusions |= Layers::MaskOf(layer);
    } else {
        S().raycastExclusions &= ~Layers::MaskOf(layer);
    }
}

// Worked out at each call, so a query's default mask follows the current exclusions. With only
// layer 2 excluded, every bit but bit 2 is set.
LayerMask PhysicsSettings::DefaultRaycastLayers() { return Layers::AllLayers & ~S().raycastExclusions; }

bool PhysicsSettings::QueriesHitTriggers() { return S().queriesHitTriggers; }

void PhysicsSettings::SetQueriesHitTriggers(bool hit) { S().queriesHitTriggers = hit; }

void PhysicsSettings::Reset() { S() = State(); }

}  // namespace engine
