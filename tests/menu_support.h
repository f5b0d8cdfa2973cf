#pragma once
// Fixtures for the menu tests: fake sheets whose pixels say what was drawn
// where and a scripted mouse.

#include <SDL.h>

#include <string>

#include "screens/menu_state.h"
#include "support.h"

// The menu background's one colour.
constexpr Rgb kMenuBackground{48, 48, 48};
// Band n (0..11) of the button sheet, the 64 pixel rows from y = 64 n.
Rgb bandColour(int n);
// Level icon k (0..2) has a 16 x 16 block of this colour at its top-left
// corner; the rest of the cell is magenta.
Rgb iconColour(int k);
// The information panel: 100 x 50 of one colour.
constexpr Rgb kInfoColour{0, 200, 96};
constexpr int kInfoW = 100;
constexpr int kInfoH = 50;
// Every small font cell has a white pixel at (8, 8); the large font's cells
// are magenta there. So a white pixel 8 pixels right of and below a word's
// origin means the word was drawn in the small font.
constexpr Rgb kWhite{248, 252, 248};
bool smallFontAt(SDL_Surface* screen, int x, int y);
bool largeFontAt(SDL_Surface* screen, int x, int y);  // the first glyph's block, no white dot

constexpr Uint8 kLeftButton = SDL_BUTTON(SDL_BUTTON_LEFT);
constexpr Uint8 kMiddleButton = SDL_BUTTON(SDL_BUTTON_MIDDLE);
constexpr Uint8 kRightButton = SDL_BUTTON(SDL_BUTTON_RIGHT);

// Where the mouse is and what it holds, as the menu will read it.
void scriptMouse(int x, int y, Uint8 buttons);

// Fake sheets, a fresh menu state and the scripted mouse;
// everything is put back afterwards.
class MenuTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    // One pass with the mouse at (x, y) holding `buttons`.
    bool passWith(int x, int y, Uint8 buttons);
    // A full click: a pass pressing, then a pass with every button up.
    void clickAt(int x, int y);
    // The pixel in the middle of a button at (x, y).
    Rgb buttonFace(int x, int y) { return pixelAt(screen, x + 150, y + 32); }

    SDL_Surface* screen = nullptr;
    SDL_Surface* item = nullptr;
    MenuSheets sheets{};
    Settings settings{};  // the run's, the defaults until a test sets them
    MenuState m{};

   private:
    SDL_Surface* owned[11] = {};
};
