#pragma once
// The page's own address, as the browser loaded it: where the server that
// served it is, and the room's code a link may carry after its '#'; and
// whether the page is hidden (platform/page_web.cpp). The desktop's game came
// from no page: not served, no '#', never hidden (platform/page.cpp).

#include <cstddef>
#include <cstdint>

constexpr std::size_t kPageHostMax = 128;

struct PageAddress {
    bool served;              // over http or https, not from a file
    bool secure;              // over https
    char host[kPageHostMax];  // as the address names it, "[...]" for IPv6
    std::uint16_t port;       // as the address names it, else the scheme's
};

PageAddress pageAddress();

// What follows the '#' of the address, at most size - 1 bytes; "" without one.
void pageHash(char* out, std::size_t size);

// Takes the '#...' off the address, without loading the page again: the
// next reload starts on the menu.
void pageForgetHash();

// Whether the browser hides the page (another tab or app in front, the
// window minimised): it then gets no animation frames, only a slowed timer.
bool pageHidden();
