// The command line's options each keep their own copy of what they were given.

#include "app/cmdline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/online_cli.h"
#include "platform/settings.h"

namespace {

// Takes the arguments by value because it puts a program name in front, as main() would receive
// it: {"--host"} becomes two words and an argc of 2. The vector of pointers is gone once this
// returns, so what the tests read afterwards has to be in *line.
CommandLineVerdict parse(std::vector<const char*> args, CommandLine* line) {
    args.insert(args.begin(), "brevalis");
    // No null pointer ends this array, unlike main()'s argv, so the count alone marks its end. The
    // const_cast only fits the parameter's type: the words are string literals, which must not be
    // written to.
    return parseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), line);
}

TEST(CommandLine, EachOptionKeepsItsOwnPathWhateverFollows) {
    CommandLine line;
    // ASSERT_EQ leaves the test on a wrong verdict, so the fields below are read only from a line
    // that was accepted.
    ASSERT_EQ(parse({"--questions", "/q/mine", "--replay", "/r/1", "--replay", "/r/2", "--replay",
                     "/r/3", "--replay", "/r/4", "--headless"},
                    &line),
              CommandLineVerdict::kRun);
    EXPECT_EQ(line.questions, "/q/mine");
    EXPECT_EQ(line.replay, "/r/4");  // the last one given counts
    EXPECT_TRUE(line.headless);
}

TEST(CommandLine, RelativePathsAreMadeAbsolute) {
    CommandLine line;
    ASSERT_EQ(parse({"--replay", "last.replay"}, &line), CommandLineVerdict::kRun);
    EXPECT_EQ(line.replay, (std::filesystem::current_path() / "last.replay").string());
    EXPECT_TRUE(line.questions.empty());
}

