// The quality level at the end of start-up: the preset "Low", the resolution caps by
// level, what is logged, and the device-based choice.

#include <memory>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "config/DataManager.h"
#include "config/ITextAssetSource.h"
#include "engine/render/Quality.h"
#include "engine/render/Screen.h"
#include "presentation/boot/QualitySettingsUtility.h"

namespace {

using ZanGame::EQualityLevel;
using ZanGame::GraphicsDeviceInfo;
using ZanGame::QualitySettingsUtility;

// Exercises how QualitySettingsUtility turns a quality level into a screen resolution and how it
// picks a level for a device. ApplyResolution is tried directly first, then through
// SetQulityLevel, which looks up a preset by name before it caps anything. ChooseQualityLevel
// walks the records in graphicsDeviceInfos and falls back on core count and memory sizes when none
// matches. Presets, screen size and the utility instance are reached through static calls, so a
// test sets the ones it depends on before acting, and gets a new instance from Fresh because the
// utility remembers the first width it read.
class QualitySettingsTest : public boottest::BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        // Low sits at index 0 here and High is selected; tests that depend on the position of Low,
        // or on its absence, install their own list.
        SetPresets({"Low", "Medium", "High"}, 2);
    }
    static void SetPresets(const std::vector<std::string>& names, int selected) {
        std::vector<engine::QualityPreset> presets;
        for (const auto& n : names) {
            engine::QualityPreset p;
            p.name = n;
            presets.push_back(p);
        }
        engine::Quality::SetPresets(presets, selected);
    }
    // Drops the remembered width and current level by destroying the singleton. A reference from
    // an earlier call dangles after the next one, so the loops below take a new one in each pass.
    static QualitySettingsUtility& Fresh() {
        QualitySettingsUtility::DestroyInstance();
        return *QualitySettingsUtility::Instance();
    }
};

TEST_F(QualitySettingsTest, LowCapsTheResolutionTo80PercentOfTheFirstWidthAndAtMost1080) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // The width becomes the smaller of 80 % and 1080, and the height follows in proportion,
    // rounded down. 1440x3200 gives 1152, capped to 1080, and 3200 * 1080 / 1440 = 2400. 2340x1080
    // gives 1872, capped to 1080, and a height of 498.46, hence 498. 1170x2532 stays under the cap
    // at 936, and 2025.6 becomes 2025.
    const Case cases[] = {
        {1080, 2340, 864, 1872}, {1080, 1920, 864, 1536}, {1440, 3200, 1080, 2400},
        {2340, 1080, 1080, 498}, {1170, 2532, 936, 2025},
    };
    for (const Case& c : cases) {
        engine::Screen::SetResolution(c.w, c.h, true);
        QualitySettingsUtility& q = Fresh();
        engine::LogCapture log;
        q.ApplyResolution(EQualityLevel::Low);
        EXPECT_EQ(engine::Screen::Width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(engine::Screen::Height(), c.expectH) << c.w << "x" << c.h;
        EXPECT_TRUE(engine::Screen::FullScreen());
        EXPECT_EQ(q.originalWidth, c.w);
        EXPECT_EQ(q.currentQualityLevel, EQualityLevel::Low);
        const std::string first = "SetResolution width1:" + std::to_string(c.w) + ",height1:" + std::to_string(c.h);
        // Ends in "height" so that the two checks below can append their own digit: the first case
        // yields "width2:864,height2:1872" and then "width3:864,height3:1872".
        const std::string target = std::to_string(c.expectW) + ",height";
        EXPECT_TRUE(log.Contains(first)) << first;
        EXPECT_TRUE(log.Contains("SetResolution width2:" + target + "2:" + std::to_string(c.expectH)));
        EXPECT_TRUE(log.Contains("SetResolution width3:" + target + "3:" + std::to_string(c.expectH)));
    }
}

