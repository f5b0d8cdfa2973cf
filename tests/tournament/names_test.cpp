// Nicknames as pupils type them, in a browser or on the command line:
// folded to what the game's font draws, checked against the names taken
// and the list, each refusal with a line to show.

#include "tournament/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

TEST(Names, ANameIsFoldedThenCheckedAgainstTheRules) {
    const std::vector<Nickname> taken = takenNames({"Ines", "Hugo 2", "Le O"});
    struct Case {
        const char* typed;
        NameRefusal want;
        const char* kept;  // the name as the tournament keeps it
    };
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

TEST(Names, TakenComparesWithoutSpacesOrCase) {
    const std::vector<Nickname> taken = takenNames({"Le O"});
    Nickname n;
    EXPECT_EQ(checkName("LEO", taken.data(), 1, &n), NameRefusal::kTaken);
    EXPECT_STREQ(n.key, "leo");
    EXPECT_EQ(checkName("l e o", taken.data(), 1, &n), NameRefusal::kTaken);
    EXPECT_EQ(checkName("léo", taken.data(), 1, &n), NameRefusal::kTaken);
    EXPECT_EQ(checkName("leon", taken.data(), 1, &n), NameRefusal::kNone);
}

TEST(Names, WordsOfTheListAreRefusedWholeOrAsAWord) {
    struct Case {
        const char* typed;
        NameRefusal want;
    };
    const Case cases[] = {
        {"merde", NameRefusal::kBlocked},    {"MERDE", NameRefusal::kBlocked},
        {"Mérde", NameRefusal::kBlocked},    {"m e r d e", NameRefusal::kBlocked},
        {"m3rd3", NameRefusal::kBlocked},    {"le con", NameRefusal::kBlocked},
        {"c0n", NameRefusal::kBlocked},      {"fuck you", NameRefusal::kBlocked},
        {"fuckyou", NameRefusal::kBlocked},  {"Sh1t", NameRefusal::kBlocked},
        // Words that only hold a listed one stay: a class is full of them.
        {"Lecon", NameRefusal::kNone},       {"Constance", NameRefusal::kNone},
        {"Cassandra", NameRefusal::kNone},   {"Bastien", NameRefusal::kNone},
        {"Dickens", NameRefusal::kNone},     {"Scunthorpe", NameRefusal::kNone},
        {"Basse", NameRefusal::kNone},       {"Pierre 4", NameRefusal::kNone},
    };
    for (const Case& c : cases) {
        Nickname n;
        EXPECT_EQ(checkName(c.typed, nullptr, 0, &n), c.want) << c.typed;
    }
    // Every word of the list is refused as it is written there.
    const WordList list = blockedWords();
    ASSERT_GT(list.count, 20u);
    for (std::size_t k = 0; k < list.count; ++k) {
        Nickname n;
        const NameRefusal why = checkName(list.words[k], nullptr, 0, &n);
        EXPECT_TRUE(why == NameRefusal::kBlocked || why == NameRefusal::kTooShort ||
                    why == NameRefusal::kTooLong)
            << list.words[k];
    }
}

TEST(Names, EveryRefusalHasALine) {
    EXPECT_STREQ(nameRefusalWords(NameRefusal::kNone).line, "");
    for (int k = 1; k < static_cast<int>(NameRefusal::kCount); ++k) {
        const NameWords& words = nameRefusalWords(static_cast<NameRefusal>(k));
        EXPECT_GT(std::string(words.line).size(), 10u) << k;
        EXPECT_GT(std::string(words.logged).size(), 3u) << k;
    }
    EXPECT_GT(std::string(nameRefusalWords(NameRefusal::kCount).line).size(), 5u);
}

}  // namespace
