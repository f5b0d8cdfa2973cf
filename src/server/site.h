#pragma once
// Which file of the page's folder (--site) a request names, and how it goes
// out. The request's path has been read and decoded by libwebsockets; what is
// left to decide here is only whether it names a plain file inside the
// folder: a few characters, no empty, hidden or parent segment, bounded; and
// then, on the disk, that the file is one whose every link stays inside.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSitePathMax = 200;  // the page's files have short names

// The file a request's path names, relative to the folder ("index.html" for
// "/"), in out[size]; false when the path is refused.
bool siteFileOf(const char* path, char* out, std::size_t size);

// The media type of a file by its name's ending.
const char* siteMediaType(const char* file);

// Whether an Accept-Encoding header's value takes gzip (not with q=0).
bool acceptsGzip(const char* acceptEncoding);

enum class SiteFound : std::uint8_t { kFile, kMissing, kRefused };

// The real path of file+suffix inside the folder `root` (resolved, without a
// final slash) into real (PATH_MAX bytes): a regular file whose every link
// stays inside.
SiteFound siteFind(const char* root, const char* file, const char* suffix, char* real);

// Whether the .gz beside a file is as new as it: an older one holds a page
// that is no more (the page built again without scripts/web.sh), and the
// file itself is served instead.
bool sitePackedIsFresh(const char* real, const char* packed);

// A file's tag (its ETag): a hash of its bytes, quoted, so that a browser
// asking again with the tag it holds is told "not modified" while the bytes
// are the same, whatever the file's dates. Each file's tag is kept with what
// identifies its bytes on the disk (inode, size, modification and change
// times): a file built again while the server runs gets a new tag at the
// next request.
constexpr std::size_t kSiteTagSize = 19;  // '"', 16 hex digits, '"', NUL
constexpr int kSiteTagsKept = 64;         // the page has a dozen files

struct SiteTag {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t size;
    std::int64_t modified;  // nanoseconds
    std::int64_t changed;   // nanoseconds
    std::uint64_t hash;
    std::uint64_t lastUse;  // 0: free
};

struct SiteTags {
    SiteTag kept[kSiteTagsKept];
    std::uint64_t uses;
};

// The tag of the open file fd, which fstat gave `st`, into tag[kSiteTagSize]:
// the kept one when the file is unchanged, else hashed from its bytes now
// (read with pread, the file's offset stays). False when it cannot be read.
bool siteTagOf(SiteTags* tags, int fd, const struct stat& st, char* tag);

// Whether an If-None-Match header's value names `tag`, or is "*": tags
// compared as their opaque parts (a weak W/ ignored), as RFC 9110 asks.
bool siteTagMatches(const char* ifNoneMatch, const char* tag);
