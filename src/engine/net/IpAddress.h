#pragma once
// An IPv4 or IPv6 address as a value: parsed from and written as text, compared,
// and turned into a socket address for a port.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;
struct sockaddr_storage;

namespace engine {

enum class AddressFamily { IPv4, IPv6 };

class IpAddress {
public:
    // 0.0.0.0
    IpAddress() = default;

    // A numeric address: dotted IPv4 ("127.0.0.1") or IPv6 ("::1", "fe80::1%2" with a
    // numeric zone, optionally in brackets "[::1]"). None for anything else; names are
    // not resolved here (see Dns.h).
    static std::optional<IpAddress> Parse(std::string_view text);
    static IpAddress LoopbackV4();  // 127.0.0.1
    static IpAddress LoopbackV6();  // ::1
    // From a socket address of family AF_INET or AF_INET6; none for other families.
    static std::optional<IpAddress> FromSockaddr(const sockaddr* address);

    AddressFamily Family() const { return family_; }
    bool IsIPv6() const { return family_ == AddressFamily::IPv6; }
    // 127.0.0.0/8, ::1 and IPv4-mapped loopback (::ffff:127.x.x.x).
    bool IsLoopback() const;

    // "127.0.0.1", "::1", "fe80::1%2".
    std::string ToString() const;

    // Fills `out` for this address and `port`; returns the length to pass to connect/bind.
    unsigned ToSockaddr(std::uint16_t port, sockaddr_storage& out) const;

    bool operator==(const IpAddress& other) const = default;

private:
    AddressFamily family_ = AddressFamily::IPv4;
    // Network byte order; IPv4 uses the first 4 bytes.
    std::array<std::uint8_t, 16> bytes_{};
    std::uint32_t scopeId_ = 0;
};

}  // namespace engine
