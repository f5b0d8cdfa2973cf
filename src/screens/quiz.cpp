#include "screens/quiz.h"

#include <cstdio>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/quit.h"
#include "draw/sheet.h"
#include "screens/interlude.h"
#include "questions/question.h"
#include "questions/question_file.h"

namespace {

constexpr Millis kCountdownMs = 10000;
constexpr Millis kRevealMs = 2000;
constexpr int kTickedSeconds = 3;      // the last seconds of the countdown tick aloud
constexpr int kMarkX[2] = {272, 336};  // badges and marks, player 0 then player 1
constexpr int kMarkY = 332;

void drawQuestion(const Question& q, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    keyInterludeSheets(sprite_hud);
    drawPanel(sprite_hud, screen);
    drawSmall(q.str, 252, 256, screen);
}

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

// Runs until both players have answered or the time is up. False when the
// window was closed.
bool countdown(const Question& q, int repPlay[2], SDL_Surface* sprite_hud, SDL_Surface* screen,
               Layout layout) {
    const Millis start = clockNow();
    int ticked = 0;
    // What the window shows: the bar's width and who had answered. The
    // picture changes only with them (the bar about eight times a second),
    // so a pass that would draw the same frame draws nothing.
    int shownBar = -1;
    int shownAnswers = -1;
    for (int frame = 1;; ++frame) {
        const Millis elapsed = clockNow() - start;
        if (elapsed >= kCountdownMs) {
            return true;
        }
        if (ticked < kTickedSeconds &&
            elapsed >= kCountdownMs - 1000 * static_cast<Millis>(kTickedSeconds - ticked)) {
            playEffect(Effect::kQuizTick);
            ++ticked;
        }
        const int bar = barWidth(elapsed, kCountdownMs);
        const int answers = (repPlay[0] != 0 ? 1 : 0) | (repPlay[1] != 0 ? 2 : 0);
        const bool redraw = bar != shownBar || answers != shownAnswers;
        if (redraw) {
            drawQuestion(q, sprite_hud, screen);
            drawAnswer(1, q.rep1, screen);
            drawAnswer(2, q.rep2, screen);
            for (int player = 0; player < 2; ++player) {
                if (repPlay[player] != 0) {
                    drawMark(sprite_hud, player, 0, screen);
                }
            }
        }
        // Everything but answers and a window-close request is thrown away.
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (displayEvent(&event)) {
                continue;
            }
            if (event.type == SDL_QUIT) {
                requestQuit();
                return false;
            }
            takeAnswer(&event, repPlay, layout);
        }
        if (redraw) {
            drawCountdownBar(screen, bar);
            presentFrame(screen);
            shownBar = bar;
            shownAnswers = answers;
        }
        if (repPlay[0] != 0 && repPlay[1] != 0) {
            return true;
        }
        waitNextFrame(start, frame);
    }
}

// The reveal's sound follows the marks: a chime for a right one, a buzz for
// a wrong one, both when the players split. Once someone has answered, a
// fighter who kept quiet (the computer always does) adds nothing.
void playVerdict(const int repPlay[2], int goodrep) {
    const bool anyAnswer = repPlay[0] != 0 || repPlay[1] != 0;
    bool right = false;
    bool wrong = false;
    for (int player = 0; player < 2; ++player) {
        if (anyAnswer && repPlay[player] == 0) {
            continue;
        }
        (repPlay[player] == goodrep ? right : wrong) = true;
    }
    if (right) {
        playEffect(Effect::kRight);
    }
    if (wrong) {
        playEffect(Effect::kWrong);
    }
}

// Shows the right answer and each player's mark for two seconds. False when
// the window was closed meanwhile.
bool reveal(const Question& q, const int repPlay[2], SDL_Surface* sprite_hud, SDL_Surface* screen) {
    drawQuestion(q, sprite_hud, screen);
    if (q.goodrep == 1) {
        drawAnswer(1, q.rep1, screen);
    } else if (q.goodrep == 2) {
        drawAnswer(2, q.rep2, screen);
    }
    for (int player = 0; player < 2; ++player) {
        drawMark(sprite_hud, player, repPlay[player] == q.goodrep ? 2 : 1, screen);
    }
    presentFrame(screen);
    playVerdict(repPlay, q.goodrep);
    return holdUnlessQuit(kRevealMs);
}

}  // namespace

QuizOutcome questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, Layout layout,
                   QuizDeck* deck) {
    QuizOutcome outcome{false, {0, 0}, 0};
    Question q;
    if (!readQuestion(questionFile(), drawCard(deck), &q)) {
        return outcome;
    }
    playEffect(Effect::kQuizOpen);
    int* repPlay = outcome.answers;
    outcome.goodrep = q.goodrep;
    if (!countdown(q, repPlay, sprite_hud, screen, layout) ||
        !reveal(q, repPlay, sprite_hud, screen)) {
        return outcome;
    }
    applyQuizResults(playeur, repPlay, q.goodrep);
    outcome.settled = true;
    return outcome;
}
