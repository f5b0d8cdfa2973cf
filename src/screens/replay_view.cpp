/*
 * Plays a recording tick by tick: once startReplayScreen has set up the run, each replayPass takes
 * events, steps the ticks the pace says are due, sounding each, and draws once afterwards if any
 * ran.
 */
#include "screens/replay_view.h"

#include "platform/events.h"
#include "platform/quit.h"
#include "screens/sounds.h"
#include "sim/step.h"

namespace {

constexpr int kPauseShownTicks = 2 * kTicksPerSecond;  // a long pause is not sat through again

void watchEscape(const SDL_Event* event, void* context) {
    if (event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE) {
        *static_cast<bool*>(context) = true;
    }
}

// Runs the rest of a long pause at once. False when the recording ended.
bool skipLongPause(ReplayRun* run) {
    // These steps are not counted with tickRan, so however many pause ticks remain, they cost the
    // pace one tick.
    while (run->m.phase == Phase::kPause && run->m.phaseTicks >= kPauseShownTicks) {
        if (!replayStep(run)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void startReplayScreen(ReplayScreen* s, const Replay* replay, const MatchSheets* sheets) {
    startReplayRun(&s->run, replay);
    s->sheets = *sheets;
    s->pace = startPace();
    s->shown = -1;
    s->stop = false;
}

bool replayPass(ReplayScreen* s) {
    takeEvents(watchEscape, &s->stop);
    if (s->stop || quitRequested()) {
        return false;
    }
    bool ran = false;
    for (int k = 0; k < kMaxTicksBehind && tickDue(&s->pace); ++k) {
        if (!replayStep(&s->run) || !skipLongPause(&s->run)) {
            return false;
        }
        // Played inside the loop, before the next step can change m.sons; after a skipped pause
        // only the last step's sounds are heard.
        playMatchSounds(&s->run.m);
        tickRan(&s->pace);
        ran = true;
    }
    if (ran) {
        showMatch(&s->run.m, &s->sheets, &s->shown);
    }
    return true;
}
