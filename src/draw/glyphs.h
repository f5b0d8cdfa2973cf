#pragma once
// The characters of both font sheets, one cell each in this order: the asset
// generator paints the cells and drawTXT finds a byte's cell here. Lower case
// letters draw as their capitals' cells; '/' and '#' spell the page's
// address with a room's code. No SDL: the generator includes it.

constexpr char kGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.:-',()_/#";
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphs) - 1;
