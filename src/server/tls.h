#pragma once
// The certificate and key for HTTPS and wss://, checked at start-up so a
// server that cannot speak TLS says why instead of answering in plain text.

#include <cstddef>

// Whether the certificate (PEM, its chain after it) and its key load and
// match; false with a line in failure[size]. A key behind a passphrase is
// refused.
bool certificateLoads(const char* cert, const char* key, char* failure, std::size_t size);
