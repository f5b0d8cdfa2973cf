/*
 * Runs a match, the whole menu program or a replay as a blocking loop: start the screen, make
 * passes until one returns false, and wait between passes. The wait comes after a pass that wants
 * another, so the last one returns without delay. Each function keeps its screen in a static, so
 * calls to the same function must not overlap.
 */
#include "screen_loops.h"

#include "platform/clock.h"
#include "screens/game.h"
#include "screens/menu_state.h"
#include "screens/replay_view.h"
#include "screens/top.h"

int game(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t, const char* name, int nbplay, ControlLayout controls) {
    const MatchSheets sheets{screen,       sprite_playeur, sprite_item, sprite_fond,
                             sprite_objet, sprite_hud,     sprite_typo};
    static MatchScreen s;  // off the stack: it holds a whole match
    startMatchScreen(&s, &sheets, name, nbplay, controls);
    // waitForTick works on the pace held in the screen itself, so the rhythm carries over from
    // pass to pass.
    while (matchPass(&s)) {
        waitForTick(&s.pace);
    }
    endMatchScreen(&s);
    return 0;
}

int menu(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm,
         SDL_Surface* sprite_typo2, SDL_Surface* sprite_info, Settings* settings) {
    const MenuSheets sheets{screen,       sprite_playeur, sprite_item, sprite_fond,
                            sprite_objet, sprite_hud,     sprite_typo, sprite_btn,
                            sprite_fondm, sprite_typo2,   sprite_info, crt};
    static TopScreen top;  // off the stack: it holds whole matches
    top.settings = settings;
    startTopScreen(&top, &sheets);
    while (topPass(&top)) {
        // The wait is asked for again after every pass, so the top screen can change its rhythm as
        // it goes.
        clockSleep(topWait(&top));
    }
    endTopScreen(&top);
    return 0;
}

void playReplay(const Replay* replay, const MatchSheets* sheets) {
    static ReplayScreen s;
    startReplayScreen(&s, replay, sheets);
    while (replayPass(&s)) {
        waitForTick(&s.pace);
    }
}
