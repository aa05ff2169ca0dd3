// The sample content's localisation, packed as the build packs the content (the
// packer with its lint) and read back from the language bundle: the settings, one
// common table per language with the same keys, and the language variants of a
// texture, switched through LanguageManager.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "LanguageTestSupport.h"
#include "Packer.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageDataTable.h"
#include "config/LanguageManager.h"
#include "config/LanguageUiAccess.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ZanGame {
namespace {

using engine::SystemLanguage;

namespace fs = std::filesystem;

// One folder per process: ctest runs the cases of this file side by side.
const fs::path kWork =
    fs::path(ZAN_BINARY_DIR) / "test-scratch" / ("language-pack-" + std::to_string(::getpid()));
// The static object's destructor runs when the process ends and removes the scratch folder. It is
// declared after kWork, so it is destroyed first and the path is still valid. The error code keeps
// a failed removal from throwing out of a destructor.
struct WorkCleaner {
    ~WorkCleaner() {
        std::error_code ec;
        fs::remove_all(kWork, ec);
    }
} workCleaner;

// Packs the content's "Language" folder alone; the bundle file, or "" (reported) when
// the packer refuses it.
std::string PackLanguageFolder() {
    const fs::path content = kWork / "content";
    const fs::path out = kWork / "out";
    std::error_code ec;
    // Starts from nothing, because several tests in one process may pack into the same folder and
    // old output could hide a failure.
    fs::remove_all(kWork, ec);
    fs::create_directories(content / "Assets/BundleResources", ec);
    fs::copy(fs::path(ZAN_SOURCE_DIR) / "content/Assets/BundleResources/Language",
             content / "Assets/BundleResources/Language", fs::copy_options::recursive, ec);
    // Holds the result of the copy. A target folder that couldn't be created shows up here as
    // well, since the copy into it then fails.
    if (ec) {
        ADD_FAILURE() << "cannot copy the language folder: " << ec.message();
        return {};
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Pack reads it.
    std::ofstream(content / "pack.json") << R"({"version": "1.0.0", "downloadpath": "http://127.0.0.1:8000/", )"
                                         << R"("preload": [], "bundles": {}})";
    zanpack::PackOptions options;
    options.contentDir = content.string();
    options.outDir = out.string();
    zanpack::PackReport report = zanpack::Pack(options);
    // Each message fails the test, warnings included, so the content has to pass the lint without
    // remarks. HasErrors only decides whether there is a bundle to go on with.
    for (const zanpack::Message& m : report.messages) ADD_FAILURE() << m.ToString();
    if (report.HasErrors()) return {};
    // The settings above name no bundle; the packer is expected to make just this one from the
    // folder.
    EXPECT_EQ(report.bundles, (std::vector<std::string>{"language.bundle"}));
    return (out / "AssetBundles/language.bundle").string();
}

// Text assets read from one open bundle, by path below the bundle resource root.
class BundleTexts : public ITextAssetSource {
public:
    // The bundle is borrowed and must stay open as long as texts are read through this source.
    explicit BundleTexts(engine::AssetBundle* bundle) : bundle_(bundle) {}
    std::optional<std::string> LoadText(std::string_view path) override {
        // Callers pass paths such as "Language/LanguageConfig.txt", while the bundle's entries are
        // named with the asset root in front.
        return bundle_->ReadEntry(std::string(engine::kBundleAssetRoot) + std::string(path));
    }

private:
    engine::AssetBundle* bundle_;
};

class LanguageContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string file = PackLanguageFolder();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // bundle. TearDown still runs.
        ASSERT_FALSE(file.empty());
        engine::Engine::Reset();
        LanguageManager::ResetForTesting();
        // Installed before anything asks for a language, because the start language is chosen from
        // the device when localisation initialises.
        langtest::InstallDevice("French");
        bundle = engine::AssetDatabase::Current().OpenBundle(file);
        ASSERT_NE(bundle, nullptr) << file;
        TextAssets::SetSource(std::make_shared<BundleTexts>(bundle));
        LanguageManager::SetLocalisationSwitch([] { return true; });
        // Connects the adapters to the engine's own Text and Image, where LanguageAdapterTest uses
        // fakes.
        InstallLanguageUiAccess();
    }
    void TearDown() override {
        engine::Engine::Reset();
        LanguageTextAdapter::SetTextAccess({});
        LanguageImgAdapter::SetImageAccess({});
        langtest::ResetLocalisation();
    }
    // Opened through the asset database and not freed by the fixture.
    engine::AssetBundle* bundle = nullptr;
};

TEST_F(LanguageContentTest, SettingsListTheShortNameLanguagesInOrder) {
    LanguageManager::Init();
    std::shared_ptr<const LanguageSettingConfig> config = LanguageManager::Config();
    ASSERT_NE(config, nullptr);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(config->gameExistLanguages.size(), LanguageManager::lanShort.size());
    for (std::size_t i = 0; i < LanguageManager::lanShort.size(); ++i) {
        // Compares position by position, so a language listed in another place fails even if the
        // same set is present.
        EXPECT_EQ(LanguageManager::ShortName(config->gameExistLanguages[i]), LanguageManager::lanShort[i]) << i;
    }
    EXPECT_TRUE(config->useSystemLanguage);
    // The device speaks French, which the game has.
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::French);
    EXPECT_EQ(LanguageManager::Suffix(), "_fr");
}

