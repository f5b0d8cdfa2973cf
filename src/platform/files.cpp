/*
 * Builds paths for the player's files, replaces files whole, and reads them back into a vector
 * through stdio or into a caller's buffer through a bare descriptor. A write goes to a temporary
 * name in the target's directory, and the rename comes last, once the data is flushed and the
 * descriptor closed. Failures come back as return values, and the write path also keeps the errno
 * of the step that failed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Each parent of `path` in turn; the last component is the file itself.
bool makeParents(std::string path) {
    // Starts at 1 so that the leading slash of an absolute path is not taken for a directory:
    // /a/b/c makes /a, then /a/b, and leaves c alone.
    for (std::size_t at = 1; at < path.size(); ++at) {
        if (path[at] != '/') {
            continue;
        }
        path[at] = '\0';
        const bool made = mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
        path[at] = '/';
        if (!made) {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        // A signal that came before any byte was written is no failure; the same bytes are tried
        // again.
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

std::string xdgPath(const char* variableValue, const char* home, const char* homeFallback,
                    const char* leaf) {
    if (variableValue != nullptr && variableValue[0] == '/') {
        return std::string(variableValue) + "/" + leaf;
    }
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/" + homeFallback + "/" + leaf;
    }
    return {};
}

std::string xdgPathFromEnv(const char* variable, const char* homeFallback, const char* leaf) {
    return xdgPath(std::getenv(variable), std::getenv("HOME"), homeFallback, leaf);
}

bool writeAtomically(const char* path, const void* bytes, std::size_t size) {
    // The process id keeps two running copies from writing into each other's temporary file.
    const std::string temp = std::string(path) + "." + std::to_string(getpid()) + ".new";
    if (!makeParents(path)) {
        return false;
    }
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, static_cast<const char*>(bytes), size) && fsync(fd) == 0;
    // Taken before close() and unlink(), either of which may overwrite errno; it matters only when
    // ok is false.
    int failure = errno;
    if (close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (ok && rename(temp.c_str(), path) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = failure;
    }
#ifdef __EMSCRIPTEN__
    if (ok) {
        // A page's files live in memory until copied to the browser's
        // storage: copied now, a tab closed a moment later keeps them.
        EM_ASM({
            if (typeof IDBFS == 'object')
                FS.syncfs(false, function(){});
        });
    }
#endif
    return ok;
}

bool readWholeFile(const char* path, std::vector<unsigned char>* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    out->clear();
    unsigned char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        out->insert(out->end(), chunk, chunk + n);
    }
    // fread() returns 0 both at the end and on an error, so the stream is asked which it was
    // before it is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

int openToRead(const char* path) {
    return open(path, O_RDONLY | O_CLOEXEC);
}

long readAtMost(int fd, void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0) {
            return -1;
        }
        // read() may hand over less than asked before the end, so only 0 counts as the end.
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

void closeRead(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}
