// The settings file: its parser on good, malformed and unknown-key texts,
// loading at start-up (missing, unreadable, malformed), and atomic saving.

#include "platform/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The two defaulted arguments repeat the record's own defaults, so a case that leaves them out
// expects fill 1 and window scale 1. Address, server, arena and port are not set here and keep
// what a fresh Settings holds.
Settings with(int music, int effects, ControlLayout controls, int fullscreen, int fill = 1,
              int windowScale = 1) {
    Settings s;
    s.music = music;
    s.effects = effects;
    s.controls = controls;
    s.fullscreen = fullscreen;
    s.fill = fill;
    s.windowScale = windowScale;
    return s;
}

// Wanted for an empty text and also for each refused one: a failed parse must give back this whole
// record, not the lines it had already accepted.
const Settings kDefaults{};

// A default record but for the address. snprintf bounds the copy to the array and terminates it,
// so an over-long argument would be cut rather than overrun.
Settings joined(const char* address) {
    Settings s;
    std::snprintf(s.address, sizeof s.address, "%s", address);
    return s;
}

Settings meetingAt(const char* server) {
    Settings s;
    std::snprintf(s.server, sizeof s.server, "%s", server);
    return s;
}

Settings inArena(int arena) {
    Settings s;
    s.arena = arena;
    return s;
}

Settings hosting(int port) {
    Settings s;
    s.hostPort = port;
    return s;
}

// Table-driven: each text is parsed into a record that already holds other values, then both the
// verdict and the complete record are compared.
TEST(ParseSettings, GoodMalformedAndUnknown) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        Settings want;
    };
    // Some rows depend on detail. The NUL row passes its length, 12, because a plain literal would
    // end at the NUL and leave the valid "music = 0" line. "a line without =" begins with a valid
    // music = 0 and still wants music back at 1. An empty value is accepted for address but
    // refused for music and host-port. The address limit is tested on both sides:
    // kSettingsAddressMax characters fail, one fewer passes.
    const Case cases[] = {
        {"empty", "", true, kDefaults},
        {"every key",
         "music = 0\neffects = 0\ncontrols = gamepad\nfullscreen = 1\nfill = 0\n"
         "window-scale = 2\n",
         true, with(0, 0, ControlLayout::kGamepad, 1, 0, 2)},
        {"some keys, the rest default", "effects=0\n", true, with(1, 0, ControlLayout::kAuto, 0)},
        {"spaces, tabs, CRLF, no final newline", "  music\t=  0 \r\n\r\ncontrols =shared-keyboard",
         true, with(0, 1, ControlLayout::kSharedKeyboard, 0)},
        {"comments and blank lines", "# mine\n\n   # indented\nmusic = 0\n", true,
         with(0, 1, ControlLayout::kAuto, 0)},
        {"unknown keys ignored", "volume = 11\nmusic = 0\ntheme = dark mode\n", true,
         with(0, 1, ControlLayout::kAuto, 0)},
        {"the last of a repeated key", "music = 0\nmusic = 1\n", true, kDefaults},
        {"a line without =", "music = 0\nmusic off\n", false, kDefaults},
        {"a key without a value", "music =\n", false, kDefaults},
        {"a value out of range", "effects = 2\n", false, kDefaults},
        {"a word for a switch", "music = on\n", false, kDefaults},
        {"a number with more", "fullscreen = 1x\n", false, kDefaults},
        {"a window of no size", "window-scale = 0\n", false, kDefaults},
        {"a window three times the size", "window-scale = 3\n", false, kDefaults},
        {"a scale for a switch", "fill = 2\n", false, kDefaults},
        {"an unknown layout", "controls = joystick\n", false, kDefaults},
        {"no key", " = 1\n", false, kDefaults},
        {"a NUL byte", std::string("music = 0\n\0\n", 12), false, kDefaults},
        {"binary junk", "\x89PNG\r\n\x1a\n", false, kDefaults},
        {"an address", "address = salle-b.lan:27960\n", true, joined("salle-b.lan:27960")},
        {"no address", "address =\n", true, kDefaults},
        {"a server", "server = club.example:27961\n", true, meetingAt("club.example:27961")},
        {"a server with a slash", "server = a/b\n", false, kDefaults},
        {"an address with a space", "address = salle b\n", false, kDefaults},
        {"an address with a slash", "address = a/b\n", false, kDefaults},
        {"an address too long", "address = " + std::string(kSettingsAddressMax, 'a') + "\n", false,
         kDefaults},
        {"the longest address", "address = " + std::string(kSettingsAddressMax - 1, 'a') + "\n",
         true, joined(std::string(kSettingsAddressMax - 1, 'a').c_str())},
        {"the first arena", "arena = 1\n", true, inArena(1)},
        {"the second arena", "arena = 2\n", true, inArena(2)},
        {"no arena 0", "arena = 0\n", false, kDefaults},
        {"no arena 4", "arena = 4\n", false, kDefaults},
        {"an arena by name", "arena = lv1\n", false, kDefaults},
        {"a host port", "host-port = 30001\n", true, hosting(30001)},
        {"the lowest port", "host-port = 1\n", true, hosting(1)},
        {"the highest port", "host-port = 65535\n", true, hosting(65535)},
        {"leading zeros", "host-port = 00080\n", true, hosting(80)},
        {"port 0", "host-port = 0\n", false, kDefaults},
        {"a port beyond 65535", "host-port = 65536\n", false, kDefaults},
        {"a port of six digits", "host-port = 100000\n", false, kDefaults},
        {"a signed port", "host-port = +80\n", false, kDefaults},
        {"a port with a letter", "host-port = 80a\n", false, kDefaults},
        {"an address for a port", "host-port = salle-b:27960\n", false, kDefaults},
        {"no port", "host-port =\n", false, kDefaults},
    };
    for (const Case& c : cases) {
        // These six values all differ from the defaults, so a parser that left a field alone, on
        // success or on failure, would show up. With "effects=0", for example, music must go from
        // 0 back to 1.
        Settings got = with(0, 0, ControlLayout::kGamepad, 1, 0, 2);  // overwritten either way
        // The size goes in with the pointer, since the text may hold a NUL. EXPECT rather than
        // ASSERT lets the remaining cases run, and c.what names the one that failed.
        EXPECT_EQ(parseSettings(c.text.data(), c.text.size(), &got), c.ok) << c.what;
        EXPECT_TRUE(got == c.want) << c.what;
    }
}

