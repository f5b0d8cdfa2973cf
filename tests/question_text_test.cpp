// The question file's text form: folding, compiling with its checks, listing
// back, and the shipped bank.

#include "questions/question_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// How a failing check shows a problem.
void PrintTo(const QuestionProblem& p, std::ostream* os) {
    *os << "{" << p.line << ", \"" << p.message << "\"}";
}

namespace {

using namespace std::string_literals;

// One 48-byte record; `end` 0 leaves the end byte out.
std::string record(std::string question, char digit, std::string rep1, std::string rep2,
                   char sep = ' ', char end = '\n') {
    // resize pads with spaces or cuts, so the digit lands at byte 33, the first answer at 34, the
    // separator at 40 and the second answer at 41.
    question.resize(33, ' ');
    rep1.resize(6, ' ');
    rep2.resize(6, ' ');
    // With end 0 the record is 47 bytes long, the shortest form that still counts as a record.
    return question + digit + rep1 + sep + rep2 + (end != 0 ? std::string(1, end) : "");
}

// Compiles text that is expected to be valid and returns its records. It uses EXPECT because
// ASSERT macros need a void function; any problem reported becomes a failure showing its line, and
// the caller still gets the records.
std::string compiled(const std::string& text) {
    std::string records;
    std::vector<QuestionProblem> problems;
    EXPECT_TRUE(compileQuestions(text, &records, &problems));
    for (const QuestionProblem& p : problems) {
        ADD_FAILURE() << "line " << p.line << ": " << p.message;
    }
    return records;
}

// The reverse of compiled, turning records back into text. Here the line member of a problem holds
// a record number counted from 1, and not a line of text.
std::string listed(const std::string& records) {
    std::string text;
    std::vector<QuestionProblem> problems;
    EXPECT_TRUE(listQuestions(records, &text, &problems));
    for (const QuestionProblem& p : problems) {
        ADD_FAILURE() << "record " << p.line << ": " << p.message;
    }
    return text;
}

// ---- folding ----

struct FoldCase {
    const char* text;
    const char* want;
    // Expected refusals in order of first appearance, one entry per distinct character: printable
    // ones in quotes, control characters as U+ and four digits, and bytes that are not valid UTF-8
    // as \x and two digits, one entry per byte.
    std::vector<std::string> refused;
    // Set only for malformed bytes. A well-formed character that the fonts lack is refused but
    // leaves this false.
    bool notUtf8;
};

TEST(FoldText, AccentsAndCaseToWhatTheFontsDraw) {
    // Spaces are merged after refused characters drop out: "9 – 2 — 7" loses both dashes and gives
    // "9 2 7", with single spaces and none at the ends. The literal holding \x01 is split in two
    // so that the b after it is not read as another hex digit.
    const FoldCase cases[] = {
        {"Quelle planète", "quelle planete", {}, false},
        {"ÀÂÄ àâä Éé ÈÊË èêë ÎÏ îï ÔÖ ôö ÙÛÜ ùûü Çç Ññ",
         "aaa aaa ee eee eee ii ii oo oo uuu uuu cc nn",
         {},
         false},
        {"Cœur Œuf Æ æ", "coeur oeuf ae ae", {}, false},
        {"straße ÿ Ÿ Ý ý Ø ø", "strasse y y y y o o", {}, false},
        {"  deux\t\tmots  ", "deux mots", {}, false},
        {"Quoi\u00a0\u202fdonc", "quoi donc", {}, false},  // the no-break spaces
        {"H2O 12", "h2o 12", {}, false},
        // Apostrophes and hyphens, typed or typographic (’, and the hyphen
        // and no-break hyphen), as the fonts draw them; not the dashes.
        {"L'Île-de-France", "l'ile-de-france", {}, false},
        {"Qu’est\u2010ce \u2011 l’eau", "qu'est-ce - l'eau", {}, false},
        {"9 – 2 — 7", "9 2 7", {"\"–\"", "\"—\""}, false},
        {"", "", {}, false},
        // What the fonts cannot draw is named once each, as written, and left out.
        {"L'eau ? l'eau !", "l'eau l'eau", {"\"?\"", "\"!\""}, false},
        {"Ð þ × ÷ €", "", {"\"Ð\"", "\"þ\"", "\"×\"", "\"÷\"", "\"€\""}, false},
        {"a\x01"
         "b\x7f",
         "ab",
         {"U+0001", "U+007F"},
         false},
        {"smile 😀", "smile", {"\"😀\""}, false},
        // Not UTF-8: a lone Latin-1 byte, a cut sequence, an overlong slash, a surrogate.
        {"caf\xe9", "caf", {"\\xe9"}, true},
        {"ab\xc3", "ab", {"\\xc3"}, true},
        {"\xc0\xaf", "", {"\\xc0", "\\xaf"}, true},
        {"\xed\xa0\x80x", "x", {"\\xed", "\\xa0", "\\x80"}, true},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> refused;
        bool notUtf8 = false;
        EXPECT_EQ(foldText(c.text, &refused, &notUtf8), c.want);
        // Vector equality also checks the order of the refusals and that a repeated character is
        // named once.
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(notUtf8, c.notUtf8);
    }
}

// ---- compiling ----

TEST(CompileQuestions, WritesOneRecordPerBlock) {
    // One text mixes the layouts the compiler must accept: a byte order mark, both kinds of line
    // end, indentation by spaces and tabs, a comment inside a block, a hyphen with no space after
    // it, and a last line without a line end.
    const std::string text =
        "\xef\xbb\xbf# Géographie\r\n"
        "Quelle est la capitale du Japon\r\n"
        "- Pékin\r\n"
        "* Tokyo\r\n"
        "\n"
        "   Combien   de côtés a un HEXAGONE   \n"
        "\t*   Six\n"
        "  # a comment between answers\n"
        "-huit";
    // Answers keep the order they were written in and the digit says which one had the star. Tokyo
    // comes second in its block, giving 2; six comes first, giving 1.
    const std::string want =
        "quelle est la capitale du japon  2pekin  tokyo \n"
        "combien de cotes a un hexagone   1six    huit  \n";
    EXPECT_EQ(compiled(text), want);
}

TEST(CompileQuestions, FillsTheFieldsToTheirLastByte) {
    // The folded question has exactly 33 characters and both answers have 6, so no padding is left
    // and only the separator stands between the answers. The limits apply after folding: the first
    // letter takes two bytes in UTF-8 but one in the record.
    const std::string record = compiled(
        "Étoile la plus proche de la Terre\n"
        "* Soleil\n"
        "- Sirius\n");
    EXPECT_EQ(record, "etoile la plus proche de la terre1soleil sirius\n");
}

struct BadCase {
    const char* name;
    const char* text;
    std::vector<QuestionProblem> want;
};

TEST(CompileQuestions, RefusesEveryProblemNamingItsLine) {
    // A missing answer or a missing star is reported on the question's line, while a surplus,
    // empty or repeated answer is reported on its own line. Lengths count folded characters: the
    // Norway question is 36 although its accented letter takes two bytes.
    const BadCase cases[] = {
        {"question too long",
         "Quelle est la capitale de la Norvège\n* Oslo\n- Bergen\n",
         {{1, "question trop longue: 36 caracteres pour 33 au plus"}}},
        {"answer too long",
         "Plus grand ocean\n* Pacifique\n- Indien\n",
         {{2, "reponse trop longue: 9 caracteres pour 6 au plus"}}},
        {"what the fonts cannot draw",
         "Capitale de l'Italie ?!\n* Rome\n- Milan!\n",
         {{1,
           "caracteres impossibles a afficher: \"?\" \"!\" (lettres, chiffres, espaces, "
           "apostrophes et tirets seulement)"},
          {3,
           "caractere impossible a afficher: \"!\" (lettres, chiffres, espaces, apostrophes et "
           "tirets seulement)"}}},
        // A line starting with a hyphen is an answer; so would the listing's be.
        {"a question starting with a hyphen",
         "\u00a0-5 fois 2\n* -10\n- 10\n\n\u2010 en lettres\n* moins\n- plus\n",
         {{1, "la question commence par un tiret: la ligne se lirait comme une reponse"},
          {5, "la question commence par un tiret: la ligne se lirait comme une reponse"}}},
        {"not UTF-8",
         "Caf\xe9\n* Noir\n- Blanc\n",
         {{1, "le texte n'est pas en UTF-8: enregistrez le fichier en UTF-8"}}},
        {"no right answer",
         "Capitale du Japon\n- Tokyo\n- Kyoto\n",
         {{1, "aucune bonne reponse: marquez la bonne d'une etoile (*)"}}},
        {"two right answers",
         "Capitale du Japon\n* Tokyo\n* Kyoto\n",
         {{3, "deux bonnes reponses: une seule etoile (*) par question"}}},
        {"a missing answer",
         "Capitale du Japon\n* Tokyo\n\nCapitale du Perou\n* Lima\n- Cuzco\n",
         {{1, "il manque une reponse: une question en a deux"}}},
        {"no answers at all",
         "Capitale du Japon\nCapitale du Perou\n* Lima\n- Cuzco\n",
         {{1,
           "question sans reponse: il lui en faut deux, la bonne marquee d'une etoile (*), "
           "l'autre d'un tiret (-)"}}},
        {"an empty answer", "Capitale du Japon\n*\n- Kyoto\n", {{2, "reponse vide"}}},
        {"a third answer",
         "Capitale du Japon\n* Tokyo\n- Kyoto\n- Osaka\n",
         {{4, "troisieme reponse: une question en a deux"}}},
        {"an answer before any question",
         "# Questions\n* Tokyo\nCapitale du Japon\n* Tokyo\n- Kyoto\n",
         {{2, "reponse sans question: la question se met sur la ligne d'avant"}}},
        {"the same answer twice",
         "Capitale du Japon\n* Tokyo\n- TOKYO\n",
         {{3, "les deux reponses sont identiques"}}},
        {"a duplicate question, once folded",
         "Capitale du Pérou\n* Lima\n- Cuzco\n\n# encore\nCAPITALE  du perou\n- Cuzco\n* Lima\n",
         {{6, "question en double: deja posee ligne 1"}}},
        {"no question at all",
         "# rien que des commentaires\n\n",
         {{0, "aucune question dans le fichier"}}},
        {"every problem of a file, in line order",
         "Une question bien trop longue pour tenir\n* oui\n* non\n"
         "Capitale du Japon\n- Tokyo?\n- Kyoto\n- Osaka\n",
         {{1, "question trop longue: 40 caracteres pour 33 au plus"},
          {3, "deux bonnes reponses: une seule etoile (*) par question"},
          {4, "aucune bonne reponse: marquez la bonne d'une etoile (*)"},
          {5,
           "caractere impossible a afficher: \"?\" (lettres, chiffres, espaces, apostrophes et "
           "tirets seulement)"},
          {7, "troisieme reponse: une question en a deux"}}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that the last check proves a failed compile empties the output, and
        // does not merely leave it untouched or append to it.
        std::string records = "left over";
        std::vector<QuestionProblem> problems;
        EXPECT_FALSE(compileQuestions(c.text, &records, &problems));
        EXPECT_EQ(problems, c.want);
        EXPECT_EQ(records, "");
    }
}

// ---- listing and the round trip ----

TEST(ListQuestions, RoundTripsThroughTheRecords) {
    // The sample mixes what must survive the trip: a right answer in either place, a question that
    // fills its field, a typographic apostrophe, and an answer that itself starts with a hyphen.
    const std::string text =
        "# Mes questions\n"
        "Qui a peint la Joconde\n* Vinci\n- Monet\n"
        "Combien font 7 fois 8\n- 54\n* 56\n"
        "Étoile la plus proche de la Terre\n* Soleil\n- Sirius\n"
        "D’où vient l'eau de Saint-Malo\n- -5\n* l'eau\n";
    const std::string records = compiled(text);
    // This must stop the test on a wrong size, because substr below throws when its start lies
    // past the end.
    ASSERT_EQ(records.size(), 4u * 48);
    // The fourth record starts at byte 144. Its question has 30 characters and 3 spaces of
    // padding; after the digit, -5 is followed by 4 spaces of padding and the separator.
    EXPECT_EQ(records.substr(3 * 48), "d'ou vient l'eau de saint-malo   2-5     l'eau \n");
    const std::string listing = listed(records);
    // The leading line feed in the searched text makes sure the question starts a line. The
    // listing has other lines before its first question, so that line feed is there for the first
    // one as well.
    EXPECT_NE(listing.find("\nqui a peint la joconde\n* vinci\n- monet\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\ncombien font 7 fois 8\n- 54\n* 56\n"), std::string::npos);
    EXPECT_NE(listing.find("\netoile la plus proche de la terre\n* soleil\n- sirius\n"),
              std::string::npos);
    // The line "- -5" holds the marker and then the answer's own hyphen; only the first hyphen may
    // be taken as the marker when it is read back.
    EXPECT_NE(listing.find("\nd'ou vient l'eau de saint-malo\n- -5\n* l'eau\n"), std::string::npos);
    // The listing reads back as the same records, and lists as itself.
    EXPECT_EQ(compiled(listing), records);
    // The comparison is between listings and not with the text above, because folding has already
    // dropped its capitals, accents and comment.
    EXPECT_EQ(listed(compiled(listing)), listing);
}

TEST(ListQuestions, ReadsWhatTheQuizReads) {
    // Capitals, a zero byte ending a field early, any separator and end byte,
    // apostrophes and hyphens, and a last record without its end byte.
    const std::string records =
        record("QUELLE PLANETE EST DITE ROUGE", '2', "venus", "mars", '#', '|') +
        record("deux et deux"s + '\0', '1', "quatre", "cinq\0"s, '/', '\xff') +
        record("l'ile de saint-malo", '2', "-5", "l'eau") +
        record("capitale du japon", '1', "tokyo", "kyoto", ' ', 0);
    // The last record lacks its end byte, so the total is 191 bytes, and it must still be listed.
    ASSERT_EQ(records.size(), 4u * 48 - 1);
    // Skips whatever heading comes before the first blank line. Capitals come out as stored, since
    // listing does not fold, and a field stops at its zero byte even though padding follows it.
    EXPECT_EQ(listed(records).substr(listed(records).find("\n\n") + 1),
              "\nQUELLE PLANETE EST DITE ROUGE\n- venus\n* mars\n"
              "\ndeux et deux\n* quatre\n- cinq\n"
              "\nl'ile de saint-malo\n- -5\n* l'eau\n"
              "\ncapitale du japon\n* tokyo\n- kyoto\n");
    // Bytes after the last whole record are ignored by the game; the listing says so.
    const std::string tail = listed(records + "\n" + "abc");
    // The added line feed completes the fourth record, so the three letters after it are a tail of
    // 3 bytes, too short to be a question.
    EXPECT_NE(tail.find("\n# 3 octets en fin de fichier ne forment pas une question"),
              std::string::npos)
        << tail;
}

TEST(ListQuestions, RefusesWhatTheQuizCannotShow) {
    const std::string good = record("capitale du japon", '1', "tokyo", "kyoto");
    // Returns a copy of the good record with one byte replaced. Offset 33 is the digit, 36 lies in
    // the first answer and 44 in the second, where a line feed is refused like any other character
    // that cannot be drawn.
    auto with = [&](int at, char byte) {
        std::string r = good;
        r[at] = byte;
        return r;
    };
    // Expected numbers are records counted from 1, or 0 for the whole file. A field counts as
    // empty when it is all spaces or starts with a zero byte, and the hyphen rule looks past
    // leading spaces.
    const struct {
        std::string records;
        std::vector<QuestionProblem> want;
    } cases[] = {
        {good.substr(0, 46),
         {{0, "aucune question: le fichier fait 46 octets, une question en demande 47"}}},
        {"", {{0, "aucune question: le fichier fait 0 octets, une question en demande 47"}}},
        {good + with(33, '3'), {{2, "le numero de la bonne reponse n'est ni 1 ni 2"}}},
        {with(33, ' ') + good, {{1, "le numero de la bonne reponse n'est ni 1 ni 2"}}},
        {std::string(33, ' ') + good.substr(33), {{1, "question vide"}}},
        {std::string(1, '\0') + good.substr(1), {{1, "question vide"}}},
        {with(5, '?'), {{1, "la question contient un caractere que le jeu ne dessine pas"}}},
        {with(5, '\xe9'), {{1, "la question contient un caractere que le jeu ne dessine pas"}}},
        {with(36, '!') + with(44, '\n'),
         {{1, "la reponse 1 contient un caractere que le jeu ne dessine pas"},
          {2, "la reponse 2 contient un caractere que le jeu ne dessine pas"}}},
        {good.substr(0, 41) + "      \n", {{1, "reponse 2 vide"}}},
        // The quiz would show it, but its listing would read back as an answer.
        {record("  -5 fois 2", '1', "-10", "10"),
         {{1, "la question commence par un tiret: la ligne se lirait comme une reponse"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        std::string text = "left over";
        std::vector<QuestionProblem> problems;
        // One bad record is enough to fail the listing, whether a good one stands before or after
        // it, and problems from several records are gathered in a single call.
        EXPECT_FALSE(listQuestions(c.records, &text, &problems));
        EXPECT_EQ(problems, c.want);
    }
}

TEST(RecordCount, CountsRecordsWhoseFirst47BytesAreThere) {
    // The expected counts agree with (size + 1) / 48 rounded down, since only the last record may
    // lack its end byte: 94 bytes give 95 / 48 = 1, and 95 give 96 / 48 = 2.
    for (const auto& [size, want] : {std::pair{0L, 0L},
                                     {46L, 0L},
                                     {47L, 1L},
                                     {48L, 1L},
                                     {94L, 1L},
                                     {95L, 2L},
                                     {96L, 2L},
                                     {48L * 120 - 1, 120L}}) {
        EXPECT_EQ(recordCount(size), want) << size << " bytes";
    }
}

// ---- the shipped bank ----

std::string readSource(const char* path) {
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
    // string, which the caller has to check.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShippedBank, IsLargeBalancedAndRoundTrips) {
    // BREVALIS_DATA_DIR must be a string literal, because the path is joined by the compiler.
    const std::string text = readSource(BREVALIS_DATA_DIR "/questions.txt");
    ASSERT_FALSE(text.empty());
    const std::string records = compiled(text);
    const long count = recordCount(static_cast<long>(records.size()));
    EXPECT_GE(count, 120);
    // The right answer first about as often as second.
    long first = 0;
    for (long k = 0; k < count; ++k) {
        // Byte 33 of each record is the answer digit, so this counts the questions whose first
        // answer is right.
        first += records[48 * k + 33] == '1' ? 1 : 0;
    }
    // Multiplying by 100 keeps the shares in whole numbers. With 120 questions the two checks
    // accept from 54 to 66 right answers in first place, 45 to 55 percent.
    EXPECT_GE(first * 100, count * 45) << first << " of " << count;
    EXPECT_LE(first * 100, count * 55) << first << " of " << count;
    // At least eight subjects, each a section of its own.
    std::set<std::string> subjects;
    // The line feed in the pattern ties a heading to the start of a line, and the next search
    // starts one byte further on so that it cannot find the same heading again.
    for (std::size_t at = text.find("\n# ---- "); at != std::string::npos;
         at = text.find("\n# ---- ", at + 1)) {
        // The search for the end of the heading starts past its leading line feed. The set keeps
        // equal headings once, so a subject split into two sections with the same heading does not
        // count twice.
        subjects.insert(text.substr(at, text.find('\n', at + 1) - at));
    }
    EXPECT_GE(subjects.size(), 8u);
    // The records are compared, not the text, because the listing keeps neither the accents nor
    // the section headings.
    EXPECT_EQ(compiled(listed(records)), records);
}

}  // namespace
