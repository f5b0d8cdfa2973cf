#include "screens/quiz.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/quit.h"
#include "draw/text.h"
#include "questions/question.h"
#include "questions/question_text.h"
#include "interlude_support.h"

namespace {

namespace fs = std::filesystem;

// One 48-byte record, fields padded with spaces. `sep` and `end` fill the two
// bytes the quiz never reads.
std::string record(std::string question, char digit, std::string rep1, std::string rep2,
                   char sep = '/', char end = '\n') {
    question.resize(33, ' ');
    rep1.resize(6, ' ');
    rep2.resize(6, ' ');
    return question + digit + rep1 + sep + rep2 + end;
}

std::string fourOf(const std::string& one) {
    return one + one + one + one;
}

const std::string kCapital = record("quelle est la capitale", '1', "paris", "rome");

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
        ASSERT_EQ(std::string(line).size(), 47u);
        text += std::string(line) + "\n";
    }
    for (const std::string& bytes : {text, text.substr(0, 191)}) {
        SCOPED_TRACE(bytes.size());
        Question q{};
        ASSERT_TRUE(readFile(bytes, 3, &q));
        EXPECT_STREQ(q.str, "le soleil est une etoile         ");
        EXPECT_EQ(q.goodrep, 1);
        EXPECT_STREQ(q.rep1, "oui   ");
        EXPECT_STREQ(q.rep2, "non   ");
        ASSERT_TRUE(readFile(bytes, 2, &q));
        EXPECT_EQ(q.goodrep, 2);
        EXPECT_STREQ(q.rep2, "quatre");
    }
}

TEST(QuestionFile, AnswerNumberIsTheDigitsValue) {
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
    const struct {
        std::size_t size;
        long count;
    } cases[] = {{0, 0}, {1, 0}, {46, 0}, {47, 1}, {48, 1}, {94, 1}, {95, 2}, {143, 3}, {144, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " bytes");
        const char* path = writeTempFile("question", whole.data(), c.size);
        EXPECT_EQ(questionCount(path), c.count);
        for (long index = -1; index <= 3; ++index) {
            Question q{};
            q.goodrep = 9;
            const bool read = readQuestion(path, index, &q);
            EXPECT_EQ(read, index >= 0 && index < c.count) << "record " << index;
            if (read) {
                EXPECT_EQ(q.str[0], 'a' + index);
                EXPECT_EQ(q.goodrep, index == 1 ? 2 : 1);
            } else {
                EXPECT_EQ(q.goodrep, 9);
            }
        }
    }
    Question q{};
    EXPECT_FALSE(readQuestion("/nonexistent/lv/question", 0, &q));
    EXPECT_EQ(questionCount("/nonexistent/lv/question"), 0);
    EXPECT_EQ(questionCount(std::filesystem::temp_directory_path().c_str()), 0);
}

// ---- results ----

struct ResultCase {
    int rep0, rep1, goodrep, pv;
    int wantPv0, wantPv1;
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
            p.score = 7;
            p.vig = 33;
        }
        const int repPlay[2] = {c.rep0, c.rep1};
        applyQuizResults(playeur, repPlay, c.goodrep);
        EXPECT_EQ(playeur[0].pv, c.wantPv0);
        EXPECT_EQ(playeur[1].pv, c.wantPv1);
        EXPECT_EQ(playeur[0].score, 7 + c.gain0);
        EXPECT_EQ(playeur[1].score, 7 + c.gain1);
        EXPECT_EQ(playeur[0].vig, 33);
    }
}

// ---- answers ----

struct AnswerCase {
    const char* name;
    Layout layout;
    std::vector<SDL_Event> events;
    int want0, want1;
};

SDL_Event secondPad(SDL_Event e) {
    e.jbutton.which = 1;
    return e;
}

