// The built-in resources folder, the engine's built-in assets, the resource mapping of
// asset paths to bundles, and the housekeeping calls that must not drop cached assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "BundleTestSupport.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Log.h"

namespace {

using bundletest::AssetTest;
using engine::AssetTypes;

// Fills a scratch folder with small text and image files, points the asset database at it, and
// checks which asset a path and an optional type lead to. Where caching matters, the checks
// compare pointers, so a second object with equal content would fail. The primitives test derives
// from AssetTest directly, because meshes made by the engine need no folder. The naming test at
// the end calls plain functions and needs no engine at all.
class BuiltinFolderTest : public AssetTest {
protected:
    void SetUp() override {
        // Has to run first: it resets the engine and gives dir its value. Files written or a
        // folder set before it would miss the scratch folder or be lost with the old engine.
        AssetTest::SetUp();
        auto put = [&](const std::string& rel, const std::string& bytes) {
            // An ofstream does not create missing folders and fails silently, so the parent is
            // made first. Folders that already exist are accepted.
            std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
            // Binary mode keeps the line-end bytes in the PNG signature as they are. The temporary
            // stream closes at the end of the statement, so the file is complete before anything
            // loads it.
            std::ofstream(dir + "/" + rel, std::ios::binary) << bytes;
        };
        put("Config/StringTable.txt", "{\"1\": \"Start\"}");
        // With two dots in the name, dropping only the last extension gives the lookup path
        // Config/MapInfo.json.
        put("Config/MapInfo.json.txt", "{}");
        // Shares its stem with Logo.txt, so only the requested type can tell the two apart. The
        // sides differ, so a width of 32 cannot come from the height by mistake.
        put("UI/Images/Logo.png", bundletest::MakePng(32, 8));
        put("UI/Images/Logo.txt", "logo credits");
        // The extension promises an image but the bytes do not, so the file is found and then
        // fails to load.
        put("UI/Images/Broken.png", "not a png");
        Db().SetBuiltinFolder(dir);
    }
};

TEST_F(BuiltinFolderTest, LoadsByPathWithoutExtensionAndType) {
    const engine::AssetType* text = AssetTypes::Find("TextAsset");
    const engine::AssetType* texture = AssetTypes::Find("Texture2D");
    const engine::AssetType* sprite = AssetTypes::Find("Sprite");
    struct Row {
        const char* what;
        const char* path;
        const engine::AssetType* type;
        // Null means that the load must give no asset.
        const char* expectType;
    };
    // The rows share one database, so order adds coverage: Logo is loaded as a texture first, and
    // the sprite and text rows must still get their own types from the same stem.
    const Row rows[] = {
        {"text", "Config/StringTable", text, "TextAsset"},
        {"any letter case", "config/STRINGTABLE", text, "TextAsset"},
        {"no type", "Config/StringTable", nullptr, "TextAsset"},
        {"name with a dot", "Config/MapInfo.json", text, "TextAsset"},
        {"stem with two files, texture", "UI/Images/Logo", texture, "Texture2D"},
        {"stem with two files, sprite", "UI/Images/Logo", sprite, "Sprite"},
        {"stem with two files, text", "UI/Images/Logo", text, "TextAsset"},
        {"wrong type", "Config/StringTable", texture, nullptr},
        {"missing", "Config/Nothing", nullptr, nullptr},
        {"missing folder", "Nowhere/StringTable", nullptr, nullptr},
        {"escaping the folder", "../StringTable", nullptr, nullptr},
        {"absolute", "/etc/passwd", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::Asset* a = Db().LoadBuiltin(row.path, row.type);
        if (!row.expectType) {
            EXPECT_EQ(a, nullptr);
            // The checks below dereference the asset, so rows that expect none end here.
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->TypeName(), row.expectType);
        // An asset from the folder belongs to no bundle and reports an empty bundle name.
        EXPECT_EQ(a->BundleName(), "");
    }
    auto* table = Db().LoadBuiltin<engine::TextAsset>("Config/StringTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Text(), "{\"1\": \"Start\"}");
    // The path is that of the file, with its extension, although the request had none.
    EXPECT_EQ(table->Path(), "Config/StringTable.txt");
    EXPECT_EQ(Db().LoadBuiltin<engine::TextAsset>("CONFIG/stringtable"), table) << "each file loads once";
}

// The second load must give null again without a second error. The capture therefore has to exist
// before the first load, the only one that logs.
TEST_F(BuiltinFolderTest, DamagedFileIsLoggedOnceAndGivesNone) {
    engine::LogCapture log;
    EXPECT_EQ(Db().LoadBuiltin("UI/Images/Broken", nullptr), nullptr);
    EXPECT_EQ(Db().LoadBuiltin("UI/Images/Broken", nullptr), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Broken.png", engine::LogLevel::Error));
}

// A reference may name a file with or without its extension. The last one would match a file in
// the folder once its bundle root is cut off, yet must give null, as no bundle is there to hold
// it.
TEST_F(BuiltinFolderTest, ReferencesOutsideTheBundleRootNameBuiltinFiles) {
    auto* logo =
        dynamic_cast<engine::Sprite*>(Db().ResolveReference("UI/Images/Logo.png", {}, AssetTypes::Find("Sprite")));
    ASSERT_NE(logo, nullptr);
    // MakePng writes no pixel data, so the width can only come from the image header.
    EXPECT_EQ(logo->GetTexture()->Width(), 32);
    EXPECT_EQ(Db().ResolveReference("UI/Images/Logo", {}, AssetTypes::Find("TextAsset"))->TypeName(), "TextAsset");
    EXPECT_EQ(Db().ResolveReference("Assets/BundleResources/UI/Images/Logo.png", {}, nullptr), nullptr)
        << "bundle paths are looked up in bundles only";
}

// The handle and the raw pointer check different things: the handle must still point to a live
// object, and a new load must return that same object instead of reading the file again.
TEST_F(BuiltinFolderTest, HousekeepingKeepsCachedAssets) {
    auto* table = Db().LoadBuiltin<engine::TextAsset>("Config/StringTable");
    ASSERT_NE(table, nullptr);
    engine::Handle<engine::TextAsset> h(table);
    std::shared_ptr<engine::AsyncOperation> op = engine::Application::UnloadUnusedAssets();
    engine::Application::CollectGarbage();
    // The operation is finished before any frame has run, so a caller need not wait for one.
    EXPECT_TRUE(op->IsDone());
    // One frame gives work put off to the frame loop a chance to drop the asset before the checks.
    E().Frame();
    EXPECT_TRUE(h);
    EXPECT_EQ(Db().LoadBuiltin<engine::TextAsset>("Config/StringTable"), table);
}

TEST_F(AssetTest, BuiltinPrimitivesFaceTheirNormals) {
    struct Row {
        const char* name;
        // Zero here or in indices leaves that count unchecked, as for the round shapes.
        int vertices;
        int indices;
        float height;
    };
    // The cube has 6 faces with 4 vertices of their own, which makes 24, and 6 * 2 triangles * 3 =
    // 36 indices. The plane is a grid of 10 by 10 cells: 11 * 11 = 121 vertices and 100 * 2 * 3 =
    // 600 indices.
    const Row rows[] = {
        {"Cube", 24, 36, 1.0f}, {"Quad", 4, 6, 1.0f},    {"Plane", 121, 600, 0.0f},
        {"Sphere", 0, 0, 1.0f}, {"Capsule", 0, 0, 2.0f}, {"Cylinder", 0, 0, 2.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* mesh = dynamic_cast<engine::Mesh*>(Db().FindBuiltinAsset(row.name, AssetTypes::Find("Mesh")));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Name(), row.name);
        std::string error;
        EXPECT_TRUE(mesh->Validate(error)) << error;
        if (row.vertices) {
            EXPECT_EQ(mesh->VertexCount(), row.vertices);
        }
        if (row.indices) {
            EXPECT_EQ(static_cast<int>(mesh->Triangles().size()), row.indices);
        }
        EXPECT_NEAR(mesh->GetBounds().Size().y, row.height, 1e-5);
        EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
        EXPECT_EQ(mesh->Uv().size(), mesh->Vertices().size());
        // Front faces wind so that Cross(b - a, c - a) points along the surface normal.
        const auto tris = mesh->Triangles();
        const auto& v = mesh->Vertices();
        const auto& n = mesh->Normals();
        int against = 0;
        // Written as i + 2 < size because size - 2 would wrap around for an empty list.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const auto a = size_t(tris[i]), b = size_t(tris[i + 1]), c = size_t(tris[i + 2]);
            const engine::Vector3 cross = engine::Vector3::Cross(v[b] - v[a], v[c] - v[a]);
            // The sum of the corner normals stands for the face direction. Only the sign counts,
            // so nothing is normalized, and a triangle without area gives 0 and is not counted.
            if (engine::Vector3::Dot(cross, n[a] + n[b] + n[c]) < 0.0f) ++against;
        }
        EXPECT_EQ(against, 0);
    }
    EXPECT_EQ(Db().FindBuiltinAsset("cube"), Db().FindBuiltinAsset("Cube")) << "made once";
    EXPECT_EQ(Db().FindBuiltinAsset("Cube", AssetTypes::Find("Font")), nullptr);
    EXPECT_EQ(Db().FindBuiltinAsset("Pyramid"), nullptr);
    // With an empty path, the name in the last argument selects the built-in asset.
    EXPECT_EQ(Db().ResolveReference({}, {}, AssetTypes::Find("Mesh"), "Cube"), Db().FindBuiltinAsset("Cube"));
}

// Candidates go from the first folder down to the whole path, and the first one in the listed set
// wins. With both prefabs.bundle and prefabs_combat.bundle listed, the prefab belongs to
// prefabs.bundle.
TEST(BundleNaming, MostGeneralListedBundleWins) {
    using Names = std::set<std::string, std::less<>>;
    struct Row {
        const char* path;
        Names listed;
        const char* expected;
    };
    // Names are lowered and lose only their last extension: MapInfo.json.txt becomes
    // mapinfo.json.bundle, so a listed mapinfo.bundle does not match. An empty result means that
    // no candidate is listed.
    const Row rows[] = {
        {"Prefabs/combat/CombatUIView.prefab", {"prefabs.bundle", "prefabs_combat.bundle"}, "prefabs.bundle"},
        {"Prefabs/combat/CombatUIView.prefab", {"prefabs_combat.bundle"}, "prefabs_combat.bundle"},
        {"Prefabs/combat/CombatUIView.prefab",
         {"prefabs_combat_combatuiview.bundle"},
         "prefabs_combat_combatuiview.bundle"},
        {"Config/MapInfo.json.txt", {"config.bundle"}, "config.bundle"},
        {"Config/MapInfo.json.txt", {}, ""},
        {"CONFIG/MapInfo.json.txt", {"config.bundle"}, "config.bundle"},
        {"Config/v1.2/Deep.txt", {"config_v1.2.bundle"}, "config_v1.2.bundle"},
        {"MapInfo.json.txt", {"mapinfo.json.bundle"}, "mapinfo.json.bundle"},
        {"MapInfo.json.txt", {"mapinfo.bundle"}, ""},
        {"Lua/Main.lua.txt", {"config.bundle"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(engine::BundleNameOfPath(row.path, row.listed), row.expected);
    }
    EXPECT_EQ(
        engine::BundleNameCandidates("Prefabs/combat/CombatUIView.prefab"),
        (std::vector<std::string>{"prefabs.bundle", "prefabs_combat.bundle", "prefabs_combat_combatuiview.bundle"}));
    // The root matches in any letter case, while the rest of the path keeps its own.
    EXPECT_EQ(engine::PathBelowBundleRoot("assets/BUNDLERESOURCES/Config/X.txt"), "Config/X.txt");
    EXPECT_EQ(engine::PathBelowBundleRoot("Resources/Config/X.txt"), std::nullopt);
}

}  // namespace
