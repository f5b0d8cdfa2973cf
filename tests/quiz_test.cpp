/*
 * Checks the quiz from the bytes of a question file to the pixels on the screen. Records are
 * written to temporary files and read back one at a time, and the settling of answers is checked
 * on bare players. The phase tests then drive a whole match one tick at a time: initMatch prepares
 * it, matchStep takes both players' buttons, and the match itself carries the phase, clock,
 * questions, answers and sounds. The panel tests bring a match to the wanted phase in the same way
 * and then draw it, so they depend on that stepping being right.
 */
#include "sim/quiz.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "draw/interlude.h"
#include "draw/text.h"
#include "interlude_support.h"
#include "questions/question.h"
#include "questions/question_text.h"
#include "sim/step.h"

namespace {

namespace fs = std::filesystem;

// One 48-byte record, fields padded with spaces. `sep` and `end` fill the two
// bytes the quiz never reads.
std::string record(std::string question, char digit, std::string rep1, std::string rep2,
                   char sep = '/', char end = '\n') {
    // Pads or cuts each text to its field, which fixes the digit at byte 33, sep at byte 40 and
    // end at byte 47.
    question.resize(33, ' ');
    rep1.resize(6, ' ');
    rep2.resize(6, ' ');
    return question + digit + rep1 + sep + rep2 + end;
}

// Repeats one record to make a file of four, for tests where the index does not matter.
std::string fourOf(const std::string& one) {
    return one + one + one + one;
}

const std::string kCapital = record("quelle est la capitale", '1', "paris", "rome");

// Writes the bytes to a temporary file and reads the record at index from it, counted from 0. The
// size is passed along, so the contents may include bytes that would end a C string.
bool readFile(const std::string& bytes, int index, Question* q) {
    return readQuestion(writeTempFile("question", bytes.data(), bytes.size()), index, q);
}

// ---- the question file ----

TEST(QuestionFile, ReadsEachRecordAtItsOffset) {
    const std::string bytes =
        record("a premiere", '1', "un", "deux", '#', '\xff') +
        record("b seconde", '2', "trois", "quatre", '#', '\xff') +
        record("c troisieme question la plus long", '2', "cinq", "six6six", '#', '\xff') +
        record("d quatrieme", '1', "sept", "huit", '#', '\xff');
    // Fields come back with their padding and end in a zero byte. The third question fills its 33
    // characters, so a read one byte too long would pick up the digit, just as one in the first
    // answer would pick up the # separator.
    const struct {
        const char* str;
        int goodrep;
        const char* rep1;
        const char* rep2;
    } want[4] = {
        {"a premiere                       ", 1, "un    ", "deux  "},
        {"b seconde                        ", 2, "trois ", "quatre"},
        {"c troisieme question la plus long", 2, "cinq  ", "six6si"},  // cut to its field
        {"d quatrieme                      ", 1, "sept  ", "huit  "},
    };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        Question q{};
        ASSERT_TRUE(readFile(bytes, index, &q));
        EXPECT_STREQ(q.str, want[index].str);
        EXPECT_EQ(q.goodrep, want[index].goodrep);
        EXPECT_STREQ(q.rep1, want[index].rep1);
        EXPECT_STREQ(q.rep2, want[index].rep2);
    }
}

// A question file written as four lines of text, each 47 characters and a
// line feed; the last line may lack its line end.
TEST(QuestionFile, ReadsFourTextLines) {
    const char* lines[4] = {
        "combien de pattes a une araignee 2six   |huit  ",
        "quelle couleur a le ciel         1bleu  |vert  ",
        "deux plus deux                   2trois |quatre",
        "le soleil est une etoile         1oui   |non   ",
    };
    std::string text;
    for (const char* line : lines) {
        // Guards the table above: a line of another length would shift the records that follow it.
        ASSERT_EQ(std::string(line).size(), 47u);
        text += std::string(line) + "\n";
    }
    // The second version is cut to 191 bytes, one short of 4 * 48, so it lacks only the last line
    // feed.
    for (const std::string& bytes : {text, text.substr(0, 191)}) {
        SCOPED_TRACE(bytes.size());
        Question q{};
        ASSERT_TRUE(readFile(bytes, 3, &q));
        EXPECT_STREQ(q.str, "le soleil est une etoile         ");
        EXPECT_EQ(q.goodrep, 1);
        EXPECT_STREQ(q.rep1, "oui   ");
        EXPECT_STREQ(q.rep2, "non   ");
        // Reads an earlier record into the same q, which must replace what the fourth one left
        // there.
        ASSERT_TRUE(readFile(bytes, 2, &q));
        EXPECT_EQ(q.goodrep, 2);
        EXPECT_STREQ(q.rep2, "quatre");
    }
}

