#pragma once
// "rejoindre": a room's code or the host's address typed on the keyboard,
// the last one joined offered again; "regarder": a room's code, to watch its
// match, the last code joined or watched offered again; "serveur": the lobby
// server where games meet by a code, empty for none. One pass draws the entry
// and takes the keys.

#include <cstdint>

#include "platform/settings.h"
#include "screens/menu_state.h"

struct OnlineChoice;

enum class EntryKind : std::uint8_t {
    kJoin,    // a room's code or a host's address
    kWatch,   // a room's code
    kServer,  // the lobby server's address
};

struct AddressEntry {
    EntryKind kind;
    Settings* settings;  // the run's: the address last given, kept there when chosen
    char text[kSettingsAddressMax];
    const char* problem;  // why the last address given was refused, or null
    int unicode;          // SDL's key translation as it was before the entry
    bool done;
    bool cancelled;
};

enum class AddressStep { kTyping, kBack, kChosen };

void startAddressEntry(AddressEntry* entry, EntryKind kind, Settings* settings);

// One pass: the keys typed since the last one, then the entry drawn. kChosen
// keeps what was typed in the settings and, to join or watch, fills `choice`
// with the room's code or the host and port; kBack when the player goes back (Escape,
// or the window closed).
AddressStep addressPass(AddressEntry* entry, const MenuSheets* s, OnlineChoice* choice);
