/*
 * Holds the pixel operations that the painters build on, and the two ways of writing a picture to
 * disk. A Canvas is a row-major array of 0xRRGGBB colours in which kKey stands for an empty pixel.
 * Reads outside the canvas also give kKey and writes outside are dropped, so shapes may overshoot
 * the edges. A sprite is typically painted on its own canvas, outlined while its surroundings are
 * still empty, and then blitted, which leaves the target visible through the kKey pixels.
 */
#include "canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

// The product is taken in std::size_t, so it cannot overflow int. Both sizes must be zero or more,
// since a negative one would convert to a huge count.
Canvas makeCanvas(int w, int h, Colour fill) {
    Canvas cv;
    cv.w = w;
    cv.h = h;
    cv.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    return cv;
}

namespace {

// Clamps before rounding, so out-of-range results of the colour arithmetic end at 0 or 255. Halves
// round up: 25.5 becomes 26.
int clampByte(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Does no bounds check; callers clip or test the position first.
std::size_t index(const Canvas& cv, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cv.w) +
           static_cast<std::size_t>(x);
}

}  // namespace

// Clamping each channel keeps an excess from spilling into its neighbour: a green of 300 becomes
// 255 instead of setting a bit of red.
Colour rgb(int r, int g, int b) {
    return static_cast<Colour>((std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) |
                               std::clamp(b, 0, 255));
}
int red(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int green(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue(Colour c) {
    return static_cast<int>(c & 0xFF);
}

// Blends each channel linearly: t = 0 gives a and t = 1 gives b. Values of t outside that range
// extrapolate and are then clamped.
Colour mix(Colour a, Colour b, double t) {
    return rgb(clampByte(red(a) + (red(b) - red(a)) * t),
               clampByte(green(a) + (green(b) - green(a)) * t),
               clampByte(blue(a) + (blue(b) - blue(a)) * t));
}

// Factors above 1 brighten. A channel that hits 255 stops there while the others go on rising, so
// strong factors shift the hue.
Colour scale(Colour c, double f) {
    return rgb(clampByte(red(c) * f), clampByte(green(c) * f), clampByte(blue(c) * f));
}

// Orders the tones from dark to light with the base in the middle, an order the shading code
// indexes by number. Shadows lean to violet and lights to cream rather than to plain black and
// white. For 0xA8703A the red channel runs 67, 115, 168, 194, 222.
Ramp rampOf(Colour base) {
    const Colour shadow = 0x1C1430;
    const Colour light = 0xFFF4D8;
    return Ramp{{mix(base, shadow, 0.72), mix(base, shadow, 0.38), base, mix(base, light, 0.3),
                 mix(base, light, 0.62)}};
}

bool inside(const Canvas& cv, int x, int y) {
    return x >= 0 && y >= 0 && x < cv.w && y < cv.h;
}

// Giving kKey outside the canvas lets neighbour tests treat the border as empty space.
Colour at(const Canvas& cv, int x, int y) {
    return inside(cv, x, y) ? cv.px[index(cv, x, y)] : kKey;
}

void put(Canvas& cv, int x, int y, Colour c) {
    if (inside(cv, x, y)) {
        cv.px[index(cv, x, y)] = c;
    }
}

// Empty pixels are left alone: blending into kKey would give a colour that no longer equals it,
// and the pixel would become visible.
void tint(Canvas& cv, int x, int y, Colour c, double t) {
    if (inside(cv, x, y) && at(cv, x, y) != kKey) {
        put(cv, x, y, mix(at(cv, x, y), c, t));
    }
}

// Clips the loop bounds once, which is why it can write to px directly. A zero or negative width
// or height paints nothing.
void fillRect(Canvas& cv, int x, int y, int w, int h, Colour c) {
    for (int j = std::max(y, 0); j < std::min(y + h, cv.h); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + w, cv.w); ++i) {
            cv.px[index(cv, i, j)] = c;
        }
    }
}

void frameRect(Canvas& cv, int x, int y, int w, int h, Colour c) {
    fillRect(cv, x, y, w, 1, c);
    fillRect(cv, x, y + h - 1, w, 1, c);
    fillRect(cv, x, y, 1, h, c);
    fillRect(cv, x + w - 1, y, 1, h, c);
}

// Tests pixel centres, hence the 0.5, so a whole-number centre lies between two pixels: cx = 32
// with rx = 2 covers columns 30 to 33. With a zero radius the division gives infinity or NaN, the
// comparison fails and nothing is painted.
void fillEllipse(Canvas& cv, double cx, double cy, double rx, double ry, Colour c) {
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int x1 = static_cast<int>(std::ceil(cx + rx));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double nx = (x + 0.5 - cx) / rx;
            const double ny = (y + 0.5 - cy) / ry;
            if (nx * nx + ny * ny <= 1.0) {
                put(cv, x, y, c);
            }
        }
    }
}

