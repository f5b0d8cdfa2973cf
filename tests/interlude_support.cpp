/*
 * Drives a screen under test with scripted input and gives its fake drawings known colours.
 * playScript() installs pushDue() as the virtual clock's callback; as time moves, that queues due
 * events, copies the screen for due snapshots and then calls the test's probe. The script, its
 * position and the snapshots are file-wide state, which InterludeTest::TearDown() clears between
 * tests. The drawing half paints a HUD sheet from hudColour() and compares screen pixels with the
 * same colours.
 */
#include "interlude_support.h"

#include <string_view>

#include "draw/text.h"
#include "platform/quit.h"

namespace {

struct CellBox {
    int x, y, w, h;
};
// Indexed by HudCell, so the order must match the enum; kPanel1 comes before kPanel0 in both.
constexpr CellBox kCells[] = {{0, 0, 64, 64},    {64, 0, 64, 64},    {0, 64, 64, 64},
                              {64, 64, 64, 64},  {0, 128, 64, 64},   {64, 128, 64, 64},
                              {256, 0, 128, 64}, {256, 64, 128, 64}, {0, 192, 320, 192}};

std::vector<Scripted> pending;
std::size_t nextPending = 0;
void (*frameProbe)(Millis) = nullptr;
Millis scriptStart = 0;
SDL_Surface* snapshotSource = nullptr;
std::vector<Millis> snapshotTimes;
std::vector<SDL_Surface*> snapshots;

// Walks both lists from the front, so events and snapshot times must be in ascending order: an
// early entry behind a later one waits for it. A step that jumps past several entries handles them
// all at once.
void pushDue(Millis now) {
    const Millis elapsed = now - scriptStart;
    while (nextPending < pending.size() && pending[nextPending].at <= elapsed) {
        SDL_PushEvent(&pending[nextPending].event);
        ++nextPending;
    }
    // The number of copies taken doubles as the index of the next time. Requiring elapsed > 0
    // skips the call playScript() makes itself, so a snapshot at 0 is taken at the first later
    // step.
    while (snapshots.size() < snapshotTimes.size() && snapshotTimes[snapshots.size()] <= elapsed &&
           elapsed > 0) {
        SDL_Surface* copy = makeScreen();
        SDL_BlitSurface(snapshotSource, nullptr, copy, nullptr);
        snapshots.push_back(copy);
    }
    if (frameProbe != nullptr) {
        frameProbe(elapsed);
    }
}

// The cell of a character in the sheets' order (lower case as its capital).
int glyphOf(char c) {
    const char shown = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const std::size_t cell = std::string_view(kGlyphs).find(shown);
    // A character without a cell fails the test but does not stop it.
    EXPECT_NE(cell, std::string_view::npos) << "no cell for '" << c << "'";
    return static_cast<int>(cell);
}

}  // namespace

Rgb hudColour(HudCell cell) {
    // Green is never 0 here, unlike the fake glyphs, and never 252 (yellow).
    const int n = static_cast<int>(cell);
    // Red and green both rise with the cell, so no two cells share a colour: kInterlude, cell 8,
    // gives (80, 200, 64).
    return Rgb{16 + 8 * n, 40 + 20 * n, 64};
}

SDL_Surface* makeHudSheet() {
    SDL_Surface* s = makeSurface(384, 384, 255, 0, 255);
    for (int n = 0; n <= kInterlude; ++n) {
        const Rgb c = hudColour(static_cast<HudCell>(n));
        const CellBox& b = kCells[n];
        paint(s, b.x, b.y, b.w, b.h, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
              static_cast<Uint8>(c.b));
    }
    // Must follow the loop, which would otherwise paint the panel over the hole.
    paint(s, 0, 192, 8, 8, 255, 0, 255);
    return s;
}

void expectText(SDL_Surface* screen, const char* text, int x, int y, int espace, Rgb background) {
    // Glyphs overlap, as the pen moves less than a cell: a cell of 25 advances 15, one of 20
    // advances 16. Hence the probe at each glyph's left edge, which the next glyph does not cover.
    const int advance = espace <= 20 ? espace - 4 : espace - 10;
    for (int k = 0; text[k] != '\0'; ++k) {
        const Rgb want = text[k] == ' ' ? background : glyphColour(glyphOf(text[k]));
        EXPECT_EQ(pixelAt(screen, x + k * advance, y), want)
            << "character " << k << " of '" << text << "' at x " << x + k * advance;
    }
}

