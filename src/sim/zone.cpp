#include "sim/zone.h"

namespace {

// Columns: left up to x 113, middle up to 620, right beyond. A negative x
// never survives the arena clamp; it is put in the left column.
int zoneColumn(int x) {
    if (x > 620)
        return 2;
    if (x > 113)
        return 1;
    return 0;
}

// Rows: how many row boundaries lie above y. Rows 2 and 4 are thin 29-pixel
// bands between the 99-pixel rows 1 and 3; y up to 149, negative y too, is
// row 0.
int zoneRow(int y) {
    constexpr int kRowAbove[] = {149, 248, 277, 376, 405};
    int row = 0;
    for (const int above : kRowAbove) {
        if (y > above)
            ++row;
    }
    return row;
}

}  // namespace

int getZone(int playeur, pa* playeurX) {
    const Box& at = playeurX[playeur].dir;
    return 3 * zoneRow(at.y) + zoneColumn(at.x);
}
