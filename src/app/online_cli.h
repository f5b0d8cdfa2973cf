#pragma once
// --host and --join: one online match before the menu opens.

#include "app/cmdline.h"
#include "draw/frame.h"
#include "screens/online_match.h"

// What the command line asks for: to host on its port the arena last chosen
// in the match settings (kept in the settings), or to join its address.
OnlineChoice onlineChoiceFromLine(const CommandLine& line);

// Plays the online match the command line asks for, if any; the menu
// follows unless the window was closed.
void playOnlineFromLine(const CommandLine& line, const MatchSheets* sheets);
