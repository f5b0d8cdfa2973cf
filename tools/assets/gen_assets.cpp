// Lays out the game's whole working directory: draws every sheet under img/,
// synthesises the music and the sound effects under sound/ and copies the
// hand-written levels under lv/ (the build compiles the question bank there
// with brevalis-questions). Usage: gen_assets <data dir> <game dir>. The
// output is the same, byte for byte, on every run.
//
// gen_assets --icons <dir> draws the desktop's icons instead, as
// <dir>/<n>x<n>/apps/brevalis.png, laid out as a hicolor icon theme.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "art.h"
#include "png.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sheets go out in the screen's own 16-bit format; the window icon, which
// the desktop shows, keeps 24 bits.
bool save(const Canvas& cv, const fs::path& game, const char* name) {
    const fs::path path = game / "img" / name;
    const bool icon = std::string(name) == "ico.bmp";
    if (!(icon ? saveBmp(cv, path.string()) : saveSheet565(cv, path.string()))) {
        std::printf("gen_assets: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// Each size is drawn four times larger and shrunk, for smooth edges.
int writeIcons(const fs::path& dir) {
    for (const int size : {32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::error_code err;
        fs::create_directories(dir / name / "apps", err);
        const fs::path path = dir / name / "apps" / "brevalis.png";
        if (!savePng(paintEmblem(4 * size), 4, path.string())) {
            std::printf("gen_assets: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        return writeIcons(argv[2]);
    }
    if (argc != 3) {
        std::printf("usage: gen_assets <data dir> <game dir> | --icons <dir>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path game = argv[2];
    std::error_code err;
    fs::create_directories(game / "img", err);
    fs::create_directories(game / "lv", err);
    fs::create_directories(game / "sound", err);

    bool ok = true;
    for (const char* name : {"lv1", "lv2"}) {
        fs::copy_file(data / "lv" / name, game / "lv" / name, fs::copy_options::overwrite_existing,
                      err);
        if (err) {
            std::printf("gen_assets: cannot copy lv/%s: %s\n", name, err.message().c_str());
            ok = false;
        }
    }
    ok = save(paintLargeFont(), game, "typo.bmp") && ok;
    ok = save(paintSmallFont(), game, "typo2.bmp") && ok;
    ok = save(paintButtons(), game, "btn.bmp") && ok;
    ok = save(paintArena(), game, "fontc.bmp") && ok;
    ok = save(paintObstacles(), game, "objet.bmp") && ok;
    ok = save(paintItems(readFile(data / "lv" / "lv1"), readFile(data / "lv" / "lv2")), game,
              "item.bmp") &&
         ok;
    ok = save(paintIcon(), game, "ico.bmp") && ok;
    ok = save(paintFighters(), game, "spritec.bmp") && ok;
    ok = save(paintHud(), game, "hud.bmp") && ok;
    ok = save(paintMenuBackground(), game, "fontcmenu.bmp") && ok;
    ok = save(paintInfoPanel(), game, "info.bmp") && ok;
    if (!writeMusic((game / "sound" / "test.wav").string())) {
        std::printf("gen_assets: cannot write sound/test.wav\n");
        ok = false;
    }
    if (!writeEffects((game / "sound").string())) {
        std::printf("gen_assets: cannot write the sound effects under sound/\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
