#pragma once
// The transport of the game-server connection: one TCP connection to the
// gateway, the frame of every message both ways, the receive side that cuts the byte
// stream into frames, the queues between it and the main thread, and the per-frame
// pump that hands one received frame to the message layer and sends one queued message.
//
// A script component; the application scene holds exactly one, which records itself
// as the process-wide instance when it is made and closes the connection when it goes.
//
// The frame (all integers u32 little-endian):
//   0  total length T (these 4 bytes included)
//   4  header length field L = H + 4
//   8  MessageHeader, H bytes (msg_id, and gateway_session when one is held)
//   8+H body, the message's protobuf bytes (may be empty)
//
// Threads: under it is an engine::TcpSocket, whose worker thread
// completes the connect and then receives. Each connection has its own stop flag and
// its own worker; the worker only cuts frames into the locked queue, sets flags and, on
// a bad frame or a lost connection, marks the connection dead and shuts the socket
// down. Only the main thread closes a socket (and joins its worker); a new worker
// starts only after the old one has ended. Sends never raise SIGPIPE.
// Frame bounds: a total length below 8 or above 205537, or a header length field
// that does not fit, closes the connection with an error log (DataHolder.h).
// Received frames wait for the pump in a bounded queue (settings "net.receiveQueueFrames"
// and "net.receiveQueueBytes"): when it is full the receive side stops reading until the
// pump has taken a frame, so a server that floods the client holds up its own stream
// instead of growing the client's memory, and nothing received is dropped. A frame
// larger than the byte bound still goes into an empty queue.
// Replies awaited: each completed send waits for a frame of its id; the receive side
// takes that frame off the list. Until then the send counts as pending network work
// (engine::NetworkWait), which the runner's frame pacing waits for; a full queue, a lost
// connection or a close ends the wait for every reply of the connection.
// Name resolution failure: the failed callback, as for a refused connect.
// A send that fails while building or writing: logged, the connection closed
// quietly as for a send time-out; the next queued message raises Net_Disconnected.

#include <google/protobuf/message.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ScriptComponent.h"
#include "engine/net/NetworkWait.h"
#include "net/connection/DataHolder.h"
#include "net/protocol/enum.pb.h"

namespace engine {
class TcpSocket;
}

namespace ZanGame {

class SocketHelper : public engine::ScriptComponent {
public:
    using ConnectCallback = std::function<void()>;
    using MessagePtr = std::unique_ptr<google::protobuf::Message>;

    // Real-time bounds of the connect and of each send (milliseconds).
    static constexpr int kConnectWaitMs = 5000;
    static constexpr int kSendWaitMs = 5000;
    // Bytes pushed into the receive buffer at a time.
    static constexpr int kReceivePiece = 4096;
    // Bounds of the queue of received frames (frames, bytes) unless set otherwise.
    static constexpr std::size_t kDefaultReceiveQueueFrames = 256;
    static constexpr std::size_t kDefaultReceiveQueueBytes = 4u << 20;

    SocketHelper();
    ~SocketHelper() override;

    // The one instance (the latest made that still lives), or null.
    static SocketHelper* GetInstance();

    // Opens the connection. Blocks for name resolution and at most kConnectWaitMs for
    // the connect. The callbacks run on the socket's worker thread (connected, failed)
    // or on the main thread (failed before or after the wait, and the time-out
    // callback); each outcome is reported once.
    void Connect(const std::string& serverIpOrHostName, int serverPort, ConnectCallback connectCallback,
                 ConnectCallback connectFailedCallback, ConnectCallback connectTimeOutCallback);
    // Queues a message with its id for sending; without a connection it raises
    // Net_Disconnected at once and drops the message.
    void SendMessage(protocol::EMsgId protocal, MessagePtr req);
    void SendMessage(protocol::EMsgId protocal, const google::protobuf::Message& req);
    // Closes the connection and drops what is queued for sending or received and not
    // handed on; the relogin queue stays.
    void Closed();
    // A socket exists and reports itself connected.
    bool isConnect() const;

