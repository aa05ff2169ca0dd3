/*
 * Checks how anchors, pivot, size delta and anchored position give a rectangle its size and its
 * local position in the parent. The size is the parent's extent between the anchors plus the size
 * delta, and the pivot lies at the anchor point plus the anchored position. The anchored and the
 * local position are two views of one state, so the tests write one and read the other, through
 * setters, reflected fields, templates and reparenting. Most expected numbers come from a 400 x
 * 200 parent centred on the origin, whose edges lie at x -200 and 200 and y -100 and 100.
 */
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

class RectTransformTest : public uitest::UiTest {
protected:
    // A plain parent rectangle 400 x 200 with its pivot at the centre, at the origin.
    RectTransform* MakeParent() {
        engine::SceneObject* o = engine::SceneObject::Create("Parent");
        auto* rect = o->AddComponent<RectTransform>();
        // Without a parent rectangle there is no anchor span to add, so the size is the size delta
        // itself.
        rect->SetSizeDelta({400, 200});
        return rect;
    }
};

TEST_F(RectTransformTest, AnchoredAndLocalPositionAreOneState) {
    RectTransform* parent = MakeParent();
    RectTransform* rect = MakeRect("Child", parent->Owner(), {100, 50});
    rect->SetAnchoredPosition({25, 30});
    // Child anchors and parent pivot are both at the centre, so anchored and local position have
    // the same x and y.
    EXPECT_EQ(rect->GetTransform()->LocalPosition(), Vector3(25, 30, 0));
    // Callers zero the local position, then set the anchored one.
    rect->GetTransform()->SetLocalPosition({-5, 7, 3});
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(-5, 7));
    EXPECT_EQ(rect->AnchoredPosition3D(), Vector3(-5, 7, 3));
    // The anchored position holds only x and y. Without this reset the z of 3 set above would stay
    // after the next call.
    rect->GetTransform()->SetLocalPosition(Vector3::Zero());
    rect->SetAnchoredPosition({10, 0});
    EXPECT_EQ(rect->GetTransform()->LocalPosition(), Vector3(10, 0, 0));
    rect->SetAnchoredPosition3D({1, 2, -4});
    EXPECT_EQ(rect->GetTransform()->LocalPosition(), Vector3(1, 2, -4));
}

// One row of the layout table: the values to set, then the size and position they must give.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector2 size;        // expected
    Vector3 local;       // expected local position of the pivot
};

TEST_F(RectTransformTest, LayoutInParentTable) {
    // Parent 400 x 200 around its centre: its rectangle spans x -200..200, y -100..100.
    const LayoutCase cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {100, 50}, {10, 20, 0}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {100, 50}, {-190, -80, 0}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {100, 50}, {190, 80, 0}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {380, 190}, {0, 0, 0}},
        {"stretched wide, top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -5}, {400, 30}, {0, 95, 0}},
        {"pivot off the anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}, {100, 50}, {0, 0, 0}},
    };
    RectTransform* parent = MakeParent();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* o = engine::SceneObject::Create(c.name, parent->Owner());
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors(c.anchorMin, c.anchorMax);
        rect->SetPivot(c.pivot);
        rect->SetSizeDelta(c.sizeDelta);
        rect->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rect->Size(), c.size);
        // GetRect is relative to the pivot. With pivot (1, 1) and size 100 x 50 it starts at
        // (-100, -50) and ends at the pivot.
        EXPECT_EQ(rect->GetRect(), Rect(-c.pivot.x * c.size.x, -c.pivot.y * c.size.y, c.size.x, c.size.y));
        EXPECT_EQ(o->GetTransform()->LocalPosition(), c.local);
        EXPECT_EQ(rect->AnchoredPosition(), c.anchored);
    }
}

