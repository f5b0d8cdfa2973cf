#pragma once
// One of the recorded matches of tests/replays played again as an online
// match is: the host's setup sent as a start packet, both sides building
// from it, the host's upload of both players' buttons, and the replay the
// game writes of it, played headless as the game plays it. The proof's
// tests and its benchmark share it.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/match_start.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "sim/step.h"
#include "tournament/proof.h"

// One online match as the host uploads it and as the game records it.
struct OnlineMatch {
    std::vector<std::uint8_t> start;    // the start packet
    std::vector<std::uint8_t> buttons;  // two a tick
    std::vector<std::uint8_t> file;     // the replay the game writes of it
    std::uint32_t ticks = 0;

    UploadedMatch upload() const {
        return UploadedMatch{start.data(), start.size(), buttons.data(), ticks, true, ticks};
    }
};

inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every tick's input of a recorded replay.
inline std::vector<TickInput> inputsOf(const std::vector<std::uint8_t>& bytes) {
    Replay replay;
    std::vector<TickInput> out;
    if (readReplay(bytes.data(), bytes.size(), &replay) != ReplayVerdict::kOk) {
        return out;
    }
    auto run = std::make_unique<ReplayRun>();
    startReplayRun(run.get(), &replay);
    while (replayStep(run.get())) {
        out.push_back(run->input);
    }
    return out;
}

// The match the replay `name` recorded, played online: the host's setup
// sent as a start packet, both sides building from it, every tick recorded
// as the match screen records it.
inline OnlineMatch onlineMatchOf(const char* name) {
    OnlineMatch out;
    const std::vector<std::uint8_t> bytes = fileBytes(std::string(REPLAY_DIR) + "/" + name);
    Replay replay;
    if (readReplay(bytes.data(), bytes.size(), &replay) != ReplayVerdict::kOk) {
        return out;
    }
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = startFromSetup(replay.setup, 77, 2);
    out.start.resize(kPacketMax);
    out.start.resize(writePacket(p, out.start.data()));
    const MatchSetup setup = setupFromStart(p.start);
    auto m = std::make_unique<ma>();
    buildMatch(setup, m.get());
    auto rec = std::make_unique<Recording>();
    recordStart(rec.get(), setup, "en ligne");
    for (const TickInput in : inputsOf(bytes)) {
        if (matchOver(m.get())) {
            break;
        }
        recordTick(rec.get(), in);
        matchStep(m.get(), in);
        out.buttons.push_back(in.buttons[0]);
        out.buttons.push_back(in.buttons[1]);
        ++out.ticks;
    }
    recordEnd(rec.get(), MatchEnd::kTimeUp, m.get());
    out.file.assign(rec->bytes, rec->bytes + rec->size);
    return out;
}

struct Headless {
    std::unique_ptr<ReplayRun> run = std::make_unique<ReplayRun>();
    Replay replay{};
    bool read = false;
};

// The game's headless replay (app/replay_cli.cpp) of a file, run to its end.
inline void replayHeadless(const std::vector<std::uint8_t>& file, Headless* h) {
    h->read = readReplay(file.data(), file.size(), &h->replay) == ReplayVerdict::kOk;
    if (h->read) {
        runReplayToEnd(h->run.get(), &h->replay);
    }
}
