/*
 * Turns the settings record into text and back, and remembers what the file holds. Loading goes
 * from readWhole through parseSettings, parseText and parseLine down to one small parser for each
 * kind of value; saving goes through formatSettings to writeAtomically. One refused value makes
 * the whole text malformed, which is why the formatter replaces a layout, scale, arena, port or
 * address the parsers would refuse. Loading and saving share onFile, the record
 * saveSettingsIfChanged compares with, so loadSettings must run before it for the comparison to
 * mean anything.
 */
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files.h"

namespace {

constexpr long kLargestFile = 4096;  // a settings file is a few lines long

// Indexed by ControlLayout's values both in reading and in writing, so the order here must follow
// the enum.
const char* const kLayoutNames[] = {"auto", "shared-keyboard", "gamepad"};

// The carriage return counts as blank, so a file with CRLF line ends reads the same as one with
// plain newlines.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A value of one digit, from low to high.
bool parseDigit(std::string_view value, int low, int high, int* out) {
    if (value.size() == 1 && value[0] >= '0' + low && value[0] <= '0' + high) {
        *out = value[0] - '0';
        return true;
    }
    return false;
}

bool parseSwitch(std::string_view value, int* out) {
    return parseDigit(value, 0, 1, out);
}

bool parseLayout(std::string_view value, ControlLayout* out) {
    for (int k = 0; k < 3; ++k) {
        if (value == kLayoutNames[k]) {
            *out = static_cast<ControlLayout>(k);
            return true;
        }
    }
    return false;
}

bool addressChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':';
}

// A UDP port: 1 to 65535 in decimal, no sign, at most five digits.
bool parsePort(std::string_view value, int* out) {
    // The length is checked before the digits are added up: five digits reach 99999 at most, so
    // the sum cannot overflow an int.
    if (value.empty() || value.size() > 5) {
        return false;
    }
    int port = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return false;
        }
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) {
        return false;
    }
    *out = port;
    return true;
}

bool parseAddress(std::string_view value, char* out) {
    // Leaves a byte for the terminator, so 127 characters is the longest address taken. An empty
    // value passes and clears the field.
    if (value.size() >= kSettingsAddressMax) {
        return false;
    }
    for (const char c : value) {
        if (!addressChar(c)) {
            return false;
        }
    }
    // The whole field is written, so two settings holding one address
    // compare equal whatever was in the field before.
    std::memset(out, 0, kSettingsAddressMax);
    std::memcpy(out, value.data(), value.size());
    return true;
}

// An address field as the file takes it: empty rather than a line the next
// run would refuse.
std::string writableAddress(const char* field) {
    // strnlen stops at the field's end: a field without a terminator measures 128, is refused and
    // comes out empty.
    char address[kSettingsAddressMax] = {};
    if (!parseAddress(std::string_view(field, strnlen(field, kSettingsAddressMax)), address)) {
        address[0] = '\0';
    }
    return address;
}

// One "key = value" line. Unknown keys are fine: a newer game may have
// written them.
bool parseLine(std::string_view key, std::string_view value, Settings* s) {
    if (key == "music") {
        return parseSwitch(value, &s->music);
    }
    if (key == "effects") {
        return parseSwitch(value, &s->effects);
    }
    if (key == "fullscreen") {
        return parseSwitch(value, &s->fullscreen);
    }
    if (key == "fill") {
        return parseSwitch(value, &s->fill);
    }
    if (key == "window-scale") {
        return parseDigit(value, 1, 2, &s->windowScale);
    }
    if (key == "controls") {
        return parseLayout(value, &s->controls);
    }
    if (key == "address") {
        return parseAddress(value, s->address);
    }
    if (key == "server") {
        return parseAddress(value, s->server);
    }
    if (key == "arena") {
        return parseDigit(value, 1, 3, &s->arena);
    }
    if (key == "host-port") {
        return parsePort(value, &s->hostPort);
    }
    return true;
}

bool parseText(std::string_view text, Settings* s) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // The last line may lack its newline: find then gives npos, the line takes the rest, and
        // the text is emptied so that the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        // An unknown key still needs its '=': "volume = 3" is passed over, while "volume" alone
        // makes the whole text malformed.
        if (eq == std::string_view::npos) {
            return false;
        }
        const std::string_view key = trim(line.substr(0, eq));
        // The value starts after the first '=', so a later one belongs to the value. When a key
        // comes twice, the later line wins.
        if (key.empty() || !parseLine(key, trim(line.substr(eq + 1)), s)) {
            return false;
        }
    }
    return true;
}

