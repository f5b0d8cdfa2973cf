// LD_PRELOAD shim for measurements: counts SDL_Flip calls (one per match tick,
// one per menu pass) and writes "<milliseconds> <count>" to $FLIPCOUNT_FILE
// after every flip, so a script can read the frame rate of the real game
// without the game knowing it is measured.

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    static long count = 0;
    static const char* path = getenv("FLIPCOUNT_FILE");
    static char staging[4096];
    const int result = real(screen);
    ++count;
    if (path != nullptr) {
        // Written aside and renamed into place, so a reader never sees half a line.
        snprintf(staging, sizeof staging, "%s.new", path);
        if (FILE* f = fopen(staging, "w")) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            fprintf(f, "%lld %ld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
                    count);
            fclose(f);
            rename(staging, path);
        }
    }
    return result;
}
