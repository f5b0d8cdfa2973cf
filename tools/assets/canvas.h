#pragma once
// A plain RGB pixel buffer that the generator paints every sheet into, with the
// few shape primitives the art needs. Colours are 0xRRGGBB; kKey (magenta) is
// the transparent colour of the game's sheets and is never painted on purpose.

#include <cstdint>
#include <string>
#include <vector>

using Colour = std::uint32_t;

constexpr Colour kKey = 0xFF00FF;

struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<Colour> px;
};

// A colour ramp for one material, from its darkest shade to its lightest.
struct Ramp {
    Colour c[5];
};

Canvas makeCanvas(int w, int h, Colour fill = kKey);

Colour rgb(int r, int g, int b);
int red(Colour c);
int green(Colour c);
int blue(Colour c);
// Linear blend from a (t = 0) to b (t = 1).
Colour mix(Colour a, Colour b, double t);
// Multiplies every channel by f (f above 1 lightens, clamped).
Colour scale(Colour c, double f);
// A ramp of five shades around a base colour, with cool shadows and warm lights.
Ramp rampOf(Colour base);

bool inside(const Canvas& cv, int x, int y);
Colour at(const Canvas& cv, int x, int y);
void put(Canvas& cv, int x, int y, Colour c);
// Blends c over the pixel with weight t; keyed pixels stay keyed.
void tint(Canvas& cv, int x, int y, Colour c, double t);

void fillRect(Canvas& cv, int x, int y, int w, int h, Colour c);
void frameRect(Canvas& cv, int x, int y, int w, int h, Colour c);
void fillEllipse(Canvas& cv, double cx, double cy, double rx, double ry, Colour c);
void line(Canvas& cv, int x0, int y0, int x1, int y1, Colour c);
// A line drawn with a round pen of the given radius.
void thickLine(Canvas& cv, double x0, double y0, double x1, double y1, double r, Colour c);

// An ellipse lit from the top left, shaded in bands of its ramp.
void shadedEllipse(Canvas& cv, double cx, double cy, double rx, double ry, const Ramp& ramp);
// A box with rounded corners of radius rad, lit from the top left: light top and
// left rims, dark bottom and right rims, a flat middle.
void shadedBox(Canvas& cv, int x, int y, int w, int h, int rad, const Ramp& ramp);
// True where (x, y) is inside a box with rounded corners.
bool inRoundBox(int x, int y, int bx, int by, int bw, int bh, int rad);

// Paints c on every keyed pixel that touches a painted one (4-neighbours).
void outline(Canvas& cv, Colour c);
// Darkens the painted pixels that touch a keyed pixel to the right or below,
// which gives a silhouette a soft rim of shadow.
void rimShade(Canvas& cv, double f);

// Copies src onto dst at (dx, dy); keyed pixels of src are skipped.
void blit(Canvas& dst, const Canvas& src, int dx, int dy);
// Copies the region (sx, sy, w, h) of src onto dst at (dx, dy), keyed pixels skipped.
void blitPart(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
Canvas mirrored(const Canvas& src);

// Writes the canvas as a 24-bit BMP through an SDL surface (the window icon).
// Any painted pixel that a 16-bit screen would turn into magenta is nudged off
// it first.
bool saveBmp(const Canvas& cv, const std::string& path);

// Writes the canvas as a 16-bit 5-6-5 BMP, each channel cut to its top bits
// exactly as SDL converts a 24-bit sheet for the game's 16-bit screen, so the
// game shows the same pixels while loading half the bytes and converting
// nothing. The same nudge off magenta applies.
bool saveSheet565(const Canvas& cv, const std::string& path);
