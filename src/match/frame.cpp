/*
 * Draws a match onto the screen surface in layers, later blits covering earlier ones. drawArena
 * lays the background and obstacles and must come first; finishFrame then adds the HUD and the
 * fighters in ordrD order and presents the result.
 */
#include "match/frame.h"

#include "app/display.h"
#include "draw/hud.h"
#include "draw/sheet.h"

void drawArena(ma* m, const MatchSheets* sheets) {
    SDL_Rect dir = m->dstrectfont;
    SDL_UpperBlit(sheets->sprite_fond, nullptr, sheets->screen, &dir);
    for (int k = 0; k < m->objNbr; ++k) {
        // SDL writes the clipped rectangle back into the destination it is given, so a copy keeps
        // the obstacle's own position intact.
        SDL_Rect at = m->objetS[k].dir;
        SDL_UpperBlit(sheets->sprite_objet, &m->objetS[k].sour, sheets->screen, &at);
    }
}

void depthSort(ma* m) {
    m->booltmp = 0;
    while (m->booltmp == 0) {
        m->booltmp = 1;
        for (int p = 0; p + 1 < m->nbplayeur; ++p) {
            // Passes repeat until one swaps nothing. The comparison must stay strict: swapping
            // equal heights would never let the loop end.
            if (m->playeurS[m->ordrD[p]].dir.y > m->playeurS[m->ordrD[p + 1]].dir.y) {
                const int back = m->ordrD[p + 1];
                m->ordrD[p + 1] = m->ordrD[p];
                m->ordrD[p] = back;
                m->booltmp = 0;
            }
        }
    }
    m->booltmp = 0;
}

void finishFrame(ma* m, const MatchSheets* sheets) {
    depthSort(m);
    drawhud(m->playeurS, sheets->sprite_typo, sheets->sprite_hud, sheets->screen, m->timeS);
    for (int p = 0; p < m->nbplayeur; ++p) {
        pa* player = &m->playeurS[m->ordrD[p]];
        SDL_Rect dir = player->dir;
        SDL_UpperBlit(sheets->sprite_playeur, &player->sour, sheets->screen, &dir);
    }
    presentFrame(sheets->screen);
    keyMatchSheets(sheets);
}

void keyMatchSheets(const MatchSheets* sheets) {
    keyMagenta(sheets->sprite_item);
    keyMagenta(sheets->sprite_playeur);
    keyMagenta(sheets->sprite_typo);
    keyMagenta(sheets->sprite_hud);
}
