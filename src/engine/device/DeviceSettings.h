#pragma once
// The device layer's settings: a string -> string store that the runner fills from
// a settings file and from command-line "--set key=value" pairs, and that tests set
// directly. Every answer the device services take "from settings" is read here, at
// the time it is asked for, so a test may change a setting between two calls.
//
// Values are never written to the log (some are secrets: tokens, the device id);
// messages about a bad setting name the key only.
//
// Keys (all optional):
//
//   Folders (AppPaths)
//     paths.content           packaged read-only data folder          [content]
//     paths.data              writable data folder                    [$XDG_DATA_HOME/<dataName>,
//                                                                      else ~/.local/share/<dataName>]
//     paths.dataName          name of the per-user data folder: one plain folder name
//                             (the runner sets its own)               [app]
//     paths.appdata           application data folder                 [the packaged folder]
//     paths.resources         built-in resources folder               [<packaged>/Resources]
//
//   Device (SystemInfo)
//     device.id               device identifier, used instead of the stored one
//     device.language         system language: a name ("English", case ignored) or its
//                             number (0-42); else taken from LC_ALL / LC_MESSAGES / LANG
//     device.model            device model                            [DMI product name, else "Linux PC"]
//     device.graphicsName     graphics device name                    ["Headless"]
//     device.graphicsMemory   graphics memory in MB                   [0]
//     device.processorType    processor name                          [/proc/cpuinfo, else "Unknown"]
//     device.processorCount   processor count                         [hardware threads, at least 1]
//     device.systemMemory     system memory in MB                     [/proc/meminfo, else 0]
//     device.reachability     "none", "carrier" or "local"            [local]
//
//   Social login (SocialLogin)
//     social.initialized      initialised from the start              [false]
//     social.initFails        Init completes but leaves it uninitialised [false]
//     social.loggedIn         a user is logged in from the start      [false]
//     social.userId           the user id of a login                  [test-user]
//     social.token            the access token of a login             [test-token]
//     social.login            outcome of a login that no test scripted:
//                             "success", "cancel" or "error:<text>"   [success]
//
//   Analytics (Analytics, Attribution)
//     analytics.distinctId    the distinct id answered                [the device id]
//     analytics.deviceId      the device id answered                  [the device id]
//     analytics.file          the JSON-lines file, inside paths.data  [analytics.jsonl]
//
//   Game-server connection and runner (net/connection, main)
//     net.receiveQueueFrames  received frames waiting for the game at most; when the
//                             queue is full the connection stops reading   [256]
//     net.receiveQueueBytes   bytes of those frames at most                [4194304]
//     run.networkWait         virtual clock: seconds of wall time a frame waits at most
//                             for pending web requests and awaited server replies;
//                             0 = no waiting                               [1]
//
//   Plug-in bridge (MakePluginBridge)
//     bridge.kind             "linux" (answers locally) or "test" (calls a recording
//                             plug-in host the way the mobile bridge calls its plug-in) [linux]
//     bridge.package          the plug-in's package; the class is <package>.GameSdk, or
//                             GameSdk without one (the runner sets its own) [none]
//     bridge.<method>         the test host's answer of a method returning a value
//                             (getChannel, getDeviceInfo: text; isEmulator: bool)
//     bridge.fail.<method>    when set, the test host's method fails with this text
//     bridge.reply.<method>   when set, the test host answers the call later with
//                             this message through the bridge's answer handler

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DeviceSettings {
public:
    void Set(std::string_view key, std::string_view value);
    // "key=value" (the runner's --set); false when there is no "=" or the key is empty.
    bool SetAssignment(std::string_view assignment);
    bool Remove(std::string_view key);
    void Clear() { values_.clear(); }

    bool Has(std::string_view key) const;
    std::optional<std::string> Find(std::string_view key) const;
    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    // The fallback when the key is missing or its value is not a whole number in range
    // (a warning names the key).
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    double GetDouble(std::string_view key, double fallback = 0.0) const;
    // true/false, 1/0, yes/no, on/off (case ignored); else the fallback.
    bool GetBool(std::string_view key, bool fallback = false) const;

    // Reads a JSON object of settings. Nested objects give dotted keys
    // ({"device": {"model": "X"}} sets "device.model"); strings are taken as they
    // are, numbers and booleans as their text; nulls are skipped; arrays are refused
    // with a warning. Later values replace earlier ones. False (and `error`) when the
    // text does not parse or is not an object; nothing is set then.
    bool LoadJson(std::string_view json, std::string* error = nullptr);
    bool LoadFile(const std::string& path, std::string* error = nullptr);

    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
