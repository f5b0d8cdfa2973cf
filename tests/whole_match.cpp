/*
 * Runs whole matches for tests inside a throwaway directory. SetUp makes the sheets, copies the
 * level and question files and moves the process there; play queues the scripted input and then
 * runs the match, and TearDown undoes the move and deletes the directory.
 */
#include "whole_match.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "draw/text.h"
#include "screen_loops.h"

namespace fs = std::filesystem;

void WholeMatchTest::SetUp() {
    InterludeTest::SetUp();
    // Small sheets: every blit is made and clipped as in the game, at a
    // fraction of the cost, so hundreds of whole matches stay affordable.
    fond = makeSurface(16, 16, 0, 64, 0);
    playeur = makeSurface(16, 16, 200, 0, 0);
    item = makeSurface(16, 16, 248, 248, 0);
    objet = makeSurface(16, 16, 120, 120, 120);
    typo = makeSurface(16, 16, 255, 0, 255);
    // The process id keeps test processes running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("brevalis-whole-" + std::to_string(getpid()));
    fs::create_directories(dir / "lv");
    for (const char* file : {"lv1", "lv2", "question"}) {
        // Overwriting lets a directory left behind under a reused process id be filled again; a
        // plain copy would throw.
        fs::copy_file(fs::path(GAME_DIR) / "lv" / file, dir / "lv" / file,
                      fs::copy_options::overwrite_existing);
    }
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    oldDir = fs::current_path();
    // Relative names such as "lv/lv1" now resolve to the copies.
    fs::current_path(dir);
}

void WholeMatchTest::TearDown() {
    // Step out first, so the process is not left standing in a deleted directory.
    fs::current_path(oldDir);
    fs::remove_all(dir);
    for (SDL_Surface* s : {fond, playeur, item, objet, typo}) {
        SDL_FreeSurface(s);
    }
    InterludeTest::TearDown();
}

void WholeMatchTest::play(const RandomInput& input, const char* level, int nbplay) {
    script(input);
    runMatch(level, nbplay);
}

void WholeMatchTest::script(const RandomInput& input) {
    playScript(input.script);
}

// Takes no input itself, so script must come first.
void WholeMatchTest::runMatch(const char* level, int nbplay) {
    game(screen, playeur, item, fond, objet, hud, typo, 0, level, nbplay, ControlLayout::kAuto);
}
