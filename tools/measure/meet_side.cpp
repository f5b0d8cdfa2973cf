// One side of an online match that meets the other at a lobby server, with
// no window: the game's own session, a real match and scripted inputs, for
// the tests and measurements that put games behind routers.
//
//   meet_side --server HOST[:PORT] --host [--ticks N] [--relay] [--wait MS]
//   meet_side --server HOST[:PORT] --join CODE [--ticks N] [--relay] [--wait MS]
//
// Prints, as it happens:
//   code XXXXXX           the host's room, once the server opened it
//   way direct|relayed    once the match starts
//   playing after MS ms   from the start of the program to the first tick
//   stalls N              ticks due but not played, once the match is over
//   rollbacks N ticks M   corrections, and the ticks they played again
//   bytes sent S received R seconds T
//                         what its ENet host moved (ENet's headers and the
//                         server's included), over T seconds of the match
//   end N DIGEST          the match's digest after exactly N confirmed ticks
//   ended LINE            the line a player would read, when it ended early
// Exits 0 once both sides played N ticks, 1 when it cannot start or the
// match ended before, 3 when nothing happened within --wait (20 s).

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/addresses.h"
#include "net/online_session.h"
#include "real_match.h"
#include "screens/online_lines.h"
#include "screens/online_match.h"
#include "sim/digest.h"
#include "sim/step.h"

namespace {

struct Orders {
    MeetingPlace place{};
    bool hosting = false;
    bool joining = false;
    std::uint32_t ticks = 300;
    Millis wait = 20000;
};

bool readOrders(int argc, char** argv, Orders* o) {
    bool server = false;
    for (int k = 1; k < argc; ++k) {
        const bool more = k + 1 < argc;
        if (std::strcmp(argv[k], "--host") == 0) {
            o->hosting = true;
        } else if (std::strcmp(argv[k], "--relay") == 0) {
            o->place.relayOnly = true;
        } else if (std::strcmp(argv[k], "--server") == 0 && more) {
            server = splitAddress(argv[++k], kLobbyPort, o->place.server, sizeof o->place.server,
                                  &o->place.serverPort);
        } else if (std::strcmp(argv[k], "--join") == 0 && more &&
                   std::strlen(argv[k + 1]) == kCodeLength) {
            o->joining = true;
            std::memcpy(o->place.code, argv[++k], kCodeLength);
        } else if (std::strcmp(argv[k], "--ticks") == 0 && more) {
            o->ticks = static_cast<std::uint32_t>(std::strtoul(argv[++k], nullptr, 10));
        } else if (std::strcmp(argv[k], "--wait") == 0 && more) {
            o->wait = std::strtol(argv[++k], nullptr, 10);
        } else {
            return false;
        }
    }
    return server && o->hosting != o->joining && o->ticks > 0 && o->wait > 0;
}

const char* wayName(Way way) {
    return way == Way::kRelayed ? "relayed" : "direct";
}

struct Side {
    OnlineSession session;
    std::vector<std::uint8_t> script;
    std::uint32_t played = 0;
    std::uint32_t stalls = 0;
    bool codeTold = false;
    Millis startedAt = 0;  // the first tick
};

// Settles the confirmed ticks up to N: true once it holds exactly N. The
// session keeps only the last kInputRing ticks' inputs, so it settles as it
// plays, as the game's screen does.
bool settleTo(OnlineSession* s, std::uint32_t ticks) {
    TickInput in{};
    while (s->settledTicks < ticks && sessionSettle(s, &in)) {
    }
    return s->settledTicks == ticks;
}

// Runs frames (a millisecond apart while meeting, a tick apart once playing)
// until the match has N confirmed ticks, ends, or nothing happens in time.
int play(Side* side, const Orders& o, Millis begun) {
    OnlineSession* s = &side->session;
    Millis firstTick = 0;
    Millis nextTick = 0;
    std::uint32_t dueTicks = 0;
    while (!sessionOver(s) && sessionConfirmed(s) < o.ticks) {
        const Millis now = clockNow();
        if (!sessionStarted(s) && now - begun > o.wait) {
            return 3;
        }
        if (!side->codeTold && sessionRoomCode(s)[0] != '\0') {
            side->codeTold = true;
            std::printf("code %s\n", sessionRoomCode(s));
        }
        const bool due = sessionStarted(s) && now >= nextTick;
        const std::uint8_t buttons = side->script[side->played % side->script.size()];
        if (sessionFrame(s, buttons, due)) {
            ++side->played;
        } else if (due && side->played > 0) {
            ++side->stalls;
        }
        settleTo(s, o.ticks);
        if (sessionTakeEvent(s) == SessionEvent::kStarted) {
            std::printf("way %s\nplaying after %" PRId64 " ms\n", wayName(sessionWay(s)),
                        static_cast<std::int64_t>(clockNow() - begun));
            firstTick = clockNow();
            side->startedAt = firstTick;
            nextTick = firstTick;
        }
        if (due) {
            ++dueTicks;
            nextTick = firstTick + static_cast<Millis>(dueTicks) * 1000 / 60;
        }
        // A frame a tick once playing, as the game's screen runs.
        const Millis rest = sessionStarted(s) ? nextTick - clockNow() : 1;
        clockSleep(rest < 1 ? 1 : rest);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Orders o;
    if (!readOrders(argc, argv, &o)) {
        std::puts(
            "usage: meet_side --server HOST[:PORT] (--host | --join CODE) [--ticks N]"
            " [--relay] [--wait MS]");
        return 2;
    }
    static Side side;
    const Millis begun = clockNow();
    const Versions ours = gameVersions();  // the game's own: it meets the game and the page too
    side.script = fighterScript(o.hosting ? 5 : 6, 600);
    const bool opened = o.hosting ? sessionHostAt(&side.session, o.place, 0, hostSetup(11), ours)
                                  : sessionJoinAt(&side.session, o.place, ours);
    char line[kLineMax];
    if (!opened) {
        onlineLine(sessionReport(&side.session), line, sizeof line);
        std::printf("ended %s\n", line);
        return 1;
    }
    const int waited = play(&side, o, begun);
    std::printf("stalls %u\n", side.stalls);
    const RollbackStats& stats = side.session.rollback.sync.stats;
    std::printf("rollbacks %u ticks %" PRIu64 "\n", stats.rollbacks, stats.rolledTicks);
    const ENetHost* host = side.session.link.wire.host;
    if (host != nullptr) {
        std::printf("bytes sent %u received %u seconds %.2f\n", host->totalSentData,
                    host->totalReceivedData,
                    static_cast<double>(clockNow() - side.startedAt) / 1000);
    }
    const bool reached = settleTo(&side.session, o.ticks);
    if (reached) {
        std::printf("end %u %016" PRIx64 "\n", o.ticks, matchDigest(&side.session.settled));
    } else if (sessionOver(&side.session)) {
        onlineLine(sessionReport(&side.session), line, sizeof line);
        std::printf("ended %s\n", line);
    }
    sessionLeave(&side.session);
    return reached ? 0 : waited != 0 ? waited : 1;
}
