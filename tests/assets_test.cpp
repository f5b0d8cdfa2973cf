// Checks the generated game directory: every sheet is there at its size, the
// parts the game keys out are pure magenta, both fonts have every glyph, the
// levels and questions follow their record formats, the music is a loadable
// WAV that loops cleanly and the effects are short and click-free.

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "draw/text.h"
#include "questions/question_text.h"
#include "support.h"

namespace {

std::string gamePath(const std::string& rel) {
    return std::string(GAME_DIR) + "/" + rel;
}

std::string readAll(const std::string& rel) {
    std::ifstream in(gamePath(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SDL_Surface* loadSheet(const std::string& rel) {
    return SDL_LoadBMP(gamePath(rel).c_str());
}

// The exact 8-bit colour of a sheet pixel, packed 0xRRGGBB.
Uint32 colourAt(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    const auto* p =
        static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    for (int b = 0; b < s->format->BytesPerPixel; ++b) {
        v |= static_cast<Uint32>(p[b]) << (8 * b);
    }
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | b;
}

constexpr Uint32 kMagenta = 0xFF00FF;

// "img/typo.bmp" becomes "typo": a readable name for a parameterised test.
std::string testName(const std::string& path) {
    std::string name = path.substr(path.find('/') + 1);
    return name.substr(0, name.find('.'));
}

struct SheetSize {
    const char* file;
    int w, h;
    int bitsPerPixel;  // the sheets come in the screen's 16 bits, the window icon in 24
};

void PrintTo(const SheetSize& s, std::ostream* os) {
    *os << s.file;
}

class Sheet : public ::testing::TestWithParam<SheetSize> {};

TEST_P(Sheet, ExistsAtItsSizeWithNoNearMagenta) {
    ensureSdl();
    const SheetSize& c = GetParam();
    SurfaceGuard s(loadSheet(c.file));
    ASSERT_NE(s.s, nullptr) << c.file << ": " << SDL_GetError();
    EXPECT_EQ(s->w, c.w);
    EXPECT_EQ(s->h, c.h);
    EXPECT_EQ(s->format->BitsPerPixel, c.bitsPerPixel);
    if (c.bitsPerPixel == 16) {
        EXPECT_EQ(s->format->Rmask, 0xF800u);
        EXPECT_EQ(s->format->Gmask, 0x07E0u);
        EXPECT_EQ(s->format->Bmask, 0x001Fu);
    }
    // On the 16-bit screen a colour this close to magenta would turn
    // transparent: only the key itself may be there.
    int near = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint32 v = colourAt(s, x, y);
            if (v != kMagenta && (v >> 16) >= 248 && ((v >> 8) & 0xFF) < 4 && (v & 0xFF) >= 248) {
                ++near;
            }
        }
    }
    EXPECT_EQ(near, 0) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    GameDir, Sheet,
    ::testing::Values(
        SheetSize{"img/spritec.bmp", 640, 512, 16}, SheetSize{"img/item.bmp", 384, 64, 16},
        SheetSize{"img/fontc.bmp", 800, 600, 16}, SheetSize{"img/objet.bmp", 320, 128, 16},
        SheetSize{"img/hud.bmp", 384, 384, 16},
        SheetSize{"img/typo.bmp", kGlyphCount* kLargeCell, 32, 16},
        SheetSize{"img/typo2.bmp", kGlyphCount* kSmallCell, 32, 16},
        SheetSize{"img/info.bmp", 656, 286, 16}, SheetSize{"img/btn.bmp", 300, 768, 16},
        SheetSize{"img/fontcmenu.bmp", 800, 600, 16}, SheetSize{"img/ico.bmp", 32, 32, 24}),
    [](const ::testing::TestParamInfo<SheetSize>& p) { return testName(p.param.file); });

// A rectangle repeated over a grid of cells: (x + i * stepX, y + j * stepY).
struct KeyedArea {
    const char* file;
    const char* what;
    int x, y, w, h;
    int countX, stepX;
    int countY, stepY;
};

void PrintTo(const KeyedArea& a, std::ostream* os) {
    *os << a.file << " " << a.what;
}

class Keyed : public ::testing::TestWithParam<KeyedArea> {};

TEST_P(Keyed, IsAllMagenta) {
    ensureSdl();
    const KeyedArea& a = GetParam();
    SurfaceGuard s(loadSheet(a.file));
    ASSERT_NE(s.s, nullptr) << a.file;
    for (int j = 0; j < a.countY; ++j) {
        for (int i = 0; i < a.countX; ++i) {
            int painted = 0;
            for (int y = 0; y < a.h; ++y) {
                for (int x = 0; x < a.w; ++x) {
                    painted +=
                        colourAt(s, a.x + i * a.stepX + x, a.y + j * a.stepY + y) != kMagenta;
                }
            }
            EXPECT_EQ(painted, 0) << a.file << " " << a.what << " in cell " << i << "," << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    GameDir, Keyed,
    ::testing::Values(
        // The pen moves 15 (large) and 9 (small) pixels: beyond that the next glyph draws.
        KeyedArea{"img/typo.bmp", "right of the advance", 14, 0, 11, 32, kGlyphCount, 25, 1, 0},
        KeyedArea{"img/typo2.bmp", "right of the advance", 8, 0, 5, 32, kGlyphCount, 13, 1, 0},
        KeyedArea{"img/spritec.bmp", "top-left corner", 0, 0, 6, 6, 10, 64, 4, 128},
        KeyedArea{"img/spritec.bmp", "top-right corner", 58, 0, 6, 6, 10, 64, 4, 128},
        KeyedArea{"img/spritec.bmp", "bottom-left corner", 0, 122, 6, 6, 10, 64, 4, 128},
        KeyedArea{"img/spritec.bmp", "bottom-right corner", 58, 122, 6, 6, 10, 64, 4, 128},
        KeyedArea{"img/item.bmp", "corners of the flying items", 0, 0, 4, 4, 3, 64, 1, 0},
        KeyedArea{"img/item.bmp", "corners of the flying items", 60, 60, 4, 4, 3, 64, 1, 0},
        KeyedArea{"img/hud.bmp", "badge and mark corners", 0, 0, 3, 3, 2, 64, 3, 64},
        KeyedArea{"img/hud.bmp", "unused middle", 128, 0, 128, 192, 1, 0, 1, 0},
        KeyedArea{"img/hud.bmp", "unused right", 320, 128, 64, 256, 1, 0, 1, 0},
        KeyedArea{"img/btn.bmp", "rounded corners", 0, 0, 2, 2, 1, 0, 12, 64},
        KeyedArea{"img/btn.bmp", "rounded corners", 298, 62, 2, 2, 1, 0, 12, 64},
        KeyedArea{"img/ico.bmp", "icon corners", 0, 0, 3, 3, 1, 0, 1, 0}),
    [](const ::testing::TestParamInfo<KeyedArea>& p) {
        return testName(p.param.file) + "_" + std::to_string(p.index);
    });

TEST(Fonts, EveryGlyphHasInk) {
    ensureSdl();
    for (const auto& [file, cell] :
         {std::pair{"img/typo.bmp", 25}, std::pair{"img/typo2.bmp", 13}}) {
        SurfaceGuard s(loadSheet(file));
        ASSERT_NE(s.s, nullptr) << file;
        for (int n = 0; n < kGlyphCount; ++n) {
            int ink = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < cell; ++x) {
                    ink += colourAt(s, n * cell + x, y) != kMagenta;
                }
            }
            // A letter or a digit has a body; the smallest mark, the small
            // font's dash, is 20 pixels with its edge.
            const bool body = std::isalnum(static_cast<unsigned char>(kGlyphs[n])) != 0;
            EXPECT_GT(ink, body ? 20 : 12) << file << " glyph " << n << " '" << kGlyphs[n] << "'";
        }
    }
}

// The punctuation cells hold the marks the game looks them up as (a sheet
// painted in another order would show an address as nonsense): from the top
// of the cell down, the apostrophe, the dash, the full stop, the cursor's
// underscore; the colon is two marks, the lower level with the full stop.
TEST(Fonts, PunctuationCellsHoldTheirMarks) {
    ensureSdl();
    for (const auto& [file, cell] :
         {std::pair{"img/typo.bmp", kLargeCell}, std::pair{"img/typo2.bmp", kSmallCell}}) {
        SurfaceGuard s(loadSheet(file));
        ASSERT_NE(s.s, nullptr) << file;
        // Which rows of a character's cell hold ink, top to bottom.
        auto inkRows = [&, cell = cell](char c) {
            const auto n = static_cast<int>(std::string_view(kGlyphs).find(c));
            std::vector<bool> rows(32, false);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < cell; ++x) {
                    rows[y] = rows[y] || colourAt(s, n * cell + x, y) != kMagenta;
                }
            }
            return rows;
        };
        auto top = [&](char c) {
            const std::vector<bool> rows = inkRows(c);
            return static_cast<int>(std::find(rows.begin(), rows.end(), true) - rows.begin());
        };
        auto bottom = [&](char c) {
            const std::vector<bool> rows = inkRows(c);
            return static_cast<int>(std::find(rows.rbegin(), rows.rend(), true) - rows.rbegin());
        };
        EXPECT_LT(top('\''), top('-')) << file;
        EXPECT_LT(top('-'), top('.')) << file;
        EXPECT_LT(top('.'), top('_')) << file;
        EXPECT_LT(top(':'), top('-')) << file;
        EXPECT_EQ(bottom(':'), bottom('.')) << file;
        const std::vector<bool> colon = inkRows(':');
        const auto gap = std::find(colon.begin() + top(':'), colon.end(), false);
        EXPECT_NE(std::find(gap, colon.end(), true), colon.end())
            << file << ": the colon's second mark";
    }
}

