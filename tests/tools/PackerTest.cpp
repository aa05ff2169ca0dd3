// The bundle packer: round trip of every asset type through a bundle, the manifest and
// the version index, repeatable bytes, the remote tree, and one row per lint finding.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Packer.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/Material.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Sha1.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/json/Reader.h"

// A component the lint rows refer to: one asset reference and one number.
class PackerProbe : public engine::ScriptComponent {
public:
    // The rows of LintTable address these fields by name. Because the reference is typed as a
    // texture, a path to an existing text file still counts as a finding, "wrong reference type",
    // and not as a resolved reference.
    engine::Handle<engine::Texture2D> icon;
    float speed = 1.0f;
};
// Only the fields listed here are known as properties. That is why "icon" and "speed" pass the
// lint in LintTable while "nope" gives "unknown property".
ZAN_COMPONENT(PackerProbe, engine::ScriptComponent, icon, speed)

namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(ZAN_FIXTURES_DIR) + "/assets/content";

// Names the folder after the running test, so it must be called from inside a test. Each call
// empties the folder it returns: without a sub folder that is the whole folder of the test,
// including sub folders made earlier, while with one it leaves the siblings alone. A test that
// needs two folders at once therefore passes two different names.
std::string Scratch(const std::string& sub = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised test names contain slashes, which would otherwise turn into nested folders.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path dir = fs::path(ZAN_BINARY_DIR) / "test-scratch" / "tools" / name;
    if (!sub.empty()) dir /= sub;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Reads in binary so that the bytes compare exactly. A missing file gives an empty string and no
// failure, so a caller that must tell the two apart checks for emptiness itself.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of the statement, so the bytes are written out before the next line reads or
// packs them.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file below a folder, relative, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // The map is ordered by relative path, and generic_string gives forward slashes, so two trees
    // compare with == whatever their root folders and the order in which the directories were
    // walked.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
    }
    return out;
}

std::string Messages(const zanpack::PackReport& r) {
    std::string out;
    for (const auto& m : r.messages) out += m.ToString() + "\n";
    return out;
}

// Bundles opened in one test live in the engine's asset database, and the project settings are
// held process-wide. Both are reset so that no test sees what another one loaded.
class PackerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override {
        engine::Engine::Reset();
        engine::ProjectSettings::Reset();
    }
    // Packs the shared fixture and fails the test on errors, but without ending it. Warnings do
    // not fail here; a test that wants none checks the messages of the returned report.
    zanpack::PackReport PackFixture(const std::string& out) {
        zanpack::PackReport r = zanpack::Pack({kFixture, out, ""});
        EXPECT_FALSE(r.HasErrors()) << Messages(r);
        return r;
    }
};

