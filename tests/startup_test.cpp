// Loading the ten sheets from the working directory.

#include "app/startup.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace {

namespace fs = std::filesystem;

const char* const kSheetFiles[] = {"spritec", "item",  "hud",  "fontc", "objet",
                                   "typo",    "typo2", "info", "btn",   "fontcmenu"};

// A game directory holding every sheet but `missing`, as the working directory.
class SheetLoading : public ::testing::Test {
   protected:
    void SetUp() override {
        ensureSdl();
        home = fs::current_path();
        dir = fs::temp_directory_path() / ("brevalis-sheets-" + std::to_string(getpid()));
        fs::create_directories(dir / "img");
        fs::current_path(dir);
    }
    void TearDown() override {
        freeSheets(&sheets);
        fs::current_path(home);
        fs::remove_all(dir);
    }
    void writeAllBut(std::initializer_list<std::string> missing) {
        SurfaceGuard cell(makeSurface(8, 8, 200, 0, 0));
        for (const char* name : kSheetFiles) {
            const std::string path = std::string("img/") + name + ".bmp";
            fs::remove(path);
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
                ASSERT_EQ(SDL_SaveBMP(cell, path.c_str()), 0) << SDL_GetError();
            }
        }
    }
    fs::path home, dir;
    Sheets sheets{};
};

TEST_F(SheetLoading, AllPresentLoad) {
    writeAllBut({});
    ASSERT_TRUE(loadSheets(&sheets));
    EXPECT_EQ(sheets.sprite_fondm->w, 8);
}

// Every load is tried; the ones that worked are kept for shutdown to free,
// and the error left behind is the last failure's.
TEST_F(SheetLoading, MissingSheetsFailAfterEveryLoadIsTried) {
    writeAllBut({"typo", "btn"});
    EXPECT_FALSE(loadSheets(&sheets));
    EXPECT_EQ(sheets.sprite_typo, nullptr);
    EXPECT_EQ(sheets.sprite_btn, nullptr);
    EXPECT_NE(sheets.sprite_playeur, nullptr);
    EXPECT_NE(sheets.sprite_info, nullptr);
    EXPECT_NE(sheets.sprite_fondm, nullptr);  // loaded after both failures
    EXPECT_NE(std::string(SDL_GetError()).find("btn"), std::string::npos) << SDL_GetError();
}

}  // namespace
