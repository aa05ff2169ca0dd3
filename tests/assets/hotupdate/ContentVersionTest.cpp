/*
 * Pins down how two dotted version texts are ordered and how one text is split into numbers. Rows
 * of local text, remote text and expected order run through one parameterised test that calls
 * CompareContentVersions, and a plain test calls ParseContentVersion at the edges of its number
 * range. The tests share no state, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "assets/hotupdate/ContentVersion.h"

namespace {

struct VersionCase {
    // The local version comes first in a row and in the call. Swapping them turns 1.2.3 against
    // 1.2.4 from NewerContent into RemoteOlder.
    const char* local;
    const char* remote;
    EVersionOrder expected;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of VersionCase.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.local << "\" -> \"" << c.remote << '"'; }

class ContentVersionOrder : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ContentVersionOrder, ComparesTheRemoteVersionAsAWhole) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(CompareContentVersions(c.local, c.remote), c.expected) << c.local << " -> " << c.remote;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentVersionOrder,
    ::testing::Values(
        // equal
        VersionCase{"1.2.3", "1.2.3", EVersionOrder::Same},
        // patch, minor, major higher
        VersionCase{"1.2.3", "1.2.4", EVersionOrder::NewerContent},
        VersionCase{"1.2.3", "1.3.0", EVersionOrder::NewerContent},
        VersionCase{"1.2.3", "2.0.0", EVersionOrder::NewerMajor},
        // a higher major decides alone, whatever the lower parts say
        VersionCase{"1.9.9", "2.0.0", EVersionOrder::NewerMajor},
        // remote lower: a lower part before a higher one means older
        VersionCase{"1.3.0", "1.2.9", EVersionOrder::RemoteOlder},
        VersionCase{"2.0.0", "1.5.0", EVersionOrder::RemoteOlder},
        VersionCase{"1.2.3", "1.2.2", EVersionOrder::RemoteOlder},
        // numbers, not texts
        VersionCase{"1.9.0", "1.10.0", EVersionOrder::NewerContent},
        VersionCase{"1.02.0", "1.2.0", EVersionOrder::Same},
        // unequal part counts: the missing parts are zeros
        VersionCase{"1.2", "1.2.0", EVersionOrder::Same},
        VersionCase{"1.2", "1.2.1", EVersionOrder::NewerContent},
        VersionCase{"1.2.0.1", "1.2.0", EVersionOrder::RemoteOlder},
        VersionCase{"1", "2", EVersionOrder::NewerMajor},
        // non-numeric or malformed parts
        VersionCase{"1.2.3", "1.x.0", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "1.3.0-beta", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "1..3", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "", EVersionOrder::Invalid},
        VersionCase{"1.2.3", " 1.3.0", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "+1.3.0", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "1.3.", EVersionOrder::Invalid},
        VersionCase{"v1.2.3", "1.3.0", EVersionOrder::Invalid},
        VersionCase{"1.2.3", "1.99999999999999999999.0", EVersionOrder::Invalid}));

// The largest value accepted for a part is 18446744073709551615, which is 2^64 - 1. One more gives
// no result instead of wrapping to 0, and a sign is refused too. The extra parentheses keep the
// commas of the braced lists from splitting the macro arguments.
TEST(ContentVersion, ParsesPartsAsUnsignedNumbers) {
    EXPECT_EQ(ParseContentVersion("1.2.3"), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(ParseContentVersion("18446744073709551615"), (std::vector<std::uint64_t>{18446744073709551615ull}));
    EXPECT_FALSE(ParseContentVersion("18446744073709551616"));
    EXPECT_FALSE(ParseContentVersion("-1.0.0"));
}

}  // namespace
