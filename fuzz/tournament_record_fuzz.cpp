// A host's upload is untrusted: the server proves a result from whatever
// start packet and buttons a game sent it. The input is split as the
// server holds a record: two bytes for the start's size, the start, then
// the rest as both players' buttons a tick; a flag byte says whether the
// host said the match was over, and when. The proof must end, marked
// complete or not, without reading past what it was given. The same bytes
// are then checked as a pupil's nickname.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tournament/names.h"
#include "tournament/proof.h"

namespace {

// The step costs far more than reading: four seconds' worth reach the
// first ticks of every phase a short record can.
constexpr std::uint32_t kLongestPlayed = 240;

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void prove(const std::uint8_t* data, std::size_t size) {
    static MatchProof proof;
    if (size < 4) {
        return;
    }
    const bool over = (data[0] & 1) != 0;
    const std::uint32_t overTicks = data[1];
    const std::size_t startSize = std::min<std::size_t>(data[2] | data[3] << 8, size - 4);
    const std::uint8_t* start = data + 4;
    const std::uint8_t* buttons = start + startSize;
    const auto ticks = static_cast<std::uint32_t>(
        std::min<std::size_t>((size - 4 - startSize) / 2, kLongestPlayed));
    const UploadedMatch up{start, startSize, buttons, ticks, over, overTicks};
    proveMatch(up, &proof);
    check(proof.ticksPlayed <= ticks);
    check(!over || proof.ticksPlayed <= overTicks);
    check(proof.quizCount >= 0 && proof.quizCount <= kQuizzesPerMatch);
    check(proof.end != ProofEnd::kNoStart || proof.ticksPlayed == 0);
}

void name(const std::uint8_t* data, std::size_t size) {
    Nickname taken[1] = {};
    Nickname n;
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const NameRefusal why = checkName(typed, taken, 1, &n);
    check(n.text[kNameMax] == '\0' && n.key[kNameMax] == '\0');
    check(why != NameRefusal::kNone || (std::string_view(n.key).size() >= kNameMin &&
                                        std::string_view(n.text).size() <= kNameMax));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prove(data, size);
    name(data, std::min<std::size_t>(size, 64));
    return 0;
}
