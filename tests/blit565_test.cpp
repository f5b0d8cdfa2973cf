// The browser's blit and fill against SDL's own on the desktop: for a table
// of rectangles half off either surface, off a clip rectangle, empty or
// negative, keyed or not, both must leave the same pixels and report the same
// rectangle.

#include "platform/blit565.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

namespace {

constexpr Uint16 kKey = rgb565(255, 0, 255);

// Builds a 16-bit 5-6-5 surface whose pixels depend on position and seed, so a copy shifted by a
// row or column shows up. Rows are stepped by pitch because SDL may pad them. The caller frees the
// surface.
SDL_Surface* patterned(int w, int h, int seed) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // One pixel in five is the key colour.
            row[x] =
                (x + 2 * y + seed) % 5 == 0 ? kKey : static_cast<Uint16>(x * 977 + y * 131 + seed);
        }
    }
    return s;
}

// Compares only the w * 2 bytes of visible pixels in each row, leaving out any padding up to the
// pitch. The size is taken from a, so b must be at least as large.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 2) != 0) {
            return false;
        }
    }
    return true;
}

struct Case {
    const char* what;
    // When set, a null source rectangle is passed and src is ignored.
    bool wholeSource;
    SDL_Rect src;
    // Only the position matters on input; the width and height are filled in by the blit with what
    // was really drawn.
    SDL_Rect at;
    SDL_Rect clip;
};

// The source is 40 x 30 and the target 64 x 48. Off the left and top, 30 x 20 at (-7, -5) leaves
// 23 x 15 at (0, 0). A source rectangle starting at (-6, -4) loses that margin and its target
// moves by as much: 20 x 12 at (8, 8) becomes 14 x 8 at (14, 12).
const Case kCases[] = {
    {"inside", false, {4, 3, 20, 10}, {10, 12, 0, 0}, {0, 0, 64, 48}},
    {"whole source", true, {}, {5, 6, 0, 0}, {0, 0, 64, 48}},
    {"off the left and top", false, {0, 0, 30, 20}, {-7, -5, 0, 0}, {0, 0, 64, 48}},
    {"off the right and bottom", false, {2, 2, 30, 25}, {50, 40, 0, 0}, {0, 0, 64, 48}},
    {"source rectangle past the source", false, {30, 20, 40, 40}, {1, 1, 0, 0}, {0, 0, 64, 48}},
    {"source rectangle before the source", false, {-6, -4, 20, 12}, {8, 8, 0, 0}, {0, 0, 64, 48}},
    {"inside a clip rectangle", false, {0, 0, 40, 30}, {3, 2, 0, 0}, {10, 8, 20, 15}},
    {"wholly off the clip rectangle", false, {0, 0, 10, 10}, {40, 30, 0, 0}, {0, 0, 20, 20}},
    {"wholly off the surface", false, {0, 0, 10, 10}, {70, 60, 0, 0}, {0, 0, 64, 48}},
    {"empty", false, {5, 5, 0, 9}, {3, 3, 0, 0}, {0, 0, 64, 48}},
};