// Bresenham's algorithm, with both end points painted; equal end points give one pixel. From (41,
// 45) to (46, 43), dx = 5 and dy = -2, and the pixels are (41, 45), (42, 45), (43, 44), (44, 44),
// (45, 43), (46, 43).
void line(Canvas& cv, int x0, int y0, int x1, int y1, Colour c) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put(cv, x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Both tests need the error from before this step, so it is saved before err changes. When
        // both pass, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Stamps discs at most half a pixel apart, so the stroke has no gaps and its round ends reach r
// beyond the end points. The minimum of one step avoids dividing by zero when the points coincide.
void thickLine(Canvas& cv, double x0, double y0, double x1, double y1, double r, Colour c) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(std::ceil(len * 2)));
    for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        fillEllipse(cv, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r, c);
    }
}

// Treats the ellipse as the front of a ball: nx, ny and nz form the surface normal, and its dot
// product with a near-unit light vector picks the tone. Since y grows downwards, the negative lx
// and ly put the light at the upper left. The centre gives 0.62 and band 3, the right edge about
// -0.48 and band 1. Band 0 is not used, which leaves it free for rims.
void shadedEllipse(Canvas& cv, double cx, double cy, double rx, double ry, const Ramp& ramp) {
    const double lx = -0.48;
    const double ly = -0.62;
    const double lz = 0.62;
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int x1 = static_cast<int>(std::ceil(cx + rx));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double nx = (x + 0.5 - cx) / rx;
            const double ny = (y + 0.5 - cy) / ry;
            const double d2 = nx * nx + ny * ny;
            if (d2 > 1.0) {
                continue;
            }
            const double nz = std::sqrt(1.0 - d2);
            const double d = nx * lx + ny * ly + nz * lz;
            const int band = d < 0.12 ? 1 : d < 0.5 ? 2 : d < 0.86 ? 3 : 4;
            put(cv, x, y, ramp.c[band]);
        }
    }
}

// Clamping finds the nearest point of the box shrunk by rad, so the distance only matters near the
// corners. The extra 0.35 fills them out: with rad 4 an offset of (1, 4) gives 17, within 18.9 but
// beyond a plain 16. 2 * rad must stay below bw and bh, or std::clamp gets its bounds reversed.
bool inRoundBox(int x, int y, int bx, int by, int bw, int bh, int rad) {
    if (x < bx || y < by || x >= bx + bw || y >= by + bh) {
        return false;
    }
    const int cx = std::clamp(x, bx + rad, bx + bw - 1 - rad);
    const int cy = std::clamp(y, by + rad, by + bh - 1 - rad);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= (rad + 0.35) * (rad + 0.35);
}

void shadedBox(Canvas& cv, int x, int y, int w, int h, int rad, const Ramp& ramp) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            if (!inRoundBox(i, j, x, y, w, h, rad)) {
                continue;
            }
            // A pixel is on an edge when its neighbour falls outside the shape, so the bevel
            // follows the rounded corners too. The bottom test looks two rows down, making that
            // shade two pixels thick.
            const bool top = !inRoundBox(i, j - 1, x, y, w, h, rad);
            const bool left = !inRoundBox(i - 1, j, x, y, w, h, rad);
            const bool bottom =
                !inRoundBox(i, j + 1, x, y, w, h, rad) || !inRoundBox(i, j + 2, x, y, w, h, rad);
            const bool right = !inRoundBox(i + 1, j, x, y, w, h, rad);
            Colour c = ramp.c[2];
            // Shade wins over light, so the top right and bottom left corners come out dark; the
            // brightest tone is left to the top left corner.
            if (bottom || right) {
                c = ramp.c[1];
            } else if (top && left) {
                c = ramp.c[4];
            } else if (top || left) {
                c = ramp.c[3];
            }
            put(cv, i, j, c);
        }
    }
}

// Grows the shape by one pixel into the empty area, up, down, left and right but not diagonally. A
// shape that touches the canvas edge gets no outline on that side.
void outline(Canvas& cv, Colour c) {
    // Results go into a copy because the tests must see the old pixels; written in place, new ink
    // would count as shape and spread across the canvas.
    std::vector<Colour> out = cv.px;
    for (int y = 0; y < cv.h; ++y) {
        for (int x = 0; x < cv.w; ++x) {
            if (at(cv, x, y) != kKey) {
                continue;
            }
            const bool touches =
                (x > 0 && at(cv, x - 1, y) != kKey) || (x + 1 < cv.w && at(cv, x + 1, y) != kKey) ||
                (y > 0 && at(cv, x, y - 1) != kKey) || (y + 1 < cv.h && at(cv, x, y + 1) != kKey);
            if (touches) {
                out[index(cv, x, y)] = c;
            }
        }
    }
    cv.px = std::move(out);
}

// Darkens the shape's own pixels where the right or lower neighbour is empty, so unlike outline it
// keeps the size. The canvas border counts as empty here.
void rimShade(Canvas& cv, double f) {
    std::vector<Colour> out = cv.px;
    for (int y = 0; y < cv.h; ++y) {
        for (int x = 0; x < cv.w; ++x) {
            const Colour c = at(cv, x, y);
            if (c != kKey && (at(cv, x + 1, y) == kKey || at(cv, x, y + 1) == kKey)) {
                out[index(cv, x, y)] = scale(c, f);
            }
        }
    }
    cv.px = std::move(out);
}

