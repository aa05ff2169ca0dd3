#pragma once
// A message service over HTTP that nothing in the game uses yet: packet handlers by
// message type, three connection events that nothing raises, and byte messages posted
// through HoskWebNetwork. Main thread only.
//
//     auto handler = std::make_shared<NetworkPacketHandler>(7);
//     NetworkService::Instance()->AddPacketHandler(handler);
//     NetworkService::Instance()->DispatchPacket(7, bytes);   // the handler posts the bytes

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Singleton.h"
#include "engine/core/Event.h"
#include "net/HoskWebNetwork.h"

namespace ZanGame {

class NetworkPacketHandler {
public:
    NetworkPacketHandler() = default;
    explicit NetworkPacketHandler(int t) : type(t) {}
    virtual ~NetworkPacketHandler() = default;

    int type = 0;

    bool HasHandler(int typeId) const { return typeId == type; }
    // Takes the packet's id as its type and posts the bytes through the service.
    virtual void HandlePacket(int messageId, const std::vector<std::uint8_t>& data);
};

class NetworkService : public Singleton<NetworkService> {
public:
    void Init() override;
    void UnInit() override;

    // Adds the handler unless it is registered already.
    void AddPacketHandler(const std::shared_ptr<NetworkPacketHandler>& handler);
    void RemovePacketHandler(const std::shared_ptr<NetworkPacketHandler>& handler);
    // HandlePacket on every handler of that type, in list order (handlers added or
    // removed by a handler count from the next step on).
    void DispatchPacket(int type, const std::vector<std::uint8_t>& data);

    // Posts the message through the web network (the type is not used).
    void SendMessage(int type, const std::vector<std::uint8_t>& message);
    // The answer of a post: nothing is done with it.
    void ReceiveMessage(const std::string& message);

    int timeout() const { return timeout_; }
    void set_timeout(int value) { timeout_ = value; }

    engine::Event<> connectedEvent;
    engine::Event<> connectFailedEvent;
    engine::Event<> disconnectionEvent;

    HoskWebNetwork* webNetwork() const { return _webNetwork.get(); }
    std::size_t PacketHandlerCount() const { return _packetHandlers.size(); }

private:
    std::unique_ptr<HoskWebNetwork> _webNetwork;
    int timeout_ = 0;
    std::vector<std::shared_ptr<NetworkPacketHandler>> _packetHandlers;
};

}  // namespace ZanGame
