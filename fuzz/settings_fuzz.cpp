// The settings file is a few "key = value" lines a player may edit by hand.
// Parses the input and, when it is accepted, checks that what the game would
// write back for those settings reads as the same settings.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings parsed;
    if (!parseSettings(reinterpret_cast<const char*>(data), size, &parsed)) {
        if (parsed != Settings{}) {
            std::abort();  // a refused file gives the defaults
        }
        return 0;
    }
    const std::string written = formatSettings(parsed);
    Settings again;
    if (!parseSettings(written.data(), written.size(), &again) || again != parsed) {
        std::abort();
    }
    return 0;
}