// Cells no obstacle may take: the fighters' corners and their neighbours, and
// the computer opponent's road down column 0 and along row 3 to the middle.
const std::set<int> kKeptFree = {0, 1, 11, 65, 75, 76, 22, 33, 34, 35, 36, 37};

class Level : public ::testing::TestWithParam<const char*> {};

TEST_P(Level, HoldsFiveByteRecordsWithOneTokenAndFreeCorners) {
    const std::string bytes = readAll(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    ASSERT_EQ(bytes.size() % 5, 0u) << "a trailing fragment would be read as a record";
    int tokens = 0;
    int obstacles = 0;
    std::set<int> taken;
    for (std::size_t i = 0; i < bytes.size(); i += 5) {
        const std::string rec = bytes.substr(i, 5);
        for (const int d : {0, 1, 3, 4}) {
            ASSERT_TRUE(rec[d] >= '0' && rec[d] <= '9') << "record " << i / 5 << ": " << rec;
        }
        ASSERT_EQ(rec[2], ' ') << "record " << i / 5;
        const int type = std::stoi(rec.substr(0, 2));
        const int cell = std::stoi(rec.substr(3, 2));
        EXPECT_LE(cell, 76) << "record " << i / 5;
        if (type == 99) {
            ++tokens;
            EXPECT_TRUE(cell >= 27 && cell <= 49)
                << "the token belongs in the middle, not " << cell;
            continue;
        }
        ++obstacles;
        EXPECT_LE(type, 9) << "only ten obstacle cells exist";
        EXPECT_EQ(kKeptFree.count(cell), 0u) << "obstacle on kept-free cell " << cell;
        EXPECT_TRUE(taken.insert(cell).second) << "two obstacles on cell " << cell;
    }
    EXPECT_EQ(tokens, 1);
    EXPECT_LE(obstacles, 66);
    EXPECT_GE(obstacles, 8) << "an arena needs some cover";
}

INSTANTIATE_TEST_SUITE_P(GameDir, Level, ::testing::Values("lv/lv1", "lv/lv2"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return testName(p.param);
                         });

// The bank the build compiled from data/questions.txt: whole records the quiz
// can show, each question once, laid out as the question tool writes them.
TEST(Questions, TheCompiledBankIsPlayable) {
    const std::string bytes = readAll("lv/question");
    ASSERT_EQ(bytes.size() % 48, 0u);
    const long count = recordCount(static_cast<long>(bytes.size()));
    EXPECT_GE(count, 120);
    std::set<std::string> questions;
    for (long k = 0; k < count; ++k) {
        const char* rec = bytes.data() + 48 * k;
        EXPECT_EQ(recordProblem(rec), nullptr) << "record " << k;
        EXPECT_TRUE(questions.insert(std::string(rec, 33)).second) << "record " << k;
        EXPECT_EQ(rec[40], ' ') << "record " << k;
        EXPECT_EQ(rec[47], '\n') << "record " << k;
    }
}

// The samples of a generated sound file, after checking that it is the
// game's format (16-bit mono PCM at 22050 Hz in a plain 44-byte header) and
// that SDL's loader takes it.
std::vector<Sint16> soundSamples(const std::string& rel) {
    const std::string bytes = readAll(rel);
    EXPECT_GT(bytes.size(), 44u) << rel;
    if (bytes.size() <= 44) {
        return {};
    }
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << rel;
    EXPECT_EQ(u32(4), bytes.size() - 8) << rel;
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << rel;
    EXPECT_EQ(u16(20), 1u) << rel << ": PCM";
    EXPECT_EQ(u16(22), 1u) << rel << ": mono";
    EXPECT_EQ(u32(24), 22050u) << rel;
    EXPECT_EQ(u16(34), 16u) << rel;
    EXPECT_EQ(bytes.substr(36, 4), "data") << rel;
    EXPECT_EQ(u32(40), bytes.size() - 44) << rel;

    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    EXPECT_NE(SDL_LoadWAV(gamePath(rel).c_str(), &spec, &buffer, &length), nullptr)
        << rel << ": " << SDL_GetError();
    EXPECT_EQ(length, bytes.size() - 44) << rel;
    SDL_FreeWAV(buffer);

    std::vector<Sint16> samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<Sint16>(u16(44 + 2 * i));
    }
    return samples;
}

