// Screen <-> canvas conversions through overlay and camera canvases, and the canvases'
// own layout (root rectangle, nesting).

#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Camera;
using engine::Canvas;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::RenderMode;
using engine::Vector2;
using engine::Vector3;

// Converts screen pixels to points in a UI rectangle and back, and checks how canvases size, place
// and nest themselves. The table test crosses five canvas setups with five screen points and
// expects the same local points from each, since a camera canvas fills the view just as an overlay
// fills the screen. The other tests cover plane distance, missed planes, nested canvases, missing
// cameras and resolution changes. No test runs a frame: results are read straight after each
// change.
constexpr float kTolerance = 2e-3f;  // pixels / canvas units

class ConversionTest : public uitest::UiTest {
protected:
    // Sets both the orthographic size and the field of view, so one helper serves both
    // projections. The 60 degree field of view is also what the plane distance test computes its
    // scale from.
    Camera* MakeCamera(Vector3 position, Vector3 euler, bool orthographic) {
        engine::SceneObject* o = engine::SceneObject::Create("UICamera");
        o->GetTransform()->SetPositionAndRotation(position, engine::Quaternion::Euler(euler));
        auto* camera = o->AddComponent<Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(5);
        camera->SetFieldOfView(60);
        return camera;
    }

    // Begins as an overlay canvas and is then switched to camera mode, so both kinds share the
    // same construction.
    Canvas* MakeCameraCanvas(Camera* camera, float planeDistance = 100.0f) {
        Canvas* canvas = MakeOverlay("CameraCanvas");
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->SetPlaneDistance(planeDistance);
        return canvas;
    }
};

// One canvas unit covers one pixel here, so local is screen minus the child's pivot pixel (740,
// 410): (745.5, 399) gives (5.5, -11).
struct PointCase {
    Vector2 screen;
    Vector2 local;  // in the child rectangle (anchored at (100, 50) in the canvas, 200 x 100)
};

// A child 200 x 100 at anchored (100, 50) sits with its pivot on screen pixel (740, 410)
// in every screen-space canvas of a 1280 x 720 screen.
const PointCase kPoints[] = {
    {{740, 410}, {0, 0}},         // the child's pivot
    {{639, 359}, {-101, -51}},    // next to the screen centre
    {{0, 0}, {-740, -410}},       // outside the child: still a point on its plane
    {{1280, 720}, {540, 310}},
    {{745.5f, 399}, {5.5f, -11}},
};

// When camera is false no camera is created and the three fields after it are ignored.
struct CanvasSetup {
    const char* name;
    bool camera;
    bool orthographic;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
};

// The turned cameras tilt the canvas plane against the world axes, so a conversion that ignored
// the camera's rotation would miss the expected points.
const CanvasSetup kSetups[] = {
    {"overlay", false, false, {}, {}},
    {"perspective camera", true, false, {0, 0, -10}, {0, 0, 0}},
    {"turned perspective camera", true, false, {3, 4, 5}, {10, 30, 5}},
    {"orthographic camera", true, true, {0, 2, -10}, {0, 0, 0}},
    {"turned orthographic camera", true, true, {-7, 0, 1}, {0, -45, 0}},
};

TEST_F(ConversionTest, ScreenToLocalAndWorldToScreenTables) {
    for (const CanvasSetup& setup : kSetups) {
        SCOPED_TRACE(setup.name);
        // Drops the cameras and canvases of the previous setup. The resolution is set again after
        // it because the expected points hold only for this screen size.
        engine::Engine::Reset();
        engine::Screen::SetResolution(kWidth, kHeight, true);
        Camera* camera =
            setup.camera ? MakeCamera(setup.cameraPosition, setup.cameraEuler, setup.orthographic) : nullptr;
        Canvas* canvas = camera ? MakeCameraCanvas(camera) : MakeOverlay();
        RectTransform* child = MakeRect("Child", canvas->Owner(), {200, 100}, {100, 50});
        // For the overlay both sides are null, and that same null is passed to the conversions
        // below.
        EXPECT_EQ(canvas->EventCamera(), camera);
        EXPECT_EQ(canvas->GetRectTransform()->Size(), Vector2(kWidth, kHeight));

        for (const PointCase& p : kPoints) {
            // Starts far from every expected point, so an output left unwritten can't pass.
            Vector2 local{-999, -999};
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(child, p.screen, camera, local));
            EXPECT_NEAR(local.x, p.local.x, kTolerance) << "screen " << p.screen.x << ", " << p.screen.y;
            EXPECT_NEAR(local.y, p.local.y, kTolerance) << "screen " << p.screen.x << ", " << p.screen.y;
            // The pivot is in the middle, so inside means less than half the 200 x 100 size on
            // each axis. The point (-101, -51) lies just one unit outside, and none lies on an
            // edge.
            EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(child, p.screen, camera),
                      std::fabs(p.local.x) < 100 && std::fabs(p.local.y) < 50)
                << "screen " << p.screen.x << ", " << p.screen.y;
        }

        // World -> screen of points of the child comes back to the same pixels.
        for (const PointCase& p : kPoints) {
            // Goes the other way from the expected local point, not from the result above, so the
            // two directions are checked independently.
            const Vector3 world = child->GetTransform()->TransformPoint({p.local.x, p.local.y, 0});
            const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, world);
            EXPECT_NEAR(screen.x, p.screen.x, kTolerance);
            EXPECT_NEAR(screen.y, p.screen.y, kTolerance);
        }
    }
}