TEST(QuestionFile, AnswerNumberIsTheDigitsValue) {
    // Reading does not check the range: 7 comes back as 7, and a byte that is not a digit gives 0.
    // The last one is above 127, so it is negative where char is signed.
    for (const auto& [digit, goodrep] :
         {std::pair{'1', 1}, std::pair{'2', 2}, std::pair{'0', 0}, std::pair{'7', 7},
          std::pair{'x', 0}, std::pair{' ', 0}, std::pair{'\xb2', 0}}) {
        SCOPED_TRACE(static_cast<int>(digit));
        Question q{};
        ASSERT_TRUE(readFile(fourOf(record("q", digit, "a", "b")), 0, &q));
        EXPECT_EQ(q.goodrep, goodrep);
    }
}

// A record counts once the file holds its first 47 bytes: the last one may
// lack its end byte; a shorter tail is no record.
TEST(QuestionFile, ReadsARecordOnceItsFirst47BytesAreThere) {
    const std::string whole = record("a premiere", '1', "un", "deux") +
                              record("b seconde", '2', "trois", "quatre") +
                              record("c troisieme", '1', "cinq", "six");
    // Sizes on both sides of each boundary: 46 bytes hold no record and 47 hold one; 94 still hold
    // one and 95, which is 48 + 47, hold two.
    const struct {
        std::size_t size;
        long count;
    } cases[] = {{0, 0}, {1, 0}, {46, 0}, {47, 1}, {48, 1}, {94, 1}, {95, 2}, {143, 3}, {144, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " bytes");
        const char* path = writeTempFile("question", whole.data(), c.size);
        EXPECT_EQ(questionCount(path), c.count);
        // Goes one step past each end, so a negative index and one beyond the last record are both
        // tried.
        for (long index = -1; index <= 3; ++index) {
            Question q{};
            // A marker that no record here contains. It must survive a failed read, which shows
            // that q is left alone.
            q.goodrep = 9;
            const bool read = readQuestion(path, index, &q);
            EXPECT_EQ(read, index >= 0 && index < c.count) << "record " << index;
            if (read) {
                // The questions start with a, b and c, so the first letter tells which record was
                // read.
                EXPECT_EQ(q.str[0], 'a' + index);
                EXPECT_EQ(q.goodrep, index == 1 ? 2 : 1);
            } else {
                EXPECT_EQ(q.goodrep, 9);
            }
        }
    }
    Question q{};
    // A path that cannot be opened, or that names a directory, gives no records and a failed read;
    // it does not stop the program.
    EXPECT_FALSE(readQuestion("/nonexistent/lv/question", 0, &q));
    EXPECT_EQ(questionCount("/nonexistent/lv/question"), 0);
    EXPECT_EQ(questionCount(std::filesystem::temp_directory_path().c_str()), 0);
}

// ---- results ----

struct ResultCase {
    // rep0 and rep1 are the two players' answers, with 0 for none. pv is the health both start
    // from, so one row checks the penalties of both.
    int rep0, rep1, goodrep, pv;
    int wantPv0, wantPv1;
    // Points added to the score, not the final score.
    int gain0, gain1;
};

