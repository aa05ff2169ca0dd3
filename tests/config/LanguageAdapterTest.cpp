/*
 * Runs the text and image adapters against fake UI components, so what they do can be read back
 * without the real UI. SetUp resets the engine, loads test tables, sets English, and installs the
 * accessors and texture loader through which the adapters reach the fakes. A typical test builds
 * children below root, adds an adapter there and runs one frame, as the adapters first act in a
 * frame. Later language changes reach them through LanguageManager::OnChangeLanguage, whose
 * handler count the tests also check. Accessors, filters and loader are static state shared by the
 * process, so TearDown has to put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "config/LanguageImgAdapter.h"
#include "config/LanguageManager.h"
#include "config/LanguageTextAdapter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace ZanGame {
namespace {

using engine::SystemLanguage;

// Stand-ins for the UI's text and image components.
class FakeText : public engine::ScriptComponent {
public:
    std::string text;
    // Counts only writes through the access's setter. AddText assigns text directly, so 0 proves
    // that the adapter wrote nothing, not even the same string again.
    int writes = 0;
};

class FakeTexture : public engine::Object {
public:
    explicit FakeTexture(std::string name) : Object(std::move(name)) {}
};

class FakeImage : public engine::ScriptComponent {
public:
    // No value stands for an image that has no sprite texture at all.
    std::optional<std::string> spriteTexture;  // the texture name of its sprite
    // Empty until setTextureSprite runs, which tells an image the adapter changed from one a test
    // merely gave a name.
    engine::Handle<engine::Object> texture;     // the texture of a sprite made by the adapter
};

class LanguageAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        assets = langtest::FreshLocalisation();
        // Set explicitly so that the expected texts and the "_en" textures don't depend on how the
        // settings choose a start language.
        LanguageManager::SetLanguage(SystemLanguage::English);
        LanguageTextAdapter::SetTextAccess(LanguageTextAccess::Of<FakeText>(
            [](const FakeText& t) { return t.text; },
            [](FakeText& t, const std::string& s) {
                t.text = s;
                ++t.writes;
            }));
        LanguageImageAccess images;
        images.findImages = [](engine::SceneObject* root) {
            // The false leaves out images on inactive objects, whereas the text adapter is
            // expected to take inactive texts too.
            std::vector<FakeImage*> found = root->GetComponentsInChildren<FakeImage>(false);
            return std::vector<engine::Component*>(found.begin(), found.end());
        };
        // The cast holds because findImages hands out FakeImage components only.
        images.spriteTextureName = [](engine::Component* c) { return static_cast<FakeImage*>(c)->spriteTexture; };
        images.setTextureSprite = [](engine::Component* c, const engine::Handle<engine::Object>& texture) {
            auto* image = static_cast<FakeImage*>(c);
            image->texture = texture;
            // After the first change the image reads "btn_en" and no longer "btn". The adapter
            // therefore has to build later names from the key it kept: "btn" gives "btn_cn", while
            // "btn_en" would give a name that doesn't exist.
            image->spriteTexture = texture->Name();
        };
        LanguageImgAdapter::SetImageAccess(std::move(images));
        // Searches textures at call time, so the entries may be added after the loader is
        // installed. A name without a texture, such as "icon_en", gives an empty handle.
        LanguageManager::SetTextureLoader([this](const std::string& name) -> engine::Handle<engine::Object> {
            for (const auto& t : textures) {
                if (t->Name() == name) return engine::Handle<engine::Object>(t.get());
            }
            return {};
        });
        textures.push_back(std::make_unique<FakeTexture>("btn_en"));
        textures.push_back(std::make_unique<FakeTexture>("btn_cn"));
        root = engine::SceneObject::Create("Panel");
    }
    void TearDown() override {
        // The scene goes first, while the textures its images refer to still exist.
        engine::Engine::Reset();
        textures.clear();
        LanguageTextAdapter::SetTextAccess({});
        LanguageImgAdapter::SetImageAccess({});
        // addFilter changes this static list for the whole process, so a prefix added by one test
        // would make texts in later tests be skipped.
        LanguageTextAdapter::filters = {"<", "Lv", "-", " "};
        langtest::ResetLocalisation();
    }
    FakeText* AddText(const std::string& name, const std::string& text, engine::SceneObject* parent) {
        auto* t = engine::SceneObject::Create(name, parent)->AddComponent<FakeText>();
        t->text = text;
        return t;
    }
    void Frame() { engine::Engine::Current().Frame(); }

    std::shared_ptr<MemoryTextAssetSource> assets;
    // The fixture owns the textures; the loader only gives out handles to them.
    std::vector<std::unique_ptr<FakeTexture>> textures;
    engine::SceneObject* root = nullptr;
};

TEST_F(LanguageAdapterTest, TextsBelowAreLocalisedAtTheFirstFrame) {
    FakeText* hello = AddText("Hello", "Hello", root);
    FakeText* level = AddText("Level", "Lv 5", root);
    FakeText* number = AddText("Number", "12 coins", root);
    FakeText* tag = AddText("Tag", "<b>Hello</b>", root);
    FakeText* unknown = AddText("Unknown", "NotAKey", root);
    engine::SceneObject* hidden = engine::SceneObject::Create("Hidden", root);
    FakeText* inactive = AddText("Inactive", "ReConnect", hidden);
    // Deactivated before the adapter is added, so the text is already inactive when the first
    // frame collects it.
    hidden->SetActive(false);
    auto* adapter = root->AddComponent<LanguageTextAdapter>();

    EXPECT_EQ(hello->text, "Hello");  // nothing before the first frame
    Frame();
    EXPECT_EQ(hello->text, "Hi there");
    EXPECT_EQ(inactive->text, "Reconnect");  // inactive texts count
    EXPECT_EQ(level->text, "Lv 5");
    EXPECT_EQ(number->text, "12 coins");
    EXPECT_EQ(tag->text, "<b>Hello</b>");
    EXPECT_EQ(unknown->text, "NotAKey");
    // A key without an entry leaves the text untouched rather than overwriting it with an empty
    // one.
    EXPECT_EQ(unknown->writes, 0);

    // texts and langKey run in parallel: each text found has an entry in both, in order of
    // creation. A text skipped for its first characters keeps its place with no key, so index 4 is
    // still "Unknown". That one gets a key although the table lacks it, since the lookup comes
    // later.
    ASSERT_EQ(adapter->texts.size(), 6u);
    ASSERT_EQ(adapter->langKey.size(), 6u);
    EXPECT_EQ(adapter->langKey[0], "common/Hello");
    EXPECT_EQ(adapter->langKey[1], std::nullopt);  // "Lv 5"
    EXPECT_EQ(adapter->langKey[2], std::nullopt);  // a digit
    EXPECT_EQ(adapter->langKey[4], "common/NotAKey");
    EXPECT_EQ(adapter->langKey[5], "common/ReConnect");
}

TEST_F(LanguageAdapterTest, AChangeOfLanguageShowsTheKeyedTextsAgain) {
    FakeText* hello = AddText("Hello", "Hello", root);
    FakeText* level = AddText("Level", "Lv 5", root);
    FakeText* recon = AddText("Recon", "ReConnect", root);
    root->AddComponent<LanguageTextAdapter>();
    Frame();
    // The text still has the key common/ReConnect from the first frame. The adapter must look at
    // the present text again on each change, or it would overwrite what the program has put there
    // since.
    recon->text = "3 left";  // now starts with a digit: left alone

    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(hello->text, "你好");
    EXPECT_EQ(level->text, "Lv 5");
    EXPECT_EQ(recon->text, "3 left");

    // A key the new language lacks leaves the text as it is.
    LanguageManager::SetLanguage(SystemLanguage::French);
    EXPECT_EQ(hello->text, "你好");
}

TEST_F(LanguageAdapterTest, NothingHappensWhileLocalisationIsOff) {
    LanguageManager::SetLocalisationSwitch(nullptr);
    FakeText* hello = AddText("Hello", "Hello", root);
    auto* adapter = root->AddComponent<LanguageTextAdapter>();
    Frame();
    EXPECT_EQ(hello->text, "Hello");
    // With no switch installed the adapter neither collects texts nor subscribes, so a later
    // change of language can't reach it.
    EXPECT_TRUE(adapter->texts.empty());
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 0u);
}

TEST_F(LanguageAdapterTest, DestroyedAdaptersUnsubscribe) {
    AddText("Hello", "Hello", root);
    auto* text = root->AddComponent<LanguageTextAdapter>();
    root->AddComponent<LanguageImgAdapter>();
    Frame();
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 2u);
    engine::Object::DestroyImmediate(text);
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 1u);
    // Destroying the object takes the image adapter on it along, which brings the count from 1 to
    // 0.
    engine::Object::DestroyImmediate(root);
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 0u);
    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);  // nobody is called
}

TEST_F(LanguageAdapterTest, AnAdapterFreedWithoutItsOnDestroyIsNotCalled) {
    AddText("Hello", "Hello", root);
    root->AddComponent<LanguageTextAdapter>();
    Frame();
    engine::Engine::Reset();  // frees every object without callbacks
    // The entry stays in the list because no OnDestroy ran to remove it. The call below has to
    // pass over it.
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 1u);
    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);  // must not reach the freed adapter
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::ChineseSimplified);
}

TEST_F(LanguageAdapterTest, FiltersCanBeAdded) {
    // Both checks look at the beginning of the text only: "7up" counts as a number, "up7" doesn't,
    // and an empty text has no first character to match.
    EXPECT_TRUE(LanguageTextAdapter::isStartNum("7up"));
    EXPECT_FALSE(LanguageTextAdapter::isStartNum(""));
    EXPECT_FALSE(LanguageTextAdapter::isStartNum("up7"));
    EXPECT_TRUE(LanguageTextAdapter::isStartFilter(" x"));
    EXPECT_TRUE(LanguageTextAdapter::isStartFilter("-1"));
    EXPECT_FALSE(LanguageTextAdapter::isStartFilter("Hello"));
    // "Hello" would otherwise become "Hi there" in the frame below; with "Hel" as a filter it is
    // left alone.
    LanguageTextAdapter::addFilter("Hel");
    EXPECT_TRUE(LanguageTextAdapter::isStartFilter("Hello"));
    FakeText* hello = AddText("Hello", "Hello", root);
    root->AddComponent<LanguageTextAdapter>();
    Frame();
    EXPECT_EQ(hello->text, "Hello");
}

TEST_F(LanguageAdapterTest, ImagesGetTheTextureOfTheLanguage) {
    auto makeImage = [&](const std::string& name, std::optional<std::string> texture) {
        auto* image = engine::SceneObject::Create(name, root)->AddComponent<FakeImage>();
        image->spriteTexture = std::move(texture);
        return image;
    };
    FakeImage* button = makeImage("Button", "btn");
    FakeImage* atlas = makeImage("Atlas", "UISprite");
    FakeImage* bare = makeImage("Bare", std::nullopt);
    FakeImage* other = makeImage("Other", "icon");  // no language variant exists
    FakeImage* hidden = makeImage("Hidden", "btn");
    // Has the same texture name as "Button", so only the inactive owner can be the reason that it
    // gets no key and no texture.
    hidden->Owner()->SetActive(false);
    auto* adapter = root->AddComponent<LanguageImgAdapter>();
    Frame();

    // Unlike the text adapter's list, this one has no gaps: "UISprite", the image without a sprite
    // and the inactive one are left out. "icon" is kept even though the loader finds no "icon_en"
    // for it.
    EXPECT_EQ(adapter->langKey, (std::vector<std::string>{"btn", "icon"}));
    ASSERT_TRUE(button->texture);
    EXPECT_EQ(button->texture->Name(), "btn_en");
    EXPECT_FALSE(atlas->texture);
    EXPECT_FALSE(bare->texture);
    EXPECT_FALSE(other->texture);
    EXPECT_EQ(other->spriteTexture, "icon");
    EXPECT_FALSE(hidden->texture);

    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(button->texture->Name(), "btn_cn");
}

TEST_F(LanguageAdapterTest, AdaptersAreKnownByName) {
    ASSERT_TRUE(RegisterLanguageComponents());
    // A second registration must succeed too, so callers needn't know whether it was done before.
    EXPECT_TRUE(RegisterLanguageComponents());
    engine::Component* added = root->AddComponent("LanguageTextAdapter");
    EXPECT_NE(dynamic_cast<LanguageTextAdapter*>(added), nullptr);
    EXPECT_NE(dynamic_cast<LanguageImgAdapter*>(root->AddComponent("LanguageImgAdapter")), nullptr);
}

}  // namespace
}  // namespace ZanGame
