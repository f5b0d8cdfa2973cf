// The player's line for each way an online match ends: the network layer's
// code and details in, today's sentence out, word for word (the end-to-end
// tests and the README quote them).

#include "screens/online_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "net_support.h"

namespace {

LinkReport reportOf(LinkEnd why) {
    LinkReport r{};
    r.why = why;
    r.ours = makeVersions(3, "1.2.0");
    r.theirs = makeVersions(2, "1.1.0");
    r.theirs.protocol = 7;
    r.tick = 1830;
    std::snprintf(r.address, sizeof r.address, "%s", "salle-b");
    r.port = 30000;
    r.refusal = Refusal::kNoSuchRoom;
    r.closing = Closing::kExpired;
    return r;
}

std::string lineOf(const LinkReport& r) {
    char line[kLineMax];
    std::memset(line, '#', sizeof line);
    onlineLine(r, line, sizeof line);
    return line;
}

TEST(OnlineLines, EachCodeWithItsDetailsGivesItsLine) {
    struct Case {
        LinkEnd why;
        const char* line;
    };
    const Case cases[] = {
        {LinkEnd::kNone, ""},
        {LinkEnd::kBadAddress, "Adresse invalide: salle-b"},
        {LinkEnd::kPortClosed, "Impossible d'ouvrir le port UDP 30000"},
        {LinkEnd::kNoSocket, "Impossible d'ouvrir une connexion UDP"},
        {LinkEnd::kUnknownHost, "Adresse inconnue: salle-b"},
        {LinkEnd::kUnreachable, "Impossible de joindre salle-b"},
        {LinkEnd::kNoAnswer, "Pas de reponse de l'hote"},
        {LinkEnd::kBusy, "L'hote joue deja avec quelqu'un d'autre"},
        {LinkEnd::kVersions,
         "Versions differentes: l'autre jeu est en 1.1.0 (regles 2, protocole 7), celui-ci en "
         "1.2.0 (regles 3, protocole 2)"},
        {LinkEnd::kDesync,
         "Desynchronisation au tick 1830: les deux jeux ne voient plus la meme partie"},
        {LinkEnd::kProtocol, "L'autre jeu ne suit pas le protocole"},
        {LinkEnd::kFinished, "Partie terminee"},
        {LinkEnd::kTheyLeft, "L'autre joueur a quitte la partie"},
        {LinkEnd::kTheyLostUs, "Connexion perdue: plus de nouvelles de l'autre jeu"},
        {LinkEnd::kSilence, "Connexion perdue: plus de nouvelles de l'autre jeu depuis 5 s"},
        {LinkEnd::kCut, "La connexion avec l'autre jeu est coupee"},
        {LinkEnd::kNoServerSet,
         "Un code se rejoint sur un serveur: choisissez-le (serveur) ou --server"},
        {LinkEnd::kNoServer, "Pas de reponse du serveur salle-b (port UDP 30000)"},
        {LinkEnd::kServerRefused, "Code inconnu ou expire: verifiez-le aupres de l'hote"},
        {LinkEnd::kRoomClosed, "La salle a expire: personne n'est venu en 10 minutes"},
        {LinkEnd::kServerLost, "La connexion avec le serveur est coupee"},
        {LinkEnd::kStartNotSent, "Impossible d'envoyer le debut de la partie"},
        {LinkEnd::kLeft, "Vous avez quitte la partie"},
    };
    // Every code has its row, in the enum's order: a new code needs its line.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(LinkEnd::kLeft) + 1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].line);
        EXPECT_EQ(static_cast<std::size_t>(cases[k].why), k);
        EXPECT_EQ(lineOf(reportOf(cases[k].why)), cases[k].line);
    }
}

// The server's every reason to refuse, and to close a room, has its own line.
TEST(OnlineLines, EachOfTheServersReasonsHasItsOwnLine) {
    std::vector<std::string> seen;
    LinkReport r = reportOf(LinkEnd::kServerRefused);
    for (int k = 1; k < static_cast<int>(Refusal::kCount); ++k) {
        r.refusal = static_cast<Refusal>(k);
        seen.push_back(lineOf(r));
    }
    r = reportOf(LinkEnd::kRoomClosed);
    for (int k = 1; k < static_cast<int>(Closing::kCount); ++k) {
        r.closing = static_cast<Closing>(k);
        seen.push_back(lineOf(r));
    }
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(seen[k].empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[k]), 1);
    }
}

// The longest host name the join screen takes is named whole; a shorter
// buffer gets the line cut and terminated, never written past; a code from
// no version of the game gives no line rather than a wrong one.
TEST(OnlineLines, LongNamesShortBuffersAndUnknownCodes) {
    LinkReport r = reportOf(LinkEnd::kUnknownHost);
    std::memset(r.address, 'a', sizeof r.address - 1);
    r.address[sizeof r.address - 1] = '\0';
    EXPECT_EQ(lineOf(r), "Adresse inconnue: " + std::string(kHostNameMax - 1, 'a'));
    char shortLine[12];
    std::memset(shortLine, '#', sizeof shortLine);
    onlineLine(r, shortLine, 8);
    EXPECT_STREQ(shortLine, "Adresse");
    EXPECT_EQ(std::string(shortLine + 8, 4), "####");
    r.why = static_cast<LinkEnd>(200);
    EXPECT_EQ(lineOf(r), "");
}

}  // namespace