TEST(QuizResults, RewardOrPenaltyPerPlayer) {
    const ResultCase cases[] = {
        // Both wrong: player 0 pays 40 (1 left from 2..39), player 1 pays 20 (1 left up to 19).
        {2, 2, 1, 39, 1, 19, 0, 0},
        {2, 2, 1, 40, 0, 20, 0, 0},
        {2, 2, 1, 2, 1, 1, 0, 0},
        {2, 2, 1, 1, -39, 1, 0, 0},
        {2, 2, 1, 0, -40, 1, 0, 0},
        {2, 2, 1, 19, 1, 1, 0, 0},
        {2, 2, 1, 20, 1, 0, 0, 0},
        {2, 2, 1, 100, 60, 80, 0, 0},
        {0, 0, 2, 100, 60, 80, 0, 0},  // no answer is a wrong answer
        // Right: back to 80 health whatever it was, 40 points.
        {1, 1, 1, 100, 80, 80, 40, 40},
        {2, 2, 2, 81, 80, 80, 40, 40},
        {1, 1, 1, 5, 80, 80, 40, 40},
        {1, 2, 2, 50, 10, 80, 0, 40},
        {1, 2, 1, 50, 80, 30, 40, 0},
        // A record whose answer byte is not 1 or 2: only silence matches it.
        {0, 1, 0, 50, 80, 30, 40, 0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "answers " << c.rep0 << "," << c.rep1 << " good "
                                          << c.goodrep << " pv " << c.pv);
        pa playeur[2] = {};
        for (pa& p : playeur) {
            p.pv = c.pv;
            // Starting from 7 and not 0 shows that points are added to the score. vig gets a value
            // of its own because settling the quiz must leave it alone.
            p.score = 7;
            p.vig = 33;
        }
        const int repPlay[2] = {c.rep0, c.rep1};
        // An answer is right when it equals goodrep, which is why silence, 0, wins on a record
        // whose answer number is 0.
        applyQuizResults(playeur, repPlay, c.goodrep);
        EXPECT_EQ(playeur[0].pv, c.wantPv0);
        EXPECT_EQ(playeur[1].pv, c.wantPv1);
        EXPECT_EQ(playeur[0].score, 7 + c.gain0);
        EXPECT_EQ(playeur[1].score, 7 + c.gain1);
        EXPECT_EQ(playeur[0].vig, 33);
    }
}

// ---- the quiz as a phase of the match ----

Question question(const char* text, int goodrep, const char* rep1, const char* rep2) {
    Question q{};
    // snprintf cuts to the field and ends it with a zero byte. Unlike questions read from a file,
    // these texts carry no space padding.
    std::snprintf(q.str, sizeof q.str, "%s", text);
    std::snprintf(q.rep1, sizeof q.rep1, "%s", rep1);
    std::snprintf(q.rep2, sizeof q.rep2, "%s", rep2);
    q.goodrep = goodrep;
    return q;
}

// A match whose four questions are held, stepped with nothing pressed until
// the first quiz comes up (one minute of play).
ma atFirstQuiz(int nbplay, std::uint8_t held1 = 0) {
    ma m;
    initMatch(&m, nbplay);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        m.questions[k] = question("quelle est la capitale", 1, "paris", "rome");
        // Marks the question as present. Left at 0, the minute would pass without a quiz.
        m.questionHeld[k] = 1;
    }
    // A minute is 3600 ticks, so the limit of 4000 leaves some room and still ends the loop if the
    // quiz fails to open. Callers find out by checking the phase.
    for (int tick = 0; m.phase == Phase::kPlay && tick < 4000; ++tick) {
        matchStep(&m, TickInput{{0, held1}});
    }
    return m;
}

// One tick's buttons, player 0 first. Despite the name it gives the buttons that are down: the
// match sees a press only when a button was up on the tick before.
TickInput press(std::uint8_t p0, std::uint8_t p1) {
    return TickInput{{p0, p1}};
}

// Steps with `in` until the phase changes (at most `limit` ticks); the ticks run.
int stepWhile(ma* m, Phase phase, TickInput in, int limit = 1000) {
    // The same input is repeated, so a button in it is pressed at most once and then held. A
    // result equal to limit may mean that the phase did not change.
    int ticks = 0;
    while (m->phase == phase && ticks < limit) {
        matchStep(m, in);
        ++ticks;
    }
    return ticks;
}

TEST(QuizPhase, TheFirstMinuteEndsInTheDecksFirstQuestion) {
    ma m = atFirstQuiz(2);
    EXPECT_EQ(m.phase, Phase::kQuiz);
    // timeS[1] holds the minutes and timeS[0] the seconds, so the clock stands at 1:00.
    EXPECT_EQ(m.timeS[1], 1);
    EXPECT_EQ(m.timeS[0], 0);
    EXPECT_EQ(m.quiz, 0);
    EXPECT_EQ(m.deck.asked, 1);
    // sons holds the sounds of the latest tick. atFirstQuiz stops on the tick that opens the quiz,
    // so the opening sound is still there to check.
    EXPECT_NE(m.sons & kSoundQuizOpen, 0u);
}

