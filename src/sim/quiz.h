#pragma once
// The minute quiz's rules: a question with two answers, and what a right or
// wrong answer does to each fighter.

#include <cstdint>

struct pa;

// One question as the quiz shows it: a 33-character question, two
// 6-character answers (texts padded with spaces) and the right answer's
// number, 0 when its digit was not one.
struct Question {
    char str[35];   // the question, terminated after its 33 bytes
    int goodrep;    // the right answer's number
    char rep1[20];  // answer 1, terminated after its 6 bytes
    char rep2[20];  // answer 2
};

constexpr int kQuestionChars = 33;
constexpr int kAnswerChars = 6;

// A right answer restores 80 health and scores 40; a wrong one, or none, costs
// health: 40 for player 0 (leaving 1 from 2..39), 20 for player 1 (leaving 1
// at 19 or less).
void applyQuizResults(pa* playeur, const int repPlay[2], int goodrep);
