/*
 * Gives the account and analytics code one guarded way to reach the device services and the game
 * server, and blanks secrets out of texts.
 */
#include "net/AccountSupport.h"

#include "engine/core/Log.h"
#include "net/connection/SocketHelper.h"

namespace ZanGame::account {

engine::DeviceServices* Services(const char* what) {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) engine::Log::Error("{0}: no device services are installed", what);
    return services;
}

bool SendToServer(protocol::EMsgId id, const google::protobuf::Message& message) {
    SocketHelper* socket = SocketHelper::GetInstance();
    if (socket == nullptr) {
        engine::Log::Error("SendMessage {0}: there is no game-server transport", static_cast<int>(id));
        return false;
    }
    // Read before the send, so the result tells the connection state the message met.
    const bool queued = socket->isConnect();
    socket->SendMessage(id, message);
    return queued;
}

std::string Scrub(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    // The search resumes behind the three asterisks just written, so a secret that is itself "*"
    // cannot match its own replacement and loop forever.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

}  // namespace ZanGame::account
