/*
 * Builds one fixed two-player match in two ways, so tests can compare them: directly from the
 * host's setup, and from a start packet that was encoded and decoded. The setup joins the arena
 * records, the seed and questions read from a temporary file. The online path sends it through the
 * codec, turns the received start back into a setup and builds from that. Input scripts are made
 * separately from the seed alone.
 */
#include "real_match.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "net/match_start.h"
#include "questions/match_files.h"
#include "questions/question.h"
#include "questions/question_text.h"
#include "toy_match.h"

namespace {

// An arena like the shipped ones: walls of several kinds and the token.
const LevelRecord kArena[] = {{0, 12}, {1, 13}, {2, 14}, {5, 20}, {7, 31},  {3, 42},
                              {4, 56}, {6, 57}, {8, 58}, {9, 64}, {99, 38}, {10, 75}};

const char kQuestions[] =
    "Quelle est la capitale du Japon\n- Pekin\n* Tokyo\n"
    "Combien de pattes a une araignee\n* huit\n- six\n"
    "Quel est le plus grand ocean\n* pacif\n- atlant\n"
    "Combien font sept fois huit\n- 54\n* 56\n";

// The question file on disk, as the game reads it.
std::string questionFile() {
    std::string records;
    std::vector<QuestionProblem> problems;
    compileQuestions(kQuestions, &records, &problems);
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("brevalis-net-questions-" + std::to_string(getpid()));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(records.data(), 1, records.size(), f);
        std::fclose(f);
    }
    return path.string();
}

}  // namespace

MatchSetup hostSetup(std::uint64_t seed) {
    // Static, so the file is written once per process however many setups are made; the process id
    // in its name keeps parallel test runs apart.
    static const std::string path = questionFile();
    MatchSetup setup = emptySetup(2, seed, questionCount(path.c_str()));
    for (const LevelRecord& r : kArena) {
        addArenaRecord(&setup, r.type, r.cell);
    }
    readSetupQuestions(&setup, path.c_str());
    return setup;
}

ma hostMatch(std::uint64_t seed) {
    ma m;
    buildMatch(hostSetup(seed), &m);
    return m;
}

Start sentStart(const MatchSetup& host, int inputDelay) {
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = startFromSetup(host, 0x600d, inputDelay);
    std::uint8_t bytes[kPacketMax];
    const std::size_t size = writePacket(p, bytes);
    Packet got{};
    if (size == 0 || readPacket(bytes, size, &got) != Drop::kNone) {
        // An empty start has session 0, which a received one cannot have, so a caller can detect
        // the failure by checking for 0x600d.
        return Start{};
    }
    return got.start;
}

ma onlineFirstState(std::uint64_t seed) {
    ma m;
    buildMatch(setupFromStart(sentStart(hostSetup(seed), 2)), &m);
    return m;
}

std::vector<std::uint8_t> fighterScript(std::uint64_t seed, std::uint32_t ticks) {
    std::vector<std::uint8_t> script = playerScript(seed, ticks);
    for (std::uint8_t& b : script) {
        // Clears just the two pause bits and keeps the other buttons, so the script keeps its
        // length and timing.
        b &= static_cast<std::uint8_t>(~(kButtonPause | kButtonResume));
    }
    return script;
}
