// The quiz's deck: which record each question of a match comes from.

#include "sim/deck.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "alloc_count.h"
#include "platform/seed.h"
#include "questions/question.h"
#include "questions/shuffle.h"
#include "support.h"

namespace {

// Both ends of the seed range are here, 0 and all ones, and a value whose low 32 bits are all set.
constexpr std::uint64_t kSeeds[] = {0, 1, 0x00000001ffffffffu, 0xdeadbeef12345678u, ~0ull};
constexpr long kCounts[] = {1, 2, 3, 4, 5, 7, 48, 120, 236, 1000, 4097};

std::vector<long> matchCards(std::uint64_t seed, long count) {
    QuizDeck deck = dealDeck(seed, count);
    std::vector<long> cards;
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        cards.push_back(drawCard(&deck));
    }
    return cards;
}

TEST(QuizDeck, EachCycleDealsEveryRecordOnceInTheSameOrder) {
    for (const std::uint64_t seed : kSeeds) {
        for (const long count : kCounts) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " count " << count);
            std::vector<bool> dealt(static_cast<std::size_t>(count), false);
            for (long position = 0; position < count; ++position) {
                const long card = deckCard(seed, position, count);
                // These two checks must stop the test: card indexes dealt just below, and a value
                // outside 0 to count - 1 would reach past it. With count draws in range and none
                // twice, no record is left out.
                ASSERT_GE(card, 0);
                ASSERT_LT(card, count);
                EXPECT_FALSE(dealt[static_cast<std::size_t>(card)])
                    << "record " << card << " twice";
                dealt[static_cast<std::size_t>(card)] = true;
                // The deck starts over after count cards: with 3 records, position 3 gives the
                // card of position 0 again.
                EXPECT_EQ(deckCard(seed, position + count, count), card);
            }
        }
    }
}

TEST(QuizDeck, NoRepeatWithinAMatchUntilEveryRecordIsAsked) {
    // nextMatchSeed draws on state kept between calls, so each test using it seeds the run first
    // and does not depend on the tests before it.
    shuffleQuestions(7);
    for (const long count : kCounts) {
        for (int match = 0; match < 40; ++match) {
            const std::vector<long> cards = matchCards(nextMatchSeed(), count);
            for (std::size_t i = 0; i < cards.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    // A repeat only once the whole file has been asked, and
                    // then in the same order.
                    if (i - j < static_cast<std::size_t>(count)) {
                        EXPECT_NE(cards[i], cards[j]) << count << " records, match " << match;
                    } else if (i - j == static_cast<std::size_t>(count)) {
                        // With 3 records, draws 0 to 2 differ and draw 3 equals draw 0. Longer
                        // gaps need no check of their own: draw 6 equals draw 3, which equals draw
                        // 0.
                        EXPECT_EQ(cards[i], cards[j]) << count << " records, match " << match;
                    }
                }
            }
        }
    }
}

// Matches in a row go on through the run's shuffle, so a bank is asked whole
// before any question comes back.
TEST(QuizDeck, EveryRecordReachedOverEnoughMatches) {
    for (const std::uint64_t runSeed : {1ull, 2ull, 0xfeedull}) {
        for (const long count : {5L, 10L, 120L, 237L}) {
            shuffleQuestions(runSeed);
            std::set<long> asked;
            // Rounded up, so a bank that does not fill its last match is still asked whole. The
            // surplus draws of that match may repeat and are skipped below.
            const long matches = (count + kQuizzesPerMatch - 1) / kQuizzesPerMatch;
            long questions = 0;
            for (long match = 0; match < matches; ++match) {
                for (const long card : matchCards(nextMatchSeed(), count)) {
                    if (questions++ < count) {
                        EXPECT_TRUE(asked.insert(card).second)
                            << "record " << card << " again after " << questions << " questions";
                    }
                }
            }
            EXPECT_EQ(static_cast<long>(asked.size()), count) << "run seed " << runSeed;
        }
    }
}

TEST(QuizDeck, TheDrawDependsOnTheMatchSeedAlone) {
    shuffleQuestions(3);
    const std::uint64_t seed = nextMatchSeed();
    const std::vector<long> first = matchCards(seed, 120);
    shuffleQuestions(99);  // whatever the run does meanwhile
    nextMatchSeed();
    EXPECT_EQ(matchCards(seed, 120), first);
    EXPECT_NE(matchCards(seed + 1, 120), first);
}

TEST(QuizDeck, RunsSeededDifferentlyAskDifferentQuestions) {
    std::set<std::vector<long>> firstMatches;
    for (std::uint64_t runSeed = 1; runSeed <= 20; ++runSeed) {
        shuffleQuestions(runSeed);
        firstMatches.insert(matchCards(nextMatchSeed(), 120));
    }
    // Each entry is a whole ordered list, so two runs fall together only if they ask the same
    // records in the same order.
    EXPECT_EQ(firstMatches.size(), 20u);
    // Two matches in a row of one run share no question.
    shuffleQuestions(5);
    const std::vector<long> one = matchCards(nextMatchSeed(), 120);
    // The second match goes on where the first stopped. Sharing nothing needs a bank at least two
    // matches long, so 120 cannot be lowered at will.
    const std::vector<long> two = matchCards(nextMatchSeed(), 120);
    for (const long card : two) {
        EXPECT_EQ(std::count(one.begin(), one.end(), card), 0) << card;
    }
    // Start-up seeds differ from run to run.
    EXPECT_NE(freshSeed(), freshSeed());
}

TEST(QuizDeck, AnEmptyFileDealsNothing) {
    QuizDeck deck = dealDeck(42, 0);
    // Record numbers start at 0, so -1 can only mean that there is nothing to ask. A negative
    // count is treated like an empty file.
    EXPECT_EQ(drawCard(&deck), -1);
    deck = dealDeck(42, -5);
    EXPECT_EQ(drawCard(&deck), -1);
}

// Drawing and reading a question happen in the middle of a match.
TEST(QuizDeck, DrawingAndReadingAllocateNothing) {
    // The file is built, written and counted before the measurement, since a growing string
    // allocates.
    std::string bytes;
    for (int k = 0; k < 300; ++k) {
        bytes += "une question de plus             1oui    non   \n";
    }
    const char* path = writeTempFile("deck-question", bytes.data(), bytes.size());
    QuizDeck deck = dealDeck(0x1234567890abcdefu, questionCount(path));
    ASSERT_EQ(deck.count, 300);
    Question q{};
    int read = 0;
    // Only drawing and reading run inside the lambda, so nothing the test does around them is
    // counted.
    EXPECT_EQ(allocationsDuring([&] {
                  for (int k = 0; k < kQuizzesPerMatch; ++k) {
                      read += readQuestion(path, drawCard(&deck), &q) ? 1 : 0;
                  }
              }),
              0);
    // Without this, reads that all failed could pass as allocating nothing.
    EXPECT_EQ(read, kQuizzesPerMatch);
}

}  // namespace
