#pragma once
// The command line. With no arguments the game starts as it always has.

#include <cstdint>
#include <string>

// What the player asked for. Paths are made absolute while parsing, since the
// game later moves into its data directory; each option keeps its own copy,
// and the last one given counts. Empty when not given.
struct CommandLine {
    std::string questions;   // --questions FILE: the player's own question file
    std::string replay;      // --replay FILE: play a recorded match
    bool headless = false;   // --headless (with --replay): simulate, print, exit
    bool host = false;       // --host [PORT]: wait for a guest, then play online
    std::string join;        // --join CODE|HOST[:PORT]: a room's code, or the host's name or number
    bool byCode = false;     // `join` is a room's code
    std::uint16_t port = 0;  // of --host or --join; the default port when not given
    std::string watch;       // --watch CODE: the room whose match to watch at the server
    std::string server;      // --server HOST[:PORT]: the lobby server, kept in the settings
};

enum class CommandLineVerdict {
    kRun,       // start the game
    kDone,      // --help or --version answered: exit 0
    kBadUsage,  // a line of usage was printed: exit 2
};

// Reads argv into `line`. Answers --help and --version on stdout itself.
CommandLineVerdict parseCommandLine(int argc, char** argv, CommandLine* line);
