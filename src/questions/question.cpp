#include "questions/question.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "questions/question_text.h"

namespace {

void copyField(char* field, const char* bytes, std::size_t size) {
    std::memcpy(field, bytes, size);
    field[size] = '\0';
}

// Reads up to `size` bytes from `offset`; the count read, or -1 on an error.
long readUpTo(int fd, char* bytes, long size, off_t offset) {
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
    if (got < kRecordNeeded) {
        return false;
    }
    Question read{};
    copyField(read.str, record, 33);
    const char digit = record[33];
    copyField(read.rep1, record + 34, 6);
    copyField(read.rep2, record + 41, 6);  // byte 40 separates the answers
    read.goodrep = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    *q = read;
    return true;
}
