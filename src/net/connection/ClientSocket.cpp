/*
 * Carries framed packets over one TCP connection, between the owner's thread and the socket's
 * worker. The owner calls Connect, SendPacket and Close and polls GetMessage; the worker's
 * callbacks collect bytes, cut them into frames and queue the results through Post. Connection
 * changes use the same queue as packets, so the owner reads them in the order they were posted.
 * Where locks nest, the order is send queue, status, receive queue. The receive buffer has no
 * lock: the owner touches its fill count only after the worker has ended.
 */
#include "net/connection/ClientSocket.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/net/Dns.h"
#include "engine/net/TcpSocket.h"
#include "net/connection/NetLogText.h"

namespace TessGame {

using engine::Log;

namespace {

// Low byte first, whatever the machine's own byte order: the bytes 34 12 (hex) give 0x1234.
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (static_cast<std::uint16_t>(p[1]) << 8));
}

void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// "AA-BB-0C" (the .NET BitConverter form).
std::string HexPairs(const std::uint8_t* p, int n) {
    std::string out;
    // Three characters a byte are enough for two digits and a dash.
    out.reserve(static_cast<std::size_t>(n) * 3);
    char pair[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", p[i]);
        if (i > 0) out += '-';
        out += pair;
    }
    return out;
}

}  // namespace

ClientSocket::ClientSocket() : _recvBuffer(RECV_BUFFER_SIZE), _sendBuffer(SEND_BUFFER_SIZE) {}

ClientSocket::~ClientSocket() { Close(); }

// The header's 16-bit fields start at bytes 0, 2 and 4: magic number, type and data length, the
// last without the header. Type 0x0102 with 3 data bytes gives 02 01 at byte 2 and 03 00 at byte
// 4. Only the low 16 bits of the type travel, so -1 arrives as 65535.
std::vector<std::uint8_t> ClientSocket::BuildFrame(int type, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame(data.size() + PACKET_HEADER_SIZE);
    WriteU16(frame.data(), static_cast<std::uint16_t>(PACKET_MAGIC_NUMBER));
    WriteU16(frame.data() + 2, static_cast<std::uint16_t>(type & 0xFFFF));
    WriteU16(frame.data() + 4, static_cast<std::uint16_t>(data.size() & 0xFFFF));
    if (!data.empty()) std::memcpy(frame.data() + PACKET_HEADER_SIZE, data.data(), data.size());
    return frame;
}

// Asks the socket itself and not _networkStatus; the two change at different moments and can
// disagree.
bool ClientSocket::Connected() const { return _socket && _socket->IsConnected(); }

NetworkStatus ClientSocket::networkStatus() const {
    std::lock_guard lock(_networkStatusLock);
    return _networkStatus;
}

void ClientSocket::Post(NetworkMessage message) {
    std::lock_guard lock(_recvQueueLock);
    _recvQueue.push_back(std::move(message));
}

// Does not wait for a message to arrive: it takes the oldest one, or gives nullopt on an empty
// queue, so the owner can call it until nullopt.
std::optional<NetworkMessage> ClientSocket::GetMessage() {
    std::lock_guard lock(_recvQueueLock);
    if (_recvQueue.empty()) return std::nullopt;
    NetworkMessage m = std::move(_recvQueue.front());
    _recvQueue.pop_front();
    return m;
}

// ---- connect -------------------------------------------------------------------------------

bool ClientSocket::Connect(const std::string& nameOrAddress, int port) {
    _nameOrAddress = nameOrAddress;
    _port = port;
    // A literal address needs no lookup. A name is resolved on the calling thread, which waits for
    // the result, and only the first address found is tried.
    if (std::optional<engine::IpAddress> literal = engine::IpAddress::Parse(nameOrAddress)) {
        return Connect(*literal, port);
    }
    {
        std::lock_guard lock(_networkStatusLock);
        _networkStatus = NetworkStatus::Connecting;
    }
    std::string error;
    const std::vector<engine::IpAddress> addresses = engine::Dns::Resolve(nameOrAddress, &error);
    if (addresses.empty()) {
        Log::Info("ClientSocket: {0} does not resolve: {1}", nameOrAddress, error);
        {
            std::lock_guard lock(_networkStatusLock);
            _networkStatus = NetworkStatus::None;
        }
        Post({NetworkMessageType::ConnectFailed, 0, std::nullopt});
        return false;
    }
    return Connect(addresses.front(), port);
}

void ClientSocket::CloseSocketOnly() {
    if (!_socket) return;
    _socket->Close();  // shuts down, ends and joins the worker
    // Released only after Close() has ended the worker, because OnReceive uses _socket there.
    _socket.reset();
}