// Walks the source folder and not the bundle index, so an asset the packer left out shows up as a
// missing entry.
TEST_F(PackerTest, EveryAssetComesBackWithItsBytesAndType) {
    const std::string out = Scratch();
    const zanpack::PackReport report = PackFixture(out);
    EXPECT_TRUE(report.messages.empty()) << Messages(report);
    ASSERT_TRUE(engine::ProjectSettings::Load(out + "/ProjectSettings.json"));
    engine::AssetDatabase& db = engine::AssetDatabase::Current();
    // Every bundle is opened before the first asset is loaded, because assets refer across
    // bundles: the material in materials.bundle uses a texture from images.bundle.
    for (const std::string& name : report.bundles)
        ASSERT_NE(db.OpenBundle(out + "/AssetBundles/" + name), nullptr) << name;

    // Looked up with at(), which throws for an extension that is not listed, so a new kind of file
    // in the fixture needs a row here before the test passes again.
    const std::map<std::string, std::string> typeOfExtension = {
        {".txt", "TextAsset"},
        {".png", "Texture2D"},
        {".wav", "AudioClip"},
        {".mp3", "AudioClip"},
        {".mat", "Material"},
        {".anim", "AnimationClip"},
        {".controller", "AnimatorController"},
        {".mesh", "Mesh"},
        {".font", "Font"},
        {".prefab", "Template"},
        {".scene", "Scene"},
    };
    const fs::path root = fs::path(kFixture) / "Assets/BundleResources";
    int checked = 0;
    for (const auto& [rel, bytes] : Tree(root)) {
        const std::string ext = engine::AssetExtensionOf(rel);
        // A .sprites file describes the sheet of the PNG beside it. It is no asset of its own, so
        // it has no entry to compare and is left out of the count below.
        if (ext == ".sprites") continue;
        SCOPED_TRACE(rel);
        const std::string full = "Assets/BundleResources/" + rel;
        // Takes just the first candidate name, which suffices because each top-level folder of the
        // fixture is one bundle: Sound/Btn01.wav must be found in sound.bundle.
        engine::AssetBundle* b = db.FindBundle(engine::BundleNameCandidates(rel).front());
        ASSERT_NE(b, nullptr);
        const engine::BundleEntry* e = b->Entry(full);
        ASSERT_NE(e, nullptr);
        // An entry carries two spellings: the name is lower-cased for lookup, the path is the
        // source's own. The lookup above passes mixed case and still has to hit.
        EXPECT_EQ(e->name, engine::AssetLower(full));
        EXPECT_EQ(e->path, full) << "the index keeps the source's letter case";
        EXPECT_EQ(e->type, typeOfExtension.at(ext));
        EXPECT_EQ(b->ReadEntry(full), bytes) << "stored as it is";
        engine::Asset* a = b->Load(full, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->TypeName(), typeOfExtension.at(ext));
        EXPECT_EQ(a->Name(), engine::AssetNameOfPath(rel));
        // For text the loaded object is compared as well, which shows that loading changes no
        // byte, for instance through line ending or encoding conversion.
        if (auto* t = dynamic_cast<engine::TextAsset*>(a)) {
            EXPECT_EQ(t->Bytes(), bytes);
        }
        ++checked;
    }
    // Catches the opposite mistake to the loop: the packer counting an asset that has no source
    // file.
    EXPECT_EQ(checked, report.assetCount);

    // What the loaders read, across bundles.
    auto* music = db.FindBundle("sound.bundle")->Load<engine::AudioClip>("Assets/BundleResources/Sound/Music.mp3");
    // An MP3 frame of this kind holds 1152 samples, so 38 frames at 44100 Hz last 43776 / 44100,
    // about 0.9927 seconds.
    EXPECT_NEAR(music->Length(), 38 * 1152 / 44100.0, 1e-5);
    EXPECT_NEAR(
        db.FindBundle("sound.bundle")->Load<engine::AudioClip>("Assets/BundleResources/Sound/Btn01.wav")->Length(), 0.5,
        1e-6);
    auto* mat =
        db.FindBundle("materials.bundle")->Load<engine::Material>("Assets/BundleResources/Materials/1005_tex_101.mat");
    ASSERT_NE(mat->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(mat->GetTexture("_MainTex")->Width(), 16);
    EXPECT_EQ(mat->GetColor("_ColorGlitter").g, 1.0f);
    auto* guide =
        db.FindBundle("anim.bundle")->Load<engine::AnimatorController>("Assets/BundleResources/Anim/Guide.controller");
    // The state's clip is a reference that stays inside anim.bundle, the counterpart to the
    // material's texture, which comes from another bundle.
    ASSERT_NE(guide->Layers()[0].states[0].clip, nullptr);
    EXPECT_EQ(guide->Layers()[0].states[0].name, "Flash");
    EXPECT_EQ(db.FindBundle("images.bundle")->LoadAll("Assets/BundleResources/Images/UISprite.png").size(), 4u)
        << "texture, whole sprite and the two sheet sprites";
    auto* spark =
        db.FindBundle("prefabs.bundle")->Load<engine::Template>("Assets/BundleResources/Prefabs/Effect/Spark.prefab");
    EXPECT_EQ(spark->RootName(), "Spark");
    EXPECT_EQ(db.FindBundle("1005.bundle")->SceneNames(), std::vector<std::string>{"1005"});

    // The built-in folder, the built-in scenes and the settings are copied.
    db.SetBuiltinFolder(out + "/Resources");
    // Built-in assets are loaded by their path below the Resources folder without an extension,
    // unlike bundle assets, which use the full path with one.
    EXPECT_NE(db.LoadBuiltin<engine::Template>("UI/Prefabs/StartupView"), nullptr);
    EXPECT_NE(db.LoadBuiltin<engine::TextAsset>("Config/StringTable"), nullptr);
    EXPECT_EQ(ReadFile(out + "/Scenes/Boot.scene"), ReadFile(kFixture + "/Scenes/Boot.scene"));
    EXPECT_EQ(ReadFile(out + "/ProjectSettings.json"), ReadFile(kFixture + "/ProjectSettings.json"));
}

// Checks that the three descriptions of one output agree: the manifest, the version index and the
// bundle files on disk.
TEST_F(PackerTest, ManifestAndVersionIndex) {
    const std::string out = Scratch();
    const zanpack::PackReport report = PackFixture(out);
    const std::vector<std::string> expectedBundles = {
        "1005.bundle", "anim.bundle",      "config.bundle", "fonts.bundle",   "images.bundle",
        "lua.bundle",  "materials.bundle", "meshes.bundle", "prefabs.bundle", "sound.bundle"};
    // The order counts too: names are sorted by byte, so the digits of "1005.bundle" come first.
    // The bundle that holds the manifest is not part of this list.
    EXPECT_EQ(report.bundles, expectedBundles);

    engine::AssetDatabase& db = engine::AssetDatabase::Current();
    // The manifest is itself an asset, stored in a bundle named "AssetBundles" like the folder
    // around it.
    engine::AssetBundle* mb = db.OpenBundle(out + "/AssetBundles/AssetBundles");
    ASSERT_NE(mb, nullptr);
    auto* manifest = mb->Load<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllAssetBundles(), expectedBundles);
    // The material refers to Images/Icon.png, and that single reference is what makes
    // images.bundle a dependency.
    EXPECT_EQ(manifest->GetDirectDependencies("materials.bundle"), std::vector<std::string>{"images.bundle"});
    EXPECT_TRUE(manifest->GetDirectDependencies("anim.bundle").empty())
        << "references inside a bundle are no dependency";
    // The mapping from path to bundle depends on which bundles exist, so it is given the full
    // list. The std::less<> comparison allows lookups by string_view without building a string.
    const std::set<std::string, std::less<>> listed(expectedBundles.begin(), expectedBundles.end());
    for (const std::string& name : expectedBundles) {
        SCOPED_TRACE(name);
        // The manifest hash is the SHA-1 of the whole bundle file, the same value the version
        // index must give as "sha1" further down.
        EXPECT_EQ(manifest->GetAssetBundleHash(name), engine::Sha1HexOfFile(out + "/AssetBundles/" + name));
        engine::AssetBundle* b = db.OpenBundle(out + "/AssetBundles/" + name);
        ASSERT_NE(b, nullptr);
        for (const engine::BundleEntry& e : b->Entries()) {
            // Goes from the packed path back to a bundle name and must end at the bundle being
            // read. The dereference relies on each packed path lying below the bundle root.
            EXPECT_EQ(engine::BundleNameOfPath(*engine::PathBelowBundleRoot(e.path), listed), name)
                << "the resource mapping finds every asset in its own bundle: " << e.path;
        }
    }
    // Here the lookup uses the lower-cased path. The references stored in the entry keep the
    // letter case of the source.
    const engine::BundleEntry* mat =
        db.FindBundle("materials.bundle")->Entry("assets/bundleresources/materials/1005_tex_101.mat");
    EXPECT_EQ(mat->references, std::vector<std::string>{"Assets/BundleResources/Images/Icon.png"});
    EXPECT_EQ(db.FindBundle("1005.bundle")->Entry("assets/bundleresources/1005/1005.scene")->scene, "1005");

    engine::json::Tree index;
    ASSERT_TRUE(engine::json::Parse(ReadFile(out + "/download.json.txt"), index));
    std::vector<std::string> members;
    // Member names are collected in a vector, so the order in which they are written is checked
    // along with their presence.
    for (const auto& [k, v] : index.GetMembers()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"files", "version", "downloadpath"}));
    EXPECT_EQ(index.Find("version")->AsString(), "1.2.0");
    EXPECT_EQ(index.Find("downloadpath")->AsString(), "http://127.0.0.1:8000/packages/");
    std::vector<std::string> names;
    for (const auto& f : index.Find("files")->GetElements()) {
        std::vector<std::string> fields;
        for (const auto& [k, v] : f.GetMembers()) fields.push_back(k);
        EXPECT_EQ(fields, (std::vector<std::string>{"fileName", "sha1", "size", "preload"}));
        const std::string name = f.Find("fileName")->AsString();
        names.push_back(name);
        const std::string file = out + "/AssetBundles/" + name;
        EXPECT_EQ(f.Find("sha1")->AsString(), engine::Sha1HexOfFile(file)) << name;
        EXPECT_EQ(f.Find("size")->AsUInt64(), fs::file_size(file)) << name;
        // Just these two bundles are marked for preloading in the local index; the remote index
        // has a different list.
        EXPECT_EQ(f.Find("preload")->AsBool(), name == "lua.bundle" || name == "config.bundle") << name;
    }
    std::vector<std::string> expectedFiles = expectedBundles;
    // The index also lists the manifest bundle, which the report does not. After sorting it stands
    // second, since "A" comes after "1" but before the lower-case names.
    expectedFiles.push_back("AssetBundles");
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(names, expectedFiles);
}

