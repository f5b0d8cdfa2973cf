// The watcher's screen, fed by hand what the lobby server hands on: it waits
// naming the room, catches up at once with a match already under way, then
// follows one tick a frame with the room's code in the corner; it ends with
// the line for how the match ended and keeps a replay that plays to the
// state the players' match ended in.

#include "screens/watch_view.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "draw/text.h"
#include "late_answer.h"
#include "net/match_start.h"
#include "net/watch.h"
#include "platform/lookup.h"
#include "platform/settings.h"
#include "questions/match_files.h"
#include "questions/question_file.h"
#include "random_input.h"
#include "replay/replay_run.h"
#include "sim/digest.h"
#include "sim/step.h"
#include "whole_match.h"

namespace {

constexpr const char* kCode = "7KX2QD";
constexpr Rgb kBlack{0, 0, 0};

// A UDP port on 127.0.0.1 that takes what is sent and never answers: the
// watcher's link waits there as at a server that has not answered yet.
struct SilentServer {
    int fd = -1;
    std::uint16_t port = 0;
    SilentServer() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
            port = ntohs(at.sin_port);
        }
    }
    ~SilentServer() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Whether a datagram reached the silent server within `waitMs` (real time);
// what came is taken.
bool datagramCame(const SilentServer& server, int waitMs) {
    pollfd ready{server.fd, POLLIN, 0};
    if (poll(&ready, 1, waitMs) != 1) {
        return false;
    }
    char bytes[2048];
    return recv(server.fd, bytes, sizeof bytes, 0) >= 0;
}

// Both players' buttons for `ticks` ticks: held for a while, then others,
// never a pause, so that the match runs to its end.
std::vector<TickInput> playersInput(std::uint64_t seed, std::uint32_t ticks) {
    Lcg lcg{seed};
    std::vector<TickInput> inputs(ticks);
    TickInput held{};
    for (std::uint32_t t = 0; t < ticks; ++t) {
        if (t % 20 == 0) {
            held.buttons[0] = static_cast<std::uint8_t>(lcg.below(64));
            held.buttons[1] = static_cast<std::uint8_t>(lcg.below(64));
        }
        inputs[t] = held;
    }
    return inputs;
}

Message seated() {
    Message m{};
    m.kind = MessageKind::kWatching;
    std::memcpy(m.code, kCode, kCodeLength);
    return m;
}

Message matchStart(const MatchSetup& setup) {
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = startFromSetup(setup, 1, 2);
    Message m{};
    m.kind = MessageKind::kMatchStart;
    m.relay.size = static_cast<std::uint16_t>(writePacket(p, m.relay.bytes));
    return m;
}

// The server's messages of the inputs of ticks [0, inputs.size()).
void feedInputs(WatchFeed* feed, const std::vector<TickInput>& inputs) {
    Message m{};
    m.kind = MessageKind::kMatchInputs;
    for (std::uint32_t from = 0; from < inputs.size(); from += kMatchInputsMax) {
        m.inputs.from = from;
        m.inputs.count = static_cast<std::uint16_t>(
            std::min<std::size_t>(kMatchInputsMax, inputs.size() - from));
        for (std::uint32_t k = 0; k < m.inputs.count; ++k) {
            m.inputs.buttons[k][0] = inputs[from + k].buttons[0];
            m.inputs.buttons[k][1] = inputs[from + k].buttons[1];
        }
        feedTake(feed, m);
    }
}

// The players' match with those inputs, to its end or to `ticks`: the tick
// it stopped at and its digest.
std::uint32_t playedTo(const MatchSetup& sent, const std::vector<TickInput>& inputs,
                       std::uint32_t ticks, std::uint64_t* digest) {
    static ma m;
    const Start start = startFromSetup(sent, 1, 2);
    buildMatch(setupFromStart(start), &m);
    std::uint32_t t = 0;
    while (t < ticks && !matchOver(&m)) {
        matchStep(&m, inputs[t++]);
    }
    *digest = matchDigest(&m);
    return t;
}

