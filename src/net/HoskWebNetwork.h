#pragma once
// The web side of the message service: posts each message as a JSON body to one
// endpoint and hands the response text to a callback. The endpoint is the setting
// "web.url" of the installed device services, read when the object is made.
//
// Each post is a routine on the application's routine host (ZanGame::AssetHost): the
// web request is sent, awaited on the main thread, and released however the routine
// ends. A network error or an HTTP error status logs "Server reponse is error." and
// calls no callback.
//
// The connection-state part (status and received-message queue) is safe to call from
// any thread; nothing here sets Connecting, so the Notify operations change nothing
// until a connect step exists.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "net/NetworkMessage.h"

namespace ZanGame {

class HoskWebNetwork {
public:
    using Callback = std::function<void(const std::string&)>;

    static constexpr const char* kUrlSetting = "web.url";

    HoskWebNetwork();

    // The endpoint every post goes to ("" when none is set).
    const std::string URL;

    // Starts the post routine; false (logged) when it could not be started.
    bool Request(std::vector<std::uint8_t> bytes, Callback callback);

    NetworkStatus networkStatus() const;
    void NotifyConnectionSuccess(bool postMessage);
    void NotifyConnectionFailed(bool postMessage);
    void NotifyIOError(bool postMessage);
    void PostNetworkMessage(NetworkMessage msg);

    // Messages posted so far (nothing takes them).
    std::size_t ReceivedMessageCount() const;

private:
    static engine::Routine Post(std::string url, std::vector<std::uint8_t> bytes, Callback callback);
    // Under the status lock: when the status is `from`, it becomes `to` and (with
    // postMessage) a message of `type` is posted.
    void Change(NetworkStatus from, NetworkStatus to, NetworkMessageType type, bool postMessage);

    NetworkStatus _networkStatus = NetworkStatus::None;
    mutable std::mutex _networkStatusLock;
    std::deque<NetworkMessage> _recvQueue;
    mutable std::mutex _recvQueueLock;
};

}  // namespace ZanGame
