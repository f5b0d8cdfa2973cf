#pragma once
// A match's result proven from its record, not taken on a game's word. The
// host uploads its match for watchers (the start packet, then both
// players' confirmed buttons a tick, then the ticks it says the match ran:
// lobby/lobby.h keeps it so); proveMatch plays that record through the
// match's own step from the start the packet describes, as a watcher does,
// and reads the scores, the winner and every quiz answer from its own run.
//
// The record is untrusted: a start that does not read as one, ticks that
// stop before the match is over, or a host who says it ended early all
// give a proof marked incomplete, with whatever the ticks held reached,
// never a crash. The digest of the final state is the one the players'
// games compute (sim/digest.h), for the caller to compare with theirs.
// Nothing is allocated: the proof and the match state live in *out.

#include <cstddef>
#include <cstdint>

#include "sim/quiz.h"
#include "sim/records.h"

// What the host uploaded, as the server holds it (lobby/lobby.h's
// MatchRecord: start = bytes, startSize; buttons = bytes + kRelayMax,
// ticks; over, overTicks). Player 0 is the host.
struct UploadedMatch {
    const std::uint8_t* start;    // the match start packet, as the host wrote it
    std::size_t startSize;        // 0 when none came
    const std::uint8_t* buttons;  // two a tick: player 0's, then player 1's
    std::uint32_t ticks;          // ticks held, from 0 without a gap
    bool over;                    // the host said the match ended...
    std::uint32_t overTicks;      // ...after this many ticks
};

enum class ProofEnd : std::uint8_t {
    kComplete,  // the ticks held ran the match to its end
    kCutShort,  // they stop before it (a player left, the upload broke off)
    kNoStart,   // no start, or one that does not read as a match start
};

// One player's answer to a question: 0 for none, else 1 or 2.
struct QuizAnswer {
    int answer;
    bool right;
    std::uint32_t ticks;  // from the question's showing to the answer; 0 for none
};

struct AskedQuestion {
    Question question;      // as the quiz showed it, the right answer's number in it
    std::uint32_t shownAt;  // ticks played when it came up
    QuizAnswer answers[2];  // player 0's, player 1's
};

struct MatchProof {
    ProofEnd end;
    std::uint32_t ticksPlayed;
    int scores[2];  // player 0's, player 1's
    int winner;     // 0, 1, or -1 for a draw (from the scores, complete or not)
    AskedQuestion quizzes[kQuizzesPerMatch];
    int quizCount;         // questions shown, the last maybe unanswered when cut short
    std::uint64_t digest;  // of the state after ticksPlayed
    ma last;               // that state
};

// Plays `record` through the rules into *out. Ticks past the host's
// overTicks, or past the match's end, are not played.
void proveMatch(const UploadedMatch& record, MatchProof* out);

// Whole seconds and tenths an answer took, rounded: 83 ticks is 1.4 s.
inline int answerTenths(const QuizAnswer& a) {
    return static_cast<int>((a.ticks * 10 + 30) / 60);
}
