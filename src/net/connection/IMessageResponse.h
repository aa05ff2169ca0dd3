#pragma once
// What a reply handler of the game-server message layer receives: the
// header of the reply and the parsed message. Built anew for every handler call.

#include <google/protobuf/message.h>

#include <memory>

#include "net/protocol/msg_header.pb.h"

namespace ZanGame {

class IMessageResponse {
public:
    IMessageResponse() = default;
    IMessageResponse(protocol::MessageHeader h, std::shared_ptr<const google::protobuf::Message> r)
        : header(std::move(h)), result(std::move(r)) {}

    // The result as a message of type T, or null when it is none or of another type.
    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(result.get());
    }

    protocol::MessageHeader header;
    std::shared_ptr<const google::protobuf::Message> result;
};

}  // namespace ZanGame
