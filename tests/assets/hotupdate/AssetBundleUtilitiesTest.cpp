/*
 * Checks the rules that turn platform, settings and bundle names into folders and server
 * addresses. The first tests need no device: they cover platform names, which file names and
 * server addresses are accepted, and how addresses are joined and escaped. The fixture then
 * installs a device over temporary folders to check the paths derived from its settings and the
 * choice between a downloaded and a packaged bundle. The last test removes the device and expects
 * empty paths, which callers have to treat as "no folder" or "no server".
 */
#include <gtest/gtest.h>

#include "HotUpdateTestSupport.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "engine/device/Files.h"

namespace {

using hotupdatetest::InstallDevice;
using Platform = AssetBundleUtilities::Platform;

// Editor and player of one system share a name because the name selects the content folder.
// WebGLPlayer has none of its own and uses "Windows".
TEST(AssetBundleUtilities, PlatformNames) {
    const std::pair<Platform, const char*> table[] = {
        {Platform::OSXEditor, "OSX"},         {Platform::OSXPlayer, "OSX"},
        {Platform::IPhonePlayer, "iOS"},      {Platform::Android, "Android"},
        {Platform::LinuxEditor, "Linux"},     {Platform::LinuxPlayer, "Linux"},
        {Platform::WindowsEditor, "Windows"}, {Platform::WindowsPlayer, "Windows"},
        {Platform::WebGLPlayer, "Windows"},
    };
    for (const auto& [platform, name] : table) EXPECT_EQ(AssetBundleUtilities::GetPlatformName(platform), name);
    // The server addresses expected further down end in "/Linux" because of this value.
    EXPECT_EQ(AssetBundleUtilities::GetCurrentPlatformName(), "Linux");
}

// Two dots are refused only as a whole path part, so "a..b" passes and "a/../../b" does not. A
// colon is refused after a single leading letter, as in "c:x", while "ab:c" cannot be a drive and
// passes. Empty parts, as in "a//b" or "a/", are refused too.
TEST(AssetBundleUtilities, PlainFileNames) {
    for (const char* ok : {"config.bundle", "AssetBundles", "sub/dir/a.bundle", "a..b", ".hidden", "ab:c"}) {
        EXPECT_TRUE(AssetBundleUtilities::IsPlainFileName(ok)) << ok;
    }
    for (const char* bad : {"", "../a.bundle", "a/../../b", "/etc/passwd", "./a", "a/./b", "a//b", "a/", "a\\b",
                            "..\\a", "C:/x.bundle", "c:x", "Z:"}) {
        EXPECT_FALSE(AssetBundleUtilities::IsPlainFileName(bad)) << bad;
    }
    // The length 3 keeps the zero byte inside the string; built from the bare literal it would end
    // at "a" and be accepted.
    EXPECT_FALSE(AssetBundleUtilities::IsPlainFileName(std::string("a\0b", 3)));
}

// Plain http is accepted only when the host is this machine: any 127.x.x.x address, ::1, or
// localhost in any letter case.
TEST(AssetBundleUtilities, ServerAddressesMustBeHttpsUnlessLoopback) {
    for (const char* ok : {"https://cdn.example.org", "https://cdn.example.org:8443/content/", "http://127.0.0.1:8000",
                           "http://127.1.2.3/x", "http://[::1]:9000/", "http://localhost:8080", "http://LOCALHOST"}) {
        EXPECT_TRUE(AssetBundleUtilities::IsAcceptedServerAddress(ok)) << ok;
    }
    for (const char* bad : {"http://cdn.example.org", "http://192.168.1.10:8000", "http://127.0.0.1@evil.example/",
                            "http://localhost.evil.example/", "ftp://127.0.0.1/", "file:///tmp/content",
                            "/tmp/content", "https://", "http://:8000/"}) {
        // Declared inside the loop, so a text found in it was written by this very call.
        std::string reason;
        EXPECT_FALSE(AssetBundleUtilities::IsAcceptedServerAddress(bad, &reason)) << bad;
        EXPECT_FALSE(reason.empty()) << bad;
    }
}

TEST(AssetBundleUtilities, ServerAddressesJoinWithSlashAndEscapeNames) {
    EXPECT_EQ(AssetBundleUtilities::AssetsPath("https://cdn.example.org/"), "https://cdn.example.org/Linux");
    EXPECT_EQ(AssetBundleUtilities::AssetsPath("https://cdn.example.org"), "https://cdn.example.org/Linux");
    // Escaping works on each path part: the space becomes %20 and the plus %2B, while the slash
    // between folder and file stays a separator.
    EXPECT_EQ(AssetBundleUtilities::FileAddress("https://h/Linux", "sub dir/a+b.bundle"),
              "https://h/Linux/sub%20dir/a%2Bb.bundle");
}

// Each test gets empty folders of its own, and the device is removed before they are deleted.
class AssetBundleUtilitiesPaths : public ::testing::Test {
protected:
    engine::nettest::TempFolder packaged;
    engine::nettest::TempFolder data;
    void SetUp() override { InstallDevice(packaged.Path(), data.Path(), "https://cdn.example.org/zan/"); }
    void TearDown() override { engine::DeviceServices::Install(nullptr); }
};

TEST_F(AssetBundleUtilitiesPaths, FoldersAndAddressesComeFromTheSettings) {
    EXPECT_EQ(AssetBundleUtilities::DataPath(), data.Path());
    EXPECT_EQ(AssetBundleUtilities::PatchPath(), data / "Patch");
    EXPECT_EQ(AssetBundleUtilities::DownloadPath(), data / "AssetBundles");
    EXPECT_EQ(AssetBundleUtilities::PersistentVersionInfoPath(), data / "AssetBundles/download.json.txt");
    EXPECT_EQ(AssetBundleUtilities::StreamingAssetPath(), packaged.Path());
    EXPECT_EQ(AssetBundleUtilities::StreamingBundlePath(), packaged / "AssetBundles");
    // The packaged version index lies beside the AssetBundles folder, whereas the downloaded one
    // lies inside it.
    EXPECT_EQ(AssetBundleUtilities::StreamingVersionInfoPath(), packaged / "download.json.txt");
    EXPECT_EQ(AssetBundleUtilities::ServicePath(), "https://cdn.example.org/zan/Linux");
    EXPECT_EQ(AssetBundleUtilities::ServiceVersionInfoPath(), "https://cdn.example.org/zan/Linux/download.json.txt");
    EXPECT_EQ(AssetBundleUtilities::RequestTimeout(), std::chrono::milliseconds(5000));
    // The 5000 ms came from this setting; once it is removed, the built-in default of 30000 ms
    // applies.
    engine::DeviceServices::Current()->Settings().Remove("net.contentTimeout");
    EXPECT_EQ(AssetBundleUtilities::RequestTimeout(), std::chrono::milliseconds(30000));
}

// The two copies of both.bundle differ in place only as far as the lookup is concerned: the
// download folder is tried first, and the packaged path is the answer for everything else that is
// a plain name.
TEST_F(AssetBundleUtilitiesPaths, AssetPathPrefersTheDownloadedCopy) {
    ASSERT_TRUE(engine::Files::MakeFolders(packaged / "AssetBundles"));
    ASSERT_TRUE(engine::Files::MakeFolders(data / "AssetBundles"));
    ASSERT_TRUE(engine::Files::Write(packaged / "AssetBundles/both.bundle", "packaged"));
    ASSERT_TRUE(engine::Files::Write(data / "AssetBundles/both.bundle", "downloaded"));
    ASSERT_TRUE(engine::Files::Write(packaged / "AssetBundles/packaged.bundle", "packaged"));

    EXPECT_EQ(AssetBundleUtilities::GetAssetPath("both.bundle"), data / "AssetBundles/both.bundle");
    EXPECT_EQ(AssetBundleUtilities::GetAssetPath("packaged.bundle"), packaged / "AssetBundles/packaged.bundle");
    // The packaged path whether or not the file is there.
    EXPECT_EQ(AssetBundleUtilities::GetAssetPath("missing.bundle"), packaged / "AssetBundles/missing.bundle");
    // A name that leaves the folder gives an empty path, not the packaged fallback.
    EXPECT_EQ(AssetBundleUtilities::GetAssetPath("../both.bundle"), "");
}

TEST(AssetBundleUtilitiesWithoutDevice, NoFoldersAndNoServer) {
    // Device services are process-wide, so the test clears them itself and does not rely on which
    // test ran before.
    engine::DeviceServices::Install(nullptr);
    EXPECT_EQ(AssetBundleUtilities::PatchPath(), "");
    EXPECT_EQ(AssetBundleUtilities::DownloadPath(), "");
    EXPECT_EQ(AssetBundleUtilities::ServicePath(), "");
    EXPECT_EQ(AssetBundleUtilities::GetAssetPath("a.bundle"), "");
}

}  // namespace
