#include "questions/question_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// A line of the text form that starts with a hyphen is an answer.
constexpr const char* kLeadingHyphen =
    "la question commence par un tiret: la ligne se lirait comme une reponse";
constexpr const char* kCommentHead =
    "# Questions du quiz de Brevalis. Une question par bloc: la question sur une\n"
    "# ligne, puis ses deux reponses dans l'ordre du jeu, la bonne marquee d'une\n"
    "# etoile (*), l'autre d'un tiret (-).\n";

// ---- UTF-8 ----

// Decodes the character at text[*at] and moves past it; -1 for a byte
// sequence that is not UTF-8 (one byte is skipped).
long nextCodePoint(std::string_view text, std::size_t* at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(*at);
    int extra = 0;
    long cp = 0;
    long least = 0;
    if (lead < 0x80) {
        ++*at;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        extra = 1, cp = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2, cp = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        ++*at;
        return -1;
    }
    if (*at + extra >= text.size()) {  // cut short by the end of the text
        ++*at;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned next = byte(*at + k);
        if ((next & 0xc0) != 0x80) {
            ++*at;
            return -1;
        }
        cp = cp << 6 | (next & 0x3f);
    }
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++*at;
        return -1;
    }
    *at += extra + 1;
    return cp;
}

bool isBlank(long cp) {
    // Spaces, tabs and the no-break spaces French typography puts before ? and !
    return cp == ' ' || cp == '\t' || cp == 0xa0 || cp == 0x202f;
}

// What the fonts draw for a character: the letter itself in lower case, its
// plain letters, the apostrophe and the hyphen (typed or typographic), or
// null when there is none.
const char* folded(long cp) {
    static const char* const kLowerAscii[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // U+00C0 to U+00DF, and U+00E0 to U+00FF in lower case, which fold alike
    // but for the last (sharp s, then y with diaeresis). Eth, thorn and the
    // multiplication and division signs have no plain letters.
    static const char* const kLatin1[32] = {"a",     "a", "a", "a", "a", "a", "ae",    "c",
                                            "e",     "e", "e", "e", "i", "i", "i",     "i",
                                            nullptr, "n", "o", "o", "o", "o", "o",     nullptr,
                                            "o",     "u", "u", "u", "u", "y", nullptr, "ss"};
    if (cp >= '0' && cp <= '9') {
        return kDigits[cp - '0'];
    }
    if (cp >= 'a' && cp <= 'z') {
        return kLowerAscii[cp - 'a'];
    }
    if (cp >= 'A' && cp <= 'Z') {
        return kLowerAscii[cp - 'A'];
    }
    if (cp >= 0xc0 && cp <= 0xff) {
        if (cp == 0xff) {
            return "y";
        }
        return kLatin1[(cp - 0xc0) % 32];
    }
    switch (cp) {
        case '\'':
        case 0x2019:  // the apostrophe word processors put in
            return "'";
        case '-':
        case 0x2010:  // hyphen and no-break hyphen
        case 0x2011:
            return "-";
        case 0x152:  // OE and oe ligatures
        case 0x153:
            return "oe";
        case 0x178:  // Y with diaeresis
            return "y";
        default:
            return nullptr;
    }
}

// How a refused character is named in a message.
std::string shown(std::string_view text, std::size_t from, std::size_t to, long cp) {
    if (cp < 0) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[from]));
        return hex;
    }
    if (cp < 0x20 || cp == 0x7f) {
        char code[24];
        std::snprintf(code, sizeof code, "U+%04lX", cp);
        return code;
    }
    // Appended in order: GCC 12 at -O3 sees an overlap that cannot happen in
    // the insert at the front that "\"" + std::string(...) makes.
    std::string name = "\"";
    name += text.substr(from, to - from);
    name += '"';
    return name;
}

// ---- the text form ----

