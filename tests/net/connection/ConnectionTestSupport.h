#pragma once
// Shared pieces of the connection tests: a fresh engine with the application's
// SocketHelper, device services pointing the message layer at a loopback game server,
// a recorder for the disconnect dialog and the events, and frame pumping bounded by
// real time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/EventManager.h"
#include "base/Singleton.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/NetTestUtil.h"
#include "net/connection/NetDialogs.h"
#include "net/connection/NetManager.h"
#include "net/connection/SocketHelper.h"
#include "net/gameserver/LoopbackGameServer.h"

namespace nettest {

using namespace std::chrono_literals;

inline std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

inline std::string HexOf(const std::string& bytes) {
    return HexOf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The application side of the connection, driven frame by frame.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ZanGame::Singletons::DestroyAll();
        ZanGame::NetDialogs::SetShowDisconnectTips([this] { ++dialogs; });
    }

    void TearDown() override {
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();  // the SocketHelper goes: its connection closes, its worker is joined
        engine::DeviceServices::Install(nullptr);
        ZanGame::NetDialogs::SetShowDisconnectTips({});
    }

    // Device services whose "net.server" names the server, the application object with
    // its SocketHelper, the message layer, and recorders on the bus.
    void StartApp(const std::string& server) {
        engine::DeviceSettings settings;
        settings.Set("paths.data", temp.Path());
        if (!server.empty()) settings.Set("net.server", server);
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
        app = engine::SceneObject::Create("App");
        helper = app->AddComponent<ZanGame::SocketHelper>();
        net = ZanGame::NetManager::Instance();
        bus = ZanGame::EventManager::Instance();
        bus->Register(ZanGame::EventType::LoginAuth, ZanGame::EventManager::Handler([this] { ++loginAuth; }));
        bus->Register(ZanGame::EventType::Net_Disconnected,
                      ZanGame::EventManager::Handler([this] { ++disconnectedEvents; }));
    }
    void StartApp(const gameserver::LoopbackGameServer& server) {
        StartApp(server.Host() + ":" + std::to_string(server.Port()));
        server_ = &server;
    }

    // One frame as the application runs it: the message layer's Update, then the engine.
    void Step(double realDelta = 1.0 / 60.0) {
        if (ZanGame::NetManager::HasInstance()) ZanGame::NetManager::Instance()->Update();
        engine::Engine::Current().Frame(realDelta);
    }
    // Frames until `done`, at most `timeout` of real time; each frame advances the
    // virtual clock by `realDelta`.
    bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms,
                   double realDelta = 1.0 / 60.0) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            Step(realDelta);
            std::this_thread::sleep_for(1ms);
        }
    }
    void Steps(int n, double realDelta = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Step(realDelta);
    }

    // Connects through the message layer and waits for LoginAuth and, with a loopback
    // server, for that server to have accepted the connection: the client's connect
    // completes in the kernel's backlog, before the server's accept, so without the
    // second wait the test could act on a connection the server does not know yet.
    bool ConnectAndWait() {
        const int before = loginAuth;
        const std::size_t accepted = server_ ? server_->ConnectionCount() : 0;
        net->Connect();
        if (!StepUntil([&] { return loginAuth > before; })) return false;
        return !server_ || server_->WaitForConnections(accepted + 1, 5s);
    }

    engine::nettest::TempFolder temp;
    const gameserver::LoopbackGameServer* server_ = nullptr;
    engine::SceneObject* app = nullptr;
    ZanGame::SocketHelper* helper = nullptr;
    ZanGame::NetManager* net = nullptr;
    ZanGame::EventManager* bus = nullptr;
    int dialogs = 0;
    int loginAuth = 0;
    int disconnectedEvents = 0;
};

}  // namespace nettest
