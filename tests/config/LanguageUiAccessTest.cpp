// The localisation adapters on the UI's own Text and Image components, through the
// accesses that start-up installs.

#include "config/LanguageUiAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LanguageTestSupport.h"
#include "config/LanguageImgAdapter.h"
#include "config/LanguageManager.h"
#include "config/LanguageTextAdapter.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ZanGame {
namespace {

using engine::Color;
using engine::SystemLanguage;

// Builds a small scene under one root object, runs frames so that an adapter can pick up its
// components, then switches the language and reads the texts and sprites back. The language, the
// texture loader and the two UI accesses are static state, so set-up starts from a fresh
// localisation, chooses English and then installs the accesses, and tear-down takes them away
// again. The colour fixture derived from this one swaps in a loader that finds nothing, which
// leaves the sprites alone while the routine changes colours.
class LanguageUiAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        langtest::FreshLocalisation();
        LanguageManager::SetLanguage(SystemLanguage::English);
        InstallLanguageUiAccess();
        root = engine::SceneObject::Create("Panel");
    }
    void TearDown() override {
        engine::Engine::Reset();
        // The accesses are set through static calls and belong to no scene object, so resetting
        // the engine is not relied on to remove them. Without the two empty ones here, a later
        // test in the same process could start with the UI accesses still installed.
        LanguageTextAdapter::SetTextAccess({});
        LanguageImgAdapter::SetImageAccess({});
        langtest::ResetLocalisation();
    }
    engine::Text* AddText(const std::string& name, const std::string& text, engine::SceneObject* parent) {
        auto* t = engine::SceneObject::Create(name, parent)->AddComponent<engine::Text>();
        t->SetText(text);
        return t;
    }
    // An image showing the whole of a run-time texture of that name.
    engine::Image* AddImage(const std::string& name, const std::string& textureName) {
        auto* image = engine::SceneObject::Create(name, root)->AddComponent<engine::Image>();
        engine::Texture2D* texture = engine::Texture2D::Create(textureName, 64, 32);
        // The centred pivot matters: a localised sprite is expected to have pivot (0, 0), so the
        // two can be told apart by more than their texture.
        image->SetSprite(engine::Sprite::Create(texture, engine::Rect(0, 0, 64, 32), engine::Vector2(0.5f, 0.5f)));
        return image;
    }
    void Frames(int n) {
        // The waits in the colour tests count on about 60 frames to the second, so 58 frames stay
        // below one second and 300 make five.
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame();
    }

    engine::SceneObject* root = nullptr;
};

TEST_F(LanguageUiAccessTest, TextComponentsFollowTheLanguage) {
    engine::Text* hello = AddText("Hello", "Hello", root);
    // The object is named after a key of the English table but its text is not a key. It must stay
    // as it is in both languages, which shows that the lookup goes by the text and not by the
    // object's name.
    engine::Text* level = AddText("Level", "Lv 3", root);
    engine::SceneObject* hidden = engine::SceneObject::Create("Hidden", root);
    engine::Text* recon = AddText("Recon", "ReConnect", hidden);
    hidden->SetActive(false);
    root->AddComponent<LanguageTextAdapter>();
    Frames(1);
    EXPECT_EQ(hello->GetText(), "Hi there");
    EXPECT_EQ(recon->GetText(), "Reconnect");  // inactive texts are localised too
    EXPECT_EQ(level->GetText(), "Lv 3");

    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(hello->GetText(), "你好");
    EXPECT_EQ(recon->GetText(), "重新连接");
    EXPECT_EQ(level->GetText(), "Lv 3");
    // The mesh follows the new string (one quad per character).
    EXPECT_EQ(hello->CharacterCount(), 2);
}

TEST_F(LanguageUiAccessTest, ImagesGetAWholeTextureSpriteOfTheLanguage) {
    engine::Texture2D* english = engine::Texture2D::Create("btn_en", 128, 48);
    engine::Texture2D* chinese = engine::Texture2D::Create("btn_cn", 120, 40);
    // Stands in for the bundles: the adapter's key "btn" is asked for as "btn_en" in English and
    // "btn_cn" in Chinese. An empty handle means there is no such texture.
    LanguageManager::SetTextureLoader([&](const std::string& name) -> engine::Handle<engine::Object> {
        if (name == "btn_en") return engine::Handle<engine::Object>(english);
        if (name == "btn_cn") return engine::Handle<engine::Object>(chinese);
        return {};
    });
    engine::Image* button = AddImage("Button", "btn");
    engine::Image* atlas = AddImage("Atlas", "UISprite");
    engine::Image* bare = engine::SceneObject::Create("Bare", root)->AddComponent<engine::Image>();
    // Kept so that the later check compares identity: the atlas image must hold the very same
    // sprite, not an equal new one.
    engine::Sprite* atlasSprite = atlas->GetSprite();
    auto* adapter = root->AddComponent<LanguageImgAdapter>();
    Frames(1);

    // Of the three images only the button is kept. The one showing "UISprite" and the one without
    // a sprite give no key.
    EXPECT_EQ(adapter->langKey, (std::vector<std::string>{"btn"}));
    ASSERT_NE(button->GetSprite(), nullptr);
    EXPECT_EQ(button->MainTexture(), english);
    EXPECT_EQ(button->GetSprite()->GetRect(), engine::Rect(0, 0, 128, 48));
    EXPECT_EQ(button->GetSprite()->Pivot(), engine::Vector2(0, 0));
    EXPECT_EQ(atlas->GetSprite(), atlasSprite);
    EXPECT_EQ(bare->GetSprite(), nullptr);

    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(button->MainTexture(), chinese);
    EXPECT_EQ(button->GetSprite()->GetRect(), engine::Rect(0, 0, 120, 40));
    // French has no variant: the Chinese one stays.
    LanguageManager::SetLanguage(SystemLanguage::French);
    EXPECT_EQ(button->MainTexture(), chinese);
}

