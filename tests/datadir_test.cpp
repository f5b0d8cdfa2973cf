// Finding the game's data: the variable, the install's data directory, the
// build tree's game directory, the working directory, in that order.

#include "platform/datadir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

enum Place { kVariable, kInstalled, kBuildTree, kWorking, kNone };

struct SearchCase {
    const char* name;
    bool variableSet;
    bool holds[4];  // which places hold img/ and lv/
    Place found;
    const char* searched;  // the places named when nothing is found
};

// Four real directories under a scratch root, each given the data or not.
class DataSearchTable : public ::testing::TestWithParam<SearchCase> {
   protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brevalis-data-" + std::to_string(getpid()));
        for (const char* dir : {"var", "inst", "build", "cwd"}) {
            fs::create_directories(root / dir);
        }
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const char* dir) const { return (root / dir).string(); }
    void giveData(const char* dir) {
        fs::create_directories(root / dir / "img");
        fs::create_directories(root / dir / "lv");
    }
    fs::path root;
};

TEST_P(DataSearchTable, FirstPlaceHoldingTheDataWins) {
    const SearchCase& c = GetParam();
    const char* dirs[4] = {"var", "inst", "build", "cwd"};
    for (int i = 0; i < 4; ++i) {
        if (c.holds[i]) {
            giveData(dirs[i]);
        }
    }
    DataPlaces places{c.variableSet ? at("var") : "", at("inst"), at("build"), at("cwd")};
    const DataSearch search = findData(places, holdsGameData);
    if (c.found == kNone) {
        EXPECT_EQ(search.found, "");
        std::string expected = c.searched;
        for (const char* dir : dirs) {
            const std::string token = std::string("<") + dir + ">";
            for (auto pos = expected.find(token); pos != std::string::npos;
                 pos = expected.find(token)) {
                expected.replace(pos, token.size(), at(dir));
            }
        }
        EXPECT_EQ(search.searched, expected);
    } else {
        EXPECT_EQ(search.found, at(dirs[c.found]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, DataSearchTable,
    ::testing::Values(
        SearchCase{"Variable", true, {true, true, true, true}, kVariable, ""},
        SearchCase{"Installed", false, {true, true, true, true}, kInstalled, ""},
        SearchCase{"BuildTree", false, {false, false, true, true}, kBuildTree, ""},
        SearchCase{"WorkingDirectory", false, {false, false, false, true}, kWorking, ""},
        SearchCase{"None", false, {false, false, false, false}, kNone, "<inst>, <build>, <cwd>"},
        // The player pointed at their own data: no other copy stands in for it.
        SearchCase{"VariableWithoutData",
                   true,
                   {false, true, true, true},
                   kNone,
                   "BREVALIS_DATA_DIR=<var>"}),
    [](const auto& test) { return std::string(test.param.name); });

// Half a game directory is not the data: img/ alone, or a file named lv.
TEST(DataSearch, BothDirectoriesAreNeeded) {
    const fs::path dir = fs::temp_directory_path() / ("brevalis-half-" + std::to_string(getpid()));
    fs::create_directories(dir / "img");
    EXPECT_FALSE(holdsGameData(dir.string()));
    {
        std::FILE* f = std::fopen((dir / "lv").c_str(), "w");
        std::fclose(f);
    }
    EXPECT_FALSE(holdsGameData(dir.string()));
    fs::remove(dir / "lv");
    fs::create_directories(dir / "lv");
    EXPECT_TRUE(holdsGameData(dir.string()));
    EXPECT_FALSE(holdsGameData(""));
    fs::remove_all(dir);
}

// The places for a binary: the install's data directory relative to it, the
// build tree's game directory beside it; a relative variable made absolute.
TEST(DataSearch, PlacesFollowTheBinary) {
    const DataPlaces installed = dataPlaces(nullptr, "/home/ada/.local/games", "/tmp");
    EXPECT_EQ(installed.variable, "");
    EXPECT_EQ(installed.installed, "/home/ada/.local/share/games/brevalis");
    EXPECT_EQ(installed.buildTree, "/home/ada/.local/games/game");
    EXPECT_EQ(installed.working, "/tmp");

    EXPECT_EQ(dataPlaces("", "/usr/games", "/tmp").variable, "");  // set but empty: unset
    const DataPlaces relative = dataPlaces("mine/../data", "/usr/games", "/tmp");
    EXPECT_EQ(relative.variable, (fs::current_path() / "data").string());
    EXPECT_EQ(dataPlaces(".", "/usr/games", "/tmp").variable, fs::current_path().string());
}

}  // namespace
