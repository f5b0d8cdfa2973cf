/*
 * Runs the pause screen against timed, scripted SDL events and checks which event ends it, what
 * stays queued and what it draws. Each test passes its events to run(), which loads them before
 * calling pause() and returns the script time that went by. That time shows which event ended the
 * pause.
 */
#include "screens/pause.h"

#include "platform/quit.h"
#include "draw/text.h"
#include "interlude_support.h"

namespace {

class Pause : public InterludeTest {
   protected:
    // Pauses with `script` as input; returns how long the pause lasted.
    Millis run(std::vector<Scripted> script) {
        playScript(std::move(script));
        pause(hud, screen);
        return scriptElapsed();
    }
    // Events no screen should act on: Escape, p's release, other keys and buttons.
    static std::vector<Scripted> noise() {
        // Sent ahead of the ending event, at 100 to 400 ms, so an event here that wrongly ended
        // the pause would make run() return its own time instead of 1000 or 700.
        return {{100, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
                {150, keyEvent(SDL_KEYUP, SDLK_ESCAPE)},
                {200, keyEvent(SDL_KEYUP, SDLK_p)},
                {250, keyEvent(SDL_KEYDOWN, SDLK_p)},
                {300, keyEvent(SDL_KEYDOWN, SDLK_q)},
                {350, buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)},
                {400, buttonEvent(SDL_JOYBUTTONDOWN, 1)}};
    }
};

TEST_F(Pause, SpaceDownOrUpEndsItAndNothingElseDoes) {
    for (const Uint8 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SCOPED_TRACE(type == SDL_KEYDOWN ? "space down" : "space up");
        std::vector<Scripted> script = noise();
        script.push_back({1000, keyEvent(type, SDLK_SPACE)});
        EXPECT_EQ(run(script), 1000);
        EXPECT_FALSE(quitRequested());
        EXPECT_TRUE(queuedEvents().empty());  // the noise was thrown away
    }
}

TEST_F(Pause, WindowCloseEndsItAndIsKept) {
    std::vector<Scripted> script = noise();
    script.push_back({700, quitEvent()});
    // Comes after the close, so a result of 800 would mean the close had been ignored.
    script.push_back({800, keyEvent(SDL_KEYDOWN, SDLK_SPACE)});
    EXPECT_EQ(run(script), 700);
    EXPECT_TRUE(quitRequested());
}

TEST_F(Pause, DrawsOneFrameOverTheArena) {
    snapshotAt(screen, {1});
    run({{500, keyEvent(SDL_KEYDOWN, SDLK_SPACE)}});
    const Rgb panel = hudColour(kInterlude);
    // The frame caught during the pause and the screen left afterwards must both show the panel.
    for (SDL_Surface* s : {snapshot(0), static_cast<SDL_Surface*>(screen)}) {
        ASSERT_NE(s, nullptr);
        expectPanelOverArena(s);
        EXPECT_EQ(pixelAt(s, 375, 256), panel);  // inside the P's cell, off its block
        expectText(s, "Pause", 370, 256, kSmallCell, panel);
        expectText(s, "appuyer sur espace pour reprendre", 252, 280, kSmallCell, panel);
    }
}

}  // namespace
