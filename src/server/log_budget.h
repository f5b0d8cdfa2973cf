#pragma once
// What one address may write to the server's log. Every line a game can make
// the server write (a refusal, a room it opened, joined or left) is charged
// to the game's address: each address may write a burst of lines at once
// and a refill more each kLogInterval, both in proportion to the games an
// address may hold (a school behind one address has its pupils' rooms); past
// that its lines are counted, not written, and once an interval is over one
// line says how many were held back. So a flood from one address writes at
// most its refill and one line each interval, while the other addresses'
// lines still go out.
//
// The table of addresses is allocated at start and never grows: when it is
// full, the addresses beyond it share one budget. An address leaves the table
// once its budget is whole again and nothing of it is held back.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/clock.h"

constexpr Millis kLogInterval = 10000;
// For each game an address may hold: a room opened, joined, played, closed
// and one more; and half a line each interval, rounded up.
constexpr int kLogBurstPerGame = 5;

// The lines an address may write at once, and those each interval gives back.
constexpr int logBurst(int gamesPerAddress) {
    return kLogBurstPerGame * gamesPerAddress;
}
constexpr int logRefill(int gamesPerAddress) {
    return (gamesPerAddress + 1) / 2;
}

struct LogBudget {
    bool used;
    std::uint32_t host;  // network order
    int lines;           // it may still write
    std::uint32_t held;  // lines held back this interval
};

struct LogBudgets {
    int burst;
    int refill;
    std::vector<LogBudget> table;
    LogBudget others;        // the addresses beyond a full table, together
    Millis intervalEnds;     // when the held-back lines are next told
    std::uint64_t heldBack;  // since the start
};

// Room for `addresses` addresses, each of which may hold `gamesPerAddress`
// games; the first interval starts at `now`.
void logBudgetsInit(LogBudgets* budgets, int addresses, int gamesPerAddress, Millis now);

// Whether a line from `host` is written; when it is not, it is counted. The
// interval is the one the last sweep left: sweep first.
bool logBudgetTake(LogBudgets* budgets, std::uint32_t host);

// Once the interval is over: one line to `log` (null: none) per address with
// lines held back, then each budget given back its refill. Nothing before.
void logBudgetsSweep(LogBudgets* budgets, Millis now, std::FILE* log);
