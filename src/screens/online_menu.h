#pragma once
// The settings screen's online row: host, join or watch, and the lobby
// server's line below. A choice sets the menu's action; the top screen
// opens the address entry (screens/address_entry.h) or the match.

#include "screens/menu_state.h"

bool onlineChoices(MenuState* m, const MenuSheets* s);
