#pragma once
// The table form of a question bank: a spreadsheet saved as CSV, one question
// per row, its cells the question, the right answer and the other answer. It
// compiles to the same records, through the same checks and messages, as the
// text form (question_text.h); problems name the line of the file where the
// row (or the cell) starts. It reads bytes and nothing else, so the tool and
// the web page share it.
//
//     Question;Bonne reponse;Autre reponse
//     Quelle est la capitale du Japon;Tokyo;Pékin
//     "Combien de pattes, en tout";Huit;Six
//
// The separator is the one spreadsheets write: a tab, a semicolon or a comma,
// found on the first row (or given by Excel's "sep=;" first line). A cell may
// be quoted to hold the separator, a doubled quote or a line end (read as a
// space). UTF-8, with or without a byte-order mark; Windows line ends. Empty
// rows, rows whose first cell starts with #, and a first row whose first
// cell reads "question" (the column titles) are left out.
//
// A table cannot say where the right answer is shown, so the game shows it
// first or second as the question's folded text decides: about half of each,
// and a question keeps its place when the rows are sorted or edited around it.

#include <string>
#include <string_view>
#include <vector>

#include "questions/question_text.h"

// The separator of a table: '\t', ';' or ','.
char tableSeparator(std::string_view bytes);

// Whether the game shows the right answer of this question first.
bool rightAnswerFirst(std::string_view question);

// The lines compileBankLines() checks, in file order; false, with a problem,
// for a quote never closed.
bool readTable(std::string_view bytes, std::vector<BankLine>* lines,
               std::vector<QuestionProblem>* problems);

// Turns a table into question records, as compileQuestions() does the text.
bool compileTable(std::string_view bytes, std::string* records,
                  std::vector<QuestionProblem>* problems);