// Packs three times, twice into separate folders and once over an existing output, then compares
// the local tree with the remote one below "Linux".
TEST_F(PackerTest, OutputIsRepeatableAndTheRemoteTreeChangesOnlyWhatChanged) {
    const std::string a = Scratch("a");
    const std::string b = Scratch("b");
    PackFixture(a);
    PackFixture(b);
    // Holds the bytes in memory, so the first output can still be compared after the third run has
    // overwritten it on disk.
    const auto first = Tree(a);
    EXPECT_EQ(first, Tree(b)) << "two runs write the same bytes";
    PackFixture(a);
    EXPECT_EQ(first, Tree(a)) << "packing over an earlier output gives the same bytes";

    // The remote tree comes from the remote pack file, whose overlay changes one config file.
    std::set<std::string> changed;
    for (const auto& [rel, bytes] : Tree(fs::path(a) / "AssetBundles")) {
        const std::string remote = ReadFile(fs::path(a) / "Linux" / rel);
        // ReadFile returns an empty string for a missing file, so this is what proves that the
        // bundle exists in the remote tree.
        ASSERT_FALSE(remote.empty()) << rel;
        if (remote != bytes) changed.insert(rel);
    }
    // The overlay touches one file in config.bundle. The manifest bundle has to change with it
    // because it carries that bundle's hash; every other bundle stays identical byte for byte.
    EXPECT_EQ(changed, (std::set<std::string>{"AssetBundles", "config.bundle"}));

    engine::json::Tree local, remote;
    ASSERT_TRUE(engine::json::Parse(first.at("download.json.txt"), local));
    ASSERT_TRUE(engine::json::Parse(first.at("Linux/download.json.txt"), remote));
    EXPECT_EQ(remote.Find("version")->AsString(), "1.3.0");
    const auto& lf = local.Find("files")->GetElements();
    const auto& rf = remote.Find("files")->GetElements();
    // Must end the test on a mismatch, because the loop indexes both lists with the length of the
    // local one.
    ASSERT_EQ(lf.size(), rf.size());
    for (size_t i = 0; i < lf.size(); ++i) {
        const std::string name = lf[i].Find("fileName")->AsString();
        EXPECT_EQ(rf[i].Find("fileName")->AsString(), name);
        const bool same = lf[i].Find("sha1")->AsString() == rf[i].Find("sha1")->AsString();
        // The hashes must tell the same story as the bytes: equal exactly for the bundles that are
        // not in the changed set.
        EXPECT_EQ(same, !changed.count(name)) << name;
        // The remote tree has its own preload list, in which config.bundle no longer appears.
        EXPECT_EQ(rf[i].Find("preload")->AsBool(), name == "lua.bundle") << name;
    }
    // Proves that the difference is the overlay's content and not just different bytes: the
    // changed map file can be loaded and contains the new text.
    engine::AssetBundle* config = engine::AssetDatabase::Current().OpenBundle(a + "/Linux/config.bundle");
    ASSERT_NE(config, nullptr);
    EXPECT_NE(config->Load<engine::TextAsset>("Assets/BundleResources/Config/MapInfo.json.txt")->Text().find("Canal"),
              std::string_view::npos);
}

