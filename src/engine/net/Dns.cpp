/*
 * Turns a host name into addresses, trying the cheap answers before the blocking one: a numeric
 * address is returned as it stands, and getaddrinfo is asked only for what remains.
 */
#include "engine/net/Dns.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace engine::Dns {

std::vector<IpAddress> Resolve(std::string_view host, std::string* error) {
    std::vector<IpAddress> out;
    if (host.empty()) {
        if (error) *error = "empty host name";
        return out;
    }
    if (auto literal = IpAddress::Parse(host)) {
        out.push_back(*literal);
        return out;
    }
    // The view may hold a NUL that c_str() would end at: "a\0b" would look up "a".
    if (host.find('\0') != std::string_view::npos) {
        if (error) *error = "invalid host name";
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // With one socket type fixed, the resolver does not repeat an address for stream, datagram and
    // raw sockets.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const std::string name(host);
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        if (error) *error = "cannot resolve '" + name + "': " + ::gai_strerror(rc);
        return out;
    }
    for (addrinfo* it = list; it; it = it->ai_next) {
        auto address = IpAddress::FromSockaddr(it->ai_addr);
        if (address && std::find(out.begin(), out.end(), *address) == out.end()) out.push_back(*address);
    }
    ::freeaddrinfo(list);
    if (out.empty() && error) *error = "cannot resolve '" + name + "': no address";
    return out;
}

}  // namespace engine::Dns
