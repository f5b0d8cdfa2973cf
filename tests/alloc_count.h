#pragma once
// Counts the heap allocations this test binary makes through operator new (on
// any thread), so a test can show that a stretch of code allocates nothing.

#include <cstdint>

// Allocations made since the binary started.
std::int64_t allocationCount();

// The allocations made while `body` runs (on any thread).
template <typename Body>
std::int64_t allocationsDuring(Body body) {
    const std::int64_t before = allocationCount();
    body();
    return allocationCount() - before;
}
