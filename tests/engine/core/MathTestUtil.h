/*
 * Turns tolerant comparisons of vectors, rotations and Euler angles into gtest assertion results,
 * so a failing EXPECT_TRUE prints the values involved. Each helper returns success or a message
 * built from its arguments and keeps no state.
 */
#pragma once
// Tolerant comparisons for the math tests.

#include <gtest/gtest.h>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine::testing {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // The tolerance bounds the straight-line distance, not each component; a NaN distance fails
    // the comparison and so reports failure.
    if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not within " << tolerance << " of "
                                         << expected.ToString() << " (exact: " << actual.x << ", " << actual.y
                                         << ", " << actual.z << ")";
}

// Same rotation (q and -q included) within `degrees`.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float degrees = 1e-3f) {
    float angle = Quaternion::Angle(actual, expected);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " differs from " << expected.ToString() << " by "
                                         << angle << " degrees";
}

// Angles equal on the circle, and each component of `actual` in [0, 360).
inline ::testing::AssertionResult SameEuler(const Vector3& actual, const Vector3& expected, float degrees = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range test so that NaN fails here; the > below would be false for
        // NaN and let it through.
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return ::testing::AssertionFailure() << actual.ToString() << ": component " << i << " = " << actual[i]
                                                 << " outside [0, 360)";
        // Compared on the circle, so an expected -90 matches an actual 270.
        if (std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) > degrees)
            return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
