#include "platform/display.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "platform/surface.h"
#endif

namespace {

struct Display {
    SDL_Surface* video = nullptr;    // the window's surface, as SDL_SetVideoMode made it
    SDL_Surface* picture = nullptr;  // what every screen draws into
    SDL_Surface* shown = nullptr;    // the last frame sent, when the window holds it scaled
    Placement place{0, 0, kPictureW, kPictureH};
    bool fullscreen = false;
    bool stale = true;  // the window does not hold the picture: send the next frame whatever it is
    int desktopW = 0;
    int desktopH = 0;
    Settings* settings = nullptr;  // the run's, lent by openDisplay
};

Display display;

// Xlib ends the process with exit(1) when the display goes away. The exit
// handlers of SDL and the GL libraries would then talk to the dead display
// and may spin forever, so this one, registered after them, runs first and
// ends the process itself.
void endIfDisplayLost() {
    if (display.video == nullptr) {
        return;
    }
    fputs("Affichage perdu: le jeu s'arrete\n", stdout);
    fflush(stdout);
    _exit(1);
}

const Uint16* row(const SDL_Surface* s, int y, int x = 0) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch) + x;
}

Uint16* row(SDL_Surface* s, int y, int x = 0) {
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// The window already holds exactly this picture.
bool alreadyShown(const SDL_Surface* picture) {
    if (display.stale) {
        return false;
    }
    const std::size_t bytes = kPictureW * sizeof(Uint16);
    const bool unscaled = display.place.w == kPictureW;
    const SDL_Surface* last = unscaled ? display.video : display.shown;
    const int x = unscaled ? display.place.x : 0;
    const int y0 = unscaled ? display.place.y : 0;
    for (int y = 0; y < kPictureH; ++y) {
        if (std::memcmp(row(picture, y), row(last, y0 + y, x), bytes) != 0) {
            return false;
        }
    }
    return true;
}

// The window's size: twice the picture's when the player asked for it and the
// desktop holds it (a desktop of unknown size does not).
int windowScale() {
    const bool roomy = display.desktopW >= 2 * kPictureW && display.desktopH >= 2 * kPictureH;
    return display.settings->windowScale == 2 && roomy ? 2 : 1;
}

bool setMode(bool fullscreen) {
    SDL_Surface* video = nullptr;
    // A desktop smaller than the picture cannot hold it: such a machine stays windowed.
    if (fullscreen && display.desktopW >= kPictureW && display.desktopH >= kPictureH) {
        video = SDL_SetVideoMode(display.desktopW, display.desktopH, 16,
                                 SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    }
    if (video == nullptr) {
        fullscreen = false;
        const int k = windowScale();
        video = SDL_SetVideoMode(k * kPictureW, k * kPictureH, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
    }
    if (video == nullptr) {
        return false;
    }
    display.video = video;
    display.fullscreen = fullscreen;
    display.place = placePicture(video->w, video->h, display.settings->fill != 0);
    SDL_FillRect(video, nullptr, 0);  // the border stays black from here on
    display.stale = true;
    // What the player sees is what the options show and the file keeps.
    display.settings->fullscreen = fullscreen ? 1 : 0;
    if (!fullscreen) {
        display.settings->windowScale = video->w == kPictureW ? 1 : 2;
    }
    // After every mode set, so it runs ahead of whatever the new window's
    // libraries registered.
    atexit(endIfDisplayLost);
    return true;
}

// Part of the window was uncovered. Without a compositor the X server keeps
// nothing of a covered window, so the last frame, still whole in the
// window's surface, is sent again: an idle screen would otherwise stay holed
// until its picture changes.
void showAgain() {
    if (display.video != nullptr && !display.stale) {
        SDL_Flip(display.video);
    }
}

bool isFullscreenKey(const SDL_Event* event) {
    if (event->type != SDL_KEYDOWN) {
        return false;
    }
    const SDL_keysym& key = event->key.keysym;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// Sets the mode again and shows the picture in it.
void changeMode(bool fullscreen) {
    if (display.video == nullptr) {
        return;
    }
    if (!setMode(fullscreen)) {
        // Neither mode could be set: nothing sensible is left to draw on.
        printf("Impossible de changer de mode video: %s\n", SDL_GetError());
        fflush(stdout);
        _exit(1);
    }
    presentFrame(display.picture);
}

#ifdef __EMSCRIPTEN__
// The browser's SDL keeps every surface in a canvas and draws each blit
// through it, converting pixels in JavaScript. The game draws its 16-bit
// picture in its own memory instead (platform/surface.h), and at the end of
// each animation frame in which a screen presented it, the rows that changed
// since the last frame shown are widened to the canvas's RGBA here and put on
// the canvas in one call.
struct Page {
    std::unique_ptr<Uint32[]> rgba;  // the canvas's pixels, as last put (all of them once stale)
    Uint32 widen[1 << 16];           // each 5-6-5 colour as the canvas's RGBA bytes
    bool due = false;                // a screen presented the picture this frame
};

Page page;

// Puts rows [top, top + rows) of the picture's RGBA copy on the canvas. The
// image over the game's memory is made again when that memory has grown.
// clang-format off
EM_JS(void, putRows, (const void* rgba, int top, int rows), {
    var p = Module.brevalisPage;
    if (!p || p.image.data.buffer != HEAPU8.buffer) {
        p = Module.brevalisPage = {
            context : Module.canvas.getContext('2d'),
            image :
                new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 800 * 600 * 4), 800, 600)
        };
    }
    p.context.putImageData(p.image, 0, 0, 0, top, 800, rows);
});
// clang-format on

// Compares a row eight bytes at a time: the C library's memcmp goes a byte
// at a time here.
bool sameRow(const Uint16* a, const Uint16* b) {
    std::uint64_t differ = 0;
    for (int i = 0; i < kPictureW * 2 / 8; ++i) {
        std::uint64_t x = 0;
        std::uint64_t z = 0;
        std::memcpy(&x, a + 4 * i, 8);
        std::memcpy(&z, b + 4 * i, 8);
        differ |= x ^ z;
    }
    return differ == 0;
}

SDL_Surface* openPage() {
    // The canvas: SDL's events and the page's scaling stay on it.
    display.video = SDL_SetVideoMode(kPictureW, kPictureH, 32, SDL_HWSURFACE);
    if (display.video == nullptr) {
        return nullptr;
    }
    display.picture = newSurface565(kPictureW, kPictureH);
    display.shown = newSurface565(kPictureW, kPictureH);
    if (display.picture == nullptr || display.shown == nullptr) {
        closeDisplay();
        return nullptr;
    }
    page.rgba.reset(new Uint32[static_cast<std::size_t>(kPictureW) * kPictureH]);
    for (Uint32 v = 0; v < (1u << 16); ++v) {
        // Each field's top bits repeated below it: 31 becomes 255.
        const Uint32 r = (v >> 11) << 3 | (v >> 13);
        const Uint32 g = (v >> 5 & 63) << 2 | (v >> 9 & 3);
        const Uint32 b = (v & 31) << 3 | (v >> 2 & 7);
        page.widen[v] = r | g << 8 | b << 16 | 0xFF000000u;
    }
    display.stale = true;
    return display.picture;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
void showDueFrame() {
    if (!page.due || display.picture == nullptr) {
        return;
    }
    page.due = false;
    int top = kPictureH;
    int bottom = 0;
    for (int y = 0; y < kPictureH; ++y) {
        const Uint16* in = row(display.picture, y);
        Uint16* kept = row(display.shown, y);
        if (!display.stale && sameRow(in, kept)) {
            continue;
        }
        std::memcpy(kept, in, kPictureW * sizeof(Uint16));
        Uint32* out = page.rgba.get() + static_cast<std::size_t>(y) * kPictureW;
        for (int x = 0; x < kPictureW; ++x) {
            out[x] = page.widen[in[x]];
        }
        top = std::min(top, y);
        bottom = y + 1;
    }
    display.stale = false;
    if (top < bottom) {
        putRows(page.rgba.get(), top, bottom - top);
    }
}
#endif

void choosePresentPath() {
    if (getenv("SDL_RENDER_DRIVER") != nullptr ||
        getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr) {
        return;  // the player chose
    }
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

SDL_Surface* openDisplay(Settings* settings) {
    display.settings = settings;
#ifdef __EMSCRIPTEN__
    return openPage();  // the page has its own fullscreen button
#endif
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
        // Before the first mode set this is the desktop's own size.
        display.desktopW = info->current_w;
        display.desktopH = info->current_h;
    }
    if (!setMode(settings->fullscreen != 0)) {
        display.settings = nullptr;
        return nullptr;
    }
    const SDL_PixelFormat* f = display.video->format;
    display.picture = SDL_CreateRGBSurface(SDL_SWSURFACE, kPictureW, kPictureH, 16, f->Rmask,
                                           f->Gmask, f->Bmask, 0);
    display.shown = SDL_CreateRGBSurface(SDL_SWSURFACE, kPictureW, kPictureH, 16, f->Rmask,
                                         f->Gmask, f->Bmask, 0);
    if (display.picture == nullptr || display.shown == nullptr) {
        closeDisplay();
        return nullptr;
    }
    return display.picture;
}

void setFullscreen(bool on) {
    if (display.fullscreen != on) {
        changeMode(on);
    }
}

void applyDisplaySettings() {
    changeMode(display.fullscreen);
}

void closeDisplay() {
#ifdef __EMSCRIPTEN__
    freeSurface(display.picture);
    freeSurface(display.shown);
    page.rgba.reset();
    page.due = false;
#else
    SDL_FreeSurface(display.picture);
    SDL_FreeSurface(display.shown);
#endif
    display = Display{};
}

void presentFrame(SDL_Surface* picture) {
    if (picture == nullptr) {
        return;
    }
#ifdef __EMSCRIPTEN__
    if (picture == display.picture) {
        page.due = true;  // shown at the end of the animation frame
        return;
    }
#endif
    if (picture != display.picture || display.video == nullptr || picture == display.video) {
        SDL_Flip(picture);  // a test's screen, or the browser's canvas
        return;
    }
    if (alreadyShown(picture)) {
        return;
    }
    if (display.place.w != kPictureW) {
        std::memcpy(display.shown->pixels, picture->pixels,
                    static_cast<std::size_t>(picture->pitch) * kPictureH);
    }
    scalePicture(picture, display.video, display.place);
    SDL_Flip(display.video);
    display.stale = false;
}

bool displayEvent(const SDL_Event* event) {
    if (event->type == SDL_VIDEOEXPOSE) {
        showAgain();
        return true;
    }
    if (!isFullscreenKey(event)) {
        return false;
    }
    changeMode(!display.fullscreen);
    return true;
}

Uint8 pictureMouseState(int* x, int* y) {
    int sx = 0;
    int sy = 0;
    const Uint8 buttons = SDL_GetMouseState(&sx, &sy);
    screenToPicture(display.place, &sx, &sy);
    if (x != nullptr) {
        *x = sx;
    }
    if (y != nullptr) {
        *y = sy;
    }
    return buttons;
}

Placement placePicture(int screenW, int screenH, bool fill) {
    int w = kPictureW;
    int h = kPictureH;
    if (!fill) {
        const int k = std::max(1, std::min(screenW / kPictureW, screenH / kPictureH));
        w = k * kPictureW;
        h = k * kPictureH;
    } else if (screenW * kPictureH >= screenH * kPictureW) {  // the height runs out first
        h = std::max(screenH, kPictureH);
        w = h * kPictureW / kPictureH;
    } else {
        w = std::max(screenW, kPictureW);
        h = w * kPictureH / kPictureW;
    }
    return Placement{(screenW - w) / 2, (screenH - h) / 2, w, h};
}

void scalePicture(const SDL_Surface* picture, SDL_Surface* screen, Placement p) {
    if (p.w == kPictureW && p.h == kPictureH) {
        for (int y = 0; y < kPictureH; ++y) {
            std::memcpy(row(screen, p.y + y, p.x), row(picture, y), kPictureW * sizeof(Uint16));
        }
        return;
    }
    // Screen column c shows picture column c * 800 / w, rounded down, so
    // picture column x covers the screen columns from left[x] up to
    // left[x + 1]: n or n + 1 of them. Each is written n + 1 wide and the next
    // one overwrites the extra column, which spares a branch per pixel; the
    // last one stops at the picture's edge.
    int left[kPictureW + 1];
    for (int x = 0; x <= kPictureW; ++x) {
        left[x] = (x * p.w + kPictureW - 1) / kPictureW;
    }
    const int n = p.w / kPictureW;
    const auto top = [&p](int y) { return p.y + (y * p.h + kPictureH - 1) / kPictureH; };
    const std::size_t outBytes = static_cast<std::size_t>(p.w) * sizeof(Uint16);
    for (int y = 0; y < kPictureH; ++y) {
        const Uint16* in = row(picture, y);
        const int first = top(y);
        Uint16* out = row(screen, first, p.x);
        for (int x = 0; x < kPictureW - 1; ++x) {
            Uint16* block = out + left[x];
            const Uint16 colour = in[x];
            for (int k = 0; k <= n; ++k) {
                block[k] = colour;
            }
        }
        std::fill(out + left[kPictureW - 1], out + p.w, in[kPictureW - 1]);
        for (int copy = first + 1; copy < top(y + 1); ++copy) {
            std::memcpy(row(screen, copy, p.x), out, outBytes);
        }
    }
}

void screenToPicture(Placement p, int* x, int* y) {
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    *x = floorDiv((*x - p.x) * kPictureW, p.w);
    *y = floorDiv((*y - p.y) * kPictureH, p.h);
}
