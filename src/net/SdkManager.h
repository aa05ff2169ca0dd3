#pragma once
// The static bridge to the game's own platform plug-in (class GameSdk): device
// information, distribution channel, guest and social login, advertisements and event
// reports, through the installed device services' plug-in bridge. On this platform the
// bridge answers locally ("" for texts, false for the emulator question). A failure of
// the plug-in call reaches the caller as engine::PluginCallError.
//
// The plug-in's answers reach the scripts through Callback, which runs `listener` on the
// main thread: an answer arriving on another thread is handed over through the
// main-thread dispatcher first.
//
//     SdkManager::listener = [](const std::string& msg) { ... };
//     std::string apk = SdkManager::GetChannel() + ".apk";

#include <functional>
#include <string>

class SdkManager {
public:
    using Listener = std::function<void(const std::string&)>;

    // Set and read by the scripts; main thread only.
    static inline Listener listener;

    static void Event(const std::string& code, const std::string& name, const std::string& payload);
    static std::string GetChannel();
    static std::string GetDeviceInfo();
    static void Guest();
    static void Facebook();
    static bool IsEmulator();
    static void LoadAd(const std::string& position);
    static void PollAd(const std::string& position);

    // Runs the listener with the message (nothing without one). Safe from any thread:
    // off the main thread the call is posted to the main-thread dispatcher and the
    // listener runs at its next drain.
    static void Callback(const std::string& message);
};
