// Bundles: opening, the registry of open bundles, lookups that fold case, typed loads,
// loading once, damaged archives, and the manifest.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/Material.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace {

using bundletest::AssetTest;
using bundletest::BundleAsset;
using engine::AssetTypes;

// Writes small bundles to a test folder, opens them through the asset database and checks what
// loading gives back. The fixture opens one mixed bundle of text, an image with a sprite sheet and
// a scene, on which the lookup tests run. The remaining tests use the plain asset fixture and
// write their own bundles, since they need damaged archives, a manifest or several bundles opened
// in a set order. An asset is resolved when it is first loaded and that result is kept, so the
// order of opening and loading matters.
class BundleLookupTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        // The .sprites text is written as an extra archive entry and not as an asset. It therefore
        // shapes the sprites of UISprite.png but cannot be listed or loaded by name, which the
        // lookup and listing tests check. The scene gives its type and name explicitly; the text
        // and image entries leave them to be derived from the path.
        configPath =
            bundletest::WriteBundle(dir, "config.bundle",
                                    {{"Assets/BundleResources/Config/MapInfo.json.txt", "{\"maps\": []}"},
                                     {"Assets/BundleResources/Config/Sub.Dir/Deep.txt", "deep"},
                                     {"Assets/BundleResources/Config/Alpha.txt", "alpha"},
                                     {"Assets/BundleResources/Lua/Main.lua.txt", "return {}"},
                                     {"Assets/BundleResources/Images/UISprite.png", bundletest::MakePng(64, 32)},
                                     {"Assets/BundleResources/Scenes/1005.scene", "{}", "Scene", "1005"}},
                                    {{"assets/bundleresources/images/uisprite.png.sprites",
                                      R"({"sprites": [{"name": "btn_ok", "rect": [0, 0, 32, 16]}]})"}},
                                    {"assets/bundleresources/images/uisprite.png.sprites"});
        bundle = Db().OpenBundle(configPath);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // bundle without checking it again.
        ASSERT_NE(bundle, nullptr);
    }
    std::string configPath;
    engine::AssetBundle* bundle = nullptr;
};

// Names match on the full path with case folded. The asset's name is the file name less its last
// extension only, so MapInfo.json.txt becomes MapInfo.json. One image answers to two types, and
// without a type it is the texture. A type that does not fit gives null rather than the asset that
// is there.
TEST_F(BundleLookupTest, LookupTable) {
    const engine::AssetType* text = AssetTypes::Find("TextAsset");
    const engine::AssetType* texture = AssetTypes::Find("Texture2D");
    const engine::AssetType* sprite = AssetTypes::Find("Sprite");
    struct Row {
        const char* what;
        const char* name;
        const engine::AssetType* type;
        const char* expectType;  // nullptr: none
        const char* expectName;
    };
    const Row rows[] = {
        {"exact lower case", "assets/bundleresources/config/mapinfo.json.txt", nullptr, "TextAsset", "MapInfo.json"},
        {"mixed case", "Assets/BundleResources/Config/MapInfo.json.txt", nullptr, "TextAsset", "MapInfo.json"},
        {"shouted", "ASSETS/BUNDLERESOURCES/CONFIG/MAPINFO.JSON.TXT", text, "TextAsset", "MapInfo.json"},
        {"dotted folder", "Assets/BundleResources/Config/Sub.Dir/Deep.txt", nullptr, "TextAsset", "Deep"},
        {"png, no type", "Assets/BundleResources/Images/UISprite.png", nullptr, "Texture2D", "UISprite"},
        {"png as texture", "Assets/BundleResources/Images/UISprite.png", texture, "Texture2D", "UISprite"},
        {"png as sprite", "Assets/BundleResources/Images/UISprite.png", sprite, "Sprite", "UISprite"},
        {"wrong type", "Assets/BundleResources/Images/UISprite.png", text, nullptr, nullptr},
        {"text as sprite", "Assets/BundleResources/Config/MapInfo.json.txt", sprite, nullptr, nullptr},
        {"missing name", "Assets/BundleResources/Config/Nope.txt", nullptr, nullptr, nullptr},
        {"no root", "Config/MapInfo.json.txt", nullptr, nullptr, nullptr},
        {"side file is no asset", "assets/bundleresources/images/uisprite.png.sprites", nullptr, nullptr, nullptr},
    };
    // Spans the whole loop, so the check after it covers the rows that find an asset as well as
    // those that do not.
    engine::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::Asset* a = bundle->Load(row.name, row.type);
        if (!row.expectType) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        // A fatal check returns from the whole test and not just from this row, which keeps the
        // lines after it from using a null asset.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->TypeName(), row.expectType);
        EXPECT_EQ(a->Name(), row.expectName);
        EXPECT_EQ(a->BundleName(), "config.bundle");
    }
    EXPECT_EQ(log.Lines().size(), 0u) << "lookups that find nothing log nothing";
}

