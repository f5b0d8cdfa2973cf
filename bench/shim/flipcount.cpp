// LD_PRELOAD shim for measurements: counts the game's presents (SDL_Flip
// calls, made only when the picture changed) and its match ticks (each tick
// starts with the one blit of a whole 800 x 600 sheet with no source
// rectangle: the arena background), and the CPU time spent inside SDL_Flip,
// which is SDL's share of presenting. The three counts live in the file named
// by $FLIPCOUNT_FILE, mapped into memory; a script reads them with
// `od -An -t d8 FILE` (ticks, presents, then nanoseconds in SDL_Flip).

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kCounts = 3;
volatile std::int64_t* counts = nullptr;  // [0] ticks, [1] presents, [2] ns inside SDL_Flip

__attribute__((constructor)) void mapCounts() {
    const char* path = getenv("FLIPCOUNT_FILE");
    if (path == nullptr) {
        return;
    }
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, kCounts * sizeof(std::int64_t)) != 0) {
        return;
    }
    void* shared =
        mmap(nullptr, kCounts * sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared != MAP_FAILED) {
        counts = static_cast<volatile std::int64_t*>(shared);
    }
}

void count(int which, std::int64_t amount = 1) {
    if (counts != nullptr) {
        counts[which] = counts[which] + amount;
    }
}

std::int64_t threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    count(1);
    const std::int64_t before = threadCpuNanos();
    const int result = real(screen);
    count(2, threadCpuNanos() - before);
    return result;
}

extern "C" int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst,
                             SDL_Rect* dstrect) {
    using Blit = int (*)(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*);
    static Blit real = reinterpret_cast<Blit>(dlsym(RTLD_NEXT, "SDL_UpperBlit"));
    if (srcrect == nullptr && src != nullptr && src->w == 800 && src->h == 600) {
        count(0);
    }
    return real(src, srcrect, dst, dstrect);
}
