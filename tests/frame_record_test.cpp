// Every frame of two scripted matches, hashed at the moment it is shown and
// compared with the hashes the game gave before its tick was split into an
// update and a drawing. A change of one pixel anywhere, in any frame (match,
// pause, quiz), changes the digest. A frame sent again unchanged shows the
// player nothing new, so only frames that differ from the one before count.

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/text.h"
#include "interlude_support.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "random_input.h"
#include "screen_loops.h"
#include "screens/game.h"

namespace {

// Called with every surface the game flips while a test watches.
void (*flipWatch)(SDL_Surface* screen) = nullptr;

}  // namespace

// Stands in for SDL's own flip in this test binary: lets a test see each frame
// as it is shown, then shows it as SDL would.
extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static const Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    if (flipWatch != nullptr) {
        flipWatch(screen);
    }
    return real(screen);
}

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    return (h ^ word) * 0x100000001b3ULL + (h >> 29);
}

// The frames seen so far: how many, a digest of them all in order, and the
// digest as it stood after every 500th frame, to tell roughly where two runs part.
struct FrameLog {
    int frames = 0;
    std::uint64_t last = 0;  // the hash of the frame shown last
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    std::vector<std::uint64_t> milestones;
};
FrameLog frameLog;

void hashFrame(SDL_Surface* screen) {
    SDL_LockSurface(screen);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto* pixels = static_cast<const Uint8*>(screen->pixels);
    const int rowBytes = screen->w * screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; ++y) {
        const Uint8* row = pixels + y * screen->pitch;
        for (int x = 0; x + 8 <= rowBytes; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + x, 8);
            h = mix(h, word);
        }
    }
    SDL_UnlockSurface(screen);
    if (frameLog.frames > 0 && h == frameLog.last) {
        return;
    }
    frameLog.last = h;
    frameLog.digest = mix(frameLog.digest, h);
    if (++frameLog.frames % 500 == 0) {
        frameLog.milestones.push_back(frameLog.digest);
    }
}