void expectPanelOverArena(SDL_Surface* screen) {
    const Rgb panel = hudColour(kInterlude);
    EXPECT_EQ(pixelAt(screen, 239, 204), kArena);
    EXPECT_EQ(pixelAt(screen, 240, 204), kArena);  // the hole
    // First pixel diagonally past the 8 x 8 hole. The panel is 320 x 192, so its last pixel is
    // (240 + 319, 204 + 191) = (559, 395).
    EXPECT_EQ(pixelAt(screen, 248, 212), panel);
    EXPECT_EQ(pixelAt(screen, 559, 395), panel);
    EXPECT_EQ(pixelAt(screen, 560, 395), kArena);
    EXPECT_EQ(pixelAt(screen, 248, 396), kArena);
}

SDL_Event keyEvent(Uint8 type, SDLKey sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event buttonEvent(Uint8 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    const bool down = type == SDL_JOYBUTTONDOWN || type == SDL_MOUSEBUTTONDOWN;
    // Joystick and mouse buttons use different members of the event union, so the type decides
    // which is filled. The device index stays 0.
    if (type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP) {
        e.jbutton.button = button;
        e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    } else {
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    }
    return e;
}

SDL_Event hatEvent(Uint8 pad, Uint8 hat, Uint8 value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat = SDL_JoyHatEvent{SDL_JOYHATMOTION, pad, hat, value};
    return e;
}

SDL_Event axisEvent(Uint8 pad, Uint8 axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis = SDL_JoyAxisEvent{SDL_JOYAXISMOTION, pad, axis, static_cast<Sint16>(value)};
    return e;
}

SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

void playScript(std::vector<Scripted> script, void (*onFrame)(Millis elapsed)) {
    pending = std::move(script);
    nextPending = 0;
    frameProbe = onFrame;
    clockUseVirtual(pushDue);
    // Read after the switch, so that the start and all later times come from the same clock.
    scriptStart = clockNow();
    // Queues the events due at 0 before the code under test first polls.
    pushDue(scriptStart);
}

Millis scriptElapsed() {
    return clockNow() - scriptStart;
}

// Keeps the surface pointer without owning it. Copies already taken are not dropped here, so a
// second call within one test would start part-way into its times.
void snapshotAt(SDL_Surface* screen, std::vector<Millis> times) {
    snapshotSource = screen;
    snapshotTimes = std::move(times);
}

// The copy belongs to this file and is freed in TearDown(), so callers must not free it.
SDL_Surface* snapshot(std::size_t i) {
    return i < snapshots.size() ? snapshots[i] : nullptr;
}

void drainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
    }
}

std::vector<SDL_Event> queuedEvents() {
    SDL_Event events[64];
    // Copies at most 64 events; an error result, which is negative, gives an empty list.
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_ALLEVENTS);
    return std::vector<SDL_Event>(events, events + (n > 0 ? n : 0));
}

void InterludeTest::SetUp() {
    ensureSdl();
    drainEvents();
    clearQuitRequest();
    screen = makeSurface(800, 600, kArena.r, kArena.g, kArena.b);
    hud = makeHudSheet();
    font = makeFontSheet(kSmallCell);
    SDL_SetColorKey(font, 0, 0);  // the screen under test has to key it
    setSmallFont(font);
}

void InterludeTest::TearDown() {
    // Time goes back to the real clock before the script's lists are emptied.
    clockUseReal();
    pending.clear();
    frameProbe = nullptr;
    for (SDL_Surface* copy : snapshots) {
        SDL_FreeSurface(copy);
    }
    snapshots.clear();
    snapshotTimes.clear();
    drainEvents();
    clearQuitRequest();
    // Drops the shared pointer before the surface it refers to is freed.
    setSmallFont(nullptr);
    SDL_FreeSurface(font);
    SDL_FreeSurface(hud);
    SDL_FreeSurface(screen);
}
