/*
 * Keeps one WebSocket game's state in a slot whose buffers outlive its connections. Received bytes
 * gather in incoming until a final delivery makes a message; outgoing ones wait in the outbox
 * until wsNext takes them for writing. Both paths, and the kernel queue's readings, leave times
 * and flags from which wsOverdue judges the game.
 */
#include "server/websocket.h"

#include <cstring>

WsGame wsGameOn(std::uint8_t* bytes) {
    WsGame game{};
    game.outbox = outboxOn(bytes);
    game.incoming = bytes + kOutboxBytes;
    return game;
}

void wsOpen(WsGame* game, lws* wsi, Endpoint from, Millis now) {
    *game = WsGame{true,           wsi,   from, false,
                   false,          false, now,  now,
                   false,          now,   0,    outboxOn(game->outbox.ring),
                   game->incoming, 0,     0};
}

WsPiece wsTakePiece(WsGame* game, const std::uint8_t* bytes, std::size_t size, bool first,
                    bool final, bool binary) {
    if (first) {
        game->incomingSize = 0;
        game->pieces = 0;
    }
    if (!binary) {
        return WsPiece::kText;
    }
    // Empty deliveries count too: the 65th of one message is refused.
    if (++game->pieces > kPiecesMax) {
        return WsPiece::kTooMany;
    }
    // incomingSize never exceeds kMessageMax, so the subtraction cannot wrap, as adding size to it
    // could.
    if (size > kMessageMax - game->incomingSize) {
        return WsPiece::kOversized;
    }
    std::memcpy(game->incoming + game->incomingSize, bytes, size);
    game->incomingSize += size;
    game->spoke = game->spoke || final;
    return final ? WsPiece::kWhole : WsPiece::kMore;
}

bool wsQueue(WsGame* game, const std::uint8_t* bytes, std::size_t size, Urgency urgency, Millis now,
             bool quiet) {
    if (!game->used || game->killed) {
        return false;
    }
    const bool wasEmpty = outboxEmpty(game->outbox);
    if (!outboxPush(&game->outbox, bytes, size, urgency)) {
        return false;
    }
    // Only an empty outbox starts the clock; otherwise steady queueing would keep putting off
    // kUnreadMax.
    if (wasEmpty) {
        game->waitingSince = now;
    }
    if (game->wsi != nullptr && !quiet) {
        lws_callback_on_writable(game->wsi);
    }
    return true;
}

std::size_t wsNext(WsGame* game, std::uint8_t* out, Millis now) {
    const std::size_t size = outboxPop(&game->outbox, out);
    if (size > 0) {
        game->waitingSince = now;
    }
    return size;
}

void wsNoteSendQueue(WsGame* game, std::uint32_t queued, std::uint64_t acked, Millis now) {
    const bool stuck = queued > 0 && acked == game->acked;
    // Only the first stuck reading sets the time, so repeated ones let it age.
    if (stuck && !game->stuck) {
        game->stuckSince = now;
    }
    game->stuck = stuck;
    game->acked = acked;
}

void wsCloseWhenTold(WsGame* game) {
    game->closing = true;
    if (game->wsi != nullptr) {
        lws_callback_on_writable(game->wsi);
    }
}

void wsKill(WsGame* game) {
    game->killed = true;
    if (game->wsi != nullptr) {
        lws_set_timeout(game->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
    }
}

WsOverdue wsOverdue(const WsGame& g, Millis now) {
    if (!g.used || g.killed) {
        return WsOverdue::kNo;
    }
    // A closing game is excused from speaking, but not from reading.
    if (!g.spoke && !g.closing && now - g.openedAt >= kFirstMessageWithin) {
        return WsOverdue::kSilent;
    }
    if ((!outboxEmpty(g.outbox) && now - g.waitingSince >= kUnreadMax) ||
        (g.stuck && now - g.stuckSince >= kUnreadMax)) {
        return WsOverdue::kUnread;
    }
    return WsOverdue::kNo;
}

void wsFree(WsGame* game) {
    game->used = false;
    game->wsi = nullptr;
    game->outbox = outboxOn(game->outbox.ring);
}
