/*
 * Draws the panel that covers the arena while a match is in a quiz, reveal, pause or end phase.
 * drawInterlude keys the HUD sheet and the small font, then picks the routine by m->phase; that
 * routine paints the panel first and its text, marks and bar over it. Nothing is remembered
 * between frames, so bar widths come from m->phaseTicks by way of barWidth. The small font must
 * have been set with setSmallFont beforehand.
 */
#include "draw/interlude.h"

#include <algorithm>
#include <cstdio>

#include "draw/sheet.h"
#include "draw/text.h"
#include "sim/step.h"

namespace {

constexpr int kBarFull = 80;
constexpr int kMarkX[2] = {272, 336};  // badges and marks, player 0 then player 1
constexpr int kMarkY = 332;

// Keys both sheets an interlude draws from (the HUD sheet and the small font).
void keySheets(SDL_Surface* sprite_hud) {
    keyMagenta(smallFont());
    keyMagenta(sprite_hud);
}

// The countdown bar at (367, 228), black, 10 high.
void drawCountdownBar(SDL_Surface* screen, int j) {
    fillBox(screen, 367, 228, j, 10, 0, 0, 0);
}

void drawQuestion(const Question& q, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    drawPanel(sprite_hud, screen);
    drawSmall(q.str, 252, 256, screen);
}

// The buffer holds the digit, a space, up to 21 bytes of answer and the terminator; snprintf cuts
// off anything longer. Answer 1 starts at x 270, the other at 356.
void drawAnswer(int number, const char* rep, SDL_Surface* screen) {
    char line[24];
    std::snprintf(line, sizeof line, "%d %s", number, rep);
    drawSmall(line, number == 1 ? 270 : 356, 287, screen);
}

// The HUD sheet's 64 x 64 cell in column `player`, row `row` (0 badge, 1 wrong
// mark, 2 right mark), at the player's place on the panel.
void drawMark(SDL_Surface* sprite_hud, int player, int row, SDL_Surface* screen) {
    blitCell(sprite_hud, 64 * player, 64 * row, 64, 64, screen, kMarkX[player], kMarkY);
}

void drawCountdown(const ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    const Question& q = m->questions[m->quiz];
    drawQuestion(q, sprite_hud, screen);
    drawAnswer(1, q.rep1, screen);
    drawAnswer(2, q.rep2, screen);
    for (int player = 0; player < 2; ++player) {
        // A nonzero answer brings up the badge only, so the panel shows that a player has chosen
        // but not which answer.
        if (m->answers[player] != 0) {
            drawMark(sprite_hud, player, 0, screen);
        }
    }
    drawCountdownBar(screen, barWidth(m->phaseTicks, kQuizTicks));
}

// The right answer alone, and each player's mark.
void drawReveal(const ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    const Question& q = m->questions[m->quiz];
    drawQuestion(q, sprite_hud, screen);
    if (q.goodrep == 1) {
        drawAnswer(1, q.rep1, screen);
    } else if (q.goodrep == 2) {
        drawAnswer(2, q.rep2, screen);
    }
    for (int player = 0; player < 2; ++player) {
        // An answer of 0 differs from a goodrep of 1 or 2, so a player who gave none gets the
        // wrong mark in row 1.
        drawMark(sprite_hud, player, m->answers[player] == q.goodrep ? 2 : 1, screen);
    }
}

void drawPause(SDL_Surface* sprite_hud, SDL_Surface* screen) {
    drawPanel(sprite_hud, screen);
    drawSmall("Pause", 370, 256, screen);
    drawSmall("appuyer sur espace pour reprendre", 252, 280, screen);
}

// The leader (or a tie) and the leader's badge.
void drawEnd(const ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    const int score0 = m->playeurS[0].score;
    const int score1 = m->playeurS[1].score;
    const int leader = score0 > score1 ? 0 : score1 > score0 ? 1 : -1;  // -1: a tie
    char line1[40];
    char line2[40];
    if (leader < 0) {
        std::snprintf(line1, sizeof line1, "egalie des deux joueur");
    } else {
        std::snprintf(line1, sizeof line1, "le major est le joueur n%d", leader);
    }
    // In a tie leader is -1 and score0 is printed, which then equals score1.
    std::snprintf(line2, sizeof line2, "avec %d point", leader == 1 ? score1 : score0);
    drawPanel(sprite_hud, screen);
    drawSmall(line1, 252, 256, screen);
    drawSmall(line2, 270, 287, screen);
    if (leader >= 0) {
        blitCell(sprite_hud, 64 * leader, 0, 64, 64, screen, 444, 284);
    }
    // Once the match is over the width is 0, which fillBox skips, so phaseTicks no longer matters
    // to the picture.
    drawCountdownBar(screen, m->phase == Phase::kOver ? 0 : barWidth(m->phaseTicks, kEndTicks));
}

}  // namespace

// The clamp keeps the width within 0 to 80 even when elapsed is negative or past length; length
// must be above 0 because it divides. Multiplying before the integer division keeps the precision:
// length 200 and elapsed 50 leave 150, and 80 * 150 / 200 is 60.
int barWidth(int elapsed, int length) {
    const int left = std::clamp(length - elapsed, 0, length);
    return kBarFull * left / length;
}

void drawPanel(SDL_Surface* sprite_hud, SDL_Surface* screen) {
    blitCell(sprite_hud, 0, 192, 320, 192, screen, 240, 204);
}

void drawSmall(const char* text, int x, int y, SDL_Surface* screen) {
    drawTXT(text, x, y, smallFont(), screen, kSmallCell);
}

void drawInterlude(const ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    if (m->phase == Phase::kPlay) {
        return;
    }
    keySheets(sprite_hud);
    switch (m->phase) {
        case Phase::kQuiz:
            drawCountdown(m, sprite_hud, screen);
            break;
        case Phase::kReveal:
            drawReveal(m, sprite_hud, screen);
            break;
        case Phase::kPause:
            drawPause(sprite_hud, screen);
            break;
        case Phase::kEnd:
        case Phase::kOver:  // the end screen's last picture stays up
            drawEnd(m, sprite_hud, screen);
            break;
        default:
            break;
    }
}
