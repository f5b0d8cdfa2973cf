// The question bank as a spreadsheet's table: each separator, quoting, the
// byte-order mark and line ends, folding, and every problem named with the
// line a spreadsheet user finds it on, in the text form's words.

#include "questions/question_csv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "questions/question_text.h"

// How a failing check shows a problem (defined with the text form's tests).
void PrintTo(const QuestionProblem& p, std::ostream* os);

namespace {

using namespace std::string_literals;

// Shared by the cases with a single answer. Messages are compared whole, so a change of wording in
// the compiler has to be made here too.
constexpr const char* kMissingAnswer = "il manque une reponse: une question en a deux";

// The text form every compiled case below is checked against: the table must
// give the very records the text gives.
constexpr const char* kJapanText = "Quelle est la capitale du Japon\n* Tokyo\n- Pekin\n";
// The right answer stands first for one question and second for the other, although the table rows
// always give it in their second column. The table compiler picks the side itself, and these lines
// must agree with its choice.
constexpr const char* kTwoText =
    "Quelle est la capitale du Japon\n* Tokyo\n- Pekin\n"
    "Combien de pattes a une araignee\n- six\n* huit\n";

// One table and its expected outcome. A null text means the table must be refused; otherwise
// problems must be empty, since the list is compared in both cases.
struct TableCase {
    const char* name;
    std::string table;
    const char* text;                       // the same questions as text, when it compiles
    std::vector<QuestionProblem> problems;  // else what is wrong, and where
};

std::vector<TableCase> tableCases() {
    // In the case of the unclosed quote, the cell holds 61 characters once its line ends become
    // spaces and the last is trimmed. The four refused semicolons are not counted, which gives the
    // 57 in the message. In the case of the folded accents, the byte-order mark is a literal of
    // its own because the D after it would otherwise be read as another hex digit of \xbf.
    return {
        {"semicolon", "Quelle est la capitale du Japon;Tokyo;Pekin\n", kJapanText, {}},
        {"comma", "Quelle est la capitale du Japon,Tokyo,Pekin\n", kJapanText, {}},
        {"tab", "Quelle est la capitale du Japon\tTokyo\tPekin\n", kJapanText, {}},
        {"no last line end", "Quelle est la capitale du Japon;Tokyo;Pekin", kJapanText, {}},
        {"two rows",
         "Quelle est la capitale du Japon;Tokyo;Pekin\n"
         "Combien de pattes a une araignee;huit;six\n",
         kTwoText,
         {}},
        {"quoted cells", "\"Quelle est la capitale du Japon\",\"Tokyo\",Pekin\n", kJapanText, {}},
        {"a quoted tab in a tab table",
         "\"Quelle est\tla capitale du Japon\"\tTokyo\tPekin\n",
         kJapanText,
         {}},
        {"a quoted line end is a space and still counts as a line",
         "\"Quelle est la\r\ncapitale du Japon\";Tokyo;Pekin\n"
         "Combien de pattes a une araignee;huit;six;\n"
         "Qui a peint la Joconde;Vinci;Monet;Manet\n",
         nullptr,
         {{4, "troisieme reponse: une question en a deux"}}},
        {"a quoted separator stays in its cell, and is refused",
         "\"Quelle est la capitale; du Japon\";Tokyo;Pekin\n",
         nullptr,
         {{1,
           "caractere impossible a afficher: \";\" (lettres, chiffres, espaces, apostrophes "
           "et tirets seulement)"}}},
        {"a doubled quote is one quote",
         "Quelle est la capitale du Japon;\"To\"\"kyo\";Pekin\n",
         nullptr,
         {{1,
           "caractere impossible a afficher: \"\"\" (lettres, chiffres, espaces, "
           "apostrophes et tirets seulement)"}}},
        {"byte-order mark",
         "\xef\xbb\xbfQuelle est la capitale du Japon;Tokyo;Pekin\n",
         kJapanText,
         {}},
        {"Windows line ends",
         "Quelle est la capitale du Japon;Tokyo;Pekin\r\n"
         "Combien de pattes a une araignee;huit;six\r\n",
         kTwoText,
         {}},
        {"accents, capitals and typographic apostrophes folded",
         "QUELLE est la capitale du JAPON;Tōkyō;Pékin\nD’où vient l’Œuf;Poule;Coq\n",
         nullptr,
         {{1,
           "caractere impossible a afficher: \"ō\" (lettres, chiffres, espaces, "
           "apostrophes et tirets seulement)"}}},
        {"accents folded as the text form folds them",
         "\xef\xbb\xbf"
         "D’où vient l’Œuf;Poule;Coq\r\n",
         "d'ou vient l'oeuf\n* poule\n- coq\n",
         {}},
        {"empty rows and comments are left out",
         "# mes questions\n\nQuelle est la capitale du Japon;Tokyo;Pekin\n;;\n\t; \n"
         "Combien de pattes a une araignee;huit;six\n",
         kTwoText,
         {}},
        {"column titles and Excel's separator line",
         "sep=,\nQuestion,Bonne reponse,Autre reponse\nQuelle est la capitale du "
         "Japon,Tokyo,Pekin\n",
         kJapanText,
         {}},
        {"the line after column titles and empty rows",
         "Questions;Bonne;Autre\n\n;;\nQuelle est la capitale du Japon;Tokyo\n",
         nullptr,
         {{4, kMissingAnswer}}},
        {"a row with one answer",
         "Quelle est la capitale du Japon;Tokyo;\n"
         "Combien de pattes a une araignee;huit\n",
         nullptr,
         {{1, kMissingAnswer}, {2, kMissingAnswer}}},
        {"a row with no answer",
         "Quelle est la capitale du Japon;;\n",
         nullptr,
         {{1,
           "question sans reponse: il lui en faut deux, la bonne dans la 2e colonne, l'autre "
           "dans la 3e"}}},
        {"an empty right answer",
         "Quelle est la capitale du Japon;;Pekin\n",
         nullptr,
         {{1, "reponse vide"}}},
        {"a row with no question",
         "Quelle est la capitale du Japon;Tokyo;Pekin\n;huit;six\n",
         nullptr,
         {{2, "question vide"}}},
        {"too long",
         "Quelle est la capitale administrative du Japon;Tokyo;Pekin\r\n"
         "Combien de pattes a une araignee;huit pattes;six\r\n",
         nullptr,
         {{1, "question trop longue: 46 caracteres pour 33 au plus"},
          {2, "reponse trop longue: 11 caracteres pour 6 au plus"}}},
        {"the same question twice",
         "Quelle est la capitale du Japon;Tokyo;Pekin\n"
         "quelle est la capitale du japon;Tokyo;Kyoto\n",
         nullptr,
         {{2, "question en double: deja posee ligne 1"}}},
        {"a semicolon table whose questions hold commas",
         "Pierre, feuille, ciseaux;Pierre;Papier\n",
         nullptr,
         {{1,
           "caractere impossible a afficher: \",\" (lettres, chiffres, espaces, apostrophes "
           "et tirets seulement)"}}},
        {"saved in Windows-1252, not UTF-8",
         "Quelle est la capitale du Japon;Tokyo;P\xe9kin\n",
         nullptr,
         {{1, "le texte n'est pas en UTF-8: enregistrez le fichier en UTF-8"}}},
        {"a quote never closed: the rest of the file is one cell",
         "Quelle est la capitale du Japon;Tokyo;Pekin\n"
         "\"Combien de pattes;huit;six\nQui a peint la Joconde;Vinci;Monet\n",
         nullptr,
         {{2,
           "caractere impossible a afficher: \";\" (lettres, chiffres, espaces, apostrophes "
           "et tirets seulement)"},
          {2, "question trop longue: 57 caracteres pour 33 au plus"},
          {2,
           "question sans reponse: il lui en faut deux, la bonne dans la 2e colonne, l'autre "
           "dans la 3e"},
          {2, "guillemet jamais ferme: la case s'etend jusqu'a la fin du fichier"}}},
        {"nothing but titles",
         "Question;Bonne reponse;Autre reponse\r\n",
         nullptr,
         {{0, "aucune question dans le fichier"}}},
        {"an empty file", "", nullptr, {{0, "aucune question dans le fichier"}}},
    };
}

TEST(QuestionTable, CompilesAsTheTextOrNamesEachProblemsLine) {
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.name);
        // Starts filled, so a refused table has to empty it and not merely leave it alone.
        std::string records = "left over";
        std::vector<QuestionProblem> problems;
        const bool compiled = compileTable(c.table, &records, &problems);
        // Order counts here as well as content, so a row with several problems must report them in
        // the listed sequence.
        EXPECT_EQ(problems, c.problems);
        if (c.text == nullptr) {
            EXPECT_FALSE(compiled);
            EXPECT_TRUE(records.empty());
            continue;
        }
        std::string want;
        std::vector<QuestionProblem> textProblems;
        // The text must compile first, or there would be nothing valid to compare the table's
        // records with.
        ASSERT_TRUE(compileQuestions(c.text, &want, &textProblems));
        EXPECT_TRUE(compiled);
        EXPECT_EQ(records, want);
    }
}