    // The relogin queue; nothing in the game uses it.
    void SaveReloginMessage(int protocal, MessagePtr req);
    void ReSendReloginSaveMessages();
    // Logs "send success"; nothing uses it.
    void SendCallback();

    // The pump: one received frame to the message layer, one queued message sent, and
    // the connect countdown.
    void Update() override;
    void OnDestroy() override;

    // ---- settings and state ----
    float connectTimeOut = 5.0f;
    float ConnectTimePassed() const { return connectTimePassed.load(); }
    // The current connection's stop flag (true without a connection).
    bool isStopReceive() const;
    std::size_t ReceivedFrameCount() const;
    // The most frames and bytes the queue of received frames ever held.
    std::size_t MaxQueuedFrames() const { return maxQueuedFrames_.load(); }
    std::size_t MaxQueuedBytes() const { return maxQueuedBytes_.load(); }
    // Frames cut from the stream so far, over every connection of this component.
    std::size_t FramesReceived() const { return framesReceived_.load(); }
    std::size_t SendQueueCount() const { return sendDataQueue.size(); }
    std::size_t ReloginQueueCount() const { return reloginSendDataQueue.size(); }
    bool HasSocket() const { return static_cast<bool>(link_); }
    // Connections made by this component so far (each with its own worker thread).
    int ConnectionCount() const { return connectionCount_; }
    // Connections whose worker (receive thread) has not been joined yet; 0 or 1.
    int LiveReceiveThreads() const { return liveReceivers_.load(); }
    // The receive buffer's memory size (never above one maximum frame), as last seen
    // by the receive side.
    std::size_t ReceiveBufferCapacity() const { return bufferCapacity_.load(); }
    // The most receive handlers ever running at once (1 once data has arrived; never 2).
    int MaxConcurrentReceivers() const { return maxReaders_.load(); }

    // Builds one frame: header (msg_id, gateway_session when not 0) and body.
    static std::vector<std::uint8_t> BuildFrame(std::uint32_t msgId, std::uint64_t gatewaySession,
                                                const google::protobuf::Message& body);

private:
    struct Link;

    void Send();
    void OnReceive(Link& link, const std::uint8_t* data, std::size_t size);
    // Appends a frame to the queue, waiting (on the receive side) for room; false when
    // the connection stopped meanwhile. Before waiting it ends the waits of `arrived`
    // and of every awaited reply.
    bool Enqueue(Link& link, std::vector<std::uint8_t> frame, std::vector<engine::NetworkWait::Ticket>& arrived);
    void ReportOutcome(Link& link, bool connected);
    void DropLink();

    static SocketHelper* socketHelper;

    std::unique_ptr<Link> link_;
    DataHolder mDataHolder;

    mutable std::mutex dataQueueMutex_;
    std::condition_variable dataQueueRoom_;  // the pump took a frame, or the connection stops
    std::deque<std::vector<std::uint8_t>> dataQueue;
    std::size_t dataQueueBytes_ = 0;  // dataQueueMutex_

    std::deque<MessagePtr> sendDataQueue;
    std::deque<int> sendProtocalIdQueue;
    std::deque<MessagePtr> reloginSendDataQueue;
    std::deque<int> reloginSendProtocalIdQueue;

    ConnectCallback connectDelegate;
    ConnectCallback connectFailedDelegate;
    ConnectCallback connectTimeOutDelegate;

    std::atomic<float> connectTimePassed{0.0f};
    std::atomic<int> liveReceivers_{0};
    std::atomic<int> activeReaders_{0};
    std::atomic<int> maxReaders_{0};
    std::atomic<std::size_t> bufferCapacity_{0};
    std::atomic<std::size_t> framesReceived_{0};
    std::atomic<std::size_t> maxQueuedFrames_{0};
    std::atomic<std::size_t> maxQueuedBytes_{0};
    int connectionCount_ = 0;
};

}  // namespace ZanGame
