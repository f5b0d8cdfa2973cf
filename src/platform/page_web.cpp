/*
 * Answers questions about the page's address and visibility by asking the browser anew at each
 * call. Small JavaScript bodies each fetch one value from window.location or document, or rewrite
 * the address, and the C++ functions below check and convert what comes back. Nothing is cached on
 * this side.
 */
#include <emscripten.h>

#include "platform/page.h"

namespace {

// 0: not served (a file), 1: http, 2: https.
EM_JS(int, pageScheme, (), {
    var p = window.location.protocol;
    return p == 'https:' ? 2 : p == 'http:' ? 1 : 0;
});

EM_JS(int, pagePort, (), {
    var l = window.location;
    return l.port ? parseInt(l.port, 10) : l.protocol == 'https:' ? 443 : 80;
});

EM_JS(void, pageHostText, (char* out, int size),
      { stringToUTF8(window.location.hostname, out, size); });

// substring(1) drops the '#' itself; on an address without one it leaves the text empty.
EM_JS(void, pageHashText, (char* out, int size),
      { stringToUTF8(window.location.hash.substring(1), out, size); });

EM_JS(void, pageHashForgotten, (), {
    var l = window.location;
    if (l.hash)
        history.replaceState(null, "", l.pathname + l.search);
});

EM_JS(int, pageHiddenNow, (), { return document.hidden ? 1 : 0; });

}  // namespace

PageAddress pageAddress() {
    PageAddress a{};
    const int scheme = pageScheme();
    a.served = scheme != 0;
    a.secure = scheme == 2;
    pageHostText(a.host, static_cast<int>(sizeof a.host));
    const int port = pagePort();
    // A port outside 1 to 65535 becomes 0, which makes the next line report the page as not
    // served.
    a.port = port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
    a.served = a.served && a.host[0] != '\0' && a.port != 0;
    return a;
}

void pageHash(char* out, std::size_t size) {
    if (size > 0) {
        out[0] = '\0';
        pageHashText(out, static_cast<int>(size));
    }
}

void pageForgetHash() {
    pageHashForgotten();
}

bool pageHidden() {
    return pageHiddenNow() != 0;
}
