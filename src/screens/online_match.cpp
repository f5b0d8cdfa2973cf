#include "screens/online_match.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "draw/interlude.h"
#include "draw/sheet.h"
#include "draw/text.h"
#include "input/layout.h"
#include "net/addresses.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/page.h"
#include "platform/quit.h"
#include "platform/surface.h"
#include "questions/match_files.h"
#include "questions/question_file.h"
#include "questions/shuffle.h"
#include "screens/game.h"
#include "screens/sounds.h"
#include "sim/step.h"

namespace {

constexpr int kLineChars = 84;  // small-font characters across the window
constexpr int kSmallLine = 16;

int phaseShown = -1;  // the phase of the match last drawn, -1 before the first

// A hidden page's passes come from a slowed timer: the ticks owed since the
// last one are still played, up to two seconds' worth.
constexpr int kHiddenTicksMax = 2 * kTicksPerSecond;

void takeEvent(const SDL_Event* event, void* context) {
    takeMatchEvent(&static_cast<OnlineScreen*>(context)->input, event);
}

// A long line over as many rows as it needs, cut at spaces.
void drawWrapped(const char* text, int x, int y, SDL_Surface* screen) {
    char row[kLineChars + 1];
    const char* at = text;
    while (*at != '\0') {
        std::size_t length = std::strlen(at);
        if (length > kLineChars) {
            length = kLineChars;
            while (length > 0 && at[length] != ' ') {
                --length;
            }
            length = length == 0 ? kLineChars : length;
        }
        std::memcpy(row, at, length);
        row[length] = '\0';
        drawSmall(row, x, y, screen);
        y += kSmallLine;
        at += length;
        while (*at == ' ') {
            ++at;
        }
    }
}

void clearScreen(SDL_Surface* screen) {
    fillSurface(screen, nullptr, 0, 0, 0);
}

constexpr int kCodeZoom = 3;
constexpr int kCodePitch = 20;  // a letter of the large font and a gap, before the zoom
constexpr int kCodeWidth = kCodeLength * kCodePitch;
constexpr int kCodeHeight = kLargeCell + 2;  // the letters' outline reaches below their cell

// The picture's 16-bit pixel at (x, y).
Uint16 pixelAt(const SDL_Surface* screen, int x, int y) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(screen->pixels) +
                                           y * screen->pitch)[x];
}

// Copies the rectangle `from` of the screen kCodeZoom times larger to (x, y),
// a block of pixels for each pixel.
void magnify(SDL_Surface* screen, SDL_Rect from, int x, int y) {
    static Uint16 pixels[kCodeWidth * kCodeHeight];
    lockPixels(screen);
    for (int row = 0; row < from.h; ++row) {
        for (int col = 0; col < from.w; ++col) {
            pixels[row * from.w + col] = pixelAt(screen, from.x + col, from.y + row);
        }
    }
    unlockPixels(screen);
    for (int row = 0; row < from.h; ++row) {
        for (int col = 0; col < from.w; ++col) {
            SDL_Rect block{static_cast<Sint16>(x + col * kCodeZoom),
                           static_cast<Sint16>(y + row * kCodeZoom), kCodeZoom, kCodeZoom};
            fillSurfaceWith(screen, &block, pixels[row * from.w + col]);
        }
    }
}

// The room's code, large, so it reads aloud across a room: drawn with the
// large font in a corner, then magnified into place.
void drawRoomCode(const OnlineScreen* s, const char* code) {
    SDL_Surface* screen = s->sheets.screen;
    drawSmall("salle ouverte: donnez ce code a l'autre joueur", 40, 180, screen);
    for (int k = 0; k < kCodeLength && code[k] != '\0'; ++k) {
        const char letter[2] = {code[k], '\0'};
        drawTXT(letter, k * kCodePitch, 0, s->sheets.sprite_typo, screen, kLargeCell);
    }
    const SDL_Rect drawn{0, 0, kCodeWidth, kCodeHeight};
    magnify(screen, drawn, (800 - kCodeWidth * kCodeZoom) / 2, 220);
    SDL_Rect corner = drawn;
    fillSurface(screen, &corner, 0, 0, 0);
    if (!kPageLink) {
        drawSmall("il le tape dans rejoindre (ou --join CODE)", 40, 320, screen);
        return;
    }
    // The page's address with the code, in the large font: read out or typed.
    drawSmall("il le tape dans rejoindre, ou ouvre la page a cette adresse:", 40, 303, screen);
    char link[kPageHostMax + 32];
    pageLink(code, link, sizeof link);
    drawTXT(link, 40, 324, s->sheets.sprite_typo, screen, kLargeCell);
}

