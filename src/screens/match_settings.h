#pragma once
// The match settings screen: the player count, the arena, the launch and the
// online row (screens/online_menu.h). Like every content step it is drawn
// after the menu background and before the buttons; a step that sets the
// menu's action stops the pass there and the top screen starts what it asks for.

#include "screens/menu_state.h"

// The level file of arena 1 to 3 of the match settings, as their icons stand
// from the left ("" for the arena without obstacles); out of range, the
// third, the menu's first choice. The settings keep the last one chosen: the
// menu opens on it and --host plays it.
const char* arenaLevel(int arena);

bool settingsScreen(MenuState* m, const MenuSheets* s);
