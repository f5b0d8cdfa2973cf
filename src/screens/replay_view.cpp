#include "screens/replay_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/quit.h"
#include "draw/sheet.h"
#include "screens/endgame.h"
#include "screens/interlude.h"
#include "replay/replay_run.h"
#include "screens/sounds.h"

namespace {

constexpr Millis kTickMs = 1000;
constexpr int kTicksPerSecond = 60;
constexpr Millis kQuizShownMs = 2000;
constexpr Millis kPauseShownMax = 2000;  // a long pause is not sat through again
constexpr int kMarkX[2] = {272, 336};
constexpr int kMarkY = 332;

// Takes every pending event: true when the player asked to stop watching
// (Escape, or closing the window, which also ends the program).
bool stopAsked() {
    SDL_Event event;
    bool stop = false;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            requestQuit();
            stop = true;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            stop = true;
        }
    }
    return stop;
}

// The quiz as recorded: the right answer's number and each player's mark.
bool showQuiz(const QuizOutcome& quiz, const MatchSheets* sheets) {
    keyInterludeSheets(sheets->sprite_hud);
    drawPanel(sheets->sprite_hud, sheets->screen);
    char line[40];
    std::snprintf(line, sizeof line, "bonne reponse %d", quiz.goodrep);
    drawSmall("question", 252, 256, sheets->screen);
    drawSmall(line, 252, 287, sheets->screen);
    for (int player = 0; player < 2; ++player) {
        const int row = quiz.answers[player] == quiz.goodrep ? 2 : 1;
        blitCell(sheets->sprite_hud, 64 * player, 64 * row, 64, 64, sheets->screen, kMarkX[player],
                 kMarkY);
    }
    SDL_Flip(sheets->screen);
    return holdUnlessQuit(kQuizShownMs);
}

bool showPause(Millis length, const MatchSheets* sheets) {
    keyInterludeSheets(sheets->sprite_hud);
    drawPanel(sheets->sprite_hud, sheets->screen);
    drawSmall("Pause", 370, 256, sheets->screen);
    SDL_Flip(sheets->screen);
    return holdUnlessQuit(std::min(length, kPauseShownMax));
}

}  // namespace

void playReplay(const Replay* replay, const MatchSheets* sheets) {
    static ReplayRun run;  // the match record is too big to sit on the stack twice
    startReplayRun(&run, replay);
    keyMatchSheets(sheets);
    Millis base = clockNow();
    for (;;) {
        if (stopAsked()) {
            return;
        }
        switch (replayStep(&run)) {
            case ReplayStep::kTick:
                drawFrame(&run.m, sheets);
                playMatchSounds(&run.m);
                clockSleep(base + Millis{run.ticks} * kTickMs / kTicksPerSecond - clockNow());
                break;
            case ReplayStep::kSecond:
                break;
            case ReplayStep::kQuiz: {
                const Millis start = clockNow();
                if (!showQuiz(run.quiz, sheets)) {
                    return;
                }
                base += clockNow() - start;
                break;
            }
            case ReplayStep::kPause: {
                const Millis start = clockNow();
                if (!showPause(run.pause, sheets)) {
                    return;
                }
                base += clockNow() - start;
                break;
            }
            case ReplayStep::kEnd:
                if (run.timeUp) {
                    endGame(run.m.playeurS, sheets->sprite_hud, sheets->screen);
                }
                return;
        }
    }
}