// At the lobby server: what the game waits for there.
void drawMeeting(const OnlineScreen* s) {
    SDL_Surface* screen = s->sheets.screen;
    const OnlineSession* session = s->session;
    char text[256];
    const char* code = sessionRoomCode(session);
    if (sessionHosting(session) && code[0] != '\0') {
        drawRoomCode(s, code);
        return;
    }
    if (sessionMeeting(session)) {
        std::snprintf(text, sizeof text, "connexion au serveur %s", s->server);
        drawSmall(text, 40, 240, screen);
        return;
    }
    drawSmall(sessionWay(session) == Way::kRelayed ? "connexion a l'hote par le relais du serveur"
                                                   : "connexion a l'hote",
              40, 240, screen);
}

// The host's screen until a guest joins; the guest's until the start arrives.
void drawWaiting(const OnlineScreen* s) {
    SDL_Surface* screen = s->sheets.screen;
    clearScreen(screen);
    char text[256];
    if (s->server[0] != '\0') {
        drawMeeting(s);
    } else if (sessionHosting(s->session)) {
        char addresses[160];
        localAddresses(addresses, sizeof addresses);
        drawSmall("en attente d'un joueur", 40, 200, screen);
        std::snprintf(text, sizeof text, "adresses de cette machine: %s", addresses);
        drawWrapped(text, 40, 240, screen);
        std::snprintf(text, sizeof text, "port udp %u", sessionPort(s->session));
        drawSmall(text, 40, 290, screen);
    } else {
        drawSmall("connexion a l'hote", 40, 240, screen);
    }
    drawSmall("echap pour revenir au menu", 40, 360, screen);
    presentFrame(screen);
}

// The round trip measured at the handshake, the input delay and, when some
// watch, how many, in the bottom right corner.
void drawCorner(const OnlineScreen* s) {
    char text[64];
    const bool relayed = sessionWay(s->session) == Way::kRelayed;
    const int written = std::snprintf(
        text, sizeof text, "%s ping %d ms delai %d", relayed ? "relais" : "direct",
        static_cast<int>(sessionRoundTrip(s->session)), sessionInputDelay(s->session));
    const int watchers = sessionWatchers(s->session);
    if (watchers > 0 && written > 0 && static_cast<std::size_t>(written) < sizeof text) {
        std::snprintf(text + written, sizeof text - written, "  %d spectateur%s", watchers,
                      watchers > 1 ? "s" : "");
    }
    drawCornerLine(text, s->sheets.screen);
}

void drawOnline(const OnlineScreen* s) {
    phaseShown = static_cast<int>(sessionCurrent(s->session).phase);
    drawMatch(&sessionCurrent(s->session), &s->sheets);
    drawCorner(s);
    if (sessionInterrupted(s->session)) {
        drawSmall("connexion interrompue: la partie attend l'autre joueur", 160, 100,
                  s->sheets.screen);
    }
    presentFrame(s->sheets.screen);
}

// Records and plays the sounds of every tick newly confirmed.
void settle(OnlineScreen* s) {
    TickInput in;
    while (sessionSettle(s->session, &in)) {
        if (!s->recording) {
            continue;
        }
        recordTick(s->rec, in);
        playMatchSounds(&sessionSettled(s->session));
    }
}

// The match's replay, and on a desynchronisation a copy kept beside it.
void saveOnlineReplay(const OnlineScreen* s) {
    const std::string path = keepOnlineReplay(s->rec);
    if (!path.empty() && sessionEnd(s->session) == SessionEnd::kDesync) {
        const std::string copy = path + ".desync-" + std::to_string(sessionNumber(s->session));
        if (saveRecording(s->rec, copy.c_str())) {
            printf("Les entrees des deux joueurs sont dans %s\n", copy.c_str());
        }
    }
}

// The pause a hidden page asks for, pressed on every other tick while the
// match it sees is in play, or the resume of that pause once it is back in
// view.
std::uint8_t visibilityButtons(const OnlineScreen* s, bool hidden) {
    const Phase phase = sessionCurrent(s->session).phase;
    if (hidden) {
        return phase == Phase::kPlay && !s->hiddenPressed ? kButtonPause : 0;
    }
    return s->hiddenPaused && phase == Phase::kPause ? kButtonResume : 0;
}

