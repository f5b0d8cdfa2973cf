#pragma once
// Reading the quiz's questions from a question file. The file is read in
// binary: record k starts at byte 48 * k and holds a 33-byte question, the
// right answer's digit, two 6-byte answers with a separator between them, and
// an end byte. Texts are padded with spaces. The file holds any number of
// records; the last one may lack its end byte.

#include "sim/records.h"

// The question one record holds (at least its first 47 bytes): its texts as
// they are, terminated, and the right answer's number, 0 when its digit is
// not one.
Question questionOfRecord(const char* record);

// The record (kRecordSize bytes) for a question: each text up to its end or
// its width, padded with spaces, and the file's end byte.
void recordOfQuestion(const Question& q, char* record);

// The records in the question file at `path` (0 when it cannot be read).
long questionCount(const char* path);

// Reads record `index` of the question file at `path`. False, with q
// untouched, when the file cannot be read or does not hold that record.
// Allocates nothing, so the quiz can call it in the middle of a match.
bool readQuestion(const char* path, long index, Question* q);

// The same from a file already open for reading; fd is left open.
bool readQuestionFrom(int fd, long index, Question* q);
