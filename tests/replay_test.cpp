// Recording a match as its inputs and playing it again: the replay comes to
// the very state the match ended in, the file says what is wrong with it when
// it cannot be played, and the recorded regression matches keep their digests.

#include "replay/replay.h"

#include <cinttypes>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/text.h"
#include "platform/quit.h"
#include "questions/shuffle.h"
#include "replay/replay_run.h"
#include "screen_loops.h"
#include "screens/replay_view.h"
#include "sim/digest.h"
#include "sim/step.h"
#include "whole_match.h"

namespace {

std::vector<std::uint8_t> recordedBytes() {
    const Recording* r = matchRecording();
    return std::vector<std::uint8_t>(r->bytes, r->bytes + r->size);
}

using ReplayTest = WholeMatchTest;

TEST_F(ReplayTest, AReplayComesToTheStateTheMatchEndedIn) {
    struct Case {
        const char* what;
        std::uint64_t seed;
        const char* level;
        int nbplay;
        Millis length;
        MatchEnd end;
    };
    const Case cases[] = {
        {"two players, whole match", 3, "lv/lv1", 2, 400000, MatchEnd::kTimeUp},
        {"against the computer", 5, "lv/lv2", 1, 400000, MatchEnd::kTimeUp},
        {"open arena, left with Escape", 7, "", 2, 100000, MatchEnd::kLeft},
        {"window closed", 11, "lv/lv1", 1, 80000, MatchEnd::kClosed},
    };
    for (const Case& c : cases) {
        clearQuitRequest();
        RandomInput input = randomInput(c.seed, c.length, false);
        if (c.end == MatchEnd::kLeft) {
            input.script.push_back({c.length, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
        } else if (c.end == MatchEnd::kClosed) {
            input.script.push_back({c.length, quitEvent()});
        }
        play(input, c.level, c.nbplay);
        const std::vector<std::uint8_t> bytes = recordedBytes();
        Replay replay;
        ASSERT_EQ(readReplay(bytes.data(), bytes.size(), &replay), ReplayVerdict::kOk) << c.what;
        EXPECT_EQ(replay.end, c.end) << c.what;
        EXPECT_EQ(replay.setup.players, c.nbplay) << c.what;
        EXPECT_STREQ(replay.level, c.level) << c.what;
        ReplayRun run;
        runReplayToEnd(&run, &replay);
        EXPECT_EQ(matchDigest(&run.m), replay.digest) << c.what;
        EXPECT_EQ(run.ticks, replay.endTick) << c.what;
        EXPECT_EQ(matchOver(&run.m), c.end == MatchEnd::kTimeUp) << c.what;
        drainEvents();
    }
}

// The replay's window draws the match from its state, as the match screen
// does: the pause and the quiz show their panels where they were played, the
// quiz with its question and answers.
TEST_F(ReplayTest, TheWindowShowsThePauseAndTheQuizAsPlayed) {
    RandomInput input{{{5000, keyEvent(SDL_KEYDOWN, SDLK_p)},
                       {7000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)},
                       {70000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}},
                      -1,
                      -1};
    play(input, "lv/lv1", 2);
    const std::vector<std::uint8_t> bytes = recordedBytes();
    Replay replay;
    ASSERT_EQ(readReplay(bytes.data(), bytes.size(), &replay), ReplayVerdict::kOk);
    ASSERT_EQ(replay.setup.questionHeld[0], 1);
    // Paused from 5 s to 7 s; the first quiz after a minute of play, at 62 s.
    snapshotAt(screen, {6000, 63000});
    playScript({});
    const MatchSheets sheets{screen, playeur, item, fond, objet, hud, typo};
    playReplay(&replay, &sheets);
    const Rgb panel = hudColour(kInterlude);
    ASSERT_NE(snapshot(1), nullptr);
    expectText(snapshot(0), "Pause", 370, 256, kSmallCell, panel);
    expectText(snapshot(1), replay.setup.questions[0].str, 252, 256, kSmallCell, panel);
    expectText(snapshot(1), (std::string("1 ") + replay.setup.questions[0].rep1).c_str(), 270, 287,
               kSmallCell, panel);
}

TEST_F(ReplayTest, TheLastMatchIsKeptInTheStateDirectory) {
    play(randomInput(2, 20000, false), "lv/lv2", 2);
    const std::string path = (dir / "state/brevalis/last-match.replay").string();
    EXPECT_EQ(lastMatchPath(), path);
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> saved{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(saved, recordedBytes());
    static std::uint8_t buffer[kReplayMax];
    Replay replay;
    EXPECT_EQ(loadReplay(path.c_str(), buffer, &replay), ReplayVerdict::kOk);
    EXPECT_EQ(loadReplay((path + "-missing").c_str(), buffer, &replay), ReplayVerdict::kUnreadable);
}

TEST_F(ReplayTest, WithoutAStateHomeTheHomeDirectoryIsUsed) {
    struct Case {
        const char* state;
        const char* home;
        const char* path;
    };
    const Case cases[] = {
        {"/s", "/h", "/s/brevalis/last-match.replay"},
        {"relative", "/h", "/h/.local/state/brevalis/last-match.replay"},
        {nullptr, "/h", "/h/.local/state/brevalis/last-match.replay"},
        {nullptr, nullptr, nullptr},
    };
    const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const std::string oldState = std::getenv("XDG_STATE_HOME");
    for (const Case& c : cases) {
        c.state != nullptr ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
        c.home != nullptr ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(lastMatchPath(), c.path != nullptr ? c.path : "");
    }
    setenv("HOME", oldHome.c_str(), 1);
    setenv("XDG_STATE_HOME", oldState.c_str(), 1);
}

TEST_F(ReplayTest, ADamagedOrForeignReplayIsRefused) {
    play(randomInput(9, 30000, false), "lv/lv1", 2);
    const std::vector<std::uint8_t> good = recordedBytes();
    Replay replay;
    ASSERT_EQ(readReplay(good.data(), good.size(), &replay), ReplayVerdict::kOk);
    // Cut anywhere.
    for (std::size_t n = 0; n < good.size(); ++n) {
        ASSERT_EQ(readReplay(good.data(), n, &replay), ReplayVerdict::kDamaged) << "cut at " << n;
    }
    // One bit changed anywhere: the format and rules bytes say another
    // version, every other byte a damaged file.
    for (std::size_t k = 0; k < good.size(); ++k) {
        std::vector<std::uint8_t> bad = good;
        bad[k] ^= static_cast<std::uint8_t>(1u << (k % 8));
        const ReplayVerdict want =
            k == 4 || k == 5 ? ReplayVerdict::kOtherVersion : ReplayVerdict::kDamaged;
        ASSERT_EQ(readReplay(bad.data(), bad.size(), &replay), want) << "byte " << k;
    }
    // One byte too many.
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(readReplay(longer.data(), longer.size(), &replay), ReplayVerdict::kDamaged);
}

TEST_F(ReplayTest, EachRefusalIsOneLineThatSaysWhy) {
    Replay replay{};
    std::strcpy(replay.gameVersion, "0.9.0");
    struct Case {
        ReplayVerdict verdict;
        const char* says;
    };
    const Case cases[] = {
        {ReplayVerdict::kUnreadable, "introuvable"},
        {ReplayVerdict::kOtherVersion, "autre version du jeu (0.9.0)"},
        {ReplayVerdict::kDamaged, "abimee"},
    };
    for (const Case& c : cases) {
        char line[512];
        describeVerdict(c.verdict, &replay, "/tmp/x.replay", line, sizeof line);
        EXPECT_NE(std::strstr(line, c.says), nullptr) << line;
        EXPECT_NE(std::strstr(line, "/tmp/x.replay"), nullptr) << line;
        EXPECT_EQ(std::strchr(line, '\n'), nullptr) << line;
    }
}

// The version named in a foreign replay comes from the file: its line breaks,
// escapes and other bytes must not reach the console as they are.
TEST_F(ReplayTest, AForeignVersionIsShownAsPlainText) {
    const std::uint8_t file[] = {'B', 'R', 'V', 'R', 2, 1, 7, '2', '\n', 'x', 0x1b, '[', 'm', 0xe9};
    Replay replay;
    ASSERT_EQ(readReplay(file, sizeof file, &replay), ReplayVerdict::kOtherVersion);
    char line[512];
    describeVerdict(ReplayVerdict::kOtherVersion, &replay, "/tmp/x.replay", line, sizeof line);
    EXPECT_NE(std::strstr(line, "autre version du jeu (2?x?[m?)"), nullptr) << line;
    for (const char* c = line; *c != '\0'; ++c) {
        EXPECT_TRUE(*c >= 0x20 && *c < 0x7f) << "byte " << (c - line) << " of " << line;
    }
}

// Records the regression replays again, after a deliberate change of the
// rules (with kRulesVersion raised): run this test alone with
// --gtest_also_run_disabled_tests, then put the digests and scores it prints
// in the test below.
TEST_F(ReplayTest, DISABLED_RecordTheRegressionReplays) {
    struct Case {
        const char* file;
        std::uint64_t seed;
        const char* level;
        int nbplay;
    };
    const Case cases[] = {{"two-players.replay", 34, "lv/lv1", 2},
                          {"against-the-computer.replay", 5, "lv/lv2", 1},
                          {"open-arena.replay", 14, "", 2}};
    for (const Case& c : cases) {
        shuffleQuestions(c.seed);
        play(randomInput(c.seed, 400000, false), c.level, c.nbplay);
        const std::vector<std::uint8_t> bytes = recordedBytes();
        Replay replay;
        ASSERT_EQ(readReplay(bytes.data(), bytes.size(), &replay), ReplayVerdict::kOk);
        ASSERT_EQ(replay.end, MatchEnd::kTimeUp);
        std::ofstream(std::string(REPLAY_DIR) + "/" + c.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        static ReplayRun run;
        runReplayToEnd(&run, &replay);
        std::printf("{\"%s\", 0x%016" PRIx64 "ULL, %d, %d},\n", c.file, replay.digest,
                    run.m.playeurS[0].score, run.m.playeurS[1].score);
        drainEvents();
    }
}

// Matches recorded once and kept: any change to a rule of the match shows
// here as another digest. A deliberate change of the rules raises
// kRulesVersion and records these again (above).
TEST(RegressionReplay, KeepTheirDigests) {
    struct Case {
        const char* file;
        std::uint64_t digest;
        int score0, score1;
    };
    const Case cases[] = {
        {"two-players.replay", 0x517072b71299346bULL, 20, 80},
        {"against-the-computer.replay", 0xac3baa981f44d1a7ULL, 298, 0},
        {"open-arena.replay", 0x8919b2cfe8bd3b32ULL, 0, 20},
    };
    static std::uint8_t buffer[kReplayMax];
    static ReplayRun run;
    for (const Case& c : cases) {
        const std::string path = std::string(REPLAY_DIR) + "/" + c.file;
        Replay replay;
        ASSERT_EQ(loadReplay(path.c_str(), buffer, &replay), ReplayVerdict::kOk) << c.file;
        runReplayToEnd(&run, &replay);
        EXPECT_EQ(matchDigest(&run.m), c.digest) << c.file;
        EXPECT_EQ(replay.digest, c.digest) << c.file;
        EXPECT_EQ(run.m.playeurS[0].score, c.score0) << c.file;
        EXPECT_EQ(run.m.playeurS[1].score, c.score1) << c.file;
        EXPECT_EQ(run.m.timeS[1], 5) << c.file;
    }
}

}  // namespace
