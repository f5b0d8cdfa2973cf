// "rejoindre", "regarder" and "serveur": the keys typed, read as a room's
// code, a host's address or the lobby server, and kept in the settings for
// next time.

#include "screens/address_entry.h"

#include <cstdio>
#include <cstring>

#include "draw/text.h"
#include "meet/room_code.h"
#include "net/addresses.h"
#include "net/transport.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "platform/surface.h"
#include "screens/online_match.h"

namespace {

bool addressChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':';
}

// The character a key types: the layout's own when SDL knows it, else the
// key's name for keys that name one character.
int typedChar(const SDL_keysym& key) {
    if (key.unicode > 0 && key.unicode < 128) {
        return key.unicode;
    }
    if (key.sym >= SDLK_KP0 && key.sym <= SDLK_KP9) {
        return '0' + (key.sym - SDLK_KP0);
    }
    if (key.sym == SDLK_KP_PERIOD) {
        return '.';
    }
    return key.sym < 128 ? key.sym : 0;
}

void takeKey(const SDL_Event* event, void* context) {
    AddressEntry* entry = static_cast<AddressEntry*>(context);
    if (event->type != SDL_KEYDOWN) {
        return;
    }
    const SDL_keysym& key = event->key.keysym;
    const std::size_t length = std::strlen(entry->text);
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) {
        entry->done = length > 0 || entry->kind == EntryKind::kServer;  // an empty server: none
    } else if (key.sym == SDLK_ESCAPE) {
        entry->cancelled = true;
    } else if (key.sym == SDLK_BACKSPACE) {
        entry->text[length > 0 ? length - 1 : 0] = '\0';
    } else if (const int c = typedChar(key); addressChar(c) && length + 1 < sizeof entry->text) {
        entry->text[length] = static_cast<char>(c);
        entry->text[length + 1] = '\0';
    }
}

// What the entry asks for, under its title, and on the desktop the server a
// code is looked for at.
void drawEntryHelp(const MenuSheets* s, EntryKind kind) {
    SDL_Surface* screen = s->match.screen;
    if (kind == EntryKind::kServer) {
        drawTXT("ou les jeux se retrouvent par un code (nom ou numero, et :port si besoin)", 75,
                200, s->sprite_typo2, screen, kSmallCell);
        drawTXT("vide: aucun, l'hote attend sur son port", 75, 230, s->sprite_typo2, screen,
                kSmallCell);
        return;
    }
    const char* help =
        kind == EntryKind::kWatch
            ? "code de la salle (6 caracteres), donne par un joueur ou un spectateur"
        : kPageLink ? "code de la salle (6 caracteres), donne par l'hote"
                    : "code de la salle (6 caracteres), ou adresse de l'hote (et :port si besoin)";
    drawTXT(help, 75, 200, s->sprite_typo2, screen, kSmallCell);
    if (!kPageLink) {
        char server[kSettingsAddressMax + 40];
        std::snprintf(server, sizeof server, "serveur: %s",
                      settings()->server[0] != '\0' ? settings()->server : "aucun");
        drawTXT(server, 75, 230, s->sprite_typo2, screen, kSmallCell);
    }
}

// The entry's title and its last line, by what it asks for.
struct EntryWords {
    const char* title;
    const char* keys;
};

EntryWords entryWords(EntryKind kind) {
    switch (kind) {
        case EntryKind::kJoin:
            break;
        case EntryKind::kWatch:
            return {"regarder une partie", "entree pour regarder, echap pour revenir"};
        case EntryKind::kServer:
            return {"serveur de rencontre", "entree pour garder, echap pour revenir"};
    }
    return {"rejoindre une partie", "entree pour rejoindre, echap pour revenir"};
}

void drawEntry(const MenuSheets* s, const AddressEntry& entry, const char* problem) {
    SDL_Surface* screen = s->match.screen;
    const EntryWords words = entryWords(entry.kind);
    fillSurface(screen, nullptr, 0, 0, 0);
    drawLarge(s, words.title, 75, 160);
    drawEntryHelp(s, entry.kind);
    char shown[kSettingsAddressMax + 2];
    std::snprintf(shown, sizeof shown, "%s_", entry.text);
    drawTXT(shown, 75, 270, s->sprite_typo2, screen, kSmallCell);
    if (problem != nullptr) {
        drawTXT(problem, 75, 310, s->sprite_typo2, screen, kSmallCell);
    }
    drawTXT(words.keys, 75, 360, s->sprite_typo2, screen, kSmallCell);
    presentFrame(screen);
}

}  // namespace

void startAddressEntry(AddressEntry* entry, EntryKind kind) {
    *entry = AddressEntry{};
    entry->kind = kind;
    const char* last = kind == EntryKind::kServer ? settings()->server : settings()->address;
    if (kind != EntryKind::kWatch || isRoomCode(last)) {
        std::snprintf(entry->text, sizeof entry->text, "%s", last);
    }
    entry->unicode = SDL_EnableUNICODE(1);
}

namespace {

// What was typed, read: a room's code, the host to join, or the server.
// Null when it is fine, else why not.
const char* readEntry(const AddressEntry& entry, OnlineChoice* choice) {
    if (entry.kind == EntryKind::kServer) {
        char host[kHostNameMax];
        std::uint16_t port = 0;
        const bool none = entry.text[0] == '\0';
        return none || splitAddress(entry.text, kLobbyPort, host, sizeof host, &port)
                   ? nullptr
                   : "adresse invalide: serveur ou serveur:port";
    }
    choice->byCode = isRoomCode(entry.text);
    if (choice->byCode) {
        std::snprintf(choice->address, sizeof choice->address, "%s", entry.text);
        return nullptr;
    }
    if (kPageLink || entry.kind == EntryKind::kWatch) {
        return "code invalide: 6 caracteres, chiffres et lettres";
    }
    return splitAddress(entry.text, kDefaultPort, choice->address, sizeof choice->address,
                        &choice->port)
               ? nullptr
               : "adresse invalide: code, hote ou hote:port";
}

// Kept at once, before the match: offered again next time however this
// match ends.
void keepEntry(const AddressEntry& entry) {
    char* field = entry.kind == EntryKind::kServer ? settings()->server : settings()->address;
    std::snprintf(field, kSettingsAddressMax, "%s", entry.text);
    saveSettingsIfChanged();
}

}  // namespace

AddressStep addressPass(AddressEntry* entry, const MenuSheets* s, OnlineChoice* choice) {
    takeEvents(takeKey, entry);
    AddressStep step = AddressStep::kTyping;
    if (entry->cancelled || quitRequested()) {
        step = AddressStep::kBack;
    } else if (entry->done) {
        entry->done = false;
        entry->problem = readEntry(*entry, choice);
        step = entry->problem == nullptr ? AddressStep::kChosen : AddressStep::kTyping;
    }
    if (step != AddressStep::kTyping) {
        SDL_EnableUNICODE(entry->unicode);
    }
    if (step == AddressStep::kChosen) {
        keepEntry(*entry);
    }
    if (step == AddressStep::kTyping) {
        drawEntry(s, *entry, entry->problem);
    }
    return step;
}
