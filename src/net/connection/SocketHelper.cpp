#include "net/connection/SocketHelper.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/Dns.h"
#include "engine/net/NetworkWait.h"
#include "engine/net/TcpSocket.h"
#include "net/connection/DataStream.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetManager.h"
#include "net/protocol/msg_header.pb.h"

namespace ZanGame {

using engine::Log;

namespace {

std::string IdName(int id) {
    if (protocol::EMsgId_IsValid(id)) return protocol::EMsgId_Name(static_cast<protocol::EMsgId>(id));
    return std::to_string(id);
}

void RaiseDisconnected() {
    if (EventManager* bus = EventManager::Instance()) bus->Send(EventType::Net_Disconnected);
}

// A positive whole-number setting, else the default (a bad value is logged by key).
std::size_t SizeSetting(const char* key, std::size_t fallback) {
    engine::DeviceServices* device = engine::DeviceServices::Current();
    if (device == nullptr || !device->Settings().Has(key)) return fallback;
    const std::int64_t value = device->Settings().GetInt(key, 0);
    if (value <= 0) {
        Log::Warning("SocketHelper: the setting {0} must be a positive number; {1} is used", key, fallback);
        return fallback;
    }
    return static_cast<std::size_t>(value);
}

// The msg_id of a frame that DataHolder cut (its lengths are checked), or none when its
// header does not parse.
std::optional<std::uint32_t> PeekMessageId(const std::vector<std::uint8_t>& frame) {
    const std::uint32_t headerField = static_cast<std::uint32_t>(frame[4]) | (static_cast<std::uint32_t>(frame[5]) << 8) |
                                      (static_cast<std::uint32_t>(frame[6]) << 16) |
                                      (static_cast<std::uint32_t>(frame[7]) << 24);
    protocol::MessageHeader header;
    if (!header.ParseFromArray(frame.data() + 8, static_cast<int>(headerField - 4))) return std::nullopt;
    return header.msg_id();
}

}  // namespace

// One connection: its socket (whose worker completes the connect and receives), its
// own stop flag and the callbacks of its connect. The worker reads only what was set
// before the socket started and the atomics.
struct SocketHelper::Link {
    struct Awaited {
        std::uint32_t id;
        engine::NetworkWait::Ticket ticket;
    };

    std::atomic<bool> stop{false};      // this receive side's stop flag
    std::atomic<bool> dead{false};      // the receive side saw the connection end
    std::atomic<bool> reported{false};  // the connect outcome has been reported
    ConnectCallback connected;
    ConnectCallback failed;
    // Bounds of the queue of received frames.
    std::size_t queueFrames = kDefaultReceiveQueueFrames;
    std::size_t queueBytes = kDefaultReceiveQueueBytes;

    // Replies awaited, oldest first (main thread adds, the receive side takes).
    std::mutex awaitedMutex;
    std::vector<Awaited> awaited;

    void Await(std::uint32_t id) {
        std::lock_guard lock(awaitedMutex);
        awaited.push_back({id, engine::NetworkWait::Begin()});
    }
    // The ticket of the oldest awaited reply of this id (an empty one when none).
    engine::NetworkWait::Ticket Arrived(std::optional<std::uint32_t> id) {
        if (!id) return {};
        std::lock_guard lock(awaitedMutex);
        for (auto it = awaited.begin(); it != awaited.end(); ++it) {
            if (it->id != *id) continue;
            engine::NetworkWait::Ticket ticket = std::move(it->ticket);
            awaited.erase(it);
            return ticket;
        }
        return {};
    }
    // No reply is waited for any more (they end outside the lock).
    void ReleaseAwaited() {
        std::vector<Awaited> gone;
        {
            std::lock_guard lock(awaitedMutex);
            gone.swap(awaited);
        }
    }

