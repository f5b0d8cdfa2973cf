// One side of an online match through the game's own match screen, headless
// on SDL's dummy drivers, for tests/net/desync_end.sh: the host here plays
// against the real game joining it. Between two passes of the screen it can
// do what no player can: damage its state, as a rule that differed between
// the two machines would.
//
//   online_side [--damage-at TICK] [--leave-at TICK]
//
// Hosts on a free port of 127.0.0.1 and prints "port N" once it listens.
// --damage-at gives player 0 a point more in every state the rollback holds
// once TICK ticks are confirmed; --leave-at leaves the match there, as
// Escape does. The screen prints the line the match ends with and where it
// kept the replay. Exits 0 once the match is over, 1 when it cannot start,
// 3 when no guest came within 15 s or the match never ended.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "damage.h"
#include "platform/datadir.h"
#include "screens/online_match.h"

namespace {

constexpr Millis kGuestWait = 15000;
constexpr Millis kMatchLimit = 30000;

struct Orders {
    std::uint32_t damageAt = 0;  // 0: never
    std::uint32_t leaveAt = 0;
};

bool readOrders(int argc, char** argv, Orders* orders) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const long tick = std::strtol(argv[i + 1], nullptr, 10);
        if (tick <= 0) {
            return false;
        }
        if (std::strcmp(argv[i], "--damage-at") == 0) {
            orders->damageAt = static_cast<std::uint32_t>(tick);
        } else if (std::strcmp(argv[i], "--leave-at") == 0) {
            orders->leaveAt = static_cast<std::uint32_t>(tick);
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// The host's fighter walks right the whole match, so the replays hold input.
void holdRight() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RIGHT;
    SDL_PushEvent(&e);
}

int play(const MatchSheets* match, const Orders& orders) {
    OnlineChoice choice{};
    choice.hosting = true;
    choice.port = 0;
    choice.level = "lv/lv1";
    static OnlineScreen s;
    static OnlineSession session;
    if (!startOnlineScreen(&s, &session, match, choice)) {
        endOnlineScreen(&s);
        return 1;
    }
    std::printf("port %u\n", sessionPort(s.session));
    std::fflush(stdout);
    holdRight();
    const Millis begun = clockNow();
    bool damaged = false;
    bool overLimit = false;
    while (onlinePass(&s)) {
        const std::uint32_t confirmed = sessionConfirmed(s.session);
        if (orders.damageAt != 0 && !damaged && confirmed >= orders.damageAt) {
            damageState(s.session);
            damaged = true;
        }
        const Millis limit = sessionStarted(s.session) ? kGuestWait + kMatchLimit : kGuestWait;
        overLimit = clockNow() - begun > limit;
        if ((orders.leaveAt != 0 && confirmed >= orders.leaveAt) || overLimit) {
            sessionLeave(s.session);
            break;
        }
        waitForTick(&s.pace);
    }
    endOnlineScreen(&s);
    return overLimit ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Orders orders;
    if (!readOrders(argc, argv, &orders)) {
        std::puts("usage: online_side [--damage-at TICK] [--leave-at TICK]");
        return 2;
    }
    if (!enterDataDir()) {
        return 1;
    }
    Started started;
    if (!startGame(&started, nullptr, false)) {
        return 1;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    const int status = play(&sheets.match, orders);
    endGame(&started);
    return status;
}
