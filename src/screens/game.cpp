/*
 * Carries one match from its setup to its saved recording. startMatchScreen must come first,
 * matchPass is then called until it returns false, and endMatchScreen closes the match. A pass
 * feeds events into the input state, and each due tick turns that state into one TickInput that is
 * recorded and then stepped. The match pointer and the tick count kept here let outside code
 * follow progress.
 */
#include "screens/game.h"

#include <cstdio>

#include "input/layout.h"
#include "platform/events.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "questions/match_files.h"
#include "questions/question_file.h"
#include "questions/shuffle.h"
#include "screens/sounds.h"
#include "sim/step.h"

namespace {

// Points inside the caller's MatchScreen, which must stay in place until endMatchScreen clears
// this.
const ma* onScreen = nullptr;
long ticksRun = 0;

void takeEvent(const SDL_Event* event, void* context) {
    takeMatchEvent(&static_cast<MatchScreen*>(context)->input, event);
}

void runTick(MatchScreen* s) {
    TickInput in = nextTickInput(&s->input);
    if (s->m.ia == 1) {
        // Cleared before recordTick, so the recording holds the same input that the step receives.
        in.buttons[0] = 0;  // the computer's player has no devices
    }
    recordTick(s->rec, in);
    matchStep(&s->m, in);
    playMatchSounds(&s->m);
    tickRan(&s->pace);
    ++ticksRun;
}

// An empty path skips the save silently; a failed write only prints a message, and the match still
// ends normally.
void saveLastMatch(const Recording* rec) {
    const std::string path = lastMatchPath();
    if (!path.empty() && !saveRecording(rec, path.c_str())) {
        printf("Impossible d'enregistrer la partie dans %s\n", path.c_str());
    }
}

}  // namespace

void startMatchScreen(MatchScreen* s, const MatchSheets* sheets, const char* name, int nbplay,
                      ControlLayout controls) {
    // Pads are opened first because the layout choice depends on how many there are.
    const int pads = openPads();
    s->sheets = *sheets;
    startMatchInput(&s->input, chooseLayout(controls, nbplay, pads));
    // The match seed: the only randomness in a match's quizzes.
    const MatchSetup setup = setupFromFiles(nbplay, nextMatchSeed(), name, questionFile());
    // The same setup goes to the match and to the recording, so both start from one seed.
    buildMatch(setup, &s->m);
    s->rec = matchRecording();
    recordStart(s->rec, setup, name);
    s->pace = startPace();
    s->shown = -1;
    onScreen = &s->m;
}

const ma* matchOnScreen() {
    return onScreen;
}

long matchTicksRun() {
    return ticksRun;
}

bool matchPass(MatchScreen* s) {
    takeEvents(takeEvent, s);
    // Runs after the events are taken, so an Escape pressed during a quiz is dropped and not acted
    // on when play resumes.
    if (s->m.phase != Phase::kPlay) {
        s->input.leave = false;  // Escape leaves from play only, as it always has
    }
    if (quitRequested() || s->input.leave) {
        return false;
    }
    bool ran = false;
    // The cap bounds the catch-up work of one pass after a stall. matchOver is tested before each
    // tick, so none runs past the end.
    for (int k = 0; k < kMaxTicksBehind && !matchOver(&s->m) && tickDue(&s->pace); ++k) {
        runTick(s);
        ran = true;
    }
    if (ran) {
        showMatch(&s->m, &s->sheets, &s->shown);
    }
    touchShow(touchSceneOf(s->m.phase), s->m.ia == 1 ? 1 : 2);
    return !matchOver(&s->m);
}

void endMatchScreen(MatchScreen* s) {
    // A finished match counts as time up even if the window was closed too.
    recordEnd(s->rec,
              matchOver(&s->m)  ? MatchEnd::kTimeUp
              : quitRequested() ? MatchEnd::kClosed
                                : MatchEnd::kLeft,
              &s->m);
    saveLastMatch(s->rec);
    closePads();
    touchShow(TouchScene::kNone, 0);
    onScreen = nullptr;
}

TouchScene touchSceneOf(Phase phase) {
    switch (phase) {
        case Phase::kQuiz:
            return TouchScene::kQuiz;
        case Phase::kPause:
            return TouchScene::kPause;
        default:
            return TouchScene::kPlay;
    }
}
