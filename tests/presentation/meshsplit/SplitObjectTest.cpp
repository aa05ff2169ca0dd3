// The plane split of a mesh object: pieces, counts, caps and bounds for a table of planes
// on a cube and on a rotated, scaled cube under a parent; a plane that misses; the cap
// fill's chaining; the growable mesh's operations; the drag input and the model-swap
// cutter.

#include "MeshSplitTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "presentation/meshsplit/MeshCutMono.h"
#include "presentation/meshsplit/SplitInput.h"

namespace {

using meshtest::MeshTest;
using SplitMesh::MeshInfo;
using SplitMesh::Plane;
using SplitMesh::SplitObject;

// Cubes are cut by planes and the results measured: vertex and index counts, bounds, side of the
// plane, cap area. Most tests build a cube with SplitCube, call Split, run a frame so the deferred
// destruction of the source takes effect, then read the pieces; piece 0 lies on the side the
// plane's normal points to, piece 1 on the other. The cap fill and the growable mesh are also
// driven directly with hand-made points. The last two tests reach the same cut from outside,
// through queued pointer events and through a component that swaps two models.
class SplitObjectTest : public MeshTest {};

TEST_F(SplitObjectTest, AHorizontalCutThroughACubeGivesTwoClosedHalves) {
    engine::SceneObject* world = engine::SceneObject::Create("World");
    SplitObject* cube = SplitCube(world);
    ASSERT_TRUE(cube->MeshInfo);
    EXPECT_EQ(cube->MeshInfo->VertexCount(), 24);
    // A handle can be asked after the frame whether its object still exists; a raw pointer to the
    // cut object could not.
    engine::Handle<engine::SceneObject> source(cube->Owner());

    // With a distance of 0 the plane passes through the origin, the cube's centre, so both halves
    // get the same counts.
    const auto pieces = cube->Split(Plane{engine::Vector3::Up(), 0.0f});
    ASSERT_EQ(pieces.size(), 2u);
    Frames(1);
    EXPECT_FALSE(source) << "the source is gone at the end of the frame";
    // The pieces hang under the source's parent, so the world counts two children once the source
    // has gone.
    EXPECT_EQ(world->ChildCount(), 2u);

    // Each half: 12 of the cube's vertices, 3 cut points per side face (the diagonal's
    // point merged), 8 cap points; 2 + 4 x 3 triangles and a 6-triangle fan.
    for (const auto& piece : pieces) {
        ASSERT_TRUE(piece);
        EXPECT_EQ(MeshOf(piece.Get()).VertexCount(), 32);
        // Triangles() holds indices, three per triangle: 2 + 12 + 6 = 20 triangles give 60.
        EXPECT_EQ(MeshOf(piece.Get()).Triangles().size(), 60u);
        EXPECT_EQ(piece->Parent(), world);
        ASSERT_NE(piece->GetComponent<SplitObject>(), nullptr) << "pieces can be cut again";
        // A half is only 0.5 high, yet its recorded size stays that of the uncut cube. The cap uvs
        // are laid out across the first object's bounds, so the value has to survive each cut.
        EXPECT_EQ(piece->GetComponent<SplitObject>()->MeshInfo->size, (engine::Vector3{1, 1, 1}));
        // The collider must point at the piece's own new mesh; with the source's mesh, rays would
        // still hit the half that was cut away.
        EXPECT_EQ(piece->GetComponent<engine::MeshCollider>()->SharedMesh().Get(), &MeshOf(piece.Get()));
    }
    // The upper half spans y 0 to 0.5, which puts its centre at 0.25; the lower one mirrors it.
    const engine::Bounds top = MeshOf(pieces[0].Get()).GetBounds();
    const engine::Bounds bottom = MeshOf(pieces[1].Get()).GetBounds();
    EXPECT_NEAR(top.center.y, 0.25f, 1e-5f);
    EXPECT_NEAR(top.Size().y, 0.5f, 1e-5f);
    EXPECT_NEAR(bottom.center.y, -0.25f, 1e-5f);
    EXPECT_NEAR(top.Size().x, 1.0f, 1e-5f);

    int capTriangles = 0;
    // The upper piece has lost the cube's own bottom face, so whatever faces down in it is cap: 1
    // x 1 in area. A fan over the 8 cap points has 8 - 2 = 6 triangles.
    EXPECT_NEAR(AreaWithNormal(pieces[0].Get(), engine::Vector3::Down(), &capTriangles), 1.0f, 1e-4f);
    EXPECT_EQ(capTriangles, 6);
    EXPECT_NEAR(AreaWithNormal(pieces[1].Get(), engine::Vector3::Up(), &capTriangles), 1.0f, 1e-4f);
    EXPECT_EQ(capTriangles, 6);
}

TEST_F(SplitObjectTest, PlanesCutCubesIntoPiecesOnBothSidesWithCapsOfTheCrossSection) {
    // The point is given in the holder's space and moved to world space before the cut. The normal
    // is used as it stands, because the holder is shifted but not turned. A negative capArea means
    // no expected number: the two caps are then compared only with each other.
    struct Case {
        const char* name;
        engine::Vector3 position, euler, scale;
        engine::Vector3 normal, point;  // the world plane
        float capArea;                  // the cross-section's world area
    };
    // The areas come from geometry. For x + 2y = 0 the section is 1 deep and sqrt(1 + 0.5 x 0.5)
    // long; the diagonal one is a regular hexagon of about 1.299; the level one is the full 2 x 3
    // base. For the turned box, the chord spans 1.5196 of the box's width at 30 degrees, and
    // 1.5196 / sin 30 = 3.0392.
    const Case cases[] = {
        {"x = 0.25", {}, {}, {1, 1, 1}, {1, 0, 0}, {0.25f, 0, 0}, 1.0f},
        {"x + 2y = 0", {}, {}, {1, 1, 1}, {1, 2, 0}, {}, std::sqrt(1.25f)},
        {"diagonal", {}, {}, {1, 1, 1}, {1, 1, 1}, {}, 3.0f * std::sqrt(3.0f) / 8.0f * 2.0f},
        {"turned and stretched, level", {2, 1, 0}, {0, 30, 0}, {2, 1, 3}, {0, 1, 0}, {0, 1.2f, 0}, 6.0f},
        {"turned and stretched, across", {2, 1, 0}, {0, 30, 0}, {2, 1, 3}, {1, 0, 0}, {2.3f, 0, 0},
         3.0392f},  // the chord of the turned 2 x 3 box at 0.3 from its centre, 1 high
        {"tilted, stretched, tilted plane", {0, 0, 0}, {20, 0, 10}, {1, 2, 1}, {0, 1, 1}, {0, 0.1f, 0}, -1.0f},
    };
    for (const Case& c : cases) {
        engine::SceneObject* holder = engine::SceneObject::Create("Holder");
        holder->GetTransform()->SetPosition({0, 0, 5});
        SplitObject* cube = SplitCube(holder, c.position, c.euler, c.scale);
        // The holder sits at z = 5, so a cut that mixed up local and world space would show in the
        // cases whose normal has a z part.
        const engine::Vector3 worldPoint = holder->GetTransform()->TransformPoint(c.point);
        const auto pieces = cube->Split(Plane::Through(c.normal, worldPoint));
        ASSERT_EQ(pieces.size(), 2u) << c.name;
        Frames(1);
        // SideRange gives the lowest and highest offset of a piece's vertices from the plane along
        // the normal. The near end may touch the plane within 1e-4, and the far end must reach
        // past 0.05, which an empty or flat piece would not.
        const auto [pLo, pHi] = SideRange(pieces[0].Get(), c.normal, worldPoint);
        const auto [nLo, nHi] = SideRange(pieces[1].Get(), c.normal, worldPoint);
        EXPECT_GE(pLo, -1e-4f) << c.name;
        EXPECT_GT(pHi, 0.05f) << c.name;
        EXPECT_LE(nHi, 1e-4f) << c.name;
        EXPECT_LT(nLo, -0.05f) << c.name;
        for (const auto& piece : pieces) {
            // The cut geometry stays in the source's local space, so a piece lands in the right
            // place only if it keeps the same parent and local pose.
            const engine::Transform* t = piece->GetTransform();
            EXPECT_EQ(piece->Parent(), holder) << c.name;
            EXPECT_LT((t->LocalPosition() - c.position).Magnitude(), 1e-5f) << c.name << ": the source's local pose";
            EXPECT_LT((t->LocalScale() - c.scale).Magnitude(), 1e-5f) << c.name;
        }
        // The caps: on the negative piece with the local plane normal, on the positive
        // one turned inside out; each covers the whole cross-section.
        const engine::Transform* t = pieces[1]->GetTransform();
        // A plane's normal goes into a scaled mesh's space by undoing the rotation and then
        // multiplying by the scale, not dividing. For the box cut across, (1, 0, 0) first becomes
        // 0.866 in x and 0.5 in z by size, then 1.732 and 1.5 after the scale of 2 and 3.
        const engine::Vector3 m =
            engine::Vector3::Scale(t->InverseTransformDirection(c.normal.Normalized()), t->LocalScale()).Normalized();
        const float negativeCap = AreaWithNormal(pieces[1].Get(), m);
        const float positiveCap = AreaWithNormal(pieces[0].Get(), m * -1.0f);
        // Without this floor, two missing caps would agree with each other at area 0 and pass the
        // comparison.
        EXPECT_GT(negativeCap, 0.1f) << c.name;
        EXPECT_NEAR(positiveCap, negativeCap, 1e-3f) << c.name;
        if (c.capArea > 0.0f) {
            EXPECT_NEAR(negativeCap, c.capArea, 2e-3f) << c.name;
        }
        // The holder takes its pieces with it at once, so each case starts without the previous
        // one's objects.
        engine::Object::DestroyImmediate(holder);
    }
}

TEST_F(SplitObjectTest, APlaneThatMissesLeavesTheWholeMeshAndAnEmptyOne) {
    SplitObject* cube = SplitCube();
    // The cube's top is at 0.5, so every vertex lies below a plane at y = 5. Two pieces are still
    // returned, which keeps the index tied to the side: callers must expect an empty mesh at 0
    // here.
    const auto pieces = cube->Split(Plane::Through(engine::Vector3::Up(), {0, 5, 0}));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(MeshOf(pieces[0].Get()).VertexCount(), 0) << "nothing above the plane";
    EXPECT_EQ(MeshOf(pieces[1].Get()).VertexCount(), 24);
    // 36 indices are the cube's own 12 triangles; no edge was cut, so there was no outline to
    // fill.
    EXPECT_EQ(MeshOf(pieces[1].Get()).Triangles().size(), 36u) << "no cap";
}

TEST_F(SplitObjectTest, AMeshWithoutItsAttributesIsNotCut) {
    SplitObject* cube = SplitCube();
    // One tangent short leaves 23 for 24 vertices. The cut needs the attribute lists to match the
    // vertices one to one, because it interpolates or copies by index.
    cube->MeshInfo->tangents.pop_back();
    engine::Handle<engine::SceneObject> source(cube->Owner());
    // The capture has to exist before the call whose message it looks for.
    engine::LogCapture log;
    EXPECT_TRUE(cube->Split(Plane{engine::Vector3::Up(), 0.0f}).empty());
    // Destruction waits for the end of the frame, so the handle would look valid without this step
    // even if the source had been marked for removal.
    Frames(1);
    EXPECT_TRUE(source) << "the object stays whole";
    EXPECT_TRUE(log.Contains("lacks uvs, normals or tangents", engine::LogLevel::Error));
}

TEST_F(SplitObjectTest, TheCapFillChainsSegmentsWhateverTheirOrderAndDirection) {
    SplitObject* cube = SplitCube();
    // The corners of a 0.4 square in the xz plane, named in the order the finished outline should
    // run.
    const engine::Vector3 p0{0, 0, 0}, p1{0.4f, 0, 0}, p2{0.4f, 0, 0.4f}, p3{0, 0, 0.4f};

    // One found by its first point, one by its second (reversed), one reversed in place.
    std::vector<engine::Vector3> edges = {p0, p1, p3, p0, p2, p1, p2, p3};
    auto cap = cube->FastFillCutEdges(edges, engine::Vector3::Up());
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->vertices, (std::vector<engine::Vector3>{p0, p1, p2, p3}));
    // The fill is a fan from vertex 0, so n outline points make n - 2 triangles.
    EXPECT_EQ(cap->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(cap->tangents[0], (engine::Vector4{0, 0, 1, 1}));
    EXPECT_EQ(cap->normals[3], engine::Vector3::Up());
    // Box uvs across the first object's bounds (centre 0, size 1), seen from above.
    EXPECT_NEAR(cap->uvs[2].x, 0.9f, 1e-5f);
    EXPECT_NEAR(cap->uvs[2].y, 0.9f, 1e-5f);

    // Two segments: two points and no triangle.
    edges = {p0, p1, p1, p2};
    cap = cube->FastFillCutEdges(edges, engine::Vector3::Up());
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->VertexCount(), 2);
    EXPECT_TRUE(cap->triangles.empty());

