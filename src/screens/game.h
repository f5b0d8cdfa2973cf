#pragma once
// The match screen: reads the devices into each tick's input, runs the step,
// records the input, plays the step's sounds and draws the state. One pass
// does what is due and returns, so the desktop's loop and a browser's frame
// callback drive it alike.

#include <SDL.h>

#include "draw/frame.h"
#include "input/match_input.h"
#include "platform/settings.h"
#include "platform/touch.h"
#include "replay/replay.h"
#include "screens/pace.h"

struct MatchScreen {
    ma m;
    MatchInput input;
    MatchSheets sheets;
    Recording* rec;
    Pace pace;
    int shown;  // what the picture last drawn shows (screens/pace.h)
};

// Sets a match up on level file `name` with nbplay human players (1 hands
// player 0 to the computer): the level, the deck and its questions, the
// devices with the controls the settings chose, the recording.
void startMatchScreen(MatchScreen* s, const MatchSheets* sheets, const char* name, int nbplay,
                      ControlLayout controls);

// Takes the events, runs the ticks that are due and shows the result. False
// once the match is over: the end screen ran its course, Escape in play (the
// quiz, the pause and the end ignore it), or the window was closed
// (quitRequested() is then set).
bool matchPass(MatchScreen* s);

// Ends the recording with how the match ended, keeps it as the last match
// and lets the gamepads go.
void endMatchScreen(MatchScreen* s);

// The match on screen, or null between matches: tests watch its phase.
const ma* matchOnScreen();

// Ticks run by the match screens since the program started, in every phase:
// the browser's page reads it to measure the game's pace.
long matchTicksRun();

// The page's touch controls for a phase of a match: the quiz's answers while
// it counts down, the way back and out during the pause, else the stick and
// buttons.
TouchScene touchSceneOf(Phase phase);
