#include "screens/watch_view.h"

#include <cstdio>
#include <cstring>

#include "draw/interlude.h"
#include "draw/sheet.h"
#include "draw/text.h"
#include "meet/room_code.h"
#include "net/watch.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/page.h"
#include "platform/quit.h"
#include "platform/surface.h"
#include "screens/online_match.h"
#include "screens/sounds.h"
#include "sim/step.h"

namespace {

// A frame that plays no more ticks than the pace itself runs at once sounds
// them; a catch-up burst plays silently, or it would sound as one din.
constexpr std::uint32_t kSoundedTicksMax = kMaxTicksBehind;

int phaseShown = -1;  // the phase of the watched match last drawn, -1 before the first

void takeEvent(const SDL_Event* event, void* context) {
    if (event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE) {
        static_cast<WatchScreen*>(context)->leave = true;
    }
}

// Until the host's start comes: which room, and what the watcher waits for.
void drawWaiting(const WatchScreen* s) {
    SDL_Surface* screen = s->sheets.screen;
    fillSurface(screen, nullptr, 0, 0, 0);
    char text[kSettingsAddressMax + 48];
    std::snprintf(text, sizeof text, "regarder la salle %s", s->code);
    drawSmall(text, 40, 200, screen);
    if (watchSeated(s->watching)) {
        drawSmall("en attente du debut de la partie", 40, 240, screen);
    } else {
        std::snprintf(text, sizeof text, "connexion au serveur %s", s->server);
        drawSmall(text, 40, 240, screen);
    }
    if (kPageLink) {
        // Read out or sent, so that others watch too: before the start the
        // link would seat one as the guest.
        drawSmall("une fois la partie lancee, d'autres la regardent a cette adresse:", 40, 283,
                  screen);
        char link[kPageHostMax + 32];
        pageLink(s->code, link, sizeof link);
        drawTXT(link, 40, 304, s->sheets.sprite_typo, screen, kLargeCell);
    }
    drawSmall("echap pour revenir au menu", 40, 360, screen);
    presentFrame(screen);
}

// The match as the players see it, and in the corner the room's code, for
// whoever in the room wants to watch too.
void drawWatched(const WatchScreen* s) {
    const ma& m = watchCurrent(s->watching);
    phaseShown = static_cast<int>(m.phase);
    drawMatch(&m, &s->sheets);
    char text[40];
    std::snprintf(text, sizeof text, "spectateur  salle %s", s->code);
    drawCornerLine(text, s->sheets.screen);
    presentFrame(s->sheets.screen);
}

// Once the server seated the watcher: the room's code as the server keeps
// it, printed for whoever runs the game from a terminal, and for the tests.
bool tellSeat(WatchScreen* s) {
    if (s->seatTold || !watchSeated(s->watching)) {
        return false;
    }
    std::snprintf(s->code, sizeof s->code, "%s", watchRoomCode(s->watching));
    printf("Regarde la salle %s\n", s->code);
    fflush(stdout);
    s->seatTold = true;
    return true;
}

// The frame's ticks: one for each the pace says is due while they come in
// time, or all but a few at once when the watcher is far behind.
std::uint32_t ticksThisFrame(WatchScreen* s, int* due) {
    const Watching* w = s->watching;
    *due = 0;
    while (*due < kMaxTicksBehind && tickDue(&s->pace)) {
        tickRan(&s->pace);
        ++*due;
    }
    const std::uint32_t behind = watchTicksDue(watchPlayed(w), watchHeld(w), false);
    if (behind > 0) {
        return behind;  // this frame's ticks among them
    }
    std::uint32_t n = 0;
    for (int k = 0; k < *due; ++k) {
        n += watchTicksDue(watchPlayed(w) + n, watchHeld(w), true);
    }
    return n;
}

// Plays up to n held ticks, recording each; the number played.
std::uint32_t play(WatchScreen* s, std::uint32_t n) {
    Watching* w = s->watching;
    const bool sounded = n <= kSoundedTicksMax;
    std::uint32_t ran = 0;
    TickInput in;
    while (ran < n && watchStep(w, &in)) {
        if (s->recording) {
            recordTick(s->rec, in);
        }
        if (sounded) {
            playMatchSounds(&watchCurrent(w));
        }
        ++ran;
    }
    return ran;
}

// The match ran to its end screen: the host's word that it is over comes
// as well when a player leaves it before.
bool ranToItsEnd(const Watching* w) {
    return watchEnd(w) == WatchEnd::kFinished && matchOver(&watchCurrent(w));
}

// The line the watch ended with.
void endLine(const Watching* w, char* out, std::size_t size) {
    if (ranToItsEnd(w)) {
        std::snprintf(out, size, "%s", "La partie est finie");
    } else if (watchEnd(w) == WatchEnd::kFinished || watchEnd(w) == WatchEnd::kClosed) {
        std::snprintf(out, size, "%s", "Un joueur a quitte la partie");
    } else {
        onlineLine(watchReport(w), out, size);  // refused, lost, or never started
    }
}

}  // namespace

