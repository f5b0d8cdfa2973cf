/*
 * Tries a certificate and key in a throwaway OpenSSL context and turns the first thing that goes
 * wrong into one line of text.
 */
#include "server/tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

bool certificateLoads(const char* cert, const char* key, char* failure, std::size_t size) {
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    if (tls == nullptr) {
        std::snprintf(failure, size, "cannot start TLS");
        return false;
    }
    // A key behind a passphrase is refused rather than asked for.
    SSL_CTX_set_default_passwd_cb(tls, [](char*, int, int, void*) { return 0; });
    const char* what = nullptr;
    const char* file = nullptr;
    // A missing or unreadable file is caught here, with the system's own words for it, before
    // OpenSSL is given either.
    for (const char* named : {cert, key}) {
        if (std::FILE* readable = std::fopen(named, "r")) {
            std::fclose(readable);
        } else if (what == nullptr) {
            std::snprintf(failure, size, "cannot read %s: %s", named, std::strerror(errno));
            // The line is already written, so the empty text only marks the failure: a non-null
            // what means failed throughout.
            what = "";
        }
    }
    if (what != nullptr) {
        SSL_CTX_free(tls);
        return false;
    }
    if (SSL_CTX_use_certificate_chain_file(tls, cert) != 1) {
        what = "cannot load the certificate";
        file = cert;
    } else if (SSL_CTX_use_PrivateKey_file(tls, key, SSL_FILETYPE_PEM) != 1) {
        what = "cannot load the key";
        file = key;
    } else if (SSL_CTX_check_private_key(tls) != 1) {
        what = "the key does not match the certificate:";
        file = key;
    }
    if (what != nullptr) {
        char reason[160];
        ERR_error_string_n(ERR_peek_last_error(), reason, sizeof reason);
        std::snprintf(failure, size, "%s %s (%s)", what, file, reason);
    }
    // OpenSSL's error queue belongs to the thread, not to the context, so entries left here could
    // be taken for the failure of a later call.
    ERR_clear_error();
    SSL_CTX_free(tls);
    return what == nullptr;
}
