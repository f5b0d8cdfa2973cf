#pragma once
// Every picture of the game, each painted whole by its own function. The
// generator's main saves them under img/.

#include <string>

#include "canvas.h"

// img/typo.bmp: the large font, 36 cells of 25 x 32 (digits, then A to Z).
Canvas paintLargeFont();
// img/typo2.bmp: the small font, 36 cells of 13 x 32.
Canvas paintSmallFont();
// img/btn.bmp: the six menu buttons, each followed by its hover image.
Canvas paintButtons();
// img/fontcmenu.bmp: the menu background with the title.
Canvas paintMenuBackground();
// img/info.bmp: the information panel.
Canvas paintInfoPanel();
// img/fontc.bmp: the arena background.
Canvas paintArena();
// img/objet.bmp: the ten obstacles, five to a row, each on its floor tile.
Canvas paintObstacles();
// img/item.bmp: projectiles, the bonus token and the three level icons, drawn
// from the level files lv1 and lv2 of the data directory.
Canvas paintItems(const std::string& lv1, const std::string& lv2);
// img/spritec.bmp: both fighters, four facings, four walking frames and the strike.
Canvas paintFighters();
// img/hud.bmp: badges, answer marks, status panels and the interlude panel.
Canvas paintHud();
// img/ico.bmp: the window icon.
Canvas paintIcon();
// The desktop's icon, size x size: the token drawn at that size.
Canvas paintEmblem(int size);

// Writes the music, 16-bit mono PCM at 22050 Hz, as a WAV file that loops.
bool writeMusic(const std::string& path);
// Writes the sound effects, in the music's format, into the directory `dir`.
bool writeEffects(const std::string& dir);