// True means only that the connect has started; its outcome comes later through OnConnect. Every
// path that returns false has also posted ConnectFailed, so the owner can follow the queue alone.
bool ClientSocket::Connect(const engine::IpAddress& address, int port) {
    _port = port;
    // Keeps the host name if the other overload has just stored one.
    if (_nameOrAddress.empty()) _nameOrAddress = address.ToString();
    // An older socket is closed first; its worker has ended before the new one starts.
    CloseSocketOnly();
    _recvBufferSize = 0;
    {
        // Only the state of a send in progress is reset; frames waiting in _sendQueue survive a
        // reconnect.
        std::lock_guard sendLock(_sendQueueLock);
        _sendBufferSize = 0;
        _sending = false;
    }
    if (port <= 0 || port > 65535) {
        Log::Info("ClientSocket: port {0} is not a port number", port);
        {
            std::lock_guard lock(_networkStatusLock);
            _networkStatus = NetworkStatus::None;
        }
        Post({NetworkMessageType::ConnectFailed, 0, std::nullopt});
        return false;
    }
    engine::TcpSocket::Handlers handlers;
    handlers.onConnect = [this](bool ok, const std::string& error) { OnConnect(ok, error); };
    handlers.onReceive = [this](std::span<const std::uint8_t> bytes) { OnReceive(bytes); };
    handlers.onClosed = [this](engine::TcpCloseReason reason, const std::string& error) {
        OnClosed(static_cast<int>(reason), error);
    };
    _socket = std::make_shared<engine::TcpSocket>(std::move(handlers));
    // Held until the function returns: OnConnect takes the same lock, so an early answer from the
    // worker waits until the status is Connecting and the start has been judged.
    std::lock_guard lock(_networkStatusLock);
    _networkStatus = NetworkStatus::Connecting;
    if (!_socket->Connect(address, static_cast<std::uint16_t>(port), std::chrono::milliseconds(kConnectTimeoutMs))) {
        Log::Info("ClientSocket: the connect cannot start: {0}", _socket->LastError());
        _networkStatus = NetworkStatus::None;
        Post({NetworkMessageType::ConnectFailed, 0, std::nullopt});
        return false;
    }
    return true;
}

void ClientSocket::OnConnect(bool connected, const std::string& error) {
    std::lock_guard lock(_networkStatusLock);
    // An answer counts only while a connect is pending; otherwise it changes neither the status
    // nor the queue.
    if (_networkStatus != NetworkStatus::Connecting) return;
    if (connected) {
        _networkStatus = NetworkStatus::Connected;
        Post({NetworkMessageType::Connected, 0, std::nullopt});
    } else {
        Log::Info("ClientSocket: connect failed: {0}", error);
        _networkStatus = NetworkStatus::None;
        Post({NetworkMessageType::ConnectFailed, 0, std::nullopt});
    }
}

// ---- receive (the socket's worker) ---------------------------------------------------------

bool ClientSocket::CutFrames() {
    // Posts every complete frame and leaves an incomplete one at the front of the buffer. If a
    // 10-byte packet is followed by the first 2 bytes of the next frame, the packet is posted, the
    // 2 bytes move to the front, and the loop stops because they are less than a header.
    while (_recvBufferSize >= PACKET_HEADER_SIZE) {
        const std::uint8_t* head = _recvBuffer.data();
        const std::uint16_t magic = ReadU16(head);
        const std::uint16_t type = ReadU16(head + 2);
        const int length = ReadU16(head + 4);
        // Checked before the length is used, since in a stream that is out of step the length
        // would be arbitrary bytes. No search for the next frame is made.
        if (magic != PACKET_MAGIC_NUMBER) {
            Log::Info("{0}", ZanGame::netlog::OutsideText(HexPairs(head, _recvBufferSize)));
            Log::Info("Invalid magic number");
            return false;
        }
        // Such a frame could never become complete in the buffer, so waiting for its rest would
        // not end.
        if (length + PACKET_HEADER_SIZE > RECV_BUFFER_SIZE) {
            Log::Info("ClientSocket: a frame of {0} bytes does not fit the receive buffer",
                      length + PACKET_HEADER_SIZE);
            return false;
        }
        if (_recvBufferSize < length + PACKET_HEADER_SIZE) return true;  // wait for more
        NetworkMessage m{NetworkMessageType::Packet, type, std::nullopt};
        // The payload is copied out before the memmove below overwrites it. A packet without
        // payload keeps nullopt, not an empty vector.
        if (length > 0) m.data.emplace(head + PACKET_HEADER_SIZE, head + PACKET_HEADER_SIZE + length);
        const int rest = _recvBufferSize - (length + PACKET_HEADER_SIZE);
        if (rest > 0)
            std::memmove(_recvBuffer.data(), head + PACKET_HEADER_SIZE + length, static_cast<std::size_t>(rest));
        _recvBufferSize = rest;
        Post(std::move(m));
    }
    return true;
}

