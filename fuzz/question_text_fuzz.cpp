// brevalis-questions reads the text a player writes and the question files it
// lists back. Feeds the input to both. A text it compiles must list back to a
// text that compiles to the same records; a file it lists must compile back
// to records the quiz accepts.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "questions/question_text.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void compileAndListBack(std::string_view text) {
    std::string records;
    std::vector<QuestionProblem> problems;
    if (!compileQuestions(text, &records, &problems)) {
        check(!problems.empty() && records.empty());
        return;
    }
    check(problems.empty() && !records.empty() && records.size() % kRecordSize == 0);
    std::string listed;
    check(listQuestions(records, &listed, &problems));
    std::string again;
    check(compileQuestions(listed, &again, &problems) && again == records);
}

void listAndCompileBack(std::string_view records) {
    std::string text;
    std::vector<QuestionProblem> problems;
    if (!listQuestions(records, &text, &problems)) {
        check(!problems.empty());
        return;
    }
    check(problems.empty());
    std::string compiled;
    // Two records may list as the same question; the tool then says so.
    if (!compileQuestions(text, &compiled, &problems)) {
        return;
    }
    check(compiled.size() ==
          static_cast<std::size_t>(kRecordSize * recordCount(static_cast<long>(records.size()))));
    for (std::size_t at = 0; at < compiled.size(); at += kRecordSize) {
        check(recordProblem(compiled.data() + at) == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    compileAndListBack(bytes);
    listAndCompileBack(bytes);
    std::vector<std::string> refused;
    bool notUtf8 = false;
    const std::string folded = foldText(bytes, &refused, &notUtf8);
    check(!notUtf8 || !refused.empty());
    // What the fonts draw, words apart by single spaces.
    for (std::size_t k = 0; k < folded.size(); ++k) {
        const char c = folded[k];
        check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c == '-' ||
              (c == ' ' && k > 0 && k + 1 < folded.size() && folded[k - 1] != ' '));
    }
    return 0;
}