// The fixture writes MapInfo before Alpha, yet Alpha is listed first: the order is that of the
// lower-case names, not of writing. The scene is in the list and the .sprites file is not.
TEST_F(BundleLookupTest, ListingIsLowerCaseFullNamesInBundleOrder) {
    const std::vector<std::string> names = bundle->AllAssetNames();
    const std::vector<std::string> expected = {
        "assets/bundleresources/config/alpha.txt",        "assets/bundleresources/config/mapinfo.json.txt",
        "assets/bundleresources/config/sub.dir/deep.txt", "assets/bundleresources/images/uisprite.png",
        "assets/bundleresources/lua/main.lua.txt",        "assets/bundleresources/scenes/1005.scene",
    };
    EXPECT_EQ(names, expected);
    std::vector<std::string> lua;
    for (const auto& n : names) {
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the name.
        if (n.rfind("assets/bundleresources/lua/", 0) == 0) lua.push_back(n);
    }
    EXPECT_EQ(lua, std::vector<std::string>{"assets/bundleresources/lua/main.lua.txt"});
    EXPECT_TRUE(bundle->Contains("Assets/BundleResources/LUA/Main.lua.txt"));
    // A folder prefix is not an asset, even though entries lie under it.
    EXPECT_FALSE(bundle->Contains("Assets/BundleResources/Lua"));
    // Listing folds the case, but the entry still holds the path as it was written.
    EXPECT_EQ(bundle->Entry("assets/bundleresources/config/mapinfo.json.txt")->path,
              "Assets/BundleResources/Config/MapInfo.json.txt");
}

// The short scene name maps to the full lower-case path. An unknown scene gives an empty string.
TEST_F(BundleLookupTest, ScenesAreFoundByName) {
    EXPECT_EQ(bundle->SceneNames(), std::vector<std::string>{"1005"});
    EXPECT_EQ(bundle->ScenePath("1005"), "assets/bundleresources/scenes/1005.scene");
    EXPECT_EQ(bundle->ScenePath("1006"), "");
}

