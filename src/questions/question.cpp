/*
 * Reads and writes quiz questions as records of one fixed size, so a question's place is its index
 * times that size. readQuestion opens the file for readQuestionFrom, which fetches the bytes and
 * has questionOfRecord decode them; recordOfQuestion lays the fields out again. Reads use pread
 * with their own offset, so the descriptor's position neither matters nor moves.
 */
#include "questions/question.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "questions/question_text.h"

namespace {

// `field` needs size + 1 bytes. Padding spaces are copied along with the text.
void copyField(char* field, const char* bytes, std::size_t size) {
    std::memcpy(field, bytes, size);
    field[size] = '\0';
}

// Reads up to `size` bytes from `offset`; the count read, or -1 on an error.
long readUpTo(int fd, char* bytes, long size, off_t offset) {
    // pread may return fewer bytes than asked, so it is repeated until the size is reached or the
    // file ends.
    long got = 0;
    while (got < size) {
        const ssize_t n =
            pread(fd, bytes + got, static_cast<std::size_t>(size - got), offset + got);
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

}  // namespace

long questionCount(const char* path) {
    struct stat file;
    if (stat(path, &file) != 0 || !S_ISREG(file.st_mode)) {
        return 0;
    }
    return recordCount(static_cast<long>(file.st_size));
}

bool readQuestion(const char* path, long index, Question* q) {
    // Plain POSIX reads: unlike stdio they allocate nothing in the middle of a match.
    const int fd = openToRead(path);
    if (fd < 0) {
        return false;
    }
    const bool read = readQuestionFrom(fd, index, q);
    closeRead(fd);
    return read;
}

bool readQuestionFrom(int fd, long index, Question* q) {
    if (index < 0) {
        return false;
    }
    char record[kRecordNeeded];  // the end byte is never needed
    const long got = readUpTo(fd, record, kRecordNeeded, static_cast<off_t>(index) * kRecordSize);
    // A record cut short leaves *q untouched.
    if (got < kRecordNeeded) {
        return false;
    }
    *q = questionOfRecord(record);
    return true;
}

Question questionOfRecord(const char* record) {
    Question q{};
    copyField(q.str, record, kQuestionLength);
    const char digit = record[kRightDigitAt];
    copyField(q.rep1, record + kAnswer1At, kAnswerLength);
    copyField(q.rep2, record + kAnswer2At, kAnswerLength);
    // Anything but a digit reads as 0.
    q.goodrep = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    return q;
}

void recordOfQuestion(const Question& q, char* record) {
    // Spaces go in first, so short texts come out padded and their terminators stay out of the
    // record.
    std::memset(record, ' ', kRecordSize);
    std::memcpy(record, q.str, strnlen(q.str, kQuestionLength));
    record[kRightDigitAt] =
        static_cast<char>('0' + (q.goodrep >= 0 && q.goodrep <= 9 ? q.goodrep : 0));
    std::memcpy(record + kAnswer1At, q.rep1, strnlen(q.rep1, kAnswerLength));
    std::memcpy(record + kAnswer2At, q.rep2, strnlen(q.rep2, kAnswerLength));
    record[kRecordSize - 1] = '\n';
}