TEST(QuestionTable, FindsTheSeparatorASpreadsheetWrote) {
    struct Case {
        const char* table;
        char want;
    };
    // In the mixed rows the real separator occurs twice and the stray one once: "a, b;c;d" has one
    // comma against two semicolons. A sep= line overrides what the rows contain, even after a
    // byte-order mark, and a table with no separator at all falls back to the comma.
    for (const Case& c : std::vector<Case>{
             {"a;b;c\n", ';'},
             {"a,b,c\n", ','},
             {"a\tb\tc\n", '\t'},
             {"a, b;c;d\n", ';'},     // unquoted commas in a semicolon table
             {"a; b,c,d\n", ','},     // and semicolons in a comma table
             {"\"a;b\",c,d\n", ','},  // quoted cells hide the separator
             {"\"a\tb\";c;d\n", ';'},
             {"\"a,\nb\";c;d\n", ';'},                   // and line ends
             {"# titre, avec virgule\n\na;b;c\n", ';'},  // comments are not rows
             {"\xef\xbb\xbfsep=\t\r\na,b,c\n", '\t'},
             {"a\n", ','},
         }) {
        EXPECT_EQ(tableSeparator(c.table), c.want) << c.table;
    }
}

std::string readSource(const char* path) {
    // Binary mode hands the compiler the file's own line ends. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmedField(const std::string& record, int at, int size) {
    std::string text = record.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size));
    // Fields are padded with spaces to a fixed width. For an all-blank field find_last_not_of
    // returns npos, and npos + 1 wraps to 0, which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The shipped bank written as a table (question, right, other) comes back as
