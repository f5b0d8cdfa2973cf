#include "screens/top.h"

#include "platform/audio.h"
#include "platform/quit.h"
#include "platform/settings.h"

namespace {

constexpr Millis kPassMillis = 16;  // about 60 menu passes a second

// The match asked for by the settings screen, until a pass starts it.
struct MatchRequest {
    const char* name;
    int nbplay;
    bool pending;
};
MatchRequest request{};

}  // namespace

int requestMatch(SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*,
                 SDL_Surface*, time_t, const char* name, int nbplay) {
    request = MatchRequest{name, nbplay, true};
    return 0;
}

void startTopScreen(TopScreen* t, const MenuSheets* sheets) {
    t->sheets = *sheets;
    initMenu(&t->menu);
    t->inMatch = false;
    t->musicLoaded = false;
    request = MatchRequest{};
    setMusicOn(settings()->music == 1);
    setEffectsOn(settings()->effects == 1);
    openAudio();
    t->due = clockNow();
}

bool topPass(TopScreen* t) {
    if (t->inMatch) {
        if (matchPass(&t->match)) {
            return true;
        }
        endMatchScreen(&t->match);
        t->inMatch = false;
        return !quitRequested();
    }
    if (!menuPass(&t->menu, &t->sheets)) {
        return false;
    }
    if (!t->musicLoaded) {
        // Only once the first menu frame is up: the menu shows sooner.
        startMusic("sound/test.wav");
        t->musicLoaded = true;
    }
    if (request.pending) {
        request.pending = false;
        startMatchScreen(&t->match, &t->sheets.match, request.name, request.nbplay);
        t->inMatch = true;
    }
    return true;
}

Millis topWait(TopScreen* t) {
    const Millis now = clockNow();
    if (t->inMatch) {
        t->due = now;  // after the match, the menu paces from where it stands
        return untilNextTick(&t->match.pace);
    }
    t->due += kPassMillis;
    if (t->due < now) {
        t->due = now;  // after a stall, pace from here on
    }
    return t->due - now;
}

void endTopScreen(TopScreen*) {
    saveSettingsIfChanged();
}
