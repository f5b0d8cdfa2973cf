// The information screen: a finished panel picture under its title.

#include "screens/info.h"

#include "draw/sheet.h"

void infoScreen(const MenuSheets* s) {
    blitCell(s->sprite_info, 0, 0, s->sprite_info->w, s->sprite_info->h, s->match.screen, 72, 159);
    drawLarge(s, "information", 75, 160);
}
