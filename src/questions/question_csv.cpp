#include "questions/question_csv.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
// A row keeps its question, its two answers and the first other cell that is
// not blank (a third answer to refuse), whatever number of cells it holds.
constexpr std::size_t kCellsKept = 4;

struct Cell {
    int line;
    std::string text;
};

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
}

// Excel's first line naming the separator: "sep=;".
bool separatorLine(std::string_view bytes, char* separator) {
    if (!bytes.starts_with("sep=") || bytes.size() < 5) {
        return false;
    }
    const std::string_view rest = bytes.substr(5);
    if (!rest.empty() && rest.front() != '\n' && rest.front() != '\r') {
        return false;
    }
    *separator = bytes[4];
    return true;
}

struct TableReader {
    std::string_view bytes;
    char separator;
    std::size_t at = 0;
    int line = 1;
    int unclosed = 0;  // the line of a quote never closed

    bool lineEnd() const { return bytes[at] == '\n' || bytes[at] == '\r'; }

    void skipLineEnd() {
        at += bytes.substr(at, 2) == "\r\n" ? 2 : 1;
        ++line;
    }

    // A quoted cell's text up to its closing quote; a line end in it reads as
    // a space, since the game shows a question on one line.
    void quoted(Cell* cell) {
        ++at;
        while (at < bytes.size()) {
            if (bytes[at] == '"') {
                if (bytes.substr(at, 2) != "\"\"") {
                    ++at;
                    return;
                }
                cell->text += '"';
                at += 2;
            } else if (lineEnd()) {
                skipLineEnd();
                cell->text += ' ';
            } else {
                cell->text += bytes[at++];
            }
        }
        unclosed = cell->line;
    }

    // The next row's cells; false past the last row.
    bool row(std::vector<Cell>* cells) {
        cells->clear();
        if (at >= bytes.size() || unclosed != 0) {
            return false;
        }
        for (;;) {
            Cell cell{line, {}};
            if (bytes[at] == '"') {
                quoted(&cell);
            }
            // What follows a closing quote is kept as written, as spreadsheets do.
            while (at < bytes.size() && bytes[at] != separator && !lineEnd()) {
                cell.text += bytes[at++];
            }
            if (cells->size() < kCellsKept) {
                cells->push_back(std::move(cell));
            } else if (blank(cells->back().text)) {
                cells->back() = std::move(cell);
            }
            if (at >= bytes.size()) {
                return true;
            }
            if (bytes[at] != separator) {
                skipLineEnd();
                return true;
            }
            if (++at == bytes.size()) {  // a last empty cell
                cells->push_back({line, {}});
                return true;
            }
        }
    }
};

// Rows that hold no question: empty ones (a spreadsheet writes ";;" for
// them) and comments.
bool leftOut(const std::vector<Cell>& cells) {
    bool empty = true;
    for (const Cell& c : cells) {
        empty = empty && blank(c.text);
    }
    if (empty) {
        return true;
    }
    const std::string_view first = cells.front().text;
    if (blank(first)) {
        return false;
    }
    const std::size_t start = first.find_first_not_of(" \t");
    return first[start] == '#';
}

bool columnTitles(const std::vector<Cell>& cells) {
    std::vector<std::string> refused;
    bool notUtf8 = false;
    const std::string first = foldText(cells.front().text, &refused, &notUtf8);
    return first == "question" || first == "questions";
}

// The cells of a row as the lines of a question, the answers in the order
// the game shows them. An empty right answer is still given (and refused as
// empty) when the other is there; trailing empty cells are not.
void addRow(std::vector<Cell>& cells, std::vector<BankLine>* lines) {
    lines->push_back({cells[0].line, BankPart::kQuestion, std::move(cells[0].text)});
    const bool other = cells.size() > 2 && !blank(cells[2].text);
    const bool right = cells.size() > 1 && (other || !blank(cells[1].text));
    const std::size_t start = lines->size();
    if (right) {
        lines->push_back({cells[1].line, BankPart::kRightAnswer, std::move(cells[1].text)});
    }
    if (other) {
        lines->push_back({cells[2].line, BankPart::kOtherAnswer, std::move(cells[2].text)});
        if (!rightAnswerFirst((*lines)[start - 1].text)) {
            std::swap((*lines)[start], (*lines)[start + 1]);
        }
    }
    if (cells.size() > 3 && !blank(cells[3].text)) {  // refused as a third answer
        lines->push_back({cells[3].line, BankPart::kOtherAnswer, std::move(cells[3].text)});
    }
}

