#pragma once
// A second, self-contained TCP client: connects, frames outgoing packets
// with a 6-byte header, cuts the incoming byte stream into packets on the socket's
// worker thread, and hands connection events and packets to its owner through a
// locked queue that the owner polls. Nothing in the game creates it.
//
//     TessGame::ClientSocket client;
//     client.Connect("127.0.0.1", port);
//     client.SendPacket(7, payload);
//     while (auto m = client.GetMessage()) { ... m->type, m->id, m->data ... }
//     client.Close();
//
// Frame (all little-endian u16): magic 0xAAAA, type (low 16 bits), payload length
// (low 16 bits), then the payload. A frame is at most 65536 bytes.
//
// Under it is an engine::TcpSocket: its worker completes the connect and receives;
// sends are written by the thread that starts them (the owner's), bounded in time, so
// a send that the system takes at once completes synchronously ("Send Complete Sync").
// Safety rules: Connect closes an older socket first; a bad magic number or a
// frame longer than the receive buffer posts Disconnection and closes the connection; a
// send that fails or does not finish in time closes the connection (posting Disconnection),
// since a frame cut half-way would break the framing of everything sent after it;
// a frame that cannot be started (longer than the send buffer) is dropped with a log
// line and the next queued frame goes out. Close forgets a partly received or partly
// sent frame, so a new connection starts at a frame boundary. No SIGPIPE.
//
// Locks, always in this order: send-queue lock, status lock, receive-queue lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine {
class TcpSocket;
}

namespace TessGame {

enum class NetworkStatus { None = 0, Connecting = 1, Connected = 2 };
enum class NetworkMessageType { Connected = 0, ConnectFailed = 1, Packet = 2, Disconnection = 3 };

struct NetworkMessage {
    NetworkMessageType type = NetworkMessageType::Connected;
    int id = 0;
    // The payload of a Packet; none for an empty payload and for the other kinds.
    std::optional<std::vector<std::uint8_t>> data;
};

class ClientSocket {
public:
    static constexpr int PACKET_HEADER_SIZE = 6;
    static constexpr int PACKET_MAGIC_NUMBER = 43690;  // 0xAAAA
    static constexpr int RECV_BUFFER_SIZE = 65536;
    static constexpr int SEND_BUFFER_SIZE = 65536;
    // Bounds of the connect and of each send.
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kSendTimeoutMs = 5000;

    // A socket and a buffer; nothing uses it.
    struct NetworkStateObject {
        NetworkStateObject(std::shared_ptr<engine::TcpSocket> socket, std::vector<std::uint8_t> buffer)
            : _socket(std::move(socket)), _buffer(std::move(buffer)) {}
        std::shared_ptr<engine::TcpSocket> _socket;
        std::vector<std::uint8_t> _buffer;
    };

    ClientSocket();
    ~ClientSocket();
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // A literal address goes to the address form; a name is resolved on this thread
    // and its first address connected to. False (and ConnectFailed posted) when the
    // name resolves to nothing or the connect cannot start.
    bool Connect(const std::string& nameOrAddress, int port);
    bool Connect(const engine::IpAddress& address, int port);
    // Frames and queues the packet; with no send in flight on a connected socket the
    // queue starts going out at once.
    void SendPacket(int type, std::span<const std::uint8_t> data);
    // The oldest message, or none.
    std::optional<NetworkMessage> GetMessage();
    // Shuts the socket down and closes it; status None; both queues emptied.
    void Close();
    // Does nothing.
    void Stop() {}

    // The bound of each send (kSendTimeoutMs unless changed).
    int sendTimeoutMs = kSendTimeoutMs;

    bool Connected() const;
    NetworkStatus networkStatus() const;

    // Frames a packet (tests and peers).
    static std::vector<std::uint8_t> BuildFrame(int type, std::span<const std::uint8_t> data);

private:
    void StartNextSendLocked();
    void OnConnect(bool connected, const std::string& error);
    void OnReceive(std::span<const std::uint8_t> bytes);
    void OnClosed(int reason, const std::string& error);
    // Under the status lock: a connected socket becomes None and Disconnection is posted.
    void LoseConnectionLocked();
    // Cuts whole frames off the receive buffer; false after a bad frame.
    bool CutFrames();
    void Post(NetworkMessage message);
    void CloseSocketOnly();

    std::shared_ptr<engine::TcpSocket> _socket;  // owner thread
    NetworkStatus _networkStatus = NetworkStatus::None;
    mutable std::mutex _networkStatusLock;

    std::vector<std::uint8_t> _recvBuffer;  // the worker only
    int _recvBufferSize = 0;
    std::vector<std::uint8_t> _sendBuffer;  // under the send-queue lock
    int _sendBufferSize = 0;
    bool _sending = false;

    std::mutex _sendQueueLock;
    std::deque<std::vector<std::uint8_t>> _sendQueue;
    std::mutex _recvQueueLock;
    std::deque<NetworkMessage> _recvQueue;

    std::string _nameOrAddress;
    int _port = 0;
};

}  // namespace TessGame
