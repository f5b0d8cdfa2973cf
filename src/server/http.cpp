#include "server/http.h"

#include <climits>
#include <cstring>

#include "server/site.h"

namespace {

constexpr std::size_t kHeadersRoom = 1024;  // an answer's headers, before its body

int answerStatus(lws* wsi, unsigned code) {
    if (lws_return_http_status(wsi, code, nullptr) != 0) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

bool headRequest(lws* wsi) {
    return lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
}

int answerMetrics(WebSide* web, lws* wsi) {
    std::uint8_t* start = web->answer + LWS_PRE;
    std::uint8_t* body = start + kHeadersRoom;
    const std::size_t size = web->listener.metrics(
        web->listener.owner, reinterpret_cast<char*>(body), kAnswerMax - kHeadersRoom);
    std::uint8_t* p = start;
    std::uint8_t* end = body - LWS_PRE;
    const auto* noStore = reinterpret_cast<const unsigned char*>("no-store");
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "text/plain; version=0.0.4", size, &p,
                                    end) != 0 ||
        lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("cache-control:"),
                                    noStore, 8, &p, end) != 0 ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    if (!headRequest(wsi) &&
        lws_write(wsi, body, size, LWS_WRITE_HTTP_FINAL) != static_cast<int>(size)) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

bool wantsGzip(lws* wsi) {
    char accept[256];
    return lws_hdr_copy(wsi, accept, sizeof accept, WSI_TOKEN_HTTP_ACCEPT_ENCODING) > 0 &&
           acceptsGzip(accept);
}

bool addHeader(lws* wsi, const char* name, const char* value, std::uint8_t** p, std::uint8_t* end) {
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value),
                                       static_cast<int>(std::strlen(value)), p, end) == 0;
}

int answerFile(WebSide* web, lws* wsi, const char* path) {
    char file[kSitePathMax + 1];
    if (!siteFileOf(path, file, sizeof file)) {
        ++web->counts.forbidden;
        return answerStatus(wsi, HTTP_STATUS_FORBIDDEN);
    }
    char real[PATH_MAX];
    const SiteFound found = siteFind(web->siteRoot, file, "", real);
    if (found != SiteFound::kFile) {
        ++(found == SiteFound::kMissing ? web->counts.missing : web->counts.forbidden);
        return answerStatus(
            wsi, found == SiteFound::kMissing ? HTTP_STATUS_NOT_FOUND : HTTP_STATUS_FORBIDDEN);
    }
    // The page's big files wait beside themselves gzipped (scripts/web.sh):
    // libwebsockets here compresses nothing on the fly.
    char packed[PATH_MAX];
    const bool gzip = wantsGzip(wsi) &&
                      siteFind(web->siteRoot, file, ".gz", packed) == SiteFound::kFile &&
                      sitePackedIsFresh(real, packed);
    std::uint8_t headers[kHeadersRoom];
    std::uint8_t* p = headers;
    std::uint8_t* end = headers + sizeof headers;
    if (!addHeader(wsi, "vary:", "accept-encoding", &p, end) ||
        !addHeader(wsi, "x-content-type-options:", "nosniff", &p, end) ||
        (gzip && !addHeader(wsi, "content-encoding:", "gzip", &p, end))) {
        return -1;
    }
    ++web->counts.files;
    web->counts.gzipped += gzip ? 1 : 0;
    const int served =
        lws_serve_http_file(wsi, gzip ? packed : real, siteMediaType(file),
                            reinterpret_cast<const char*>(headers), static_cast<int>(p - headers));
    return served < 0 || (served > 0 && lws_http_transaction_completed(wsi) != 0) ? -1 : 0;
}

}  // namespace

int answerHttp(WebSide* web, lws* wsi, const char* path) {
    ++web->counts.requests;
    if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0 && !headRequest(wsi)) {
        ++web->counts.otherMethod;
        lws_return_http_status(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return -1;  // a body may follow: not worth reading
    }
    if (std::strcmp(path, "/metrics") == 0) {
        return answerMetrics(web, wsi);
    }
    if (!web->hasSite) {
        ++web->counts.missing;
        return answerStatus(wsi, HTTP_STATUS_NOT_FOUND);
    }
    return answerFile(web, wsi, path);
}
