#pragma once
// --host, --join and --watch: the program opens on an online match, or on
// watching one, and the menu follows it unless the window was closed.

#include "app/cmdline.h"
#include "platform/settings.h"
#include "screens/online_match.h"

// What the command line asks for: to host on its port the arena last chosen
// in the match settings (kept in `settings`), or to join its address.
OnlineChoice onlineChoiceFromLine(const CommandLine& line, const Settings& settings);

// Whether the command line asks for an online match.
bool onlineFromLine(const CommandLine& line);

// The room whose match the command line asks to watch, or null.
const char* watchFromLine(const CommandLine& line);
