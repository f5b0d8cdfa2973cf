#pragma once
// The options screen's content step: a row for each setting, then the
// credits. A change takes effect at once and is written to the settings file.

#include "screens/menu_state.h"

void optionsScreen(MenuState* m, const MenuSheets* s);