    // Two separate loops are joined into one outline.
    const engine::Vector3 o{2, 0, 0};
    // The loops share no point, yet the fill does not start a second fan: 8 points give 6
    // triangles, 18 indices, where two separate squares would give 12.
    edges = {p0, p1, p1, p2, p2, p3, p3, p0, o + p0, o + p1, o + p1, o + p2, o + p2, o + p3, o + p3, o + p0};
    cap = cube->FastFillCutEdges(edges, engine::Vector3::Up());
    EXPECT_EQ(cap->VertexCount(), 8);
    EXPECT_EQ(cap->triangles.size(), 18u);

    // Too few points.
    engine::LogCapture log;
    // The limit applies to the entries in the list. One segment has 2 and is refused with null;
    // the two segments above had 4 and passed.
    edges = {p0, p1};
    EXPECT_EQ(cube->FastFillCutEdges(edges, engine::Vector3::Up()), nullptr);
    EXPECT_TRUE(log.Contains("edges point less 3!", engine::LogLevel::Error));

    // Another uv range maps the box uvs into it.
    cube->uvRange = engine::Rect{0.5f, 0.5f, 0.5f, 0.5f};
    edges = {p0, p1, p1, p2, p2, p3, p3, p0};
    cap = cube->FastFillCutEdges(edges, engine::Vector3::Up());
    EXPECT_NEAR(cap->uvs[0].x, 0.75f, 1e-5f);
    EXPECT_NEAR(cap->uvs[2].y, 0.95f, 1e-5f);
}