TEST_F(LanguageUiAccessTest, NoOpenBundleHasTheTexture) {
    // This test sets no loader of its own, so the adapter below goes through the one that
    // InstallLanguageUiAccess put in place.
    EXPECT_FALSE(FindBundleTexture("btn_en"));
    EXPECT_FALSE(FindBundleTexture(""));
    engine::Image* button = AddImage("Button", "btn");
    engine::Sprite* sprite = button->GetSprite();
    root->AddComponent<LanguageImgAdapter>();
    Frames(1);
    EXPECT_EQ(button->GetSprite(), sprite);  // the installed loader finds nothing: left as it is
}

class AllColorTest : public LanguageUiAccessTest {
protected:
    void SetUp() override {
        // Must come first: it creates the root that AddImage needs, and the loader set on the next
        // line has to replace the one installed there.
        LanguageUiAccessTest::SetUp();
        LanguageManager::SetTextureLoader([](const std::string&) { return engine::Handle<engine::Object>(); });
        first = AddImage("First", "title");
        second = AddImage("Second", "logo");
        AddImage("Atlas", "UISprite")->SetColor(kUntouched);
        adapter = root->AddComponent<LanguageImgAdapter>();
        Frames(1);  // the adapter keeps its images
        // Three images exist but "UISprite" is not kept, so its colour can serve as the control
        // value.
        ASSERT_EQ(adapter->imgs.size(), 2u);
    }
    static constexpr Color kStart{0, 0, 0, 0};
    static constexpr Color kEnd{1, 0.5f, 0, 1};
    static constexpr Color kUntouched{0.2f, 0.2f, 0.2f, 1};
    engine::Image* first = nullptr;
    engine::Image* second = nullptr;
    LanguageImgAdapter* adapter = nullptr;
};

TEST_F(AllColorTest, WaitsASecondThenTweensEveryKeptImageForFiveSeconds) {
    // The checks follow one time line: 58 frames are inside the wait, 61 just past it, 210 about
    // 2.5 s into the tween, and 365 a little beyond the full 6 s.
    adapter->StartRoutine(adapter->DOAllColor(engine::Ease::Linear, kStart, kEnd));
    Frames(58);  // less than 1 s: nothing yet
    EXPECT_EQ(first->GetColor(), Color::White());
    Frames(3);  // the wait is over: both start from the start colour
    EXPECT_NEAR(first->GetColor().a, 0.0f, 0.02f);
    EXPECT_NEAR(second->GetColor().r, 0.0f, 0.02f);
    Frames(149);  // about half of the 5 s
    EXPECT_NEAR(first->GetColor().r, 0.5f, 0.02f);
    // Each channel runs on its own range: green goes from 0 to 0.5, so half way it is 0.25 while
    // red is 0.5.
    EXPECT_NEAR(second->GetColor().g, 0.25f, 0.02f);
    EXPECT_NEAR(second->GetColor().a, 0.5f, 0.02f);
    Frames(155);
    EXPECT_EQ(first->GetColor(), kEnd);
    EXPECT_EQ(second->GetColor(), kEnd);
    EXPECT_EQ(root->Find("Atlas")->GetComponent<engine::Image>()->GetColor(), kUntouched);
}

TEST_F(AllColorTest, TheEaseShapesTheTween) {
    adapter->StartRoutine(adapter->DOAllColor(engine::Ease::InQuad, kStart, Color::White()));
    // 60 frames cover the wait and 150 are 2.5 s of the 5 s, so the progress is 0.5 and its square
    // 0.25.
    Frames(60 + 150);
    // In-quadratic at about half way: about a quarter.
    EXPECT_NEAR(first->GetColor().r, 0.25f, 0.03f);
}

TEST_F(AllColorTest, ImagesOrAnAdapterGoneBeforeTheWaitEndsAreSafe) {
    adapter->StartRoutine(adapter->DOAllColor(engine::Ease::Linear, kStart, kEnd));
    // The image goes after the adapter has kept it and while the routine is still waiting, so the
    // kept list holds an image that no longer exists when the tweens start.
    engine::Object::DestroyImmediate(second->Owner());
    Frames(61 + 300);
    EXPECT_EQ(first->GetColor(), kEnd);

    // A routine hosted elsewhere outlives the adapter and then does nothing.
    auto* host = engine::SceneObject::Create("Host")->AddComponent<engine::ScriptComponent>();
    first->SetColor(kUntouched);
    // The routine is the adapter's but runs on the other component, so destroying the adapter does
    // not stop it. It wakes after one second and must notice that its adapter is gone.
    host->StartRoutine(adapter->DOAllColor(engine::Ease::Linear, kStart, kEnd));
    engine::Object::DestroyImmediate(adapter);
    Frames(120);
    EXPECT_EQ(first->GetColor(), kUntouched);
}

TEST_F(AllColorTest, WithoutAColourAccessNothingIsTweened) {
    LanguageImageAccess access = UiImageAccess();
    // Only the colour function is removed. The rest of the access stays usable, so the unchanged
    // colour can be put down to this one gap.
    access.tweenColor = nullptr;
    LanguageImgAdapter::SetImageAccess(std::move(access));
    adapter->StartRoutine(adapter->DOAllColor(engine::Ease::Linear, kStart, kEnd));
    Frames(120);
    EXPECT_EQ(first->GetColor(), Color::White());
}

}  // namespace
}  // namespace ZanGame
