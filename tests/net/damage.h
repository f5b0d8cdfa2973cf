#pragma once
// A state that differs on one side: player 0 a point more in every state the
// session's rollback holds, as a rule that is not the same on both machines
// would leave it. The replay, stepped from the confirmed inputs, keeps the
// true match.

#include "net/online_session.h"

inline void damageState(OnlineSession* session) {
    for (ma& m : session->rollback.saved) {
        m.playeurS[0].score += 1;
    }
    session->rollback.current.playeurS[0].score += 1;
}
