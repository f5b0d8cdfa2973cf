// The game in a browser: the main screen as soon as the game and its two
// sheets are in, then one pass of the program per animation frame. The page
// fetches the other sheets and the sounds after the first frame and reads the
// player's storage meanwhile; until both are in, the screen the player
// chooses waits behind "chargement...". The browser owns the loop, so
// nothing here may block: the match keeps 60 ticks a second from the game's
// clock whatever the display's refresh rate. A hidden page gets no animation
// frames: the page then runs the same pass from a timer (index.html), which
// the browser slows to about once a second, so a room keeps waiting for its
// guest and a match its link while the online screen holds it paused.
//
// Online play goes through the server that served the page: after the first
// frame the page asks it once whether it is the game's (net/transport.h),
// and a page opened at an address ending in "#CODE" joins that room once
// everything is in, as does one whose address is given such an ending later;
// when the room already has its guest, the page watches its match instead.

#include <emscripten.h>

#include <cstdio>

#include "app/startup.h"
#include "meet/room_code.h"
#include "net/transport.h"
#include "platform/display.h"
#include "platform/page.h"
#include "platform/settings.h"
#include "questions/question_file.h"
#include "screens/top.h"
#include "web_top.h"

namespace {

Started started;
TopScreen top;

bool shownOnce = false;
bool restArrived = false;
bool hashToRead = true;  // at the start, and whenever the page's '#' changes
bool stopped = false;

void stop() {
    stopped = true;
    endTopScreen(&top);
    emscripten_cancel_main_loop();
    puts("Le programme est termine");
    EM_ASM({
        if (Module.quit)
            Module.quit();
    });
}

// The rest is in the file system and the player's storage is read: the
// settings and questions as the player keeps them, then every sheet and
// sound.
bool takeTheRest() {
    loadSettings(&started.settings);
    chooseQuestionFile(nullptr);
    if (!loadOtherSheets(&started)) {
        return false;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    topDataArrived(&top, &sheets);
    return true;
}

// A room's code after the page's '#': joined from the menu, once.
void joinFromAddress() {
    char code[kCodeLength + 8];
    pageHash(code, sizeof code);
    if (!isRoomCode(code)) {
        hashToRead = false;  // no code, or not one: the menu as usual
        return;
    }
    if (topJoinRoom(&top, code)) {
        hashToRead = false;
        pageForgetHash();  // a reload starts on the menu
    }
}

}  // namespace

const TopScreen* pageTop() {
    return &top;
}

namespace {

void frame() {
    if (restArrived && top.waiting && !takeTheRest()) {
        stop();
        return;
    }
    if (hashToRead && !top.waiting) {
        joinFromAddress();
    }
    const bool on = topPass(&top);
    showDueFrame();
    if (!shownOnce) {
        shownOnce = true;  // the page times its start-up to here, then fetches the rest
        EM_ASM({
            if (Module.firstFrame)
                Module.firstFrame();
        });
        MeetingPlace place{};
        pageServer(&place);
        netCheckServer(place);
    }
    if (!on) {
        stop();
    }
}

}  // namespace

// Module._brevalisRestArrived(): the page has put the other sheets and the
// sounds in the file system and read the player's storage.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisRestArrived() {
    restArrived = true;
}

// Module._brevalisHiddenPass(): one pass while the page is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisHiddenPass() {
    if (!stopped) {
        frame();
    }
}

// Module._brevalisHashChanged(): the page's address got another '#...'.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisHashChanged() {
    hashToRead = true;
}

int main() {
    // The page preloads the main screen's sheets and the levels at the root
    // of the browser's file system.
    if (!startWindow(&started, nullptr, true)) {
        return 1;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    top.settings = &started.settings;
    startTopScreenWaiting(&top, &sheets);
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
