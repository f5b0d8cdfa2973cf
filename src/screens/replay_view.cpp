#include "screens/replay_view.h"

#include "platform/events.h"
#include "platform/quit.h"
#include "replay/replay_run.h"
#include "screens/pace.h"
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
    while (run->m.phase == Phase::kPause && run->m.phaseTicks >= kPauseShownTicks) {
        if (!replayStep(run)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void playReplay(const Replay* replay, const MatchSheets* sheets) {
    static ReplayRun run;  // the match record is too big to sit on the stack twice
    startReplayRun(&run, replay);
    Pace pace = startPace();
    int shown = -1;
    bool stop = false;
    for (;;) {
        takeEvents(watchEscape, &stop);
        if (stop || quitRequested()) {
            return;
        }
        bool ran = false;
        for (int k = 0; k < kMaxTicksBehind && tickDue(&pace); ++k) {
            if (!replayStep(&run) || !skipLongPause(&run)) {
                return;
            }
            playMatchSounds(&run.m);
            tickRan(&pace);
            ran = true;
        }
        if (ran) {
            showMatch(&run.m, sheets, &shown);
        }
        waitForTick(&pace);
    }
}
