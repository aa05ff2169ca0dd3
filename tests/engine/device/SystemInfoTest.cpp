/*
 * Covers what SystemInfo reports about the device: a stored identifier, the language, hardware
 * figures and network reachability. A setting under "device." comes first, and without a usable
 * one the answer comes from the stored file, the environment, the machine or a fixed default. The
 * settings are read on each call, so the tests change them under a living SystemInfo. The language
 * tests also check the enum's numbering, which numeric settings rely on, and the mapping from
 * locale names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/device/SystemInfo.h"

namespace engine {
namespace {

using testing::TempFolder;

// Sets (or clears) an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied because the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was set to an empty string is put back as such, while one that did not
        // exist is removed again.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DeviceIdTest, MadeOnceStoredAndStable) {
    TempFolder tmp;
    DeviceSettings settings;
    LogCapture cap;
    std::string first;
    {
        // The block ends this object's life, so the later one can't share its memory and has to
        // read the identifier from the folder.
        SystemInfo info(settings, tmp.Path());
        first = info.DeviceUniqueIdentifier();
        EXPECT_TRUE(SystemInfo::IsDeviceIdentifier(first)) << first;
        EXPECT_EQ(info.DeviceUniqueIdentifier(), first);
    }
    const std::string file = tmp / "device_id";
    ASSERT_TRUE(Files::FileExists(file));
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    SystemInfo restarted(settings, tmp.Path());
    EXPECT_EQ(restarted.DeviceUniqueIdentifier(), first);
    // The capture began before the identifier was made, so this covers both its creation and its
    // reading.
    for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find(first), std::string::npos) << line.text;

    // Another device (folder) gets another identifier.
    TempFolder other;
    // The settings and the machine are the same, so the difference must come from the folder.
    EXPECT_NE(SystemInfo(settings, other.Path()).DeviceUniqueIdentifier(), first);
}

TEST(DeviceIdTest, IdentifiersAreRandomHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string id = SystemInfo::NewDeviceIdentifier();
        // 32 hex digits hold 128 bits, so a repeat among 64 random values is practically
        // impossible and the set must end up with 64 entries.
        ASSERT_EQ(id.size(), 32u);
        ASSERT_TRUE(SystemInfo::IsDeviceIdentifier(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
    // This text has the right length and fails on case alone; the next has the right case but just
    // 16 digits.
    EXPECT_FALSE(SystemInfo::IsDeviceIdentifier("0123456789ABCDEF0123456789abcdef"));  // upper case
    EXPECT_FALSE(SystemInfo::IsDeviceIdentifier("0123456789abcdef"));
}

TEST(DeviceIdTest, SettingOverridesAndADamagedFileIsReplaced) {
    TempFolder tmp;
    DeviceSettings settings;
    ASSERT_TRUE(Files::Write(tmp / "device_id", "not an id"));
    // The object is made before the override is set, and the damaged file must stay untouched
    // until an identifier is really needed from it.
    SystemInfo info(settings, tmp.Path());
    settings.Set("device.id", "forced-id");
    EXPECT_EQ(info.DeviceUniqueIdentifier(), "forced-id");
    EXPECT_EQ(Files::ReadText(tmp / "device_id").value(), "not an id");  // an override is not stored
    // Without the override the file is consulted, found not to hold an identifier and replaced.
    settings.Remove("device.id");
    const std::string made = info.DeviceUniqueIdentifier();
    EXPECT_TRUE(SystemInfo::IsDeviceIdentifier(made));
    // A new object gives the same answer, so the replacement was written to the file and not just
    // held in memory.
    EXPECT_EQ(SystemInfo(settings, tmp.Path()).DeviceUniqueIdentifier(), made);
}

TEST(SystemLanguageTest, FortyThreeValuesNumberedInOrder) {
    auto entries = EnumEntries<SystemLanguage>();
    ASSERT_EQ(entries.size(), 43u);
    // The values run from 0 to 42 without gaps. Inserting or moving an entry would change the
    // meaning of every number after it in a numeric setting.
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].value, static_cast<long long>(i));
    EXPECT_EQ(ToText(SystemLanguage::ChineseSimplified), "ChineseSimplified");
    EXPECT_EQ(static_cast<int>(SystemLanguage::SerboCroatian), 31);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
}

TEST(SystemLanguageTest, LocaleMapping) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    };
    // The codeset after "." and the modifier after "@" do not affect the result, "-" works like
    // "_", and case is ignored. For Chinese a script comes before the region: "zh-Hans-HK" is
    // simplified although "zh_HK" is traditional, and plain "zh" stays the general value.
    const Case cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh_MO", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"fr_FR", SystemLanguage::French},
        {"de_DE@euro", SystemLanguage::German},
        {"pt-BR", SystemLanguage::Portuguese},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko_KR", SystemLanguage::Korean},
        {"nb_NO", SystemLanguage::Norwegian},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"he_IL", SystemLanguage::Hebrew},
        {"eu_ES", SystemLanguage::Basque},
        {"vi_VN", SystemLanguage::Vietnamese},
        {"EN_gb", SystemLanguage::English},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
        {"tlh", SystemLanguage::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageFromLocale(c.locale), c.expected) << c.locale;
    }
}

TEST(SystemLanguageTest, ParsedByNameOrNumber) {
    EXPECT_EQ(ParseSystemLanguage("English"), SystemLanguage::English);
    // Names match whatever their case.
    EXPECT_EQ(ParseSystemLanguage("chinesetraditional"), SystemLanguage::ChineseTraditional);
    EXPECT_EQ(ParseSystemLanguage("40"), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(ParseSystemLanguage("0"), SystemLanguage::Afrikaans);
    // The last value is 42, so 43 is the first number out of range.
    EXPECT_EQ(ParseSystemLanguage("43"), std::nullopt);
    EXPECT_EQ(ParseSystemLanguage("-1"), std::nullopt);
    EXPECT_EQ(ParseSystemLanguage("Klingon"), std::nullopt);
    EXPECT_EQ(ParseSystemLanguage(""), std::nullopt);
}

TEST(SystemLanguageTest, SettingFirstThenTheEnvironmentInPrecedence) {
    TempFolder tmp;
    DeviceSettings settings;
    SystemInfo info(settings, tmp.Path());
    // Both variables outrank LANG, so values from the machine running the test have to be cleared
    // first.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(info.Language(), SystemLanguage::French);
    {
        ScopedEnv m("LC_MESSAGES", "de_DE.UTF-8");
        EXPECT_EQ(info.Language(), SystemLanguage::German);
        // Set while LC_MESSAGES still says German, which shows that LC_ALL wins. Both are undone
        // at the end of the block, leaving LANG alone in force.
        ScopedEnv a("LC_ALL", "zh_TW.UTF-8");
        EXPECT_EQ(info.Language(), SystemLanguage::ChineseTraditional);
    }
    settings.Set("device.language", "Japanese");
    EXPECT_EQ(info.Language(), SystemLanguage::Japanese);
    // Number 6 is the general Chinese value, not the simplified one, which is 40.
    settings.Set("device.language", "6");
    EXPECT_EQ(info.Language(), SystemLanguage::Chinese);
    LogCapture cap;
    settings.Set("device.language", "Elvish");
    // A name that can't be parsed is treated as if there were no setting, so the answer is again
    // LANG's French, with a warning that names the setting.
    EXPECT_EQ(info.Language(), SystemLanguage::French);
    EXPECT_TRUE(cap.Contains("device.language", LogLevel::Warning));
}

TEST(SystemInfoTest, SettingsComeBeforeTheMachine) {
    TempFolder tmp;
    DeviceSettings settings;
    SystemInfo info(settings, tmp.Path());
    // The machine's answers (no settings) are usable.
    EXPECT_GE(info.ProcessorCount(), 1);
    EXPECT_FALSE(info.ProcessorType().empty());
    EXPECT_FALSE(info.DeviceModel().empty());
    EXPECT_GT(info.SystemMemorySize(), 0);
    // The graphics answers are exact even without settings, as they are fixed defaults and not
    // read from the machine.
    EXPECT_EQ(info.GraphicsDeviceName(), "Headless");
    EXPECT_EQ(info.GraphicsMemorySize(), 0);

    // The nested "device" object supplies the same settings as dotted keys such as "device.model",
    // and the numbers in it need no quotes.
    settings.LoadJson(R"({"device": {"model": "Test Phone", "graphicsName": "Test GPU 640",
        "graphicsMemory": 2048, "processorType": "ARM64", "processorCount": 8, "systemMemory": 3800}})");
    EXPECT_EQ(info.DeviceModel(), "Test Phone");
    EXPECT_EQ(info.GraphicsDeviceName(), "Test GPU 640");
    EXPECT_EQ(info.GraphicsMemorySize(), 2048);
    EXPECT_EQ(info.ProcessorType(), "ARM64");
    EXPECT_EQ(info.ProcessorCount(), 8);
    EXPECT_EQ(info.SystemMemorySize(), 3800);
}

TEST(SystemInfoTest, Reachability) {
    TempFolder tmp;
    DeviceSettings settings;
    SystemInfo info(settings, tmp.Path());
    // With no setting the local network is assumed.
    EXPECT_EQ(info.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // The last row holds an unknown word, which gives the same answer as no setting. It follows
    // "local", so both rows expect the same value.
    const std::pair<const char*, NetworkReachability> cases[] = {
        {"none", NetworkReachability::NotReachable},
        {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
        {"local", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"bogus", NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    LogCapture cap;
    for (const auto& [text, expected] : cases) {
        settings.Set("device.reachability", text);
        EXPECT_EQ(info.InternetReachability(), expected) << text;
    }
}

}  // namespace
}  // namespace engine