// Strike answers 1 and throw answers 2, from whichever device the layout gives
// the player; only presses answer.
TEST(QuizAnswers, EachPlayerAnswersWithItsOwnStrikeAndThrow) {
    constexpr Layout kClassic = Layout::kClassic;
    constexpr Layout kShared = Layout::kShared;
    constexpr Layout kSolo = Layout::kSolo;
    const AnswerCase cases[] = {
        {"q", kClassic, {keyEvent(SDL_KEYDOWN, SDLK_q)}, 0, 1},
        {"w", kClassic, {keyEvent(SDL_KEYDOWN, SDLK_w)}, 0, 2},
        {"right ctrl", kClassic, {keyEvent(SDL_KEYDOWN, SDLK_RCTRL)}, 0, 1},
        {"right shift", kClassic, {keyEvent(SDL_KEYDOWN, SDLK_RSHIFT)}, 0, 2},
        {"q released", kClassic, {keyEvent(SDL_KEYUP, SDLK_q)}, 0, 0},
        {"first key stands",
         kClassic,
         {keyEvent(SDL_KEYDOWN, SDLK_w), keyEvent(SDL_KEYDOWN, SDLK_q)},
         0,
         2},
        {"joystick 1", kClassic, {buttonEvent(SDL_JOYBUTTONDOWN, 1)}, 1, 0},
        {"joystick 3", kClassic, {buttonEvent(SDL_JOYBUTTONDOWN, 3)}, 2, 0},
        {"joystick 3 released", kClassic, {buttonEvent(SDL_JOYBUTTONUP, 3)}, 0, 0},
        {"mouse left", kClassic, {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)}, 1, 0},
        {"mouse right", kClassic, {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)}, 2, 0},
        {"first button stands",
         kClassic,
         {buttonEvent(SDL_MOUSEBUTTONDOWN, 3), buttonEvent(SDL_MOUSEBUTTONDOWN, 1),
          buttonEvent(SDL_JOYBUTTONDOWN, 1)},
         2,
         0},
        {"both",
         kClassic,
         {buttonEvent(SDL_JOYBUTTONDOWN, 1), keyEvent(SDL_KEYDOWN, SDLK_w)},
         1,
         2},
        {"left ctrl and right shift",
         kShared,
         {keyEvent(SDL_KEYDOWN, SDLK_LCTRL), keyEvent(SDL_KEYDOWN, SDLK_RSHIFT)},
         1,
         2},
        {"left shift and right ctrl",
         kShared,
         {keyEvent(SDL_KEYDOWN, SDLK_LSHIFT), keyEvent(SDL_KEYDOWN, SDLK_RCTRL)},
         2,
         1},
        {"q and w are nobody's when sharing",
         kShared,
         {keyEvent(SDL_KEYDOWN, SDLK_q), keyEvent(SDL_KEYDOWN, SDLK_w)},
         0,
         0},
        {"mouse is nobody's when sharing",
         kShared,
         {buttonEvent(SDL_MOUSEBUTTONDOWN, 1), buttonEvent(SDL_MOUSEBUTTONDOWN, 3)},
         0,
         0},
        {"the second gamepad is player 1's",
         kClassic,
         {secondPad(buttonEvent(SDL_JOYBUTTONDOWN, 1)), buttonEvent(SDL_JOYBUTTONDOWN, 3)},
         2,
         1},
        {"alone, the second gamepad answers for the human too",
         kSolo,
         {secondPad(buttonEvent(SDL_JOYBUTTONDOWN, 3))},
         0,
         2},
        {"gamepad 0 still player 0's when sharing",
         kShared,
         {buttonEvent(SDL_JOYBUTTONDOWN, 3)},
         2,
         0},
        {"alone, the gamepad answers for the human",
         kSolo,
         {buttonEvent(SDL_JOYBUTTONDOWN, 3), keyEvent(SDL_KEYDOWN, SDLK_q)},
         0,
         2},
        {"alone, the mouse answers for nobody", kSolo, {buttonEvent(SDL_MOUSEBUTTONDOWN, 1)}, 0, 0},
        {"alone, left ctrl is nobody's", kSolo, {keyEvent(SDL_KEYDOWN, SDLK_LCTRL)}, 0, 0},
        {"other controls",
         kClassic,
         {buttonEvent(SDL_JOYBUTTONDOWN, 0), buttonEvent(SDL_JOYBUTTONDOWN, 2),
          buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE),
          buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP), keyEvent(SDL_KEYDOWN, SDLK_1),
          keyEvent(SDL_KEYDOWN, SDLK_2), keyEvent(SDL_KEYDOWN, SDLK_LEFT),
          keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), keyEvent(SDL_KEYDOWN, SDLK_SPACE),
          keyEvent(SDL_KEYDOWN, SDLK_LCTRL), keyEvent(SDL_KEYDOWN, SDLK_LSHIFT)},
         0,
         0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        int repPlay[2] = {0, 0};
        for (const SDL_Event& event : c.events) {
            takeAnswer(&event, repPlay, c.layout);
        }
        EXPECT_EQ(repPlay[0], c.want0);
        EXPECT_EQ(repPlay[1], c.want1);
    }
}

