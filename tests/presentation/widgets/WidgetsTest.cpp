// The small widgets: the button's press feel and click sound, the delayed indicator turn
// and its sprite-sheet cells, the safe-area fit, and the letter spacing of a text.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"
#include "presentation/widgets/ButtonClick.h"
#include "presentation/widgets/SafeArea.h"
#include "presentation/widgets/TextSpacing.h"
#include "presentation/widgets/TextureFrameAnimator.h"

namespace {

using engine::Vector2;

// Builds each widget on a fresh overlay canvas, feeds it pointer events, frames, a safe area or a
// text, and compares the resulting scale, angle, UV rectangle, anchors or vertices with values
// worked out by hand. Time passes only through Step, so the waits are counted in frames of 1/60 s.
// The voice player, the time scale and the safe area are set through static calls rather than on a
// widget, so a value given to them outlasts the widget under test. Refused set-ups are recognised
// by the error in the captured log.
class WidgetsTest : public uitest::UiTest {
protected:
    void TearDown() override {
        // The player is static and the button test's function refers to a local vector, so it must
        // be removed before a later click could call it.
        ZanGame::ButtonClick::SetVoicePlayer(nullptr);
        UiTest::TearDown();
    }
    engine::LogCapture log;
};

TEST_F(WidgetsTest, AQuickSecondPressGetsNoScalingButEveryClickItsSound) {
    std::vector<std::string> sounds;
    ZanGame::ButtonClick::SetVoicePlayer([&](const std::string& clip, bool loop) {
        // A looping clip would be recorded with " loop" behind its name, so the plain names below
        // also show that clicks do not loop.
        sounds.push_back(clip + (loop ? " loop" : ""));
    });
    engine::Canvas* canvas = MakeOverlay();
    engine::Image* image = MakeImage("Button", canvas->Owner(), {200, 100});
    image->Owner()->AddComponent<engine::Button>();
    auto* feel = image->Owner()->AddComponent<ZanGame::ButtonClick>();
    engine::Transform* t = image->GetTransform();
    auto scale = [&] { return t->LocalScale().x; };

    // The middle of a 1280 x 720 screen, where the button lies.
    engine::Input::QueuePointerDown({640, 360});
    Step(6);
    EXPECT_FLOAT_EQ(scale(), 1.2f);
    engine::Input::QueuePointerUp({640, 360});
    // A single frame is too short for the way back to finish, so the next press falls into it.
    Step();
    engine::Input::QueuePointerDown({640, 360});  // while the way back runs: ignored
    Step(6);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    engine::Input::QueuePointerUp({640, 360});
    Step(6);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    // The second press was not scaled, but it was released over the button and so still counts as
    // a click.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Btn01", "Btn01"}));

    feel->soundName = "Coin";
    feel->animate = false;
    engine::Input::QueuePointerDown({640, 360});
    Step(6);
    EXPECT_FLOAT_EQ(scale(), 1.0f) << "no press scaling without animate";
    engine::Input::QueuePointerUp({640, 360});
    Step();
    EXPECT_EQ(sounds.back(), "Coin");
}

TEST_F(WidgetsTest, TheIndicatorTurnsAfterItsDelayOnPhysicsStepsOnly) {
    engine::Canvas* canvas = MakeOverlay();
    engine::RectTransform* rect = MakeRect("Spinner", canvas->Owner(), {64, 64});
    rect->Owner()->AddComponent<engine::RawImage>();
    auto* spinner = rect->Owner()->AddComponent<ZanGame::TextureFrameAnimator>();
    ASSERT_TRUE(spinner->Started()) << "playOnAwake";
    auto angle = [&] { return rect->GetTransform()->LocalEulerAngles().z; };

    // Still short of the 0.3 s delay; the six frames after it bring the total to 0.35 s.
    Step(15);  // 0.25 s of real time
    EXPECT_FLOAT_EQ(angle(), 0.0f);
    Step(6);   // past 0.3 s
    const float first = angle();
    EXPECT_GT(first, 0.0f);
    Step(6);  // 0.1 s: five steps of 0.02 s, 6 degrees each
    // Frames of 1/60 s and physics steps of 1/50 s do not line up, so 0.1 s can hold one step more
    // or less than five. The tolerance lets that one step of 6 degrees through.
    EXPECT_NEAR(angle() - first, 30.0f, 6.5f);
    // Turning by frame time would leave a remainder here; whole physics steps leave none.
    EXPECT_NEAR(std::fmod(angle() - first, 6.0f), 0.0f, 0.01f);

    engine::Time::SetTimeScale(0.0f);
    const float frozen = angle();
    Step(30);
    EXPECT_FLOAT_EQ(angle(), frozen) << "no physics step, no turn";
}

TEST_F(WidgetsTest, SpriteSheetCellsRunRowByRowFromTheTopLeft) {
    auto* image = MakeRect("Sheet", MakeOverlay()->Owner(), {64, 64})->Owner()->AddComponent<engine::RawImage>();
    auto* sheet = image->Owner()->AddComponent<ZanGame::TextureFrameAnimator>();
    sheet->numCols = 4;
    sheet->numRows = 2;
    struct Case {
        int frame;
        engine::Rect uv;
    };
    // A cell of the 4 x 2 sheet is 0.25 wide and 0.5 high, and v counts from the bottom, so the
    // top row has v 0.5. Frame 5 is column 5 % 4 = 1 in row 5 / 4 = 1, which gives u 0.25 and v 0.
    const Case cases[] = {{0, {0.0f, 0.5f, 0.25f, 0.5f}}, {3, {0.75f, 0.5f, 0.25f, 0.5f}}, {5, {0.25f, 0.0f, 0.25f, 0.5f}}};
    for (const Case& c : cases) {
        sheet->UpdateSpriteFrame(c.frame);
        EXPECT_EQ(image->UvRect(), c.uv) << c.frame;
    }
    // The column count divides the frame number, so 0 has to be turned away first. The rectangle
    // of the last case stays in place.
    sheet->numCols = 0;
    sheet->UpdateSpriteFrame(1);
    EXPECT_EQ(image->UvRect(), cases[2].uv) << "a sheet without columns changes nothing";
    EXPECT_TRUE(log.Contains("has no frame 1", engine::LogLevel::Error));
}

TEST_F(WidgetsTest, TheSafeAreaFitsItsAxesAndOnlyWhenItChanges) {
    struct Case {
        bool ignoreX;
        bool ignoreY;
        Vector2 min;
        Vector2 max;
    };
    // Side notches of 64 px and bars of 36 px on a 1280 x 720 screen.
    const engine::Rect area(64, 36, 1152, 648);
    // 64 / 1280 and 36 / 720 are both 0.05, and (64 + 1152) / 1280 and (36 + 648) / 720 both 0.95.
    // An ignored axis spans the full 0 to 1.
    const Case cases[] = {
        {true, false, {0.0f, 0.05f}, {1.0f, 0.95f}},
        {false, true, {0.05f, 0.0f}, {0.95f, 1.0f}},
        {false, false, {0.05f, 0.05f}, {0.95f, 0.95f}},
    };
    for (const Case& c : cases) {
        // Set again for each case, since the one before ended with the full screen.
        engine::Screen::SetSafeArea(area);
        engine::RectTransform* rect = MakeRect("Safe", MakeOverlay()->Owner(), {0, 0});
        // The object is inactive while the component is added, so the ignore flags are in place
        // before activation makes the first fit.
        rect->Owner()->SetActive(false);
        auto* safe = rect->Owner()->AddComponent<ZanGame::SafeArea>();
        safe->ignoreX = c.ignoreX;
        safe->ignoreY = c.ignoreY;
        rect->Owner()->SetActive(true);
        EXPECT_NEAR(rect->AnchorMin().x, c.min.x, 1e-5f);
        EXPECT_NEAR(rect->AnchorMin().y, c.min.y, 1e-5f);
        EXPECT_NEAR(rect->AnchorMax().x, c.max.x, 1e-5f);
        EXPECT_NEAR(rect->AnchorMax().y, c.max.y, 1e-5f);

        // A value that no fit would give: if it survives a frame, the anchors were not written
        // again.
        rect->SetAnchorMin({0.3f, 0.3f});
        Step();
        EXPECT_EQ(rect->AnchorMin(), Vector2(0.3f, 0.3f)) << "the same safe area: nothing changes";
        engine::Screen::SetSafeArea(engine::Rect(0, 0, 1280, 720));
        Step();
        EXPECT_EQ(rect->AnchorMin(), Vector2(0.0f, 0.0f));
        EXPECT_EQ(rect->AnchorMax(), Vector2(1.0f, 1.0f));
        engine::Object::DestroyImmediate(rect->Owner()->Parent());
    }
}

// The x offset of each character's first vertex with the spacing against without it.
std::vector<float> Offsets(engine::Text* text, TextSpacing* spacing) {
    spacing->SetEnabled(false);
    // Copied, because the mesh is built again below with the spacing on.
    const std::vector<engine::UIVertex> plain = text->GetMesh().Vertices();
    spacing->SetEnabled(true);
    text->SetVerticesDirty();
    const std::vector<engine::UIVertex> spaced = text->GetMesh().Vertices();
    std::vector<float> out;
    // Each character is a quad of four vertices. All its corners must move by the same amount, or
    // the letter would be stretched.
    for (size_t v = 0; v < plain.size() && v < spaced.size(); v += 4) {
        for (size_t corner = 1; corner < 4; ++corner) {
            EXPECT_FLOAT_EQ(spaced[v + corner].position.x - plain[v + corner].position.x,
                            spaced[v].position.x - plain[v].position.x);
        }
        out.push_back(spaced[v].position.x - plain[v].position.x);
    }
    return out;
}

TEST_F(WidgetsTest, LetterSpacingKeepsEachLineAnchoredAsAligned) {
    struct Case {
        const char* text;
        engine::TextAnchor anchor;
        std::vector<float> offsets;  // per quad, line breaks included
    };
    using A = engine::TextAnchor;
    // With a spacing of 2, character i moves by 2i, less the added width of its line when right
    // aligned or half of it when centred: "abcd" gains 6, so it starts at -3. The line break has a
    // quad that takes the next offset but adds no width, so "ab" on the right gives -2, 0 and 2
    // for the break.
    const Case cases[] = {
        {"abcd", A::MiddleCenter, {-3, -1, 1, 3}},
        {"abc", A::UpperCenter, {-2, 0, 2}},
        {"abc", A::LowerRight, {-4, -2, 0}},
        {"abc", A::MiddleLeft, {0, 2, 4}},
        {"ab\ncde", A::UpperLeft, {0, 2, 4, 0, 2, 4}},
        {"ab\ncde", A::UpperRight, {-2, 0, 2, -4, -2, 0}},
    };
    engine::Canvas* canvas = MakeOverlay();
    for (const Case& c : cases) {
        engine::RectTransform* rect = MakeRect("Label", canvas->Owner(), {400, 200});
        auto* text = rect->Owner()->AddComponent<engine::Text>();
        text->SetText(c.text);
        text->SetAlignment(c.anchor);
        auto* spacing = rect->Owner()->AddComponent<TextSpacing>();
        spacing->Spacing = 2.0f;
        EXPECT_EQ(Offsets(text, spacing), c.offsets) << c.text;
        engine::Object::DestroyImmediate(rect->Owner());
    }
    // Without a text on its object it only says so.
    engine::RectTransform* rect = MakeRect("Image", canvas->Owner(), {100, 100});
    rect->Owner()->AddComponent<engine::Image>();
    rect->Owner()->AddComponent<TextSpacing>();
    // Building the image's mesh is what runs the spacing and brings out the error.
    rect->Owner()->GetComponent<engine::Image>()->GetMesh();
    EXPECT_TRUE(log.Contains("Missing Text component", engine::LogLevel::Error));
}

}  // namespace