TEST_F(QualitySettingsTest, HighUltraAndNoneCapsByLevel) {
    struct Case {
        EQualityLevel level;
        int w, h, expectW, expectH;
    };
    // High and Ultra have the 1080 cap without the 80 % step: 1440 becomes 1080, while 720 stays
    // 720 where Low would shrink it to 576. None leaves even 1440 alone.
    const Case cases[] = {
        {EQualityLevel::High, 1440, 3200, 1080, 2400},
        {EQualityLevel::Ultra, 1440, 3200, 1080, 2400},
        {EQualityLevel::High, 720, 1280, 720, 1280},
        {EQualityLevel::None, 1440, 3200, 1440, 3200},
    };
    for (const Case& c : cases) {
        engine::Screen::SetResolution(c.w, c.h, false);
        QualitySettingsUtility& q = Fresh();
        engine::LogCapture log;
        q.ApplyResolution(c.level);
        EXPECT_EQ(engine::Screen::Width(), c.expectW);
        EXPECT_EQ(engine::Screen::Height(), c.expectH);
        EXPECT_EQ(q.currentQualityLevel, c.level);
        EXPECT_FALSE(log.Contains("width2:")) << "only Low logs its target";
        // Compares two truth values, so a missing line fails for the 1440 screens that are capped,
        // and a stray line fails for the two cases that keep their size.
        EXPECT_EQ(log.Contains("width3:"), c.expectW != c.w) << "set only when it changes";
    }
}

TEST_F(QualitySettingsTest, LowKeepsTheWidthFirstReadForLaterCalls) {
    engine::Screen::SetResolution(1080, 1920, true);
    QualitySettingsUtility& q = Fresh();
    q.ApplyResolution(EQualityLevel::Low);
    EXPECT_EQ(engine::Screen::Width(), 864);
    // A second application: 80 % of the first width again, not of the capped one.
    engine::LogCapture log;
    q.ApplyResolution(EQualityLevel::Low);
    EXPECT_EQ(engine::Screen::Width(), 864);
    EXPECT_EQ(engine::Screen::Height(), 1536);
    // width1 is the current screen size, already capped, while the target still comes from
    // originalWidth: 80 % of 1080 is 864. Working from the current width would shrink the screen
    // to 691 on this second call.
    EXPECT_TRUE(log.Contains("SetResolution width1:864,height1:1536"));
    EXPECT_TRUE(log.Contains("SetResolution width2:864,height2:1536"));
    EXPECT_FALSE(log.Contains("width3:")) << "the screen has the target size already";
}

TEST_F(QualitySettingsTest, SetQulityLevelSelectsThePresetNamedLowAndLogsItsIndex) {
    // Low moves to index 1 and another preset is selected, so the test fails if the code takes a
    // fixed position or leaves the selection as it was.
    SetPresets({"Fast", "Low", "High"}, 2);
    engine::Screen::SetResolution(1080, 2340, true);
    QualitySettingsUtility& q = Fresh();
    engine::LogCapture log;
    q.SetQulityLevel();
    EXPECT_EQ(engine::Quality::Level(), 1);
    EXPECT_EQ(engine::Quality::Current().name, "Low");
    EXPECT_TRUE(log.Contains("品质1"));
    EXPECT_EQ(q.currentQualityLevel, EQualityLevel::Low);
    EXPECT_EQ(engine::Screen::Width(), 864);
}

TEST_F(QualitySettingsTest, WithoutAPresetNamedLowNothingIsSelectedOrCapped) {
    SetPresets({"Fast", "Fancy"}, 1);
    engine::Screen::SetResolution(1080, 2340, true);
    // Read after the presets are installed, so their setup cannot disturb the comparison. An
    // unchanged Level alone would not reveal that index 1 had been selected again.
    const int selections = engine::Quality::Selections();
    QualitySettingsUtility& q = Fresh();
    engine::LogCapture log;
    q.SetQulityLevel();
    EXPECT_EQ(engine::Quality::Selections(), selections);
    EXPECT_EQ(engine::Quality::Level(), 1);
    EXPECT_EQ(engine::Screen::Width(), 1080);
    EXPECT_EQ(q.currentQualityLevel, EQualityLevel::None);
    EXPECT_FALSE(log.Contains("品质"));
    EXPECT_FALSE(log.Contains("SetResolution"));
}