// A sheet whose every pixel differs from its neighbours, with magenta holes,
// so a cell drawn from the wrong place, to the wrong place or without its
// colour key changes the frame.
SDL_Surface* patterned(int w, int h, std::uint32_t seed) {
    SDL_Surface* s = makeSurface(w, h);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = seed ^ (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                              (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            v ^= v >> 12;
            const bool hole = ((x / 8) + (y / 8)) % 5 == 0;
            row[x] = hole ? static_cast<Uint16>(SDL_MapRGB(s->format, 255, 0, 255))
                          : static_cast<Uint16>(v & 0xFFFF);
            if (!hole && row[x] == SDL_MapRGB(s->format, 255, 0, 255)) {
                row[x] ^= 1;  // magenta only in the holes
            }
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// Random presses and releases on every control of both players (hat values
// the table does not know included), one every 30 to 400 ms, from `from` to `to`.
void addRandomInput(std::vector<Scripted>* script, Lcg* rng, Millis from, Millis to,
                    bool gamepadToo) {
    constexpr SDLKey kKeys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_q, SDLK_w};
    constexpr Uint8 kHats[] = {
        SDL_HAT_CENTERED, SDL_HAT_UP,     SDL_HAT_DOWN,      SDL_HAT_LEFT,
        SDL_HAT_RIGHT,    SDL_HAT_LEFTUP, SDL_HAT_RIGHTDOWN, SDL_HAT_UP | SDL_HAT_DOWN};
    constexpr Uint8 kButtonTypes[] = {SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_MOUSEBUTTONDOWN,
                                      SDL_MOUSEBUTTONUP};
    for (Millis at = from; at < to; at += 30 + rng->below(370)) {
        const int pick = rng->below(gamepadToo ? 3 : 1);
        if (pick == 0) {
            const Uint8 type = rng->below(2) == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            script->push_back({at, keyEvent(type, kKeys[rng->below(6)])});
        } else if (pick == 1) {
            script->push_back({at, hatEvent(0, 0, kHats[rng->below(8)])});
        } else {
            const Uint8 button = rng->below(2) == 0 ? 1 : 3;
            script->push_back({at, buttonEvent(kButtonTypes[rng->below(4)], button)});
        }
    }
}

class FrameRecord : public InterludeTest {
   protected:
    void SetUp() override {
        InterludeTest::SetUp();
        SDL_FreeSurface(hud);
        hud = patterned(384, 384, 5);
        small = patterned(kGlyphCount * kSmallCell, 32, 7);
        setSmallFont(small);
        dir = std::filesystem::temp_directory_path() /
              ("brevalis-frames-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "lv");
        std::ofstream q(dir / "lv/question", std::ios::binary);
        for (int k = 0; k < 4; ++k) {
            q << "combien font deux et deux        1quatre cinq  \n";
        }
        q.close();
        // The token two cells right of player 0's corner, a wall across the middle.
        std::ofstream level(dir / "lv/arena", std::ios::binary);
        level << "99-0200-2501-2602-2703-2804-4006-4107-52";
        level.close();
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        frameLog = FrameLog{};
        flipWatch = hashFrame;
    }
    void TearDown() override {
        flipWatch = nullptr;
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(dir);
        for (SDL_Surface* s : {fond, playeur, item, objet, typo, small}) {
            SDL_FreeSurface(s);
        }
        InterludeTest::TearDown();
    }
    void play(const char* level, int nbplay) {
        game(screen, playeur, item, fond, objet, hud, typo, 0, level, nbplay, controls);
    }
    void expectFrames(int frames, std::uint64_t digest, std::vector<std::uint64_t> milestones) {
        EXPECT_EQ(frameLog.frames, frames);
        for (std::size_t k = 0; k < milestones.size() && k < frameLog.milestones.size(); ++k) {
            ASSERT_EQ(frameLog.milestones[k], milestones[k])
                << "the frames first differ between frame " << 500 * k << " and " << 500 * (k + 1);
        }
        EXPECT_EQ(frameLog.digest, digest);
    }

    SDL_Surface* fond = patterned(800, 600, 1);
    SDL_Surface* playeur = patterned(640, 512, 2);
    SDL_Surface* item = patterned(384, 64, 3);
    SDL_Surface* objet = patterned(320, 128, 4);
    SDL_Surface* typo = patterned(kGlyphCount * kLargeCell, 32, 6);
    SDL_Surface* small = nullptr;
    std::filesystem::path dir, oldDir;
    ControlLayout controls = ControlLayout::kAuto;  // as the options screen left them
};

TEST_F(FrameRecord, TwoPlayersTokenDeathsThrowsPauseAndQuiz) {
    std::vector<Scripted> script = {
        // Player 0 walks onto the token; player 1 climbs to the top row,
        // turns left and throws until player 0 dies and hands the token on.
        {300, hatEvent(0, 0, SDL_HAT_RIGHT)},
        {900, hatEvent(0, 0, SDL_HAT_CENTERED)},
        {400, keyEvent(SDL_KEYDOWN, SDLK_UP)},
        {2400, keyEvent(SDL_KEYUP, SDLK_UP)},
        {2500, keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
        {2550, keyEvent(SDL_KEYUP, SDLK_LEFT)},
        {2600, keyEvent(SDL_KEYDOWN, SDLK_w)},
        {12600, keyEvent(SDL_KEYUP, SDLK_w)},
        // Player 0 strikes player 1 at close quarters.
        {13000, buttonEvent(SDL_MOUSEBUTTONDOWN, 1)},
        {14000, buttonEvent(SDL_MOUSEBUTTONUP, 1)},
    };
    Lcg rng{14};
    addRandomInput(&script, &rng, 14000, 30000, true);
    script.push_back({30000, keyEvent(SDL_KEYDOWN, SDLK_p)});
    script.push_back({33000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)});
    addRandomInput(&script, &rng, 33100, 82000, true);
    script.push_back({82000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
    // The hat, the mouse and the keyboard's q and w: the gamepad layout.
    controls = ControlLayout::kGamepad;
    std::stable_sort(script.begin(), script.end(),
                     [](const Scripted& a, const Scripted& b) { return a.at < b.at; });
    playScript(script);
    play("lv/arena", 2);
    // Taken again when the pause and the quiz became phases of the match.
    // The HUD clock now turns on the tick that completes each second, one
    // frame sooner than before; the controls held through the pause stay
    // held, where the pause used to read the devices again and find nothing
    // held; the panels show the HUD clock at the minute they stopped for.
    expectFrames(
        3921, 0x372e2a855b414942ULL,
        {0x59ee95c7e6a96af2ULL, 0x2ec0263b3a284d51ULL, 0xf9e69bff79a70ca3ULL, 0x3cf58010e704fedeULL,
         0xe8374a1b8bb3a4f2ULL, 0xdfbff0da2d9593a8ULL, 0x8cf88ab2169b21d8ULL});
}

TEST_F(FrameRecord, OnePlayerAgainstTheComputer) {
    std::vector<Scripted> script;
    Lcg rng{41};
    addRandomInput(&script, &rng, 200, 40000, false);
    script.push_back({40000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
    playScript(script);
    play("lv/arena", 1);
    // The clock turns a frame sooner (above), and Escape ends the match
    // before the pass's tick, one frame earlier.
    expectFrames(2394, 0x1936b3371ed3d319ULL,
                 {0xcbb38ad7b2439e1bULL, 0x6f432168c62cb008ULL, 0x41409fcc3f1f3333ULL,
                  0x8931ab0edd181ffcULL});
}

}  // namespace
