#pragma once
// --host and --join: one online match before the menu opens.

#include "app/cmdline.h"
#include "draw/frame.h"

// Plays the online match the command line asks for, if any; the menu
// follows unless the window was closed.
void playOnlineFromLine(const CommandLine& line, const MatchSheets* sheets);
