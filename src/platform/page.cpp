#include "platform/page.h"

// The desktop's game came from no page.

PageAddress pageAddress() {
    return PageAddress{};
}

void pageHash(char* out, std::size_t size) {
    if (size > 0) {
        out[0] = '\0';
    }
}

void pageForgetHash() {}

bool pageHidden() {
    return false;
}