// ---- the quiz on screen ----

constexpr Rgb kBlack{0, 0, 0};

// A working directory holding lv/question, for the length of a test.
class QuestionDir {
   public:
    explicit QuestionDir(const std::string* bytes) {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / "brevalis-tests" / (std::to_string(getpid()) + "-quiz");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "lv");
        if (bytes != nullptr) {
            std::ofstream(dir_ / "lv" / "question", std::ios::binary) << *bytes;
        }
        fs::current_path(dir_);
    }
    ~QuestionDir() {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

   private:
    fs::path old_, dir_;
};

class Quiz : public InterludeTest {
   protected:
    void SetUp() override {
        InterludeTest::SetUp();
        for (pa& p : playeur) {
            p = pa{};
            p.pv = 80;
            p.score = 10;
            p.vig = 33;
        }
    }
    // Plays the quiz on `bytes` as lv/question with scripted input, drawing
    // from `deck` (a fresh one dealt over the file when null).
    void run(const std::string& bytes, std::vector<Scripted> script, QuizDeck* deck = nullptr) {
        QuestionDir dir(&bytes);
        QuizDeck fresh = dealDeck(kMatchSeed, questionCount("lv/question"));
        playScript(std::move(script), countFrames);
        questC(playeur, hud, screen, layout, deck != nullptr ? deck : &fresh);
    }
    // The record a quiz showed, by the first letter of its question.
    char askedLetter() {
        for (int n = 10; n < 36; ++n) {
            if (pixelAt(screen, 252, 256) == glyphColour(n)) {
                return static_cast<char>('a' + n - 10);
            }
        }
        return '?';
    }
    static constexpr std::uint64_t kMatchSeed = 0x5eed0000002au;
    static void countFrames(Millis elapsed) {
        if (elapsed > 0 && elapsed <= 10000) {
            ++countdownSteps;
        }
    }
    void expectPlayer(int p, int pv, int score) {
        EXPECT_EQ(playeur[p].pv, pv) << "player " << p;
        EXPECT_EQ(playeur[p].score, score) << "player " << p;
        EXPECT_EQ(playeur[p].vig, 33) << "player " << p;
    }
    // The reveal: the right answer's line alone, and a mark per player.
    void expectReveal(SDL_Surface* s, int goodrep, HudCell mark0, HudCell mark1) {
        const Rgb panel = hudColour(kInterlude);
        EXPECT_EQ(pixelAt(s, 270, 287), goodrep == 1 ? glyphColour(1) : panel);
        EXPECT_EQ(pixelAt(s, 356, 287), goodrep == 2 ? glyphColour(2) : panel);
        EXPECT_EQ(pixelAt(s, 272, 332), hudColour(mark0));
        EXPECT_EQ(pixelAt(s, 335, 395), hudColour(mark0));
        EXPECT_EQ(pixelAt(s, 336, 332), hudColour(mark1));
        EXPECT_EQ(pixelAt(s, 399, 395), hudColour(mark1));
    }

    pa playeur[2];
    Layout layout = Layout::kClassic;
    static inline int countdownSteps = 0;
};

