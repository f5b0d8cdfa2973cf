/*
 * Answers HTTP requests on libwebsockets connections with metrics, files or a refusal. answerHttp
 * screens the head's size, the method and the path, then hands over to one answer function. A
 * file's headers go out at once and its open descriptor is kept in the request's FileOut;
 * sendFilePiece then sends one piece each time the connection can take more. Headers and bodies
 * are built in web->answer, which all connections share, so nothing may be left there for a later
 * call. An open descriptor has one owner at a time, which closes it on every way out.
 */
#include "server/http.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "server/site.h"

namespace {

constexpr std::size_t kHeadersRoom = 1024;  // an answer's headers, before its body
// A connection that takes no piece of its file for this long is closed, as
// libwebsockets' own file sending did.
constexpr int kPieceSeconds = 20;

int answerStatus(lws* wsi, unsigned code) {
    if (lws_return_http_status(wsi, code, nullptr) != 0) {
        return -1;
    }
    // Nonzero from lws_http_transaction_completed means the connection cannot serve another
    // request; it becomes the -1 that closes it.
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

bool headRequest(lws* wsi) {
    // libwebsockets files the path under a token for its method, so a length here means the
    // request was a HEAD.
    return lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
}

int answerMetrics(WebSide* web, lws* wsi) {
    std::uint8_t* start = web->answer + LWS_PRE;
    // The body is written first, past the room kept for headers, because its size must be known
    // for the content length.
    std::uint8_t* body = start + kHeadersRoom;
    const std::size_t size = web->listener.metrics(
        web->listener.owner, reinterpret_cast<char*>(body), kAnswerMax - kHeadersRoom);
    std::uint8_t* p = start;
    // Headers stop LWS_PRE bytes short of the body: lws_write may use that many bytes ahead of the
    // buffer it is given.
    std::uint8_t* end = body - LWS_PRE;
    // The 8 passed with it below is its length without the terminator.
    const auto* noStore = reinterpret_cast<const unsigned char*>("no-store");
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "text/plain; version=0.0.4", size, &p,
                                    end) != 0 ||
        lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("cache-control:"),
                                    noStore, 8, &p, end) != 0 ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    // A HEAD request gets the same headers, content length included, but no body.
    if (!headRequest(wsi) &&
        lws_write(wsi, body, size, LWS_WRITE_HTTP_FINAL) != static_cast<int>(size)) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

bool wantsGzip(lws* wsi) {
    char accept[256];
    // An absent header gives 0 and one too long for the buffer a negative length; either way the
    // plain file is sent.
    return lws_hdr_copy(wsi, accept, sizeof accept, WSI_TOKEN_HTTP_ACCEPT_ENCODING) > 0 &&
           acceptsGzip(accept);
}

bool addHeader(lws* wsi, const char* name, const char* value, std::uint8_t** p, std::uint8_t* end) {
    // The name must carry its colon. On success *p moves past the header, ready for the next; a
    // header that does not fit before end gives false.
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value),
                                       static_cast<int>(std::strlen(value)), p, end) == 0;
}

// What lets a browser keep a file and ask again whether it changed: its tag,
// "no-cache" (keep it, but ask before each use), and that the answer depends
// on Accept-Encoding (the .gz has its own tag).
bool addValidators(lws* wsi, const char* tag, std::uint8_t** p, std::uint8_t* end) {
    return addHeader(wsi, "etag:", tag, p, end) &&
           addHeader(wsi, "cache-control:", "no-cache", p, end) &&
           addHeader(wsi, "vary:", "accept-encoding", p, end);
}

bool tagHeld(lws* wsi, const char* tag) {
    char held[512];  // a browser sends the one tag it holds; a longer list is not read
    // With no tag, or a list too long to copy, the file goes out whole: more bytes, but still a
    // right answer.
    return lws_hdr_copy(wsi, held, sizeof held, WSI_TOKEN_HTTP_IF_NONE_MATCH) > 0 &&
           siteTagMatches(held, tag);
}

