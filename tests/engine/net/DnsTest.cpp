/*
 * Puts the numeric address type and the resolver through their paces. Literals are parsed, printed
 * and parsed again, then turned into socket structures and back. The resolver then has to hand
 * back addresses of that same type for a literal and for a host name, and an empty list with an
 * error text for an empty name.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/net/Dns.h"
#include "engine/net/IpAddress.h"

namespace engine {
namespace {

TEST(IpAddressTest, ParsesNumericAddressesOnly) {
    struct Case {
        const char* text;
        bool valid;
        AddressFamily family;
        const char* written;
    };
    // IPv6 is written in its short lower-case form without brackets, so 2001:DB8:0:0:0:0:0:1
    // prints as 2001:db8::1. A numeric scope such as %3 is kept, while an interface name is
    // refused.
    const Case cases[] = {
        {"127.0.0.1", true, AddressFamily::IPv4, "127.0.0.1"},
        {"10.1.2.3", true, AddressFamily::IPv4, "10.1.2.3"},
        {"::1", true, AddressFamily::IPv6, "::1"},
        {"[::1]", true, AddressFamily::IPv6, "::1"},
        {"2001:DB8:0:0:0:0:0:1", true, AddressFamily::IPv6, "2001:db8::1"},
        {"fe80::1%3", true, AddressFamily::IPv6, "fe80::1%3"},
        {"fe80::1%eth0", false, {}, ""},
        {"256.0.0.1", false, {}, ""},
        {"localhost", false, {}, ""},
        {"", false, {}, ""},
        {"1.2.3", false, {}, ""},
    };
    for (const Case& c : cases) {
        auto a = IpAddress::Parse(c.text);
        ASSERT_EQ(a.has_value(), c.valid) << c.text;
        if (!a) continue;
        EXPECT_EQ(a->Family(), c.family) << c.text;
        EXPECT_EQ(a->ToString(), c.written) << c.text;
        EXPECT_EQ(IpAddress::Parse(a->ToString()), a) << c.text;
    }
}

TEST(IpAddressTest, LoopbackAndSocketAddressRoundTrip) {
    EXPECT_TRUE(IpAddress::LoopbackV4().IsLoopback());
    EXPECT_TRUE(IpAddress::LoopbackV6().IsLoopback());
    EXPECT_TRUE(IpAddress::Parse("127.8.9.10")->IsLoopback());
    // An IPv4 address mapped into IPv6 is judged by the IPv4 part inside it.
    EXPECT_TRUE(IpAddress::Parse("::ffff:127.0.0.1")->IsLoopback());
    EXPECT_FALSE(IpAddress::Parse("128.0.0.1")->IsLoopback());
    EXPECT_FALSE(IpAddress::Parse("::2")->IsLoopback());

    for (const char* text : {"192.168.1.20", "fe80::1%3"}) {
        const IpAddress a = *IpAddress::Parse(text);
        sockaddr_storage storage;
        const unsigned length = a.ToSockaddr(4321, storage);
        EXPECT_EQ(length, a.IsIPv6() ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
        EXPECT_EQ(IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&storage)), a) << text;
    }
}

TEST(DnsTest, ResolvesLiteralsLocalhostAndReportsFailures) {
    std::string error;
    auto literal = Dns::Resolve("127.0.0.1", &error);
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_EQ(literal[0], IpAddress::LoopbackV4());

    auto local = Dns::Resolve("localhost", &error);
    ASSERT_FALSE(local.empty()) << error;
    for (const IpAddress& a : local) EXPECT_TRUE(a.IsLoopback()) << a.ToString();

    // The string is shared with the calls above, so old text must go or the last check could pass
    // on it.
    error.clear();
    EXPECT_TRUE(Dns::Resolve("", &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine
