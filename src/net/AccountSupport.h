#pragma once
// Pieces shared by the login component, the Facebook manager and the analytics router.

#include <string>

#include <google/protobuf/message.h>

#include "engine/device/DeviceServices.h"
#include "net/protocol/enum.pb.h"

namespace ZanGame::account {

// The installed device services; null (logged, naming `what`) without them.
engine::DeviceServices* Services(const char* what);

// Queues a request on the game-server connection; logged when there is no transport.
// True when it was queued (a connected transport); false when it was dropped.
bool SendToServer(protocol::EMsgId id, const google::protobuf::Message& message);

// `text` with every occurrence of `secret` replaced by "***" (nothing for an empty
// secret).
std::string Scrub(std::string text, const std::string& secret);

}  // namespace ZanGame::account
