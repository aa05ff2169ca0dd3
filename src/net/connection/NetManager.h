#pragma once
// The game-server message layer: opens the connection through the
// transport (SocketHelper), turns its outcome into the LoginAuth event or
// the disconnect dialog, takes every received frame apart, keeps the gateway session,
// parses each reply with the parser registered for its id and hands it to the reply
// handlers of that id, runs the keep-alive ping and the response watchdog, and reacts
// to a lost connection.
//
//     NetManager* net = NetManager::Instance();          // Init registers the handlers
//     net->AddRespDelegate(protocol::E_C2S_AUTH_ACCOUNT,
//                          NetManager::responseDelegate(this, &Login::OnAuth));
//     net->Connect();                                    // the scripts do this
//     net->Update();                                     // every frame, by the application
//
// Timing: the ping is a looping engine::Timer of 5 s of game time; the watchdog a
// routine on the transport's component waiting 20 s of game time (both frozen at
// time scale 0). When no transport component can host the routine, a one-shot game-time
// timer stands in.
//
// Safety rules: a frame that cannot be taken apart is dropped with an error log; a
// reply of an id without a parser, or whose body does not parse, is logged and treated
// as no reply at all (the session stays, the watchdog keeps running);
// the session is logged masked (last four characters) and message texts hide the
// account and session (NetLogText.h). Main thread only, except OnGameConnected and
// OnGameConnectFailed, which only set atomic flags.

#include <google/protobuf/message.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/EventInfo.h"
#include "base/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Timer.h"
#include "net/connection/IMessageResponse.h"
#include "net/protocol/enum.pb.h"

namespace ZanGame {

class NetManager : public Singleton<NetManager> {
public:
    using responseDelegate = engine::Delegate<void(const IMessageResponse&)>;
    // From the body bytes to the parsed message, or null when they do not parse.
    using Parser = std::function<std::shared_ptr<google::protobuf::Message>(std::span<const std::uint8_t>)>;

    // The gateway host of this build; a name that resolves nowhere, so that a run
    // without --server (setting "net.server") never reaches out of the machine.
    static constexpr const char* kBuildServerHost = "gateway.zangame.invalid";
    static constexpr int kDefaultServerPort = 30000;
    static constexpr float CHECK_RESPONSE_TIMEOUT_SECONDS = 20.0f;
    static constexpr float kPingPeriodSeconds = 5.0f;

    // Host and port: the build's, unless the installed device services carry the
    // setting "net.server" ("host", "host:port", "[v6]:port").
    NetManager();
    ~NetManager() override;

    // ---- lifecycle ----
    // Registers OnNetDisconnected for Net_Disconnected, the four reply parsers, OnLogicPing
    // for id 0 and makes the 20 s wait; a further call registers nothing a second time.
    void Init() override;
    // Removes the disconnect handler and the ping handler (the parser table stays);
    // stops the ping and the watchdog.
    void UnInit() override;

    // ---- connection ----
    // Session 0, ping stopped, then SocketHelper::Connect(host, port, connected, failed).
    void Connect();
    // Each frame: a connection that came up sends LoginAuth; a failed one shows the
    // disconnect dialog.
    void Update();
    void OnGameConnected();
    void OnGameConnectFailed();
    // Closes the connection and shows the disconnect dialog (the texts are not used).
    void ShowDisconnectUI(const std::string& title = "", const std::string& content = "");
    // Handler of Net_Disconnected: watchdog and ping stopped, then ShowDisconnectUI.
    void OnNetDisconnected(const EventInfo* info);

    // ---- replies ----
    template <class T>
    void AddProtocol(int protocol);
    void AddRespDelegate(protocol::EMsgId protocolId, responseDelegate d);
    void DelRespDelegate(protocol::EMsgId protocolId, const responseDelegate& d);
    // Takes one received frame apart and dispatches it; the parsed message or null.
    std::shared_ptr<google::protobuf::Message> TryDeserialize(std::span<const std::uint8_t> buffer);

    std::uint64_t GatewaySession() const { return m_gatewaySession; }
    void ClearGateWaySession() { m_gatewaySession = 0; }

    // ---- keep-alive ping ----
    void StartPing();
    void StopPing();
    void OnLogicPing(const IMessageResponse& response);

    // ---- response watchdog ----
    void CheckServerResponseTimeOut(std::uint32_t msgId);
    void StopCheckServerResponseTimeOut();

    // ---- settings ----
    const std::string& serverIpOrHostName() const { return serverIpOrHostName_; }
    int serverGamePort = kDefaultServerPort;

    // ---- state, for diagnostics and tests ----
    bool IsPinging() const { return pingTimer.IsActive(); }
    bool IsWatchdogRunning() const;
    bool HasParser(int protocol) const { return mProtocolMapping.count(protocol) != 0; }
    std::size_t ParserCount() const { return mProtocolMapping.size(); }
    std::size_t DelegateCount(int protocol) const;
    // The last ping lag in whole milliseconds (-1 before the first reply).
    long long LastPingLagMs() const { return lastPingLagMs_; }
    std::uint32_t ConnectAttempts() const { return connectAttempts_; }

private:
    struct ConnectFlags {
        std::atomic<bool> isServerConnected{false};
        std::atomic<bool> isServerConnectFailed{false};
    };

    void SendPing();
    void OnWatchdogExpired(std::uint64_t serial);
    static engine::Routine WatchdogRoutine(engine::WaitForSeconds wait, std::uint64_t serial);

    std::string serverIpOrHostName_;
    std::map<int, Parser> mProtocolMapping;
    std::map<int, std::vector<responseDelegate>> mDelegateMapping;
    std::uint64_t m_gatewaySession = 0;
    std::chrono::system_clock::time_point pingStartTime{};
    std::shared_ptr<ConnectFlags> flags_ = std::make_shared<ConnectFlags>();
    engine::TimerHandle pingTimer;
    // The running watchdog: a routine on the transport's component, or the stand-in timer.
    engine::RoutineHandle checkTimeOutRoutine_;
    engine::TimerHandle checkTimeOutTimer_;
    std::uint64_t watchdogSerial_ = 0;
    engine::WaitForSeconds checkTimeOutWFS{CHECK_RESPONSE_TIMEOUT_SECONDS};
    long long lastPingLagMs_ = -1;
    std::uint32_t connectAttempts_ = 0;
};

template <class T>
void NetManager::AddProtocol(int protocol) {
    // One parser object per message type, shared by every id that uses it.
    static const Parser parser = [](std::span<const std::uint8_t> bytes) -> std::shared_ptr<google::protobuf::Message> {
        auto message = std::make_shared<T>();
        if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return nullptr;
        return message;
    };
    mProtocolMapping[protocol] = parser;
}

}  // namespace ZanGame
