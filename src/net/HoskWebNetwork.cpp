/*
 * Posts byte messages to a configured endpoint and keeps a small connection state with a queue of
 * state messages. Request checks the endpoint and the routine host, then starts Post, which sends,
 * waits and passes the response text on. The state part is separate from the posts: the Notify
 * methods go through Change, which moves the status and may queue a message.
 */
#include "net/HoskWebNetwork.h"

#include <exception>
#include <memory>
#include <utility>

#include "assets/AssetHost.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/WebRequest.h"

namespace ZanGame {

namespace {

std::string EndpointSetting() {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    return services ? services->Settings().Get(HoskWebNetwork::kUrlSetting) : std::string();
}

// Ends a request that is still running when the routine goes away.
struct RequestRelease {
    std::shared_ptr<engine::WebRequest> request;
    // Runs when the routine's frame is destroyed, also while it still waits, so an unfinished
    // transfer is stopped; a finished one is left alone.
    ~RequestRelease() {
        if (request && !request->IsDone()) request->Abort();
    }
};

}  // namespace

// The setting is read once; since URL is const, a later change of it affects only new objects.
HoskWebNetwork::HoskWebNetwork() : URL(EndpointSetting()) {}

bool HoskWebNetwork::Request(std::vector<std::uint8_t> bytes, Callback callback) {
    if (URL.empty()) {
        engine::Log::Error("HoskWebNetwork: no endpoint is set (setting \"{0}\")", kUrlSetting);
        return false;
    }
    engine::ScriptComponent* host = AssetHost::RoutineHost();
    if (host == nullptr) {
        engine::Log::Error("HoskWebNetwork: no routine host for the post");
        return false;
    }
    return static_cast<bool>(host->StartRoutine(Post(URL, std::move(bytes), std::move(callback))));
}

// Static, with parameters taken by value: they live in the routine's frame, so the routine does
// not need the HoskWebNetwork object after it suspends.
engine::Routine HoskWebNetwork::Post(std::string url, std::vector<std::uint8_t> bytes, Callback callback) {
    RequestRelease release{engine::WebRequest::Create(std::move(url), "POST")};
    std::shared_ptr<engine::WebRequest> request = release.request;
    request->SetBody(std::string(bytes.begin(), bytes.end()));
    request->SetHeader("Content-Type", "application/json");
    request->Send();
    // The local shared pointer and the one in release keep the request alive across this wait.
    co_await request;
    if (request->Result() != engine::WebRequestResult::Success) {
        engine::Log::Error("Server reponse is error.");
        co_return;
    }
    if (callback) {
        try {
            callback(request->Text());
        } catch (const std::exception& e) {
            engine::Log::Error("HoskWebNetwork: the callback failed: {0}", e.what());
        }
    }
}

NetworkStatus HoskWebNetwork::networkStatus() const {
    std::lock_guard lock(_networkStatusLock);
    return _networkStatus;
}

void HoskWebNetwork::Change(NetworkStatus from, NetworkStatus to, NetworkMessageType type, bool postMessage) {
    std::lock_guard lock(_networkStatusLock);
    // A transition from another status is dropped without a message; an IO error while the status
    // is None, for example, changes nothing.
    if (_networkStatus != from) return;
    _networkStatus = to;
    // Queued with the status lock still held, so messages from concurrent transitions enter the
    // queue in the order of those transitions.
    if (postMessage) PostNetworkMessage(NetworkMessage(type));
}

void HoskWebNetwork::NotifyConnectionSuccess(bool postMessage) {
    Change(NetworkStatus::Connecting, NetworkStatus::Connected, NetworkMessageType::Connected, postMessage);
}

void HoskWebNetwork::NotifyConnectionFailed(bool postMessage) {
    Change(NetworkStatus::Connecting, NetworkStatus::None, NetworkMessageType::ConnectFailed, postMessage);
}

void HoskWebNetwork::NotifyIOError(bool postMessage) {
    Change(NetworkStatus::Connected, NetworkStatus::None, NetworkMessageType::Disconnection, postMessage);
}

void HoskWebNetwork::PostNetworkMessage(NetworkMessage msg) {
    // Taken in one order only: status lock (when held by the caller), then queue lock.
    std::lock_guard lock(_recvQueueLock);
    _recvQueue.push_back(std::move(msg));
}

std::size_t HoskWebNetwork::ReceivedMessageCount() const {
    std::lock_guard lock(_recvQueueLock);
    return _recvQueue.size();
}

}  // namespace ZanGame