class WatchScreenTest : public WholeMatchTest {
   protected:
    void SetUp() override {
        WholeMatchTest::SetUp();
        ASSERT_NE(silent.port, 0);
        std::snprintf(server, sizeof server, "127.0.0.1:%u", silent.port);
        clockUseVirtual();
    }
    MatchSheets sheets() const { return {screen, playeur, item, fond, objet, hud, typo}; }
    // One pass after the next tick came due.
    bool pass(WatchScreen* s) {
        clockSleep(untilNextTick(&s->pace));
        return watchPass(s);
    }

    SilentServer silent;
    char server[kSettingsAddressMax] = {};  // the lobby server the settings name
    static Watching watching;               // the top screen's in the game
};

Watching WatchScreenTest::watching;

// However the match ends, the watcher catches up with what is held at once,
// then follows one tick a frame; its replay ends on the state the players'
// match ended in, and the line says how it ended.
TEST_F(WatchScreenTest, CatchesUpFollowsAndKeepsTheMatchAsItEnded) {
    struct Case {
        const char* what;
        std::uint32_t ticks;  // of the players' inputs
        bool toTheEnd;        // the match reaches its end screen within them
        bool overTold;        // the host says how many ticks ran; else the room closes
        MatchEnd end;
        const char* line;
    };
    const Case cases[] = {
        {"to the end screen", 24000, true, true, MatchEnd::kTimeUp, "La partie est finie"},
        {"a player left", 600, false, true, MatchEnd::kLeft, "Un joueur a quitte la partie"},
        {"the room closed", 300, false, false, MatchEnd::kLeft, "Un joueur a quitte la partie"},
    };
    const MatchSheets shown = sheets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MatchSetup setup = setupFromFiles(2, 17, "lv/lv1", questionFile());
        std::vector<TickInput> inputs = playersInput(c.ticks, c.ticks);
        std::uint64_t digest = 0;
        const std::uint32_t held = playedTo(setup, inputs, c.ticks, &digest);
        ASSERT_EQ(held < c.ticks, c.toTheEnd);
        inputs.resize(held);  // the server holds no more than the match ran

        static WatchScreen s;
        ASSERT_TRUE(startWatchScreen(&s, &watching, &shown, "7kx2qd", server));
        WatchFeed* feed = &s.watching->feed;
        feedTake(feed, seated());
        testing::internal::CaptureStdout();
        const bool on = pass(&s);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Regarde la salle 7KX2QD\n");
        ASSERT_TRUE(on);
        expectText(screen, "regarder la salle 7KX2QD", 40, 200, kSmallCell, kBlack);
        expectText(screen, "en attente du debut de la partie", 40, 240, kSmallCell, kBlack);

        feedTake(feed, matchStart(setup));
        feedInputs(feed, inputs);
        if (c.overTold) {
            Message over{};
            over.kind = MessageKind::kMatchOver;
            over.ticks = held;
            feedTake(feed, over);
        } else {
            feed->closed = true;
        }
        ASSERT_TRUE(pass(&s));
        EXPECT_EQ(s.watching->played, held - kWatchLead) << "no catch-up at once";
        ASSERT_TRUE(pass(&s));
        EXPECT_EQ(s.watching->played, held - kWatchLead + 1) << "not one tick a frame";
        // The room's code, right-aligned in the corner after "spectateur  salle ".
        const int corner = 796 - 24 * (kSmallCell - 4);
        expectText(screen, "7KX2QD", corner + 18 * (kSmallCell - 4), 576, kSmallCell, kBlack);
        EXPECT_NE(watchPhaseShown(), -1);
        int passes = 2;
        while (pass(&s) && passes < 200) {
            ++passes;
        }
        EXPECT_LE(passes, static_cast<int>(kWatchLead) + 2) << "the watch did not end";
        testing::internal::CaptureStdout();
        endWatchScreen(&s);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Partie enregistree dans "), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(c.line) + "\n"), std::string::npos) << out;
        EXPECT_EQ(watchTicksPlayed(&s), held);

        static std::uint8_t bytes[kReplayMax];
        Replay replay;
        ASSERT_EQ(loadReplay(lastMatchPath().c_str(), bytes, &replay), ReplayVerdict::kOk);
        EXPECT_EQ(replay.end, c.end);
        EXPECT_EQ(replay.endTick, held);
        EXPECT_EQ(replay.digest, digest);
        static ReplayRun run;
        runReplayToEnd(&run, &replay);
        EXPECT_EQ(matchDigest(&run.m), digest);
    }
}

