#include "app/cmdline.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: brevalis [--help] [--version] [--questions FICHIER] "
    "[--replay FICHIER [--headless]]";

// Keeps an absolute copy of a path for the rest of the run.
const char* absoluteCopy(const char* path) {
    static std::string kept[4];
    static int used = 0;
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    std::string& slot = kept[used++ % 4];
    slot = error ? std::string(path) : full.string();
    return slot.c_str();
}

}  // namespace

CommandLineVerdict parseCommandLine(int argc, char** argv, CommandLine* line) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--help") == 0) {
            puts(kUsage);
            return CommandLineVerdict::kDone;
        }
        if (std::strcmp(arg, "--version") == 0) {
            puts("Brevalis " BREVALIS_VERSION);
            return CommandLineVerdict::kDone;
        }
        if (std::strcmp(arg, "--questions") == 0 && hasValue) {
            line->questions = absoluteCopy(argv[++i]);
        } else if (std::strcmp(arg, "--replay") == 0 && hasValue) {
            line->replay = absoluteCopy(argv[++i]);
        } else if (std::strcmp(arg, "--headless") == 0) {
            line->headless = true;
        } else {
            puts(kUsage);
            return CommandLineVerdict::kBadUsage;
        }
    }
    if (line->headless &&
        line->replay == nullptr) {  // there is nothing to run headless but a replay
        puts(kUsage);
        return CommandLineVerdict::kBadUsage;
    }
    return CommandLineVerdict::kRun;
}
