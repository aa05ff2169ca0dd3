/*
 * Turns analytics and attribution calls into JSON lines and appends them to a file that both
 * services can share. Analytics operations go through Write, which stamps the clock's time,
 * formats with AnalyticsLine and passes the text to WriteLine; the track calls first build their
 * properties in Merged. A failed write is not reported to the caller, and without an output object
 * the state still changes but no line is made. The file's handle and counters are guarded by a
 * mutex, the services' own state is not.
 */
#include "engine/device/Analytics.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/SystemInfo.h"

namespace engine {

namespace {

using LineWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Passing the length lets the view lack a terminating zero and keeps any zero bytes inside the
// text.
void WriteString(LineWriter& w, std::string_view s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

void WriteValue(LineWriter& w, const PropertyValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                WriteString(w, v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                w.Int64(v);
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                // Kept apart from the signed case so that values above 2^63 - 1 do not turn
                // negative.
                w.Uint64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no NaN or infinity; such a value is written as null.
                if (!std::isfinite(v)) {
                    // By default the RapidJSON writer refuses non-finite doubles, which would
                    // leave the key already written without a value.
                    w.Null();
                } else {
                    w.Double(v);
                }
            } else if constexpr (std::is_same_v<T, bool>) {
                w.Bool(v);
            } else {
                // Only WallTime is left here. An alternative added to Storage needs its own branch
                // above, or it falls through to this one.
                WriteString(w, LocalIsoTime(v.time));
            }
        },
        value.Value());
}

// An empty clock must be tested for, because calling an empty std::function throws.
std::chrono::system_clock::time_point Now(const WallClock& clock) {
    return clock ? clock() : std::chrono::system_clock::now();
}

}  // namespace

std::string LocalIsoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto ms = floor<milliseconds>(time.time_since_epoch()).count();
    // Rounds down for times before 1970 too, so the milliseconds stay within 0 to 999. For ms = -1
    // this gives second -1 and 999 ms, where plain division would give second 0 and -1 ms.
    long long seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int millis = static_cast<int>(ms - seconds * 1000);
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Fills the caller's own struct, unlike localtime with its shared buffer. The text has no zone
    // offset, so two instants can read the same in the hour repeated when clocks go back.
    localtime_r(&t, &local);
    char buf[40];
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 arrives as 124 and 4.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return buf;
}

// The stored type counts as well as the value: a signed 1, an unsigned 1 and a double 1.0 are all
// different.
bool PropertyValue::operator==(const PropertyValue& other) const { return value_ == other.value_; }

// The writer adds no line breaks and escapes those inside strings, so the result always fits on
// one line. Properties come out in key order because the map is sorted.
std::string AnalyticsLine(std::string_view sdk, std::string_view op, std::string_view name, const Properties& props,
                          std::chrono::system_clock::time_point now) {
    rapidjson::StringBuffer buffer;
    LineWriter w(buffer);
    w.StartObject();
    w.Key("sdk");
    WriteString(w, sdk);
    w.Key("op");
    WriteString(w, op);
    w.Key("name");
    WriteString(w, name);
    w.Key("props");
    w.StartObject();
    for (const auto& [key, value] : props) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        WriteValue(w, value);
    }
    w.EndObject();
    w.Key("time");
    WriteString(w, LocalIsoTime(now));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- JsonLinesFile ----------------------------------------------------------------

JsonLinesFile::JsonLinesFile(std::string path) : path_(std::move(path)) {}

// Takes no lock, since no other thread may still be using the object when it is destroyed.
JsonLinesFile::~JsonLinesFile() {
    if (file_) std::fclose(file_);
}

bool JsonLinesFile::WriteLine(std::string_view line) {
    std::lock_guard lock(mutex_);
    // Opening waits for the first line, so a run that sends nothing creates no file. After a
    // failure the handle stays null and the next call tries again.
    if (!file_) {
        // "a" keeps the lines of earlier runs; "e" closes the handle on exec, so child programs do
        // not inherit it.
        file_ = std::fopen(path_.c_str(), "ae");
        if (!file_) {
            if (!warned_) Log::Warning("Analytics: cannot open {0}; events are not written", path_);
            // Open and write failures share this flag and it is never reset, so one object warns
            // at most once.
            warned_ = true;
            return false;
        }
    }
    // The flush is part of the success test because a full disk may only show up when buffered
    // text is handed to the system.
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF &&
              std::fflush(file_) == 0;
    if (!ok) {
        if (!warned_) Log::Warning("Analytics: cannot write {0}", path_);
        warned_ = true;
        std::fclose(file_);
        // Clearing the handle makes the next call reopen the file and keeps the destructor from
        // closing it twice.
        file_ = nullptr;
        return false;
    }
    ++lines_;
    return true;
}