TEST_F(BundleLookupTest, EachAssetLoadsOnceAndCannotBeDestroyed) {
    // The two spellings differ only in case and must give the same pointer, so the loaded asset is
    // kept under its folded name.
    auto* first = bundle->Load<engine::TextAsset>("Assets/BundleResources/Config/MapInfo.json.txt");
    auto* again = bundle->Load<engine::TextAsset>("assets/bundleresources/config/MAPINFO.json.txt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    auto* sprite = bundle->Load<engine::Sprite>("Assets/BundleResources/Images/UISprite.png");
    auto* texture = bundle->Load<engine::Texture2D>("Assets/BundleResources/Images/UISprite.png");
    ASSERT_NE(sprite, nullptr);
    // Pointer equality: asking for the sprite first must not decode the image into a second
    // texture when the texture is asked for later.
    EXPECT_EQ(sprite->GetTexture(), texture) << "the sprite and the texture come from one load";

    engine::Handle<engine::TextAsset> handle(first);
    engine::LogCapture log;
    engine::Object::Destroy(first);
    engine::Object::DestroyImmediate(first);
    // A frame runs before the check, so a destruction that was merely put off would show as an
    // empty handle.
    E().Frame();
    EXPECT_TRUE(handle);
    EXPECT_TRUE(log.Contains("cannot be destroyed", engine::LogLevel::Error));
}

TEST_F(BundleLookupTest, SheetSpritesAreNamedSubAssets) {
    const engine::AssetType* sprite = AssetTypes::Find("Sprite");
    std::vector<engine::Asset*> all = bundle->LoadAll("Assets/BundleResources/Images/UISprite.png");
    // The image gives the texture, a sprite of the whole image and the one sprite from the sheet,
    // in that order of interest to the next line: the sheet's sprite comes last.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->Name(), "btn_ok");
    // Sprite names fold case as paths do: BTN_OK finds btn_ok. The cast gives null both for no
    // result and for a result of another type.
    auto* ok = dynamic_cast<engine::Sprite*>(
        Db().ResolveReference("Assets/BundleResources/Images/UISprite.png", "BTN_OK", sprite));
    ASSERT_NE(ok, nullptr);
    // The width comes from the sheet's rect [0, 0, 32, 16], not from the 64 pixel image.
    EXPECT_EQ(ok->GetRect().width, 32.0f);
    EXPECT_EQ(ok->GetTexture()->Name(), "UISprite");
    EXPECT_EQ(Db().ResolveReference("Assets/BundleResources/Images/UISprite.png", "btn_none", sprite), nullptr);
}

// An open bundle is known by its name and not by its path, so the copy in another folder yields
// the bundle already open and adds no second one. The asynchronous request follows the same rule
// and is done after one frame.
TEST_F(BundleLookupTest, SecondOpenFromAnotherPathReturnsTheOpenBundle) {
    const std::string copy = dir + "/download/config.bundle";
    std::filesystem::create_directories(dir + "/download");
    std::filesystem::copy_file(configPath, copy);
    engine::LogCapture log;
    EXPECT_EQ(Db().OpenBundle(copy), bundle);
    EXPECT_EQ(Db().OpenBundle(configPath), bundle);
    EXPECT_EQ(Db().Bundles().size(), 1u);
    EXPECT_EQ(Db().FindBundle("CONFIG.bundle"), bundle);

    auto request = Db().OpenBundleAsync(copy);
    E().Frame();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetBundle(), bundle);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetTest, MissingUnreadableAndDamagedBundlesAreRefused) {
    // Writes raw bytes and returns the full path, so a row of the table can create its file in
    // place.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    };
    // Serves twice: its bytes are cut in half for the truncated row, and it is opened at the end
    // to show that the refusals did not spoil later opens.
    const std::string good = bundletest::WriteBundle(dir, "good.bundle", {{"Assets/BundleResources/A/x.txt", "x"}});
    std::string goodBytes;
    {
        std::ifstream in(good, std::ios::binary);
        goodBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A valid zip with a fitting entry; the index is all it lacks.
    std::map<std::string, std::string> noIndex = {{"assets/bundleresources/a/x.txt", "x"}};
    ASSERT_TRUE(engine::WriteZipFile(dir + "/noindex.bundle", noIndex));
    // The asset name climbs out of the archive with "..". The next index does the same in the
    // bundle's own name.
    const std::string escaping =
        R"({"format": 1, "name": "esc.bundle", "assets": [{"name": "../x.txt", "type": "TextAsset"}]})";
    ASSERT_TRUE(engine::WriteZipFile(dir + "/esc.bundle", {{std::string(engine::kBundleIndexEntry), escaping}}));
    const std::string badName = R"({"format": 1, "name": "../up.bundle", "assets": []})";
    ASSERT_TRUE(engine::WriteZipFile(dir + "/up.bundle", {{std::string(engine::kBundleIndexEntry), badName}}));
    // The index itself is well formed, so this can be refused only by comparing it with the
    // entries the archive really has.
    const std::string listsMissing =
        R"({"format": 1, "name": "m.bundle", "assets": [{"name": "assets/bundleresources/a/gone.txt"}]})";
    ASSERT_TRUE(engine::WriteZipFile(dir + "/m.bundle", {{std::string(engine::kBundleIndexEntry), listsMissing}}));

    // The path is an owned string because most rows build theirs at run time; a pointer into such
    // a temporary would dangle.
    struct Row {
        const char* what;
        std::string path;
    };
    // The files are written while this table is built. A zip keeps its directory of entries at the
    // end, so cutting the file in half loses the directory along with the data.
    const Row rows[] = {
        {"missing file", dir + "/nothing.bundle"},
        {"a folder", dir},
        {"empty file", write("empty.bundle", "")},
        {"not a zip", write("text.bundle", "this is not an archive")},
        {"truncated zip", write("cut.bundle", goodBytes.substr(0, goodBytes.size() / 2))},
        {"zip without an index", dir + "/noindex.bundle"},
        {"index entry escaping the archive", dir + "/esc.bundle"},
        {"bundle name with a path", dir + "/up.bundle"},
        {"index listing a missing entry", dir + "/m.bundle"},
    };
    engine::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each file is opened twice: through the database, which must give null, and directly with
        // OpenFile, which must also fill in the reason.
        EXPECT_EQ(Db().OpenBundle(row.path), nullptr);
        std::string error;
        EXPECT_EQ(engine::AssetBundle::OpenFile(row.path, &error), nullptr);
        EXPECT_FALSE(error.empty()) << "the reason is given to the caller";
    }
    EXPECT_EQ(log.Lines().size(), 0u) << "opening logs nothing; callers log";
    // A refused bundle must leave no trace among the open ones.
    EXPECT_TRUE(Db().Bundles().empty());
    EXPECT_NE(Db().OpenBundle(good), nullptr);
}

