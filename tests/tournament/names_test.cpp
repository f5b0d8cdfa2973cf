// Nicknames as pupils type them, in a browser or on the command line:
// folded to what the game's font draws, checked against the names taken
// and the list, each refusal with a line to show.

#include "tournament/names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tournament/tournament.h"

namespace {

// Builds a list of taken names by sending each one through checkName against those before it. The
// entries so carry the folded text and the key that later checks compare, and a list that clashes
// with itself fails here.
std::vector<Nickname> takenNames(const std::vector<const char*>& typed) {
    std::vector<Nickname> out;
    for (const char* name : typed) {
        Nickname n;
        EXPECT_EQ(checkName(name, out.data(), static_cast<int>(out.size()), &n), NameRefusal::kNone)
            << name;
        out.push_back(n);
    }
    return out;
}

// Runs one table through checkName and looks at both results, the verdict and the text left in the
// Nickname, which is filled in on a refusal too.
TEST(Names, ANameIsFoldedThenCheckedAgainstTheRules) {
    const std::vector<Nickname> taken = takenNames({"Ines", "Hugo 2", "Le O"});
    struct Case {
        const char* typed;
        NameRefusal want;
        const char* kept;  // the name as the tournament keeps it
    };
    // A refused name keeps what was folded up to the refusal: "Max." leaves "max", and thirteen
    // letters leave the first twelve. "a b c d e f g" is seven letters and six spaces, also
    // thirteen, so its twelve kept characters end in a space that is not trimmed.
    const Case cases[] = {
        {"Léa", NameRefusal::kNone, "lea"},
        {"  ÉLODIE   M  ", NameRefusal::kNone, "elodie m"},
        {"Zoé 5e B", NameRefusal::kNone, "zoe 5e b"},
        {"Noël", NameRefusal::kNone, "noel"},
        {"ab", NameRefusal::kNone, "ab"},
        {"abcdefghijkl", NameRefusal::kNone, "abcdefghijkl"},
        {"a b c d e f", NameRefusal::kNone, "a b c d e f"},
        {"a b c d e f g", NameRefusal::kTooLong, "a b c d e f "},  // spaces count
        {"abcdefghijklm", NameRefusal::kTooLong, "abcdefghijkl"},
        {"", NameRefusal::kTooShort, ""},
        {"   ", NameRefusal::kTooShort, ""},
        {"é", NameRefusal::kTooShort, "e"},
        {"Jean-Paul", NameRefusal::kNotAllowed, "jean-paul"},
        {"l'ami", NameRefusal::kNotAllowed, "l'ami"},
        {"Max.", NameRefusal::kUndrawable, "max"},
        {"Tom!", NameRefusal::kUndrawable, "tom"},
        {"Ana 😀", NameRefusal::kUndrawable, "ana"},
        {"Ana\t", NameRefusal::kNone, "ana"},  // a tab is a blank, trimmed
        {"J\xff", NameRefusal::kUndrawable, "j"},
        {"ines", NameRefusal::kTaken, "ines"},
        {"INÈS", NameRefusal::kTaken, "ines"},
        {"In es", NameRefusal::kTaken, "in es"},
        {"hugo2", NameRefusal::kTaken, "hugo2"},
        {"Leo", NameRefusal::kTaken, "leo"},  // "Le O" without its space
        {"Leon", NameRefusal::kNone, "leon"},
    };
    for (const Case& c : cases) {
        Nickname n;
        EXPECT_EQ(checkName(c.typed, taken.data(), static_cast<int>(taken.size()), &n), c.want)
            << c.typed;
        EXPECT_EQ(std::string(n.text), c.kept) << c.typed;
    }
}

// Two names clash when their keys match, and the key drops spaces, case and accents: "LEO", "l e
// o" and "léo" all become "leo". A longer name that merely starts with a taken one passes.
TEST(Names, TakenComparesWithoutSpacesOrCase) {
    const std::vector<Nickname> taken = takenNames({"Le O"});
    Nickname n;
    EXPECT_EQ(checkName("LEO", taken.data(), 1, &n), NameRefusal::kTaken);
    // The key is filled in even though the name was just refused.
    EXPECT_STREQ(n.key, "leo");
    EXPECT_EQ(checkName("l e o", taken.data(), 1, &n), NameRefusal::kTaken);
    EXPECT_EQ(checkName("léo", taken.data(), 1, &n), NameRefusal::kTaken);
    EXPECT_EQ(checkName("leon", taken.data(), 1, &n), NameRefusal::kNone);
}

// Spaces matter for the list, unlike for taken names: "le con" is refused for its second word,
// while "Lecon" passes. Accents and digits standing in for letters do not hide a word, and neither
// does spelling it out with a space after each letter.
TEST(Names, WordsOfTheListAreRefusedWholeOrAsAWord) {
    struct Case {
        const char* typed;
        NameRefusal want;
    };
    const Case cases[] = {
        {"merde", NameRefusal::kBlocked},
        {"MERDE", NameRefusal::kBlocked},
        {"Mérde", NameRefusal::kBlocked},
        {"m e r d e", NameRefusal::kBlocked},
        {"m3rd3", NameRefusal::kBlocked},
        {"le con", NameRefusal::kBlocked},
        {"c0n", NameRefusal::kBlocked},
        {"fuck you", NameRefusal::kBlocked},
        {"fuckyou", NameRefusal::kBlocked},
        {"Sh1t", NameRefusal::kBlocked},
        // Words that only hold a listed one stay: a class is full of them.
        {"Lecon", NameRefusal::kNone},
        {"Constance", NameRefusal::kNone},
        {"Cassandra", NameRefusal::kNone},
        {"Bastien", NameRefusal::kNone},
        {"Dickens", NameRefusal::kNone},
        {"Scunthorpe", NameRefusal::kNone},
        {"Basse", NameRefusal::kNone},
        {"Pierre 4", NameRefusal::kNone},
    };
    for (const Case& c : cases) {
        Nickname n;
        // With no names taken, kTaken cannot come up and mask the verdict on the word itself.
        EXPECT_EQ(checkName(c.typed, nullptr, 0, &n), c.want) << c.typed;
    }
    // Every word of the list is refused as it is written there.
    const WordList list = blockedWords();
    // An empty or truncated list would let the loop below pass without checking much.
    ASSERT_GT(list.count, 20u);
    for (std::size_t k = 0; k < list.count; ++k) {
        Nickname n;
        const NameRefusal why = checkName(list.words[k], nullptr, 0, &n);
        // The length rules apply to listed words as well, so one under two characters or over
        // twelve may be refused for its length instead.
        EXPECT_TRUE(why == NameRefusal::kBlocked || why == NameRefusal::kTooShort ||
                    why == NameRefusal::kTooLong)
            << list.words[k];
    }
}

TEST(Names, EveryRefusalHasALine) {
    EXPECT_STREQ(nameRefusalWords(NameRefusal::kNone).line, "");
    // Starts at 1 to leave out kNone, whose line is empty. A refusal added before kCount is picked
    // up here without touching the test.
    for (int k = 1; k < static_cast<int>(NameRefusal::kCount); ++k) {
        const NameWords& words = nameRefusalWords(static_cast<NameRefusal>(k));
        EXPECT_GT(std::string(words.line).size(), 10u) << k;
        EXPECT_GT(std::string(words.logged).size(), 3u) << k;
    }
    // kCount is more than the end of the enum: renamePlayer returns it for a player who does not
    // exist, so it needs a line to show too.
    EXPECT_GT(std::string(nameRefusalWords(NameRefusal::kCount).line).size(), 5u);
}

TEST(Names, PupilsJoinAndTheTeacherRenamesWithTheSameChecks) {
    auto t = std::make_unique<Tournament>();
    struct Join {
        const char* typed;
        JoinRefusal want;
        NameRefusal why;
    };
    const Join joins[] = {
        {"Inès", JoinRefusal::kNone, NameRefusal::kNone},
        {"Hugo", JoinRefusal::kNone, NameRefusal::kNone},
        {"INES", JoinRefusal::kName, NameRefusal::kTaken},
        {"x", JoinRefusal::kName, NameRefusal::kTooShort},
        {"putain", JoinRefusal::kName, NameRefusal::kBlocked},
        {"Lou", JoinRefusal::kNone, NameRefusal::kNone},
    };
    for (const Join& j : joins) {
        // Both start at values the call has to replace: a join that succeeds must still set why to
        // kNone, and a refused one must set player to kNoPlayer.
        int player = 99;
        NameRefusal why = NameRefusal::kCount;
        EXPECT_EQ(joinTournament(t.get(), j.typed, &player, &why), j.want) << j.typed;
        EXPECT_EQ(why, j.why) << j.typed;
        EXPECT_EQ(player == kNoPlayer, j.want != JoinRefusal::kNone) << j.typed;
    }
    // Refused joins take no seat, so Inès, Hugo and Lou are players 0, 1 and 2.
    EXPECT_EQ(t->playerCount, 3);
    // A player who left keeps their name: nobody else takes it meanwhile.
    setPresent(t.get(), 1, false);
    int player = 0;
    NameRefusal why = NameRefusal::kNone;
    EXPECT_EQ(joinTournament(t.get(), "hugo", &player, &why), JoinRefusal::kName);
    EXPECT_EQ(why, NameRefusal::kTaken);
    // Renaming checks against the others, not against the name it replaces.
    EXPECT_EQ(renamePlayer(t.get(), 0, "ines"), NameRefusal::kNone);
    // Lou is player 2, so the exemption covers only the name of the player being renamed.
    EXPECT_EQ(renamePlayer(t.get(), 0, "Lou"), NameRefusal::kTaken);
    EXPECT_EQ(renamePlayer(t.get(), 0, "Ines B"), NameRefusal::kNone);
    EXPECT_STREQ(t->players[0].name.text, "ines b");
    // Only players 0 to 2 exist. No rule on names refused this one, hence kCount.
    EXPECT_EQ(renamePlayer(t.get(), 7, "Nadia"), NameRefusal::kCount);
    // Fills the remaining seats directly, without checkName; numbering the keys keeps them
    // distinct.
    for (int k = t->playerCount; k < kTournamentPlayersMax; ++k) {
        Nickname n{};
        std::snprintf(n.text, sizeof n.text, "p%d", k);
        std::snprintf(n.key, sizeof n.key, "p%d", k);
        addPlayer(t.get(), n);
    }
    // The failed rename above did not take "Nadia", so the full tournament is the one reason left
    // to refuse it.
    EXPECT_EQ(joinTournament(t.get(), "Nadia", &player, &why), JoinRefusal::kFull);
    EXPECT_EQ(player, kNoPlayer);
}

}  // namespace
