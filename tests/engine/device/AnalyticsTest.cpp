/*
 * Checks how analytics and attribution calls become JSON lines in one shared file, and that
 * reading ids writes nothing. The fixture fixes the clock and the time zone, so timestamps can be
 * compared as text. A test makes its calls, then reads the file back through Lines and checks op,
 * name and props by position; configuration calls take up lines too, so they shift the indexes.
 * The final test drives the file class alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include <rapidjson/document.h>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/device/Analytics.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/device/SystemInfo.h"

namespace engine {
namespace {

using testing::TempFolder;
using namespace std::chrono;

// The values are fixed because an enumeration property is written as its number: Facebook must
// come out as 1.
enum class AccountKind { Local = 0, Facebook = 1 };

// Runs the test in UTC so local times are known.
class UtcZone {
public:
    UtcZone() {
        // The text is copied before setenv runs, since the pointer from getenv may not survive a
        // change to the environment.
        if (const char* tz = std::getenv("TZ")) old_ = tz, had_ = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // LocalTimeText changes the zone itself and relies on this to undo it. tzset has to follow the
    // change, because the C library works from the zone it last read.
    ~UtcZone() {
        if (had_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string old_;
    // Tells an unset TZ from one set to empty text, so the destructor knows whether to restore the
    // variable or remove it.
    bool had_ = false;
};

// 2024-05-01T12:34:56.789Z
const system_clock::time_point kNow = system_clock::time_point(milliseconds(1714566896789LL));

// Members are built from top to bottom, so their order matters: system needs settings and tmp, and
// both loggers need file. Destruction runs in reverse, so the folder outlives the loggers and the
// zone is restored last.
class AnalyticsTest : public ::testing::Test {
protected:
    UtcZone utc;
    TempFolder tmp;
    DeviceSettings settings;
    SystemInfo system{settings, tmp.Path()};
    // Both loggers write to this one object, so their lines form a single sequence in call order.
    std::shared_ptr<JsonLinesFile> file = std::make_shared<JsonLinesFile>(tmp / "analytics.jsonl");
    Analytics analytics{settings, system, file, [] { return kNow; }};
    Attribution attribution{file, [] { return kNow; }};

    // Parses the file into one document per line. A file that does not exist reads as no lines,
    // and a bad line is reported without stopping the loop. References taken into a document stay
    // valid while the returned vector lives, so callers keep it in a local.
    std::vector<rapidjson::Document> Lines() {
        std::vector<rapidjson::Document> docs;
        std::istringstream in(Files::ReadText(file->Path()).value_or(""));
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document d;
            d.Parse(line.c_str());
            EXPECT_FALSE(d.HasParseError()) << line;
            EXPECT_TRUE(d.IsObject()) << line;
            docs.push_back(std::move(d));
        }
        return docs;
    }
    // Gives a marker for a value that is absent or not a string, so a number 42 cannot pass for
    // the text "42". The value passed in must be an object.
    static std::string Str(const rapidjson::Value& v, const char* key) {
        auto it = v.FindMember(key);
        return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "<missing>";
    }
};

TEST_F(AnalyticsTest, OneFlushedLinePerCall) {
    analytics.ClearSuperProperties();
    analytics.EnableAutoTrack();
    analytics.SetDynamicSuperPropertiesSource([] { return Properties{}; });
    analytics.SetSuperProperties({{"user_id", 42u}});
    analytics.Login("42");
    analytics.UserSet({{"final_login_time", WallTime{kNow}}, {"account", 42u}, {"account_type", AccountKind::Facebook}});
    analytics.Track("login_success", {{"accountid", 42u}});
    analytics.TrackFirst("device_active");
    attribution.SendEvent("FirstGameStart", {});
    // Reads write nothing.
    (void)analytics.GetDistinctId();
    (void)analytics.GetDeviceId();

    auto lines = Lines();  // read while the file is still open: each line is flushed
    // This has to stop the test on a mismatch: the loop below runs over lines but also indexes
    // expected, which has nine entries.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(file->LinesWritten(), 9);
    const std::pair<const char*, const char*> expected[] = {
        {"analytics", "clearSuperProperties"}, {"analytics", "enableAutoTrack"},
        {"analytics", "setDynamicSuperPropertiesSource"}, {"analytics", "setSuperProperties"},
        {"analytics", "login"}, {"analytics", "userSet"}, {"analytics", "track"}, {"analytics", "trackFirst"},
        {"attribution", "sendEvent"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Str(lines[i], "sdk"), expected[i].first) << i;
        EXPECT_EQ(Str(lines[i], "op"), expected[i].second) << i;
        // Calls that take no properties, such as clearSuperProperties, still carry an object here.
        EXPECT_TRUE(lines[i]["props"].IsObject()) << i;
        EXPECT_EQ(Str(lines[i], "time"), "2024-05-01T12:34:56.789") << i;
    }
    // The name field holds the login id for login, and the event name for track and sendEvent.
    EXPECT_EQ(Str(lines[4], "name"), "42");
    EXPECT_EQ(Str(lines[6], "name"), "login_success");
    EXPECT_EQ(Str(lines[8], "name"), "FirstGameStart");
    EXPECT_TRUE(lines[1]["props"]["appStart"].GetBool());
    EXPECT_TRUE(lines[1]["props"]["appInstall"].GetBool());

    const rapidjson::Value& user = lines[5]["props"];
    EXPECT_EQ(Str(user, "final_login_time"), "2024-05-01T12:34:56.789");
    EXPECT_EQ(user["account"].GetInt(), 42);
    EXPECT_EQ(user["account_type"].GetInt(), 1);  // enumerations as numbers
}

// Later layers win on equal keys. For the first event, a exists in the super layer alone, b is
// replaced by the dynamic layer, and c is replaced twice and ends as "event".
TEST_F(AnalyticsTest, TrackMergesSuperThenDynamicThenEvent) {
    int dynamicCalls = 0;
    analytics.SetSuperProperties({{"a", "super"}, {"b", "super"}, {"c", "super"}});
    analytics.SetSuperProperties({{"newbie", true}});  // adds, keeps the rest
    analytics.SetDynamicSuperPropertiesSource([&] {
        ++dynamicCalls;
        return Properties{{"b", "dynamic"}, {"c", "dynamic"}, {"call", dynamicCalls}};
    });
    analytics.Track("StageWin", {{"c", "event"}, {"stage", "3"}});
    analytics.Track("NoProps");
    analytics.ClearSuperProperties();
    analytics.Track("AfterClear");
    // One call per Track: registering the source does not run it, and neither does clearing the
    // super properties.
    EXPECT_EQ(dynamicCalls, 3);

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 7u);
    const rapidjson::Value& first = lines[3]["props"];
    EXPECT_EQ(Str(first, "a"), "super");
    EXPECT_EQ(Str(first, "b"), "dynamic");
    EXPECT_EQ(Str(first, "c"), "event");
    EXPECT_EQ(Str(first, "stage"), "3");
    EXPECT_TRUE(first["newbie"].GetBool());
    EXPECT_EQ(first["call"].GetInt(), 1);
    EXPECT_EQ(lines[4]["props"]["call"].GetInt(), 2);
    EXPECT_EQ(Str(lines[4]["props"], "c"), "dynamic");
    EXPECT_FALSE(lines[6]["props"].HasMember("a"));
    // Clearing drops the fixed super properties but keeps the dynamic source, which answers for
    // the third time.
    EXPECT_EQ(lines[6]["props"]["call"].GetInt(), 3);
}

// Both sends must reach the file, the second with its own props; remembering the event name would
// leave one line.
TEST_F(AnalyticsTest, FirstTimeEventsAreNotDeduplicated) {
    analytics.TrackFirst("device_active");
    analytics.TrackFirst("device_active", {{"k", 1}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Str(lines[1], "op"), "trackFirst");
    EXPECT_EQ(lines[1]["props"]["k"].GetInt(), 1);
}

// The big value is the largest unsigned 64-bit number, which neither a signed integer nor a double
// can hold exactly. The newline in the text must be escaped, or the record would split in two when
// read by line. JSON has no NaN, so it is written as null.
TEST_F(AnalyticsTest, ValueKindsAreWrittenAsJson) {
    analytics.Track("kinds", {{"i", -5},
                              {"big", std::uint64_t{18446744073709551615u}},
                              {"d", 0.25},
                              {"f", 1.5f},
                              {"yes", true},
                              {"text", "中文 \"quoted\"\n"},
                              {"nan", std::numeric_limits<double>::quiet_NaN()},
                              {"when", WallTime{kNow + milliseconds(1)}}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const rapidjson::Value& p = lines[0]["props"];
    EXPECT_EQ(p["i"].GetInt(), -5);
    EXPECT_EQ(p["big"].GetUint64(), 18446744073709551615u);
    EXPECT_DOUBLE_EQ(p["d"].GetDouble(), 0.25);
    EXPECT_DOUBLE_EQ(p["f"].GetDouble(), 1.5);
    EXPECT_TRUE(p["yes"].GetBool());
    EXPECT_EQ(Str(p, "text"), "中文 \"quoted\"\n");
    EXPECT_TRUE(p["nan"].IsNull());
    EXPECT_EQ(Str(p, "when"), "2024-05-01T12:34:56.790");
}

TEST_F(AnalyticsTest, LocalTimeText) {
    EXPECT_EQ(LocalIsoTime(system_clock::time_point(milliseconds(0))), "1970-01-01T00:00:00.000");
    // One millisecond before the epoch must round down to second -1 plus 999 ms; division that
    // truncates toward zero would give second 0 and -1 ms.
    EXPECT_EQ(LocalIsoTime(system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999");
    ::setenv("TZ", "UTC-8", 1);  // eight hours east
    ::tzset();
    // POSIX zone text counts hours west of Greenwich, so "UTC-8" is ahead of UTC: 12:34 becomes
    // 20:34.
    EXPECT_EQ(LocalIsoTime(kNow), "2024-05-01T20:34:56.789");
}

TEST_F(AnalyticsTest, IdsFromSettingsElseTheDeviceId) {
    const std::string device = system.DeviceUniqueIdentifier();
    EXPECT_EQ(analytics.GetDistinctId(), device);
    EXPECT_EQ(analytics.GetDeviceId(), device);
    // The settings change after the loggers were built and still take effect, so the ids are
    // looked up when asked for, not fixed at construction.
    settings.Set("analytics.distinctId", "distinct-1");
    settings.Set("analytics.deviceId", "dev-1");
    EXPECT_EQ(analytics.GetDistinctId(), "distinct-1");
    EXPECT_EQ(analytics.GetDeviceId(), "dev-1");
    EXPECT_FALSE(Files::FileExists(file->Path()));
}

TEST_F(AnalyticsTest, AttributionValuesAreText) {
    attribution.SendEvent("SceondGameEnd", {{"stage", "3"}, {"profit", "4500"}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Str accepts strings alone, so this also proves the digits were not turned into a JSON
    // number.
    EXPECT_EQ(Str(lines[0]["props"], "stage"), "3");
    EXPECT_EQ(Str(lines[0]["props"], "profit"), "4500");
}

TEST_F(AnalyticsTest, AFailingDynamicSourceStillTracks) {
    LogCapture cap;
    // The exception must not escape Track: its text is logged as an error and the event goes out
    // with its own properties. Registering the source is the first of the two lines.
    analytics.SetDynamicSuperPropertiesSource([]() -> Properties { throw std::runtime_error("source broke"); });
    analytics.Track("e", {{"k", 1}});
    EXPECT_TRUE(cap.Contains("source broke", LogLevel::Error));
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["props"]["k"].GetInt(), 1);
}

TEST(AnalyticsFileTest, AnUnwritableFileIsReportedOnce) {
    TempFolder tmp;
    // The parent folders do not exist and are not made, so opening fails. Both writes return
    // false, but one warning covers them, and failed lines are not counted.
    JsonLinesFile file(tmp / "missing/folder/analytics.jsonl");
    LogCapture cap;
    EXPECT_FALSE(file.WriteLine("{}"));
    EXPECT_FALSE(file.WriteLine("{}"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(file.LinesWritten(), 0);
}

}  // namespace
}  // namespace engine
