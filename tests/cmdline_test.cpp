// The command line's options each keep their own copy of what they were given.

#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

CommandLineVerdict parse(std::vector<const char*> args, CommandLine* line) {
    args.insert(args.begin(), "brevalis");
    return parseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), line);
}

TEST(CommandLine, EachOptionKeepsItsOwnPathWhateverFollows) {
    CommandLine line;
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

}  // namespace