int watchPhaseShown() {
    return phaseShown;
}

std::uint32_t watchTicksPlayed(const WatchScreen* s) {
    return s->watching != nullptr ? watchPlayed(s->watching) : 0;
}

bool startWatchScreen(WatchScreen* s, Watching* watching, const MatchSheets* sheets,
                      const char* code, const char* server) {
    *s = WatchScreen{};
    s->watching = watching;
    phaseShown = -1;
    s->sheets = *sheets;
    keyMagenta(smallFont());          // the corner draws over the arena
    keyMagenta(sheets->sprite_typo);  // the page's link, before the match keys it
    s->rec = matchRecording();
    s->pace = startPace();
    if (!isRoomCode(code) || !readRoomCode(code, s->code)) {
        std::snprintf(s->code, sizeof s->code, "%s", code);  // the server answers for it
    }
    MeetingPlace place{};
    if (lobbyPlace(server, &place)) {
        lobbyName(server, place, s->server, sizeof s->server);
    }
    std::memcpy(place.code, s->code, kCodeLength);  // without a server: the link says so
    if (!watchAt(s->watching, place, gameVersions())) {
        return false;
    }
    drawWaiting(s);
    return true;
}

bool watchPass(WatchScreen* s) {
    Watching* w = s->watching;
    takeEvents(takeEvent, s);
    if (s->leave || quitRequested()) {
        return false;
    }
    if (watchService(w)) {
        recordStart(s->rec, watchSetup(w), "en ligne (spectateur)");
        s->recording = true;
    }
    const bool seated = tellSeat(s);
    int due = 0;
    const std::uint32_t ran = play(s, ticksThisFrame(s, &due));
    if (ran > 0) {
        drawWatched(s);
    } else if (!watchStarted(w) && (seated || (due > 0 && s->pace.ticks % 30 == 0))) {
        drawWaiting(s);
    }
    return !watchOver(w);
}

void endWatchScreen(WatchScreen* s) {
    Watching* w = s->watching;
    s->line[0] = '\0';  // none when the watcher left
    if (!s->leave && !quitRequested()) {
        endLine(w, s->line, sizeof s->line);
    }
    watchClose(w);
    if (s->recording) {
        recordEnd(s->rec,
                  ranToItsEnd(w)    ? MatchEnd::kTimeUp
                  : quitRequested() ? MatchEnd::kClosed
                                    : MatchEnd::kLeft,
                  &watchCurrent(w));
        keepOnlineReplay(s->rec);
    }
    if (s->line[0] != '\0') {
        printf("%s\n", s->line);
        fflush(stdout);
    }
}

bool showWatchEnd(const WatchScreen* s) {
    if (s->line[0] == '\0') {
        return false;
    }
    showEndLine(s->line, s->sheets.screen);
    return true;
}
