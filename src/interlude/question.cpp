#include "interlude/question.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "control/layout.h"

namespace {

constexpr long kRecordSize = 48;
// A draw reads up to the second answer of the fourth record; its end byte is
// never needed, so four text lines without a final line end are enough.
constexpr long kFileNeeded = 3 * kRecordSize + 47;

void copyField(char* field, const char* bytes, std::size_t size) {
    std::memcpy(field, bytes, size);
    field[size] = '\0';
}

// Reads up to `size` bytes; the count read, or -1 on an error.
long readUpTo(int fd, char* bytes, long size) {
    long got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, static_cast<std::size_t>(size - got));
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return got;
}

void settle(pa* player, bool right, int penalty, int floorFrom, int floorTo) {
    if (right) {
        player->pv = 80;
        player->score += 40;
    } else if (player->pv >= floorFrom && player->pv <= floorTo) {
        player->pv = 1;
    } else {
        player->pv -= penalty;
    }
}

}  // namespace

bool readQuestion(const char* path, int index, Question* q) {
    if (index < 0 || index >= kQuestionCount) {
        return false;
    }
    // Plain POSIX reads: unlike stdio they allocate nothing in the middle of a match.
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    char bytes[kQuestionCount * kRecordSize];
    const long got = readUpTo(fd, bytes, sizeof bytes);
    close(fd);
    if (got < kFileNeeded) {
        return false;
    }
    const char* record = bytes + kRecordSize * index;
    Question read{};
    copyField(read.str, record, 33);
    const char digit = record[33];
    copyField(read.rep1, record + 34, 6);
    copyField(read.rep2, record + 41, 6);  // byte 40 separates the answers
    read.goodrep = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    *q = read;
    return true;
}

void takeAnswer(const SDL_Event* event, int repPlay[2], Layout layout) {
    const Binding press = pressBinding(layout, event);
    if (press.player == kNobody || repPlay[press.player] != 0) {
        return;
    }
    if (press.control == kAttack1) {
        repPlay[press.player] = 1;
    } else if (press.control == kAttack2) {
        repPlay[press.player] = 2;
    }
}

void applyQuizResults(pa* playeur, const int repPlay[2], int goodrep) {
    // The two fighters pay differently for a wrong answer, floors included;
    // that is how the quiz has always scored them.
    settle(&playeur[0], repPlay[0] == goodrep, 40, 2, 39);
    settle(&playeur[1], repPlay[1] == goodrep, 20, INT_MIN, 19);
}