// The whole file, or false with errno set. A file too large to be settings
// reads as malformed (*text then holds an empty text and *tooLarge is set).
bool readWhole(const char* path, std::string* text, bool* tooLarge) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    // One byte more than the limit, so a single read tells a file of exactly 4096 bytes, which is
    // accepted, from a longer one.
    char buffer[kLargestFile + 1];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
    const bool failed = std::ferror(f) != 0;
    // Kept before fclose, which may change errno; loadSettings prints the value and tests it
    // against ENOENT.
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        errno = readErrno != 0 ? readErrno : EIO;
        return false;
    }
    *tooLarge = got > static_cast<std::size_t>(kLargestFile);
    text->assign(buffer, *tooLarge ? 0 : got);
    return true;
}

// What the file holds, as far as this run knows: read at start-up, or the
// last write (or attempt, so a failing directory is reported once a change).
Settings onFile;

}  // namespace

bool parseSettings(const char* text, std::size_t len, Settings* out) {
    // Parsed into a local record, so a text refused halfway leaves none of its values in *out.
    Settings parsed;
    // A NUL byte refuses the text wherever it stands, even in a comment or under an unknown key,
    // where parseText would let it pass.
    if (std::memchr(text, '\0', len) != nullptr ||
        !parseText(std::string_view(text, len), &parsed)) {
        *out = Settings{};
        return false;
    }
    *out = parsed;
    return true;
}

std::string formatSettings(const Settings& s) {
    // Kept as a number so that it can be range-checked before it indexes the names; a value
    // outside them is written as "auto".
    const int layout = static_cast<int>(s.controls);
    std::string text = "# Brevalis settings, written by the game\n";
    text += "music = " + std::to_string(s.music) + "\n";
    text += "effects = " + std::to_string(s.effects) + "\n";
    text +=
        std::string("controls = ") + kLayoutNames[layout >= 0 && layout < 3 ? layout : 0] + "\n";
    text += "fullscreen = " + std::to_string(s.fullscreen) + "\n";
    text += "fill = " + std::to_string(s.fill) + "\n";
    text += "window-scale = " + std::to_string(s.windowScale == 2 ? 2 : 1) + "\n";
    text += std::string("address = ") + writableAddress(s.address) + "\n";
    text += std::string("server = ") + writableAddress(s.server) + "\n";
    // An arena of 7 is written as 3, since parseLine would refuse the 7 and the next run would
    // lose every setting with it.
    text += "arena = " + std::to_string(s.arena >= 1 && s.arena <= 3 ? s.arena : 3) + "\n";
    const bool portOk = s.hostPort >= 1 && s.hostPort <= 65535;
    text += "host-port = " + std::to_string(portOk ? s.hostPort : kHostPortDefault) + "\n";
    return text;
}

std::string settingsPath() {
    return xdgPathFromEnv("XDG_CONFIG_HOME", ".config", "brevalis/settings");
}

void loadSettings(Settings* s) {
    *s = Settings{};
    // Reset before the early returns, so that after a missing or unreadable file the comparison is
    // with the defaults and only a real change gets written.
    onFile = Settings{};
    const std::string path = settingsPath();
    if (path.empty()) {
        return;
    }
    std::string text;
    bool tooLarge = false;
    if (!readWhole(path.c_str(), &text, &tooLarge)) {
        if (errno != ENOENT) {
            printf("Reglages illisibles, valeurs par defaut: %s: %s\n", path.c_str(),
                   std::strerror(errno));
        }
        return;
    }
    if (tooLarge || !parseSettings(text.data(), text.size(), s)) {
        printf("Reglages mal formes, valeurs par defaut: %s\n", path.c_str());
    }
    // Reached after a malformed file too, when *s holds the defaults: the file then stays as it is
    // until a setting changes or saveSettings is called directly.
    onFile = *s;
}

void saveSettingsIfChanged(const Settings& s) {
    // The comparison covers the address arrays whole, bytes after the terminator included. Code
    // that sets an address must clear the rest of the field, or the same text counts as a change.
    if (s != onFile) {
        saveSettings(s);
    }
}

bool saveSettings(const Settings& s) {
    onFile = s;
    const std::string path = settingsPath();
    if (path.empty()) {
        printf("Reglages non enregistres: ni XDG_CONFIG_HOME ni HOME\n");
        return false;
    }
    const std::string text = formatSettings(s);
    const bool ok = writeAtomically(path.c_str(), text.data(), text.size());
    if (!ok) {
        printf("Reglages non enregistres: %s: %s\n", path.c_str(), std::strerror(errno));
    }
    return ok;
}