TEST_F(Quiz, DrawsTheQuestionAnswersBadgesAndBar) {
    snapshotAt(screen, {1, 3000, 5000, 9990});
    run(fourOf(kCapital), {{2000, keyEvent(SDL_KEYDOWN, SDLK_w)}});
    const Rgb panel = hudColour(kInterlude);

    SDL_Surface* first = snapshot(0);
    ASSERT_NE(first, nullptr);
    // The panel over the frozen arena, both sheets keyed.
    expectPanelOverArena(first);
    EXPECT_EQ(pixelAt(first, 258, 256), panel);  // inside a glyph cell, off its block
    expectText(first, "quelle est la capitale", 252, 256, kSmallCell, panel);
    expectText(first, "1 paris", 270, 287, kSmallCell, panel);
    expectText(first, "2 rome", 356, 287, kSmallCell, panel);
    EXPECT_EQ(pixelAt(first, 272, 332), panel);  // nobody has answered yet
    EXPECT_EQ(pixelAt(first, 336, 332), panel);
    // The full bar: 80 x 10 in black.
    EXPECT_EQ(pixelAt(first, 367, 228), kBlack);
    EXPECT_EQ(pixelAt(first, 446, 237), kBlack);
    EXPECT_EQ(pixelAt(first, 447, 228), panel);
    EXPECT_EQ(pixelAt(first, 367, 238), panel);

    // Player 1's badge once it has answered, whatever the answer.
    ASSERT_NE(snapshot(1), nullptr);
    EXPECT_EQ(pixelAt(snapshot(1), 336, 332), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(snapshot(1), 399, 395), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(snapshot(1), 272, 332), panel);

    // Half the time gone, half the bar; none left at the end.
    ASSERT_NE(snapshot(2), nullptr);
    EXPECT_EQ(pixelAt(snapshot(2), 406, 228), kBlack);
    EXPECT_EQ(pixelAt(snapshot(2), 407, 228), panel);
    ASSERT_NE(snapshot(3), nullptr);
    EXPECT_EQ(pixelAt(snapshot(3), 367, 228), panel);

    // Answer 1 was right: player 0 (silent) and player 1 (w) both wrong.
    expectReveal(screen, 1, kWrong0, kWrong1);
    expectText(screen, "1 paris", 270, 287, kSmallCell, panel);
    expectText(screen, "quelle est la capitale", 252, 256, kSmallCell, panel);
    expectPlayer(0, 40, 10);
    expectPlayer(1, 60, 10);
}

TEST_F(Quiz, NobodyAnsweringRunsTenSecondsAndCostsBoth) {
    countdownSteps = 0;
    run(fourOf(record("deux et deux", '2', "trois", "quatre")), {});
    // Ten seconds of countdown at about 60 frames a second, then the two-second reveal.
    EXPECT_GE(scriptElapsed(), 12000);
    EXPECT_LT(scriptElapsed(), 12000 + 17);
    EXPECT_GE(countdownSteps, 590);
    EXPECT_LE(countdownSteps, 610);
    expectReveal(screen, 2, kWrong0, kWrong1);
    expectPlayer(0, 40, 10);
    expectPlayer(1, 60, 10);
}

TEST_F(Quiz, SecondAnswerEndsTheCountdown) {
    snapshotAt(screen, {2990});
    run(fourOf(kCapital), {
                              {500, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
                              {600, keyEvent(SDL_KEYDOWN, SDLK_p)},
                              {1000, keyEvent(SDL_KEYDOWN, SDLK_q)},
                              {1200, keyEvent(SDL_KEYUP, SDLK_q)},
                              {1500, keyEvent(SDL_KEYDOWN, SDLK_w)},
                              {3000, buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)},
                              {3100, buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)},
                          });
    // The reveal follows the frame that took the second answer.
    EXPECT_GE(scriptElapsed(), 3000 + 2000);
    EXPECT_LT(scriptElapsed(), 3000 + 17 + 2000 + 17);
    ASSERT_NE(snapshot(0), nullptr);
    EXPECT_EQ(pixelAt(snapshot(0), 336, 332), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(snapshot(0), 272, 332), hudColour(kInterlude));
    expectReveal(screen, 1, kWrong0, kRight1);
    expectPlayer(0, 40, 10);
    expectPlayer(1, 80, 50);
    // q's release and the later w were thrown away with Escape and p.
    for (const SDL_Event& e : queuedEvents()) {
        EXPECT_NE(e.type, SDL_KEYDOWN);
        EXPECT_NE(e.type, SDL_KEYUP);
    }
}