std::string_view trimmed(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && blank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

struct Answer {
    int line;
    bool right;
    std::string text;
};

struct Block {
    int line = 0;  // the question's line; 0 while no block is open
    std::string text;
    Answer answers[2];
    int count = 0;
};

// What a question without answers is told, by the form it was written in.
constexpr const char* kNoAnswerText =
    "question sans reponse: il lui en faut deux, la bonne marquee d'une etoile (*), l'autre "
    "d'un tiret (-)";
constexpr const char* kNoAnswerTable =
    "question sans reponse: il lui en faut deux, la bonne dans la 2e colonne, l'autre dans la 3e";

// The problems kept for the reader: enough to fix a file in rounds, while a
// file of millions of broken lines (or of random bytes) keeps to a few
// kilobytes of messages; the rest are counted.
constexpr std::size_t kProblemsKept = 100;

struct Compiler {
    std::vector<QuestionProblem>* problems;
    const char* noAnswer;
    std::size_t before;  // the problems the caller had already
    long untold;
    std::string records;
    std::map<std::string, int> asked;  // folded question -> its line
    Block block;

    void report(int line, std::string message) {
        if (problems->size() - before < kProblemsKept) {
            problems->push_back({line, std::move(message)});
        } else {
            ++untold;
        }
    }

    std::size_t reported() const { return problems->size() + static_cast<std::size_t>(untold); }

    // The folded text of a line, after reporting what cannot be drawn in it.
    std::string fold(int line, std::string_view text) {
        std::vector<std::string> refused;
        bool notUtf8 = false;
        std::string out = foldText(text, &refused, &notUtf8);
        if (notUtf8) {
            report(line, "le texte n'est pas en UTF-8: enregistrez le fichier en UTF-8");
        } else if (!refused.empty()) {
            std::string message = refused.size() == 1 ? "caractere impossible a afficher:"
                                                      : "caracteres impossibles a afficher:";
            for (const std::string& name : refused) {
                message += " " + name;
            }
            report(line,
                   message + " (lettres, chiffres, espaces, apostrophes et tirets seulement)");
        }
        return out;
    }

    void checkLength(int line, const std::string& text, std::size_t most, const char* what) {
        if (text.size() > most) {
            report(line, std::string(what) + " trop longue: " + std::to_string(text.size()) +
                             " caracteres pour " + std::to_string(most) + " au plus");
        }
    }

    void question(int line, std::string_view text) {
        close();
        block = Block{};
        block.line = line;
        const std::size_t told = reported();
        block.text = fold(line, text);
        if (block.text.empty() && reported() == told) {
            report(line, "question vide");
        }
        // Behind a no-break space, or typographic: the listing would start the
        // line with the hyphen itself.
        if (block.text.starts_with('-')) {
            report(line, kLeadingHyphen);
        }
        checkLength(line, block.text, kQuestionLength, "question");
        const auto [earlier, fresh] = asked.emplace(block.text, line);
        if (!fresh && !block.text.empty()) {
            report(line, "question en double: deja posee ligne " + std::to_string(earlier->second));
        }
    }

    void answer(int line, bool right, std::string_view text) {
        if (block.line == 0) {
            report(line, "reponse sans question: la question se met sur la ligne d'avant");
            return;
        }
        if (block.count == 2) {
            report(line, "troisieme reponse: une question en a deux");
            return;
        }
        const std::size_t told = reported();
        Answer& a = block.answers[block.count++];
        a = Answer{line, right, fold(line, text)};
        if (a.text.empty() && reported() == told) {
            report(line, "reponse vide");
        }
        checkLength(line, a.text, kAnswerLength, "reponse");
    }

    // Ends the open block: its answers are checked and its record written.
    void close() {
        if (block.line == 0) {
            return;
        }
        const Block b = block;
        block = Block{};
        if (b.count < 2) {
            report(b.line,
                   b.count == 0 ? noAnswer : "il manque une reponse: une question en a deux");
            return;
        }
        const Answer& first = b.answers[0];
        const Answer& second = b.answers[1];
        if (!first.right && !second.right) {
            report(b.line, "aucune bonne reponse: marquez la bonne d'une etoile (*)");
        } else if (first.right && second.right) {
            report(second.line, "deux bonnes reponses: une seule etoile (*) par question");
        }
        if (first.text == second.text && !first.text.empty()) {
            report(second.line, "les deux reponses sont identiques");
        }
        std::string record(kRecordSize, ' ');
        record.replace(0, std::min<std::size_t>(b.text.size(), kQuestionLength), b.text, 0,
                       kQuestionLength);
        record[kRightDigitAt] = first.right ? '1' : '2';
        record.replace(kAnswer1At, std::min<std::size_t>(first.text.size(), kAnswerLength),
                       first.text, 0, kAnswerLength);
        record.replace(kAnswer2At, std::min<std::size_t>(second.text.size(), kAnswerLength),
                       second.text, 0, kAnswerLength);
        record[kRecordSize - 1] = '\n';
        records += record;
    }
};

// ---- records ----

bool drawable(char c) {
    return c == ' ' || c == '\'' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// A text field as the quiz shows it: up to its first zero byte.
std::string_view field(const char* record, int at, int size) {
    std::string_view text(record + at, static_cast<std::size_t>(size));
    return text.substr(0, text.find('\0'));
}

enum class FieldState { kFine, kEmpty, kUndrawable };

FieldState fieldState(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(), drawable)) {
        return FieldState::kUndrawable;
    }
    return text.find_first_not_of(' ') == std::string_view::npos ? FieldState::kEmpty
                                                                 : FieldState::kFine;
}

std::string_view withoutPadding(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// Closes the last block; the records when nothing was wrong, else the
// problems in line order and how many more there were.
bool finish(Compiler& c, std::string* records) {
    std::vector<QuestionProblem>* problems = c.problems;
    c.close();
    if (c.records.empty() && c.reported() == c.before) {
        c.report(0, "aucune question dans le fichier");
    }
    std::stable_sort(
        problems->begin() + static_cast<long>(c.before), problems->end(),
        [](const QuestionProblem& a, const QuestionProblem& b) { return a.line < b.line; });
    if (c.untold > 0) {
        problems->push_back(
            {0, std::to_string(c.untold) + " autres problemes: corrigez ceux-ci et recommencez"});
    }
    if (problems->size() != c.before) {
        records->clear();
        return false;
    }
    *records = std::move(c.records);
    return true;
}

}  // namespace

