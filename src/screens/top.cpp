#include "screens/top.h"

#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "screens/match_settings.h"
#include "screens/menu.h"

namespace {

constexpr Millis kPassMillis = 16;   // about 60 menu passes a second
constexpr Millis kEntryMillis = 15;  // the address entry and the closing line need no more

void applySoundSwitches(const Settings& s) {
    setMusicOn(s.music == 1);
    setEffectsOn(s.effects == 1);
}

void openSound(const TopScreen* t) {
    applySoundSwitches(*t->settings);
    openAudio();
}

void startOn(TopScreen* t, const MenuSheets* sheets) {
    t->sheets = *sheets;
    initMenu(&t->menu, t->settings);
    t->on = Screen::kMenu;
    t->linkRoom[0] = '\0';
    t->musicLoaded = false;
    t->waiting = false;
    t->due = clockNow();
}

// Where a screen that ended goes: the menu, unless the window was closed.
Screen backToMenu() {
    return quitRequested() ? Screen::kQuit : Screen::kMenu;
}

// The line a match or a watch ended with stays up for a moment when shown.
Screen lineShown(TopScreen* t, bool shown) {
    if (!shown) {
        return backToMenu();
    }
    t->until = clockNow() + kMessageShown;
    return Screen::kOnlineEnd;
}

Screen endWatch(TopScreen* t) {
    endWatchScreen(&t->watch);
    return lineShown(t, showWatchEnd(&t->watch));
}

Screen startWatch(TopScreen* t, const char* code) {
    if (startWatchScreen(&t->watch, &t->watching, &t->sheets.match, code, t->settings->server)) {
        return Screen::kWatch;
    }
    return endWatch(t);  // no server, or its name unknown
}

Screen onWatch(TopScreen* t) {
    return watchPass(&t->watch) ? Screen::kWatch : endWatch(t);
}

// Joining was refused because the room already has its guest.
bool roomTaken(const LinkReport& report) {
    return report.why == LinkEnd::kServerRefused && report.refusal == Refusal::kRoomTaken;
}

// The online match is over: its line stays up for a moment, unless the
// player left or closed the window. A page's link to a room whose guest is
// already there watches its match instead.
Screen endOnline(TopScreen* t) {
    endOnlineScreen(&t->online);
    char linked[kCodeLength + 1];
    std::memcpy(linked, t->linkRoom, sizeof linked);
    t->linkRoom[0] = '\0';  // one try a link
    if (linked[0] != '\0' && roomTaken(sessionReport(t->online.session))) {
        return startWatch(t, linked);
    }
    return lineShown(t, showOnlineEnd(&t->online));
}

Screen startOnline(TopScreen* t, OnlineChoice choice) {
    choice.server = t->settings->server;
    if (startOnlineScreen(&t->online, &t->session, &t->sheets.match, choice)) {
        return Screen::kOnline;
    }
    return endOnline(t);  // the port is taken, or the host's name unknown
}

Screen onOnline(TopScreen* t) {
    return onlinePass(&t->online) ? Screen::kOnline : endOnline(t);
}

Screen onAddress(TopScreen* t) {
    OnlineChoice choice{};
    switch (addressPass(&t->address, &t->sheets, &choice)) {
        case AddressStep::kTyping:
            return Screen::kAddress;
        case AddressStep::kBack:
            return backToMenu();
        case AddressStep::kChosen:
            break;
    }
    switch (t->address.kind) {
        case EntryKind::kServer:
            break;
        case EntryKind::kWatch:
            return startWatch(t, choice.address);
        case EntryKind::kJoin:
            return startOnline(t, choice);
    }
    return Screen::kMenu;
}

// The closing line stays up for a moment, the window still answering.
Screen onOnlineEnd(TopScreen* t) {
    takeEvents(nullptr, nullptr);
    if (quitRequested()) {
        return Screen::kQuit;
    }
    return clockNow() < t->until ? Screen::kOnlineEnd : Screen::kMenu;
}

// What the menu's pass asked for.
Screen menuAction(TopScreen* t) {
    MenuState* m = &t->menu;
    const MenuAction action = m->action;
    m->action = MenuAction::kNone;
    switch (action) {
        case MenuAction::kNone:
            break;
        case MenuAction::kPlay:
            startMatchScreen(&t->match, &t->sheets.match, m->nom, m->nbplay, t->settings->controls);
            return Screen::kMatch;
        case MenuAction::kHost: {
            OnlineChoice choice{};
            choice.hosting = true;
            choice.port = static_cast<std::uint16_t>(t->settings->hostPort);
            choice.level = m->nom;
            return startOnline(t, choice);
        }
        case MenuAction::kJoin:
            startAddressEntry(&t->address, EntryKind::kJoin, t->settings);
            return Screen::kAddress;
        case MenuAction::kWatch:
            startAddressEntry(&t->address, EntryKind::kWatch, t->settings);
            return Screen::kAddress;
        case MenuAction::kServer:
            startAddressEntry(&t->address, EntryKind::kServer, t->settings);
            return Screen::kAddress;
    }
    return Screen::kMenu;
}

// Only the main screen and the quit button need nothing but the main
// screen's sheets.
bool needsTheRest(const MenuState* m) {
    return m->ident != kMainScreen && m->ident != kQuit;
}

Screen onMenu(TopScreen* t) {
    if (t->waiting && needsTheRest(&t->menu)) {
        return waitingPass(&t->menu, &t->sheets) ? Screen::kMenu : Screen::kQuit;
    }
    if (!menuPass(&t->menu, &t->sheets)) {
        return Screen::kQuit;
    }
    if (!t->musicLoaded && !t->waiting) {
        // Only once the first menu frame is up: the menu shows sooner.
        startMusic("sound/test.wav");
        t->musicLoaded = true;
    }
    return menuAction(t);
}

Screen onMatch(TopScreen* t) {
    if (matchPass(&t->match)) {
        return Screen::kMatch;
    }
    endMatchScreen(&t->match);
    return backToMenu();
}

Screen onReplay(TopScreen* t) {
    return replayPass(&t->replay) ? Screen::kReplay : Screen::kQuit;
}

Screen step(TopScreen* t) {
    switch (t->on) {
        case Screen::kMenu:
            return onMenu(t);
        case Screen::kMatch:
            return onMatch(t);
        case Screen::kReplay:
            return onReplay(t);
        case Screen::kAddress:
            return onAddress(t);
        case Screen::kOnline:
            return onOnline(t);
        case Screen::kWatch:
            return onWatch(t);
        case Screen::kOnlineEnd:
            return onOnlineEnd(t);
        case Screen::kQuit:
            break;
    }
    return Screen::kQuit;
}

}  // namespace

