/*
 * Turns argv into a CommandLine record and a verdict that tells the caller whether to start the
 * game or exit. A single pass from left to right compares each word with the known options, and
 * small helpers check or convert the values before they are stored. Hosting, joining and watching
 * exclude one another, so each of them clears the other two. The pass stops at the first help or
 * version request or the first bad option, and the record then keeps what earlier words had set.
 */
#include "app/cmdline.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "meet/room_code.h"
#include "net/addresses.h"
#include "net/transport.h"
#include "platform/settings.h"

namespace {

constexpr const char* kUsage =
    "Usage: brevalis [--help] [--version] [--questions FICHIER] "
    "[--replay FICHIER [--headless]] [--server SERVEUR[:PORT]] "
    "[--host [PORT] | --join CODE|HOTE[:PORT] | --watch CODE]";

// The answer to --help: the usage line, then every option and where the
// game finds its data.
constexpr const char* kHelp =
    "\n"
    "Brevalis: deux combattants dans une arene, une question a deux choix chaque\n"
    "minute, cinq minutes de match. Sans option, le jeu ouvre son menu.\n"
    "\n"
    "Options:\n"
    "  --questions FICHIER  pose les questions de FICHIER (fait par brevalis-questions)\n"
    "                       au lieu de celles du jeu\n"
    "  --replay FICHIER     rejoue le match enregistre dans FICHIER\n"
    "  --headless           avec --replay: rejoue sans fenetre, affiche le resultat\n"
    "  --server SERVEUR[:PORT]\n"
    "                       le serveur de rencontre ou les jeux se retrouvent par un\n"
    "                       code (port UDP 27961 par defaut), garde dans les reglages\n"
    "  --host [PORT]        heberge une partie en ligne: ouvre une salle sur le\n"
    "                       serveur et montre son code, ou sans serveur attend un\n"
    "                       joueur sur le port UDP PORT (27960 par defaut); l'arene\n"
    "                       est la derniere choisie dans les parametres de la partie\n"
    "                       (la troisieme tant qu'aucune ne l'a ete)\n"
    "  --join CODE|HOTE[:PORT]\n"
    "                       rejoint la salle CODE sur le serveur (six lettres ou\n"
    "                       chiffres), ou la partie hebergee par HOTE (un nom ou une\n"
    "                       adresse IPv4), sur le port 27960 par defaut\n"
    "  --watch CODE         regarde le match de la salle CODE sur le serveur, sans\n"
    "                       y jouer, meme deja commence\n"
    "  --help               affiche cette aide et quitte\n"
    "  --version            affiche la version et quitte\n"
    "\n"
    "Donnees du jeu (img/, lv/, sound/), cherchees dans cet ordre:\n"
    "  le repertoire nomme par BREVALIS_DATA_DIR (seul cherche s'il est defini),\n"
    "  le repertoire des donnees installees (" BREVALIS_DATA_FROM_BIN
    " depuis le binaire),\n"
    "  le repertoire game/ a cote du binaire (arbre de construction),\n"
    "  le repertoire courant.\n"
    "Vos questions, sans --questions: $XDG_DATA_HOME/brevalis/question\n"
    "(~/.local/share/brevalis/question).\n"
    "\n"
    "Les commandes du jeu sont sur l'ecran Information du menu et dans\n"
    "brevalis(6).";

// A port number given alone: 1 to 65535, digits only.
bool readPort(const char* text, std::uint16_t* port) {
    char host[2];
    // The splitter wants a host in front of the port, so a one-letter host is added: "5000" is
    // passed on as "h:5000". The two-byte buffer holds just that letter and its terminator, and
    // the host is then ignored.
    const std::string withHost = std::string("h:") + text;
    return splitAddress(withHost.c_str(), 0, host, sizeof host, port);
}

// A lobby server as the settings keep it: a host, and its port if given.
bool readServer(const char* text, std::string* server) {
    char host[kHostNameMax];
    std::uint16_t port = 0;
    // The strict length limit leaves room for the terminator in a buffer of kSettingsAddressMax.
    // The split serves only as a check: host and port are dropped and the text is kept as typed,
    // so a server given without a port is stored without one. A refused text leaves `server` as it
    // was.
    if (std::strlen(text) >= kSettingsAddressMax ||
        !splitAddress(text, kLobbyPort, host, sizeof host, &port)) {
        return false;
    }
    *server = text;
    return true;
}

// An absolute copy of a path (as given when it cannot be made absolute).
std::string absoluteCopy(const char* path) {
    std::error_code error;
    // The error_code overload reports a failure in `error` instead of throwing, which makes the
    // fallback below possible.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? std::string(path) : full.string();
}

}  // namespace