// Strike answers 1 and throw 2; only a press answers, the first answer
// stands, and the computer never answers.
TEST(QuizPhase, AnswersArePressesAndTheFirstStands) {
    struct Case {
        const char* name;
        int nbplay;
        std::uint8_t heldBefore;  // player 1's buttons through the minute of play
        // One entry per tick, applied in order once the quiz has opened.
        std::vector<TickInput> inputs;
        int want0, want1;
    };
    // In the second case the empty tick releases the buttons, so the swapped ones after it are
    // real presses and still change nothing. A button held since the fight has to be released
    // before it can answer. With nbplay 1, player 0 is the computer and its buttons are ignored.
    const Case cases[] = {
        {"each their own", 2, 0, {press(kButtonStrike, 0), press(0, kButtonThrow)}, 1, 2},
        {"first stands",
         2,
         0,
         {press(kButtonThrow, kButtonStrike), press(0, 0), press(kButtonStrike, kButtonThrow)},
         2,
         1},
        {"held from the fight", 2, kButtonStrike, {press(0, kButtonStrike)}, 0, 0},
        {"released then pressed", 2, kButtonStrike, {press(0, 0), press(0, kButtonStrike)}, 0, 1},
        {"walking is no answer", 2, 0, {press(kButtonUp | kButtonPause, kButtonLeft)}, 0, 0},
        {"the computer keeps quiet", 1, 0, {press(kButtonStrike, kButtonThrow)}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ma m = atFirstQuiz(c.nbplay, c.heldBefore);
        for (const TickInput& in : c.inputs) {
            matchStep(&m, in);
        }
        EXPECT_EQ(m.answers[0], c.want0);
        EXPECT_EQ(m.answers[1], c.want1);
    }
}

TEST(QuizPhase, TenSecondsOrBothAnswersThenTwoSecondsOfRevealThenPlay) {
    ma silent = atFirstQuiz(2);
    // The countdown runs its full length when nobody answers, and the tick that ends it already
    // shows the reveal phase.
    EXPECT_EQ(stepWhile(&silent, Phase::kQuiz, press(0, 0)), kQuizTicks);
    EXPECT_EQ(silent.phase, Phase::kReveal);
    EXPECT_EQ(silent.playeurS[0].pv, 80);  // nothing settled before the reveal ends
    EXPECT_EQ(stepWhile(&silent, Phase::kReveal, press(0, 0)), kRevealTicks);
    EXPECT_EQ(silent.phase, Phase::kPlay);
    // Both started from 80: 80 - 40 leaves 40 for player 0 and 80 - 20 leaves 60 for player 1.
    EXPECT_EQ(silent.playeurS[0].pv, 40);  // both wrong: 40 and 20 health
    EXPECT_EQ(silent.playeurS[1].pv, 60);

    ma quick = atFirstQuiz(2);
    matchStep(&quick, press(kButtonStrike, 0));
    // Player 0's strike is merely held here, since it was pressed on the tick before. Player 1's
    // throw is the second answer and ends the countdown on this same tick.
    matchStep(&quick, press(kButtonStrike, kButtonThrow));
    EXPECT_EQ(quick.phase, Phase::kReveal);
    stepWhile(&quick, Phase::kReveal, press(0, 0));
    EXPECT_EQ(quick.playeurS[0].score, 40);  // player 0 right
    EXPECT_EQ(quick.playeurS[1].pv, 60);     // player 1 wrong
    EXPECT_EQ(quick.timeS[1], 1);            // the clock went on from the minute
    EXPECT_EQ(quick.timeS[0], 0);
}

TEST(QuizPhase, SoundsFollowTheCountdownAndTheMarks) {
    ma m = atFirstQuiz(2);
    std::vector<int> ticked;
    // Ticks count from 1 to match the countdown. At tick 100 player 1 alone answers, so the
    // countdown still runs to its end.
    for (int tick = 1; m.phase == Phase::kQuiz; ++tick) {
        matchStep(&m, press(0, tick == 100 ? kButtonStrike : 0));
        if ((m.sons & kSoundQuizTick) != 0) {
            ticked.push_back(tick);
        }
    }
    // Ten seconds are 600 ticks, so these ticks fall with 180, 120 and 60 left: three, two and one
    // seconds before the end.
    EXPECT_EQ(ticked, (std::vector<int>{420, 480, 540}));
    // Player 1 answered right and player 0 kept quiet: a chime alone.
    EXPECT_EQ(m.sons & (kSoundRight | kSoundWrong), kSoundRight);

    ma split = atFirstQuiz(2);
    // Throw answers 2 and is wrong, strike answers 1 and is right, so the tick that marks them
    // carries both sounds.
    matchStep(&split, press(kButtonThrow, kButtonStrike));
    EXPECT_EQ(split.sons & (kSoundRight | kSoundWrong), kSoundRight | kSoundWrong);
}

TEST(QuizPhase, AQuestionTheFileDidNotHoldIsSkipped) {
    ma m;
    // No question is set after this, so none is marked as held, and the minutes must pass without
    // leaving play.
    initMatch(&m, 2);
    // Runs ten ticks past the second minute, so two quizzes come due within the loop.
    for (int tick = 0; tick < 2 * 60 * kTicksPerSecond + 10; ++tick) {
        matchStep(&m, press(0, 0));
        ASSERT_EQ(m.phase, Phase::kPlay) << "tick " << tick;
    }
    EXPECT_EQ(m.timeS[1], 2);
    // The deck moves on even when the question is missing: two minutes use up two questions.
    EXPECT_EQ(m.deck.asked, 2);
}

TEST(PausePhase, APausePressHoldsTheMatchUntilResumeIsPressedOrReleased) {
    for (const bool byRelease : {false, true}) {
        SCOPED_TRACE(byRelease ? "released" : "pressed");
        ma m;
        initMatch(&m, 2);
        // For the release case the resume button is already down before the pause, so letting it
        // go is what ends the pause. In the other case it is up until it is pressed.
        const std::uint8_t resumeHeld = byRelease ? kButtonResume : 0;
        matchStep(&m, press(0, kButtonRight | resumeHeld));
        // A copy of the whole match after one tick of walking, to compare the frozen state with.
        const ma before = m;
        matchStep(&m, press(kButtonPause, kButtonRight | resumeHeld));
        EXPECT_EQ(m.phase, Phase::kPause);
        for (int tick = 0; tick < 500; ++tick) {  // anything else is ignored
            // Pause is still held and strike goes down, neither of which may resume. Player 1
            // keeps walking and resume does not change, so the match has no reason to leave the
            // pause.
            matchStep(&m, press(kButtonStrike | kButtonPause, kButtonRight | resumeHeld));
        }
        EXPECT_EQ(m.phase, Phase::kPause);
        EXPECT_EQ(m.playeurS[1].dir.x, before.playeurS[1].dir.x);
        EXPECT_EQ(m.secondTicks, before.secondTicks);
        // The one change in the resume button: released in the first case, pressed in the second.
        matchStep(&m, press(0, kButtonRight | (byRelease ? 0 : kButtonResume)));
        EXPECT_EQ(m.phase, Phase::kPlay);
        EXPECT_EQ(m.secondTicks, before.secondTicks);  // the resuming tick plays nothing
        matchStep(&m, press(0, kButtonRight));
        // Exactly one more tick than before the pause: the clock neither caught up on the 500
        // ticks nor lost any.
        EXPECT_EQ(m.secondTicks, before.secondTicks + 1);
    }
}

TEST(EndPhase, TheFifthMinuteShowsTheEndForFourSecondsThenTheMatchIsOver) {
    ma m;
    initMatch(&m, 2);
    int ticks = 0;
    // No questions are held, so no quiz interrupts and each tick is play. The extra ten ticks only
    // keep a match that does not end from looping forever.
    while (m.phase != Phase::kEnd && ticks < 5 * 3600 + 10) {
        matchStep(&m, press(0, 0));
        ++ticks;
    }
    // Five minutes of 3600 ticks make 18000, and the end must begin on that tick exactly.
    EXPECT_EQ(ticks, 5 * 3600);
    EXPECT_NE(m.sons & kSoundFanfare, 0u);
    EXPECT_EQ(m.timeS[1], 5);
    EXPECT_EQ(stepWhile(&m, Phase::kEnd, press(0, 0)), kEndTicks);
    EXPECT_TRUE(matchOver(&m));
}

// ---- the panels ----

constexpr Rgb kBlack{0, 0, 0};

// Adds drawing a match to the shared interlude fixture, which provides hud and screen.
class QuizPanel : public InterludeTest {
   protected:
    void draw(const ma& m) { drawInterlude(&m, hud, screen); }
};

TEST_F(QuizPanel, TheCountdownShowsTheQuestionAnswersBadgesAndBar) {
    ma m = atFirstQuiz(2);
    const Rgb panel = hudColour(kInterlude);
    draw(m);
    expectPanelOverArena(screen);
    expectText(screen, "quelle est la capitale", 252, 256, kSmallCell, panel);
    expectText(screen, "1 paris", 270, 287, kSmallCell, panel);
    expectText(screen, "2 rome", 356, 287, kSmallCell, panel);
    // One point in each player's badge, player 0 on the left and player 1 on the right. Both show
    // the panel's background until an answer is given.
    EXPECT_EQ(pixelAt(screen, 272, 332), panel);  // nobody has answered yet
    EXPECT_EQ(pixelAt(screen, 336, 332), panel);
    EXPECT_EQ(pixelAt(screen, 367, 228), kBlack);  // the full bar, 80 x 10
    EXPECT_EQ(pixelAt(screen, 446, 237), kBlack);
    // The bar covers columns 367 to 446, which is 80 pixels, so column 447 is the first one
    // outside it.
    EXPECT_EQ(pixelAt(screen, 447, 228), panel);

    matchStep(&m, press(0, kButtonThrow));  // player 1's badge, whatever the answer
    // The press above took one tick, so this brings the total to exactly half the countdown.
    stepWhile(&m, Phase::kQuiz, press(0, kButtonThrow), kQuizTicks / 2 - 1);
    draw(m);
    // The badge appears for a wrong answer just as for a right one, so the panel does not give the
    // result away before the reveal.
    EXPECT_EQ(pixelAt(screen, 336, 332), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(screen, 272, 332), panel);
    // Half of 80 is 40 pixels, columns 367 to 406; column 407 has gone back to the background.
    EXPECT_EQ(pixelAt(screen, 406, 228), kBlack);  // half the time, half the bar
    EXPECT_EQ(pixelAt(screen, 407, 228), panel);
}

// A question written with apostrophes and hyphens, through the question tool
// and the file, shows them on the panel in the font's own cells.
TEST_F(QuizPanel, TheQuestionShowsItsApostrophesAndHyphens) {
    std::string records;
    std::vector<QuestionProblem> problems;
    ASSERT_TRUE(
        compileQuestions("D’où vient l'eau de Saint-Malo\n- -5\n* l'eau\n", &records, &problems));
    ma m = atFirstQuiz(2);
    // Goes through a real file, so the question arrives padded with spaces as it would in the
    // game, and replaces the one the open quiz was asking.
    ASSERT_TRUE(readFile(fourOf(records), 0, &m.questions[m.quiz]));
    draw(m);
    const Rgb panel = hudColour(kInterlude);
    expectText(screen, "d'ou vient l'eau de saint-malo", 252, 256, kSmallCell, panel);
    expectText(screen, "1 -5", 270, 287, kSmallCell, panel);
    expectText(screen, "2 l'eau", 356, 287, kSmallCell, panel);
}

TEST_F(QuizPanel, TheRevealShowsTheRightAnswerAndEachMark) {
    ma m = atFirstQuiz(2);
    // Strike is the right answer and throw the wrong one. With both given, the reveal starts on
    // this tick.
    matchStep(&m, press(kButtonStrike, kButtonThrow));
    ASSERT_EQ(m.phase, Phase::kReveal);
    draw(m);
    const Rgb panel = hudColour(kInterlude);
    // The pixel at the corner of each answer tells them apart: the right one is marked with a
    // glyph colour, the other keeps the panel's background.
    EXPECT_EQ(pixelAt(screen, 270, 287), glyphColour(1));
    EXPECT_EQ(pixelAt(screen, 356, 287), panel);
    EXPECT_EQ(pixelAt(screen, 272, 332), hudColour(kRight0));
    EXPECT_EQ(pixelAt(screen, 336, 332), hudColour(kWrong1));
}

TEST_F(QuizPanel, ThePauseAndTheEndHaveTheirPanels) {
    ma m;
    initMatch(&m, 2);
    // The pause comes from player 1 here, so either player can open it.
    matchStep(&m, press(0, kButtonPause));
    draw(m);
    const Rgb panel = hudColour(kInterlude);
    expectPanelOverArena(screen);
    expectText(screen, "Pause", 370, 256, kSmallCell, panel);
    expectText(screen, "appuyer sur espace pour reprendre", 252, 280, kSmallCell, panel);

    // The phase is set by hand to avoid playing five minutes, with its tick count back at 0 as for
    // a phase that has just begun.
    m.phase = Phase::kEnd;
    m.phaseTicks = 0;
    m.playeurS[1].score = 12;
    draw(m);
    expectText(screen, "le major est le joueur n1", 252, 256, kSmallCell, panel);
    expectText(screen, "avec 12 point", 270, 287, kSmallCell, panel);
    EXPECT_EQ(pixelAt(screen, 444, 284), hudColour(kBadge1));
    // Player 0 now has the same 12 points, so the winner's line must give way to the tie on the
    // same screen.
    m.playeurS[0].score = 12;
    draw(m);
    expectText(screen, "egalie des deux joueur", 252, 256, kSmallCell, panel);
}

}  // namespace