TEST(MeshInfo, MergesReversesAndMakesTangents) {
    MeshInfo info;
    const engine::Vector4 tangent{1, 0, 0, 1};
    info.Add({0, 0, 0}, {0, 0}, {0, 1, 0}, tangent);
    info.Add({0.0005f, 0, 0}, {0.0005f, 0}, {0, 1, 0}, tangent);  // a duplicate of 0
    info.Add({0, 0, 0}, {0, 0}, {1, 0, 0}, tangent);              // another normal: kept
    info.Add({1, 0, 0}, {1, 0}, {0, 1, 0}, tangent);
    info.triangles = {0, 1, 2, 1, 2, 3};
    // Vertices merge when position and the other attributes agree within the limit; 0.0005 is
    // inside 0.001. Old indices 0, 1, 2, 3 become 0, 0, 1, 2.
    info.CombineVertices(0.001f);
    EXPECT_EQ(info.VertexCount(), 3);
    EXPECT_EQ(info.uvs.size(), 3u);
    EXPECT_EQ(info.tangents.size(), 3u);
    // The first triangle now names vertex 0 twice: merging renumbers the indices but does not drop
    // triangles that have collapsed.
    EXPECT_EQ(info.triangles, (std::vector<int>{0, 0, 1, 0, 1, 2}));

    info.Reverse();
    // The second and third index of each triangle change places, so 0, 1, 2 becomes 0, 2, 1.
    // Normals flip too, while a tangent keeps its direction and only its w changes sign.
    EXPECT_EQ(info.triangles, (std::vector<int>{0, 1, 0, 0, 2, 1}));
    EXPECT_EQ(info.normals[0], (engine::Vector3{0, -1, 0}));
    EXPECT_EQ(info.tangents[2], (engine::Vector4{1, 0, 0, -1}));

    struct Case {
        engine::Vector3 normal;
        engine::Vector4 tangent;
    };
    // The tangent is not brought to unit length: a normal of length 2 gives one of length 4.
    // Straight up gets +z, where the other two cases get +y.
    for (const Case c : {Case{{0, 1, 0}, {0, 0, 1, 1}}, Case{{0, 0, 1}, {0, 1, 0, 1}}, Case{{2, 0, 0}, {0, 4, 0, 1}}}) {
        EXPECT_EQ(MeshInfo::CalculateTangent(c.normal), c.tangent) << c.normal.ToString();
    }
}

