#pragma once
// A half-line from an origin along a unit direction.

#include <string>

#include "engine/core/Vector3.h"

namespace engine {

class Ray {
public:
    Vector3 origin;

    // Direction +Z by default.
    constexpr Ray() : origin(), direction_(Vector3::Forward()) {}
    // The direction is normalised; a zero (or non-finite) direction stays zero.
    Ray(Vector3 origin_, Vector3 direction) : origin(origin_), direction_(direction.Normalized()) {}

    const Vector3& Direction() const { return direction_; }
    void SetDirection(Vector3 direction) { direction_ = direction.Normalized(); }

    // origin + direction * distance.
    Vector3 GetPoint(float distance) const { return origin + direction_ * distance; }

    std::string ToString() const {
        return "Origin: " + origin.ToString() + ", Dir: " + direction_.ToString();
    }

private:
    Vector3 direction_;
};

}  // namespace engine