// The largest step between neighbouring samples from..to.
int largestStep(const std::vector<Sint16>& s, std::size_t from, std::size_t to) {
    int largest = 0;
    for (std::size_t i = from; i + 1 < to; ++i) {
        largest = std::max(largest, std::abs(s[i + 1] - s[i]));
    }
    return largest;
}

// The music is a two-minute loop: no silence at either end, and the seam from
// its last sample to its first is no larger a step than the music takes
// anywhere near it, so it comes round without a gap or a click.
TEST(Music, IsATwoMinuteSeamlessLoop) {
    ensureSdl();
    const std::vector<Sint16> music = soundSamples("sound/test.wav");
    ASSERT_FALSE(music.empty());
    const double seconds = static_cast<double>(music.size()) / 22050;
    EXPECT_GE(seconds, 90.0);
    EXPECT_LE(seconds, 150.0);
    const std::size_t n = music.size();
    const int seam = std::abs(music.front() - music.back());
    const std::size_t near = 2205;  // a tenth of a second
    const int around = std::max(largestStep(music, 0, near), largestStep(music, n - near, n));
    EXPECT_LE(seam, around) << "the seam jumps by " << seam;
    int loudEnd = 0, loudStart = 0;
    for (std::size_t i = 0; i < near; ++i) {
        loudStart = std::max(loudStart, std::abs(static_cast<int>(music[i])));
        loudEnd = std::max(loudEnd, std::abs(static_cast<int>(music[n - 1 - i])));
    }
    EXPECT_GT(loudStart, 3000) << "the loop opens on silence";
    EXPECT_GT(loudEnd, 3000) << "the loop closes on silence";
}