TEST_F(AssetTest, DamagedEntryIsRefusedWithOneLogLine) {
    // Incompressible bytes, so the stored data can be found and damaged in the file.
    std::string payload;
    // A fixed seed gives the same bytes on each run. The unsigned product wraps modulo 2^32, and
    // the top byte is taken because the low bits of such a generator repeat after short periods.
    uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        payload.push_back(static_cast<char>(x >> 24));
    }
    const std::string path = bundletest::WriteBundle(
        dir, "data.bundle",
        {{"Assets/BundleResources/Data/Blob.bytes", payload}, {"Assets/BundleResources/Data/Fine.txt", "fine"}});
    std::string bytes;
    {
        // The inner scope closes the file before it is rewritten under the same path.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Looks for 64 bytes from the middle of the payload, which can be found only where they are
    // stored as they are. The assertion catches the case where they were packed after all.
    const size_t at = bytes.find(payload.substr(1000, 64));
    ASSERT_NE(at, std::string::npos);
    // XOR with a value other than zero is sure to change the byte, here number 1010 of the
    // payload. The file keeps its size, so the archive's structure stays readable.
    bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 0x5A);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    engine::AssetBundle* b = Db().OpenBundle(path);
    // Opening succeeds because it does not read the contents of the entries; the damage shows only
    // when the entry is loaded.
    ASSERT_NE(b, nullptr);
    engine::LogCapture log;
    EXPECT_EQ(b->Load("Assets/BundleResources/Data/Blob.bytes", nullptr), nullptr);
    // The second try fails like the first but must not log again, hence the single error counted
    // below.
    EXPECT_EQ(b->Load("Assets/BundleResources/Data/Blob.bytes", nullptr), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Blob.bytes", engine::LogLevel::Error));
    // The damage is confined to its entry: a neighbour in the same bundle still loads.
    auto* fine = b->Load<engine::TextAsset>("Assets/BundleResources/Data/Fine.txt");
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->Text(), "fine");
}