// What the game writes, it reads back the same, for every value.
// A later address line replaces an earlier, longer one whole: what is read
// back from the game's own file compares equal to it.
TEST(ParseSettings, AShorterAddressReplacesALongerOneWhole) {
    // The second address has 2 characters against the first one's 13, so writing it over the first
    // without clearing would leave old characters behind its terminator.
    const std::string text = "address = salle-b:27960\naddress = ab\n";
    Settings parsed;
    ASSERT_TRUE(parseSettings(text.data(), text.size(), &parsed));
    // This comparison stops at the terminator and says nothing of the bytes after it; the
    // comparison of whole records at the end of the test covers the rest.
    EXPECT_STREQ(parsed.address, "ab");
    const std::string written = formatSettings(parsed);
    Settings again;
    ASSERT_TRUE(parseSettings(written.data(), written.size(), &again));
    EXPECT_TRUE(again == parsed) << written;
}

// Goes through 2 x 2 x 3 x 8 = 96 records. The longer fields take their special values only at
// chosen values of display, which keeps the count small while each still meets every switch and
// layout.
TEST(ParseSettings, FormatRoundTrips) {
    for (int music = 0; music <= 1; ++music) {
        for (int effects = 0; effects <= 1; ++effects) {
            for (int layout = 0; layout <= 2; ++layout) {
                for (int display = 0; display < 8; ++display) {  // fullscreen, fill, window
                    // The three bits of display are fullscreen, fill and window scale less one.
                    // display 6, binary 110, gives fullscreen 0, fill 1 and scale 2.
                    Settings s = with(music, effects, static_cast<ControlLayout>(layout),
                                      display & 1, display >> 1 & 1, 1 + (display >> 2));
                    std::snprintf(s.address, sizeof s.address, "%s",
                                  display == 5 ? "10.0.0.2:4000" : "");
                    std::snprintf(s.server, sizeof s.server, "%s",
                                  display == 3 ? "club.example" : "");
                    // Stays within 1 to 3 and visits each arena: display 1 with layout 0 gives 2,
                    // display 7 with layout 2 gives 1 + 9 % 3 = 1.
                    s.arena = 1 + (display + layout) % 3;
                    // Both ends of the port range take part: 65535 at display 6, 1 at display 3,
                    // the default elsewhere.
                    s.hostPort = display == 6 ? 65535 : display == 3 ? 1 : kHostPortDefault;
                    const std::string text = formatSettings(s);
                    Settings back;
                    ASSERT_TRUE(parseSettings(text.data(), text.size(), &back)) << text;
                    EXPECT_TRUE(back == s) << text;
                }
            }
        }
    }
}

