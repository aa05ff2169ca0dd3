/*
 * Checks that one DeviceServices object places preferences, protected storage, analytics and the
 * device id in the same writable folder, and that a process-wide instance can be installed and
 * removed. Values go in through a first instance, land in files, and are read back by a second one
 * on the same folder.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/core/Dispatcher.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Files.h"

namespace engine {
namespace {

using testing::TempFolder;

TEST(DeviceServicesTest, OneRunsServicesShareTheWritableFolder) {
    TempFolder tmp;
    const std::string data = tmp / "user/data";
    {
        DeviceSettings settings;
        settings.Set("paths.data", data);
        settings.Set("paths.content", tmp / "content");
        DeviceServices services(std::move(settings));
        EXPECT_TRUE(services.WritableFolderReady());
        services.Prefs().SetString("KEY_USERID", "7");
        ASSERT_TRUE(services.Prefs().Save());
        ASSERT_TRUE(services.Storage().SetString("facebook_token", "t"));
        services.ProductAnalytics().Track("e");
        services.AttributionEvents().SendEvent("FirstGameStart", {});
        (void)services.System().DeviceUniqueIdentifier();
        EXPECT_EQ(services.Bridge().GetChannel(), "");
        EXPECT_EQ(services.Paths().PackagedDataFolder(), tmp / "content");
    }
    // The block above has ended, so the first instance is gone before the folder is listed.
    // Comparing the whole list also catches leftover temporary files.
    EXPECT_EQ(Files::ListFiles(data).value(),
              (std::vector<std::string>{"analytics.jsonl", "device_id", "prefs.json", "protected.json"}));

    DeviceSettings settings;
    settings.Set("paths.data", data);
    DeviceServices restarted(std::move(settings));
    EXPECT_EQ(restarted.Prefs().GetString("KEY_USERID"), "7");
    EXPECT_EQ(restarted.Storage().GetString("facebook_token"), "t");
}

TEST(DeviceServicesTest, InstalledForTheProcess) {
    TempFolder tmp;
    EXPECT_EQ(DeviceServices::Current(), nullptr);
    DeviceSettings settings;
    settings.Set("paths.data", tmp.Path());
    auto services = std::make_unique<DeviceServices>(std::move(settings));
    // Taken before the move, which leaves the unique_ptr empty.
    DeviceServices* raw = services.get();
    DeviceServices::Install(std::move(services));
    EXPECT_EQ(DeviceServices::Current(), raw);
    // Installing null clears the process-wide pointer, which the first check of this test needs to
    // find empty.
    DeviceServices::Install(nullptr);
    EXPECT_EQ(DeviceServices::Current(), nullptr);
}

}  // namespace
}  // namespace engine
