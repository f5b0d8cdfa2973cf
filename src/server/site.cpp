/*
 * Decides which file a request's path may name, and what is said about it in the answer.
 * siteFileOf judges the text alone and yields a relative name; siteFind takes such a name to the
 * disk, resolves its links and checks where it really lies. The real paths it gives are what
 * sitePackedIsFresh compares. Tags are the only state: siteTagOf keeps them in the caller's
 * SiteTags, which must start zeroed and is written without a lock.
 */
#include "server/site.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Plain ASCII ranges, so the locale has no say. A backslash, a percent sign, a space or a byte
// above 127 is refused.
bool allowedInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Each segment between slashes: not empty, not starting with a dot (so no
// "..", no hidden file), made of allowed characters only.
bool segmentsAllowed(std::string_view path) {
    std::size_t start = 0;
    // Goes on while start equals the size, so that a final slash counts: "a/" gives "a" and then
    // an empty segment, and is refused. An empty path is refused the same way.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment[0] == '.') {
            return false;
        }
        for (const char c : segment) {
            if (!allowedInName(c)) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// The sizes are compared first, or the subtraction would wrap for a text shorter than its ending.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Content codings are read without regard to case.
bool sameCoding(std::string_view a, std::string_view b) {
    // Only a is lowered, so b must be given in lower case.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        const char x = a[k] >= 'A' && a[k] <= 'Z' ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
        if (x != b[k]) {
            return false;
        }
    }
    return true;
}

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool weightZero(std::string_view parameters) {
    // Takes what follows the coding's name: ";q=0.5" leaves "5" once the zeros are gone and is not
    // zero, ";q=0.0" leaves nothing and is. Without a weight the coding is wanted.
    const std::size_t q = parameters.find("q=");
    if (q == std::string_view::npos) {
        return false;
    }
    std::string_view value = parameters.substr(q + 2);
    if (value.empty() || value[0] != '0') {
        return false;
    }
    value.remove_prefix(1);
    if (!value.empty() && value[0] == '.') {
        value.remove_prefix(1);
    }
    while (!value.empty() && value[0] == '0') {
        value.remove_prefix(1);
    }
    return value.empty() || value[0] == ' ' || value[0] == ';';
}

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The change time is compared too, since a program can set the modification time back after
// rewriting a file to the same size, but not the change time.
bool sameFile(const SiteTag& kept, const struct stat& st) {
    return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == st.st_size &&
           kept.modified == nanoseconds(st.st_mtim) && kept.changed == nanoseconds(st.st_ctim);
}

// FNV-1a over the file's bytes: a tag tells one build's file from another's,
// nothing more is asked of it.
bool hashOf(int fd, std::uint64_t* hash) {
    std::uint64_t h = 14695981039346656037ull;
    std::uint8_t bytes[16 * 1024];
    off_t at = 0;
    for (;;) {
        // A read may give fewer bytes than asked for, so the next one starts where this one ended,
        // and only a read of 0 is the end. One broken off by a signal is tried again.
        const ssize_t got = pread(fd, bytes, sizeof bytes, at);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            *hash = h;
            return true;
        }
        for (ssize_t k = 0; k < got; ++k) {
            h = (h ^ bytes[k]) * 1099511628211ull;
        }
        at += got;
    }
}

// The kept tag of this file, or the place to keep it: a free one, else the
// one used longest ago.
SiteTag* placeFor(SiteTags* tags, const struct stat& st) {
    // Free places have lastUse 0, less than any used one, so the search for the smallest finds
    // them first: of 5, 0 and 3 it takes the 0. A file is matched by device and inode only, so a
    // changed file gets its own place back rather than a second one.
    SiteTag* oldest = &tags->kept[0];
    for (SiteTag& kept : tags->kept) {
        if (kept.lastUse != 0 && kept.device == st.st_dev && kept.inode == st.st_ino) {
            return &kept;
        }
        if (kept.lastUse < oldest->lastUse) {
            oldest = &kept;
        }
    }
    return oldest;
}

}  // namespace

bool siteFileOf(const char* path, char* out, std::size_t size) {
    // Reads one character past the limit at most: a path of 5000 comes out as 201 long, which is
    // enough to refuse it.
    const std::string_view p(path, strnlen(path, kSitePathMax + 1));
    if (p.empty() || p.size() > kSitePathMax || p[0] != '/') {
        return false;
    }
    // The leading slash goes, so "/js/app.js" becomes "js/app.js", always relative to the folder.
    const std::string_view file = p == "/" ? std::string_view("index.html") : p.substr(1);
    if (!segmentsAllowed(file) || file.size() + 1 > size) {
        return false;
    }
    std::memcpy(out, file.data(), file.size());
    out[file.size()] = '\0';
    return true;
}

