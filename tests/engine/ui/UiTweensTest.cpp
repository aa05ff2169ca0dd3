/*
 * Starts tweens on alpha, colour and anchored position, steps frames and compares the values half
 * way and at the end. A frame is 1/60 s, so step counts stand for times: 18 steps are 0.3 s.
 * Half-way values are checked against the ease function at 0.5. The last tests end tweens early,
 * by a kill or by destroying the target, and check whether the completion callback runs.
 */
#include "engine/ui/UiTweens.h"

#include <vector>

#include "engine/tween/Ease.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::EaseValue;
using engine::Tweens;
using engine::Vector2;

class UiTweensTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeOverlay();
        text = MakeRect("Number", canvas->Owner(), {100, 40})->Owner()->AddComponent<engine::Text>();
        // Red, green and blue all differ, so a tween that touches the wrong channel shows up.
        text->SetColor({1, 0.5f, 0, 1});
    }
    engine::Canvas* canvas = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(UiTweensTest, AlphaFadesAfterItsDelayWithTheDefaultEase) {
    // 0.6 s fade after 0.3 s; frames of 1/60 s.
    int completions = 0;
    // No ease is set here, so the half-way check below also pins the default to OutQuad.
    engine::Tween fade = engine::TweenAlpha(text, 0.0f, 0.6f).SetDelay(0.3f).OnComplete([&] { ++completions; });
    Step(18);  // 0.3 s: the delay is over, the fade starts from here
    EXPECT_FLOAT_EQ(text->Alpha(), 1.0f);
    Step(18);  // half way
    // OutQuad is at 0.75 half way, so the alpha has fallen from 1 to 0.25.
    EXPECT_NEAR(text->Alpha(), 1.0f - EaseValue(Ease::OutQuad, 0.5f), 1e-4f);
    EXPECT_FLOAT_EQ(text->GetColor().g, 0.5f);  // only the alpha moves
    Step(18);
    EXPECT_FLOAT_EQ(text->Alpha(), 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(UiTweensTest, AnchoredPositionWithAnEase) {
    engine::RectTransform* rect = text->GetRectTransform();
    rect->GetTransform()->SetLocalPosition(engine::Vector3::Zero());
    rect->SetAnchoredPosition({0, 10});
    engine::TweenAnchorPos(rect, {100, 210}, 0.6f).SetEase(Ease::OutQuart);
    Step(18);  // made between frames: the first frame advances it
    const float e = EaseValue(Ease::OutQuart, 0.5f);
    // OutQuart is at 0.9375 half way, which gives x 93.75 and y 10 + 187.5 = 197.5.
    EXPECT_NEAR(rect->AnchoredPosition().x, 100 * e, 1e-3f);
    EXPECT_NEAR(rect->AnchoredPosition().y, 10 + 200 * e, 1e-3f);
    Step(18);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(100, 210));
    EXPECT_EQ(rect->GetTransform()->LocalPosition(), engine::Vector3(100, 210, 0));
}

TEST_F(UiTweensTest, ColourAndCanvasGroupAlpha) {
    auto* group = canvas->Owner()->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0.0f);
    engine::TweenAlpha(group, 1.0f, 0.5f).SetEase(Ease::Linear);
    engine::TweenColor(text, Color::Blue(), 0.5f).SetEase(Ease::Linear);
    // 15 of 30 frames with a linear ease is exactly half: red falls from 1 to 0.5 while blue rises
    // from 0 to 0.5.
    Step(15);
    EXPECT_NEAR(group->Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(text->GetColor().r, 0.5f, 1e-4f);
    EXPECT_NEAR(text->GetColor().b, 0.5f, 1e-4f);
    Step(15);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(text->GetColor(), Color::Blue());
}

TEST_F(UiTweensTest, KillByTargetWithAndWithoutCompleting) {
    int completions = 0;
    engine::TweenAlpha(text, 0.0f, 1.0f).OnComplete([&] { ++completions; });
    Step(10);
    const float midway = text->Alpha();
    // Kill returns how many tweens it ended. Without the second argument the value stays where it
    // was and the callback does not run.
    EXPECT_EQ(Tweens::Kill(text), 1);
    Step(10);
    EXPECT_FLOAT_EQ(text->Alpha(), midway);
    EXPECT_EQ(completions, 0);

    engine::TweenAlpha(text, 0.25f, 1.0f).OnComplete([&] { ++completions; });
    Step(2);
    // With true the tween jumps to its end value and runs its callback, although only 2 of its 60
    // frames have passed.
    EXPECT_EQ(Tweens::Kill(text, true), 1);
    EXPECT_FLOAT_EQ(text->Alpha(), 0.25f);
    EXPECT_EQ(completions, 1);
    // The rectangle is another target: killing the graphic leaves its tween alone.
    engine::Tween move = engine::TweenAnchorPos(text->GetRectTransform(), {5, 5}, 1.0f);
    EXPECT_EQ(Tweens::Kill(text), 0);
    EXPECT_TRUE(move.IsActive());
}

TEST_F(UiTweensTest, DestroyedTargetEndsSilently) {
    int completions = 0;
    engine::Tween fade = engine::TweenAlpha(text, 0.0f, 0.5f).OnComplete([&] { ++completions; });
    Step(5);
    engine::Object::DestroyImmediate(text->Owner());
    // Runs well past the 25 frames the fade had left, so a late write or callback would show.
    Step(60);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completions, 0);
    // A null target gives an inactive tween. The cast is needed because TweenAlpha also takes a
    // CanvasGroup, and a bare nullptr would not choose between them.
    EXPECT_FALSE(engine::TweenAlpha(static_cast<engine::Graphic*>(nullptr), 1.0f, 1.0f).IsActive());
}

}  // namespace
