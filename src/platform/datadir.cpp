/*
 * Finds the directory holding the game's data and makes it the working directory. enterDataDir
 * collects the environment variable, the binary's directory and the working directory; dataPlaces
 * turns them into candidate paths, and findData picks the first that passes the test it is given,
 * noting the ones that fail for the message.
 */
#include "platform/datadir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

#ifndef BREVALIS_DATA_FROM_BIN
// Joined to the binary's directory: /usr/bin gives /usr/share/games/brevalis once tidied.
#define BREVALIS_DATA_FROM_BIN "../share/games/brevalis"
#endif

namespace {

// The path without "." and ".." steps nor a trailing slash, as it is shown.
std::string tidy(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    // After a trailing slash the file name is empty, and the parent of "/data/" is "/data". The
    // root "/" has no relative part and is kept as it is.
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal.string();
}

}  // namespace

bool holdsGameData(const std::string& dir) {
    // Given an error_code, is_directory returns false on failure instead of throwing.
    std::error_code error;
    const fs::path root(dir);
    return !dir.empty() && fs::is_directory(root / "img", error) &&
           fs::is_directory(root / "lv", error);
}

DataSearch findData(const DataPlaces& places, bool (*holdsData)(const std::string& dir)) {
    if (!places.variable.empty()) {
        return {holdsData(places.variable) ? places.variable : std::string(),
                std::string(kDataDirVariable) + "=" + places.variable};
    }
    DataSearch search;
    for (const std::string* place : {&places.installed, &places.buildTree, &places.working}) {
        if (place->empty()) {
            continue;
        }
        if (holdsData(*place)) {
            search.found = *place;
            return search;
        }
        search.searched += (search.searched.empty() ? "" : ", ") + *place;
    }
    return search;
}

DataPlaces dataPlaces(const char* variable, const std::string& exeDir, const std::string& cwd) {
    DataPlaces places;
    if (variable != nullptr && variable[0] != '\0') {
        std::error_code error;
        const fs::path full = fs::absolute(variable, error);
        // Should the path not resolve, the variable's value is kept as given, so it still counts
        // as set and no other place is tried.
        places.variable = error ? variable : tidy(full);
    }
    if (!exeDir.empty()) {
        // Relative to the binary, so an installed tree works wherever it is moved.
        places.installed = tidy(fs::path(exeDir) / BREVALIS_DATA_FROM_BIN);
        places.buildTree = (fs::path(exeDir) / "game").string();
    }
    places.working = cwd;
    return places;
}

bool enterDataDir() {
    std::error_code error;
    // Linux's link to the running binary. If it cannot be read, exeDir stays empty and dataPlaces
    // leaves both places based on it empty, which findData skips.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    const std::string exeDir = error ? std::string() : exe.parent_path().string();
    // This reuses error, so exeDir has to be settled first. On failure "." stands for the working
    // directory.
    const fs::path cwd = fs::current_path(error);
    const DataPlaces places =
        dataPlaces(std::getenv(kDataDirVariable), exeDir, error ? "." : cwd.string());
    const DataSearch search = findData(places, holdsGameData);
    if (search.found.empty()) {
        printf("Donnees du jeu introuvables (img/ et lv/) dans: %s%s\n", search.searched.c_str(),
               places.variable.empty() ? "; BREVALIS_DATA_DIR peut nommer leur repertoire" : "");
        return false;
    }
    if (chdir(search.found.c_str()) != 0) {
        printf("Impossible d'entrer dans les donnees du jeu: %s\n", search.found.c_str());
        return false;
    }
    return true;
}