// Every effect is short, starts at once, is loud enough to be heard over the
// music without reaching full scale, and ends at silence (no click).
TEST(Effects, ShortAudibleAndClickFree) {
    ensureSdl();
    const char* const names[] = {"strike", "hit",  "throw", "impact", "token",   "death",
                                 "quiz",   "tick", "right", "wrong",  "fanfare", "click"};
    for (const char* name : names) {
        const std::string rel = std::string("sound/") + name + ".wav";
        const std::vector<Sint16> s = soundSamples(rel);
        ASSERT_FALSE(s.empty()) << rel;
        const double ms = 1000.0 * static_cast<double>(s.size()) / 22050;
        EXPECT_GE(ms, 30) << rel;
        EXPECT_LE(ms, 1500) << rel;
        int peak = 0;
        std::size_t firstLoud = s.size();
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            if (firstLoud == s.size() && std::abs(static_cast<int>(s[i])) > 3000) {
                firstLoud = i;
            }
        }
        EXPECT_GE(peak, 32768 * 35 / 100) << rel;
        EXPECT_LE(peak, 32768 * 85 / 100) << rel;
        EXPECT_LE(firstLoud, 22050u * 10 / 1000) << rel << ": heard within 10 ms of its start";
        EXPECT_LE(std::abs(static_cast<int>(s.front())), 100) << rel;
        EXPECT_LE(std::abs(static_cast<int>(s.back())), 100) << rel;
    }
}

}  // namespace