// Counts the cells of the first row a separator would cut, up to its first
// line end outside quotes.
int cellsOfFirstRow(std::string_view row, char separator) {
    int cells = 1;
    bool inQuotes = false;
    for (const char c : row) {
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == separator) {
            ++cells;
        } else if (!inQuotes && (c == '\n' || c == '\r')) {
            break;
        }
    }
    return cells;
}

// The bytes from the first line that holds a question or the column titles.
std::string_view firstRow(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        if (!blank(line) && line.substr(line.find_first_not_of(" \t")).front() != '#') {
            return bytes;
        }
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return {};
}

}  // namespace

char tableSeparator(std::string_view bytes) {
    bytes = withoutByteOrderMark(bytes);
    char separator = 0;
    if (separatorLine(bytes, &separator)) {
        return separator;
    }
    const std::string_view row = firstRow(bytes);
    if (cellsOfFirstRow(row, '\t') > 1) {
        return '\t';
    }
    // A semicolon when it makes the three cells: the French spreadsheets'
    // separator, whose cells may hold unquoted commas.
    const int semicolon = cellsOfFirstRow(row, ';');
    if (semicolon >= 3 || (semicolon > 1 && cellsOfFirstRow(row, ',') < 3)) {
        return ';';
    }
    return ',';
}

bool rightAnswerFirst(std::string_view question) {
    std::vector<std::string> refused;
    bool notUtf8 = false;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : foldText(question, &refused, &notUtf8)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return (hash >> 16 & 1) == 0;
}

namespace {

// The table's rows as the lines of their questions, one row at a time.
struct TableRows {
    TableReader reader;
    bool first = true;  // no row read yet: it may be the column titles
    std::vector<Cell> cells;

    explicit TableRows(std::string_view bytes)
        : reader{withoutByteOrderMark(bytes), tableSeparator(bytes)} {
        char named = 0;
        if (separatorLine(reader.bytes, &named)) {
            reader.at = 5;
            if (reader.at < reader.bytes.size()) {
                reader.skipLineEnd();
            }
        }
    }

    // The next row's lines; false past the last row.
    bool next(std::vector<BankLine>* lines) {
        lines->clear();
        while (lines->empty() && reader.row(&cells)) {
            if (leftOut(cells)) {
                continue;
            }
            if (!(first && columnTitles(cells))) {
                addRow(cells, lines);
            }
            first = false;
        }
        return !lines->empty();
    }

    void reportUnclosed(std::vector<QuestionProblem>* problems) const {
        problems->push_back(
            {reader.unclosed, "guillemet jamais ferme: la case s'etend jusqu'a la fin du fichier"});
    }
};

}  // namespace

bool readTable(std::string_view bytes, std::vector<BankLine>* lines,
               std::vector<QuestionProblem>* problems) {
    TableRows rows(bytes);
    std::vector<BankLine> row;
    while (rows.next(&row)) {
        lines->insert(lines->end(), std::make_move_iterator(row.begin()),
                      std::make_move_iterator(row.end()));
    }
    if (rows.reader.unclosed != 0) {
        rows.reportUnclosed(problems);
        return false;
    }
    return true;
}

bool compileTable(std::string_view bytes, std::string* records,
                  std::vector<QuestionProblem>* problems) {
    TableRows rows(bytes);
    std::vector<BankLine> row;
    std::size_t given = 0;
    const auto next = [&](BankLine* line) {
        if (given == row.size()) {
            given = 0;
            if (!rows.next(&row)) {
                return false;
            }
        }
        *line = std::move(row[given++]);
        return true;
    };
    const bool compiled = compileBankLines(next, records, problems);
    if (rows.reader.unclosed == 0) {
        return compiled;
    }
    // On the last row read, so after its other problems.
    rows.reportUnclosed(problems);
    records->clear();
    return false;
}
