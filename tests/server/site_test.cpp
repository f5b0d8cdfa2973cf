// Which file of the page's folder a request names, its media type, and
// whether the browser takes gzip: each a table of what must pass and what
// must not. A file's tag: its bytes' and nothing else's, told anew when the
// file changes on the disk however it changes, and how a browser's
// If-None-Match is read.

#include "server/site.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

TEST(Site, APathNamesAPlainFileInsideOrNothing) {
    struct Case {
        const char* path;
        const char* file;  // null: refused
    };
    const std::string longest = "/" + std::string(kSitePathMax - 1, 'a');
    const std::string tooLong = "/" + std::string(kSitePathMax, 'a');
    const Case cases[] = {
        {"/", "index.html"},
        {"/brevalis.wasm", "brevalis.wasm"},
        {"/later/brevalis.data", "later/brevalis.data"},
        {"/later.txt", "later.txt"},
        {longest.c_str(), longest.c_str() + 1},
        {tooLong.c_str(), nullptr},
        {"", nullptr},
        {"index.html", nullptr},
        {"//etc/passwd", nullptr},
        {"/../secret", nullptr},
        {"/later/../../secret", nullptr},
        {"/..", nullptr},
        {"/.hidden", nullptr},
        {"/later/", nullptr},
        {"/later//x", nullptr},
        {"/a b", nullptr},
        {"/a%2e", nullptr},
        {"/a\\b", nullptr},
        {"/a?b", nullptr},
        {"/caf\xc3\xa9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[kSitePathMax + 1];
        const bool named = siteFileOf(c.path, out, sizeof out);
        EXPECT_EQ(named, c.file != nullptr);
        if (named && c.file != nullptr) {
            EXPECT_STREQ(out, c.file);
        }
    }
    char small[4];
    EXPECT_FALSE(siteFileOf("/index.html", small, sizeof small));
}

TEST(Site, EachFileGoesWithItsMediaType) {
    struct Case {
        const char* file;
        const char* media;
    };
    const Case cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"brevalis.js", "text/javascript; charset=utf-8"},
        {"brevalis.wasm", "application/wasm"},
        {"brevalis.data", "application/octet-stream"},
        {"later.txt", "text/plain; charset=utf-8"},
        {"icon.png", "image/png"},
        {"noending", "application/octet-stream"},
        {"wasm", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(siteMediaType(c.file), c.media) << c.file;
    }
}

TEST(Site, GzipOnlyWhenTheBrowserTakesIt) {
    struct Case {
        const char* header;
        bool gzip;
    };
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
        {"GZIP", true},
        {" x-gzip ", true},
        {"gzip;q=0", false},
        {"gzip; q=0.000", false},
        {"gzip;q=0.001", true},
        {"deflate, br", false},
        {"gzipped", false},
        {"", false},
        {",,,", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
    }
}

TEST(Site, AnIfNoneMatchNamesTheTagOrNot) {
    const char* tag = "\"00ff00ff00ff00ff\"";
    struct Case {
        const char* header;
        bool matches;
    };
    const Case cases[] = {
        {"\"00ff00ff00ff00ff\"", true},
        {"W/\"00ff00ff00ff00ff\"", true},
        {"\"0123\", \"00ff00ff00ff00ff\"", true},
        {"\"0123\",W/\"00ff00ff00ff00ff\" ", true},
        {"*", true},
        {" * ", true},
        {"\"00ff00ff00ff00fe\"", false},
        {"\"00FF00FF00FF00FF\"", false},  // tags are compared byte for byte
        {"00ff00ff00ff00ff", false},      // unquoted: no tag at all
        {"\"00ff00ff00ff00ff", false},    // never closed
        {"\"00ff00ff\"", false},
        {"\"\", \"\"", false},
        {"x, \"00ff00ff00ff00ff\"", false},  // a list broken before the tag
        {"", false},
        {"W/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(siteTagMatches(c.header, tag), c.matches) << c.header;
    }
}

// A folder of files for the tags, removed after.
struct Folder {
    std::string path;

    Folder() {
        char name[] = "/tmp/brevalis-site-XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~Folder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }

    std::string write(const std::string& file, const std::string& bytes) const {
        const std::string at = path + "/" + file;
        std::FILE* f = std::fopen(at.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return at;
    }
};

// The tag served for the file at `at` now, "" when it cannot be read.
std::string tagOf(SiteTags* tags, const std::string& at) {
    const int fd = open(at.c_str(), O_RDONLY);
    struct stat st {};
    char tag[kSiteTagSize] = "";
    const bool ok = fd >= 0 && fstat(fd, &st) == 0 && siteTagOf(tags, fd, st, tag);
    if (fd >= 0) {
        close(fd);
    }
    return ok ? tag : "";
}

void setTimes(const std::string& at, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, at.c_str(), times, 0);
}

TEST(Site, ATagFollowsTheBytesWhateverTheFileSays) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    auto tags = std::make_unique<SiteTags>();
    const std::string js = folder.write("brevalis.js", std::string(100000, 'a') + "first build");
    const std::string first = tagOf(tags.get(), js);
    ASSERT_EQ(first.size(), kSiteTagSize - 1);
    EXPECT_EQ(first.front(), '"');
    EXPECT_EQ(first.back(), '"');
    EXPECT_EQ(tagOf(tags.get(), js), first) << "asked again, the same file";

    // The same bytes in another file: the same tag; other bytes: another.
    EXPECT_EQ(tagOf(tags.get(), folder.write("copy.js", std::string(100000, 'a') + "first build")),
              first);
    const std::string other = tagOf(tags.get(), folder.write("other.js", "other"));
    EXPECT_NE(other, first);
    EXPECT_NE(tagOf(tags.get(), folder.write("empty.js", "")), other);

    // Built again in place, the same length, its dates put back as they were:
    // a new tag all the same (the change time cannot be put back).
    setTimes(js, 1000000000);
    const std::string dated = tagOf(tags.get(), js);
    EXPECT_EQ(dated, first);
    folder.write("brevalis.js", std::string(100000, 'a') + "later build");
    setTimes(js, 1000000000);
    const std::string rebuilt = tagOf(tags.get(), js);
    EXPECT_NE(rebuilt, first);

    // Replaced by a rename, as a build that writes beside and moves does.
    const std::string beside = folder.write("brevalis.js.new", "third build");
    ASSERT_EQ(std::rename(beside.c_str(), js.c_str()), 0);
    const std::string renamed = tagOf(tags.get(), js);
    EXPECT_NE(renamed, rebuilt);
    EXPECT_EQ(renamed, tagOf(tags.get(), folder.write("third.js", "third build")));

    // Rewritten with the very same bytes: the same tag, whatever the dates.
    folder.write("brevalis.js", "third build");
    EXPECT_EQ(tagOf(tags.get(), js), renamed);
}

TEST(Site, MoreFilesThanTheTableKeepsStillGetTheirOwnTags) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    auto tags = std::make_unique<SiteTags>();
    std::vector<std::string> seen;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kSiteTagsKept + 10; ++k) {
            // Appended, not prefixed: gcc 12's -Wrestrict misreads a literal
            // added in front of a temporary string under the packagers' flags.
            const std::string number = std::to_string(k);
            const std::string at = folder.write(std::string("f").append(number),
                                                std::string("bytes of file ").append(number));
            const std::string tag = tagOf(tags.get(), at);
            if (round == 0) {
                seen.push_back(tag);
            } else {
                EXPECT_EQ(tag, seen[static_cast<std::size_t>(k)]) << k;
            }
        }
    }
    // No two files with different bytes share a tag here.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
