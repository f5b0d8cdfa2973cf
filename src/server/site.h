#pragma once
// Which file of the page's folder (--site) a request names, and how it goes
// out. The request's path has been read and decoded by libwebsockets; what is
// left to decide here is only whether it names a plain file inside the
// folder: a few characters, no empty, hidden or parent segment, bounded; and
// then, on the disk, that the file is one whose every link stays inside.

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