// With the answer digit 0 nobody can pick the right answer; only silence matches it.
TEST_F(Quiz, AnswerDigitZeroRewardsThoseWhoKeptQuiet) {
    run(fourOf(record("question sans reponse", '0', "oui", "non")),
        {{1000, keyEvent(SDL_KEYDOWN, SDLK_q)}});
    EXPECT_GE(scriptElapsed(), 12000);
    expectReveal(screen, 0, kRight0, kWrong1);
    expectPlayer(0, 80, 50);
    expectPlayer(1, 60, 10);
}

TEST_F(Quiz, WindowCloseDuringCountdownEndsItAtOnce) {
    run(fourOf(kCapital), {{500, keyEvent(SDL_KEYDOWN, SDLK_q)}, {1500, quitEvent()}});
    EXPECT_TRUE(quitRequested());
    EXPECT_GE(scriptElapsed(), 1500);
    EXPECT_LT(scriptElapsed(), 1500 + 17);
    expectPlayer(0, 80, 10);
    expectPlayer(1, 80, 10);
}

TEST_F(Quiz, WindowCloseDuringRevealEndsItAndLeavesOtherEventsQueued) {
    run(fourOf(kCapital), {
                              {100, keyEvent(SDL_KEYDOWN, SDLK_q)},
                              {200, buttonEvent(SDL_JOYBUTTONDOWN, 1)},
                              {1000, keyEvent(SDL_KEYDOWN, SDLK_p)},
                              {1500, quitEvent()},
                          });
    EXPECT_TRUE(quitRequested());
    EXPECT_GE(scriptElapsed(), 1500);
    EXPECT_LT(scriptElapsed(), 1500 + 17);
    expectPlayer(0, 80, 10);
    expectPlayer(1, 80, 10);
    int keys = 0;
    for (const SDL_Event& e : queuedEvents()) {
        EXPECT_NE(e.type, SDL_QUIT);
        if (e.type == SDL_KEYDOWN) {
            EXPECT_EQ(e.key.keysym.sym, SDLK_p);
            ++keys;
        }
    }
    EXPECT_EQ(keys, 1);
}

TEST_F(Quiz, WithoutAWholeRecordTheQuizIsSkipped) {
    const std::string shortFile = kCapital.substr(0, 46);
    for (const std::string* bytes : {static_cast<const std::string*>(nullptr), &shortFile}) {
        SCOPED_TRACE(bytes == nullptr ? "missing" : "46 bytes");
        QuestionDir dir(bytes);
        QuizDeck deck = dealDeck(kMatchSeed, questionCount("lv/question"));
        playScript({{0, keyEvent(SDL_KEYDOWN, SDLK_q)}});
        questC(playeur, hud, screen, layout, &deck);
        EXPECT_EQ(scriptElapsed(), 0);
        for (const auto& [x, y] :
             {std::pair{240, 204}, {248, 212}, {252, 256}, {367, 228}, {300, 300}, {559, 395}}) {
            EXPECT_EQ(pixelAt(screen, x, y), kArena) << x << "," << y;
        }
        expectPlayer(0, 80, 10);
        expectPlayer(1, 80, 10);
    }
}

const std::vector<Scripted> kBothAnswer = {{0, keyEvent(SDL_KEYDOWN, SDLK_q)},
                                           {0, buttonEvent(SDL_JOYBUTTONDOWN, 1)}};