// Escape leaves at once, saying nothing; what was watched is kept.
TEST_F(WatchScreenTest, EscapeLeavesAtOnceAndKeepsWhatWasWatched) {
    const MatchSetup setup = setupFromFiles(2, 5, "", questionFile());
    static WatchScreen s;
    const MatchSheets shown = sheets();
    ASSERT_TRUE(startWatchScreen(&s, &watching, &shown, kCode, server));
    feedTake(&s.watching->feed, seated());
    feedTake(&s.watching->feed, matchStart(setup));
    feedInputs(&s.watching->feed, playersInput(3, 400));
    testing::internal::CaptureStdout();
    const bool on = pass(&s);
    SDL_Event escape = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    SDL_PushEvent(&escape);
    const bool left = !pass(&s);
    endWatchScreen(&s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(on);
    EXPECT_TRUE(left);
    EXPECT_FALSE(showWatchEnd(&s));
    EXPECT_EQ(out.find("Un joueur"), std::string::npos) << out;
    static std::uint8_t bytes[kReplayMax];
    Replay replay;
    ASSERT_EQ(loadReplay(lastMatchPath().c_str(), bytes, &replay), ReplayVerdict::kOk);
    EXPECT_EQ(replay.end, MatchEnd::kLeft);
    EXPECT_EQ(replay.endTick, 400 - kWatchLead);
}

// A server named rather than numbered, whose look-up answers late: the
// screen answers every frame meanwhile, and either takes the answer when it
// comes (the link then reaches the address it named) or, Escape pressed
// first, leaves at once and never reaches the server.
TEST_F(WatchScreenTest, AServerNameAnsweredLateHoldsNoFrameAndEscapeStillLeaves) {
    constexpr int kHeldPasses = 20;
    constexpr auto kFrameAtMost = std::chrono::milliseconds(100);
    struct Case {
        const char* what;
        bool escapeFirst;
    };
    const Case cases[] = {{"the answer comes", false}, {"Escape while waiting", true}};
    const MatchSheets shown = sheets();
    useResolver(answerLate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (datagramCame(silent, 0)) {
            // what an earlier case's link said on leaving
        }
        std::snprintf(server, sizeof server, "%s:%u", kLateName, silent.port);
        static WatchScreen s;
        testing::internal::CaptureStdout();
        const bool started = startWatchScreen(&s, &watching, &shown, kCode, server);
        bool on = started;
        for (int k = 0; k < kHeldPasses && on; ++k) {
            const auto before = std::chrono::steady_clock::now();
            on = pass(&s);
            EXPECT_LT(std::chrono::steady_clock::now() - before, kFrameAtMost) << k;
        }
        EXPECT_TRUE(on) << "the screen gave up while the name was looked up";
        EXPECT_FALSE(datagramCame(silent, 0)) << "reached the server before its address";
        if (c.escapeFirst) {
            SDL_Event escape = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
            SDL_PushEvent(&escape);
            EXPECT_FALSE(pass(&s)) << "Escape was not answered";
            endWatchScreen(&s);
            answerGiven();
            EXPECT_FALSE(datagramCame(silent, 100)) << "a forgotten look-up still connected";
        } else {
            answerGiven();
            bool reached = false;
            for (int k = 0; k < 100 && on && !reached; ++k) {
                on = pass(&s);
                reached = datagramCame(silent, 5);
            }
            EXPECT_TRUE(on);
            EXPECT_TRUE(reached) << "the answer was not taken";
            endWatchScreen(&s);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << out;
        if (HasFailure()) {
            std::fputs(out.c_str(), stdout);  // the failures' own lines among the screen's
        }
    }
    useResolver(nullptr);
}

}  // namespace
