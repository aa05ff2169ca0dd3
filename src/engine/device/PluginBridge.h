#pragma once
// The device plug-in bridge: the engine side of the calls the game makes to the
// platform's own plug-in (device information, channel, guest and social login,
// advertisements, event reports).
//
// LinuxPluginBridge is what this platform answers: every call returns at once
// without a plug-in (channel and device information "", not an emulator).
//
// HostedPluginBridge calls a plug-in class through a StaticMethodHost, the way the
// mobile build calls its plug-in's static methods: for every call it opens a handle
// to the class <package>.GameSdk, calls the static method with string arguments,
// and releases the handle, also when the call failed. A failure is logged and then
// thrown to the caller as PluginCallError. TestPluginHost is a recording host whose
// answers come from settings (see DeviceSettings.h), selected by bridge.kind=test.
//
// Answers that the plug-in sends later (from any thread) go through
// DeliverAnswer and reach the answer handler on the main thread, through the
// main-thread dispatcher.

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class DeviceSettings;

class PluginCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginBridge {
public:
    using AnswerHandler = std::function<void(const std::string& message)>;

    PluginBridge();
    virtual ~PluginBridge();
    PluginBridge(const PluginBridge&) = delete;
    PluginBridge& operator=(const PluginBridge&) = delete;

    virtual void Event(const std::string& code, const std::string& name, const std::string& payload) = 0;
    virtual std::string GetChannel() = 0;
    virtual std::string GetDeviceInfo() = 0;
    virtual void Guest() = 0;
    virtual void Facebook() = 0;
    virtual bool IsEmulator() = 0;
    virtual void LoadAd(const std::string& position) = 0;
    virtual void PollAd(const std::string& position) = 0;

    // Where the plug-in's answers go (the game's callback); empty to drop them.
    void SetAnswerHandler(AnswerHandler handler);
    // Safe from any thread: the handler runs on the main thread at the next drain of
    // the dispatcher. Answers arriving after the bridge is gone are dropped.
    void DeliverAnswer(std::string message);

private:
    struct AnswerState {
        std::mutex mutex;
        AnswerHandler handler;
    };
    std::shared_ptr<AnswerState> answers_;
};

class LinuxPluginBridge final : public PluginBridge {
public:
    void Event(const std::string&, const std::string&, const std::string&) override {}
    std::string GetChannel() override { return {}; }
    std::string GetDeviceInfo() override { return {}; }
    void Guest() override {}
    void Facebook() override {}
    bool IsEmulator() override { return false; }
    void LoadAd(const std::string&) override {}
    void PollAd(const std::string&) override {}
};

// The platform side: finds classes and calls their static methods.
class StaticMethodHost {
public:
    enum class ResultKind { Void, String, Bool };
    struct CallResult {
        bool ok = true;
        std::string error;  // when !ok
        std::string text;   // ResultKind::String
        bool flag = false;  // ResultKind::Bool
    };
    using ClassHandle = long;  // 0 = none

    virtual ~StaticMethodHost() = default;
    // A new handle to the class, or 0 (with `error`) when there is no such class.
    virtual ClassHandle OpenClass(const std::string& className, std::string& error) = 0;
    virtual CallResult CallStatic(ClassHandle cls, const std::string& method, ResultKind kind,
                                  const std::vector<std::string>& args) = 0;
    virtual void ReleaseClass(ClassHandle cls) = 0;
    // Where the host sends the plug-in's later answers (set by the bridge).
    virtual void SetAnswerSink(std::function<void(std::string)> sink) = 0;
};

class HostedPluginBridge final : public PluginBridge {
public:
    // The class called is `package` + ".GameSdk" ("GameSdk" without a package).
    HostedPluginBridge(std::string package, std::shared_ptr<StaticMethodHost> host);
    ~HostedPluginBridge() override;

    void Event(const std::string& code, const std::string& name, const std::string& payload) override;
    std::string GetChannel() override;
    std::string GetDeviceInfo() override;
    void Guest() override;
    void Facebook() override;
    bool IsEmulator() override;
    void LoadAd(const std::string& position) override;
    void PollAd(const std::string& position) override;

    const std::string& ClassName() const { return className_; }
    StaticMethodHost& Host() const { return *host_; }

private:
    StaticMethodHost::CallResult Call(const std::string& method, StaticMethodHost::ResultKind kind,
                                      const std::vector<std::string>& args);

    std::string className_;
    std::shared_ptr<StaticMethodHost> host_;
};

// A recording host for tests and scripted runs. Answers from settings:
//   bridge.getChannel, bridge.getDeviceInfo (text), bridge.isEmulator (bool);
//   bridge.fail.<method>: the call fails with that text;
//   bridge.reply.<method>: after the call, that message is sent back as an answer.
// Only the class <bridge.package>.GameSdk exists.
class TestPluginHost final : public StaticMethodHost {
public:
    struct Call {
        std::string className;
        std::string method;
        std::vector<std::string> args;
    };

    TestPluginHost(const DeviceSettings& settings, std::string package);

    ClassHandle OpenClass(const std::string& className, std::string& error) override;
    CallResult CallStatic(ClassHandle cls, const std::string& method, ResultKind kind,
                          const std::vector<std::string>& args) override;
    void ReleaseClass(ClassHandle cls) override;
    void SetAnswerSink(std::function<void(std::string)> sink) override;

    const std::vector<Call>& Calls() const { return calls_; }
    int OpenHandles() const { return static_cast<int>(open_.size()); }
    int HandlesOpened() const { return opened_; }

private:
    const DeviceSettings& settings_;
    std::string className_;
    std::vector<Call> calls_;
    std::vector<ClassHandle> open_;
    ClassHandle next_ = 0;
    int opened_ = 0;
    std::function<void(std::string)> sink_;
};

// The bridge the settings choose (bridge.kind): the Linux bridge, or a
// HostedPluginBridge over a TestPluginHost (reachable through Host()) for the
// package bridge.package.
std::unique_ptr<PluginBridge> MakePluginBridge(const DeviceSettings& settings);

}  // namespace engine
