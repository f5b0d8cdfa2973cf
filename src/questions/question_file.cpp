/*
 * Decides which question file the quiz plays, and checks a player's file to its end before
 * accepting it. The start-up call works out a path, has every whole record checked, and replaces
 * the shared path only when the problem text comes back empty. Until then, and after any refusal,
 * that path stays as it was.
 */
#include "questions/question_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "questions/question_text.h"

namespace {

std::string chosen = kShippedQuestions;

// Reads the file a slice at a time, so a large one needs no more memory.
std::string recordsProblem(int fd) {
    constexpr long kSlice = 1024;  // records per read
    // Static to keep a buffer this large off the stack; calls share it, so two must not run at
    // once.
    static char bytes[kSlice * kRecordSize];
    long total = 0;
    for (long record = 0;; record += kSlice) {
        long got = 0;
        // read() may return less than asked, so the slice is filled until full or end of file;
        // otherwise records would not start at multiples of kRecordSize.
        while (got < static_cast<long>(sizeof bytes)) {
            const ssize_t n = read(fd, bytes + got, sizeof bytes - static_cast<std::size_t>(got));
            if (n < 0) {
                return std::strerror(errno);
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        total += got;
        // A full slice ends on a record boundary; only the last slice may end
        // in a record without its end byte.
        const long whole = got == static_cast<long>(sizeof bytes) ? kSlice : recordCount(got);
        // With 95 bytes, (95 + 1) / 48 gives 2 records, the second lacking its end byte; with 100,
        // the 4 left over are ignored.
        for (long k = 0; k < whole; ++k) {
            if (const char* problem = recordProblem(bytes + k * kRecordSize)) {
                return "question " + std::to_string(record + k + 1) + ": " + problem +
                       " (un texte se met au format du jeu avec brevalis-questions)";
            }
        }
        if (got < static_cast<long>(sizeof bytes)) {
            break;
        }
    }
    if (recordCount(total) == 0) {
        return "aucune question: le fichier fait " + std::to_string(total) +
               " octets, une question en demande 47";
    }
    return {};
}

}  // namespace

// The pointer is good only until the next useQuestionFile().
const char* questionFile() {
    return chosen.c_str();
}

void useQuestionFile(const char* path) {
    chosen = path;
}

std::string playerQuestionPath(const char* given, const char* xdgDataHome, const char* home) {
    if (given != nullptr) {
        return given;
    }
    return xdgPath(xdgDataHome, home, ".local/share", "brevalis/question");
}

std::string questionFileProblem(const char* path) {
    const int fd = openToRead(path);
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::string problem = questionFileProblemFrom(fd);
    closeRead(fd);
    return problem;
}

// Reading moves fd's offset, so a caller must rewind before reading on from it.
std::string questionFileProblemFrom(int fd) {
    struct stat file;
    if (fstat(fd, &file) == 0 && S_ISDIR(file.st_mode)) {
        return std::strerror(EISDIR);
    }
    return recordsProblem(fd);
}

bool chooseQuestionFile(const char* given) {
    const std::string path = playerQuestionPath(given, getenv("XDG_DATA_HOME"), getenv("HOME"));
    if (path.empty()) {
        return false;
    }
    // A player without a file of their own needs no word about it.
    if (given == nullptr && access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
        // Other failures, such as a denied directory, go on to be reported below.
        return false;
    }
    const std::string problem = questionFileProblem(path.c_str());
    if (!problem.empty()) {
        printf("Questions ignorees, le jeu pose les siennes: %s: %s\n", path.c_str(),
               problem.c_str());
        return false;
    }
    useQuestionFile(path.c_str());
    return true;
}
