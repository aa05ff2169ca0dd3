/*
 * Evaluates a Catmull-Rom spline and maps a fraction of its length to a place on it. The
 * constructor fills table_ with the running chord length at each sample; PointAt and TangentAt
 * pass the fraction to Locate, which searches that table for a segment and parameter, and then
 * call Evaluate or Derivative.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

CatmullRomPath::CatmullRomPath(std::vector<Vector3> points, int samplesPerSegment)
    : points_(std::move(points)), samples_(std::clamp(samplesPerSegment, 1, kMaxSamples)) {
    const int segments = SegmentCount();
    if (segments == 0) return;
    // One entry per sample plus the starting 0: three points at 10 samples give 21.
    table_.reserve(static_cast<size_t>(segments) * samples_ + 1);
    table_.push_back(0.0);
    Vector3 previous = points_.front();
    for (int s = 0; s < segments; ++s) {
        for (int j = 1; j <= samples_; ++j) {
            // The segment's last sample is the given point itself, free of rounding from the
            // cubic.
            const Vector3 p = j == samples_ ? points_[s + 1] : Evaluate(s, static_cast<float>(j) / samples_);
            const double dx = double(p.x) - previous.x, dy = double(p.y) - previous.y, dz = double(p.z) - previous.z;
            table_.push_back(table_.back() + std::sqrt(dx * dx + dy * dy + dz * dz));
            previous = p;
        }
    }
}

void CatmullRomPath::Controls(int segment, Vector3& p0, Vector3& p1, Vector3& p2, Vector3& p3) const {
    const int last = static_cast<int>(points_.size()) - 1;
    p1 = points_[segment];
    p2 = points_[segment + 1];
    // Mirroring supplies the missing neighbour: with p1 = 0 and p2 = 4 on an axis, p0 is -4 and
    // the end tangent is (4 - -4) / 2 = 4, the chord itself.
    p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
    p3 = segment + 1 < last ? points_[segment + 2] : p2 * 2.0f - p1;
}

Vector3 CatmullRomPath::Evaluate(int segment, float t) const {
    if (points_.empty()) return Vector3::Zero();
    if (points_.size() == 1) return points_.front();
    // Only the segment is clamped; a t outside [0, 1] extends the cubic.
    segment = std::clamp(segment, 0, SegmentCount() - 1);
    Vector3 p0, p1, p2, p3;
    Controls(segment, p0, p1, p2, p3);
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                   (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3);
}

Vector3 CatmullRomPath::Derivative(int segment, float t) const {
    if (points_.size() < 2) return Vector3::Zero();
    segment = std::clamp(segment, 0, SegmentCount() - 1);
    Vector3 p0, p1, p2, p3;
    Controls(segment, p0, p1, p2, p3);
    return 0.5f * ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
                   (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * t * t));
}

// Needs at least two points, since table_ is empty otherwise; both callers check this first.
CatmullRomPath::Place CatmullRomPath::Locate(float fraction) const {
    // Written so that NaN fails the first comparison and reads as 0.
    const double f = fraction > 0.0f ? (fraction < 1.0f ? double(fraction) : 1.0) : 0.0;
    const int segments = SegmentCount();
    const double total = table_.back();
    const size_t count = table_.size() - 1;  // sample intervals
    // With no length to measure, the fraction is spread evenly over the segments: for three
    // points, 0.75 gives u = 1.5, so segment 1 at t = 0.5.
    if (!(total > 0.0)) {
        const double u = f * static_cast<double>(count) / samples_;
        const int segment = std::min(static_cast<int>(u), segments - 1);
        return {segment, static_cast<float>(std::clamp(u - segment, 0.0, 1.0))};
    }
    const double d = f * total;
    // Finds the first entry greater than d, which steps over zero-length intervals left by
    // repeated points. The table starts at 0, so i is at least 1; at the full length there is no
    // such entry.
    auto it = std::upper_bound(table_.begin(), table_.end(), d);
    if (it == table_.end()) return {segments - 1, 1.0f};
    const size_t i = static_cast<size_t>(it - table_.begin());  // table_[i - 1] <= d < table_[i]
    // With 10 samples, i = 14 means segment 1, between t = 0.3 and 0.4.
    const int segment = static_cast<int>((i - 1) / samples_);
    const double t0 = static_cast<double>((i - 1) % samples_) / samples_;
    const double t1 = t0 + 1.0 / samples_;
    // Inside the sample interval: the parameter whose chord from the interval's start
    // covers the rest of the distance, so positions agree with the length table even
    // where the curve's own speed changes fast.
    const double rest = d - table_[i - 1];
    const Vector3 from = Evaluate(segment, static_cast<float>(t0));
    double lo = t0, hi = t1;
    // Twenty halvings shrink the interval about a million times.
    for (int k = 0; k < 20; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (Vector3::Distance(from, Evaluate(segment, static_cast<float>(mid))) < rest) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return {segment, static_cast<float>(0.5 * (lo + hi))};
}

Vector3 CatmullRomPath::PointAt(float fraction) const {
    if (points_.empty()) return Vector3::Zero();
    if (points_.size() == 1) return points_.front();
    const Place p = Locate(fraction);
    return Evaluate(p.segment, p.t);
}

Vector3 CatmullRomPath::TangentAt(float fraction) const {
    if (points_.size() < 2) return Vector3::Zero();
    const Place p = Locate(fraction);
    const Vector3 d = Derivative(p.segment, p.t);
    const float m = d.Magnitude();
    // Avoids dividing by a vanishing derivative, as when all points coincide.
    return m > 1e-6f ? d / m : Vector3::Zero();
}

}  // namespace engine