TEST_F(LanguageContentTest, EveryLanguageHasTheSameCommonKeys) {
    LanguageManager::Init();
    // No value means that no language has been read yet. That differs from an empty set, which the
    // later languages would still be compared with.
    std::optional<std::set<std::string>> firstKeys;
    std::set<std::string> englishKeys;
    for (SystemLanguage language : LanguageManager::Config()->gameExistLanguages) {
        std::shared_ptr<DataTable> table = LanguageManager::LoadDataTable(language, "common");
        ASSERT_NE(table, nullptr) << engine::ToText(language);
        std::set<std::string> keys(table->TableIDs.begin(), table->TableIDs.end());
        EXPECT_EQ(keys.size(), table->TableIDs.size()) << "a repeated key in " << engine::ToText(language);
        for (const std::string& id : table->TableIDs) {
            // A cell reading "null" gives no value and an empty one gives an empty text or an
            // error, so a translation left out fails in each case.
            std::optional<std::string> value = table->Find(id)->GetString(LanguageManager::c_valueKey);
            EXPECT_TRUE(value && !value->empty()) << engine::ToText(language) << " " << id;
        }
        if (language == SystemLanguage::English) englishKeys = keys;
        if (!firstKeys) {
            firstKeys = keys;
        } else {
            // Comparing with the first language is enough: if each set equals the first, they all
            // equal one another.
            EXPECT_EQ(keys, *firstKeys) << engine::ToText(language);
        }
    }
    // The keys the program itself shows.
    EXPECT_TRUE(englishKeys.count("ReConnect"));
    EXPECT_TRUE(englishKeys.count("FBGame"));
}

TEST_F(LanguageContentTest, SwitchingLanguageChangesTextsAndScreens) {
    // No Init call comes before this; the first lookup initialises localisation and so picks the
    // device's French.
    EXPECT_EQ(LanguageManager::GetContentByKey("common/ReConnect"), "Connexion perdue. Se reconnecter ?");
    EXPECT_EQ(LanguageManager::GetContentByKey("common/Loading", {"40"}), "Chargement 40%");

    // A screen with a text and a language texture.
    engine::SceneObject* screen = engine::SceneObject::Create("Screen");
    auto* cancel = engine::SceneObject::Create("Cancel", screen)->AddComponent<engine::Text>();
    // The text shown doubles as the key: the adapter looks up "common/Cancel" and writes "Annuler"
    // over it.
    cancel->SetText("Cancel");
    auto* title = engine::SceneObject::Create("Title", screen)->AddComponent<engine::Image>();
    // The sprite without a suffix. Its texture name "Title" is what the adapter extends with "_fr"
    // and the others.
    auto* base = bundle->Load<engine::Sprite>("Assets/BundleResources/Language/Textures/Title.png");
    ASSERT_NE(base, nullptr);
    title->SetSprite(base);
    screen->AddComponent<LanguageTextAdapter>();
    screen->AddComponent<LanguageImgAdapter>();
    // The adapters collect and translate in this frame; before it the screen still shows what was
    // set above.
    engine::Engine::Current().Frame();
    EXPECT_EQ(cancel->GetText(), "Annuler");
    ASSERT_NE(title->MainTexture(), nullptr);
    EXPECT_EQ(title->MainTextureName(), "Title_fr");

    struct Case {
        SystemLanguage language;
        const char* reconnect;
        const char* cancel;
        // Also labels the failures below, as it differs in each case.
        const char* texture;
    };
    const Case cases[] = {
        {SystemLanguage::English, "Connection lost. Reconnect?", "Cancel", "Title_en"},
        {SystemLanguage::Chinese, "连接已断开，是否重新连接？", "取消", "Title_cn"},  // as ChineseSimplified
        {SystemLanguage::ChineseTraditional, "連線已中斷，是否重新連線？", "取消", "Title_zh"},
        {SystemLanguage::Japanese, "接続が切れました。再接続しますか？", "キャンセル", "Title_jp"},
        {SystemLanguage::Korean, "연결이 끊어졌습니다. 다시 연결하시겠습니까?", "취소", "Title_ko"},
    };
    int changes = 0;
    LanguageManager::OnChangeLanguage.Add([&](SystemLanguage) { ++changes; });
    for (const Case& c : cases) {
        LanguageManager::SetLanguage(c.language);
        EXPECT_EQ(LanguageManager::GetContentByKey("common/ReConnect"), c.reconnect) << c.texture;
        EXPECT_EQ(cancel->GetText(), c.cancel) << c.texture;
        EXPECT_EQ(title->MainTextureName(), c.texture);
    }
    // Starting from French, each of the five cases names a language other than the one before, so
    // each raises the event once.
    EXPECT_EQ(changes, 5);
    // A language the game does not have is ignored.
    LanguageManager::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::Korean);
    // Still 5: a switch that is refused must not raise the event either.
    EXPECT_EQ(changes, 5);
}

}  // namespace
}  // namespace ZanGame