TEST_F(RectTransformTest, ParentResizeKeepsAnchoredPositionsDownTheTree) {
    RectTransform* parent = MakeParent();
    // A panel stretched over the parent, and a badge in the panel's top-right corner.
    RectTransform* panel = MakeRect("Panel", parent->Owner(), {0, 0});
    panel->SetAnchors({0, 0}, {1, 1});
    RectTransform* badge = MakeRect("Badge", panel->Owner(), {20, 20});
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetAnchoredPosition({-10, -10});
    // The panel fills the parent, so its top-right corner is at (200, 100) and the badge is 10
    // inside it on both axes.
    EXPECT_EQ(badge->GetTransform()->LocalPosition(), Vector3(190, 90, 0));

    // Only the root is resized. The panel follows through its anchors and the badge through the
    // panel, so the change has to reach two levels down. The corner moves to (400, 300) and the
    // badge to (390, 290).
    parent->SetSizeDelta({800, 600});
    EXPECT_EQ(panel->Size(), Vector2(800, 600));
    EXPECT_EQ(badge->AnchoredPosition(), Vector2(-10, -10));
    EXPECT_EQ(badge->GetTransform()->LocalPosition(), Vector3(390, 290, 0));

    // Own anchors and pivot move the rectangle the same way.
    badge->SetAnchors({0, 0}, {0, 0});
    // The anchor point is now the bottom-left corner (-400, -300), and the unchanged anchored
    // position of (-10, -10) is added to it.
    EXPECT_EQ(badge->GetTransform()->LocalPosition(), Vector3(-410, -310, 0));
    badge->SetPivot({0, 0});
    // A new pivot keeps the anchored position, so it is the rectangle that shifts around that
    // point.
    EXPECT_EQ(badge->AnchoredPosition(), Vector2(-10, -10));
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndWorldCorners) {
    RectTransform* parent = MakeParent();
    RectTransform* bar = MakeRect("Bar", parent->Owner(), {0, 20});
    bar->SetAnchors({0, 0.5f}, {1, 0.5f});
    // The anchors already span the parent's 400, so a width of 100 needs a size delta of 100 - 400
    // = -300. The other axis keeps its 20.
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(bar->SizeDelta(), Vector2(-300, 20));
    EXPECT_FLOAT_EQ(bar->Width(), 100);

    parent->GetTransform()->SetLocalPosition({1000, 0, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 1});
    // The bar reaches 50 by 10 from its centre. The parent's scale doubles that to 100 by 20 and
    // its position moves the centre to x 1000, so x runs from 900 to 1100. The corners go
    // clockwise from the bottom left.
    const auto corners = bar->WorldCorners();
    EXPECT_EQ(corners[0], Vector3(900, -20, 0));   // bottom left
    EXPECT_EQ(corners[1], Vector3(900, 20, 0));    // top left
    EXPECT_EQ(corners[2], Vector3(1100, 20, 0));   // top right
    EXPECT_EQ(corners[3], Vector3(1100, -20, 0));  // bottom right
}

TEST_F(RectTransformTest, FieldWritesAreTakenInAtTheNextRead) {
    RectTransform* parent = MakeParent();
    RectTransform* rect = MakeRect("Child", parent->Owner(), {10, 10});
    // Writes through the type info go straight into the fields and pass no setter, so the layout
    // has to notice the change when it is next read.
    const engine::TypeInfo& info = engine::TypeInfoOf<RectTransform>();
    *info.Find("anchoredPosition")->As<Vector2>(rect) = Vector2(7, 8);
    *info.Find("anchorMin")->As<Vector2>(rect) = Vector2(0, 0);
    *info.Find("anchorMax")->As<Vector2>(rect) = Vector2(0, 0);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(7, 8));
    // The anchors now sit at the parent's bottom-left corner: -200 + 7 and -100 + 8.
    EXPECT_EQ(rect->GetTransform()->LocalPosition(), Vector3(-193, -92, 0));
}

TEST_F(RectTransformTest, TemplateFieldsBuildTheLayout) {
    // "Corner" has both an object position and an anchored position, while "Placed" has only an
    // object position. The two show which value decides the layout in each case.
    const std::string text = R"({ "root": {
        "name": "Panel",
        "components": [ { "type": "RectTransform",
                          "properties": { "sizeDelta": [400, 200] } } ],
        "children": [
            { "name": "Corner", "position": [99, 99, 5],
              "components": [ { "type": "RectTransform",
                                "properties": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                "sizeDelta": [50, 40], "anchoredPosition": [-4, -6] } } ] },
            { "name": "Placed", "position": [30, -20, 0],
              "components": [ { "type": "RectTransform", "properties": { "sizeDelta": [10, 10] } } ] } ] } })";
    std::string error;
    std::unique_ptr<engine::Template> tpl = engine::Template::Read("Panel.prefab", text, &error);
    ASSERT_TRUE(tpl) << error;
    engine::SceneObject* panel = engine::Instantiate(*tpl).Get();
    ASSERT_NE(panel, nullptr);
    auto* corner = panel->Find("Corner")->GetComponent<RectTransform>();
    auto* placed = panel->Find("Placed")->GetComponent<RectTransform>();
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(placed, nullptr);
    // The written anchored position wins over the object's position (x, y); z stays.
    EXPECT_EQ(corner->GetTransform()->LocalPosition(), Vector3(196, 94, 5));
    EXPECT_EQ(corner->Size(), Vector2(50, 40));
    // Without one, the object's position is the state.
    EXPECT_EQ(placed->AnchoredPosition(), Vector2(30, -20));
    EXPECT_EQ(placed->GetTransform()->LocalPosition(), Vector3(30, -20, 0));

    // A copy of the live tree keeps the layout.
    engine::SceneObject* copy = engine::Instantiate(*panel).Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Find("Corner")->GetComponent<RectTransform>()->AnchoredPosition(), Vector2(-4, -6));
    EXPECT_EQ(copy->Find("Corner")->GetTransform()->LocalPosition(), Vector3(196, 94, 5));
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPosition) {
    RectTransform* parent = MakeParent();
    RectTransform* other = MakeRect("Other", nullptr, {100, 100});
    other->GetTransform()->SetLocalPosition({50, 50, 0});
    RectTransform* rect = MakeRect("Child", parent->Owner(), {10, 10}, {60, 60});
    // The true argument asks for the world position to be kept, so the anchored position has to
    // change.
    rect->Owner()->SetParent(other->Owner(), true);
    EXPECT_EQ(rect->GetTransform()->Position(), Vector3(60, 60, 0));
    // Relative to the new parent at (50, 50), the world position (60, 60) is (10, 10).
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(10, 10));
}

}  // namespace
