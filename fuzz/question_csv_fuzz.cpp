// brevalis-questions reads a spreadsheet's table as well as the text form.
// Feeds the input to the table reader: what it compiles must be records the
// quiz accepts that list back to a text compiling to the same records, and
// every problem it names must point at a line the file has.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "questions/question_csv.h"
#include "questions/question_text.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Lines as a spreadsheet counts them: \n, \r\n and a lone \r each end one.
int lineCount(std::string_view bytes) {
    int lines = 1;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n' || (bytes[at] == '\r' && bytes.substr(at, 2) != "\r\n")) {
            ++lines;
        }
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int lines = lineCount(bytes);
    std::string records;
    std::vector<QuestionProblem> problems;
    if (!compileTable(bytes, &records, &problems)) {
        check(!problems.empty() && records.empty());
        for (const QuestionProblem& p : problems) {
            check(p.line >= 0 && p.line <= lines && !p.message.empty());
        }
        return 0;
    }
    check(problems.empty() && !records.empty() && records.size() % kRecordSize == 0);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
        check(recordProblem(records.data() + at) == nullptr);
    }
    std::string listed;
    check(listQuestions(records, &listed, &problems));
    std::string again;
    check(compileQuestions(listed, &again, &problems) && again == records);
    std::vector<BankLine> read;
    check(readTable(bytes, &read, &problems));
    check(std::is_sorted(read.begin(), read.end(),
                         [](const BankLine& a, const BankLine& b) { return a.line < b.line; }));
    return 0;
}
