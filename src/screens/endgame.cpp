/*
 * Blocking end screen: it settles the leader and both text lines before its loop, since the scores
 * are only read once. The loop then runs until four seconds have passed or the window is closed,
 * waking at the interlude frame rate but redrawing only when the bar changes width.
 */
#include "screens/endgame.h"

#include <cstdio>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "draw/sheet.h"
#include "screens/interlude.h"

namespace {
constexpr Millis kEndMs = 4000;
}  // namespace

int endGame(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    const int score0 = playeur[0].score;
    const int score1 = playeur[1].score;
    const int leader = score0 > score1 ? 0 : score1 > score0 ? 1 : -1;  // -1: a tie
    char line1[40];
    char line2[40];
    if (leader < 0) {
        std::snprintf(line1, sizeof line1, "egalie des deux joueur");
    } else {
        std::snprintf(line1, sizeof line1, "le major est le joueur n%d", leader);
    }
    // On a tie leader is -1 and score0 is printed, which is then equal to score1.
    std::snprintf(line2, sizeof line2, "avec %d point", leader == 1 ? score1 : score0);

    playEffect(Effect::kFanfare);
    // The queue is left for the menu, but for a window-close request.
    const Millis start = clockNow();
    int shownBar = -1;  // the picture changes only with the bar, 20 times a second
    for (int frame = 1;; ++frame) {
        const Millis elapsed = clockNow() - start;
        if (elapsed >= kEndMs || quitArrived()) {
            return 0;
        }
        const int bar = barWidth(elapsed, kEndMs);
        // 80 pixels over 4000 ms make 50 ms a pixel, about three frames. The wait is still needed
        // here, or the loop would spin.
        if (bar == shownBar) {
            waitNextFrame(start, frame);
            continue;
        }
        shownBar = bar;
        keyInterludeSheets(sprite_hud);
        drawPanel(sprite_hud, screen);
        drawSmall(line1, 252, 256, screen);
        drawSmall(line2, 270, 287, screen);
        if (leader >= 0) {
            blitCell(sprite_hud, 64 * leader, 0, 64, 64, screen, 444, 284);
        }
        drawCountdownBar(screen, bar);
        presentFrame(screen);
        waitNextFrame(start, frame);
    }
}