// A private XDG_CONFIG_HOME (and HOME) for each test, and the settings record
// a run would own.
class SettingsFile : public ::testing::Test {
   protected:
    // Only root is created. The config and home directories are left missing, so a save has to
    // make its own way down to the file.
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the removal that
        // follows clears what an interrupted run with the same id may have left.
        root = fs::temp_directory_path() / ("brevalis-settings-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Both variables must be saved before the setenv calls below, or TearDown would put back
        // the test's own paths.
        saveEnv("XDG_CONFIG_HOME", &oldConfig, &hadConfig);
        saveEnv("HOME", &oldHome, &hadHome);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
    }
    void TearDown() override {
        restoreEnv("XDG_CONFIG_HOME", oldConfig, hadConfig);
        restoreEnv("HOME", oldHome, hadHome);
        fs::remove_all(root);
    }
    // Spelled out by hand rather than asked of settingsPath(), so it can check that function. It
    // stays under config even when a test changes the environment.
    fs::path file() const { return root / "config" / "brevalis" / "settings"; }
    // Binary mode keeps CR and LF as given. The stream is a temporary, so the file is flushed and
    // closed when the statement ends, before anything loads it.
    void write(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Loads, returning what was printed.
    std::string load() {
        // GoogleTest allows one stdout capture at a time, so load() must not be called while a
        // test has its own capture open.
        testing::internal::CaptureStdout();
        loadSettings(&settings);
        return testing::internal::GetCapturedStdout();
    }

    fs::path root;
    Settings settings;

   private:
    // Copies the value, because the pointer from getenv may not survive a later setenv. The flag
    // keeps an unset variable apart from one set to the empty string.
    static void saveEnv(const char* name, std::string* value, bool* had) {
        const char* v = std::getenv(name);
        *had = v != nullptr;
        *value = v != nullptr ? v : "";
    }
    static void restoreEnv(const char* name, const std::string& value, bool had) {
        if (had) {
            setenv(name, value.c_str(), 1);
        } else {
            // Setting it to "" instead would leave the variable present where it was absent
            // before.
            unsetenv(name);
        }
    }
    std::string oldConfig, oldHome;
    bool hadConfig = false, hadHome = false;
};

// At start-up: a good file is taken, a missing one silently gives the
// defaults, a malformed, unreadable or oversized one gives the defaults and
// one line naming the file.
TEST_F(SettingsFile, LoadTable) {
    enum Kind { kText, kMissing, kDirectory };
    struct Case {
        const char* what;
        Kind kind;
        std::string text;
        Settings want;
        const char* line;  // the start of the one line printed, or null for none
    };
    // The malformed text opens with a valid music = 0, yet wants music at its default. The
    // oversized one is nothing but a comment, so only its length can have it refused.
    const Case cases[] = {
        {"good", kText, "music = 0\ncontrols = gamepad\n", with(0, 1, ControlLayout::kGamepad, 0),
         nullptr},
        {"unknown keys", kText, "effects = 0\nlanguage = fr\n", with(1, 0, ControlLayout::kAuto, 0),
         nullptr},
        {"missing", kMissing, "", kDefaults, nullptr},
        {"malformed", kText, "music = 0\nfullscreen = maybe\n", kDefaults,
         "Reglages mal formes, valeurs par defaut: "},
        {"oversized", kText, std::string(100000, '#'), kDefaults,
         "Reglages mal formes, valeurs par defaut: "},
        {"unreadable (a directory)", kDirectory, "", kDefaults,
         "Reglages illisibles, valeurs par defaut: "},
    };
    for (const Case& c : cases) {
        // Each case starts without a config directory: kMissing relies on that alone, and the
        // directory case could not be created where an earlier case's file still stood.
        fs::remove_all(root / "config");
        if (c.kind == kText) {
            write(c.text);
        } else if (c.kind == kDirectory) {
            // A directory under the file's own name exists but cannot be read as a file, which
            // sets this case apart from the missing one.
            fs::create_directories(file());
        }
        settings = with(0, 0, ControlLayout::kSharedKeyboard, 1, 0, 2);  // a previous run's
        const std::string out = load();
        EXPECT_TRUE(settings == c.want) << c.what;
        if (c.line == nullptr) {
            EXPECT_EQ(out, "") << c.what;
        } else {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(out.rfind(c.line, 0), 0u) << c.what << ": " << out;
            EXPECT_NE(out.find(file().string()), std::string::npos) << c.what << ": " << out;
            // The first newline must be the last character, hence exactly one line. Empty output
            // would pass here, as both sides become npos; the prefix check above is what rules it
            // out.
            EXPECT_EQ(out.find('\n'), out.size() - 1) << c.what << ": " << out;
        }
    }
}

// Saving creates the directory, leaves no temporary file behind, replaces
// the previous file whole, and the next start-up reads it back.
TEST_F(SettingsFile, SaveThenLoad) {
    settings.effects = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(saveSettings(settings));
    // The first save wrote effects 0 with the default layout. Changing the layout makes the second
    // file differ, so the text read below can only come from the second save.
    settings.controls = ControlLayout::kSharedKeyboard;
    EXPECT_TRUE(saveSettings(settings));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read(), formatSettings(with(1, 0, ControlLayout::kSharedKeyboard, 0)));
    int entries = 0;
    // A leftover temporary file would fail the name check here and the count after the loop.
    for (const auto& e : fs::directory_iterator(file().parent_path())) {
        EXPECT_EQ(e.path().filename(), "settings") << "left behind: " << e.path();
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // Back to defaults, so that effects 0 and the shared keyboard can only come from the file.
    settings = Settings{};
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(settings == with(1, 0, ControlLayout::kSharedKeyboard, 0));
}

// Where the file lives: XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config; nowhere without either, and then saving says so.
TEST_F(SettingsFile, PathFollowsXdg) {
    EXPECT_EQ(settingsPath(), (root / "config" / "brevalis" / "settings").string());
    // A relative path counts as no path at all, and so does the empty value below: both fall back
    // to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    EXPECT_EQ(settingsPath(), (root / "home" / ".config" / "brevalis" / "settings").string());
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(settingsPath(), (root / "home" / ".config" / "brevalis" / "settings").string());
    unsetenv("XDG_CONFIG_HOME");
    // Neither home nor .config exists yet, so this save has to create several levels of directory.
    EXPECT_TRUE(saveSettings(settings));
    EXPECT_TRUE(fs::exists(root / "home" / ".config" / "brevalis" / "settings"));
    unsetenv("HOME");
    EXPECT_EQ(settingsPath(), "");
    // With nowhere to look, loading is as silent as for a missing file; only saving, below, prints
    // a line.
    EXPECT_EQ(load(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveSettings(settings));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Reglages non enregistres: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

// A directory the game cannot write to (here a file stands where it should
// be): one line, the old file (if any) untouched, no crash.
TEST_F(SettingsFile, UnwritableDirectoryLeavesOneLine) {
    fs::create_directories(root / "config");
    // A regular file in place of the directory blocks the save even for root, whom permission bits
    // would not stop.
    std::ofstream(root / "config" / "brevalis") << "not a directory";
    settings.music = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveSettings(settings));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Reglages non enregistres: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    // The failed save leaves the choice in memory as the player set it.
    EXPECT_EQ(settings.music, 0);
}

}  // namespace