TEST_F(SplitObjectTest, ADragAcrossTheCubeCutsItOnce) {
    // The drags are given in pixels, so the test depends on this exact screen size.
    engine::Screen::SetResolution(800, 600, true);
    engine::SceneObject* world = engine::SceneObject::Create("World");
    SplitCube(world);
    engine::SceneObject* eye = engine::SceneObject::Create("Eye");
    eye->GetTransform()->SetPosition({0, 0, -10});
    eye->AddComponent<engine::Camera>();
    auto* input = eye->AddComponent<SplitMesh::SplitInput>();
    Frames(1);

    // Press, move and release each get their own frame, so the input component sees them as
    // separate steps, as with a real drag.
    auto drag = [&](engine::Vector2 from, engine::Vector2 to) {
        engine::Input::QueuePointerDown(from, 0);
        Frames(1);
        engine::Input::QueuePointerMove(to, 0);
        Frames(1);
        engine::Input::QueuePointerUp(to, 0);
        Frames(1);
    };
    // A step of 0 is refused.
    input->raySpace = 0.0f;
    engine::LogCapture log;
    drag({300, 300}, {500, 300});
    EXPECT_TRUE(log.Contains("the sampling step must be positive", engine::LogLevel::Error));
    EXPECT_EQ(world->ChildCount(), 1u);

    input->raySpace = 0.02f;
    drag({300, 300}, {500, 300});
    ASSERT_EQ(world->ChildCount(), 2u) << "the rays that hit the cube cut it once";
    // The plane holds the drag (along x) and the view (along z): a level cut.
    for (engine::SceneObject* piece : world->GetChildren()) {
        // The drag runs at y = 300, half the screen's height, so the plane passes through the
        // cube's centre and each piece is 0.5 high.
        EXPECT_NEAR(MeshOf(piece).GetBounds().Size().y, 0.5f, 1e-3f);
    }
    // The green line of the drag, in screen fractions.
    const auto& lines = engine::RenderRecorder::Current().Immediates();
    ASSERT_FALSE(lines.empty());
    // Pixels are divided by the screen's width: 300 becomes 0.375 and 500 becomes 0.625.
    EXPECT_NEAR(lines.back().vertices[0].x, 300.0f / 800.0f, 1e-5f);
    EXPECT_NEAR(lines.back().vertices[1].x, 500.0f / 800.0f, 1e-5f);
    EXPECT_EQ(lines.back().colors[0], (engine::Color{0, 1, 0, 1}));

    // A tap where the last drag ended has no length: it cuts nothing.
    drag({500, 300}, {500, 300});
    EXPECT_EQ(world->ChildCount(), 2u);
}