// The 304 repeats the validators a full answer would carry and has no body. The caller has closed
// the file already.
int answerNotModified(WebSide* web, lws* wsi, const char* tag) {
    std::uint8_t* start = web->answer + LWS_PRE;
    std::uint8_t* p = start;
    std::uint8_t* end = start + kHeadersRoom;
    if (lws_add_http_header_status(wsi, HTTP_STATUS_NOT_MODIFIED, &p, end) != 0 ||
        !addValidators(wsi, tag, &p, end) ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    ++web->counts.notModified;
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

// The file's headers, then its bytes as the connection takes them (a HEAD
// request: the headers alone).
int answerWithFile(WebSide* web, lws* wsi, FileOut* out, int fd, const struct stat& st,
                   const char* file, const char* tag, bool gzip) {
    // The descriptor belongs to this function from here: it is closed on failure, for a HEAD and
    // for an empty file, and otherwise passes to *out.
    std::uint8_t* start = web->answer + LWS_PRE;
    std::uint8_t* p = start;
    std::uint8_t* end = start + kHeadersRoom;
    // The size is that of the file going out, packed or not, while the media type comes from the
    // unpacked name: a gzipped script is still a script, with its encoding in a header of its own.
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, siteMediaType(file),
                                    static_cast<lws_filepos_t>(st.st_size), &p, end) != 0 ||
        !addValidators(wsi, tag, &p, end) ||
        !addHeader(wsi, "x-content-type-options:", "nosniff", &p, end) ||
        (gzip && !addHeader(wsi, "content-encoding:", "gzip", &p, end)) ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        close(fd);
        return -1;
    }
    ++web->counts.files;
    web->counts.gzipped += gzip ? 1 : 0;
    // An empty file must finish here: sendFilePiece takes a read of 0 bytes for a failure.
    if (headRequest(wsi) || st.st_size == 0) {
        close(fd);
        return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
    }
    *out = FileOut{true, fd, st.st_size};
    lws_set_timeout(wsi, PENDING_TIMEOUT_HTTP_CONTENT, kPieceSeconds);
    // Asks for the callback that leads to sendFilePiece; without it the body would never start.
    lws_callback_on_writable(wsi);
    return 0;
}

int answerFile(WebSide* web, lws* wsi, FileOut* out, const char* path) {
    char file[kSitePathMax + 1];
    if (!siteFileOf(path, file, sizeof file)) {
        ++web->counts.forbidden;
        return answerStatus(wsi, HTTP_STATUS_FORBIDDEN);
    }
    char real[PATH_MAX];
    const SiteFound found = siteFind(web->siteRoot, file, "", real);
    if (found != SiteFound::kFile) {
        // Whatever is neither a file nor missing counts as forbidden.
        ++(found == SiteFound::kMissing ? web->counts.missing : web->counts.forbidden);
        return answerStatus(
            wsi, found == SiteFound::kMissing ? HTTP_STATUS_NOT_FOUND : HTTP_STATUS_FORBIDDEN);
    }
    // The page's big files wait beside themselves gzipped (scripts/web.sh):
    // libwebsockets here compresses nothing on the fly.
    char packed[PATH_MAX];
    // The cheapest test comes first: no .gz is looked for unless the browser takes one. packed is
    // used only when all three hold.
    const bool gzip = wantsGzip(wsi) &&
                      siteFind(web->siteRoot, file, ".gz", packed) == SiteFound::kFile &&
                      sitePackedIsFresh(real, packed);
    // The tag is the bytes of the very file that goes out: hashed from the
    // same descriptor.
    const int fd = open(gzip ? packed : real, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    char tag[kSiteTagSize];
    // Checked again on the descriptor, since the path may have changed after siteFind.
    // sendFilePiece reads on from the descriptor's position, so siteTagOf has to leave it at the
    // start.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !siteTagOf(&web->tags, fd, st, tag)) {
        if (fd >= 0) {
            close(fd);
        }
        ++web->counts.forbidden;
        return answerStatus(wsi, HTTP_STATUS_FORBIDDEN);
    }
    // The .gz has its own tag, so this compares with the form this browser would get now.
    if (tagHeld(wsi, tag)) {
        close(fd);
        return answerNotModified(web, wsi, tag);
    }
    return answerWithFile(web, wsi, out, fd, st, file, tag, gzip);
}

}  // namespace