const char* siteMediaType(const char* file) {
    struct Type {
        const char* ending;
        const char* media;
    };
    static const Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ogg", "audio/ogg"},
        {".webmanifest", "application/manifest+json"},
    };
    const std::string_view name(file);
    for (const Type& t : types) {
        if (endsWith(name, t.ending)) {
            return t.media;
        }
    }
    return "application/octet-stream";
}

// Goes through the list item by item: "br, gzip;q=0" gives "br", which is passed over, then "gzip"
// with a weight of zero, so the answer is false.
bool acceptsGzip(const char* acceptEncoding) {
    std::string_view rest(acceptEncoding);
    while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        const std::string_view item = rest.substr(0, comma);
        // The last item has no comma after it, and removing one character more than is left would
        // be undefined.
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        if ((sameCoding(coding, "gzip") || sameCoding(coding, "x-gzip")) &&
            !weightZero(item.substr(semicolon))) {
            return true;
        }
    }
    return false;
}

SiteFound siteFind(const char* root, const char* file, const char* suffix, char* real) {
    char joined[PATH_MAX];
    const int length = std::snprintf(joined, sizeof joined, "%s/%s%s", root, file, suffix);
    // A path cut short could name another file, so it is refused rather than looked up.
    if (length < 0 || length >= static_cast<int>(sizeof joined)) {
        return SiteFound::kRefused;
    }
    if (realpath(joined, real) == nullptr) {
        // Only a name that is not there counts as missing; a folder that may not be read or a loop
        // of links is refused.
        return errno == ENOENT || errno == ENOTDIR ? SiteFound::kMissing : SiteFound::kRefused;
    }
    const std::size_t rootLength = std::strlen(root);
    struct stat st {};
    // The character after the root must be a slash, or "/srv/page2/x" would pass for a file inside
    // "/srv/page". It is read only once the prefix has matched, so real is known to reach that
    // far.
    if (std::strncmp(real, root, rootLength) != 0 || real[rootLength] != '/' ||
        stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        return SiteFound::kRefused;
    }
    return SiteFound::kFile;
}

bool sitePackedIsFresh(const char* real, const char* packed) {
    struct stat file {};
    struct stat gz {};
    if (stat(real, &file) != 0 || stat(packed, &gz) != 0) {
        return false;
    }
    // Equal times count as fresh. The nanoseconds decide only when the seconds are the same.
    return gz.st_mtim.tv_sec > file.st_mtim.tv_sec ||
           (gz.st_mtim.tv_sec == file.st_mtim.tv_sec && gz.st_mtim.tv_nsec >= file.st_mtim.tv_nsec);
}

bool siteTagOf(SiteTags* tags, int fd, const struct stat& st, char* tag) {
    SiteTag* kept = placeFor(tags, st);
    // A place taken over from another file fails sameFile by its inode, so it is hashed anew like
    // a changed one. If the read fails, the place keeps what it held.
    if (kept->lastUse == 0 || !sameFile(*kept, st)) {
        std::uint64_t hash = 0;
        if (!hashOf(fd, &hash)) {
            return false;
        }
        // The times from before the bytes were read: a file written while
        // they were is hashed again at the next request.
        *kept = SiteTag{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino),
                        st.st_size,
                        nanoseconds(st.st_mtim),
                        nanoseconds(st.st_ctim),
                        hash,
                        0};
    }
    // Counted up before it is stored, so a used place never holds the 0 that marks a free one.
    kept->lastUse = ++tags->uses;
    std::snprintf(tag, kSiteTagSize, "\"%016llx\"", static_cast<unsigned long long>(kept->hash));
    return true;
}

bool siteTagMatches(const char* ifNoneMatch, const char* tag) {
    std::string_view rest = trimmed(ifNoneMatch);
    if (rest == "*") {
        return true;
    }
    while (!rest.empty()) {
        // Commas and blanks are skipped alike, so empty items in the list do no harm.
        if (rest[0] == ',' || rest[0] == ' ' || rest[0] == '\t') {
            rest.remove_prefix(1);
            continue;
        }
        if (rest.substr(0, 2) == "W/") {
            rest.remove_prefix(2);
        }
        // The search starts after the opening quote. Given W/"ab", "cd" and the tag "cd", the W/
        // is dropped, "ab" differs and is removed, the comma and blank are skipped, and "cd"
        // matches, quotes included.
        const std::size_t close = rest.size() > 1 ? rest.find('"', 1) : std::string_view::npos;
        if (rest.empty() || rest[0] != '"' || close == std::string_view::npos) {
            return false;  // not a list of tags: nothing in it is trusted
        }
        if (rest.substr(0, close + 1) == tag) {
            return true;
        }
        rest.remove_prefix(close + 1);
    }
    return false;
}
