#pragma once
// Name resolution through the system resolver (hosts file, DNS).

#include <string>
#include <string_view>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine::Dns {

// The addresses of a host name, in the resolver's order without duplicates; a
// numeric address (see IpAddress::Parse) resolves to itself without a lookup.
// Blocks the calling thread for as long as the resolver takes. Empty, with a reason
// in `error`, when nothing resolves (an empty name resolves to nothing).
// Address families the machine has no configured address for are left out.
std::vector<IpAddress> Resolve(std::string_view host, std::string* error = nullptr);

}  // namespace engine::Dns
