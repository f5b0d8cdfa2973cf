/*
 * Keeps a budget of log lines for each address: logBudgetTake spends a line or counts it as held
 * back, and logBudgetsSweep tells what was held and refills. Both work on the same LogBudgets,
 * which logBudgetsInit must set up first. Time moves only in the sweep, so without it no budget is
 * ever given back.
 */
#include "server/log_budget.h"

#include <algorithm>

namespace {

LogBudget* budgetOf(LogBudgets* budgets, std::uint32_t host) {
    LogBudget* free = nullptr;
    for (LogBudget& b : budgets->table) {
        if (b.used && b.host == host) {
            return &b;
        }
        // Keeps the first unused entry but searches on, since sweeps leave gaps and the host may
        // sit beyond one.
        free = free == nullptr && !b.used ? &b : free;
    }
    if (free == nullptr) {
        return &budgets->others;
    }
    *free = LogBudget{true, host, budgets->burst, 0};
    return free;
}

// The held-back lines of one budget told; `who` names whose they were.
void tellHeld(const LogBudget& b, const char* who, std::FILE* log) {
    if (b.held == 0 || log == nullptr) {
        return;
    }
    std::fprintf(log, "held back %u line%s from %s in the last %lld s\n", b.held,
                 b.held == 1 ? "" : "s", who, static_cast<long long>(kLogInterval / 1000));
}

void refill(const LogBudgets& budgets, LogBudget* b, Millis intervals) {
    // Worked out in Millis and capped before the cast to int, so a long pause cannot overflow
    // lines.
    const Millis lines = b->lines + intervals * budgets.refill;
    b->lines = static_cast<int>(std::min<Millis>(budgets.burst, lines));
    b->held = 0;
}

}  // namespace

void logBudgetsInit(LogBudgets* budgets, int addresses, int gamesPerAddress, Millis now) {
    budgets->burst = logBurst(gamesPerAddress);
    budgets->refill = logRefill(gamesPerAddress);
    budgets->table.assign(static_cast<std::size_t>(std::max(addresses, 0)), LogBudget{});
    budgets->others = LogBudget{true, 0, budgets->burst, 0};
    budgets->intervalEnds = now + kLogInterval;
    budgets->heldBack = 0;
}

bool logBudgetTake(LogBudgets* budgets, std::uint32_t host) {
    LogBudget* b = budgetOf(budgets, host);
    if (b->lines > 0) {
        --b->lines;
        return true;
    }
    ++b->held;
    ++budgets->heldBack;
    return false;
}

void logBudgetsSweep(LogBudgets* budgets, Millis now, std::FILE* log) {
    if (now < budgets->intervalEnds) {
        return;
    }
    // Intervals missed between sweeps are made up at once: with an end at 10000 and now at 35000
    // this is 25000 / 10000 + 1 = 3, and the next end is 40000.
    const Millis intervals = (now - budgets->intervalEnds) / kLogInterval + 1;
    budgets->intervalEnds += intervals * kLogInterval;
    for (LogBudget& b : budgets->table) {
        if (!b.used) {
            continue;
        }
        // The host is in network order, so its bytes in memory are already in dotted order on any
        // machine.
        const auto* octets = reinterpret_cast<const std::uint8_t*>(&b.host);
        char who[16];
        std::snprintf(who, sizeof who, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
        tellHeld(b, who, log);
        refill(*budgets, &b, intervals);
        // A whole budget equals the one a new address gets, so its entry can be freed without
        // losing anything.
        b.used = b.lines < budgets->burst;
    }
    tellHeld(budgets->others, "other addresses", log);
    refill(*budgets, &budgets->others, intervals);
    if (log != nullptr) {
        std::fflush(log);
    }
}
