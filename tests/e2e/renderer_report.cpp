// LD_PRELOAD shim for test_present_path.sh: at the game's first present it
// asks SDL 2 (under the SDL 1.2 compatibility layer) which renderer draws
// the game's window, and writes its name to $RENDERER_REPORT.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// SDL 2's SDL_RendererInfo, declared here so the shim needs no SDL 2 headers.
struct RendererInfo {
    const char* name;
    Uint32 flags;
    Uint32 num_texture_formats;
    Uint32 texture_formats[16];
    int max_texture_width;
    int max_texture_height;
};

void report() {
    const char* path = getenv("RENDERER_REPORT");
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOLOAD | RTLD_LAZY);
    using GetWindow = void* (*)();
    using GetRenderer = void* (*)(void*);
    using GetInfo = int (*)(void*, RendererInfo*);
    auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    auto renderer = reinterpret_cast<GetRenderer>(sdl2 ? dlsym(sdl2, "SDL_GetRenderer") : nullptr);
    auto info = reinterpret_cast<GetInfo>(sdl2 ? dlsym(sdl2, "SDL_GetRendererInfo") : nullptr);
    RendererInfo found{};
    const char* name = "unknown";
    if (window != nullptr && renderer != nullptr && info != nullptr) {
        void* r = renderer(window());
        if (r != nullptr && info(r, &found) == 0 && found.name != nullptr) {
            name = found.name;
        }
    }
    if (FILE* f = path ? fopen(path, "w") : nullptr) {
        fprintf(f, "%s\n", name);
        fclose(f);
    }
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    static bool reported = false;
    const int result = real(screen);
    if (!reported) {
        reported = true;
        report();
    }
    return result;
}
