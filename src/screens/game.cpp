#include "screens/game.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "input/events.h"
#include "input/layout.h"
#include "screens/endgame.h"
#include "questions/question.h"
#include "questions/question_file.h"
#include "screens/quiz.h"
#include "draw/frame.h"
#include "sim/level.h"
#include "replay/replay.h"
#include "screens/sounds.h"
#include "sim/update.h"

namespace {

constexpr int kTicksPerSecond = 60;
constexpr Millis kSecond = 1000;
constexpr long kMaxTicksBehind = 4;  // beyond this a stall is forgiven, not caught up

// The match's two clocks, on the monotonic clock: ticks due at a steady 60 a
// second, and seconds of play. Interludes shift both, so time spent in them
// does not count.
struct Pace {
    Millis tickBase;
    long ticks;  // ticks run since tickBase
    Millis secondDue;
};

Millis tickDue(const Pace* pace, long n) {
    return pace->tickBase + n * kSecond / kTicksPerSecond;
}

void skipInterlude(Pace* pace, Millis length) {
    pace->tickBase += length;
    pace->secondDue += length;
}

// Counts a second of play when one is due; the token holders score.
void clockStep(ma* m, Pace* pace, Millis now, Recording* rec) {
    if (now < pace->secondDue) {
        return;
    }
    pace->secondDue += kSecond;
    if (now >= pace->secondDue) {  // a long stall counts once
        pace->secondDue = now + kSecond;
    }
    countSecond(m);
    recordSecond(rec);
}

// Returns true when the match is over (the end screen has been shown).
bool minuteRollOver(ma* m, Pace* pace, const MatchSheets* sheets, Recording* rec) {
    switch (rollMinute(m)) {
        case MinuteEnd::kPlayOn:
            return false;
        case MinuteEnd::kMatchOver:
            endGame(m->playeurS, sheets->sprite_hud, sheets->screen);
            return true;
        case MinuteEnd::kQuiz:
            break;
    }
    const Millis start = clockNow();
    recordQuiz(rec, questC(m->playeurS, sheets->sprite_hud, sheets->screen, m->layout, &m->deck));
    skipInterlude(pace, clockNow() - start);
    resyncControls(m);  // nobody walks off on their own after the quiz
    return quitRequested();
}

void matchTick(ma* m, const MatchSheets* sheets, Recording* rec) {
    recordTick(rec, m);
    matchUpdate(m);
    drawFrame(m, sheets);
}

void saveLastMatch(const Recording* rec) {
    const char* path = lastMatchPath();
    if (path != nullptr && !saveRecording(rec, path)) {
        printf("Impossible d'enregistrer la partie dans %s\n", path);
    }
}

// Sleeps until the next tick is due. True when it slept: the pass then ends
// without reading input, which is read once per tick, right before it.
bool waitForTick(const Pace* pace) {
    const Millis now = clockNow();
    const Millis due = tickDue(pace, pace->ticks);
    if (now >= due) {
        return false;
    }
    clockSleep(due - now);
    return true;
}

// Runs the tick when it is due, else sleeps until it is (input is read again
// right before it, so a key waits at most one tick).
void tickGate(ma* m, Pace* pace, const MatchSheets* sheets, Recording* rec) {
    const Millis now = clockNow();
    const Millis due = tickDue(pace, pace->ticks);
    if (now < due) {
        clockSleep(due - now);
        return;
    }
    matchTick(m, sheets, rec);
    playMatchSounds(m);
    ++pace->ticks;
    if (now - tickDue(pace, pace->ticks) > kMaxTicksBehind * kSecond / kTicksPerSecond) {
        // Too far behind: the late tick just run stands for the missed ones,
        // and the next one comes a whole tick after it.
        pace->tickBase = now;
        pace->ticks = 1;
    }
}

}  // namespace

int game(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, const char* name, int nbplay) {
    (void)crt;  // the match keeps its own clock from its first pass
    const MatchSheets sheets{screen,       sprite_playeur, sprite_item, sprite_fond,
                             sprite_objet, sprite_hud,     sprite_typo};
    const int pads = openPads();

    ma m;
    initMatch(&m, nbplay);
    m.layout = chooseLayout(settings()->controls, nbplay, pads);
    // The match seed: the only randomness in a match's quizzes.
    m.deck = dealDeck(nextMatchSeed(), questionCount(questionFile()));
    readLevel(&m, name);
    keyMatchSheets(&sheets);
    Recording* rec = matchRecording();
    recordStart(rec, &m, name, nbplay);

    const Millis start = clockNow();
    Pace pace{start, 0, start + kSecond};
    bool over = false;
    while (!m.done && !over) {
        clockStep(&m, &pace, clockNow(), rec);
        over = minuteRollOver(&m, &pace, &sheets, rec);
        if (over || quitRequested()) {
            break;
        }
        if (waitForTick(&pace)) {
            continue;
        }
        const Millis paused = eventStep(&m, sprite_hud, screen);
        if (paused > 0) {
            recordPause(rec, paused);
            skipInterlude(&pace, paused);
        }
        tickGate(&m, &pace, &sheets, rec);
    }
    recordEnd(rec,
              over              ? MatchEnd::kTimeUp
              : quitRequested() ? MatchEnd::kClosed
                                : MatchEnd::kLeft,
              &m);
    saveLastMatch(rec);

    closePads();
    return 0;
}
