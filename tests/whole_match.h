#pragma once
// Whole matches on the virtual clock, as the game plays them: the game's own
// levels and question file in a scratch working directory, and the last
// match's replay kept in a scratch state directory.

#include <filesystem>

#include "interlude_support.h"
#include "random_input.h"
#include "screens/game.h"

class WholeMatchTest : public InterludeTest {
   protected:
    void SetUp() override;
    void TearDown() override;

    // Plays one match on `level` ("lv/lv1", "lv/lv2" or "" for the open
    // arena) with `input`.
    void play(const RandomInput& input, const char* level, int nbplay);
    // The same in two halves: the input first, then the match alone.
    void script(const RandomInput& input);
    void runMatch(const char* level, int nbplay);

    std::filesystem::path dir, oldDir;
    SDL_Surface *fond = nullptr, *playeur = nullptr, *item = nullptr, *objet = nullptr,
                *typo = nullptr;
};