// --host takes a port only when one follows; --join splits host and port;
// the last of the two given counts.
TEST(CommandLine, HostAndJoinTakeTheirPortOrTheDefault) {
    struct Case {
        std::vector<const char*> args;
        CommandLineVerdict verdict;
        bool host;
        const char* join;
        int port;
    };
    // A word after --host that is no port is left to be read as the next option: "--host
    // --questions /q" keeps 27960. A number out of range is refused instead: 70000 is above 65535,
    // the highest port. In "--join a:5 --host 6" the later option replaces both the address and
    // the port, leaving an empty join and port 6.
    const Case cases[] = {
        {{"--host"}, CommandLineVerdict::kRun, true, "", 27960},
        {{"--host", "4000"}, CommandLineVerdict::kRun, true, "", 4000},
        {{"--host", "--questions", "/q"}, CommandLineVerdict::kRun, true, "", 27960},
        {{"--host", "70000"}, CommandLineVerdict::kBadUsage, true, "", 27960},
        {{"--join", "192.168.1.7"}, CommandLineVerdict::kRun, false, "192.168.1.7", 27960},
        {{"--join", "salle-b:31000"}, CommandLineVerdict::kRun, false, "salle-b", 31000},
        {{"--host", "--join", "a:5"}, CommandLineVerdict::kRun, false, "a", 5},
        {{"--join", "a:5", "--host", "6"}, CommandLineVerdict::kRun, true, "", 6},
        {{"--join", "a:"}, CommandLineVerdict::kBadUsage, false, "", 0},
        {{"--join", ":5"}, CommandLineVerdict::kBadUsage, false, "", 0},
        {{"--join", "a:0"}, CommandLineVerdict::kBadUsage, false, "", 0},
        {{"--join", "a:5x"}, CommandLineVerdict::kBadUsage, false, "", 0},
        {{"--join"}, CommandLineVerdict::kBadUsage, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // A new CommandLine for each row, so that no field set by an earlier row can make this one
        // pass.
        CommandLine line;
        ASSERT_EQ(parse(c.args, &line), c.verdict);
        // After kBadUsage the fields are not compared; the values in those rows only fill the
        // struct.
        if (c.verdict == CommandLineVerdict::kRun) {
            EXPECT_EQ(line.host, c.host);
            EXPECT_EQ(line.join, c.join);
            EXPECT_EQ(line.port, c.port);
        }
    }
}

// --join takes a room's code or an address, never one for the other; --server
// takes a host and its port if given.
TEST(CommandLine, JoinTellsACodeFromAnAddressAndServerNamesTheLobby) {
    struct Case {
        std::vector<const char*> args;
        CommandLineVerdict verdict;
        bool byCode;
        const char* join;
        const char* server;
    };
    const Case cases[] = {
        {{"--join", "7kx2qd"}, CommandLineVerdict::kRun, true, "7kx2qd", ""},
        {{"--join", "salon1"}, CommandLineVerdict::kRun, true, "salon1", ""},
        {{"--join", "salon1:27960"}, CommandLineVerdict::kRun, false, "salon1", ""},
        {{"--join", "7KX2QU"}, CommandLineVerdict::kRun, false, "7KX2QU", ""},
        {{"--server", "club.example", "--join", "7KX2QD"},
         CommandLineVerdict::kRun,
         true,
         "7KX2QD",
         "club.example"},
        {{"--server", "10.0.0.9:4000", "--host"},
         CommandLineVerdict::kRun,
         false,
         "",
         "10.0.0.9:4000"},
        {{"--server", "a:0"}, CommandLineVerdict::kBadUsage, false, "", ""},
        {{"--server"}, CommandLineVerdict::kBadUsage, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CommandLine line;
        ASSERT_EQ(parse(c.args, &line), c.verdict);
        if (c.verdict == CommandLineVerdict::kRun) {
            EXPECT_EQ(line.byCode, c.byCode);
            EXPECT_EQ(line.join, c.join);
            EXPECT_EQ(line.server, c.server);
        }
    }
}

// --watch takes a room's code alone; of --host, --join and --watch the last
// given counts.
TEST(CommandLine, WatchTakesACodeAndTheLastOnlineOptionCounts) {
    struct Case {
        std::vector<const char*> args;
        CommandLineVerdict verdict;
        const char* watch;  // null: not watching
        bool host;
        const char* join;
    };
    // What --join would take as an address is refused here: "7KX2QU" and "salon1:27960" give
    // kBadUsage, as does the five-character "7KX2Q". In the accepted rows an earlier online option
    // leaves nothing behind: after "--join a:5 --watch 7KX2QD" join is empty.
    const Case cases[] = {
        {{"--watch", "7kx2qd"}, CommandLineVerdict::kRun, "7kx2qd", false, ""},
        {{"--server", "club.example", "--watch", "7KX2QD"},
         CommandLineVerdict::kRun,
         "7KX2QD",
         false,
         ""},
        {{"--host", "--watch", "7KX2QD"}, CommandLineVerdict::kRun, "7KX2QD", false, ""},
        {{"--join", "a:5", "--watch", "7KX2QD"}, CommandLineVerdict::kRun, "7KX2QD", false, ""},
        {{"--watch", "7KX2QD", "--join", "a:5"}, CommandLineVerdict::kRun, nullptr, false, "a"},
        {{"--watch", "7KX2QD", "--host"}, CommandLineVerdict::kRun, nullptr, true, ""},
        {{"--host"}, CommandLineVerdict::kRun, nullptr, true, ""},
        {{"--watch", "salle-b"}, CommandLineVerdict::kBadUsage, nullptr, false, ""},
        {{"--watch", "salon1:27960"}, CommandLineVerdict::kBadUsage, nullptr, false, ""},
        {{"--watch", "7KX2QU"}, CommandLineVerdict::kBadUsage, nullptr, false, ""},
        {{"--watch", "7KX2Q"}, CommandLineVerdict::kBadUsage, nullptr, false, ""},
        {{"--watch"}, CommandLineVerdict::kBadUsage, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CommandLine line;
        ASSERT_EQ(parse(c.args, &line), c.verdict);
        if (c.verdict != CommandLineVerdict::kRun) {
            continue;
        }
        const char* watched = watchFromLine(line);
        // Null has its own branch because it is the answer for not watching; otherwise
        // EXPECT_STREQ compares the characters, not the pointers.
        if (c.watch == nullptr) {
            EXPECT_EQ(watched, nullptr);
        } else {
            EXPECT_STREQ(watched, c.watch);
        }
        // Each accepted row names --host, --join or --watch, so exactly one of the two holds: a
        // line either watches or plays online.
        EXPECT_EQ(onlineFromLine(line), c.watch == nullptr);
        EXPECT_EQ(line.host, c.host);
        EXPECT_EQ(line.join, c.join);
    }
}

// --host plays the arena last chosen in the match settings, as the settings
// file keeps it, whatever its port; --join leaves the arena to the host.
TEST(CommandLine, HostPlaysTheArenaTheSettingsKept) {
    struct Case {
        const char* file;
        const char* level;
    };
    // The first row shows that the file is really read: without an arena the level would be
    // "lv/lv2", as in the last row.
    const Case cases[] = {{"arena = 1\n", "lv/lv1"},
                          {"arena = 2\n", ""},
                          {"arena = 3\n", "lv/lv2"},
                          {"music = 0\n", "lv/lv2"}};  // none chosen yet: the menu's first
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv below, which may invalidate the pointer getenv returned. From then on
    // `old` only tells whether the variable was set.
    const std::string saved = old != nullptr ? old : "";
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("brevalis-cmdline-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Both levels must exist before the loop, since an ofstream creates a file but no directories.
    std::filesystem::create_directories(config / "brevalis");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Opening truncates the previous row's text, and the temporary stream closes at the end of
        // this statement, so the file is complete before loadSettings reads it.
        std::ofstream(config / "brevalis" / "settings") << c.file;
        // A new Settings each time, so the row without an arena cannot inherit the previous row's
        // choice.
        Settings kept;
        loadSettings(&kept);
        CommandLine line;
        ASSERT_EQ(parse({"--host", "4000"}, &line), CommandLineVerdict::kRun);
        const OnlineChoice host = onlineChoiceFromLine(line, kept);
        EXPECT_TRUE(host.hosting);
        EXPECT_EQ(host.port, 4000);
        EXPECT_STREQ(host.level, c.level);
        // The same line is parsed again on purpose: the guest's choice must show no trace of the
        // earlier --host and its port 4000.
        ASSERT_EQ(parse({"--join", "salle-b:31000"}, &line), CommandLineVerdict::kRun);
        const OnlineChoice guest = onlineChoiceFromLine(line, kept);
        EXPECT_FALSE(guest.hosting);
        EXPECT_STREQ(guest.address, "salle-b");
        EXPECT_EQ(guest.port, 31000);
    }
    std::filesystem::remove_all(config);
    // A variable that was unset has to be unset again, since setting it to an empty string would
    // not be the same for later tests in this process.
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
