#pragma once
// The question file's readable form. People write questions in a UTF-8 text
// file; brevalis-questions turns it into the 48-byte records the quiz reads
// and lists a question file back as text. Nothing here touches SDL or the
// screen, so the tool, the game and the tests share it.
//
// The text form, one question per block:
//
//     # a comment
//     Quelle est la capitale du Japon
//     - Pékin
//     * Tokyo
//
// The question on one line, then its two answers in the order they are shown,
// each on its own line: the right one marked with a star, the other with a
// dash. Blank lines and lines starting with # are left out. Accents and case
// are folded (é to e, É to e), apostrophes and hyphens kept (l'eau,
// Saint-Malo; the typographic ’ and ‐ become ' and -), and runs of blanks
// become one space; whatever else the fonts cannot draw is refused. A
// question may not start with a hyphen: that line is an answer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kRecordSize = 48;
constexpr int kRecordNeeded = 47;  // a record counts once its first 47 bytes are there
constexpr int kQuestionLength = 33;
constexpr int kAnswerLength = 6;
// Where a record's fields start: the question at 0, then these; byte 40
// separates the answers and byte 47 ends the record.
constexpr int kRightDigitAt = kQuestionLength;
constexpr int kAnswer1At = 34;
constexpr int kAnswer2At = 41;

// What is wrong, and where: a line of the text (from 1), or a record of the
// question file (from 1); 0 for the file as a whole.
struct QuestionProblem {
    int line;
    std::string message;
    bool operator==(const QuestionProblem&) const = default;
};

// The records of a file of `size` bytes: those whose first 47 bytes it holds.
long recordCount(long size);

// Folds one line of text to what the fonts draw: letters in lower case without
// their accents, digits, apostrophes, hyphens, and single spaces between words. Each character that
// has no such form is named once in *refused, as written ("?"), by its code
// (U+0009) when it has no glyph, or by its byte (\xff) when the text is not
// UTF-8, which also sets *notUtf8. Refused characters are left out.
std::string foldText(std::string_view text, std::vector<std::string>* refused, bool* notUtf8);

// Turns the text form into question records. False, with the problems in
// *problems (in line order; past the first 100, a count of the rest), when
// the text cannot be played as it stands; *records is then left empty.
bool compileQuestions(std::string_view text, std::string* records,
                      std::vector<QuestionProblem>* problems);

// One line of a question bank as another form reads it (the table form, see
// question_csv.h): a question, or one of its answers in the order the game
// shows them. Each keeps its line, so problems name it as the text form's do.
enum class BankPart { kQuestion, kRightAnswer, kOtherAnswer };
struct BankLine {
    int line;
    BankPart part;
    std::string text;
};

// The checks and records of compileQuestions() for lines read from a table:
// the same messages, but for a question without answers, which points at the
// table's columns rather than at the stars and dashes. `next` gives the lines
// one at a time (false after the last), so a large table is never held whole.
bool compileBankLines(const std::function<bool(BankLine*)>& next, std::string* records,
                      std::vector<QuestionProblem>* problems);

// Why one record (at least its first 47 bytes) cannot be played, or null
// when it can: empty or undrawable texts, an answer number other than 1 or 2.
const char* recordProblem(const char* record);

// Lists a question file back as text, in the form compileQuestions() reads.
// False, with a problem per unplayable record, when it holds no whole record
// or a record that cannot be played, or whose question starts with a hyphen
// (its line would read back as an answer).
bool listQuestions(std::string_view records, std::string* text,
                   std::vector<QuestionProblem>* problems);
