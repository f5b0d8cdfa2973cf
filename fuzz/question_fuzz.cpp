// A player may hand the game any file as their question file. Checks it the
// way start-up does, then reads every record the way the quiz does, from a
// file held in memory. A file the check accepts must read as questions the
// quiz can show.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/glyphs.h"
#include "questions/question.h"
#include "questions/question_file.h"
#include "questions/question_text.h"
#include "sim/deck.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Every byte a space or a cell of the font sheets (lower case draws as its
// capital's cell), and something besides spaces.
bool drawable(const char* text) {
    bool any = false;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        const char shown = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        check(c == ' ' || std::strchr(kGlyphs, shown) != nullptr);
        any = any || c != ' ';
    }
    return any;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("question", MFD_CLOEXEC);
    if (fd < 0 || !writeAll(fd, data, size) || lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return 0;
    }
    const bool playable = questionFileProblemFrom(fd).empty();
    const long count = recordCount(static_cast<long>(size));
    check(!playable || count > 0);

    Question q;
    for (long k = 0; k < count; ++k) {
        check(readQuestionFrom(fd, k, &q));
        if (playable) {
            check(drawable(q.str) && drawable(q.rep1) && drawable(q.rep2));
            check(q.goodrep == 1 || q.goodrep == 2);
        }
    }
    check(!readQuestionFrom(fd, count, &q) && !readQuestionFrom(fd, -1, &q));

    // A match's draw, seeded from the file's first bytes: every card is a record.
    std::uint64_t seed = 0;
    for (std::size_t k = 0; k < size && k < 8; ++k) {
        seed = seed << 8 | data[k];
    }
    QuizDeck deck = dealDeck(seed, count);
    for (int quiz = 0; quiz < kQuizzesPerMatch; ++quiz) {
        const long card = drawCard(&deck);
        check(count > 0 ? card >= 0 && card < count && readQuestionFrom(fd, card, &q) : card == -1);
    }
    close(fd);
    return 0;
}
