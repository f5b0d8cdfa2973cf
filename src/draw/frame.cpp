/*
 * Composes a match picture by painting layers in a fixed order, later ones covering earlier ones.
 * drawMatch sets the transparent colours, calls drawFrame for the arena, items, HUD and fighters,
 * then lets drawInterlude add a panel. drawFrame does no keying itself, so a caller that uses it
 * directly relies on keyMatchSheets having run.
 */
#include "draw/frame.h"

#include "draw/hud.h"
#include "draw/interlude.h"
#include "draw/sheet.h"
#include "platform/surface.h"

namespace {

// Blits never write back into the match: the blit stores the drawn size in
// the rectangle it is given, so each one gets a copy.
void drawCell(SDL_Surface* sheet, Box sour, Box dir, SDL_Surface* screen) {
    SDL_Rect from{sour.x, sour.y, sour.w, sour.h};
    SDL_Rect to{dir.x, dir.y, dir.w, dir.h};
    blitSurface(sheet, &from, screen, &to);
}

void drawArena(const ma* m, const MatchSheets* sheets) {
    SDL_Rect whole{0, 0, 0, 0};
    blitSurface(sheets->sprite_fond, nullptr, sheets->screen, &whole);
    for (int k = 0; k < m->objNbr; ++k) {
        drawCell(sheets->sprite_objet, m->objetS[k].sour, m->objetS[k].dir, sheets->screen);
    }
}

void drawItems(const ma* m, const MatchSheets* sheets) {
    for (const it& slot : m->shownItems) {
        // A type of -1 marks an empty slot, whose rectangles are not drawn.
        if (slot.type != -1) {
            drawCell(sheets->sprite_item, slot.sour, slot.dir, sheets->screen);
        }
    }
}

// ordrD lists player indices from back to front: with {1, 0}, player 1 is drawn first and player 0
// covers it where they overlap.
void drawFighters(const ma* m, const MatchSheets* sheets) {
    for (int p = 0; p < m->nbplayeur; ++p) {
        const pa* player = &m->playeurS[m->ordrD[p]];
        drawCell(sheets->sprite_playeur, player->sour, player->dir, sheets->screen);
    }
}

}  // namespace

void drawFrame(const ma* m, const MatchSheets* sheets) {
    drawArena(m, sheets);
    drawItems(m, sheets);
    drawhud(m->playeurS, sheets->sprite_typo, sheets->sprite_hud, sheets->screen, m->timeS);
    drawFighters(m, sheets);
}

void drawMatch(const ma* m, const MatchSheets* sheets) {
    keyMatchSheets(sheets);
    drawFrame(m, sheets);
    drawInterlude(m, sheets->sprite_hud, sheets->screen);
}

void keyMatchSheets(const MatchSheets* sheets) {
    keyMagenta(sheets->sprite_item);
    keyMagenta(sheets->sprite_playeur);
    keyMagenta(sheets->sprite_typo);
    keyMagenta(sheets->sprite_hud);
}
