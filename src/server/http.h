#pragma once
// The server's answers over HTTP: /metrics, and the page's files from its
// folder (site.h), gzipped when the browser takes it and a fresh .gz waits
// beside the file. Only GET and HEAD.

#include "server/web.h"

// Answers the request for `path` on the connection; libwebsockets'
// callback's return: 0 to go on, -1 to close.
int answerHttp(WebSide* web, lws* wsi, const char* path);
