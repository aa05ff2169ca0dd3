/*
 * Routes packets to registered handlers by type and posts byte messages over HTTP. DispatchPacket
 * calls the matching handlers, whose default HandlePacket hands the bytes on to SendMessage; the
 * answer returns through ReceiveMessage, which ignores it. Init must run before SendMessage can
 * post anything.
 */
#include "net/NetworkService.h"

#include <algorithm>

namespace ZanGame {

void NetworkPacketHandler::HandlePacket(int messageId, const std::vector<std::uint8_t>& data) {
    // A direct call can change what the handler listens to: one made for type 7 and called with 9
    // gets packets of type 9 afterwards.
    type = messageId;
    if (NetworkService* service = NetworkService::Instance()) service->SendMessage(messageId, data);
}

void NetworkService::Init() {
    Singleton<NetworkService>::Init();
    _webNetwork = std::make_unique<HoskWebNetwork>();
}

void NetworkService::UnInit() {
    _packetHandlers.clear();
    Singleton<NetworkService>::UnInit();
}

void NetworkService::AddPacketHandler(const std::shared_ptr<NetworkPacketHandler>& handler) {
    if (!handler) return;
    // Duplicates are found by pointer, so two handlers of the same type can both be registered.
    if (std::find(_packetHandlers.begin(), _packetHandlers.end(), handler) != _packetHandlers.end()) return;
    _packetHandlers.push_back(handler);
}

void NetworkService::RemovePacketHandler(const std::shared_ptr<NetworkPacketHandler>& handler) {
    auto it = std::find(_packetHandlers.begin(), _packetHandlers.end(), handler);
    if (it != _packetHandlers.end()) _packetHandlers.erase(it);
}

void NetworkService::DispatchPacket(int type, const std::vector<std::uint8_t>& data) {
    // The loop goes by index because a handler may add another while it runs, and push_back can
    // invalidate iterators.
    for (std::size_t i = 0; i < _packetHandlers.size(); ++i) {
        std::shared_ptr<NetworkPacketHandler> handler = _packetHandlers[i];  // kept while it runs
        if (handler->type == type) handler->HandlePacket(type, data);
    }
}

void NetworkService::SendMessage(int type, const std::vector<std::uint8_t>& message) {
    (void)type;
    if (!_webNetwork) return;
    _webNetwork->Request(message, [](const std::string& answer) {
        // The answer may come after the service is gone.
        if (HasInstance()) Instance()->ReceiveMessage(answer);
    });
}

void NetworkService::ReceiveMessage(const std::string& message) { (void)message; }

}  // namespace ZanGame