// What the tick just played took of visibilityButtons().
void visibilityPlayed(OnlineScreen* s, bool hidden, std::uint8_t asked) {
    s->hiddenPressed = (asked & kButtonPause) != 0;
    s->hiddenPaused = hidden && (s->hiddenPaused || s->hiddenPressed);
}

// The session's frame of a due tick, with this side's devices and what the
// page's visibility asks for. True when the tick played; one that waited for
// the other side keeps the presses in it for the next.
bool playDueTick(OnlineScreen* s, bool hidden) {
    const TickInput in = nextTickInput(&s->input);
    const std::uint8_t asked = visibilityButtons(s, hidden);
    if (sessionFrame(s->session, static_cast<std::uint8_t>(in.buttons[0] | in.buttons[1] | asked),
                     true)) {
        visibilityPlayed(s, hidden, asked);
        return true;
    }
    if (sessionStarted(s->session)) {
        keepTickInput(&s->input, in);
    }
    return false;
}

}  // namespace

std::string keepOnlineReplay(const Recording* rec) {
    const std::string path = lastMatchPath();
    if (path.empty()) {
        return path;
    }
    if (!saveRecording(rec, path.c_str())) {
        printf("Impossible d'enregistrer la partie dans %s\n", path.c_str());
        return "";
    }
    printf("Partie enregistree dans %s\n", path.c_str());
    return path;
}

bool lobbyPlace(const char* server, MeetingPlace* place) {
    if (kPageLink) {
        return pageServer(place);
    }
    return splitAddress(server != nullptr ? server : "", kLobbyPort, place->server,
                        sizeof place->server, &place->serverPort);
}

void lobbyName(const char* server, const MeetingPlace& place, char* out, std::size_t size) {
    if (kPageLink) {
        std::snprintf(out, size, "%s:%u", place.server, place.serverPort);
    } else {
        std::snprintf(out, size, "%s", server != nullptr ? server : "");
    }
}

void drawCornerLine(const char* text, SDL_Surface* screen) {
    // Right-aligned: the letters end 2 pixels above the bottom edge.
    const int width = static_cast<int>(std::strlen(text)) * (kSmallCell - 4);
    drawSmall(text, 796 - width, 576, screen);
}

void showEndLine(const char* line, SDL_Surface* screen) {
    SDL_Rect band{0, 270, 800, 60};
    fillSurface(screen, &band, 0, 0, 0);
    drawWrapped(line, 24, 280, screen);
    presentFrame(screen);
}

bool pageServer(MeetingPlace* place) {
    const PageAddress page = pageAddress();
    if (!page.served) {
        return false;
    }
    std::snprintf(place->server, sizeof place->server, "%s", page.host);
    place->serverPort = page.port;
    return true;
}

void pageLink(const char* code, char* out, std::size_t size) {
    const PageAddress page = pageAddress();
    const std::uint16_t usual = page.secure ? 443 : 80;
    char port[8] = "";
    if (page.port != usual) {
        std::snprintf(port, sizeof port, ":%u", page.port);
    }
    std::snprintf(out, size, "%s://%s%s/#%s", page.secure ? "https" : "http", page.host, port,
                  code);
}

int onlinePhaseShown() {
    return phaseShown;
}

const RollbackStats& onlineStats(const OnlineScreen* s) {
    static const RollbackStats none{};
    return s->session != nullptr ? sessionStats(s->session) : none;
}

Versions gameVersions() {
    return makeVersions(kRulesVersion, BREVALIS_VERSION);
}

