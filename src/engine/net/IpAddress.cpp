/*
 * Converts addresses between text, raw bytes and the system's socket structures. Parse and
 * FromSockaddr fill the family, the bytes and the scope id, which ToString and ToSockaddr read
 * back. For IPv4 the last 12 bytes and the scope stay zero, so the member-by-member comparison
 * holds for both families.
 */
#include "engine/net/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>

namespace engine {

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    // "[]" becomes empty here and is turned down by the next check.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() > 64) return std::nullopt;
    IpAddress out;
    std::string s(text);
    if (s.find(':') == std::string::npos) {
        in_addr a4{};
        // inet_pton wants all four decimal parts, so a short form such as "127.1" is refused.
        if (::inet_pton(AF_INET, s.c_str(), &a4) != 1) return std::nullopt;
        out.family_ = AddressFamily::IPv4;
        std::memcpy(out.bytes_.data(), &a4, 4);
        return out;
    }
    std::uint32_t scope = 0;
    size_t percent = s.find('%');
    if (percent != std::string::npos) {
        const char* first = s.data() + percent + 1;
        const char* last = s.data() + s.size();
        auto [end, ec] = std::from_chars(first, last, scope);
        // The zone must be a number to its last character: "%2" gives scope 2, while "%", "%2x"
        // and "%eth0" fail.
        if (ec != std::errc() || end != last || first == last) return std::nullopt;
        // inet_pton does not take a zone, so "fe80::1%2" is cut to "fe80::1".
        s.resize(percent);
    }
    in6_addr a6{};
    if (::inet_pton(AF_INET6, s.c_str(), &a6) != 1) return std::nullopt;
    out.family_ = AddressFamily::IPv6;
    std::memcpy(out.bytes_.data(), &a6, 16);
    out.scopeId_ = scope;
    return out;
}

IpAddress IpAddress::LoopbackV4() { return *Parse("127.0.0.1"); }
IpAddress IpAddress::LoopbackV6() { return *Parse("::1"); }

std::optional<IpAddress> IpAddress::FromSockaddr(const sockaddr* address) {
    if (!address) return std::nullopt;
    IpAddress out;
    if (address->sa_family == AF_INET) {
        sockaddr_in in4;
        // Copying avoids alignment and aliasing trouble with a cast pointer. The caller's memory
        // must hold the full structure for its family.
        std::memcpy(&in4, address, sizeof in4);
        out.family_ = AddressFamily::IPv4;
        std::memcpy(out.bytes_.data(), &in4.sin_addr, 4);
        return out;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, address, sizeof in6);
        out.family_ = AddressFamily::IPv6;
        std::memcpy(out.bytes_.data(), &in6.sin6_addr, 16);
        out.scopeId_ = in6.sin6_scope_id;
        return out;
    }
    return std::nullopt;
}

bool IpAddress::IsLoopback() const {
    if (family_ == AddressFamily::IPv4) return bytes_[0] == 127;
    static constexpr std::array<std::uint8_t, 16> kLoopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (bytes_ == kLoopback6) return true;
    // ::ffff:127.x.x.x
    for (int i = 0; i < 10; ++i) {
        if (bytes_[i] != 0) return false;
    }
    return bytes_[10] == 0xff && bytes_[11] == 0xff && bytes_[12] == 127;
}

std::string IpAddress::ToString() const {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (family_ == AddressFamily::IPv4) {
        ::inet_ntop(AF_INET, bytes_.data(), buffer, sizeof buffer);
        return buffer;
    }
    ::inet_ntop(AF_INET6, bytes_.data(), buffer, sizeof buffer);
    std::string out = buffer;
    // Scope 0 means no zone and is not written, so Parse reads the text back to an equal address.
    if (scopeId_ != 0) out += "%" + std::to_string(scopeId_);
    return out;
}

unsigned IpAddress::ToSockaddr(std::uint16_t port, sockaddr_storage& out) const {
    std::memset(&out, 0, sizeof out);
    if (family_ == AddressFamily::IPv4) {
        sockaddr_in in4{};
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        std::memcpy(&in4.sin_addr, bytes_.data(), 4);
        std::memcpy(&out, &in4, sizeof in4);
        // The length of the family's own structure, not of the larger storage.
        return sizeof in4;
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    std::memcpy(&in6.sin6_addr, bytes_.data(), 16);
    in6.sin6_scope_id = scopeId_;
    std::memcpy(&out, &in6, sizeof in6);
    return sizeof in6;
}

}  // namespace engine
