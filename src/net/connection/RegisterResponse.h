#pragma once
// The static table of reply parsers of the game-server message layer:
//
//   0 E_C2S_LOGIC_PING    rep_E_C2S_LOGIC_PING
//   2 E_C2S_AUTH_ACCOUNT  rep_E_C2S_AUTH_ACCOUNT
//   1000 E_C2S_LOGIN      rep_E_C2S_LOGIN
//   10 E_C2S_BIND_ACCOUNT rep_E_C2S_BIND_ACCOUNT
//
// No other id has a parser; replies of any other id are logged and dropped.

namespace ZanGame {

class RegisterResponse {
public:
    RegisterResponse() = delete;
    // NetManager::AddProtocol for the four rows, in the order 0, 2, 1000, 10.
    static void RegisterAll();
};

}  // namespace ZanGame
