// brevalis-questions: turns the readable text form of a question bank, or a
// spreadsheet's table of it, into the question file the quiz reads, and lists
// a question file back as text. The forms and their checks live in
// src/questions/question_text.h and question_csv.h.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "questions/question_csv.h"
#include "questions/question_text.h"

namespace {

// The text ends without a newline: in main, puts adds one for the help and the error path prints
// its own.
constexpr const char* kUsage =
    "Usage: brevalis-questions compile TEXTE FICHIER        texte UTF-8 -> fichier de questions\n"
    "       brevalis-questions compile TABLEAU.csv FICHIER  tableur en CSV -> fichier de "
    "questions\n"
    "       brevalis-questions list FICHIER                 fichier de questions -> texte\n"
    "\n"
    "Le texte tient une question par bloc: la question sur une ligne, puis ses\n"
    "deux reponses, la bonne marquee d'une etoile, l'autre d'un tiret:\n"
    "\n"
    "    # un commentaire\n"
    "    Quelle est la capitale du Japon\n"
    "    - Pekin\n"
    "    * Tokyo\n"
    "\n"
    "Questions de 33 caracteres au plus, reponses de 6; accents et majuscules sont\n"
    "ramenes aux lettres simples; seuls les lettres, les chiffres, les espaces, les\n"
    "apostrophes et les tirets s'affichent en jeu.\n"
    "\n"
    "Un fichier en .csv ou .tsv est lu comme un tableau, une question par ligne:\n"
    "la question, la bonne reponse, l'autre reponse. Le separateur est celui du\n"
    "tableur (point-virgule, virgule ou tabulation), trouve sur la premiere ligne;\n"
    "une premiere ligne dont la premiere case dit \"question\" est un titre. Le jeu\n"
    "montre la bonne reponse en premier ou en second selon la question.";

// Reads the whole file into memory, for both the text forms and the question file. An empty file
// is no error here: it gives an empty string and leaves the verdict to the parser.
bool readAll(const char* path, std::string* bytes) {
    // Binary mode keeps the bytes as they are on disk, which the question file needs.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "%s: lecture impossible\n", path);
        return false;
    }
    return true;
}

// "file:line: message", the form editors jump to; "file: message" for the
// file as a whole.
void reportAll(const char* path, const std::vector<QuestionProblem>& problems, const char* unit) {
    for (const QuestionProblem& p : problems) {
        if (p.line == 0) {
            std::fprintf(stderr, "%s: %s\n", path, p.message.c_str());
        } else {
            // `unit` says what the number counts. Empty, it gives "bank.txt:12: message" for a
            // source line; with "question " it gives "bank:question 3: message" for a file that
            // has no lines.
            std::fprintf(stderr, "%s:%s%d: %s\n", path, unit, p.line, p.message.c_str());
        }
    }
}

// The question file as one piece: a failure never leaves half a file.
bool writeAll(const char* path, const std::string& bytes) {
    if (writeAtomically(path, bytes.data(), bytes.size())) {
        return true;
    }
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return false;
}

// A spreadsheet saves its table with one of these endings; everything else
// is the text form.
bool isTable(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a directory, so "data.csv/bank" has no ending of its
    // own and is read as text.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return false;
    }
    // The ending is compared in lower case, so "Bank.CSV" counts as a table. A path that ends in a
    // dot gives an empty ending, hence the text form.
    std::string ending(path.substr(dot + 1));
    for (char& c : ending) {
        // tolower is undefined for negative values other than EOF, and a char of an accented name
        // may be negative; the cast avoids that.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == "csv" || ending == "tsv";
}

// Works in memory from reading to checking and touches outPath only as the last step, so a source
// with problems leaves an earlier question file as it was. Returns the exit status: 0 when
// written, 1 on any failure.
int compile(const char* textPath, const char* outPath) {
    std::string text;
    if (!readAll(textPath, &text)) {
        return 1;
    }
    std::string records;
    std::vector<QuestionProblem> problems;
    // Both compilers fill the same records and problems, so the reporting and writing below need
    // not know which form was read.
    const bool compiled = isTable(textPath) ? compileTable(text, &records, &problems)
                                            : compileQuestions(text, &records, &problems);
    if (!compiled) {
        reportAll(textPath, problems, "");
        std::fprintf(stderr, "%s: %zu probleme(s), aucun fichier ecrit\n", textPath,
                     problems.size());
        return 1;
    }
    return writeAll(outPath, records) ? 0 : 1;
}

// The reverse of compile: turns the records back into text on standard output. The text is printed
// only once the whole file was read without a problem, so a bad file gives messages and no partial
// listing.
int list(const char* path) {
    std::string records;
    if (!readAll(path, &records)) {
        return 1;
    }
    std::string text;
    std::vector<QuestionProblem> problems;
    if (!listQuestions(records, &text, &problems)) {
        reportAll(path, problems, "question ");
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The text may still sit in stdout's buffer. Flushing here lets a write that fails at this
    // point, as on a full disk, show in the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// The argument count must match exactly, so "compile" without an output path falls through to the
// usage. Help that was asked for goes to standard output with status 0; a wrong command line gets
// it on standard error with status 2, apart from the 1 of a failed run.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts(kUsage);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "compile") == 0) {
        return compile(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) {
        return list(argv[2]);
    }
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
}
