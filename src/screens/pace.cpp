#include "screens/pace.h"

#include "draw/interlude.h"
#include "platform/display.h"
#include "sim/step.h"

namespace {

constexpr Millis kSecond = 1000;

Millis dueAt(const Pace* pace) {
    return pace->base + pace->ticks * kSecond / kTicksPerSecond;
}

// What an interlude's picture depends on, or -1 in play, where every tick
// moves something. The quiz's and the end's bars shrink about eight and
// twenty times a second; the rest of a still screen never changes.
int pictureKey(const ma* m) {
    const int phase = static_cast<int>(m->phase) << 16;
    switch (m->phase) {
        case Phase::kQuiz:
            return phase | barWidth(m->phaseTicks, kQuizTicks) << 4 | (m->answers[0] != 0 ? 1 : 0) |
                   (m->answers[1] != 0 ? 2 : 0);
        case Phase::kEnd:
            return phase | barWidth(m->phaseTicks, kEndTicks);
        case Phase::kReveal:
        case Phase::kPause:
        case Phase::kOver:
            return phase;
        default:
            return -1;
    }
}

}  // namespace

Pace startPace() {
    return Pace{clockNow(), 0};
}

bool tickDue(Pace* pace) {
    return tickDueWithin(pace, kMaxTicksBehind);
}

bool tickDueWithin(Pace* pace, int mostBehind) {
    const Millis now = clockNow();
    if (now < dueAt(pace)) {
        return false;
    }
    if (now - dueAt(pace) > mostBehind * kSecond / kTicksPerSecond) {
        *pace = Pace{now, 0};
    }
    return true;
}

void tickRan(Pace* pace) {
    ++pace->ticks;
}

Millis untilNextTick(const Pace* pace) {
    return dueAt(pace) - clockNow();
}

void waitForTick(const Pace* pace) {
    clockSleep(untilNextTick(pace));
}

void showMatch(const ma* m, const MatchSheets* sheets, int* shown) {
    const int key = pictureKey(m);
    if (key >= 0 && key == *shown) {
        return;
    }
    drawMatch(m, sheets);
    presentFrame(sheets->screen);
    *shown = key;
}
