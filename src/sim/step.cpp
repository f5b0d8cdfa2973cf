#include "sim/step.h"

#include "sim/update.h"

// The sync test's planted fault: a build of the rules made only for that test
// lets the step read something beyond its inputs, which the test must catch.
#ifdef BREVALIS_STEP_LEAK
int stepLeak();
#endif

namespace {

// A player's byte as the rules read it: the computer's player reads none.
std::uint8_t buttonsOf(const ma* m, TickInput in, int p) {
    return m->ia == 1 && p == 0 ? 0 : in.buttons[p];
}

// A bit set now that was clear the tick before, for either player.
bool pressed(const ma* m, TickInput in, int player, Button b) {
    return (buttonsOf(m, in, player) & b) != 0 && (m->lastButtons[player] & b) == 0;
}

bool pressedByAnyone(const ma* m, TickInput in, Button b) {
    return pressed(m, in, 0, b) || pressed(m, in, 1, b);
}

bool changedForAnyone(const ma* m, TickInput in, Button b) {
    for (int p = 0; p < 2; ++p) {
        if (((buttonsOf(m, in, p) ^ m->lastButtons[p]) & b) != 0) {
            return true;
        }
    }
    return false;
}

void enterPhase(ma* m, Phase phase) {
    m->phase = phase;
    m->phaseTicks = 0;
}

// The buttons each fighter obeys this tick. The computer's are pressed by
// the computer itself at the start of the update.
void applyControls(ma* m, TickInput in) {
    for (int p = 0; p < 2; ++p) {
        m->controls[p] = static_cast<std::uint8_t>(buttonsOf(m, in, p) & kFighterButtons);
    }
}

// The deck's next question, unless the file did not hold it: then play goes on.
void startQuiz(ma* m) {
    const int k = m->deck.asked++;
    if (k < 0 || k >= kQuizzesPerMatch || m->questionHeld[k] == 0) {
        return;
    }
    m->quiz = k;
    m->answers[0] = 0;
    m->answers[1] = 0;
    enterPhase(m, Phase::kQuiz);
    m->sons |= kSoundQuizOpen;
}

// A second is counted by the tick that completes it; the tick that completes
// a minute stops the match for the quiz, or the fifth for the end.
void playTick(ma* m, TickInput in) {
    if (pressedByAnyone(m, in, kButtonPause)) {
        enterPhase(m, Phase::kPause);
        return;
    }
    applyControls(m, in);
    matchUpdate(m);
    if (++m->secondTicks < kTicksPerSecond) {
        return;
    }
    m->secondTicks = 0;
    countSecond(m);
    switch (rollMinute(m)) {
        case MinuteEnd::kMatchOver:
            enterPhase(m, Phase::kEnd);
            m->sons |= kSoundFanfare;
            break;
        case MinuteEnd::kQuiz:
            startQuiz(m);
            break;
        case MinuteEnd::kPlayOn:
            break;
    }
}

// The reveal's sound follows the marks: a chime for a right one, a buzz for
// a wrong one, both when the players split. Once someone has answered, a
// fighter who kept quiet (the computer always does) adds nothing.
void soundVerdict(ma* m) {
    const int goodrep = m->questions[m->quiz].goodrep;
    const bool anyAnswer = m->answers[0] != 0 || m->answers[1] != 0;
    for (int player = 0; player < 2; ++player) {
        if (anyAnswer && m->answers[player] == 0) {
            continue;
        }
        m->sons |= m->answers[player] == goodrep ? kSoundRight : kSoundWrong;
    }
}

void quizTick(ma* m, TickInput in) {
    for (int p = 0; p < 2; ++p) {
        if (m->answers[p] != 0) {
            continue;  // the first answer stands
        }
        if (pressed(m, in, p, kButtonStrike)) {
            m->answers[p] = 1;
        } else if (pressed(m, in, p, kButtonThrow)) {
            m->answers[p] = 2;
        }
    }
    ++m->phaseTicks;
    const bool bothAnswered = m->answers[0] != 0 && m->answers[1] != 0;
    if (bothAnswered || m->phaseTicks >= kQuizTicks) {
        enterPhase(m, Phase::kReveal);
        soundVerdict(m);
        return;
    }
    const int left = kQuizTicks - m->phaseTicks;
    if (left <= kQuizTickedSeconds * kTicksPerSecond && left % kTicksPerSecond == 0) {
        m->sons |= kSoundQuizTick;
    }
}

void revealTick(ma* m) {
    if (++m->phaseTicks < kRevealTicks) {
        return;
    }
    applyQuizResults(m->playeurS, m->answers, m->questions[m->quiz].goodrep);
    enterPhase(m, Phase::kPlay);
}

void pauseTick(ma* m, TickInput in) {
    ++m->phaseTicks;
    if (changedForAnyone(m, in, kButtonResume)) {
        enterPhase(m, Phase::kPlay);
    }
}

void endTick(ma* m) {
    if (++m->phaseTicks >= kEndTicks) {
        enterPhase(m, Phase::kOver);
    }
}

}  // namespace

void matchStep(ma* m, TickInput in) {
    m->sons = 0;
    switch (m->phase) {
        case Phase::kPlay:
            playTick(m, in);
            break;
        case Phase::kQuiz:
            quizTick(m, in);
            break;
        case Phase::kReveal:
            revealTick(m);
            break;
        case Phase::kPause:
            pauseTick(m, in);
            break;
        case Phase::kEnd:
            endTick(m);
            break;
        case Phase::kOver:
            break;
    }
    for (int p = 0; p < 2; ++p) {
        m->lastButtons[p] = buttonsOf(m, in, p);
    }
#ifdef BREVALIS_STEP_LEAK
    m->playeurS[0].score += stepLeak();
#endif
}