TEST_F(ConversionTest, CameraCanvasFillsTheViewAtItsPlaneDistance) {
    Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0}, false);
    Canvas* canvas = MakeCameraCanvas(camera, 50);
    const engine::Transform* t = canvas->GetTransform();
    // Camera at z = -10 plus the plane distance of 50.
    EXPECT_NEAR(t->Position().z, 40, 1e-4f);
    // The view's height at distance d is 2 * d * tan(half the field of view). Here that is 100 *
    // tan(30°), about 57.74 world units spread over 720 canvas units, or roughly 0.0802 per unit.
    const float expectedScale = 2.0f * 50.0f * std::tan(30.0f * engine::Mathf::Deg2Rad) / kHeight;
    EXPECT_NEAR(t->LossyScale().x, expectedScale, 1e-6f);
    // The camera moves: the canvas follows at the next read.
    camera->GetTransform()->SetPosition({0, 0, 0});
    // Moving the camera changes where the canvas stands, not its size in canvas units.
    EXPECT_EQ(canvas->GetRectTransform()->Size(), Vector2(kWidth, kHeight));
    EXPECT_NEAR(t->Position().z, 50, 1e-4f);
}

TEST_F(ConversionTest, PlaneMissesGiveFalseAndLeaveThePointAlone) {
    Canvas* canvas = MakeOverlay();
    RectTransform* child = MakeRect("Child", canvas->Owner(), {200, 100});
    child->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));  // edge-on to the screen
    // Recognisable values, so any write to the output on a miss would show.
    Vector2 local{1, 2};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(child, {700, 380}, nullptr, local));
    EXPECT_EQ(local, Vector2(1, 2));

    // Behind a camera: the plane is met only in front of it.
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0}, false);
    engine::SceneObject* world = engine::SceneObject::Create("Behind");
    // The camera at the origin looks along +z, so this plane could be met only by following the
    // ray backwards.
    world->GetTransform()->SetPosition({0, 0, -20});
    auto* behind = world->AddComponent<RectTransform>();
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(behind, {640, 360}, camera, local));
    // A null rectangle is reported as a miss too.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {640, 360}, camera, local));
}

TEST_F(ConversionTest, NestedCanvasReportsItsRoot) {
    Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0}, false);
    Canvas* root = MakeCameraCanvas(camera);
    root->SetSortingOrder(5);
    engine::SceneObject* panel = MakeRect("Panel", root->Owner(), {300, 300})->Owner();
    auto* nested = panel->AddComponent<Canvas>();  // its own setting stays overlay
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(nested->RootCanvas(), root);
    // The effective mode comes from the root, while OwnRenderMode keeps the nested canvas's own
    // setting.
    EXPECT_EQ(nested->GetRenderMode(), RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(nested->OwnRenderMode(), RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(nested->WorldCamera(), camera);
    EXPECT_EQ(nested->EventCamera(), camera);
    // Sorting: inherited unless overridden.
    nested->SetSortingOrder(9);
    // The 9 is stored but has no effect until overriding is switched on; until then the root's 5
    // counts.
    EXPECT_EQ(nested->EffectiveSortingOrder(), 5);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->EffectiveSortingOrder(), 9);
    // A nested canvas does not drive its rectangle.
    EXPECT_EQ(panel->GetComponent<RectTransform>()->Size(), Vector2(300, 300));
    // The search from the leaf stops at the nearest canvas above it, not at the root.
    EXPECT_EQ(Canvas::Find(MakeRect("Leaf", panel, {1, 1})->Owner()), nested);
}

TEST_F(ConversionTest, CameraCanvasWithoutCameraWorksAsOverlay) {
    Canvas* canvas = MakeOverlay();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->EventCamera(), nullptr);
    EXPECT_TRUE(canvas->IsOverlay());
    // The centre of a 1280 x 720 screen, where an overlay canvas stands.
    EXPECT_EQ(canvas->GetTransform()->Position(), Vector3(640, 360, 0));
    // A destroyed camera reads none.
    Camera* camera = MakeCamera({}, {}, false);
    canvas->SetWorldCamera(camera);
    EXPECT_EQ(canvas->EventCamera(), camera);
    // The canvas isn't told about this; its camera must simply read as null from now on.
    engine::Object::DestroyImmediate(camera->Owner());
    EXPECT_EQ(canvas->EventCamera(), nullptr);
}

TEST_F(ConversionTest, ResolutionChangesApplyAtOnce) {
    Canvas* canvas = MakeOverlay();
    RectTransform* corner = MakeRect("Corner", canvas->Owner(), {100, 100});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetAnchoredPosition({-50, -50});
    // Anchored to the top right corner: 1280 - 50 and 720 - 50.
    EXPECT_EQ(corner->GetTransform()->Position(), Vector3(1230, 670, 0));

    engine::Screen::SetResolution(1920, 1080, true);
    EXPECT_EQ(canvas->GetRectTransform()->Size(), Vector2(1920, 1080));
    EXPECT_EQ(corner->AnchoredPosition(), Vector2(-50, -50));
    // Called before the transform is read. The anchored offset is unchanged, so the position
    // becomes 1920 - 50 and 1080 - 50.
    corner->SyncUpward();
    EXPECT_EQ(corner->GetTransform()->Position(), Vector3(1870, 1030, 0));
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(corner, {1870, 1030}, nullptr, local));
    // The screen point is the rectangle's own pivot, hence local zero.
    EXPECT_EQ(local, Vector2(0, 0));
}

}  // namespace
