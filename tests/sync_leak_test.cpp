// The planted fault: this binary links a build of the rules whose step also
// reads a counter of its own calls, something outside its state and inputs.
// The rollback check must catch it, or it proves nothing.

#include <gtest/gtest.h>

#include "sync_check.h"

int stepLeak() {
    static int calls = 0;
    return ++calls % 97 == 0 ? 1 : 0;
}

namespace {

TEST(SyncLeak, AStepThatReadsBeyondItsInputsIsCaught) {
    EXPECT_NE(firstRollbackMismatch(syncStart(2), randomTicks(1, 2000)), -1);
}

}  // namespace
