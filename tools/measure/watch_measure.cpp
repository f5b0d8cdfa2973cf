// How far behind the players a watcher runs, over the server's relay, at the
// round trips of the link table: the host, the guest and a watcher each reach
// a real lobby server on 127.0.0.1 through a UDP relay of their own that
// delays every datagram a quarter of the round trip, so the two players are
// a whole round trip apart through the server and the watcher half of one
// from it. Each frame of the watcher samples the ticks the host has played
// less the ticks the watcher has, and beside it the floor: the ticks the host
// has played less those it holds confirmed, how far behind a watcher sitting
// at the host itself, with no server between, would run. The watcher's ENet
// host counts the bytes it took in, beside the inputs' own two bytes a tick.
// Its replay must end on the host's last state.
//
//   watch_measure [SECONDS]   # 20 by default, per round trip

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/watch.h"
#include "net_support.h"
#include "real_match.h"
#include "relay/relay.h"
#include "running_server.h"
#include "session_pair.h"
#include "sim/digest.h"
#include "sim/step.h"

namespace {

const int kRoundTrips[] = {0, 60, 100, 150, 200, 300};

Watching watcher;

struct Relays {
    Relay legs[3];  // host, guest, watcher
    std::thread running[3];
};

Relays relays;

MeetingPlace through(const Relay& leg, const std::string& code) {
    return loopbackPlace(relayPort(&leg), code.c_str(), true);
}

std::uint32_t percentile(std::vector<std::uint32_t> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

bool measure(int roundTrip, Millis seconds) {
    RunningServer server;
    if (!server.start(defaultLimits())) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const RelayParams params{roundTrip / 4, 0, static_cast<std::uint64_t>(k + 1)};
        if (!relayOpen(&relays.legs[k], serverPort(server.server), params)) {
            return false;
        }
        relays.running[k] = std::thread([k] { relayRun(&relays.legs[k], 600000); });
    }
    startSides(kButtonRight, kButtonLeft);
    std::vector<std::uint8_t> scripts[2] = {fighterScript(5, 100000), fighterScript(6, 100000)};
    for (int k = 0; k < 2; ++k) {
        sides[k].press = [k, &scripts](const Side& s) {
            return scripts[k][s.frames % scripts[k].size()];
        };
    }
    bool ok = sessionHostAt(&sides[0].session, through(relays.legs[0], ""), 0, hostSetup(11),
                            ourVersions()) &&
              runSides(5000, [] { return sessionRoomCode(&sides[0].session)[0] != '\0'; });
    const std::string code = sessionRoomCode(&sides[0].session);
    ok = ok && watchAt(&watcher, through(relays.legs[2], code), ourVersions()) &&
         sessionJoinAt(&sides[1].session, through(relays.legs[1], code), ourVersions());
    std::atomic<bool> stop{false};
    std::vector<std::uint32_t> lags;
    std::vector<std::uint32_t> floors;
    std::uint64_t bytesAtStart = 0;
    Millis followingSince = 0;
    std::thread watching([&] {
        while (!stop.load()) {
            watchService(&watcher);
            TickInput in;
            const std::uint32_t due = watchTicksDue(watcher.played, watcher.feed.held, true);
            for (std::uint32_t t = 0; t < due && watchStep(&watcher, &in); ++t) {
            }
            const std::uint32_t hostAt = sides[0].session.rollback.sync.frame;
            if (watcher.started && watcher.played > 0 && !sessionOver(&sides[0].session)) {
                if (followingSince == 0) {
                    followingSince = clockNow();
                    bytesAtStart = watcher.link.wire.host->totalReceivedData;
                }
                lags.push_back(hostAt > watcher.played ? hostAt - watcher.played : 0);
                const std::uint32_t confirmed = rollbackConfirmed(&sides[0].session.rollback);
                floors.push_back(hostAt > confirmed ? hostAt - confirmed : 0);
            }
            watchOver(&watcher);
            clockSleep(16);
        }
    });
    sides[1].leaveAtFrame = static_cast<std::uint32_t>(seconds * 60);
    ok = ok && runSides((seconds + 20) * 1000, bothOver);
    const Millis until = clockNow() + 5000;
    while (ok && watcher.end == WatchEnd::kNone && clockNow() < until) {
        clockSleep(10);
    }
    const Millis followed = clockNow() - followingSince;
    const std::uint64_t bytes = watcher.link.wire.host != nullptr
                                    ? watcher.link.wire.host->totalReceivedData - bytesAtStart
                                    : 0;
    stop = true;
    watching.join();
    const bool same = watcher.played == sides[0].session.settledTicks &&
                      matchDigest(&watcher.current) == matchDigest(&sides[0].session.settled);
    std::printf(
        "rtt %3d ms  lag ticks median %3u p95 %3u worst %3u  floor median %3u worst %3u  "
        "bytes/s %5.0f (inputs alone %d)  %s\n",
        roundTrip, percentile(lags, 0.5), percentile(lags, 0.95), percentile(lags, 1.0),
        percentile(floors, 0.5), percentile(floors, 1.0),
        followed > 0 ? static_cast<double>(bytes) * 1000.0 / static_cast<double>(followed) : 0.0,
        2 * kTicksPerSecond, ok && same ? "same end" : "ENDS APART");
    std::fflush(stdout);
    watchClose(&watcher);
    closeSides();
    for (int k = 0; k < 3; ++k) {
        relays.legs[k].stop = true;
        relays.running[k].join();
        relayClose(&relays.legs[k]);
    }
    return ok && same;
}

}  // namespace

int main(int argc, char** argv) {
    const Millis seconds = argc > 1 ? std::atol(argv[1]) : 20;
    bool ok = true;
    for (const int rtt : kRoundTrips) {
        ok = measure(rtt, seconds) && ok;
    }
    return ok ? 0 : 1;
}
