// Graphic meshes: text quads and widths, image fills, mesh modifiers and rebuilds.

#include <string>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/assets/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Color;
using engine::FillMethod;
using engine::Image;
using engine::ImageType;
using engine::Text;
using engine::TextAnchor;
using engine::UIVertex;
using engine::Vector2;
using engine::Vector3;
using engine::VertexHelper;

// Fixture for the mesh tests: an overlay canvas on which each test builds its own graphics. Most
// tests need no frame, because GetMesh rebuilds a dirty mesh when it is read; only the rebuild
// test at the end steps frames to see the build before rendering.
class GraphicTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeOverlay();
    }

    Text* MakeText(const std::string& s, Vector2 size = {200, 100}) {
        auto* text = MakeRect("Text", canvas->Owner(), size)->Owner()->AddComponent<Text>();
        text->SetText(s);
        text->SetFontSize(10);
        return text;
    }

    engine::Canvas* canvas = nullptr;
};

// ---- Text ---------------------------------------------------------------------------

TEST_F(GraphicTest, TextWidthAndQuadCountTable) {
    const struct {
        const char* text;
        bool rich;
        // Width is the longest line times 10, height the number of lines times 10. For "ab\ncdef"
        // that is 4 x 10 = 40 and 2 x 10 = 20, with 6 letters and a break making 7 quads. With
        // rich text off, the colour tags count as text: 15 + 2 + 8 = 25 characters, 250 wide. The
        // size tag is left out of the text but doesn't change the measured size.
        float width;
        float height;
        int quads;
    } cases[] = {
        {"", true, 0, 0, 0},
        {"12/120", true, 60, 10, 6},
        {"ab\ncdef", true, 40, 20, 7},                    // the break is a quad too
        {"a\n\nb", true, 10, 30, 4},
        {"<color=#ff0000>12</color>", true, 20, 10, 2},  // markup takes nothing
        {"<color=#ff0000>12</color>", false, 250, 10, 25},
        {"<b>x</b><i>y</i><size=20>z</size>", true, 30, 10, 3},
        {"a<q>b", true, 50, 10, 5},                      // not markup: plain text
        {"<color=>x", true, 90, 10, 9},
        {"中文", true, 20, 10, 2},                        // characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text* text = MakeText(c.text);
        text->SetRichText(c.rich);
        EXPECT_FLOAT_EQ(text->PreferredWidth(), c.width);
        EXPECT_FLOAT_EQ(text->PreferredHeight(), c.height);
        EXPECT_EQ(text->CharacterCount(), c.quads);
        const VertexHelper& mesh = text->GetMesh();
        // Four corners and two triangles for each quad, breaks included, so the empty string gives
        // an empty mesh.
        EXPECT_EQ(mesh.CurrentVertCount(), 4 * c.quads);
        EXPECT_EQ(mesh.CurrentIndexCount(), 6 * c.quads);
        // Removes the row's object, so that the rows don't pile up on the canvas.
        engine::Object::DestroyImmediate(text->Owner());
    }
}

