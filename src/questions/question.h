#pragma once
// The pieces of the minute quiz that work without a screen: reading a question
// record, taking the players' answers and settling the results.

#include <SDL.h>

#include "input/devices.h"
#include "sim/records.h"

// One record of the question file. The file is read in binary: record k starts
// at byte 48 * k and holds a 33-byte question, the right answer's digit, two
// 6-byte answers with a separator between them, and an end byte. Texts are
// padded with spaces. The file holds any number of records; the last one may
// lack its end byte.
struct Question {
    char str[35];   // the question, terminated after its 33 bytes
    int goodrep;    // the right answer's number; 0 when its byte is not a digit
    char rep1[20];  // answer 1, terminated after its 6 bytes
    char rep2[20];  // answer 2
};

// The records in the question file at `path` (0 when it cannot be read).
long questionCount(const char* path);

// Reads record `index` of the question file at `path`. False, with q
// untouched, when the file cannot be read or does not hold that record.
// Allocates nothing, so the quiz can call it in the middle of a match.
bool readQuestion(const char* path, long index, Question* q);

// The same from a file already open for reading; fd is left open.
bool readQuestionFrom(int fd, long index, Question* q);

// Takes one event as an answer. repPlay[p] is player p's answer, 0 while none;
// the first answer stands. A press of a player's strike control in the
// layout answers 1, of the throw control 2, whatever the device. Releases do
// not answer: a key still held from the fight when the question came up is
// no choice.
void takeAnswer(const SDL_Event* event, int repPlay[2], Layout layout);

// A right answer restores 80 health and scores 40; a wrong one, or none, costs
// health: 40 for player 0 (leaving 1 from 2..39), 20 for player 1 (leaving 1
// at 19 or less).
void applyQuizResults(pa* playeur, const int repPlay[2], int goodrep);
