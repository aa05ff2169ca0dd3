// Colour, rectangle, box and ray helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/MathTestUtil.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"

namespace engine {
namespace {

using engine::testing::Near;

TEST(ColorTest, LerpAndSpaces) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // The factor is clamped to 0..1, so 3 acts as 1 and gives plain white rather than (3, 3, 3).
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3), Color::White());
    // Without the clamp the result runs past the end colour: 0 + (1 - 0) * 2 = 2 in every channel,
    // alpha included.
    EXPECT_EQ(Color::LerpUnclamped(Color::Clear(), Color(1, 1, 1, 1), 2), Color(2, 2, 2, 2));
    Color c{0.5f, 1, 0, 0.25f};
    Color lin = c.Linear();
    // This is the sRGB curve, not a plain power: ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214041.
    EXPECT_NEAR(lin.r, 0.214041f, 1e-6);
    EXPECT_EQ(lin.g, 1);
    EXPECT_EQ(lin.a, 0.25f);  // alpha is not a colour channel
    EXPECT_NEAR(lin.Gamma().r, 0.5f, 1e-6);
    EXPECT_EQ(Color::Red() * Color(0.5f, 1, 1, 0.5f), Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).ToString(), "RGBA(0.100, 0.200, 0.300, 1.000)");
}

TEST(ColorTest, Color32Conversions) {
    // Channels saturate and round to nearest: 0.5 * 255 = 127.5 becomes 128, and an alpha of 2
    // stops at 255.
    EXPECT_EQ(Color32(Color(1, 0, 0.5f, 2)), Color32(255, 0, 128, 255));
    // Both a negative channel and NaN must end as 0, while 0.2 * 255 gives exactly 51.
    EXPECT_EQ(Color32(Color(-1, std::numeric_limits<float>::quiet_NaN(), 0.2f, 1)), Color32(0, 0, 51, 255));
    Color back = static_cast<Color>(Color32(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(back.b, 0.2f);
    // Blending bytes truncates where the conversion from float rounds: 255 * 0.5 = 127.5 gives 127
    // here.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(200, 100, 10, 255), 0.5f), Color32(100, 50, 5, 127));
}

TEST(RectTest, EdgesContainsOverlaps) {
    // The arguments are x, y, width and height, so the far corner is (1 + 4, 2 + 6).
    Rect r{1, 2, 4, 6};
    EXPECT_EQ(r.Max(), Vector2(5, 8));
    EXPECT_EQ(r.Center(), Vector2(3, 5));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
    // Min edges inclusive, max edges exclusive.
    EXPECT_TRUE(r.Contains(Vector2(1, 2)));
    EXPECT_FALSE(r.Contains(Vector2(5, 5)));
    EXPECT_FALSE(r.Contains(Vector2(3, 8)));
    EXPECT_TRUE(r.Contains(Vector3(3, 3, 100)));
    // Covers the same area as r, but starts at the far corner with negative sizes. Such a
    // rectangle contains and overlaps nothing unless the extra flag is passed.
    Rect inverted{5, 8, -4, -6};
    EXPECT_FALSE(inverted.Contains(Vector2(3, 5)));
    EXPECT_TRUE(inverted.Contains(Vector2(3, 5), true));
    EXPECT_TRUE(r.Overlaps({4, 7, 3, 3}));
    EXPECT_FALSE(r.Overlaps({5, 2, 3, 3}));  // touching edges only
    EXPECT_FALSE(r.Overlaps(inverted));
    EXPECT_TRUE(r.Overlaps(inverted, true));
    Rect e = r;
    // Moving the left edge keeps the right one at 5, so the width grows from 4 to 5.
    e.SetXMin(0);
    EXPECT_EQ(e, Rect(0, 2, 5, 6));
    e.SetCenter({0, 0});
    EXPECT_EQ(e, Rect(-2.5f, -3, 5, 6));
}

TEST(BoundsTest, ShapeAndGrowth) {
    // The arguments are the centre and the full size; extents hold half of that size.
    Bounds b{{1, 2, 3}, {2, 4, 6}};
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.Min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(2, 4, 6));
    b.Encapsulate(Vector3(-1, 5, 3));
    EXPECT_EQ(b.Min(), Vector3(-1, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(2, 5, 6));
    // The added box spans 9..11 in x and -1..1 in y and z, so it also pulls the y and z minimum
    // down.
    b.Encapsulate(Bounds({10, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(b.Max(), Vector3(11, 5, 6));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    // The amount is added to the full size, half on each side: 12 becomes 14 in x and the minimum
    // moves by 1.
    b.Expand(2);
    EXPECT_EQ(b.Min(), Vector3(-2, -2, -2));
    EXPECT_EQ(b.Size(), Vector3(14, 8, 9));
    Bounds m;
    m.SetMinMax({-1, -1, -1}, {3, 1, 1});
    EXPECT_EQ(m.center, Vector3(1, 0, 0));
}

TEST(BoundsTest, ContainmentDistanceAndIntersection) {
    Bounds b{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces included
    EXPECT_FALSE(b.Contains({1.001f, 0, 0}));
    EXPECT_EQ(b.ClosestPoint({5, 0.5f, -3}), Vector3(1, 0.5f, -1));
    EXPECT_EQ(b.ClosestPoint({0.2f, 0.3f, 0.4f}), Vector3(0.2f, 0.3f, 0.4f));
    // The point lies 3 beyond the box in x and 4 in y; z is inside and adds nothing.
    EXPECT_FLOAT_EQ(b.SqrDistance({4, 5, 0}), 9 + 16);
    EXPECT_EQ(b.SqrDistance({0, 0, 0}), 0);
    EXPECT_TRUE(b.Intersects({{2, 0, 0}, {2, 2, 2}}));  // touching faces
    EXPECT_FALSE(b.Intersects({{2.1f, 0, 0}, {2, 2, 2}}));
}

TEST(BoundsTest, IntersectRay) {
    Bounds b{{0, 0, 10}, {2, 2, 2}};
    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 1}), d));
    EXPECT_FLOAT_EQ(d, 9);
    EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, -1}), d));  // box behind the origin
    EXPECT_FALSE(b.IntersectRay(Ray({0, 2, 0}, {0, 0, 1}), d));   // passes above
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 10}, {1, 0, 0}), d));  // starts inside
    EXPECT_EQ(d, 0);
    // Oblique ray with an unnormalised direction: the distance is along the unit ray.
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 5}, {5, 0, 5}), d));
    // The ray enters at (-1, 0, 9), 4 along both x and z, which is 4 * sqrt(2) on the unit ray.
    EXPECT_NEAR(d, std::sqrt(2.0f) * 4, 1e-5);
    // Comparisons with NaN are false, so a test that rejects only on a true comparison would
    // report a hit.
    EXPECT_FALSE(b.IntersectRay(Ray({std::numeric_limits<float>::quiet_NaN(), 0, 10}, {1, 0, 0}), d));
}

TEST(RayTest, DirectionIsNormalised) {
    Ray r({1, 1, 1}, {0, 0, 5});
    EXPECT_EQ(r.Direction(), Vector3::Forward());
    EXPECT_TRUE(Near(r.GetPoint(2.5f), {1, 1, 3.5f}, 1e-6f));
    r.SetDirection({3, 4, 0});
    EXPECT_TRUE(Near(r.Direction(), {0.6f, 0.8f, 0}, 1e-6f));
    EXPECT_EQ(Ray().Direction(), Vector3::Forward());
    // A zero direction has no length to divide by; it stays zero instead of turning into NaN.
    EXPECT_EQ(Ray({0, 0, 0}, {0, 0, 0}).Direction(), Vector3::Zero());
}

}  // namespace
}  // namespace engine
