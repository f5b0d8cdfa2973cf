// LD_PRELOAD shim for measurements: counts the game's presents (SDL_Flip
// calls, made only when the picture changed) and its match ticks (each tick
// starts with the one blit of a whole 800 x 600 sheet with no source
// rectangle: the arena background). The two counts live in the file named by
// $FLIPCOUNT_FILE, mapped into memory, so counting costs the game no system
// call; a script reads them with `od -An -t d8 FILE` (ticks, then presents).

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

volatile std::int64_t* counts = nullptr;  // [0] ticks, [1] presents

__attribute__((constructor)) void mapCounts() {
    const char* path = getenv("FLIPCOUNT_FILE");
    if (path == nullptr) {
        return;
    }
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, 2 * sizeof(std::int64_t)) != 0) {
        return;
    }
    void* shared =
        mmap(nullptr, 2 * sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared != MAP_FAILED) {
        counts = static_cast<volatile std::int64_t*>(shared);
    }
}

void count(int which) {
    if (counts != nullptr) {
        counts[which] = counts[which] + 1;
    }
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    count(1);
    return real(screen);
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