void startTopScreen(TopScreen* t, const MenuSheets* sheets) {
    startOn(t, sheets);
    openSound(t);
}

void startTopScreenWaiting(TopScreen* t, const MenuSheets* sheets) {
    startOn(t, sheets);
    t->waiting = true;  // the sound opens with the effects: a browser takes long to open it
}

void topDataArrived(TopScreen* t, const MenuSheets* sheets) {
    t->sheets = *sheets;
    t->menu.nom = arenaLevel(t->settings->arena);
    openSound(t);
    t->waiting = false;  // the next menu pass starts the music
}

void startTopOnline(TopScreen* t, const MenuSheets* sheets, const OnlineChoice& choice) {
    startOn(t, sheets);
    openSound(t);
    t->on = startOnline(t, choice);
}

void startTopWatch(TopScreen* t, const MenuSheets* sheets, const char* code) {
    startOn(t, sheets);
    openSound(t);
    t->on = startWatch(t, code);
}

bool topJoinRoom(TopScreen* t, const char* code) {
    if (t->on != Screen::kMenu || t->waiting) {
        return false;
    }
    OnlineChoice choice{};
    choice.byCode = true;
    std::snprintf(choice.address, sizeof choice.address, "%s", code);
    std::snprintf(t->linkRoom, sizeof t->linkRoom, "%s", code);
    t->on = startOnline(t, choice);
    return true;
}

void startTopReplay(TopScreen* t, const MenuSheets* sheets, const Replay* replay) {
    startOn(t, sheets);  // a replay plays without the audio device
    startReplayScreen(&t->replay, replay, &sheets->match);
    t->on = Screen::kReplay;
}

bool topPass(TopScreen* t) {
    const Screen was = t->on;
    t->on = step(t);
    if (t->on == Screen::kMenu && was != Screen::kMenu) {
        t->due = clockNow();  // after a match, the menu paces from where it stands
    }
    return t->on != Screen::kQuit;
}

Millis topWait(TopScreen* t) {
    const Millis now = clockNow();
    switch (t->on) {
        case Screen::kMatch:
            return untilNextTick(&t->match.pace);
        case Screen::kReplay:
            return untilNextTick(&t->replay.pace);
        case Screen::kOnline:
            return untilNextTick(&t->online.pace);
        case Screen::kWatch:
            return untilNextTick(&t->watch.pace);
        case Screen::kAddress:
        case Screen::kOnlineEnd:
            return kEntryMillis;
        case Screen::kMenu:
        case Screen::kQuit:
            break;
    }
    t->due += kPassMillis;
    if (t->due < now) {
        t->due = now;  // after a stall, pace from here on
    }
    return t->due - now;
}

void endTopScreen(TopScreen* t) {
    saveSettingsIfChanged(*t->settings);
}
