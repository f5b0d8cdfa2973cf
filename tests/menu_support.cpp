/*
 * Builds the menu tests' fake sheets, feeds the menu a scripted mouse and reads back from the
 * screen which font drew a word. The mouse state lives in globals: scriptMouse writes it, and the
 * menu reads it through scriptedMouse, which SetUp installs. A position must therefore be scripted
 * before the pass that should see it, as passWith does.
 */
#include "menu_support.h"

#include "draw/text.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "screens/menu.h"

namespace {

int mouseX = 0, mouseY = 0;
Uint8 mouseButtons = 0;

Uint8 scriptedMouse(int* x, int* y) {
    if (x != nullptr) {
        *x = mouseX;
    }
    if (y != nullptr) {
        *y = mouseY;
    }
    return mouseButtons;
}

SDL_Surface* solid(int w, int h, Rgb c) {
    return makeSurface(w, h, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                       static_cast<Uint8>(c.b));
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Rgb c) {
    paint(s, x, y, w, h, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
}

}  // namespace

Rgb bandColour(int n) {
    return Rgb{80 + 8 * n, 200, 16 * n};
}
Rgb iconColour(int k) {
    return Rgb{200, 40 * k, 8};
}

bool smallFontAt(SDL_Surface* screen, int x, int y) {
    return pixelAt(screen, x + 8, y + 8) == kWhite;
}

// A spot still showing the background counts as neither font, so a word that was never drawn fails
// both checks.
bool largeFontAt(SDL_Surface* screen, int x, int y) {
    return !smallFontAt(screen, x, y) && !(pixelAt(screen, x, y) == kMenuBackground);
}

void scriptMouse(int x, int y, Uint8 buttons) {
    mouseX = x;
    mouseY = y;
    mouseButtons = buttons;
}

void MenuTest::SetUp() {
    ensureSdl();
    screen = makeScreen();
    SDL_Surface* fondm = solid(800, 600, kMenuBackground);
    SDL_Surface* btn = makeSurface(300, 768);
    for (int n = 0; n < 12; ++n) {
        fill(btn, 0, 64 * n, 300, 64, bandColour(n));
    }
    item = makeSurface(384, 64, 255, 0, 255);
    for (int k = 0; k < 3; ++k) {
        // The icon cells start at x 192, 256 and 320; the last ends at 384, the sheet's full
        // width.
        fill(item, 192 + 64 * k, 0, 16, 16, iconColour(k));
    }
    SDL_Surface* typo = makeFontSheet(kLargeCell);
    SDL_Surface* typo2 = makeFontSheet(kSmallCell);
    for (int n = 0; n < kGlyphCount; ++n) {
        fill(typo2, n * kSmallCell + 8, 8, 1, 1, kWhite);
    }
    SDL_SetColorKey(typo, 0, 0);  // the menu keys its sheets itself
    SDL_SetColorKey(typo2, 0, 0);
    SDL_Surface* info = solid(kInfoW, kInfoH, kInfoColour);
    SDL_Surface* other = makeSurface(64, 64);  // sheets only the match reads

    sheets = MenuSheets{screen, other, item,  other, other, other,
                        typo,   btn,   fondm, typo2, info,  1234567};
    // Lists each surface once, although `other` fills several slots of `sheets`, so TearDown frees
    // it once. The unused tail of `owned` stays null, which SDL_FreeSurface accepts.
    SDL_Surface* all[] = {screen, fondm, btn, item, typo, typo2, info, other};
    std::copy(std::begin(all), std::end(all), owned);
    *settings() = Settings{};  // before the menu starts from the arena they keep
    initMenu(&m);
    scriptMouse(0, 0, 0);
    menuUseMouse(scriptedMouse);
    clearQuitRequest();
    SDL_Event e;
    // Drains events left in SDL's queue, since an old SDL_QUIT would end the first pass.
    while (SDL_PollEvent(&e) != 0) {
    }
}

void MenuTest::TearDown() {
    closeAudio();  // a whole menu run opens the device
    menuUseMouse(nullptr);
    clearQuitRequest();
    clockUseReal();
    for (SDL_Surface* s : owned) {
        SDL_FreeSurface(s);
    }
}

bool MenuTest::passWith(int x, int y, Uint8 buttons) {
    scriptMouse(x, y, buttons);
    return menuPass(&m, &sheets);
}

// The second pass releases the latch set by the press; without it the next click would be ignored.
void MenuTest::clickAt(int x, int y) {
    passWith(x, y, kLeftButton);
    passWith(x, y, 0);
}
