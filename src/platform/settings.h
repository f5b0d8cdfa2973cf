#pragma once
// The player's settings: chosen on the options screen, read by the screens
// that obey them. One record for the whole run, owned by the run and lent to
// the screens and the display that read or change it; remembered between runs
// in a small text file, settings under $XDG_CONFIG_HOME/brevalis/ (by default
// ~/.config/brevalis/), one "key = value" a line:
//
//   music = 1            1 on, 0 off
//   effects = 1          1 on, 0 off
//   controls = auto      auto, shared-keyboard or gamepad
//   fullscreen = 0       1 on, 0 off
//   fill = 1             fullscreen fills the screen's height (or width): 1,
//                        or keeps to whole factors, the sharpest pixels: 0
//   window-scale = 1     the window's size: 1 the picture's, 2 twice that
//   address = salle-b:27960   the host or room code last joined online (letters,
//                        digits, . - :)
//   server = club.example:27961   the lobby server where games meet by a room's
//                        code; empty: none, a host waits on its own port
//   arena = 3            the arena last chosen in the match settings: 1, 2 or 3,
//                        as their icons stand from the left; --host plays it
//   host-port = 27960    the UDP port "heberger" waits on, 1 to 65535
//
// Blank lines and lines starting with # are skipped, unknown keys ignored.

#include <cstddef>
#include <string>

// Which controls player 0 uses in a two-player match.
enum class ControlLayout : int {
    kAuto = 0,            // the shared keyboard when no gamepad is connected
    kSharedKeyboard = 1,  // two players on one keyboard
    kGamepad = 2,         // gamepad and mouse for player 0, the keyboard for player 1
};

constexpr std::size_t kSettingsAddressMax = 128;  // bytes of the address, terminated
constexpr int kHostPortDefault = 27960;           // the port online play uses unless told

struct Settings {
    int music = 1;    // 1 on, 0 off
    int effects = 1;  // sound effects: 1 on, 0 off
    ControlLayout controls = ControlLayout::kAuto;
    int fullscreen = 0;   // 1: the picture fills the screen
    int fill = 1;         // in fullscreen, 1: as large as fits; 0: whole factors only
    int windowScale = 1;  // 1: an 800 x 600 window; 2: 1600 x 1200, for high-density desktops

    char address[kSettingsAddressMax] = {};  // the host last joined, empty when none
    char server[kSettingsAddressMax] = {};   // the lobby server, empty when none
    int arena = 3;  // the arena last chosen, 1 to 3: the third is the menu's first choice
    int hostPort = kHostPortDefault;  // where hosting from the menu waits for a guest

    bool operator==(const Settings&) const = default;
};

// Reads a settings file's text. Keys the file leaves out keep their
// defaults. False for a malformed text (a line that is not "key = value", or
// a value a known key cannot take), and then *out holds the defaults.
bool parseSettings(const char* text, std::size_t len, Settings* out);

// The file's text for `s`, every key written.
std::string formatSettings(const Settings& s);

// The settings file's path, or "" when neither XDG_CONFIG_HOME (absolute)
// nor HOME is set.
std::string settingsPath();

// Reads the file into *s at start-up. A missing file gives the
// defaults; an unreadable or malformed one gives the defaults and one line
// on stdout.
void loadSettings(Settings* s);

// Writes `s` to the file atomically: a temporary file beside it,
// then a rename, so a crash never leaves half a file. Creates the directory
// when needed. On failure prints one line and returns false; the game goes
// on with the settings it has.
bool saveSettings(const Settings& s);

// Saves `s` when they differ from what was last read or written (or
// tried), so a change made anywhere (F11 in a match) is kept once the menu
// is back, without touching the disk during play.
void saveSettingsIfChanged(const Settings& s);