TEST_F(GraphicTest, TextQuadsFollowTheAlignment) {
    // Rectangle 200 x 100 around its centre: x -100..100, y -50..50. Size 10.
    const struct {
        // "abc" is 30 wide, "de" 20, and the block is 20 high. Each line is aligned by itself:
        // centred they start at -15 and -10, right-aligned at 100 - 30 = 70 and 100 - 20 = 80. The
        // top is 50 for upper, 20 / 2 = 10 for middle and -50 + 20 = -30 for lower.
        TextAnchor anchor;
        float firstX;   // left edge of the first character of line 0
        float secondX;  // left edge of the first character of line 1
        float top;      // top of line 0
    } cases[] = {
        {TextAnchor::UpperLeft, -100, -100, 50},
        {TextAnchor::UpperCenter, -15, -10, 50},
        {TextAnchor::UpperRight, 70, 80, 50},
        {TextAnchor::MiddleLeft, -100, -100, 10},
        {TextAnchor::LowerRight, 70, 80, -30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Text* text = MakeText("abc\nde");
        text->SetAlignment(c.anchor);
        const auto& v = text->GetMesh().Vertices();
        // Stops the test on a wrong count, since the indices below reach into the fifth quad. Quad
        // q starts at vertex 4 * q, with the bottom left corner first and the top left second.
        ASSERT_EQ(v.size(), 24u);  // a, b, c, break, d, e
        EXPECT_FLOAT_EQ(v[0].position.x, c.firstX);        // bottom left of 'a'
        EXPECT_FLOAT_EQ(v[1].position.y, c.top);           // top left of 'a'
        EXPECT_FLOAT_EQ(v[0].position.y, c.top - 10);
        EXPECT_FLOAT_EQ(v[4].position.x, c.firstX + 10);   // 'b' one size to the right
        // The break takes the fourth quad, at the end of its own line, although it adds nothing to
        // the width used for aligning.
        EXPECT_FLOAT_EQ(v[12].position.x, c.firstX + 30);  // the break after 'c'
        EXPECT_FLOAT_EQ(v[16].position.x, c.secondX);      // 'd'
        EXPECT_FLOAT_EQ(v[17].position.y, c.top - 10);     // line 1 one size lower
        engine::Object::DestroyImmediate(text->Owner());
    }
}

TEST_F(GraphicTest, TextStreamIsSixPerQuadInQuadOrder) {
    Text* text = MakeText("hi");
    text->SetColor(Color::Red());
    const VertexHelper& mesh = text->GetMesh();
    // Each quad is split into 0-1-2 and 2-3-0; the second quad repeats this with 4 added.
    EXPECT_EQ(mesh.Indices(), (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    std::vector<UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 12u);
    // The stream holds one vertex per index, so shared corners appear twice. Position 4 follows
    // index 3, and position 5 follows index 0 and closes the quad.
    EXPECT_EQ(stream[4], mesh.Vertices()[3]);
    EXPECT_EQ(stream[5], mesh.Vertices()[0]);
    EXPECT_EQ(stream[0].color, Color::Red());
}

TEST_F(GraphicTest, TextKeepsItsFontAndSeesFieldWrites) {
    Text* text = MakeText("abc");
    // The font is there without being set by the test.
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_EQ(text->GetFont()->Name(), "Default-Font");
    EXPECT_EQ(text->GetMesh().CurrentVertCount(), 12);
    // Taken after the mesh was read once, so the count already includes the first build.
    const long long builds = text->RebuildCount();
    text->GetMesh();
    EXPECT_EQ(text->RebuildCount(), builds);  // clean: not rebuilt
    // A field written without the setter (a script, a template) is seen too.
    *engine::TypeInfoOf<Text>().Find("text")->As<std::string>(text) = "abcde";
    // No setter ran, so the dirty check has to notice the changed value itself. If it relied on
    // setters alone, the old three-letter mesh would stay.
    EXPECT_TRUE(text->IsVerticesDirty());
    EXPECT_EQ(text->GetMesh().CurrentVertCount(), 20);
    // The rectangle's size is an input as well.
    text->GetRectTransform()->SetSizeDelta({400, 100});
    // The line before the resize had just rebuilt the mesh, so the size alone makes it dirty here.
    EXPECT_TRUE(text->IsVerticesDirty());
}

// ---- Images -------------------------------------------------------------------------

TEST_F(GraphicTest, FillAmountIsClamped) {
    Image* image = MakeImage("Bar", canvas->Owner(), {100, 20});
    const struct {
        // The NaN row matters because comparisons with NaN are false, so a simple range check can
        // let it through. It has to read as 0.
        float in;
        float out;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-0.25f, 0}, {1, 1}, {0, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        image->SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(image->FillAmount(), c.out) << c.in;
    }
    // Written past the setter, it still reads clamped.
    *engine::TypeInfoOf<Image>().Find("fillAmount")->As<float>(image) = 3.0f;
    // The setter was bypassed, so the getter must clamp by itself: 3 reads as 1.
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
}

TEST_F(GraphicTest, FilledImageGeometry) {
    Image* image = MakeImage("Bar", canvas->Owner(), {100, 20});  // x -50..50, y -10..10
    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    auto xs = [&] {
        // Gives the lowest and highest x of the mesh, reading it anew on each call so that changed
        // settings count. An empty mesh would return the start values, which is why the zero fill
        // is checked by its vertex count instead.
        const auto& v = image->GetMesh().Vertices();
        float lo = 1e9f, hi = -1e9f;
        for (const UIVertex& u : v) lo = std::min(lo, u.position.x), hi = std::max(hi, u.position.x);
        return std::pair<float, float>(lo, hi);
    };
    // A quarter of the 100 width is 25, measured from the left edge: -50 to -25.
    EXPECT_EQ(xs(), (std::pair<float, float>(-50, -25)));
    image->SetFillOrigin(1);
    // Origin 1 fills from the right edge: 50 - 25 = 25.
    EXPECT_EQ(xs(), (std::pair<float, float>(25, 50)));
    image->SetFillAmount(0.0f);
    EXPECT_EQ(image->GetMesh().CurrentVertCount(), 0);
    // Still a raycast target with nothing drawn.
    EXPECT_EQ(engine::EventSystem::Raycast({640, 360}).Object(), image->Owner());

    // Radial 360 from the bottom, a quarter clockwise: the fan covers the lower-left quarter.
    image->GetRectTransform()->SetSizeDelta({100, 100});
    // The rectangle is square now, x and y both -50..50, with its centre at zero, so a quarter of
    // the circle is exactly one quadrant.
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillOrigin(0);
    image->SetFillAmount(0.25f);
    const auto& v = image->GetMesh().Vertices();
    // Without this check an empty mesh would pass the loop below, having no vertex to test.
    ASSERT_GE(v.size(), 3u);
    for (const UIVertex& u : v) {
        // The small tolerance allows for rounding in points that should lie exactly on an axis.
        EXPECT_LE(u.position.x, 1e-4f);
        EXPECT_LE(u.position.y, 1e-4f);
    }
    EXPECT_EQ(image->GetMesh().CurrentIndexCount() % 3, 0);
    image->SetFillAmount(1.0f);
    // Starting at 0 works because the rectangle contains its centre, which is the origin.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Reads the mesh again, as the new fill amount calls for a rebuild. A full circle has to reach
    // all four edges of the rectangle, not just a circle inside it.
    for (const UIVertex& u : image->GetMesh().Vertices()) {
        minX = std::min(minX, u.position.x), maxX = std::max(maxX, u.position.x);
        minY = std::min(minY, u.position.y), maxY = std::max(maxY, u.position.y);
    }
    EXPECT_NEAR(minX, -50, 1e-3f);
    EXPECT_NEAR(maxX, 50, 1e-3f);
    EXPECT_NEAR(minY, -50, 1e-3f);
    EXPECT_NEAR(maxY, 50, 1e-3f);
}

TEST_F(GraphicTest, ImageSpriteTextureAndRawImageUv) {
    engine::Texture2D* texture = engine::Texture2D::Create("UISprite", 256, 128);
    engine::Sprite* sprite = engine::Sprite::Create(texture, {64, 0, 64, 64}, {0, 0});
    Image* image = MakeImage("Icon", canvas->Owner(), {50, 50});
    // Without a sprite there is no texture, and the name is empty.
    EXPECT_EQ(image->MainTextureName(), "");
    image->SetSprite(sprite);
    EXPECT_EQ(image->MainTexture(), texture);
    EXPECT_EQ(image->MainTextureName(), "UISprite");
    const auto& v = image->GetMesh().Vertices();
    ASSERT_EQ(v.size(), 4u);
    // The sprite's pixel rectangle divided by the texture size: 64 / 256 = 0.25 at the left, 128 /
    // 256 = 0.5 at the right and 64 / 128 = 0.5 at the top. Vertex 0 is the bottom left, vertex 2
    // the top right.
    EXPECT_EQ(v[0].uv0, Vector2(0.25f, 0));
    EXPECT_EQ(v[2].uv0, Vector2(0.5f, 0.5f));

    auto* raw = MakeRect("Raw", canvas->Owner(), {10, 10})->Owner()->AddComponent<engine::RawImage>();
    raw->SetTexture(texture);
    raw->SetUvRect({0.5f, 0, 0.25f, 1});
    EXPECT_EQ(raw->GetTexture(), texture);
    // The rectangle is already in texture fractions: 0.5 + 0.25 = 0.75 across and 0 + 1 = 1 up.
    EXPECT_EQ(raw->GetMesh().Vertices()[2].uv0, Vector2(0.75f, 1));
}

// ---- Mesh hooks -----------------------------------------------------------------------

// A raycast target that draws nothing.
class EmptyGraphic : public engine::Graphic {
protected:
    // Replaces the default geometry with none; clearing leaves the mesh without vertices.
    void OnPopulateMesh(VertexHelper& mesh) override { mesh.Clear(); }
};

// Moves each quad of the stream along x by `step` × its place, writing back like a
// letter-spacing effect does.
class Spread : public engine::ScriptComponent, public engine::MeshModifier {
public:
    float step = 1.0f;
    // Owned by the test and must outlive every rebuild that runs the modifier; null switches
    // logging off.
    std::vector<std::string>* log = nullptr;
    void ModifyMesh(VertexHelper& mesh) override {
        if (log) log->push_back(Owner()->Name() + ".Spread");
        std::vector<UIVertex> stream;
        mesh.GetUIVertexStream(stream);
        for (size_t j = 0; j < stream.size(); ++j) {
            UIVertex v = stream[j];
            // Changes a copy, so the mesh stays as it was until the write-back. The first quad has
            // place 0 and doesn't move.
            v.position.x += step * static_cast<float>(j / 6);
            const int quad = static_cast<int>(j / 6);
            const int corner = static_cast<int>(j % 6);
            // Stream positions 0, 1, 2 and 4 stand for the quad's four vertices; 3 and 5 repeat
            // vertices 2 and 0 and are skipped. For j = 10 the quad is 1 and the corner 4, so
            // vertex 4 * 1 + 3 = 7 is written.
            if (corner <= 2) mesh.SetUIVertex(v, 4 * quad + corner);
            if (corner == 4) mesh.SetUIVertex(v, 4 * quad + 3);
        }
    }
};

// Halves the alpha of whatever mesh it receives. It leaves positions alone, so a test can tell its
// effect apart from that of Spread.
class Tint : public engine::ScriptComponent, public engine::MeshModifier {
public:
    std::vector<std::string>* log = nullptr;
    void ModifyMesh(VertexHelper& mesh) override {
        if (log) log->push_back(Owner()->Name() + ".Tint");
        for (int i = 0; i < mesh.CurrentVertCount(); ++i) {
            UIVertex v;
            mesh.PopulateUIVertex(v, i);
            v.color.a *= 0.5f;
            mesh.SetUIVertex(v, i);
        }
    }
};

TEST_F(GraphicTest, PopulateOverrideKeepsTheRaycastTarget) {
    auto* empty = MakeRect("sceneDown", canvas->Owner(), {1280, 720})->Owner()->AddComponent<EmptyGraphic>();
    EXPECT_EQ(empty->GetMesh().CurrentVertCount(), 0);
    // The object covers the whole 1280 x 720 screen, so the point hits it even though it has no
    // vertices.
    EXPECT_EQ(engine::EventSystem::Raycast({100, 100}).Object(), empty->Owner());
}

TEST_F(GraphicTest, ModifiersRunInComponentOrderWhileActive) {
    std::vector<std::string> log;
    Text* text = MakeText("abc");
    auto* spread = text->Owner()->AddComponent<Spread>();
    auto* tint = text->Owner()->AddComponent<Tint>();
    spread->step = 2.0f;
    spread->log = &log;
    tint->log = &log;
    // This first read builds the mesh and runs the modifiers, which fills the log checked next.
    const auto& v = text->GetMesh().Vertices();
    EXPECT_EQ(log, (std::vector<std::string>{"Text.Spread", "Text.Tint"}));
    EXPECT_FLOAT_EQ(v[0].position.x, -100);
    EXPECT_FLOAT_EQ(v[4].position.x, -88);  // 'b': 10 + 2
    EXPECT_FLOAT_EQ(v[11].position.x, -66);  // 'c' bottom right: 30 + 4, its stream position 4
    EXPECT_FLOAT_EQ(v[11].color.a, 0.5f);    // the second modifier saw the first one's mesh

    // Disabling a modifier changes the set: the mesh is rebuilt without it.
    log.clear();
    spread->SetEnabled(false);
    // The text, colour and size are unchanged; the set of active modifiers alone makes the mesh
    // dirty.
    EXPECT_TRUE(text->IsVerticesDirty());
    // Without the spread, 'b' is back at -100 + 10 = -90, so the rebuild starts from fresh
    // geometry and not from the shifted mesh.
    EXPECT_FLOAT_EQ(text->GetMesh().Vertices()[4].position.x, -90);
    EXPECT_EQ(log, std::vector<std::string>{"Text.Tint"});
}

TEST_F(GraphicTest, DirtyGraphicsRebuildBeforeRendering) {
    Text* text = MakeText("abc");
    // Neither mesh is read before the first frame, so any build counted below was made by the
    // frame itself.
    Text* hidden = MakeText("xyz");
    hidden->Owner()->SetActive(false);
    Step();
    EXPECT_EQ(text->RebuildCount(), 1);
    EXPECT_EQ(hidden->RebuildCount(), 0);  // inactive: not before rendering
    Step();
    EXPECT_EQ(text->RebuildCount(), 1);  // clean
    text->SetColor(Color::Green());
    Step();
    // Exactly one more build for the colour change, made by the frame before the mesh is read.
    EXPECT_EQ(text->RebuildCount(), 2);
    EXPECT_EQ(text->GetMesh().Vertices()[0].color, Color::Green());
    EXPECT_EQ(hidden->GetMesh().CurrentVertCount(), 12);  // read: built
}

}  // namespace
