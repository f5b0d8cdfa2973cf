#pragma once
// The whole program, from the command line to "Le programme est termine":
// main() only calls this, so tests can run the game exactly as a player does.

// Returns the exit status: 0 after a normal end (the quit button or closing
// the window on any screen), 1 when the game cannot start, 2 for a bad
// command line or an unreadable replay.
int runGame(int argc, char** argv);