bool startOnlineScreen(OnlineScreen* s, OnlineSession* session, const MatchSheets* sheets,
                       const OnlineChoice& choice) {
    s->session = session;
    phaseShown = -1;
    s->sheets = *sheets;
    keyMagenta(smallFont());          // the corner and the messages draw over the arena
    keyMagenta(sheets->sprite_typo);  // the room's code, before the match keys it
    s->rec = matchRecording();
    s->recording = false;
    s->interrupted = false;
    s->hiddenPaused = false;
    s->hiddenPressed = false;
    s->codeTold = false;
    openPads();
    startMatchInput(&s->input, Layout::kSolo);
    s->pace = startPace();
    MeetingPlace place{};
    // The page has no way but its server's: without one, its link says so.
    const bool atServer =
        (lobbyPlace(choice.server, &place) || kPageLink) && (choice.hosting || choice.byCode);
    s->server[0] = '\0';
    if (atServer) {
        lobbyName(choice.server, place, s->server, sizeof s->server);
    }
    bool started = false;
    if (choice.hosting) {
        // Read as an offline match is, then sent: both sides build from the start.
        const MatchSetup offline = setupFromFiles(2, nextMatchSeed(), choice.level, questionFile());
        started = atServer ? sessionHostAt(s->session, place, choice.port, offline, gameVersions())
                           : sessionHost(s->session, choice.port, offline, gameVersions());
    } else if (choice.byCode) {
        std::memcpy(place.code, choice.address, kCodeLength);
        started = sessionJoinAt(s->session, place, gameVersions());  // no server: says so
    } else {
        started = sessionJoin(s->session, choice.address, choice.port, gameVersions());
    }
    if (started) {
        drawWaiting(s);
    }
    return started;
}

bool onlinePass(OnlineScreen* s) {
    OnlineSession* session = s->session;
    takeEvents(takeEvent, s);
    if (quitRequested() || s->input.leave) {
        // The passes that follow settle the last tick and tell the other side.
        sessionBeginLeave(session);
    }
    bool ran = false;
    int due = 0;
    if (pageHidden()) {
        // Passes come about once a second: the ticks owed since, as far as
        // the other side's inputs allow, and the rest forgiven.
        bool played = true;
        while (played && due < kHiddenTicksMax && tickDueWithin(&s->pace, kHiddenTicksMax)) {
            played = playDueTick(s, true);
            ran = played || ran;
            tickRan(&s->pace);
            ++due;
        }
        s->pace = startPace();
    } else {
        while (due < kMaxTicksBehind && tickDue(&s->pace)) {
            ran = playDueTick(s, false) || ran;
            tickRan(&s->pace);
            ++due;
        }
    }
    if (due == 0) {
        sessionFrame(session, 0, false);
    }
    if (sessionTakeEvent(session) == SessionEvent::kStarted) {
        recordStart(s->rec, sessionSetup(session),
                    sessionHosting(session) ? "en ligne (hote)" : "en ligne");
        s->recording = true;
    }
    settle(s);
    if (sessionOver(session)) {
        return sessionLeaving(session);  // until the last report has left
    }
    if (!sessionStarted(session)) {
        const bool codeCame = !s->codeTold && sessionRoomCode(session)[0] != '\0';
        if (codeCame) {
            // Also for a player who hosts from a terminal, and for the tests.
            printf("Salle ouverte sur %s: code %s\n", s->server, sessionRoomCode(session));
            fflush(stdout);
            s->codeTold = true;
        }
        if (codeCame || (due > 0 && s->pace.ticks % 30 == 0)) {
            drawWaiting(s);
        }
    } else if (ran || sessionInterrupted(session) != s->interrupted) {
        s->interrupted = sessionInterrupted(session);
        drawOnline(s);
    }
    // The touch controls once the match shows, the one player's over the
    // whole screen.
    touchShow(phaseShown < 0 ? TouchScene::kNone : touchSceneOf(static_cast<Phase>(phaseShown)), 1);
    return true;
}

void endOnlineScreen(OnlineScreen* s) {
    OnlineSession* session = s->session;
    sessionClose(session);
    settle(s);
    if (s->recording) {
        recordEnd(s->rec,
                  sessionEnd(session) == SessionEnd::kFinished ? MatchEnd::kTimeUp
                  : quitRequested()                            ? MatchEnd::kClosed
                                                               : MatchEnd::kLeft,
                  &sessionSettled(session));
        saveOnlineReplay(s);
    }
    closePads();
    touchShow(TouchScene::kNone, 0);
    onlineLine(sessionReport(session), s->line, sizeof s->line);
    if (s->line[0] != '\0') {
        printf("%s\n", s->line);
        fflush(stdout);
    }
}

bool showOnlineEnd(const OnlineScreen* s) {
    if (quitRequested() || sessionEnd(s->session) == SessionEnd::kLeft) {
        return false;
    }
    // The line over the last picture, for a moment, then back to the menu.
    showEndLine(s->line, s->sheets.screen);
    return true;
}
