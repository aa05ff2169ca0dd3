#pragma once
// A Catmull-Rom spline through a list of points, measured by arc length.
//
// The curve passes through every point; segment i runs from point i to point i + 1
// with the uniform Catmull-Rom form (tangent at a point = half the chord between its
// neighbours). Beyond the ends the first and last segments are mirrored, so the end
// tangents follow the end chords.
//
// Positions along the curve are given as a fraction of its length: the curve is
// sampled `samplesPerSegment` times per segment and its length is measured along the
// chords between the samples (so more samples follow tight bends more closely). A
// fraction is turned into a point through that measure: the sample interval it falls
// in, then the point of the interval at the right chord distance from its start. Equal
// steps of the fraction are thus equal steps along the curve, however unevenly the
// points are spaced.

#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

class CatmullRomPath {
public:
    static constexpr int kDefaultSamples = 10;
    static constexpr int kMaxSamples = 1000;

    CatmullRomPath() = default;
    // Samples outside [1, kMaxSamples] are clamped.
    explicit CatmullRomPath(std::vector<Vector3> points, int samplesPerSegment = kDefaultSamples);

    const std::vector<Vector3>& Points() const { return points_; }
    int SegmentCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
    // Length of the sampled curve.
    float Length() const { return table_.empty() ? 0.0f : static_cast<float>(table_.back()); }

    // The point at `fraction` of the length (clamped to [0, 1]): 0 is the first point,
    // 1 the last. A path of one point always gives that point; an empty one zero.
    Vector3 PointAt(float fraction) const;
    // The unit direction of travel at `fraction`; zero where the curve has none.
    Vector3 TangentAt(float fraction) const;

    // The curve by segment and parameter t in [0, 1], and its derivative in t.
    Vector3 Evaluate(int segment, float t) const;
    Vector3 Derivative(int segment, float t) const;

private:
    struct Place {
        int segment;
        float t;
    };
    Place Locate(float fraction) const;
    void Controls(int segment, Vector3& p0, Vector3& p1, Vector3& p2, Vector3& p3) const;

    std::vector<Vector3> points_;
    std::vector<double> table_;  // length from the start at every sample, segment by segment
    int samples_ = kDefaultSamples;
};

}  // namespace engine
