#pragma once
// The product-analytics and attribution services: local stand-ins with the
// operations the game uses. Every operation that sends something writes one JSON
// line, flushed at once, to a file in the writable data folder, so a run's
// analytics can be read afterwards:
//
//   {"sdk":"analytics","op":"track","name":"StageWin","props":{...},"time":"2024-05-01T12:00:00.000"}
//
// sdk: "analytics" or "attribution"; op: clearSuperProperties, enableAutoTrack,
// setDynamicSuperPropertiesSource, setSuperProperties, login, userSet, track,
// trackFirst, sendEvent; name: the event name or the account id ("" where there is
// none); props: the properties (for track and trackFirst the merged ones: super
// properties, then the dynamic source's, then the event's, later ones winning);
// time: the service clock's local time. Date-time values are written as local
// "YYYY-MM-DDTHH:MM:SS.mmm". Reading ids writes nothing.
//
// Main thread only (the line file itself is safe from any thread).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

class DeviceSettings;
class SystemInfo;

// A point in wall-clock time, written as local date and time with milliseconds.
struct WallTime {
    std::chrono::system_clock::time_point time;
    bool operator==(const WallTime&) const = default;
};

// "YYYY-MM-DDTHH:MM:SS.mmm" in the local time zone.
std::string LocalIsoTime(std::chrono::system_clock::time_point time);

// A property value: text, whole number, number, true/false or date-time.
class PropertyValue {
public:
    using Storage = std::variant<std::string, std::int64_t, std::uint64_t, double, bool, WallTime>;

    PropertyValue() : value_(std::string()) {}
    PropertyValue(std::string_view s) : value_(std::string(s)) {}
    PropertyValue(const std::string& s) : value_(s) {}
    PropertyValue(const char* s) : value_(std::string(s ? s : "")) {}
    PropertyValue(bool b) : value_(b) {}
    PropertyValue(double d) : value_(d) {}
    PropertyValue(float f) : value_(static_cast<double>(f)) {}
    PropertyValue(WallTime t) : value_(t) {}
    // Any integer or enumeration (enumerations are kept as their number).
    template <class T>
        requires((std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) || std::is_enum_v<T>)
    PropertyValue(T v) : value_(Integer(v)) {}

    const Storage& Value() const { return value_; }
    bool operator==(const PropertyValue& other) const;

private:
    template <class T>
    static Storage Integer(T v) {
        if constexpr (std::is_enum_v<T>) {
            return Integer(static_cast<std::underlying_type_t<T>>(v));
        } else if constexpr (std::is_signed_v<T>) {
            return static_cast<std::int64_t>(v);
        } else {
            return static_cast<std::uint64_t>(v);
        }
    }
    Storage value_;
};

using Properties = std::map<std::string, PropertyValue, std::less<>>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// One JSON object per line, appended and flushed at once. Shared by the analytics
// and attribution services of one run.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string path);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Writes the line and a line feed; false (a warning the first time) when the
    // file cannot be written.
    bool WriteLine(std::string_view line);
    const std::string& Path() const { return path_; }
    int LinesWritten() const;

private:
    std::string path_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool warned_ = false;
    int lines_ = 0;
};

class Analytics {
public:
    enum AutoTrack : unsigned {
        AppStart = 1u << 0,
        AppEnd = 1u << 1,
        AppCrash = 1u << 2,
        AppInstall = 1u << 3,
        All = AppStart | AppEnd | AppCrash | AppInstall,
    };
    using DynamicSource = std::function<Properties()>;

    // `deviceIds` answers the default ids; `clock` (default: the system clock) gives
    // "now" for the lines.
    Analytics(const DeviceSettings& settings, SystemInfo& deviceIds, std::shared_ptr<JsonLinesFile> out,
              WallClock clock = {});

    void ClearSuperProperties();
    void EnableAutoTrack(unsigned kinds = All);
    // analytics.distinctId / analytics.deviceId, else the device identifier.
    std::string GetDistinctId() const;
    std::string GetDeviceId() const;
    // Called at every Track and TrackFirst; an empty function removes it.
    void SetDynamicSuperPropertiesSource(DynamicSource source);
    // Adds to (and overwrites within) the super properties.
    void SetSuperProperties(const Properties& properties);
    void Login(std::string_view accountId);
    void UserSet(const Properties& properties);
    void Track(std::string_view name);
    void Track(std::string_view name, const Properties& properties);
    // Not deduplicated here: the caller keeps its own first-time flag.
    void TrackFirst(std::string_view name);
    void TrackFirst(std::string_view name, const Properties& properties);

    void SetClock(WallClock clock);
    const Properties& SuperProperties() const { return super_; }
    const std::string& LoggedInAccount() const { return account_; }

private:
    void Write(std::string_view op, std::string_view name, const Properties& props);
    Properties Merged(const Properties* event);

    const DeviceSettings& settings_;
    SystemInfo& deviceIds_;
    std::shared_ptr<JsonLinesFile> out_;
    WallClock clock_;
    Properties super_;
    DynamicSource dynamic_;
    std::string account_;
};

class Attribution {
public:
    Attribution(std::shared_ptr<JsonLinesFile> out, WallClock clock = {});
    void SendEvent(std::string_view name, const std::map<std::string, std::string>& values);
    void SetClock(WallClock clock);

private:
    std::shared_ptr<JsonLinesFile> out_;
    WallClock clock_;
};

// The JSON line of one call (exposed for tests and tools).
std::string AnalyticsLine(std::string_view sdk, std::string_view op, std::string_view name, const Properties& props,
                          std::chrono::system_clock::time_point now);

}  // namespace engine
