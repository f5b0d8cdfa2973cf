#pragma once
// The server's answers over HTTP: /metrics, and the page's files from its
// folder (site.h), gzipped when the browser takes it and a fresh .gz waits
// beside the file. Only GET and HEAD. Each file goes with its tag (ETag) and
// "no-cache": a browser coming back asks with the tag it holds and is told
// "304 not modified", without the bytes, while the file is the same.

#include <cstdint>

#include "server/web.h"

// A file on its way out, piece by piece as the connection takes it: the
// "http" protocol's data for each request, zeroed by libwebsockets.
struct FileOut {
    bool sending;
    int fd;
    std::int64_t left;
};

// Answers the request for `path` on the connection; libwebsockets'
// callback's return: 0 to go on, -1 to close.
int answerHttp(WebSide* web, lws* wsi, FileOut* out, const char* path);

// The connection can take more: the next piece of its file. Same return.
int sendFilePiece(WebSide* web, lws* wsi, FileOut* out);

// The request ends, sent or not: its file is closed.
void dropFile(FileOut* out);

// A request's head: the path and the headers libwebsockets knows by name
// (Cookie, User-Agent, Referer...) may hold kHeadBytes, and are answered
// "431 Request Header Fields Too Large" beyond. libwebsockets keeps the
// whole head in kHeadRoom bytes; a head beyond that it drops, closing the
// connection without a word: 4.1 reports it only in its log, after which it
// shuts the socket before any callback, so nothing can answer then. The room
// is kept well above the bound for the 431 to go out first.
constexpr int kHeadBytes = 4096;
constexpr unsigned short kHeadRoom = 4 * kHeadBytes;

// Answers 431 when the request's head is beyond kHeadBytes, counted: true
// when it did, and the connection is to close.
bool refusedHeadTooLarge(WebSide* web, lws* wsi);
