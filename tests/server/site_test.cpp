// Which file of the page's folder a request names, its media type, and
// whether the browser takes gzip: each a table of what must pass and what
// must not.

#include "server/site.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