// Four quizzes of a match ask the deck's cards in order: four different records.
TEST_F(Quiz, AsksTheDecksCardsInOrder) {
    std::string bytes;
    for (const char* question : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        bytes += record(question, '1', "x", "y");
    }
    QuizDeck deck = dealDeck(kMatchSeed, 10);
    std::string asked;
    for (int quiz = 0; quiz < kQuizzesPerMatch; ++quiz) {
        run(bytes, kBothAnswer, &deck);
        asked += askedLetter();
        EXPECT_EQ(asked.back(), 'a' + deckCard(kMatchSeed, quiz, 10)) << "quiz " << quiz;
    }
    EXPECT_EQ(deck.asked, kQuizzesPerMatch);
    EXPECT_EQ(std::set<char>(asked.begin(), asked.end()).size(), 4u) << asked;
}

// Small files: the only record every time, a whole record of 47 bytes, and a
// last record without its end byte.
TEST_F(Quiz, AsksEveryRecordOfASmallFile) {
    const std::string three =
        record("a", '1', "x", "y") + record("b", '2', "x", "y") + record("c", '1', "x", "y");
    const struct {
        const char* name;
        std::string bytes;
        std::string letters;
    } cases[] = {
        {"one record", record("a", '2', "x", "y"), "a"},
        {"47 bytes", record("a", '2', "x", "y").substr(0, 47), "a"},
        {"last end byte missing", three.substr(0, 3 * 48 - 1), "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuizDeck deck = dealDeck(kMatchSeed, recordCount(static_cast<long>(c.bytes.size())));
        std::string asked;
        for (int quiz = 0; quiz < kQuizzesPerMatch; ++quiz) {
            run(c.bytes, kBothAnswer, &deck);
            asked += askedLetter();
        }
        // Every record once before any comes back.
        const std::string firstRound = asked.substr(0, c.letters.size());
        EXPECT_EQ(std::set<char>(firstRound.begin(), firstRound.end()),
                  std::set<char>(c.letters.begin(), c.letters.end()))
            << asked;
        EXPECT_EQ(asked[c.letters.size()], asked[0]) << asked;
    }
}

// The quiz chimes as it opens, ticks through its last three seconds unless
// both have answered by then, and at the reveal plays what the marks say:
// a chime for a right answer, a buzz for a wrong one. Once somebody has
// answered, a player who kept quiet adds no sound.
std::vector<Effect> quizSounds;
TEST_F(Quiz, SoundsFollowTheCountdownAndTheMarks) {
    struct Case {
        const char* what;
        char digit;
        std::vector<Scripted> answers;
        int ticks;
        std::vector<Effect> verdict;
    };
    const SDL_Event p1Says1 = keyEvent(SDL_KEYDOWN, SDLK_q);
    const SDL_Event p1Says2 = keyEvent(SDL_KEYDOWN, SDLK_w);
    const SDL_Event p0Says1 = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    const Case cases[] = {
        {"nobody answers", '1', {}, 3, {Effect::kWrong}},
        {"both right early", '1', {{500, p1Says1}, {900, p0Says1}}, 0, {Effect::kRight}},
        {"both wrong late", '2', {{7500, p1Says1}, {8200, p0Says1}}, 2, {Effect::kWrong}},
        {"they split", '1', {{500, p1Says2}, {600, p0Says1}}, 0, {Effect::kRight, Effect::kWrong}},
        {"one answers right, the other keeps quiet", '2', {{1000, p1Says2}}, 3, {Effect::kRight}},
        {"one answers wrong alone", '1', {{1000, p1Says2}}, 3, {Effect::kWrong}},
        {"no right answer and nobody answers", '0', {}, 3, {Effect::kRight}},
    };
    for (const Case& c : cases) {
        quizSounds.clear();
        audioListen([](Effect e) { quizSounds.push_back(e); });
        run(fourOf(record("une question", c.digit, "un", "deux")), c.answers);
        audioListen(nullptr);
        std::vector<Effect> want{Effect::kQuizOpen};
        want.insert(want.end(), static_cast<std::size_t>(c.ticks), Effect::kQuizTick);
        want.insert(want.end(), c.verdict.begin(), c.verdict.end());
        EXPECT_EQ(quizSounds, want) << c.what;
    }
}

}  // namespace