// Counts the lines this object wrote successfully, not those already in the file.
int JsonLinesFile::LinesWritten() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// ---- Analytics ----------------------------------------------------------------------

Analytics::Analytics(const DeviceSettings& settings, SystemInfo& deviceIds, std::shared_ptr<JsonLinesFile> out,
                     WallClock clock)
    : settings_(settings), deviceIds_(deviceIds), out_(std::move(out)), clock_(std::move(clock)) {}

void Analytics::SetClock(WallClock clock) { clock_ = std::move(clock); }

void Analytics::Write(std::string_view op, std::string_view name, const Properties& props) {
    if (out_) out_->WriteLine(AnalyticsLine("analytics", op, name, props, Now(clock_)));
}

// The dynamic source and the logged-in account stay in place.
void Analytics::ClearSuperProperties() {
    super_.clear();
    Write("clearSuperProperties", "", {});
}

// The choice is only written out, not stored. AppStart | AppCrash is 1 + 4 = 5, which gives true
// for those two and false for the others.
void Analytics::EnableAutoTrack(unsigned kinds) {
    Properties props;
    props["appStart"] = (kinds & AppStart) != 0;
    props["appEnd"] = (kinds & AppEnd) != 0;
    props["appCrash"] = (kinds & AppCrash) != 0;
    props["appInstall"] = (kinds & AppInstall) != 0;
    Write("enableAutoTrack", "", props);
}

// An empty setting counts as missing. Login does not affect this id.
std::string Analytics::GetDistinctId() const {
    if (auto set = settings_.Find("analytics.distinctId"); set && !set->empty()) return *set;
    return deviceIds_.DeviceUniqueIdentifier();
}

std::string Analytics::GetDeviceId() const {
    if (auto set = settings_.Find("analytics.deviceId"); set && !set->empty()) return *set;
    return deviceIds_.DeviceUniqueIdentifier();
}

void Analytics::SetDynamicSuperPropertiesSource(DynamicSource source) {
    // Must be read before the move, which leaves source in an unspecified state.
    const bool set = static_cast<bool>(source);
    dynamic_ = std::move(source);
    Write("setDynamicSuperPropertiesSource", "", Properties{{"set", set}});
}

// Keys not named here keep their values, and the line shows only the properties passed in, not the
// whole set.
void Analytics::SetSuperProperties(const Properties& properties) {
    for (const auto& [k, v] : properties) super_.insert_or_assign(k, v);
    Write("setSuperProperties", "", properties);
}

void Analytics::Login(std::string_view accountId) {
    account_ = std::string(accountId);
    Write("login", accountId, {});
}

// Neither stored nor merged with the super properties.
void Analytics::UserSet(const Properties& properties) { Write("userSet", "", properties); }

// Works on a copy, so super_ is untouched. With super {a: 1, b: 1}, dynamic {a: 2} and event {a:
// 3}, the result is {a: 3, b: 1}.
Properties Analytics::Merged(const Properties* event) {
    Properties merged = super_;
    if (dynamic_) {
        try {
            // The source runs before the first insert, so if it throws, merged still holds just
            // the super properties and the event is sent without the dynamic ones.
            for (auto& [k, v] : dynamic_()) merged.insert_or_assign(k, v);
        } catch (const std::exception& e) {
            Log::Error("Analytics: the dynamic super-property source failed: {0}", e.what());
        } catch (...) {
            Log::Error("Analytics: the dynamic super-property source failed");
        }
    }
    if (event) {
        for (const auto& [k, v] : *event) merged.insert_or_assign(k, v);
    }
    return merged;
}

void Analytics::Track(std::string_view name) { Write("track", name, Merged(nullptr)); }
void Analytics::Track(std::string_view name, const Properties& properties) { Write("track", name, Merged(&properties)); }
void Analytics::TrackFirst(std::string_view name) { Write("trackFirst", name, Merged(nullptr)); }
void Analytics::TrackFirst(std::string_view name, const Properties& properties) {
    Write("trackFirst", name, Merged(&properties));
}

// ---- Attribution --------------------------------------------------------------------

Attribution::Attribution(std::shared_ptr<JsonLinesFile> out, WallClock clock)
    : out_(std::move(out)), clock_(std::move(clock)) {}

void Attribution::SetClock(WallClock clock) { clock_ = std::move(clock); }

void Attribution::SendEvent(std::string_view name, const std::map<std::string, std::string>& values) {
    Properties props;
    // Values remain text, so "12" is written as a quoted string. No super properties are added.
    for (const auto& [k, v] : values) props.emplace(k, PropertyValue(v));
    if (out_) out_->WriteLine(AnalyticsLine("attribution", "sendEvent", name, props, Now(clock_)));
}

}  // namespace engine
