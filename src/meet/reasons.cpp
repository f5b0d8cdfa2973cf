/*
 * Turns a refusal or a closing into its row of words by position: the row of code n sits at index
 * n - 1, as code 0 has none. Both lookups test the number against their table's size before
 * indexing and otherwise hand back a spare row, so a caller gets a usable reference whatever the
 * code. The rows are constants that live as long as the program, so the references may be kept.
 */
#include "meet/reasons.h"

#include <iterator>

namespace {

// By code, from 1.
constexpr ReasonWords kRefusalWords[] = {
    {"no such room", "no such room", "no_such_room",
     "Code inconnu ou expire: verifiez-le aupres de l'hote"},
    {"room taken", "taken", "room_taken", "Cette salle a deja son invite"},
    {"other version", "version", "version", "L'hote de cette salle joue une autre version du jeu"},
    {"server full", "full", "server_full", "Le serveur est complet: reessayez plus tard"},
    {"too many wrong codes", "tries", "too_many_tries",
     "Trop de codes faux: reessayez dans quelques minutes"},
    {"too many games from the address", "crowded", "crowded",
     "Trop de jeux depuis votre adresse sur ce serveur"},
    {"already in a room", "already in", "already_in", "Ce jeu a deja une salle sur le serveur"},
    {"no seat left to watch", "no seat", "no_seat",
     "Ce match a deja tous les spectateurs que le serveur accueille"},
};
// kCount stands one past the last code: 9 here, so 8 rows are required and a new code without its
// row stops the build. Only the number of rows is compared; their order must follow the enum by
// hand.
static_assert(std::size(kRefusalWords) == static_cast<std::size_t>(Refusal::kCount) - 1);
static_assert(std::size(kRefusals) == std::size(kRefusalWords));
constexpr ReasonWords kOtherRefusal = {"?", "?", "other", "Le serveur a refuse"};

constexpr ReasonWords kClosingWords[] = {
    {"host left", "host left", "host_left", "L'hote a ferme la salle"},
    {"guest left", "guest left", "guest_left", "L'invite est parti avant la partie"},
    {"no guest in time", "expired", "expired",
     "La salle a expire: personne n'est venu en 10 minutes"},
};
static_assert(std::size(kClosingWords) == static_cast<std::size_t>(Closing::kCount) - 1);
static_assert(std::size(kClosings) == std::size(kClosingWords));
constexpr ReasonWords kOtherClosing = {"?", "?", "other", "La salle est fermee"};

}  // namespace

const ReasonWords& refusalWords(Refusal why) {
    const auto code = static_cast<std::size_t>(why);
    // Code 3, kVersion, takes row 2. The test for 1 comes first because 0 - 1 would wrap to a huge
    // unsigned index.
    return code >= 1 && code <= std::size(kRefusalWords) ? kRefusalWords[code - 1] : kOtherRefusal;
}

const ReasonWords& closingWords(Closing why) {
    const auto code = static_cast<std::size_t>(why);
    return code >= 1 && code <= std::size(kClosingWords) ? kClosingWords[code - 1] : kOtherClosing;
}
