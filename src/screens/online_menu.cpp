// The online choice of the match settings screen: "heberger" opens a room at
// the lobby server the settings name, or without one waits for a guest on
// the port they name (27960 unless changed), with the chosen arena;
// "rejoindre" asks for a room's code or the host's address with the
// keyboard, the last one offered again; "regarder" asks for a room's code to
// watch its match; "serveur", on a line of its own below, asks for the lobby
// server (screens/address_entry.h). The page meets only at the server that
// served it: no "serveur", codes alone, and without such a server the row
// says online play needs it.

#include "screens/online_menu.h"

#include "net/transport.h"
#include "platform/settings.h"
#include "screens/online_match.h"

static_assert(kHostPortDefault == kDefaultPort, "the menu and --host wait on one port by default");

namespace {

bool clickedWord(MenuState* m, const MenuSheets* s, const char* word, int x, int y, int w) {
    if (!choiceWord(m, s, word, x, y, w, false) || m->modif == 1) {
        return false;
    }
    m->modif = 1;  // one launch a press: the latch holds until the button is let go
    return true;
}

// The lobby server, a setting more than a choice: on a line of its own under
// the row, with the one set.
bool serverChoice(MenuState* m, const MenuSheets* s) {
    const char* server = settings()->server;
    drawSmall(s, server[0] != '\0' ? server : "aucun", 430, 572);
    return clickedWord(m, s, "serveur", 300, 565, 115);
}

}  // namespace

bool onlineChoices(MenuState* m, const MenuSheets* s) {
    drawLarge(s, "en ligne", 112, 530);
    if (netServerCheck() == ServerCheck::kAbsent) {
        drawSmall(s, "le jeu en ligne demande le serveur du jeu", 300, 530);
        return true;
    }
    if (clickedWord(m, s, "heberger", 300, 530, 120)) {
        m->action = MenuAction::kHost;
    } else if (clickedWord(m, s, "rejoindre", 460, 530, 135)) {
        m->action = MenuAction::kJoin;
    } else if (clickedWord(m, s, "regarder", 625, 530, 120)) {
        m->action = MenuAction::kWatch;
    } else if (!kPageLink && serverChoice(m, s)) {
        m->action = MenuAction::kServer;  // the page's server is the one that served it
    }
    return true;
}