TEST(Blit565, LeavesWhatSdlsBlitLeaves) {
    ensureSdl();
    for (const Case& c : kCases) {
        for (bool keyed : {false, true}) {
            // Seeds 3 and 7 put the key-coloured pixels of source and target in different places,
            // so a key pixel copied by mistake changes the target.
            SDL_Surface* from = patterned(40, 30, 3);
            SDL_Surface* bySdl = patterned(64, 48, 7);
            SDL_Surface* ours = patterned(64, 48, 7);
            SDL_SetClipRect(bySdl, &c.clip);
            SDL_SetClipRect(ours, &c.clip);
            // SDL keeps the key on the source surface, while blit565 takes it as a pointer, where
            // null means that every pixel is copied.
            if (keyed) {
                SDL_SetColorKey(from, SDL_SRCCOLORKEY, kKey);
            }
            SDL_Rect src = c.src;
            SDL_Rect sdlAt = c.at;
            SDL_Rect ourAt = c.at;
            SDL_UpperBlit(from, c.wholeSource ? nullptr : &src, bySdl, &sdlAt);
            // The source rectangle is restored so that both blits start from the same input,
            // whatever the first one did to it.
            src = c.src;
            blit565(from, c.wholeSource ? nullptr : &src, ours, &ourAt, keyed ? &kKey : nullptr);
            EXPECT_TRUE(samePixels(bySdl, ours)) << c.what << (keyed ? ", keyed" : "");
            const bool drew = sdlAt.w != 0 && sdlAt.h != 0;
            // Sizes are compared even when nothing was drawn, so a blit clipped away entirely must
            // report the same empty size as SDL.
            EXPECT_EQ(ourAt.w, sdlAt.w) << c.what;
            EXPECT_EQ(ourAt.h, sdlAt.h) << c.what;
            if (drew) {  // SDL leaves the corner of an empty blit as it pleases
                EXPECT_EQ(ourAt.x, sdlAt.x) << c.what;
                EXPECT_EQ(ourAt.y, sdlAt.y) << c.what;
            }
            SDL_FreeSurface(from);
            SDL_FreeSurface(bySdl);
            SDL_FreeSurface(ours);
        }
    }
}

TEST(Blit565, FillsWhatSdlsFillFills) {
    ensureSdl();
    struct FillCase {
        const char* what;
        bool whole;
        SDL_Rect box;
        SDL_Rect clip;
    };
    // A null box fills the clip rectangle, not the whole surface, which the third case tells
    // apart. The others are cut to the overlap: (-5, -3) sized 12 x 9 leaves 7 x 6 at (0, 0), and
    // 30 x 30 across the clip leaves 10 x 20 at (10, 10).
    const FillCase cases[] = {
        {"inside", false, {4, 5, 10, 7}, {0, 0, 64, 48}},
        {"the whole surface", true, {}, {0, 0, 64, 48}},
        {"the whole clip rectangle", true, {}, {8, 6, 20, 10}},
        {"off the left and top", false, {-5, -3, 12, 9}, {0, 0, 64, 48}},
        {"off the right and bottom", false, {58, 44, 20, 20}, {0, 0, 64, 48}},
        {"across the clip rectangle", false, {0, 0, 30, 30}, {10, 10, 10, 40}},
        {"off the clip rectangle", false, {0, 0, 5, 5}, {10, 10, 10, 10}},
    };
    for (const FillCase& c : cases) {
        SDL_Surface* bySdl = patterned(64, 48, 1);
        SDL_Surface* ours = patterned(64, 48, 1);
        SDL_SetClipRect(bySdl, &c.clip);
        SDL_SetClipRect(ours, &c.clip);
        // Each fill gets its own copy of the box because the clipped rectangle is written back
        // into it.
        SDL_Rect sdlBox = c.box;
        SDL_Rect ourBox = c.box;
        const Uint16 colour = rgb565(200, 100, 50);
        SDL_FillRect(bySdl, c.whole ? nullptr : &sdlBox, colour);
        fill565(ours, c.whole ? nullptr : &ourBox, colour);
        EXPECT_TRUE(samePixels(bySdl, ours)) << c.what;
        // With a null box no rectangle is reported, and when SDL's result is empty only the pixels
        // are compared.
        if (!c.whole && sdlBox.w != 0 && sdlBox.h != 0) {
            EXPECT_EQ(ourBox.x, sdlBox.x) << c.what;
            EXPECT_EQ(ourBox.y, sdlBox.y) << c.what;
            EXPECT_EQ(ourBox.w, sdlBox.w) << c.what;
            EXPECT_EQ(ourBox.h, sdlBox.h) << c.what;
        }
        SDL_FreeSurface(bySdl);
        SDL_FreeSurface(ours);
    }
}

}  // namespace
