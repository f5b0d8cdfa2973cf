/*
 * Runs the end-of-match screen against scripted input and checks what it draws, how long it stays
 * and what it leaves in the event queue. The fixture's run() sets both scores, hands over the
 * script and then calls endGame, which returns once the screen is over. The tests then look at the
 * shared screen, at snapshots requested beforehand or at the events still queued.
 */
#include "screens/endgame.h"

#include "platform/quit.h"
#include "draw/text.h"
#include "interlude_support.h"

namespace {

constexpr Rgb kBlack{0, 0, 0};

class EndGame : public InterludeTest {
   protected:
    int run(int score0, int score1, std::vector<Scripted> script) {
        playeur[0].score = score0;
        playeur[1].score = score1;
        playScript(std::move(script));
        return endGame(playeur, hud, screen);
    }
    pa playeur[2] = {};
};

struct Outcome {
    int score0, score1;
    const char* line1;
    const char* line2;
    int badge;  // the leader's badge, -1 for none
};

TEST_F(EndGame, NamesTheLeaderOrTheTie) {
    const Outcome outcomes[] = {
        {120, 80, "le major est le joueur n0", "avec 120 point", 0},
        {35, 190, "le major est le joueur n1", "avec 190 point", 1},
        {0, 1, "le major est le joueur n1", "avec 1 point", 1},
        {55, 55, "egalie des deux joueur", "avec 55 point", -1},
        {0, 0, "egalie des deux joueur", "avec 0 point", -1},
    };
    const Rgb panel = hudColour(kInterlude);
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(::testing::Message() << o.score0 << " to " << o.score1);
        paint(screen, 0, 0, 800, 600, 200, 200, 200);  // the arena again
        EXPECT_EQ(run(o.score0, o.score1, {}), 0);
        expectPanelOverArena(screen);
        EXPECT_EQ(pixelAt(screen, 257, 256), panel);  // the font is keyed too
        expectText(screen, o.line1, 252, 256, kSmallCell, panel);
        expectText(screen, o.line2, 270, 287, kSmallCell, panel);
        // The badge covers 64 by 64 pixels from 444,284, so 507,347 is its last corner and column
        // 508 is panel again. On a tie the same spots must show bare panel.
        const Rgb badge = o.badge < 0 ? panel : hudColour(o.badge == 0 ? kBadge0 : kBadge1);
        EXPECT_EQ(pixelAt(screen, 444, 284), badge);
        EXPECT_EQ(pixelAt(screen, 507, 347), badge);
        EXPECT_EQ(pixelAt(screen, 508, 347), panel);
        EXPECT_EQ(playeur[0].score, o.score0);
        EXPECT_EQ(playeur[1].score, o.score1);
    }
}

TEST_F(EndGame, LastsFourSecondsWhileTheBarShrinks) {
    // Shots are requested before the run and read back by index. 80 pixels over 4000 ms is one
    // pixel per 50 ms: 40 are left at 2000, and at 3990 the remaining 10 ms are worth less than a
    // pixel, so the bar is gone.
    snapshotAt(screen, {1, 2000, 3990});
    EXPECT_EQ(run(3, 4, {}), 0);
    EXPECT_GE(scriptElapsed(), 4000);
    EXPECT_LT(scriptElapsed(), 4000 + 17);
    const Rgb panel = hudColour(kInterlude);
    const struct {
        std::size_t shot;
        int width;
    } bars[] = {{0, 80}, {1, 40}, {2, 0}};
    for (const auto& bar : bars) {
        SDL_Surface* s = snapshot(bar.shot);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(bar.width);
        if (bar.width > 0) {
            EXPECT_EQ(pixelAt(s, 367 + bar.width - 1, 237), kBlack);
        }
        EXPECT_EQ(pixelAt(s, 367 + bar.width, 228), panel);
        EXPECT_EQ(pixelAt(s, 367, 238), panel);
    }
}

// Whatever the players press meanwhile is left for the menu; only closing the
// window cuts the screen short.
TEST_F(EndGame, LeavesInputQueuedButStopsOnWindowClose) {
    const std::vector<Scripted> input = {{500, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
                                         {600, buttonEvent(SDL_MOUSEBUTTONDOWN, 1)},
                                         {700, keyEvent(SDL_KEYDOWN, SDLK_SPACE)}};
    EXPECT_EQ(run(1, 0, input), 0);
    EXPECT_GE(scriptElapsed(), 4000);
    EXPECT_FALSE(quitRequested());
    std::vector<Uint8> types;
    for (const SDL_Event& e : queuedEvents()) {
        types.push_back(e.type);
    }
    EXPECT_EQ(types, (std::vector<Uint8>{SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN}));

    drainEvents();
    std::vector<Scripted> closing = input;
    // The quit arrives behind three waiting events, so it has to be found without taking those in
    // front of it.
    closing.push_back({1000, quitEvent()});
    // endGame returns 0 here as well, so the quit flag is what tells a closed window from a
    // finished screen.
    EXPECT_EQ(run(1, 0, closing), 0);
    EXPECT_TRUE(quitRequested());
    EXPECT_GE(scriptElapsed(), 1000);
    EXPECT_LT(scriptElapsed(), 1000 + 17);
    EXPECT_EQ(queuedEvents().size(), 3u);  // the quit was taken, the rest still waits
}

}  // namespace