// Each row lays a few files over a small clean content folder, packs it and looks for one finding.
// The first row adds nothing and shows that the base itself gives no message, so a finding in a
// later row comes from that row's files.
TEST_F(PackerTest, LintTable) {
    const std::string base = R"({"version": "1.0.0", "downloadpath": "", "preload": []})";
    const std::string probe = R"({"root": {"name": "P", "components": [{"type": "PackerProbe", "properties": %s}]}})";
    // Works on a copy of the pattern, so each call fills in a fresh one. The text given must be a
    // whole JSON object, as it replaces the placeholder unquoted.
    auto withProps = [&](const std::string& props) {
        std::string s = probe;
        s.replace(s.find("%s"), 2, props);
        return s;
    };
    struct Row {
        const char* what;
        std::map<std::string, std::string> files;  // relative to the content folder
        const char* expect;                        // text of the finding; "" = no finding
        // False marks a finding that is only a warning: it is reported, but the pack still
        // succeeds and writes its output.
        bool error = true;
    };
    const std::string res = "Assets/BundleResources/";
    // Some rows differ in one point that decides the outcome. "Prefabs/combat" split into
    // prefabs_combat.bundle is reachable when nothing else lies in Prefabs, but adding
    // Prefabs/a.txt makes it unreachable. Likewise a remote version 1.1.9 is refused because the
    // local one is 1.2.0.
    const std::vector<Row> rows = {
        {"clean content", {}, ""},
        {"references that resolve",
         {{res + "Prefabs/p.prefab", withProps(R"({"icon": "Assets/BundleResources/Images/i.png", "speed": 2})")},
          {res + "Images/i.png", ReadFile(kFixture + "/Assets/BundleResources/Images/Icon.png")}},
         ""},
        {"duplicate after case folding",
         {{res + "Config/b.txt", "b"}, {res + "Config/B.TXT", "B"}},
         "duplicate path after case folding"},
        {"unknown extension", {{res + "Config/x.foo", "?"}}, "unknown extension"},
        {"top-level file", {{res + "Loose.txt", "x"}}, "top level"},
        {"unknown component",
         {{res + "Prefabs/p.prefab", R"({"root": {"name": "P", "components": [{"type": "NoSuchThing"}]}})"}},
         "unknown component"},
        {"unknown property", {{res + "Prefabs/p.prefab", withProps(R"({"nope": 1})")}}, "unknown property"},
        {"unresolved reference",
         {{res + "Prefabs/p.prefab", withProps(R"({"icon": "Assets/BundleResources/Images/None.png"})")}},
         "unresolved reference"},
        {"reference of the wrong type",
         {{res + "Prefabs/p.prefab", withProps(R"({"icon": "Assets/BundleResources/Config/A.txt"})")}},
         "wrong reference type"},
        {"material texture of the wrong type",
         {{res + "Materials/m.mat", R"({"textures": {"_MainTex": "Assets/BundleResources/Config/A.txt"}})"}},
         "does not resolve"},
        {"unknown layer",
         {{res + "Prefabs/p.prefab", R"({"root": {"name": "P", "layer": "NoSuchLayer"}})"}},
         "unknown layer"},
        {"damaged file", {{res + "Images/bad.png", "not an image"}}, "not a PNG"},
        {"sheet without its PNG", {{res + "Images/x.png.sprites", R"({"sprites": []})"}}, "needs its PNG"},
        {"unreachable sub-bundle",
         {{res + "Prefabs/a.txt", "a"},
          {res + "Prefabs/combat/b.txt", "b"},
          {"pack.json", R"({"version": "1.0.0", "bundles": {"Prefabs/combat": "prefabs_combat.bundle"}})"}},
         "unreachable sub-bundle"},
        {"split bundle misnamed",
         {{res + "Prefabs/combat/b.txt", "b"},
          {"pack.json", R"({"version": "1.0.0", "bundles": {"Prefabs/combat": "combat.bundle"}})"}},
         "must be named \"prefabs_combat.bundle\""},
        {"reachable split",
         {{res + "Prefabs/combat/b.txt", "b"},
          {"pack.json", R"({"version": "1.0.0", "bundles": {"Prefabs/combat": "prefabs_combat.bundle"}})"}},
         ""},
        {"bad version", {{"pack.json", R"({"version": "1.0"})"}}, "major.minor.patch"},
        {"remote version not higher",
         {{"pack.json", R"({"version": "1.2.0", "remote": "r.json"})"}, {"r.json", R"({"version": "1.1.9"})"}},
         "must be above"},
        {"preload of no bundle",
         {{"pack.json", R"({"version": "1.0.0", "preload": ["nothing.bundle"]})"}},
         "preload entry"},
        {"built-in file of unknown kind", {{"Resources/UI/x.foo", "?"}}, "unknown extension"},
        {"built-in duplicate after case folding",
         {{"Resources/UI/a.txt", "a"}, {"Resources/ui/A.txt", "A"}},
         "duplicate path after case folding"},
        {"built-in template with an unknown component",
         {{"Resources/UI/v.prefab", R"({"root": {"name": "V", "components": [{"type": "NoSuchThing"}]}})"}},
         "unknown component"},
        {"scene the synchronous load cannot reach",
         {{res + "Scenes/1006.scene", R"({"roots": []})"}},
         "synchronous scene load",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptied for each row, so files of the row before cannot cause a finding. Content and
        // output are siblings because overlapping folders are refused.
        const fs::path content = Scratch("content");
        const fs::path out = Scratch("out");
        // The base files go first, so that a row bringing its own pack.json replaces this one.
        WriteFile(content / "pack.json", base);
        // Also the target of the rows with a wrong reference type: a file that exists but is
        // neither a texture nor an image.
        WriteFile(content / "Assets/BundleResources/Config/A.txt", "a");
        WriteFile(content / "ProjectSettings.json", R"({"layers": ["Default", "", "", "", "", "UI"]})");
        for (const auto& [rel, bytes] : row.files) WriteFile(content / rel, bytes);
        const zanpack::PackReport r = zanpack::Pack({content.string(), out.string(), ""});
        // A row without an expected text allows no message at all, not even a warning.
        if (std::string(row.expect).empty()) {
            EXPECT_TRUE(r.messages.empty()) << Messages(r);
            EXPECT_TRUE(fs::exists(out / "download.json.txt"));
            continue;
        }
        // Text and severity must match in the same message. Further findings are tolerated, since
        // one bad file may cause several.
        const auto found = std::find_if(r.messages.begin(), r.messages.end(), [&](const zanpack::Message& m) {
            return m.error == row.error && m.text.find(row.expect) != std::string::npos;
        });
        EXPECT_NE(found, r.messages.end()) << Messages(r);
        // For the warning row this also demands that no error was reported beside it.
        EXPECT_EQ(r.HasErrors(), row.error) << Messages(r);
        EXPECT_EQ(fs::exists(out / "download.json.txt"), !row.error)
            << "a failed pack leaves no version index, so the build packs again";
    }
}

TEST_F(PackerTest, RefusesAnOutputFolderOverlappingTheContent) {
    const fs::path content = Scratch("content");
    WriteFile(content / "pack.json", R"({"version": "1.0.0"})");
    WriteFile(content / "Assets/BundleResources/Config/A.txt", "a");
    WriteFile(content / "Resources/Keep.txt", "keep");
    // The three ways to overlap: the content folder itself, a folder inside it and a folder around
    // it.
    for (const fs::path& out : {content, content / "Assets", content.parent_path()}) {
        SCOPED_TRACE(out.string());
        const zanpack::PackReport r = zanpack::Pack({content.string(), out.string(), ""});
        EXPECT_TRUE(r.HasErrors());
        // "Resources" is the name of a folder in the content and in the output alike, so clearing
        // an overlapping output would delete this source file.
        EXPECT_TRUE(fs::exists(content / "Resources/Keep.txt")) << "nothing of the content is removed";
        EXPECT_FALSE(fs::exists(out / "AssetBundles"));
    }
    // An empty output path is refused as well and does not fall back to some default folder.
    EXPECT_TRUE(zanpack::Pack({content.string(), "", ""}).HasErrors());
}

TEST_F(PackerTest, CommandLine) {
    const std::string out = Scratch();
    // The tool's own text is discarded; the test looks at the exit status and the files written.
    const std::string quiet = " >/dev/null 2>&1";
    EXPECT_EQ(std::system((std::string(ZANPACK_BINARY) + " " + kFixture + " " + out + quiet).c_str()), 0);
    EXPECT_TRUE(fs::exists(fs::path(out) / "AssetBundles/AssetBundles"));
    EXPECT_NE(std::system((std::string(ZANPACK_BINARY) + quiet).c_str()), 0);
    const std::string broken = Scratch("broken");
    WriteFile(fs::path(broken) / "pack.json", R"({"version": "x"})");
    EXPECT_NE(std::system((std::string(ZANPACK_BINARY) + " " + broken + " " + out + quiet).c_str()), 0);
}

}  // namespace