int answerHttp(WebSide* web, lws* wsi, FileOut* out, const char* path) {
    ++web->counts.requests;
    if (refusedHeadTooLarge(web, wsi)) {
        return -1;
    }
    if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0 && !headRequest(wsi)) {
        ++web->counts.otherMethod;
        lws_return_http_status(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return -1;  // a body may follow: not worth reading
    }
    // Matched before the site: metrics are answered without a site folder, and a file of that name
    // in it is not reached.
    if (std::strcmp(path, "/metrics") == 0) {
        return answerMetrics(web, wsi);
    }
    if (!web->hasSite) {
        ++web->counts.missing;
        return answerStatus(wsi, HTTP_STATUS_NOT_FOUND);
    }
    // A file needs a FileOut to keep its descriptor between callbacks; the answers above do
    // without one.
    if (out == nullptr) {
        return -1;
    }
    return answerFile(web, wsi, out, path);
}

int sendFilePiece(WebSide* web, lws* wsi, FileOut* out) {
    // A writable callback can come with no file under way; that is no error.
    if (out == nullptr || !out->sending) {
        return 0;
    }
    std::uint8_t* piece = web->answer + LWS_PRE;
    // With kAnswerMax + 100 bytes left, a full read takes kAnswerMax and the next piece the last
    // 100. A shorter read is fine: left drops by what was read, and the next read continues from
    // there.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(out->left, kAnswerMax));
    const ssize_t got = read(out->fd, piece, want);
    if (got <= 0) {
        dropFile(out);  // the file shrank or went: the length sent is a lie now
        return -1;
    }
    out->left -= got;
    const bool last = out->left == 0;
    if (lws_write(wsi, piece, static_cast<std::size_t>(got),
                  last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != static_cast<int>(got)) {
        dropFile(out);
        return -1;
    }
    if (!last) {
        // Set anew for each piece, so kPieceSeconds limits a stall and not the whole download.
        lws_set_timeout(wsi, PENDING_TIMEOUT_HTTP_CONTENT, kPieceSeconds);
        lws_callback_on_writable(wsi);
        return 0;
    }
    dropFile(out);
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

void dropFile(FileOut* out) {
    // sending is the guard, not fd: a zeroed FileOut has fd 0, a valid descriptor that is not
    // ours. It also makes a second call harmless to a number since reused.
    if (out != nullptr && out->sending) {
        close(out->fd);
        *out = FileOut{false, -1, 0};
    }
}

bool refusedHeadTooLarge(WebSide* web, lws* wsi) {
    int bytes = 0;
    for (int token = 0; token < WSI_TOKEN_COUNT; ++token) {
        // An absent header adds 0.
        bytes += lws_hdr_total_length(wsi, static_cast<lws_token_indexes>(token));
    }
    // A head of exactly 4096 bytes passes; 4097 is refused.
    if (bytes <= kHeadBytes) {
        return false;
    }
    ++web->counts.headTooLarge;
    // The content length, 36, is the length of the last line: changing that text means changing
    // the number.
    static constexpr char kAnswer[] =
        "HTTP/1.1 431 Request Header Fields Too Large\r\n"
        "content-type: text/plain; charset=utf-8\r\n"
        "content-length: 36\r\n"
        "connection: close\r\n"
        "\r\n"
        "The request's headers are too large.";
    // libwebsockets' own status lines stop before 431: this one is whole.
    std::uint8_t* start = web->answer + LWS_PRE;
    std::memcpy(start, kAnswer, sizeof kAnswer - 1);
    // Headers and body go in this one write. Its result is not looked at because the connection
    // closes either way.
    lws_write(wsi, start, sizeof kAnswer - 1, LWS_WRITE_HTTP_HEADERS);
    return true;
}