CommandLineVerdict parseCommandLine(int argc, char** argv, CommandLine* line) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Says only that another word follows, not that it looks like a value: "--replay
        // --headless" takes "--headless" as the file's name.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--help") == 0) {
            puts(kUsage);
            puts(kHelp);
            return CommandLineVerdict::kDone;
        }
        if (std::strcmp(arg, "--version") == 0) {
            puts("Brevalis " BREVALIS_VERSION);
            return CommandLineVerdict::kDone;
        }
        if (std::strcmp(arg, "--questions") == 0 && hasValue) {
            line->questions = absoluteCopy(argv[++i]);
        } else if (std::strcmp(arg, "--replay") == 0 && hasValue) {
            line->replay = absoluteCopy(argv[++i]);
        } else if (std::strcmp(arg, "--headless") == 0) {
            line->headless = true;
        } else if (std::strcmp(arg, "--host") == 0) {
            line->host = true;
            line->join.clear();
            line->watch.clear();
            line->port = kDefaultPort;
            // The port is optional, so the next word is consumed only if it reads as one. "--host
            // 5000" skips the number here, while in "--host --questions f" the second word is left
            // for the next turn of the loop, which handles it as an option.
            if (hasValue && readPort(argv[i + 1], &line->port)) {
                ++i;
            }
        } else if (std::strcmp(arg, "--join") == 0 && hasValue) {
            char host[kHostNameMax];
            // The room code is tried first, so a word that could be either a code or a host name
            // counts as a code. A code is copied whole and leaves `port` alone; an address is
            // split between `join` and `port`.
            line->byCode = isRoomCode(argv[i + 1]);
            if (line->byCode) {
                std::snprintf(host, sizeof host, "%s", argv[i + 1]);
            } else if (!splitAddress(argv[i + 1], kDefaultPort, host, sizeof host, &line->port)) {
                printf(
                    "brevalis: adresse invalide apres --join: %s (CODE, HOTE ou HOTE:PORT). "
                    "%s\n",
                    argv[i + 1], kUsage);
                return CommandLineVerdict::kBadUsage;
            }
            line->join = host;
            line->host = false;
            line->watch.clear();
            ++i;
        } else if (std::strcmp(arg, "--watch") == 0 && hasValue) {
            if (!isRoomCode(argv[i + 1])) {
                printf("brevalis: code invalide apres --watch: %s (six lettres ou chiffres). %s\n",
                       argv[i + 1], kUsage);
                return CommandLineVerdict::kBadUsage;
            }
            line->watch = argv[++i];
            line->host = false;
            line->join.clear();
        } else if (std::strcmp(arg, "--server") == 0 && hasValue) {
            if (!readServer(argv[i + 1], &line->server)) {
                printf(
                    "brevalis: serveur invalide apres --server: %s (SERVEUR ou "
                    "SERVEUR:PORT). %s\n",
                    argv[i + 1], kUsage);
                return CommandLineVerdict::kBadUsage;
            }
            ++i;
        } else {
            // One line: what was wrong, then how it is used.
            const bool needsFile =
                std::strcmp(arg, "--questions") == 0 || std::strcmp(arg, "--replay") == 0;
            const bool needsHost =
                std::strcmp(arg, "--join") == 0 || std::strcmp(arg, "--server") == 0;
            const bool needsCode = std::strcmp(arg, "--watch") == 0;
            // An option that needs a value gets here only as the last word, since its own branch
            // matches otherwise. A final "--join" therefore prints "HOTE manque apres --join", and
            // a word that matches nothing prints "option inconnue".
            printf("brevalis: %s %s (--help pour l'aide). %s\n",
                   needsFile   ? "FICHIER manque apres"
                   : needsHost ? "HOTE manque apres"
                   : needsCode ? "CODE manque apres"
                               : "option inconnue",
                   arg, kUsage);
            return CommandLineVerdict::kBadUsage;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (line->headless && line->replay.empty()) {  // there is nothing to run headless but a replay
        puts(kUsage);
        return CommandLineVerdict::kBadUsage;
    }
    return CommandLineVerdict::kRun;
}
