#pragma once
// Watchers are games too, on either transport. Each pass hands every watcher
// what it lacks of its room's record, only while its own queue is short
// (kWatcherQueueMax), so the server never queues more for a watcher that
// reads slowly or not at all; one that takes nothing for kUnreadMax while
// it lacks something is dropped. A closed room's record is dropped once its
// watchers' time is up.

#include <cstddef>

#include "server/server.h"

// Messages on their way to one watcher, queued or sent and not yet
// acknowledged, beyond which the server hands it nothing more for now: 8 kB
// at most, a few round trips' worth for a watcher catching up.
constexpr std::size_t kWatcherQueueMax = 8;

// Hands each watcher what it lacks of its room's record, as far as its queue
// takes; drops a watcher whose queue has taken nothing for kUnreadMax while
// it lacked something.
void serverHandOn(Server* server, Millis now);

// The watcher in `slot` goes for reading nothing: counted and logged.
void serverWatcherUnread(Server* server, int slot);

// Rooms whose guest never came close, lingering rooms' time for their
// watchers ends, at `now`.
void serverCloseExpired(Server* server, Millis now);
