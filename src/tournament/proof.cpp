/*
 * Replays an uploaded match and takes its result from the replay. proveMatch builds the starting
 * state, feeds matchStep one pair of buttons a tick, and gives noteQuiz the phase and answers from
 * before the step, to compare with the state after it.
 */
#include "tournament/proof.h"

#include <algorithm>

#include "net/match_start.h"
#include "sim/digest.h"
#include "sim/setup.h"
#include "sim/step.h"

namespace {

bool readStart(const UploadedMatch& record, Packet* p) {
    // The kind is checked last, once the packet has been read; only a start packet lets p->start
    // be used.
    return record.start != nullptr && record.startSize > 0 &&
           readPacket(record.start, record.startSize, p) == Drop::kNone &&
           p->kind == PacketKind::kStart;
}

// Notes what the tick `tick` (counted from 1) did to the quiz: a question
// coming up, a player's first answer to it.
void noteQuiz(MatchProof* out, Phase before, const int answeredBefore[2], std::uint32_t tick) {
    const ma& m = out->last;
    if (m.phase == Phase::kQuiz && before != Phase::kQuiz && out->quizCount < kQuizzesPerMatch &&
        m.quiz >= 0 && m.quiz < kQuizzesPerMatch) {
        AskedQuestion& q = out->quizzes[out->quizCount++];
        q = AskedQuestion{};
        q.question = m.questions[m.quiz];
        q.shownAt = tick;
        return;
    }
    // Tests the phase before the step, so an answer on the tick that leaves the quiz still counts.
    if (before != Phase::kQuiz || out->quizCount == 0) {
        return;
    }
    AskedQuestion& q = out->quizzes[out->quizCount - 1];
    for (int p = 0; p < 2; ++p) {
        if (answeredBefore[p] == 0 && m.answers[p] != 0) {
            q.answers[p].answer = m.answers[p];
            q.answers[p].right = m.answers[p] == q.question.goodrep;
            q.answers[p].ticks = tick - q.shownAt;
        }
    }
}

}  // namespace

void proveMatch(const UploadedMatch& record, MatchProof* out) {
    // Set before the early return, so a failed start leaves no old result. Entries of quizzes past
    // quizCount are not cleared.
    out->end = ProofEnd::kNoStart;
    out->ticksPlayed = 0;
    out->scores[0] = out->scores[1] = 0;
    out->winner = -1;
    out->quizCount = 0;
    out->digest = 0;
    Packet p{};
    if (!readStart(record, &p)) {
        out->last = ma{};
        return;
    }
    buildMatch(setupFromStart(p.start), &out->last);
    std::uint32_t ticks = record.buttons != nullptr ? record.ticks : 0;
    if (record.over) {
        // The host's figure can shorten the replay but never carry it past the buttons held.
        ticks = std::min(ticks, record.overTicks);
    }
    ma* m = &out->last;
    std::uint32_t t = 0;
    for (; t < ticks && !matchOver(m); ++t) {
        const Phase before = m->phase;
        // Copied because matchStep changes the state in place.
        const int answered[2] = {m->answers[0], m->answers[1]};
        // Tick 3 reads bytes 6 and 7.
        const TickInput in{
            {record.buttons[2 * std::size_t{t}], record.buttons[2 * std::size_t{t} + 1]}};
        matchStep(m, in);
        if (m->phase != before || before == Phase::kQuiz) {
            noteQuiz(out, before, answered, t + 1);
        }
    }
    out->ticksPlayed = t;
    out->end = matchOver(m) ? ProofEnd::kComplete : ProofEnd::kCutShort;
    out->scores[0] = m->playeurS[0].score;
    out->scores[1] = m->playeurS[1].score;
    out->winner = out->scores[0] > out->scores[1] ? 0 : out->scores[1] > out->scores[0] ? 1 : -1;
    out->digest = matchDigest(m);
}
