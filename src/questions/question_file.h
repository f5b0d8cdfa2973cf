#pragma once
// Which question file the quiz reads. The game ships lv/question in its data
// directory; a player can play their own instead, given with --questions FILE
// or kept as "question" in their data directory ($XDG_DATA_HOME/brevalis/,
// by default ~/.local/share/brevalis/). Both are question files in the game's
// 48-byte record format, made from text with brevalis-questions. The shipped
// file is never written.

#include <string>

constexpr const char* kShippedQuestions = "lv/question";

// The file the quiz reads: the shipped one until the player's is accepted.
const char* questionFile();
void useQuestionFile(const char* path);

// The player's question file: `given` (from --questions) when there is one,
// else "question" in their data directory ($XDG_DATA_HOME, or $HOME/.local/share
// when it is unset or not absolute). Empty when neither variable helps.
std::string playerQuestionPath(const char* given, const char* xdgDataHome, const char* home);

// Why the question file at `path` cannot be played, or empty when it can:
// it cannot be read, holds no whole record, or a record the quiz cannot show.
std::string questionFileProblem(const char* path);

// The same for a file already open for reading, from its start; fd is left open.
std::string questionFileProblemFrom(int fd);

// Start-up: plays the player's question file when there is one and it can be
// played. Otherwise, unless the player simply has none (no --questions and no
// file in the data directory), says why in one line on stdout and keeps the
// shipped questions. True when the player's file is used.
bool chooseQuestionFile(const char* given);