void blit(Canvas& dst, const Canvas& src, int dx, int dy) {
    blitPart(dst, src, 0, 0, src.w, src.h, dx, dy);
}

// Copies without the kKey pixels. Parts of the source rectangle outside src read as kKey and are
// skipped, and put clips at the target's edges.
void blitPart(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Colour c = at(src, sx + x, sy + y);
            if (c != kKey) {
                put(dst, dx + x, dy + y, c);
            }
        }
    }
}

// Copies kKey pixels as well, so the empty area is mirrored with the shape: column 0 goes to
// column w - 1.
Canvas mirrored(const Canvas& src) {
    Canvas out = makeCanvas(src.w, src.h);
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            put(out, src.w - 1 - x, y, at(src, x, y));
        }
    }
    return out;
}

namespace {

// A painted colour so close to magenta that a 16-bit screen would key it out
// gets a touch of green.
Colour offMagenta(Colour c) {
    // These limits are what 5-6-5 packing merges: 248 to 255 all become 31, and a green of 0 to 3
    // becomes 0. A green of 8 packs to 2 and stays distinct. The key itself passes unchanged.
    if (c != kKey && red(c) >= 248 && green(c) < 4 && blue(c) >= 248) {
        return rgb(red(c), 8, blue(c));
    }
    return c;
}

// Shifting out the low byte first gives the little-endian order of BMP on any host: 0xF800 in 4
// bytes is 00 F8 00 00.
void putLe(std::string* out, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) {
        out->push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    }
}

}  // namespace

// Builds the whole file in memory, field by field, so the putLe calls must keep the order and
// widths of the BMP headers. The result is false if the file cannot be opened.
bool saveSheet565(const Canvas& cv, const std::string& path) {
    constexpr std::uint32_t kHeaderBytes = 14 + 40 + 12;  // file, info, three masks
    // BMP rows are padded to a multiple of 4 bytes: a width of 321 needs 642 bytes and takes 644,
    // while 320 fits exactly in 640.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(cv.w) * 2 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(cv.h);
    std::string bmp;
    bmp.reserve(kHeaderBytes + pixelBytes);
    bmp += "BM";
    putLe(&bmp, kHeaderBytes + pixelBytes, 4);
    putLe(&bmp, 0, 4);
    putLe(&bmp, kHeaderBytes, 4);
    putLe(&bmp, 40, 4);  // BITMAPINFOHEADER
    putLe(&bmp, static_cast<std::uint32_t>(cv.w), 4);
    putLe(&bmp, static_cast<std::uint32_t>(cv.h), 4);  // positive: rows bottom-up
    putLe(&bmp, 1, 2);                                 // planes
    putLe(&bmp, 16, 2);                                // bits per pixel
    putLe(&bmp, 3, 4);                                 // BI_BITFIELDS
    putLe(&bmp, pixelBytes, 4);
    putLe(&bmp, 2835, 4);  // 72 dpi, both ways
    putLe(&bmp, 2835, 4);
    putLe(&bmp, 0, 4);
    putLe(&bmp, 0, 4);
    // The masks for red, green and blue: 5, 6 and 5 bits. The packing in the loop below must match
    // them.
    putLe(&bmp, 0xF800, 4);
    putLe(&bmp, 0x07E0, 4);
    putLe(&bmp, 0x001F, 4);
    for (int y = cv.h - 1; y >= 0; --y) {
        for (int x = 0; x < cv.w; ++x) {
            const Colour c = offMagenta(at(cv, x, y));
            // Drops the low bits of each channel: 0x2A6AAE gives 5, 26 and 21, packed as 0x2B55.
            const std::uint32_t v = (static_cast<std::uint32_t>(red(c)) >> 3) << 11 |
                                    (static_cast<std::uint32_t>(green(c)) >> 2) << 5 |
                                    static_cast<std::uint32_t>(blue(c)) >> 3;
            putLe(&bmp, v, 2);
        }
        bmp.append(rowBytes - static_cast<std::uint32_t>(cv.w) * 2, '\0');
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
    return static_cast<bool>(out);
}

// Writes 24 bits per pixel through SDL, still applying offMagenta. The surface is freed whether or
// not the save succeeds.
bool saveBmp(const Canvas& cv, const std::string& path) {
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, cv.w, cv.h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (s == nullptr) {
        return false;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < cv.h; ++y) {
        // Steps by pitch, since SDL may pad rows beyond 3 * w bytes.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < cv.w; ++x) {
            const Colour c = offMagenta(at(cv, x, y));
            const Uint32 v = SDL_MapRGB(s->format, static_cast<Uint8>(red(c)),
                                        static_cast<Uint8>(green(c)), static_cast<Uint8>(blue(c)));
            for (int b = 0; b < 3; ++b) {
                row[3 * x + b] = static_cast<Uint8>((v >> (8 * b)) & 0xFF);
            }
        }
    }
    SDL_UnlockSurface(s);
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