TEST_F(AssetTest, ManifestListsBundlesDependenciesAndHashes) {
    // Bundles and dependencies are given out of order on purpose. They are read back sorted,
    // prefabs after config and materials after images.
    const std::string text = engine::AssetBundleManifest::Write({
        {"prefabs.bundle", "bbbb", {"materials.bundle", "images.bundle"}},
        {"config.bundle", "aaaa", {}},
    });
    // The manifest is an ordinary asset in a bundle of its own, whose name has no .bundle ending.
    // It is loaded below by its short name.
    const std::string path = bundletest::WriteBundle(
        dir, "AssetBundles", {{std::string(engine::kManifestAssetName), text, "AssetBundleManifest"}});
    engine::AssetBundle* b = Db().OpenBundle(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BundleName(), "AssetBundles");
    auto* m = b->Load<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "AssetBundleManifest");
    EXPECT_EQ(m->GetAllAssetBundles(), (std::vector<std::string>{"config.bundle", "prefabs.bundle"}));
    EXPECT_EQ(m->GetDirectDependencies("prefabs.bundle"),
              (std::vector<std::string>{"images.bundle", "materials.bundle"}));
    // Bundle names fold case here as well.
    EXPECT_EQ(m->GetAssetBundleHash("Config.bundle"), "aaaa");

    // A bundle the manifest does not list: no hash, no dependencies, and the resource
    // mapping over the manifest's names finds no bundle for its assets.
    EXPECT_EQ(m->GetAssetBundleHash("lua.bundle"), "");
    EXPECT_TRUE(m->GetDirectDependencies("lua.bundle").empty());
    const auto listed = m->GetAllAssetBundles();
    // The transparent comparator allows lookups with other string types, without building a
    // std::string for each.
    const std::set<std::string, std::less<>> names(listed.begin(), listed.end());
    EXPECT_EQ(engine::BundleNameOfPath("Lua/Main.lua.txt", names), "");
    // The top folder Config maps to config.bundle, which is listed. Lua would map to a bundle that
    // is not, so the line before gives an empty name.
    EXPECT_EQ(engine::BundleNameOfPath("Config/MapInfo.json.txt", names), "config.bundle");
}

// Two materials with the same text differ only in when they are loaded: Early.mat before the image
// bundle is open, Road.mat after. Any difference between them comes from that order.
TEST_F(AssetTest, ReferencesResolveAcrossOpenBundlesAtLoadTime) {
    const std::string images = bundletest::WriteBundle(
        dir, "images.bundle", {{"Assets/BundleResources/Images/Road.png", bundletest::MakePng(8, 4)}});
    const std::string materials =
        bundletest::WriteBundle(dir, "materials.bundle",
                                {{"Assets/BundleResources/Materials/Road.mat",
                                  R"({"textures": {"_MainTex": "Assets/BundleResources/Images/Road.png"}})"},
                                 {"Assets/BundleResources/Materials/Early.mat",
                                  R"({"textures": {"_MainTex": "Assets/BundleResources/Images/Road.png"}})"}});
    engine::AssetBundle* m = Db().OpenBundle(materials);
    ASSERT_NE(m, nullptr);
    {
        // Loaded before the bundle holding its texture is open: the texture reads none,
        // logged once, and the material keeps it so (it loads once).
        engine::LogCapture log;
        auto* early = m->Load<engine::Material>("Assets/BundleResources/Materials/Early.mat");
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(early->GetTexture("_MainTex"), nullptr);
        // The property stays although its texture is null, so a reference that failed can be told
        // from one the material does not have.
        EXPECT_TRUE(early->HasProperty("_MainTex"));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    }
    // From here on the reference can be resolved, but only for materials not loaded yet.
    ASSERT_NE(Db().OpenBundle(images), nullptr);
    auto* road = m->Load<engine::Material>("Assets/BundleResources/Materials/Road.mat");
    ASSERT_NE(road, nullptr);
    ASSERT_NE(road->GetTexture("_MainTex"), nullptr);
    // 8 is the width given to MakePng, which shows that the texture came from the other bundle's
    // image.
    EXPECT_EQ(road->GetTexture("_MainTex")->Width(), 8);
    // Opening the image bundle does not mend Early.mat: the second load returns the kept material,
    // still without its texture. Bundles that others refer to have to be opened before the assets
    // using them are loaded.
    EXPECT_EQ(m->Load<engine::Material>("Assets/BundleResources/Materials/Early.mat")->GetTexture("_MainTex"), nullptr);
}

}  // namespace