TEST_F(SplitObjectTest, TheModelSwapCutterShowsTheCopyAndCutsAlongItsMarkers) {
    engine::SceneObject* root = engine::SceneObject::Create("Model");
    engine::SceneObject* base = engine::SceneObject::Create("Base", root);
    engine::SceneObject* cut = engine::SceneObject::Create("Cut", root);
    SplitObject* cube = SplitCube(cut);
    engine::SceneObject* start = engine::SceneObject::Create("Start", root);
    start->GetTransform()->SetPosition({0, 0.2f, 0});
    engine::SceneObject* end = engine::SceneObject::Create("End", root);
    end->GetTransform()->SetPosition({0, -1, 0});
    auto* cutter = root->AddComponent<ZanGame::MeshCutMono>();
    // The fields are filled before the first frame, in which the cutter shows the base model and
    // hides the one to be cut.
    cutter->baseMesh = base;
    cutter->cutMesh = cut;
    cutter->splitObject = cube;
    Frames(1);
    EXPECT_TRUE(base->ActiveSelf());
    EXPECT_FALSE(cut->ActiveSelf());

    // Without its start marker it only swaps the models.
    cutter->StartCutMesh();
    EXPECT_FALSE(base->ActiveSelf());
    EXPECT_TRUE(cut->ActiveSelf());
    Frames(1);
    EXPECT_EQ(cut->ChildCount(), 1u);

    cutter->startTransform = start;
    cutter->endTransform = end;
    // The models are already swapped by now, and a second call still performs the cut. End lies
    // straight below start, and the plane stands across that line at the start marker, hence level
    // at y = 0.2.
    cutter->StartCutMesh();
    Frames(1);
    ASSERT_EQ(cut->ChildCount(), 2u);
    const auto [lo, hi] = SideRange(cut->GetChild(1), engine::Vector3::Up(), {0, 0.2f, 0});
    EXPECT_GE(lo, -1e-4f) << "the second copy holds the part above the start marker";
    // The cube's top is at 0.5, which is 0.3 above the marker.
    EXPECT_NEAR(hi, 0.3f, 1e-4f);
}

}  // namespace
