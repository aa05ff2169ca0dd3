/*
 * Carries calls from the game to a plug-in class and brings the plug-in's later answers back. An
 * outgoing call runs synchronously: HostedPluginBridge opens a class handle on its host, calls one
 * static method, releases the handle, and turns a failure into an exception. An answer takes the
 * other way: the host's sink calls DeliverAnswer, which posts a job to the dispatcher, and that
 * job looks up the handler when it runs. The handler sits in a shared, mutex-guarded state that
 * queued jobs refer to weakly, so they never touch the bridge object itself.
 */
#include "engine/device/PluginBridge.h"

#include <algorithm>
#include <exception>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"

namespace engine {

// ---- PluginBridge -------------------------------------------------------------------

PluginBridge::PluginBridge() : answers_(std::make_shared<AnswerState>()) {}

PluginBridge::~PluginBridge() {
    // Answers still queued find no handler.
    std::lock_guard lock(answers_->mutex);
    // Expiry of the weak pointers alone is not enough: a job that has just locked its pointer
    // keeps the state alive past the bridge, and must then find an empty handler.
    answers_->handler = nullptr;
}

void PluginBridge::SetAnswerHandler(AnswerHandler handler) {
    std::lock_guard lock(answers_->mutex);
    // Also affects answers already queued, because a job reads the handler when it runs and not
    // when it was posted.
    answers_->handler = std::move(handler);
}

void PluginBridge::DeliverAnswer(std::string message) {
    // The job captures this and not the bridge, which may be destroyed before the dispatcher gets
    // to it.
    std::weak_ptr<AnswerState> weak = answers_;
    Dispatcher::Post([weak, message = std::move(message)]() {
        auto state = weak.lock();
        if (!state) return;
        // Copied out so that the handler runs with the mutex released; a handler that calls
        // SetAnswerHandler would otherwise lock the same non-recursive mutex twice.
        AnswerHandler handler;
        {
            std::lock_guard lock(state->mutex);
            handler = state->handler;
        }
        if (!handler) return;
        // Contains whatever the handler throws, so that it does not pass into the dispatcher that
        // runs the job.
        try {
            handler(message);
        } catch (const std::exception& e) {
            Log::Error("PluginBridge: the answer handler failed: {0}", e.what());
        } catch (...) {
            Log::Error("PluginBridge: the answer handler failed");
        }
    });
}

// ---- HostedPluginBridge -------------------------------------------------------------

namespace {

using Kind = StaticMethodHost::ResultKind;

// Releases the class handle however the call ends.
class ClassGuard {
public:
    ClassGuard(StaticMethodHost& host, StaticMethodHost::ClassHandle cls) : host_(host), cls_(cls) {}
    ~ClassGuard() { host_.ReleaseClass(cls_); }
    // A copied guard would release the same handle twice.
    ClassGuard(const ClassGuard&) = delete;
    ClassGuard& operator=(const ClassGuard&) = delete;

private:
    // Held by reference, so the host must outlive the guard.
    StaticMethodHost& host_;
    StaticMethodHost::ClassHandle cls_;
};

// Used by both the bridge and the test host, so that equal packages give equal class names: "a.b"
// becomes "a.b.GameSdk".
std::string PluginClassName(const std::string& package) {
    return package.empty() ? std::string("GameSdk") : package + ".GameSdk";
}

}  // namespace

HostedPluginBridge::HostedPluginBridge(std::string package, std::shared_ptr<StaticMethodHost> host)
    : className_(PluginClassName(package)), host_(std::move(host)) {
    // The sink holds a raw pointer to this bridge, so it must be taken out of the host before the
    // bridge goes away.
    host_->SetAnswerSink([this](std::string message) { DeliverAnswer(std::move(message)); });
}

// The host is shared and can outlive the bridge. The sink is cleared here, before the base
// destructor takes down the answer state it leads to.
HostedPluginBridge::~HostedPluginBridge() { host_->SetAnswerSink({}); }

StaticMethodHost::CallResult HostedPluginBridge::Call(const std::string& method, Kind kind,
                                                      const std::vector<std::string>& args) {
    std::string error;
    StaticMethodHost::ClassHandle cls = host_->OpenClass(className_, error);
    // No handle was given, so there is nothing to release and no guard is made.
    if (cls == 0) {
        Log::Error("PluginBridge: cannot open the class {0}: {1}", className_, error);
        throw PluginCallError(className_ + ": " + error);
    }
    // Declared outside the block so that it survives the guard: the handle is already released
    // when the result is examined and a failure is thrown.
    StaticMethodHost::CallResult result;
    {
        ClassGuard guard(*host_, cls);
        result = host_->CallStatic(cls, method, kind, args);
    }
    if (!result.ok) {
        Log::Error("PluginBridge: {0}.{1} failed: {2}", className_, method, result.error);
        throw PluginCallError(className_ + "." + method + ": " + result.error);
    }
    return result;
}

void HostedPluginBridge::Event(const std::string& code, const std::string& name, const std::string& payload) {
    Call("event", Kind::Void, {code, name, payload});
}
// The kind decides which result field the host fills: text for String, flag for Bool. It has to
// match the field read here.
std::string HostedPluginBridge::GetChannel() { return Call("getChannel", Kind::String, {}).text; }
std::string HostedPluginBridge::GetDeviceInfo() { return Call("getDeviceInfo", Kind::String, {}).text; }
void HostedPluginBridge::Guest() { Call("guest", Kind::Void, {}); }
void HostedPluginBridge::Facebook() { Call("facebook", Kind::Void, {}); }
bool HostedPluginBridge::IsEmulator() { return Call("isEmulator", Kind::Bool, {}).flag; }
void HostedPluginBridge::LoadAd(const std::string& position) { Call("loadAd", Kind::Void, {position}); }
void HostedPluginBridge::PollAd(const std::string& position) { Call("pollAd", Kind::Void, {position}); }

// ---- TestPluginHost -----------------------------------------------------------------

TestPluginHost::TestPluginHost(const DeviceSettings& settings, std::string package)
    : settings_(settings), className_(PluginClassName(package)) {}

StaticMethodHost::ClassHandle TestPluginHost::OpenClass(const std::string& className, std::string& error) {
    if (className != className_) {
        error = "no class " + className;
        return 0;
    }
    ++opened_;
    // Incremented before use, so the first handle is 1, the value 0 stays reserved for "none", and
    // a released number is not handed out again.
    open_.push_back(++next_);
    return next_;
}

StaticMethodHost::CallResult TestPluginHost::CallStatic(ClassHandle cls, const std::string& method, ResultKind kind,
                                                        const std::vector<std::string>& args) {
    CallResult result;
    if (std::find(open_.begin(), open_.end(), cls) == open_.end()) {
        result.ok = false;
        result.error = "invalid class handle";
        return result;
    }
    // Recorded before the method name and the configured failure are checked, so Calls() also
    // shows calls that fail below. Calls with an invalid handle are not recorded.
    calls_.push_back({className_, method, args});
    static constexpr const char* kMethods[] = {"event",  "getChannel", "getDeviceInfo", "guest",
                                               "facebook", "isEmulator", "loadAd",      "pollAd"};
    if (std::find_if(std::begin(kMethods), std::end(kMethods), [&](const char* m) { return method == m; }) ==
        std::end(kMethods)) {
        result.ok = false;
        result.error = "no static method " + method;
        return result;
    }
    if (auto fail = settings_.Find("bridge.fail." + method)) {
        result.ok = false;
        // The setting's presence alone makes the call fail; an empty value just falls back to the
        // text "failed".
        result.error = fail->empty() ? std::string("failed") : *fail;
        return result;
    }
    switch (kind) {
        case ResultKind::String: result.text = settings_.Get("bridge." + method); break;
        case ResultKind::Bool: result.flag = settings_.GetBool("bridge." + method, false); break;
        case ResultKind::Void: break;
    }
    // Only successful calls get this far, so a method set to fail sends no reply. The sink runs
    // inside the call, while the class handle is still open; with the bridge's sink the message is
    // merely queued here.
    if (auto reply = settings_.Find("bridge.reply." + method); reply && sink_) sink_(*reply);
    return result;
}

void TestPluginHost::ReleaseClass(ClassHandle cls) {
    auto it = std::find(open_.begin(), open_.end(), cls);
    // An unknown handle is ignored. The opened_ total is not reduced, so a test can compare
    // handles opened with handles still open.
    if (it != open_.end()) open_.erase(it);
}

void TestPluginHost::SetAnswerSink(std::function<void(std::string)> sink) { sink_ = std::move(sink); }

// ---- factory ------------------------------------------------------------------------

std::unique_ptr<PluginBridge> MakePluginBridge(const DeviceSettings& settings) {
    std::string kind = settings.Get("bridge.kind", "linux");
    if (kind == "test") {
        std::string package = settings.Get("bridge.package");
        // Both sides get the same package, otherwise OpenClass would refuse the bridge's class
        // name. The host keeps a reference to settings, which must therefore outlive the returned
        // bridge.
        return std::make_unique<HostedPluginBridge>(package, std::make_shared<TestPluginHost>(settings, package));
    }
    if (kind != "linux") Log::Warning("Setting bridge.kind is not linux or test; using linux");
    return std::make_unique<LinuxPluginBridge>();
}

}  // namespace engine