// the same questions with the same right answers, the right one shown first
// about as often as second, and in place whatever the case of the question.
TEST(QuestionTable, ShippedBankAsATableKeepsEveryRightAnswerAndBalancesThem) {
    std::string bank;
    std::vector<QuestionProblem> problems;
    // The directory macro must expand to a string literal, since it is joined to the file name at
    // compile time.
    ASSERT_TRUE(compileQuestions(readSource(BREVALIS_DATA_DIR "/questions.txt"), &bank, &problems));
    std::string table = "Question;Bonne reponse;Autre reponse\r\n";
    // Copied while the table holds only its title row, so both tables start with the same titles.
    std::string shouted = table;
    for (std::size_t at = 0; at < bank.size(); at += kRecordSize) {
        const std::string r = bank.substr(at, kRecordSize);
        // The digit tells which of the two answer fields is right: '1' for the first, otherwise
        // the second.
        const bool firstRight = r[kRightDigitAt] == '1';
        const std::string q = trimmedField(r, 0, kQuestionLength);
        const std::string a1 = trimmedField(r, kAnswer1At, kAnswerLength);
        const std::string a2 = trimmedField(r, kAnswer2At, kAnswerLength);
        // Puts the right answer in the table's second column whatever its place in the bank, so
        // the table carries no trace of the original side.
        const std::string answers = firstRight ? a1 + ";" + a2 : a2 + ";" + a1;
        table += q + ";" + answers + "\r\n";
        std::string upper = q;
        for (char& ch : upper) {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast to unsigned char.
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        // Only the question changes, to quoted capitals; the answers stay as they are, so any
        // difference in the records would come from the question cell.
        shouted += "\"" + upper + "\";" + answers + "\r\n";
    }
    std::string records;
    ASSERT_TRUE(compileTable(table, &records, &problems));
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(records.size(), bank.size());
    long first = 0;
    for (std::size_t at = 0; at < bank.size(); at += kRecordSize) {
        const std::string want = bank.substr(at, kRecordSize);
        const std::string got = records.substr(at, kRecordSize);
        // Looks the right answer up through each record's own digit, because the table may have
        // put it on the other side from the bank.
        const auto right = [](const std::string& r) {
            return trimmedField(r, r[kRightDigitAt] == '1' ? kAnswer1At : kAnswer2At,
                                kAnswerLength);
        };
        // Whole records cannot be compared, as the answers may have swapped places. Comparing at
        // the same offset also requires the questions to keep their order.
        EXPECT_EQ(got.substr(0, kQuestionLength), want.substr(0, kQuestionLength));
        EXPECT_EQ(right(got), right(want)) << want;
        first += got[kRightDigitAt] == '1' ? 1 : 0;
    }
    const long count = static_cast<long>(bank.size() / kRecordSize);
    // The right answer must come first in 35 to 65 percent of the questions. Multiplying both
    // sides by 100 keeps this in whole numbers: for 200 questions, first must be from 70 to 130.
    EXPECT_GE(first * 100, count * 35) << first << " of " << count;
    EXPECT_LE(first * 100, count * 65) << first << " of " << count;
    std::string again;
    ASSERT_TRUE(compileTable(shouted, &again, &problems));
    // Compares every byte, so the side chosen for the right answer must also be the same for the
    // capitals as for the lower case.
    EXPECT_EQ(again, records);
}

// Large files, of questions or of bytes: compiled, or refused with each
// problem on its line; past the first hundred problems, the text form and the
// table alike only count the rest, so their messages stay a few kilobytes.
TEST(QuestionTable, LargeOrBinaryFilesCompileOrNameTheirLines) {
    std::string table;
    for (int k = 0; k < 10000; ++k) {
        // The number makes each question different, so none is refused as a duplicate, and the
        // longest, "Question numero 9999", has 20 characters, within the limit of 33.
        table += "Question numero " + std::to_string(k) + ",oui,non\n";
    }
    std::string records;
    std::vector<QuestionProblem> problems;
    ASSERT_TRUE(compileTable(table, &records, &problems));
    EXPECT_EQ(records.size(), 10000u * kRecordSize);

    std::string binary;
    for (int k = 0; k < 4096; ++k) {
        // 7919 is odd, so each run of 256 steps produces every byte value exactly once. The
        // product stays near 32 million at most, well within an int.
        binary += static_cast<char>((k * 7919) & 0xff);
    }
    EXPECT_FALSE(compileTable(binary, &records, &problems));
    // The string still held the 10,000 records of the table before, so the refusal must have
    // cleared it.
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(problems.size(), 101u);
    for (std::size_t k = 0; k + 1 < problems.size(); ++k) {
        EXPECT_GE(problems[k].line, 1) << problems[k].message;
        // 256 bytes hold one \n and one \r
        EXPECT_LE(problems[k].line, 1 + 4096 / 256 * 2) << problems[k].message;
    }
    EXPECT_EQ(problems.back().line, 0);

    // 200,000 rows of one word: each a question without answers, and each
    // after the first a question asked before.
    const int rows = 200000;
    std::string text;
    for (int k = 0; k < rows; ++k) {
        text += "deja vu\n";
    }
    // There are 200,000 rows without answers and 199,999 repeats, 399,999 problems in all; with
    // the first hundred listed, 399,899 are left to count.
    const std::string rest = std::to_string(2 * rows - 1 - 100) + " autres problemes";
    for (const bool asTable : {false, true}) {
        SCOPED_TRACE(asTable ? "table" : "text");
        // The list still holds 101 entries from the run before, which must not be mistaken for
        // this run's.
        problems.clear();
        EXPECT_FALSE(asTable ? compileTable(text, &records, &problems)
                             : compileQuestions(text, &records, &problems));
        ASSERT_EQ(problems.size(), 101u);
        EXPECT_EQ(problems[0].line, 1);
        // The second row's repeat is reported before its missing answers, and so directly follows
        // the first row's only problem.
        EXPECT_EQ(problems[1].message, "question en double: deja posee ligne 1");
        EXPECT_EQ(problems.back().line, 0);
        // Only the start is compared, so the summary may say more after the count.
        EXPECT_TRUE(problems.back().message.starts_with(rest)) << problems.back().message;
    }
}

}  // namespace
