/*
 * Answers each device question by trying a setting first, then the machine where there is
 * something to read, then a fixed fallback. Most answers are worked out afresh at each call, from
 * files under /proc and /sys or from the standard library. The device identifier is the exception:
 * it is cached in memory and stored in the writable folder, so it survives restarts. Numeric
 * answers pass through ClampToInt, which keeps them from being negative or overflowing int.
 */
#include "engine/device/SystemInfo.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

// Files read whole usually end in a newline, which would spoil comparisons. Text made only of
// whitespace comes back empty.
std::string Trim(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The value of the first "key : value" line of a /proc file whose key is one of `keys`
// (earlier keys preferred).
std::string ProcField(const char* file, std::initializer_list<std::string_view> keys) {
    std::ifstream in(file);
    if (!in) return {};
    std::string best;
    // A key's rank is its position in `keys`; starting at keys.size() means nothing has matched
    // yet, and a key not in the list ends up with that same rank.
    size_t bestRank = keys.size();
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = Trim(line.substr(0, colon));
        size_t rank = 0;
        for (std::string_view k : keys) {
            if (key == k) break;
            ++rank;
        }
        // The strict comparison keeps the first line among equals, which matters in /proc/cpuinfo,
        // where fields repeat for each processor.
        if (rank < bestRank) {
            best = Trim(line.substr(colon + 1));
            bestRank = rank;
            // Nothing can beat rank 0, so the rest of the file need not be read.
            if (rank == 0) break;
        }
    }
    return best;
}

int ClampToInt(std::int64_t v) {
    if (v < 0) return 0;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace

SystemInfo::SystemInfo(const DeviceSettings& settings, std::string writableFolder)
    : settings_(settings), folder_(std::move(writableFolder)) {}

std::string SystemInfo::NewDeviceIdentifier() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        // Four words of 32 bits give eight digits each, 32 in total.
        std::uint32_t bits = static_cast<std::uint32_t>(source());
        // Takes the highest four bits first, so 0x1a2b3c4d is written as "1a2b3c4d".
        for (int shift = 28; shift >= 0; shift -= 4) id += kHex[(bits >> shift) & 0xF];
    }
    return id;
}

// Accepts exactly the form NewDeviceIdentifier writes; uppercase digits are rejected.
bool SystemInfo::IsDeviceIdentifier(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

const std::string& SystemInfo::DeviceUniqueIdentifier() {
    if (auto forced = settings_.Find("device.id"); forced && !forced->empty()) {
        // Held apart from deviceId_ so that a forced identifier is never cached as the real one or
        // written to disk. The returned reference follows the member, so a later call with another
        // setting changes what it shows.
        overrideId_ = *forced;
        return overrideId_;
    }
    if (!deviceId_.empty()) return deviceId_;

    const std::string path = Paths::Join(folder_, kDeviceIdFileName);
    if (Files::FileExists(path)) {
        if (auto text = Files::ReadText(path)) {
            std::string stored = Trim(*text);
            // Damaged or foreign content is not returned; it falls through to the warning and is
            // replaced below.
            if (IsDeviceIdentifier(stored)) {
                deviceId_ = stored;
                return deviceId_;
            }
        }
        Log::Warning("SystemInfo: the stored device identifier in {0} is unreadable; making a new one", path);
    }
    deviceId_ = NewDeviceIdentifier();
    std::string error;
    Files::WriteOptions options;
    // Only the owner may read or write the file; a folder created here is likewise limited to its
    // owner by 0700.
    options.mode = 0600;
    options.exactMode = true;
    bool stored = (Files::FolderExists(folder_) || Files::MakeFolders(folder_, &error, 0700)) &&
                  Files::Write(path, deviceId_ + "\n", options, &error);
    if (!stored) Log::Warning("SystemInfo: the device identifier is kept for this run only: {0}", error);
    // The identifier is returned even when storing failed, and deviceId_ keeps it the same for the
    // rest of the run.
    return deviceId_;
}

SystemLanguage SystemInfo::Language() const {
    if (auto set = settings_.Find("device.language")) {
        if (auto lang = ParseSystemLanguage(*set)) return *lang;
        Log::Warning("Setting device.language names no language; using the locale");
    }
    return LanguageFromLocale(EnvironmentLocale());
}

std::string SystemInfo::DeviceModel() const {
    if (auto set = settings_.Find("device.model")) return *set;
    if (auto product = Files::ReadText("/sys/class/dmi/id/product_name")) {
        std::string name = Trim(*product);
        if (!name.empty()) return name;
    }
    return "Linux PC";
}

std::string SystemInfo::GraphicsDeviceName() const { return settings_.Get("device.graphicsName", "Headless"); }

int SystemInfo::GraphicsMemorySize() const { return ClampToInt(settings_.GetInt("device.graphicsMemory", 0)); }

std::string SystemInfo::ProcessorType() const {
    if (auto set = settings_.Find("device.processorType")) return *set;
    // The field name differs between processor architectures, so the keys are listed from most to
    // least preferred.
    std::string name = ProcField("/proc/cpuinfo", {"model name", "Hardware", "Processor", "cpu model", "uarch", "isa"});
    return name.empty() ? std::string("Unknown") : name;
}

int SystemInfo::ProcessorCount() const {
    if (settings_.Has("device.processorCount")) {
        int n = ClampToInt(settings_.GetInt("device.processorCount", 0));
        // Zero or a negative setting is passed over and the machine is asked instead.
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; callers then get at least one
    // processor.
    return n == 0 ? 1 : ClampToInt(n);
}

int SystemInfo::SystemMemorySize() const {
    // Unlike the processor count, a setting of 0 is accepted here as the answer.
    if (settings_.Has("device.systemMemory")) return ClampToInt(settings_.GetInt("device.systemMemory", 0));
    std::string total = ProcField("/proc/meminfo", {"MemTotal"});  // "16318128 kB"
    std::int64_t kb = 0;
    for (char c : total) {
        // Stops at the space before the unit, so "16318128 kB" reads as 16318128, and dividing by
        // 1024 gives 15935 MB.
        if (c < '0' || c > '9') break;
        kb = kb * 10 + (c - '0');
        // Bounds the number before the next multiplication by 10 could overflow 64 bits;
        // ClampToInt then cuts the result to the largest int.
        if (kb > (std::int64_t{1} << 50)) break;
    }
    return ClampToInt(kb / 1024);
}

NetworkReachability SystemInfo::InternetReachability() const {
    std::string value = settings_.Get("device.reachability", "local");
    if (value == "none") return NetworkReachability::NotReachable;
    if (value == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (value != "local") Log::Warning("Setting device.reachability is not none, carrier or local; using local");
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace engine
