/*
 * Plain value types for a connection: the kind of a message, the state of the link, and a record
 * of kind, id and payload bytes.
 */
#pragma once
// The connection-state records of the web message service.

#include <cstdint>
#include <vector>

namespace ZanGame {

// Connected is 0 here but 2 in NetworkStatus, so the two enums must not be cast into each other.
enum class NetworkMessageType : int { Connected = 0, ConnectFailed = 1, Packet = 2, Disconnection = 3 };

enum class NetworkStatus : int { None = 0, Connecting = 1, Connected = 2 };

struct NetworkMessage {
    NetworkMessage() = default;
    explicit NetworkMessage(NetworkMessageType t) : type(t) {}

    NetworkMessageType type = NetworkMessageType::Connected;
    int id = 0;
    std::vector<std::uint8_t> data;
};

}  // namespace ZanGame
