/*
 * Turns the reason an online link ended into one line of French for the player. onlineLine picks
 * the sentence from the report's reason and fills it with the report's own fields, and say formats
 * it into the caller's buffer. Refusals and room closings take their wording from the tables of
 * meet/reasons.h, and the two cases about a lobby server that is unset or silent read differently
 * when kPageLink is set.
 */
#include "screens/online_lines.h"

#include <cstdarg>
#include <cstdio>

#include "meet/reasons.h"

namespace {

// Used alone when no server is set, and as the ending of the line when the server doesn't answer.
constexpr const char* kPageWithoutServer = "le jeu en ligne demande le serveur du jeu";

// The attribute makes the compiler check the arguments from the fourth on against the format, the
// third, as it does for printf.
void say(char* out, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void say(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most size bytes, terminator included. Its result is ignored, so a line
    // too long for the buffer is cut short without notice.
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

}  // namespace

void onlineLine(const LinkReport& r, char* out, std::size_t size) {
    switch (r.why) {
        case LinkEnd::kNone:
            // Writes an empty string, so the caller's buffer is terminated even when there is
            // nothing to say. The "%s" avoids an empty format, which compilers can warn about.
            return say(out, size, "%s", "");
        case LinkEnd::kBadAddress:
            return say(out, size, "Adresse invalide: %s", r.address);
        case LinkEnd::kPortClosed:
            return say(out, size, "Impossible d'ouvrir le port UDP %u", r.port);
        case LinkEnd::kNoSocket:
            return say(out, size, "Impossible d'ouvrir une connexion UDP");
        case LinkEnd::kUnknownHost:
            return say(out, size, "Adresse inconnue: %s", r.address);
        case LinkEnd::kUnreachable:
            return say(out, size, "Impossible de joindre %s", r.address);
        case LinkEnd::kNoAnswer:
            return say(out, size, "Pas de reponse de l'hote");
        case LinkEnd::kBusy:
            return say(out, size, "L'hote joue deja avec quelqu'un d'autre");
        case LinkEnd::kVersions:
            // The other game's three values come first, then ours; the arguments must keep the
            // order of the sentence.
            return say(out, size,
                       "Versions differentes: l'autre jeu est en %s (regles %u, protocole %u), "
                       "celui-ci en %s (regles %u, protocole %u)",
                       r.theirs.game, r.theirs.rules, r.theirs.protocol, r.ours.game, r.ours.rules,
                       r.ours.protocol);
        case LinkEnd::kDesync:
            return say(out, size,
                       "Desynchronisation au tick %u: les deux jeux ne voient plus la meme partie",
                       r.tick);
        case LinkEnd::kProtocol:
            return say(out, size, "L'autre jeu ne suit pas le protocole");
        case LinkEnd::kFinished:
            return say(out, size, "Partie terminee");
        case LinkEnd::kTheyLeft:
            return say(out, size, "L'autre joueur a quitte la partie");
        case LinkEnd::kTheyLostUs:
            return say(out, size, "Connexion perdue: plus de nouvelles de l'autre jeu");
        case LinkEnd::kSilence:
            // Milliseconds become whole seconds, and the cast gives the int that %d needs.
            return say(out, size, "Connexion perdue: plus de nouvelles de l'autre jeu depuis %d s",
                       static_cast<int>(kEndedAfter / 1000));
        case LinkEnd::kCut:
            return say(out, size, "La connexion avec l'autre jeu est coupee");
        case LinkEnd::kNoServerSet:
            // The page's line leaves out the menu entry and the --server option that the other
            // line points to.
            if (kPageLink) {
                return say(out, size, "%s", kPageWithoutServer);
            }
            return say(out, size,
                       "Un code se rejoint sur un serveur: choisissez-le (serveur) ou "
                       "--server");
        case LinkEnd::kNoServer:
            if (kPageLink) {
                // Names the server tried, then says why it matters; unlike the line below, it
                // doesn't call the port a UDP one.
                return say(out, size, "Pas de reponse du serveur du jeu %s (port %u): %s",
                           r.address, r.port, kPageWithoutServer);
            }
            return say(out, size, "Pas de reponse du serveur %s (port UDP %u)", r.address, r.port);
        case LinkEnd::kServerRefused:
            // The wording is passed as an argument and not as the format, so a percent sign in it
            // would print as it stands.
            return say(out, size, "%s", refusalWords(r.refusal).line);
        case LinkEnd::kRoomClosed:
            return say(out, size, "%s", closingWords(r.closing).line);
        case LinkEnd::kServerLost:
            return say(out, size, "La connexion avec le serveur est coupee");
        case LinkEnd::kStartNotSent:
            return say(out, size, "Impossible d'envoyer le debut de la partie");
        case LinkEnd::kLeft:
            return say(out, size, "Vous avez quitte la partie");
    }
    // The cases above all return, so only a value matching none of them gets here, which an enum
    // class can hold after a cast from an integer.
    say(out, size, "%s", "");  // a code from nowhere: no line rather than a wrong one
}
