#pragma once
// "rejoindre": the host's address typed on the keyboard, the last one joined
// offered again. One pass draws the entry and takes the keys.

#include <cstdint>

#include "platform/settings.h"
#include "screens/menu_state.h"

struct OnlineChoice;

struct AddressEntry {
    char text[kSettingsAddressMax];
    const char* problem;  // why the last address given was refused, or null
    int unicode;          // SDL's key translation as it was before the entry
    bool done;
    bool cancelled;
};

enum class AddressStep { kTyping, kBack, kChosen };

void startAddressEntry(AddressEntry* entry);

// One pass: the keys typed since the last one, then the entry drawn. kChosen
// fills `choice` with the host and port and keeps the address in the
// settings; kBack when the player goes back (Escape, or the window closed).
AddressStep addressPass(AddressEntry* entry, const MenuSheets* s, OnlineChoice* choice);
