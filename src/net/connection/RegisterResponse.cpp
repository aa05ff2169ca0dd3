/*
 * Ties four message ids to the protobuf types that parse their replies.
 */
#include "net/connection/RegisterResponse.h"

#include "net/connection/NetManager.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/enum.pb.h"

namespace ZanGame {

void RegisterResponse::RegisterAll() {
    NetManager* net = NetManager::Instance();
    if (net == nullptr) return;
    // AddProtocol assigns by id, so running this again replaces the same entries and adds none.
    net->AddProtocol<protocol::rep_E_C2S_LOGIC_PING>(protocol::E_C2S_LOGIC_PING);
    net->AddProtocol<protocol::rep_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT);
    net->AddProtocol<protocol::rep_E_C2S_LOGIN>(protocol::E_C2S_LOGIN);
    net->AddProtocol<protocol::rep_E_C2S_BIND_ACCOUNT>(protocol::E_C2S_BIND_ACCOUNT);
}

}  // namespace ZanGame
