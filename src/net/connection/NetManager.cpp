/*
 * Carries the game-server conversation above the socket, from the connect to the last reply.
 * Connect outcomes can be reported on the socket's worker, so they only set atomic flags, which
 * Update consumes on the main thread. Init must come before the first frame, because
 * TryDeserialize drops replies whose id has no parser. SocketHelper arms the watchdog after
 * sending a request, and a parsed reply with a non-zero id disarms it. Expiry and Net_Disconnected
 * both end in ShowDisconnectUI.
 */
#include "net/connection/NetManager.h"

#include <chrono>
#include <exception>

#include "base/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "net/connection/DataStream.h"
#include "net/connection/NetDialogs.h"
#include "net/connection/NetLogText.h"
#include "net/connection/RegisterResponse.h"
#include "net/connection/SocketHelper.h"

namespace ZanGame {

using engine::Log;

namespace {

// "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address (several colons)
// is a host without port.
void ParseServerSetting(const std::string& text, std::string& host, int& port) {
    // host and port are written only when their part is accepted, so the caller's defaults survive
    // an empty or rejected setting.
    if (text.empty()) return;
    std::string h = text;
    std::string p;
    if (h.front() == '[') {
        const std::size_t close = h.find(']');
        if (close == std::string::npos) {
            Log::Warning("NetManager: the setting net.server has an unclosed '['; ignored");
            return;
        }
        // The port is cut out before h is shortened. For "[::1]:7000", close is 4, so p becomes
        // "7000" from index 6 and h becomes "::1".
        if (close + 1 < h.size() && h[close + 1] == ':') p = h.substr(close + 2);
        h = h.substr(1, close - 1);
    } else if (const std::size_t colon = h.find(':');
               colon != std::string::npos && h.find(':', colon + 1) == std::string::npos) {
        p = h.substr(colon + 1);
        h = h.substr(0, colon);
    }
    if (h.empty()) {
        Log::Warning("NetManager: the setting net.server names no host; ignored");
        return;
    }
    // The host is taken before the port is checked: "a:70000" sets host "a" and keeps the previous
    // port.
    host = h;
    if (p.empty()) return;
    char* end = nullptr;
    const long value = std::strtol(p.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "70x" leaves end on 'x' and is
    // refused. A number too large for long comes back as the largest long and fails the range
    // check.
    if (end == nullptr || *end != '\0' || value <= 0 || value > 65535) {
        Log::Warning("NetManager: the port of the setting net.server is not a port number; {0} is kept", port);
        return;
    }
    port = static_cast<int>(value);
}

// Built in one place, so that Init and UnInit name the same object and method when they register
// and remove.
EventManager::InfoHandler DisconnectHandler(NetManager* self) {
    return EventManager::InfoHandler(self, &NetManager::OnNetDisconnected);
}

NetManager::responseDelegate PingHandler(NetManager* self) {
    return NetManager::responseDelegate(self, &NetManager::OnLogicPing);
}

}  // namespace

// Both fallbacks are in place before the setting is parsed: the host from the initialiser, the
// port from its default in the class.
NetManager::NetManager() : serverIpOrHostName_(kBuildServerHost) {
    if (engine::DeviceServices* device = engine::DeviceServices::Current()) {
        ParseServerSetting(device->Settings().Get("net.server"), serverIpOrHostName_, serverGamePort);
    }
}

NetManager::~NetManager() {
    pingTimer.Cancel();
    checkTimeOutRoutine_.Stop();
    checkTimeOutTimer_.Cancel();
}

// ---- lifecycle -----------------------------------------------------------------------------

void NetManager::Init() {
    Singleton<NetManager>::Init();
    // Exactly one registration, however often Init runs.
    EventManager* bus = EventManager::Instance();
    if (bus != nullptr) {
        bus->Remove(EventType::Net_Disconnected, DisconnectHandler(this));
        bus->Register(EventType::Net_Disconnected, DisconnectHandler(this));
    }
    RegisterResponse::RegisterAll();
    // AddRespDelegate skips an equal handler, so a repeated Init does not make one ping reply
    // count twice.
    AddRespDelegate(protocol::E_C2S_LOGIC_PING, PingHandler(this));
    checkTimeOutWFS = engine::WaitForSeconds(CHECK_RESPONSE_TIMEOUT_SECONDS);
}

void NetManager::UnInit() {
    if (EventManager::HasInstance())
        EventManager::Instance()->Remove(EventType::Net_Disconnected, DisconnectHandler(this));
    DelRespDelegate(protocol::E_C2S_LOGIC_PING, PingHandler(this));
    StopPing();
    StopCheckServerResponseTimeOut();
    Singleton<NetManager>::UnInit();
}

// ---- connection ----------------------------------------------------------------------------

void NetManager::Connect() {
    // With session 0, BuildFrame leaves the session out of the header, so requests on the new
    // connection do not carry the old one.
    m_gatewaySession = 0;
    StopPing();
    ++connectAttempts_;
    SocketHelper* helper = SocketHelper::GetInstance();
    if (helper == nullptr) {
        Log::Error("NetManager.Connect: the scene holds no SocketHelper");
        // Takes the same path as a failed connect: the dialog appears at the next Update, not
        // inside this call.
        OnGameConnectFailed();
        return;
    }
    // The callbacks share ownership of the flags and do not capture this, so an outcome reported
    // after the manager is gone still writes to live memory.
    std::shared_ptr<ConnectFlags> flags = flags_;
    // This call blocks during name resolution and the connect wait, and a callback may run before
    // it returns. Either way the outcome is acted on in Update.
    helper->Connect(
        serverIpOrHostName_, serverGamePort,
        [flags] {
            Log::Info("OnGameConnected");
            flags->isServerConnected.store(true);
        },
        [flags] {
            flags->isServerConnectFailed.store(true);
            Log::Info("OnGameConnectFailed");
        },
        nullptr);
}

void NetManager::OnGameConnected() {
    Log::Info("OnGameConnected");
    flags_->isServerConnected.store(true);
}

void NetManager::OnGameConnectFailed() {
    flags_->isServerConnectFailed.store(true);
    Log::Info("OnGameConnectFailed");
}

void NetManager::Update() {
    // exchange reads and clears in one step, so an outcome stored by the worker at the same moment
    // is neither lost nor handled twice.
    if (flags_->isServerConnected.exchange(false)) {
        Log::Info("server connected");
        if (EventManager* bus = EventManager::Instance()) bus->Send(EventType::LoginAuth);
    }
    if (flags_->isServerConnectFailed.exchange(false)) {
        Log::Info("server connectfailed");
        NetDialogs::ShowDisconnectTips();
    }
}

void NetManager::ShowDisconnectUI(const std::string& title, const std::string& content) {
    (void)title;
    (void)content;
    // Closed does not send Net_Disconnected, so calling this from OnNetDisconnected does not loop
    // back.
    if (SocketHelper* helper = SocketHelper::GetInstance()) helper->Closed();
    NetDialogs::ShowDisconnectTips();
}

void NetManager::OnNetDisconnected(const EventInfo* info) {
    (void)info;
    // Stopped before the dialog, so that no later ping or expiry reports the same lost connection
    // again.
    StopCheckServerResponseTimeOut();
    StopPing();
    ShowDisconnectUI("", "");
}

// ---- replies -------------------------------------------------------------------------------

void NetManager::AddRespDelegate(protocol::EMsgId protocolId, responseDelegate d) {
    // The lookup creates an empty list for a new id. The size logged below is the index the
    // handler gets, 0 for the first.
    std::vector<responseDelegate>& list = mDelegateMapping[static_cast<int>(protocolId)];
    for (const responseDelegate& existing : list) {
        if (existing == d) return;
    }
    Log::Info("AddRespDelegate protocol:{0} handler:{1}", static_cast<int>(protocolId), list.size());
    list.push_back(std::move(d));
}

void NetManager::DelRespDelegate(protocol::EMsgId protocolId, const responseDelegate& d) {
    auto it = mDelegateMapping.find(static_cast<int>(protocolId));
    if (it == mDelegateMapping.end()) return;
    std::vector<responseDelegate>& list = it->second;
    // One match is enough, since AddRespDelegate admits no duplicates. Returning at once also
    // avoids using the iterator that erase invalidated.
    for (auto d2 = list.begin(); d2 != list.end(); ++d2) {
        if (*d2 == d) {
            list.erase(d2);
            return;
        }
    }
}

std::size_t NetManager::DelegateCount(int protocol) const {
    auto it = mDelegateMapping.find(protocol);
    return it == mDelegateMapping.end() ? 0 : it->second.size();
}

std::shared_ptr<google::protobuf::Message> NetManager::TryDeserialize(std::span<const std::uint8_t> buffer) {
    // Also keeps size() - 8 below from wrapping around.
    if (buffer.size() < 8) {
        Log::Error("TryDeserialize: a frame of {0} bytes cannot hold its two lengths; dropped", buffer.size());
        return nullptr;
    }
    protocol::MessageHeader header;
    std::uint32_t headerField = 0;
    try {
        DataStream stream(buffer, false);
        stream.ReadUInt32();  // the total length, not used
        headerField = stream.ReadUInt32();
        // The field counts its own four bytes. In a frame of 30 bytes with field 14, the header
        // takes 10 bytes, the body starts at 14 + 4 = 18 and has 12. A field below 4 would wrap in
        // the subtraction.
        if (headerField < 4 || headerField - 4 > buffer.size() - 8) {
            Log::Error("TryDeserialize: header length field {0} does not fit a frame of {1} bytes; dropped",
                       headerField, buffer.size());
            return nullptr;
        }
        const std::vector<std::uint8_t> headerBytes = stream.ReadBytes(static_cast<int>(headerField - 4));
        if (!header.ParseFromArray(headerBytes.data(), static_cast<int>(headerBytes.size()))) {
            Log::Error("TryDeserialize: the header is not a MessageHeader; dropped");
            return nullptr;
        }
    } catch (const std::exception& e) {
        Log::Error("TryDeserialize: {0}; dropped", e.what());
        return nullptr;
    }

    // Only a reply that parses with the parser of its id counts as an answer: it brings
    // the session and stops the watchdog. One of an id nobody registered, or whose body
    // does not parse, is logged and dropped as if it had not come, so a request it
    // pretends to answer still times out.
    const std::uint32_t id = header.msg_id();
    auto parser = mProtocolMapping.find(static_cast<int>(id));
    std::shared_ptr<google::protobuf::Message> message;
    if (parser != mProtocolMapping.end()) message = parser->second(buffer.subspan(headerField + 4));
    // A ping reply has id 0 and must not pass for the answer to a pending request, so it changes
    // neither session nor watchdog.
    if (message && id != 0) {
        m_gatewaySession = header.gateway_session();
        StopCheckServerResponseTimeOut();
    }
    Log::Error("m_gatewaySession:{0}", netlog::MaskSession(m_gatewaySession));

    // An error code does not end the dispatch: handlers still receive the reply with its header.
    // For code 28 the connection is already closed when they run.
    if (header.errcode() != 0) {
        Log::Error("error : {0}", netlog::MessageText(header));
        if (header.errcode() == 28) ShowDisconnectUI("", "");
    }

    if (parser == mProtocolMapping.end()) {
        Log::Error("no register protocol : {0}!please reg to RegisterResponse Script.", id);
        return nullptr;
    }
    if (!message) {
        Log::Error("TryDeserialize: the body of id {0} does not parse; dropped as no reply", id);
        return nullptr;
    }
    Log::Info("recieve msg : {0}{1}", id, netlog::MessageText(*message));

    auto handlers = mDelegateMapping.find(static_cast<int>(id));
    if (handlers != mDelegateMapping.end()) {
        // The list as it is now: handlers added or removed meanwhile count from the next reply.
        const std::vector<responseDelegate> snapshot = handlers->second;
        for (const responseDelegate& d : snapshot) {
            // Caught per handler, so one that throws does not keep the reply from those after it.
            try {
                d(IMessageResponse(header, message));
            } catch (const std::exception& e) {
                Log::Error("a reply handler of id {0} failed: {1}", id, e.what());
            }
        }
    }
    return message;
}

// ---- keep-alive ping -----------------------------------------------------------------------

void NetManager::SendPing() {
    // SendMessage only queues the ping, so the measured lag includes its wait in the send queue.
    pingStartTime = engine::Time::SystemNow();
    SocketHelper* helper = SocketHelper::GetInstance();
    if (helper == nullptr) {
        Log::Error("socket is null");
        if (EventManager* bus = EventManager::Instance()) bus->Send(EventType::Net_Disconnected);
        return;
    }
    helper->SendMessage(protocol::E_C2S_LOGIC_PING, std::make_unique<protocol::req_E_C2S_LOGIC_PING>());
}

void NetManager::StartPing() {
    StopPing();
    // The timer first, so that a ping raising Net_Disconnected stops it at once.
    pingTimer = engine::Timer::Every(kPingPeriodSeconds, [] {
        if (NetManager::HasInstance()) NetManager::Instance()->SendPing();
    });
    SendPing();
}

void NetManager::StopPing() {
    pingTimer.Cancel();
    pingTimer = {};
}

void NetManager::OnLogicPing(const IMessageResponse& response) {
    (void)response;
    // The cast drops fractions: 41.9 ms is stored as 41.
    const auto lag = std::chrono::duration_cast<std::chrono::milliseconds>(engine::Time::SystemNow() - pingStartTime);
    lastPingLagMs_ = lag.count();
    Log::Info("recieve ping lag:{0}ms", lastPingLagMs_);
}

// ---- response watchdog ---------------------------------------------------------------------

engine::Routine NetManager::WatchdogRoutine(engine::WaitForSeconds wait, std::uint64_t serial) {
    // The manager may be gone after the wait, so the routine holds only its own copies and asks
    // for the instance again.
    co_await wait;
    if (NetManager::HasInstance()) NetManager::Instance()->OnWatchdogExpired(serial);
}

void NetManager::CheckServerResponseTimeOut(std::uint32_t msgId) {
    // Pings do not arm the watchdog, matching TryDeserialize, where their replies do not disarm
    // it.
    if (msgId == 0) return;
    StopCheckServerResponseTimeOut();
    // Each arming gets a new number. If request 4 is followed by request 5, a late expiry carrying
    // 4 no longer matches and is ignored.
    const std::uint64_t serial = ++watchdogSerial_;
    SocketHelper* host = SocketHelper::GetInstance();
    if (host != nullptr && host->Owner() != nullptr && host->Owner()->ActiveInHierarchy()) {
        checkTimeOutRoutine_ = host->StartRoutine(WatchdogRoutine(checkTimeOutWFS, serial));
    }
    // Asks the handle instead of using an else, so a routine that was not started also falls back
    // to the timer.
    if (!checkTimeOutRoutine_.IsRunning()) {
        // No component to host the routine: a one-shot timer on the same game time.
        checkTimeOutTimer_ = engine::Timer::Every(CHECK_RESPONSE_TIMEOUT_SECONDS, [serial] {
            if (NetManager::HasInstance()) NetManager::Instance()->OnWatchdogExpired(serial);
        });
    }
}

void NetManager::StopCheckServerResponseTimeOut() {
    checkTimeOutRoutine_.Stop();
    checkTimeOutRoutine_ = {};
    checkTimeOutTimer_.Cancel();
    checkTimeOutTimer_ = {};
}

bool NetManager::IsWatchdogRunning() const { return checkTimeOutRoutine_.IsRunning() || checkTimeOutTimer_.IsActive(); }

void NetManager::OnWatchdogExpired(std::uint64_t serial) {
    if (serial != watchdogSerial_) return;
    // The timer repeats by nature; cancelling it at its first tick makes it one-shot.
    checkTimeOutTimer_.Cancel();
    checkTimeOutTimer_ = {};
    // Only the handle is let go, without Stop: this call may be running inside that routine, which
    // ends by itself on return.
    checkTimeOutRoutine_ = {};
    Log::Error("no reply from the server within {0} s", CHECK_RESPONSE_TIMEOUT_SECONDS);
    ShowDisconnectUI("", "");
}

}  // namespace ZanGame