void ClientSocket::OnReceive(std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // A whole frame always fits, so after cutting there is room for more.
        const std::size_t room = static_cast<std::size_t>(RECV_BUFFER_SIZE - _recvBufferSize);
        // A chunk larger than the free room goes in by rounds: with 100 bytes free and 250
        // received, 100 are copied and cut, then the loop goes on at offset 100.
        const std::size_t n = std::min(room, bytes.size() - offset);
        std::memcpy(_recvBuffer.data() + _recvBufferSize, bytes.data() + offset, n);
        _recvBufferSize += static_cast<int>(n);
        offset += n;
        if (!CutFrames() || n == 0) {
            // A bad frame: Disconnection and the connection closed.
            {
                // None is set before the socket closes, so a close reported through
                // LoseConnectionLocked finds no Connected status and posts no second
                // Disconnection.
                std::lock_guard lock(_networkStatusLock);
                _networkStatus = NetworkStatus::None;
            }
            Post({NetworkMessageType::Disconnection, 0, std::nullopt});
            _recvBufferSize = 0;
            // On the worker this shuts the socket down; Close() on the owner's thread releases it.
            if (_socket) _socket->Close();
            return;
        }
    }
}

void ClientSocket::OnClosed(int reason, const std::string& error) {
    const auto why = static_cast<engine::TcpCloseReason>(reason);
    if (why == engine::TcpCloseReason::PeerClosed) {
        // Any complete frame still buffered is posted ahead of Disconnection, so the owner reads
        // the data first.
        CutFrames();
        Post({NetworkMessageType::Disconnection, 0, std::nullopt});  // status unchanged
        return;
    }
    Log::Info("Remote System Close Connection: {0}", error);
    std::lock_guard lock(_networkStatusLock);
    LoseConnectionLocked();
}

// The caller must hold _networkStatusLock. The test for Connected makes one lost connection post
// one Disconnection here, however many paths report it.
void ClientSocket::LoseConnectionLocked() {
    if (_networkStatus != NetworkStatus::Connected) return;
    _networkStatus = NetworkStatus::None;
    Post({NetworkMessageType::Disconnection, 0, std::nullopt});
}

// ---- send (the owner's thread) -------------------------------------------------------------

void ClientSocket::SendPacket(int type, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame = BuildFrame(type, data);
    std::lock_guard lock(_sendQueueLock);
    _sendQueue.push_back(std::move(frame));
    // Without a connection the frame just stays queued. A later SendPacket that finds the socket
    // connected sends the older frames first; OnConnect does not start them.
    if (!_sending && Connected()) StartNextSendLocked();
}

// The caller must hold _sendQueueLock, which stays held during Send, so another SendPacket waits
// until this one is through. A frame leaves the queue before it is sent and is not put back on
// failure.
void ClientSocket::StartNextSendLocked() {
    while (!_sendQueue.empty()) {
        std::vector<std::uint8_t> frame = std::move(_sendQueue.front());
        _sendQueue.pop_front();
        // Dropped and not kept, because at the head of the queue it would block every frame behind
        // it.
        if (frame.size() > _sendBuffer.size()) {
            Log::Info("ClientSocket: a frame of {0} bytes does not fit the send buffer; dropped", frame.size());
            continue;  // the next queued frame goes out
        }
        if (!_socket) return;
        std::memcpy(_sendBuffer.data(), frame.data(), frame.size());
        _sendBufferSize = static_cast<int>(frame.size());
        _sending = true;
        std::string error;
        const engine::TcpSendResult result =
            _socket->Send(std::span<const std::uint8_t>(_sendBuffer.data(), static_cast<std::size_t>(_sendBufferSize)),
                          std::chrono::milliseconds(sendTimeoutMs), &error);
        _sending = false;
        _sendBufferSize = 0;
        if (result == engine::TcpSendResult::Sent) {
            Log::Info("Send Complete Sync");
            // The frames not yet taken stay in the queue.
            if (!Connected()) return;
            continue;
        }
        if (result == engine::TcpSendResult::NotConnected) {
            // A socket closed meanwhile: no message, status None.
            Log::Info("Socket Closed By NetworkSystem");
            std::lock_guard statusLock(_networkStatusLock);
            _networkStatus = NetworkStatus::None;
            return;
        }
        // A socket error, or a send that did not finish: part of the frame may be out, so
        // nothing more can go on this stream without breaking its framing. The connection
        // is closed (the worker takes no status or queue lock that is held here) and
        // Disconnection posted when it was up.
        Log::Info("ClientSocket: send failed: {0}", error);
        _socket->Close();
        std::lock_guard statusLock(_networkStatusLock);
        LoseConnectionLocked();
        return;
    }
}

// ---- close ---------------------------------------------------------------------------------

void ClientSocket::Close() {
    // The worker must end first: a callback still running could refill the receive buffer or the
    // queue after they are emptied below.
    CloseSocketOnly();
    _recvBufferSize = 0;
    {
        std::lock_guard lock(_networkStatusLock);
        _networkStatus = NetworkStatus::None;
    }
    {
        std::lock_guard lock(_recvQueueLock);
        // Unread messages are lost, including a Disconnection posted while closing, so an owner
        // that wants them must call GetMessage before Close.
        _recvQueue.clear();
    }
    std::lock_guard lock(_sendQueueLock);
    _sendQueue.clear();
    _sendBufferSize = 0;
    _sending = false;
}

}  // namespace TessGame
