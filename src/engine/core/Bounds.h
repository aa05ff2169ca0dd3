#pragma once
// An axis-aligned box given by its centre and extents (half its size).
// Contains and Intersects include the faces.

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // size is the full edge length per axis.
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    void SetSize(Vector3 size) { extents = size * 0.5f; }
    void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    void SetMin(Vector3 min) { SetMinMax(min, Max()); }
    void SetMax(Vector3 max) { SetMinMax(Min(), max); }

    // Grows to include the point.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point)); }
    // Grows to include the other box.
    void Encapsulate(const Bounds& other) {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    // Grows the size by amount on every axis (the extents by half of it).
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    void Expand(Vector3 amount) { extents += amount * 0.5f; }

    bool Contains(Vector3 p) const {
        Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }

    // True when the ray meets the box; distance is the distance along the ray to
    // the entry point (0 when the origin is inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
    bool IntersectRay(const Ray& ray) const {
        float d;
        return IntersectRay(ray, d);
    }

    // The point of the box nearest to p (p itself when inside).
    Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, Min()), Max()); }
    // Squared distance from p to the box (0 when inside).
    float SqrDistance(Vector3 p) const { return (p - ClosestPoint(p)).SqrMagnitude(); }

    std::string ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

    constexpr bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

inline bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slab test: intersect the parameter intervals of the three axis slabs.
    const Vector3 lo = Min(), hi = Max();
    const Vector3& o = ray.origin;
    const Vector3& d = ray.Direction();
    distance = 0.0f;
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) return false;
    double tNear = 0.0, tFar = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        double oa = o[axis], da = d[axis], l = lo[axis], h = hi[axis];
        if (da == 0.0) {
            if (oa < l || oa > h) return false;
            continue;
        }
        double t0 = (l - oa) / da, t1 = (h - oa) / da;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) tNear = t0;
        if (t1 < tFar) tFar = t1;
        if (tNear > tFar) return false;
    }
    distance = static_cast<float>(tNear);
    return true;
}

}  // namespace engine