TEST_F(QualitySettingsTest, TheDeviceTableAndTheHardwareSuggestALevel) {
    QualitySettingsUtility& q = Fresh();
    auto record = [](std::vector<std::string> gpus, std::vector<std::string> cpus, EQualityLevel level) {
        auto r = std::make_shared<GraphicsDeviceInfo>();
        r->deviceName = std::move(gpus);
        r->deviceCpuName = std::move(cpus);
        r->qualityLevel = level;
        return r;
    };
    // The order of these records matters. For GPU-A the walk sets High, then Ultra, and stops at
    // the third record because that one has a processor list and a level is already set; the Low
    // of the fourth is not reached.
    q.graphicsDeviceInfos = {record({"GPU-A"}, {}, EQualityLevel::High),
                             record({"GPU-A", "GPU-C"}, {}, EQualityLevel::Ultra),
                             record({"GPU-B"}, {"CPU-B"}, EQualityLevel::Low),
                             record({"GPU-A", "GPU-D"}, {}, EQualityLevel::Low)};
    struct Case {
        const char* gpu;
        const char* cpu;
        int cores, gpuMb, ramMb;
        EQualityLevel expect;
    };
    // In the hardware rows a single core gives Low whatever the memory. With four cores, 6000 of
    // either memory gives Ultra, and 2000 graphics or 4000 main memory gives High; 1999 with 3999
    // misses both lower bounds. The GPU-D row has memory enough for Ultra, so its Low can come
    // only from the table.
    const Case cases[] = {
        // A later record without a processor list replaces an earlier match; the record
        // with a processor list then ends the walk because a level is set.
        {"GPU-A", "x", 8, 0, 0, EQualityLevel::Ultra},
        {"GPU-C", "x", 8, 0, 0, EQualityLevel::Ultra},
        {"GPU-B", "x", 8, 0, 0, EQualityLevel::Low},
        {"x", "CPU-B", 8, 0, 0, EQualityLevel::Low},
        // Nothing set when the processor-list record is passed: the walk goes on.
        {"GPU-D", "x", 8, 8000, 8000, EQualityLevel::Low},
        // No match: the hardware rule.
        {"x", "x", 1, 8000, 8000, EQualityLevel::Low},
        {"x", "x", 4, 6000, 0, EQualityLevel::Ultra},
        {"x", "x", 4, 0, 6000, EQualityLevel::Ultra},
        {"x", "x", 4, 2000, 0, EQualityLevel::High},
        {"x", "x", 4, 0, 4000, EQualityLevel::High},
        {"x", "x", 4, 1999, 3999, EQualityLevel::Low},
    };
    for (const Case& c : cases) {
        QualitySettingsUtility::DeviceFacts device{c.gpu, c.cpu, c.cores, c.gpuMb, c.ramMb};
        EXPECT_EQ(q.ChooseQualityLevel(device), c.expect) << c.gpu << " " << c.cpu << " " << c.cores;
    }
}

TEST_F(QualitySettingsTest, TakesTheDeviceTableInTableOrderAndUnInitEmptiesIt) {
    auto texts = std::make_shared<ZanGame::MemoryTextAssetSource>();
    texts->Set("Config/GraphicsDeviceInfo.json.txt",
               R"([{"id": 7, "deviceName": ["B"], "qualityLevel": 2}, {"id": 3, "deviceName": ["A"], "qualityLevel": 3}])");
    ZanGame::TextAssets::SetSource(texts);
    // The table must be loaded before Fresh, since the new instance already holds the records when
    // it is returned.
    ASSERT_TRUE((ZanGame::DataManager::Instance()->LoadJsonData<GraphicsDeviceInfo, std::vector<GraphicsDeviceInfo>>(
        "Config/GraphicsDeviceInfo.json.txt")));
    QualitySettingsUtility& q = Fresh();
    ASSERT_EQ(q.graphicsDeviceInfos.size(), 2u);
    // Ids 7 and 3 keep the order of the JSON array; sorting by id would swap them, and the order
    // decides which match wins in ChooseQualityLevel.
    EXPECT_EQ(q.graphicsDeviceInfos[0]->id, 7);
    EXPECT_EQ(q.graphicsDeviceInfos[1]->id, 3);
    // Without memory the hardware rule would answer Low, so Ultra shows that the loaded record for
    // "A" was used.
    EXPECT_EQ(q.ChooseQualityLevel({"A", "", 4, 0, 0}), EQualityLevel::Ultra);
    q.UnInit();
    EXPECT_TRUE(q.graphicsDeviceInfos.empty());
    // Takes the in-memory source out again so that later tests in the process do not read this
    // table.
    ZanGame::TextAssets::SetSource(nullptr);
}

}  // namespace