long recordCount(long size) {
    return size < kRecordNeeded ? 0 : (size + 1) / kRecordSize;
}

std::string foldText(std::string_view text, std::vector<std::string>* refused, bool* notUtf8) {
    std::string out;
    bool gap = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const long cp = nextCodePoint(text, &at);
        if (cp >= 0 && isBlank(cp)) {
            gap = !out.empty();
            continue;
        }
        const char* plain = cp < 0 ? nullptr : folded(cp);
        if (plain == nullptr) {
            *notUtf8 = *notUtf8 || cp < 0;
            std::string name = shown(text, from, at, cp);
            if (std::find(refused->begin(), refused->end(), name) == refused->end()) {
                refused->push_back(std::move(name));
            }
            continue;
        }
        if (gap) {
            out += ' ';
            gap = false;
        }
        out += plain;
    }
    return out;
}

bool compileQuestions(std::string_view text, std::string* records,
                      std::vector<QuestionProblem>* problems) {
    Compiler c{problems, kNoAnswerText, problems->size(), 0, {}, {}, {}};
    if (text.substr(0, 3) == "\xef\xbb\xbf") {  // a byte-order mark some editors write
        text.remove_prefix(3);
    }
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view raw = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.empty() || raw.front() == '#') {
            continue;
        }
        if (raw.front() == '*' || raw.front() == '-') {
            c.answer(line, raw.front() == '*', trimmed(raw.substr(1)));
        } else {
            c.question(line, raw);
        }
    }
    return finish(c, records);
}

bool compileBankLines(const std::function<bool(BankLine*)>& next, std::string* records,
                      std::vector<QuestionProblem>* problems) {
    Compiler c{problems, kNoAnswerTable, problems->size(), 0, {}, {}, {}};
    for (BankLine l; next(&l);) {
        if (l.part == BankPart::kQuestion) {
            c.question(l.line, l.text);
        } else {
            c.answer(l.line, l.part == BankPart::kRightAnswer, l.text);
        }
    }
    return finish(c, records);
}

const char* recordProblem(const char* record) {
    switch (fieldState(field(record, 0, kQuestionLength))) {
        case FieldState::kEmpty:
            return "question vide";
        case FieldState::kUndrawable:
            return "la question contient un caractere que le jeu ne dessine pas";
        case FieldState::kFine:
            break;
    }
    if (record[kRightDigitAt] != '1' && record[kRightDigitAt] != '2') {
        return "le numero de la bonne reponse n'est ni 1 ni 2";
    }
    static const char* const kEmpty[2] = {"reponse 1 vide", "reponse 2 vide"};
    static const char* const kUndrawable[2] = {
        "la reponse 1 contient un caractere que le jeu ne dessine pas",
        "la reponse 2 contient un caractere que le jeu ne dessine pas"};
    const int at[2] = {kAnswer1At, kAnswer2At};
    for (int k = 0; k < 2; ++k) {
        switch (fieldState(field(record, at[k], kAnswerLength))) {
            case FieldState::kEmpty:
                return kEmpty[k];
            case FieldState::kUndrawable:
                return kUndrawable[k];
            case FieldState::kFine:
                break;
        }
    }
    return nullptr;
}

bool listQuestions(std::string_view records, std::string* text,
                   std::vector<QuestionProblem>* problems) {
    const long size = static_cast<long>(records.size());
    const long count = recordCount(size);
    if (count == 0) {
        problems->push_back({0, "aucune question: le fichier fait " + std::to_string(size) +
                                    " octets, une question en demande 47"});
        return false;
    }
    bool playable = true;
    for (long k = 0; k < count; ++k) {
        const char* record = records.data() + kRecordSize * k;
        const char* problem = recordProblem(record);
        if (problem == nullptr &&
            withoutPadding(field(record, 0, kQuestionLength)).starts_with('-')) {
            problem = kLeadingHyphen;  // the quiz shows it, but its listing would not read back
        }
        if (problem != nullptr) {
            problems->push_back({static_cast<int>(k + 1), problem});
            playable = false;
        }
    }
    if (!playable) {
        return false;
    }
    std::string out = kCommentHead;
    for (long k = 0; k < count; ++k) {
        const char* record = records.data() + kRecordSize * k;
        const bool firstRight = record[kRightDigitAt] == '1';
        out += '\n';
        out += withoutPadding(field(record, 0, kQuestionLength));
        out += firstRight ? "\n* " : "\n- ";
        out += withoutPadding(field(record, kAnswer1At, kAnswerLength));
        out += firstRight ? "\n- " : "\n* ";
        out += withoutPadding(field(record, kAnswer2At, kAnswerLength));
        out += '\n';
    }
    const long rest = size - std::min(size, kRecordSize * count);
    if (rest > 0) {
        out += "\n# " + std::to_string(rest) +
               " octets en fin de fichier ne forment pas une question: le jeu les ignore.\n";
    }
    *text = std::move(out);
    return true;
}
