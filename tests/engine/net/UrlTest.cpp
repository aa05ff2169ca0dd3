/*
 * Tables of inputs and expected outputs for the URL text helpers: escaping and its reverse,
 * joining two parts, and reading the scheme or local file path out of an address. Escaping is
 * tested in both directions on the same rows.
 */
#include <gtest/gtest.h>

#include "engine/net/Url.h"

namespace engine {
namespace {

TEST(UrlTest, EscapeKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in, out;
    };
    // Slashes and colons are escaped too, so this suits a single value and not a whole address.
    // The row with the zero byte passes its length, as the text would otherwise end at "a".
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"2024/05/01 10:00:00", "2024%2F05%2F01%2010%3A00%3A00"},
        {"+&=?#%", "%2B%26%3D%3F%23%25"},
        {"\xC3\xA4", "%C3%A4"},  // UTF-8 bytes one by one
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::Escape(c.in), c.out) << c.in;
        // A failed unescape becomes "?", which matches no row and so shows as a mismatch.
        EXPECT_EQ(Url::Unescape(c.out).value_or("?"), c.in) << c.out;
    }
}

TEST(UrlTest, UnescapeAcceptsBothCasesAndRejectsBrokenEscapes) {
    // A plus stays a plus and is not read as a space.
    EXPECT_EQ(Url::Unescape("%2f%2F+x").value_or("?"), "//+x");
    for (const char* bad : {"%", "%4", "a%zz", "%g0", "end%"}) EXPECT_FALSE(Url::Unescape(bad)) << bad;
}

TEST(UrlTest, JoinPutsExactlyOneSlashBetween) {
    struct Case {
        const char *base, *path, *out;
    };
    // Only slashes at the seam are merged. An empty side leaves the other as it is.
    const Case cases[] = {
        {"http://h/Android", "a.bundle", "http://h/Android/a.bundle"},
        {"http://h/Android/", "a.bundle", "http://h/Android/a.bundle"},
        {"http://h/Android//", "//a/b.bundle", "http://h/Android/a/b.bundle"},
        {"http://h", "/download.json.txt", "http://h/download.json.txt"},
        {"", "/x", "/x"},
        {"http://h/", "", "http://h/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Url::Join(c.base, c.path), c.out) << c.base << " + " << c.path;
}

TEST(UrlTest, SchemeAndFilePath) {
    EXPECT_EQ(Url::Scheme("HTTPS://h/x"), "https");
    EXPECT_EQ(Url::Scheme("file:///a"), "file");
    EXPECT_EQ(Url::Scheme("/a/b://c"), "");
    EXPECT_EQ(Url::Scheme("relative/path"), "");
    EXPECT_EQ(Url::Scheme("://x"), "");

    struct Case {
        const char* url;
        std::optional<std::string> path;
    };
    // A file address may name no host or localhost.
    const Case cases[] = {
        {"/data/content/a.txt", "/data/content/a.txt"},
        {"relative/a.txt", "relative/a.txt"},
        {"file:///data/my%20file.txt", "/data/my file.txt"},
        {"FILE://localhost/data/a.txt", "/data/a.txt"},
        {"file://otherhost/data/a.txt", std::nullopt},
        {"file://", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"http://h/a.txt", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Url::FilePath(c.url), c.path) << c.url;
}

}  // namespace
}  // namespace engine
