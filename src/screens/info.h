#pragma once
// The information screen's content step: a panel picture under its title.

#include "screens/menu_state.h"

void infoScreen(const MenuSheets* s);
