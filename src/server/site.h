#pragma once
// Which file of the page's folder (--site) a request names, and how it goes
// out. The request's path has been read and decoded by libwebsockets; what is
// left to decide here is only whether it names a plain file inside the
// folder: a few characters, no empty, hidden or parent segment, bounded.

#include <cstddef>

constexpr std::size_t kSitePathMax = 200;  // the page's files have short names

// The file a request's path names, relative to the folder ("index.html" for
// "/"), in out[size]; false when the path is refused.
bool siteFileOf(const char* path, char* out, std::size_t size);

// The media type of a file by its name's ending.
const char* siteMediaType(const char* file);

// Whether an Accept-Encoding header's value takes gzip (not with q=0).
bool acceptsGzip(const char* acceptEncoding);
