/*
 * Feeds tables of path strings through Paths and compares the resulting text; the tests themselves
 * create no files. Joining, splitting and trimming are checked row by row, so an edge case is
 * added by adding a row. The last test ties two functions together: JoinInside must give a path
 * for exactly those listed names that IsSafeRelativeName accepts.
 */
#include <gtest/gtest.h>

#include "engine/device/Paths.h"

namespace engine {
namespace {

// A run of slashes ending the left side collapses to one, so "a//" and "b" give "a/b", while the
// "//" inside a URL is left alone. An empty side adds no separator.
TEST(PathsTest, JoinPutsExactlyOneSeparatorAndAbsoluteReplaces) {
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a//", "b", "a/b"},
        {"/", "b", "/b"},
        {"a/b", "c/d.txt", "a/b/c/d.txt"},
        {"a", "/abs/x", "/abs/x"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"https://host/files", "Linux", "https://host/files/Linux"},
        {"https://host/files/", "Linux", "https://host/files/Linux"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Paths::Join(c.a, c.b), c.expected) << c.a << " + " << c.b;
    }
}

TEST(PathsTest, PartsOfAPath) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* stem;
        const char* ext;
    };
    // The name is split at its last dot, so "c.tar.gz" gives "c.tar" and ".gz". A dot that starts
    // or ends the name does not count, and stem plus extension gives back the name in every row.
    const Case cases[] = {
        {"a/b/c.txt", "a/b", "c.txt", "c", ".txt"},
        {"c.tar.gz", "", "c.tar.gz", "c.tar", ".gz"},
        {"/c.txt", "/", "c.txt", "c", ".txt"},
        {"a/b/", "a", "b", "b", ""},
        {"a/README", "a", "README", "README", ""},
        {"a/.hidden", "a", ".hidden", ".hidden", ""},
        {"a/name.", "a", "name.", "name.", ""},
        {"x.d/file", "x.d", "file", "file", ""},
        {"/", "/", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::FolderOf(c.path), c.folder);
        EXPECT_EQ(Paths::FileName(c.path), c.name);
        EXPECT_EQ(Paths::FileNameWithoutExtension(c.path), c.stem);
        EXPECT_EQ(Paths::Extension(c.path), c.ext);
    }
}

TEST(PathsTest, TrailingSlashTrimmed) {
    EXPECT_EQ(Paths::TrimTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(Paths::TrimTrailingSlash("a/b//"), "a/b");
    EXPECT_EQ(Paths::TrimTrailingSlash("a/b"), "a/b");
    // The root keeps its slash, since trimming it would turn an absolute path into an empty one.
    EXPECT_EQ(Paths::TrimTrailingSlash("/"), "/");
    EXPECT_EQ(Paths::TrimTrailingSlash(""), "");
}

TEST(PathsTest, UntrustedNameGuards) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Names are judged by whole components: "..file" passes while "a/.." does not. The last row
    // passes a length of 3 because a plain literal would stop at the NUL and test just "a".
    const Case cases[] = {
        {"file.bundle", true},
        {"sub/dir/file.txt", true},
        {"..file", true},  // a name that merely starts with dots
        {"file..", true},
        {"中文/名字.txt", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"a/./b", false},
        {"/etc/passwd", false},
        {"a//b", false},
        {"a/", false},
        {"a\\b", false},
        {"..\\x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Paths::IsSafeRelativeName(c.name), c.safe);
        auto joined = Paths::JoinInside("/data/dl", c.name);
        EXPECT_EQ(joined.has_value(), c.safe);
        if (c.safe) {
            EXPECT_EQ(*joined, "/data/dl/" + c.name);
        }
    }
}

}  // namespace
}  // namespace engine