    // Last member: destroyed (its worker joined) before the rest.
    std::unique_ptr<engine::TcpSocket> socket;
};

SocketHelper* SocketHelper::socketHelper = nullptr;

SocketHelper::SocketHelper() { socketHelper = this; }

SocketHelper::~SocketHelper() {
    DropLink();
    if (socketHelper == this) socketHelper = nullptr;
}

SocketHelper* SocketHelper::GetInstance() { return socketHelper; }

void SocketHelper::OnDestroy() { Closed(); }

bool SocketHelper::isStopReceive() const { return !link_ || link_->stop.load(); }

std::size_t SocketHelper::ReceivedFrameCount() const {
    std::lock_guard lock(dataQueueMutex_);
    return dataQueue.size();
}

bool SocketHelper::isConnect() const { return link_ && !link_->dead.load() && link_->socket->IsConnected(); }

// ---- connect -------------------------------------------------------------------------------

void SocketHelper::Connect(const std::string& serverIpOrHostName, int serverPort, ConnectCallback connectCallback,
                           ConnectCallback connectFailedCallback, ConnectCallback connectTimeOutCallback) {
    // 1. Reachability.
    engine::NetworkReachability reach = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    if (engine::DeviceServices* device = engine::DeviceServices::Current())
        reach = device->System().InternetReachability();
    if (reach == engine::NetworkReachability::NotReachable) {
        if (connectFailedCallback) connectFailedCallback();
        return;
    }
    Log::Info(reach == engine::NetworkReachability::ReachableViaLocalAreaNetwork ? "WiFi or Network cable"
                                                                                 : "Network Mobile");
    // 2. Nothing to connect to.
    if (serverPort == 0 || serverIpOrHostName.empty()) {
        if (connectFailedCallback) connectFailedCallback();
        return;
    }
    if (serverPort < 0 || serverPort > 65535) {
        Log::Error("Connect: port {0} is out of range", serverPort);
        if (connectFailedCallback) connectFailedCallback();
        return;
    }
    // 3. The callbacks of this connect.
    connectDelegate = connectCallback;
    connectFailedDelegate = connectFailedCallback;
    connectTimeOutDelegate = std::move(connectTimeOutCallback);
    Log::Info("Connect to:{0}:{1}", serverIpOrHostName, serverPort);

    // 4. Name resolution (blocking). A failure is a failed connect.
    std::string dnsError;
    const std::vector<engine::IpAddress> addresses = engine::Dns::Resolve(serverIpOrHostName, &dnsError);
    if (addresses.empty()) {
        Log::Error("Dns: {0} does not resolve: {1}", serverIpOrHostName, dnsError);
        if (connectFailedCallback) connectFailedCallback();
        return;
    }
    for (const engine::IpAddress& a : addresses) Log::Info("Dns:{0}", a.ToString());
    const engine::IpAddress& address = addresses.front();

    // 5. A new socket of the address's family replaces the current one; the old one is
    // closed and its worker has ended before the new one starts.
    Log::Info(address.IsIPv6() ? "Connect IPV6" : "Connect IPV4");
    DropLink();
    mDataHolder.Reset();

    auto link = std::make_unique<Link>();
    link->connected = connectDelegate;
    link->failed = connectFailedDelegate;
    link->queueFrames = SizeSetting("net.receiveQueueFrames", kDefaultReceiveQueueFrames);
    link->queueBytes = SizeSetting("net.receiveQueueBytes", kDefaultReceiveQueueBytes);
    Link* raw = link.get();
    engine::TcpSocket::Handlers handlers;
    handlers.onConnect = [this, raw](bool connected, const std::string&) { ReportOutcome(*raw, connected); };
    handlers.onReceive = [this, raw](std::span<const std::uint8_t> bytes) {
        OnReceive(*raw, bytes.data(), bytes.size());
    };
    handlers.onClosed = [raw](engine::TcpCloseReason reason, const std::string& error) {
        raw->dead.store(true);
        raw->ReleaseAwaited();
        if (raw->stop.load()) return;
        if (reason == engine::TcpCloseReason::PeerClosed) {
            Log::Error("socket i<0");
        } else {
            Log::Info("Failed to clientSocket error.{0}", error);
        }
    };
    link->socket = std::make_unique<engine::TcpSocket>(std::move(handlers));
    link_ = std::move(link);
    ++connectionCount_;
    liveReceivers_.fetch_add(1);

    // 6. Arm the countdown, start the connect.
    connectTimePassed.store(connectTimeOut);
    const std::chrono::milliseconds wait(kConnectWaitMs);
    if (!raw->socket->Connect(address, static_cast<std::uint16_t>(serverPort), wait)) {
        connectTimePassed.store(0.0f);
        Log::Error("ConnectedCallback");
        Log::Info("Failed to clientSocket server.");
        if (!raw->reported.exchange(true) && raw->failed) raw->failed();
        return;
    }
    // 7. Wait (real time) for the completion.
    if (!raw->socket->WaitForConnect(wait)) {
        const bool mine = !raw->reported.exchange(true);
        ConnectCallback failed = raw->failed;
        Closed();
        if (mine && failed) failed();
        return;
    }
    // 8. The receive side runs on the socket's worker from the connect on; a connect
    // that failed leaves the socket held and not connected.
    const engine::TcpCloseReason why = raw->socket->CloseReason();
    if (why == engine::TcpCloseReason::ConnectFailed || why == engine::TcpCloseReason::ConnectTimedOut) {
        raw->dead.store(true);
        Log::Info("Failed to clientSocket server.");
    }
}

void SocketHelper::ReportOutcome(Link& link, bool connected) {
    connectTimePassed.store(0.0f);
    Log::Error("ConnectedCallback");
    if (link.stop.load() || link.reported.exchange(true)) return;  // abandoned meanwhile
    if (connected) {
        if (link.connected) link.connected();
    } else {
        if (link.failed) link.failed();
    }
}

// ---- receive (worker thread) ---------------------------------------------------------------

void SocketHelper::OnReceive(Link& link, const std::uint8_t* data, std::size_t size) {
    if (link.stop.load() || link.dead.load()) return;
    const int readers = activeReaders_.fetch_add(1) + 1;
    int seen = maxReaders_.load();
    while (readers > seen && !maxReaders_.compare_exchange_weak(seen, readers)) {
    }
    // The replies that arrived in this piece; their waits end once every frame of the
    // piece is queued, so a reply and what the server sent with it arrive together.
    std::vector<engine::NetworkWait::Ticket> arrived;
    std::size_t offset = 0;
    bool running = true;
    while (running && offset < size && !link.stop.load()) {
        const int piece = static_cast<int>(std::min<std::size_t>(size - offset, kReceivePiece));
        const int taken = mDataHolder.PushData(data + offset, piece);
        offset += static_cast<std::size_t>(taken);
        bufferCapacity_.store(mDataHolder.Capacity());
        while (mDataHolder.IsFinished()) {
            std::vector<std::uint8_t> frame = mDataHolder.TakeRecvData();
            mDataHolder.RemoveFromHead();
            arrived.push_back(link.Arrived(PeekMessageId(frame)));
            if (!Enqueue(link, std::move(frame), arrived)) {
                running = false;
                break;
            }
        }
        if (running && (mDataHolder.IsBroken() || taken == 0)) {
            Log::Error("Failed to clientSocket error. bad frame from the server: {0}; the connection is closed",
                       mDataHolder.IsBroken() ? mDataHolder.BrokenReason() : std::string("no room for the data"));
            link.dead.store(true);
            link.ReleaseAwaited();
            link.socket->Close();  // on the worker: shuts the socket down; the main thread releases it
            break;
        }
    }
    arrived.clear();
    activeReaders_.fetch_sub(1);
}

bool SocketHelper::Enqueue(Link& link, std::vector<std::uint8_t> frame,
                           std::vector<engine::NetworkWait::Ticket>& arrived) {
    std::unique_lock lock(dataQueueMutex_);
    const auto room = [&] {
        return dataQueue.empty() ||
               (dataQueue.size() < link.queueFrames && dataQueueBytes_ + frame.size() <= link.queueBytes);
    };
    if (!room()) {
        // The pump has frames to take first: a reply behind a full queue cannot arrive
        // sooner by waiting for it, so nothing waits for the replies of this connection.
        link.ReleaseAwaited();
        arrived.clear();
        dataQueueRoom_.wait(lock, [&] { return link.stop.load() || room(); });
        if (link.stop.load()) return false;
    }
    dataQueueBytes_ += frame.size();
    dataQueue.push_back(std::move(frame));
    framesReceived_.fetch_add(1);
    if (dataQueue.size() > maxQueuedFrames_.load()) maxQueuedFrames_.store(dataQueue.size());
    if (dataQueueBytes_ > maxQueuedBytes_.load()) maxQueuedBytes_.store(dataQueueBytes_);
    return true;
}

// ---- send ----------------------------------------------------------------------------------

std::vector<std::uint8_t> SocketHelper::BuildFrame(std::uint32_t msgId, std::uint64_t gatewaySession,
                                                   const google::protobuf::Message& body) {
    protocol::MessageHeader header;
    header.set_msg_id(msgId);
    if (gatewaySession != 0) header.set_gateway_session(gatewaySession);
    std::string headerBytes;
    std::string bodyBytes;
    if (!header.SerializeToString(&headerBytes)) throw std::runtime_error("the header does not serialise");
    if (!body.SerializeToString(&bodyBytes)) throw std::runtime_error("the message does not serialise");
    const std::size_t total = 8 + headerBytes.size() + bodyBytes.size();
    if (total > DataHolder::kMaxFrameSize) {
        throw std::runtime_error("the frame of " + std::to_string(total) + " bytes is above the maximum of " +
                                 std::to_string(DataHolder::kMaxFrameSize));
    }
    DataStream frame(false);
    frame.WriteUInt32(static_cast<std::uint32_t>(total));
    frame.WriteUInt32(static_cast<std::uint32_t>(headerBytes.size() + 4));
    frame.WriteRaw(headerBytes);
    frame.WriteRaw(bodyBytes);
    return frame.ToByteArray();
}

void SocketHelper::SendMessage(protocol::EMsgId protocal, MessagePtr req) {
    if (!link_) {
        Log::Error("socket is null");
        RaiseDisconnected();
        return;
    }
    if (!isConnect()) {
        Log::Error("Disconnected with Server.");
        RaiseDisconnected();
        return;
    }
    if (!req) {
        Log::Error("SendMessage protocal:{0}: no message", IdName(protocal));
        return;
    }
    Log::Info("SendMessage protocal:{0} id:{1}", IdName(protocal), static_cast<int>(protocal));
    sendDataQueue.push_back(std::move(req));
    sendProtocalIdQueue.push_back(static_cast<int>(protocal));
}

void SocketHelper::SendMessage(protocol::EMsgId protocal, const google::protobuf::Message& req) {
    MessagePtr copy(req.New());
    copy->CopyFrom(req);
    SendMessage(protocal, std::move(copy));
}

void SocketHelper::Send() {
    if (!link_) return;
    if (!isConnect()) {
        Closed();
        return;
    }
    if (sendDataQueue.empty()) return;
    MessagePtr message = std::move(sendDataQueue.front());
    sendDataQueue.pop_front();
    const int id = sendProtocalIdQueue.front();
    sendProtocalIdQueue.pop_front();

    NetManager* net = NetManager::Instance();
    const std::uint64_t session = net != nullptr ? net->GatewaySession() : 0;
    Log::Info("send msg : {0}{1} gatewaysession:{2}", id, netlog::MessageText(*message), netlog::MaskSession(session));

    std::vector<std::uint8_t> frame;
    try {
        frame = BuildFrame(static_cast<std::uint32_t>(id), session, *message);
    } catch (const std::exception& e) {
        Log::Error("send error : {0}", e.what());
        Closed();
        return;
    }
    // Awaited from before the send: the reply may be cut before the send returns. A send
    // that fails closes the connection, which ends the wait.
    link_->Await(static_cast<std::uint32_t>(id));
    std::string error;
    const engine::TcpSendResult result =
        link_->socket->Send(std::span<const std::uint8_t>(frame), std::chrono::milliseconds(kSendWaitMs), &error);
    switch (result) {
        case engine::TcpSendResult::Sent:
            if (net != nullptr) net->CheckServerResponseTimeOut(static_cast<std::uint32_t>(id));
            break;
        case engine::TcpSendResult::TimedOut:
            Log::Error("协议发送失败!");
            Closed();
            break;
        case engine::TcpSendResult::NotConnected:
        case engine::TcpSendResult::Failed:
            Log::Error("send error : {0}", error);
            Closed();
            break;
    }
}

void SocketHelper::SendCallback() { Log::Info("send success"); }

// ---- close ---------------------------------------------------------------------------------

void SocketHelper::DropLink() {
    if (!link_) return;
    link_->stop.store(true);
    {
        // Wakes a receive side waiting for room in the queue, so that it ends.
        std::lock_guard lock(dataQueueMutex_);
    }
    dataQueueRoom_.notify_all();
    link_->socket->Close();  // shuts down, ends and joins the worker, releases the socket
    link_.reset();
    liveReceivers_.fetch_sub(1);
}

void SocketHelper::Closed() {
    {
        std::lock_guard lock(dataQueueMutex_);
        dataQueue.clear();
        dataQueueBytes_ = 0;
    }
    dataQueueRoom_.notify_all();
    sendDataQueue.clear();
    sendProtocalIdQueue.clear();
    DropLink();
    Log::Info("Socket Closed");
}

// ---- relogin queue -------------------------------------------------------------------------

void SocketHelper::SaveReloginMessage(int protocal, MessagePtr req) {
    Log::Info("SaveReloginMessage protocal:{0}", protocal);
    reloginSendDataQueue.push_back(std::move(req));
    reloginSendProtocalIdQueue.push_back(protocal);
}

void SocketHelper::ReSendReloginSaveMessages() {
    while (!reloginSendDataQueue.empty()) {
        const int id = reloginSendProtocalIdQueue.front();
        Log::Info("ReSendReloginSaveMessages protocal:{0}", id);
        sendDataQueue.push_back(std::move(reloginSendDataQueue.front()));
        sendProtocalIdQueue.push_back(id);
        reloginSendDataQueue.pop_front();
        reloginSendProtocalIdQueue.pop_front();
    }
}

// ---- the pump ------------------------------------------------------------------------------

void SocketHelper::Update() {
    std::vector<std::uint8_t> frame;
    bool have = false;
    {
        std::lock_guard lock(dataQueueMutex_);
        if (!dataQueue.empty()) {
            frame = std::move(dataQueue.front());
            dataQueue.pop_front();
            dataQueueBytes_ -= frame.size();
            have = true;
        }
    }
    if (have) dataQueueRoom_.notify_all();
    if (have) {
        if (NetManager* net = NetManager::Instance()) net->TryDeserialize(frame);
    }
    if (!sendDataQueue.empty()) Send();

    float left = connectTimePassed.load();
    while (left > 0.0f) {
        const float next = left - engine::Time::DeltaTime();
        if (connectTimePassed.compare_exchange_weak(left, next > 0.0f ? next : 0.0f)) {
            if (next <= 0.0f) {
                Closed();
                if (connectTimeOutDelegate) connectTimeOutDelegate();
            }
            break;
        }
    }
}

}  // namespace ZanGame
