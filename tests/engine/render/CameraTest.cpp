/*
 * Checks the camera's conversions between world, screen and viewport space, its screen rays, its
 * aspect and pixel rect, and its choice of render target. The expected numbers are worked out by
 * hand for an 800 x 600 screen, so they depend on the resolution the fixture starts with. Two
 * tables of cases drive the projection and ray tests, and the other tests set up a camera and read
 * its state back directly. The matrix test ties the two ways of projecting together, so a change
 * to one without the other shows up there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace {

using engine::Camera;
using engine::Rect;
using engine::Vector3;
using rendertest::ExpectNear;

class CameraMathTest : public rendertest::RenderTest {
protected:
    // Puts each camera on a new object at its default transform, so settings from one table case
    // can't leak into the next.
    Camera* MakeCamera(const std::string& name = "Cam") {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        return o->AddComponent<Camera>();
    }
};

// One camera set-up and a world point with its expected screen and viewport points
// (the screen is 800 x 600).
struct ProjectionCase {
    std::string name;
    // Runs on a newly made camera before any conversion, so a case needs to set only what differs
    // from the defaults.
    std::function<void(Camera&)> setup;
    Vector3 world;
    // The z of the screen and viewport points is the distance along the camera's forward in world
    // units, not a 0..1 depth. The inverse conversions need it to find the world point again.
    Vector3 screen;
    Vector3 viewport;
};

std::vector<ProjectionCase> ProjectionCases() {
    const float w43 = 4.0f / 3.0f;  // aspect of 800 x 600
    // At 90 degrees the half height of the view equals the depth, since tan(45) is 1, which keeps
    // the numbers easy. For x = -5 at depth 5 the half width is 5 * 4/3 = 6.67, so the point is at
    // -0.75 of it, giving viewport 0.125 and pixel 100.
    auto perspective90 = [](Camera& c) { c.SetFieldOfView(90.0f); };
    return {
        {"perspective centre", perspective90, {0, 0, 10}, {400, 300, 10}, {0.5f, 0.5f, 10}},
        {"perspective top right corner", perspective90, {10 * w43, 10, 10}, {800, 600, 10}, {1, 1, 10}},
        {"perspective left of centre", perspective90, {-5, 0, 5}, {100, 300, 5}, {0.125f, 0.5f, 5}},
        {"perspective outside the view", perspective90, {0, -20, 10}, {400, -300, 10}, {0.5f, -0.5f, 10}},
        {"perspective moved camera",
         [](Camera& c) {
             c.SetFieldOfView(90.0f);
             // The depth is measured from the camera, so a point at z = 13 seen from z = 3 has
             // depth 10.
             c.GetTransform()->SetPosition({1, 2, 3});
         },
         {1, 2, 13},
         {400, 300, 10},
         {0.5f, 0.5f, 10}},
        {"perspective turned camera (yaw 90: forward +X, right -Z)",
         [](Camera& c) {
             c.SetFieldOfView(90.0f);
             // World z = -10 is 10 to the right and world x = 10 is the depth. The half width
             // there is 13.33, so the point is at 0.75 of it, which is viewport 0.875 and pixel
             // 700.
             c.GetTransform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
         },
         {10, 0, -10},
         {700, 300, 10},
         {0.875f, 0.5f, 10}},
        {"perspective fov 60",
         [](Camera& c) { c.SetFieldOfView(60.0f); },
         {0, 10 * std::tan(30.0f * 3.14159265f / 180.0f), 10},
         {400, 600, 10},
         {0.5f, 1, 10}},
        {"perspective aspect set to 2",
         [](Camera& c) {
             c.SetFieldOfView(90.0f);
             // A set aspect widens the view without changing the pixel rect. The half width at
             // depth 10 becomes 20, so x = 10 is halfway to the edge: viewport 0.75, and pixel 600
             // of the same 800.
             c.SetAspect(2.0f);
         },
         {10, 0, 10},
         {600, 300, 10},
         {0.75f, 0.5f, 10}},
        {"orthographic size 5",
         [](Camera& c) {
             c.SetOrthographic(true);
             // The orthographic size is half the view's height. With 5, y = -2.5 is halfway down
             // from the centre, so viewport 0.25 and pixel 150.
             c.SetOrthographicSize(5.0f);
         },
         {5 * w43 / 2, -2.5f, 3},
         {600, 150, 3},
         {0.75f, 0.25f, 3}},
        {"orthographic ignores depth for x and y",
         [](Camera& c) {
             c.SetOrthographic(true);
             c.SetOrthographicSize(5.0f);
         },
         {5 * w43 / 2, -2.5f, 300},
         {600, 150, 300},
         {0.75f, 0.25f, 300}},
        {"perspective in the right half of the screen (pixel rect 400,0,400,600)",
         [](Camera& c) {
             c.SetFieldOfView(90.0f);
             // The rect is 400 x 600 pixels, so the aspect falls to 2/3 and the half width at
             // depth 10 is 6.67. The right edge is viewport 1, which is pixel 400 + 400 = 800
             // because screen points include the rect's offset.
             c.SetViewportRect(Rect{0.5f, 0, 0.5f, 1});
         },
         {10 * (400.0f / 600.0f), 0, 10},
         {800, 300, 10},
         {1, 0.5f, 10}},
        {"orthographic in a pixel rect set in pixels",
         [](Camera& c) {
             c.SetOrthographic(true);
             c.SetOrthographicSize(1.0f);
             // The 200 x 100 rect has aspect 2, so with size 1 the view reaches from -2 to 2
             // across. The point (-2, 1) is its top left corner, pixel (100, 50 + 100).
             c.SetPixelRect(Rect{100, 50, 200, 100});
         },
         {-2, 1, 1},
         {100, 150, 1},
         {0, 1, 1}},
        {"perspective into a 256 x 128 target texture",
         [](Camera& c) {
             c.SetFieldOfView(90.0f);
             // The texture's size replaces the screen's: aspect 2 gives a half width of 20 at
             // depth 10, so x is 0.75 * 256 = 192 and y is 0.75 * 128 = 96.
             c.SetTargetTexture(engine::RenderTexture::New(256, 128));
         },
         {10, 5, 10},
         {192, 96, 10},
         {0.75f, 0.75f, 10}},
        {"orthographic into a target texture with a viewport rect",
         [](Camera& c) {
             c.SetOrthographic(true);
             c.SetOrthographicSize(2.0f);
             c.SetTargetTexture(engine::RenderTexture::New(200, 100));
             c.SetViewportRect(Rect{0, 0, 0.5f, 1});  // 100 x 100 pixels: aspect 1
         },
         {1, 1, 4},
         {75, 75, 4},
         {0.75f, 0.75f, 4}},
    };
}

// Each case runs all six conversions from the same three points, so every function is checked
// along with its inverse.
TEST_F(CameraMathTest, WorldScreenAndViewportPointsMatchTheTable) {
    for (const ProjectionCase& c : ProjectionCases()) {
        Camera* cam = MakeCamera(c.name);
        c.setup(*cam);
        // Pixels and world units get a looser tolerance than viewport values, which are much
        // smaller numbers.
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f, c.name + ": world->screen");
        ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport, 1e-5f, c.name + ": world->viewport");
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f, c.name + ": screen->world");
        ExpectNear(cam->ViewportToWorldPoint(c.viewport), c.world, 1e-3f, c.name + ": viewport->world");
        ExpectNear(cam->ScreenToViewportPoint(c.screen), c.viewport, 1e-5f, c.name + ": screen->viewport");
        ExpectNear(cam->ViewportToScreenPoint(c.viewport), c.screen, 1e-3f, c.name + ": viewport->screen");
    }
}

TEST_F(CameraMathTest, ConversionsAreTheSameWhileDisabledOrInactive) {
    Camera* cam = MakeCamera();
    cam->SetFieldOfView(75.0f);
    cam->GetTransform()->SetPosition({3, -1, 2});
    cam->GetTransform()->SetRotation(engine::Quaternion::Euler(20, -35, 5));
    const Vector3 world{4, 2, 15};
    // The reference values are taken while the camera is enabled and its object active.
    const Vector3 screen = cam->WorldToScreenPoint(world);
    const engine::Ray ray = cam->ScreenPointToRay(screen);

    cam->SetEnabled(false);
    ExpectNear(cam->WorldToScreenPoint(world), screen, 1e-4f, "disabled");
    // Enabled again before the object is switched off, so each of the two states is tested alone.
    cam->SetEnabled(true);
    cam->Owner()->SetActive(false);
    ExpectNear(cam->WorldToScreenPoint(world), screen, 1e-4f, "inactive object");
    ExpectNear(cam->ScreenPointToRay(screen).origin, ray.origin, 1e-5f, "inactive ray origin");
    ExpectNear(cam->ScreenPointToRay(screen).Direction(), ray.Direction(), 1e-5f, "inactive ray direction");
}

struct RayCase {
    std::string name;
    bool orthographic;
    Vector3 screen;
    Vector3 origin;
    Vector3 direction;  // unnormalised is fine
};

// The near distance isn't set here, and the expected origins rely on a default of 0.3; the
// orthographic cases also rely on a default size of 5. At 90 degrees the top right corner of the
// near plane is 0.3 * 4/3 across and 0.3 up from the camera, which stands at y = 1.
TEST_F(CameraMathTest, ScreenPointRaysStartOnTheNearPlane) {
    const float w43 = 4.0f / 3.0f;
    const std::vector<RayCase> cases = {
        {"perspective centre", false, {400, 300, 0}, {0, 1, 0.3f}, {0, 0, 1}},
        {"perspective top right", false, {800, 600, 0}, {0.3f * w43, 1 + 0.3f, 0.3f}, {w43, 1, 1}},
        {"perspective bottom left, z ignored", false, {0, 0, 55}, {-0.3f * w43, 1 - 0.3f, 0.3f}, {-w43, -1, 1}},
        {"orthographic centre", true, {400, 300, 0}, {0, 1, 0.3f}, {0, 0, 1}},
        {"orthographic bottom left", true, {0, 0, 0}, {-5 * w43, 1 - 5, 0.3f}, {0, 0, 1}},
    };
    for (const RayCase& c : cases) {
        Camera* cam = MakeCamera(c.name);
        cam->GetTransform()->SetPosition({0, 1, 0});
        cam->SetFieldOfView(90.0f);
        cam->SetOrthographic(c.orthographic);
        const engine::Ray ray = cam->ScreenPointToRay(c.screen);
        ExpectNear(ray.origin, c.origin, 1e-4f, c.name + ": origin");
        ExpectNear(ray.Direction(), c.direction.Normalized(), 1e-5f, c.name + ": direction");
        // The ray passes through the point the screen point shows at any depth.
        const Vector3 far = cam->ScreenToWorldPoint({c.screen.x, c.screen.y, 40});
        // The ray's direction has unit length, so the distance to the far point is also the
        // parameter that must land on it.
        const Vector3 onRay = ray.GetPoint(Vector3::Distance(ray.origin, far));
        ExpectNear(onRay, far, 1e-3f, c.name + ": through the far point");
    }
}

TEST_F(CameraMathTest, RaysOfATurnedCameraFollowItsForward) {
    Camera* cam = MakeCamera();
    cam->GetTransform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));  // pitch 90: looks down
    const engine::Ray ray = cam->ScreenPointToRay(Vector3{400, 300, 0});
    ExpectNear(ray.Direction(), {0, -1, 0}, 1e-5f, "down");
    ExpectNear(ray.origin, {0, -0.3f, 0}, 1e-5f, "near plane below");
}

TEST_F(CameraMathTest, AspectFollowsThePixelRectUnlessSet) {
    Camera* cam = MakeCamera();
    EXPECT_FLOAT_EQ(cam->Aspect(), 800.0f / 600.0f);
    // The aspect has no stored copy to refresh: it must follow the new resolution on the next
    // read.
    engine::Screen::SetResolution(1080, 1920, true);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 1920.0f);
    // Half of the 1920 height is left, so the aspect is taken from 1080 x 960 pixels.
    cam->SetViewportRect(Rect{0, 0, 1, 0.5f});
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 960.0f);
    cam->SetAspect(3.0f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 3.0f);
    {
        engine::LogCapture log;
        // A zero aspect is refused with a warning, and the earlier 3 stays in force until
        // ResetAspect goes back to the pixel rect.
        cam->SetAspect(0.0f);
        EXPECT_TRUE(log.Contains("aspect", engine::LogLevel::Warning));
    }
    EXPECT_FLOAT_EQ(cam->Aspect(), 3.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 960.0f);
}

TEST_F(CameraMathTest, PixelRectIsClippedToTheTarget) {
    Camera* cam = MakeCamera();
    // Across, the rect runs from -400 to 400 and is cut to 0..400. Upwards, it runs from 150 to
    // 750 and is cut at 600, which leaves 450.
    cam->SetViewportRect(Rect{-0.5f, 0.25f, 1.0f, 1.0f});
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 150, 400, 450}));
    EXPECT_EQ(cam->PixelWidth(), 400);
    EXPECT_EQ(cam->PixelHeight(), 450);
    // A zero-sized rect still answers an aspect.
    cam->SetViewportRect(Rect{0.5f, 0.5f, 0, 0});
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
}

TEST_F(CameraMathTest, ADestroyedTargetReadsAsTheScreen) {
    Camera* cam = MakeCamera();
    engine::RenderTexture* rt = engine::RenderTexture::New(64, 32);
    cam->SetTargetTexture(rt);
    EXPECT_EQ(cam->TargetTexture(), rt);
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 0, 64, 32}));
    // The camera still holds this texture as its target when it is destroyed. It must report null
    // and fall back to the screen's size and buffers, and the test itself doesn't touch the
    // pointer again.
    engine::Object::DestroyImmediate(rt);
    EXPECT_EQ(cam->TargetTexture(), nullptr);
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 0, 800, 600}));
    EXPECT_TRUE(cam->TargetColorBuffer().IsScreen());
}

TEST_F(CameraMathTest, TargetBuffersComeFromTwoTexturesAndGoBack) {
    Camera* cam = MakeCamera();
    engine::RenderTexture* color = engine::RenderTexture::New(320, 180);
    engine::RenderTexture* depth = engine::RenderTexture::New(320, 180, 32, engine::RenderTextureFormat::Depth);
    // Colour and depth come from different textures. The colour one is the camera's target
    // texture, and clearing that with null below must drop the separate depth buffer as well.
    cam->SetTargetBuffers(color->ColorBuffer(), depth->DepthBuffer());
    EXPECT_EQ(cam->TargetTexture(), color);
    EXPECT_EQ(cam->TargetColorBuffer(), color->ColorBuffer());
    EXPECT_EQ(cam->TargetDepthBuffer(), depth->DepthBuffer());
    EXPECT_EQ(cam->PixelWidth(), 320);
    cam->SetTargetTexture(nullptr);
    EXPECT_TRUE(cam->TargetColorBuffer().IsScreen());
    EXPECT_TRUE(cam->TargetDepthBuffer().IsScreen());
}

TEST_F(CameraMathTest, ProjectionMatrixAgreesWithTheConversions) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera();
        cam->SetOrthographic(ortho);
        // Set in both rounds, though only the perspective one depends on it.
        cam->SetFieldOfView(50.0f);
        cam->GetTransform()->SetPosition({2, 3, -4});
        cam->GetTransform()->SetRotation(engine::Quaternion::Euler(10, 30, 0));
        const Vector3 world{5, 4, 12};
        // The view matrix is applied first and the projection second, so the product takes world
        // points straight to normalised device coordinates.
        const engine::Matrix4x4 vp = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
        const Vector3 ndc = vp.MultiplyPoint(world);
        const Vector3 viewport = cam->WorldToViewportPoint(world);
        // Device coordinates run from -1 to 1 and viewport ones from 0 to 1, hence the shift and
        // the halving.
        EXPECT_NEAR((ndc.x + 1) / 2, viewport.x, 1e-4f) << (ortho ? "ortho" : "perspective");
        EXPECT_NEAR((ndc.y + 1) / 2, viewport.y, 1e-4f) << (ortho ? "ortho" : "perspective");
        // The view matrix keeps forward as positive z, so its z must equal the viewport depth
        // without a change of sign.
        EXPECT_NEAR(cam->WorldToCameraMatrix().MultiplyPoint3x4(world).z, viewport.z, 1e-4f) << "view depth is z";
    }
}

TEST_F(CameraMathTest, FieldOfViewIsKeptInRange) {
    Camera* cam = MakeCamera();
    cam->SetFieldOfView(500.0f);
    // Values above the range stop at 179. For the lower end the test asks only that the result is
    // above zero, not for an exact limit.
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 179.0f);
    cam->SetFieldOfView(-3.0f);
    EXPECT_GT(cam->FieldOfView(), 0.0f);
}

}  // namespace
