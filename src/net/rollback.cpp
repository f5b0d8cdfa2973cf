#include "net/rollback.h"

#include <algorithm>
#include <cstring>

namespace {

// How far past this side's frame the other side's inputs may reach: it plays
// at most kPredictMax ticks past the inputs of ours it holds (ours reach our
// frame plus our delay), plus its own delay, and some slack. Anything further
// is not a packet a game sends.
constexpr std::uint32_t kRemoteReach = 32;

std::uint32_t ring(std::uint32_t tick) {
    return tick % kInputRing;
}

std::int8_t clampLead(std::int64_t lead) {
    return static_cast<std::int8_t>(std::clamp<std::int64_t>(lead, -127, 127));
}

// This side's inputs still needed: from the other side's ack (to send again)
// and from the oldest tick a correction can reach (to play again).
std::uint32_t oldestLocalNeeded(const InputSync* s) {
    const std::uint32_t replay = s->frame > kPredictMax ? s->frame - kPredictMax : 0;
    return std::min(s->remoteAcked, replay);
}

void noteLead(InputSync* s) {
    const std::int64_t ours = static_cast<std::int64_t>(s->frame) - s->remoteFrame;
    // Each side sees the other late by the same latency: half the difference
    // of the two views is the true lead.
    const std::int32_t twice = clampLead(ours) - s->remoteAdvantage;
    std::int32_t* slot = &s->leads[s->frames % kSyncWindow];
    s->leadSum += twice - *slot;
    *slot = twice;
    ++s->frames;
}

// Ahead by more than two ticks over the last second, and a second since the
// last tick given back.
bool givesBack(const InputSync* s) {
    return s->remoteFrame > 0 && s->frames >= kSyncWindow &&
           s->frames - s->lastGivenBack >= kSyncWindow &&
           s->leadSum > 2 * 2 * static_cast<std::int32_t>(kSyncWindow);
}

void clearSlots(DigestSlot* slots) {
    for (std::uint32_t k = 0; k < kDigestSlots; ++k) {
        slots[k] = DigestSlot{kNoTick, 0};
    }
}

const DigestSlot* findDigest(const DigestSlot* slots, std::uint32_t tick) {
    const DigestSlot* slot = &slots[(tick / kDigestEvery) % kDigestSlots];
    return slot->tick == tick ? slot : nullptr;
}

void compareDigests(InputSync* s, std::uint32_t tick) {
    const DigestSlot* ours = findDigest(s->localDigests, tick);
    const DigestSlot* theirs = findDigest(s->remoteDigests, tick);
    if (ours == nullptr || theirs == nullptr) {
        return;
    }
    ++s->stats.compared;
    if (ours->digest != theirs->digest) {
        s->desyncTick = std::min(s->desyncTick, tick);
    }
}

Drop checkInputs(const InputSync* s, const Inputs& in) {
    const std::uint32_t end = in.firstTick + in.count;
    if (in.session != s->session) {
        return Drop::kSession;
    }
    // An ack of inputs never sent, a gap before the first input, inputs beyond
    // what the other side can have played, or a tick past the inputs it sent.
    if (in.ack > s->localCount || in.firstTick > s->remoteCount || end > s->frame + kRemoteReach ||
        end > in.senderTick + kInputDelayMax || in.senderTick > s->frame + kRemoteReach) {
        return Drop::kTick;
    }
    // An input already received must not change.
    const std::uint32_t held = s->remoteCount > kInputRing ? s->remoteCount - kInputRing : 0;
    for (std::uint32_t t = std::max(in.firstTick, held); t < std::min(end, s->remoteCount); ++t) {
        if (s->remote[ring(t)] != in.buttons[t - in.firstTick]) {
            return Drop::kValue;
        }
    }
    return Drop::kNone;
}

}  // namespace

int inputDelayFor(std::int64_t roundTripMs) {
    // Half the round trip in ticks of 1000/60 ms, rounded.
    const std::int64_t ticks = (roundTripMs * 60 + 1000) / 2000;
    return static_cast<int>(std::clamp<std::int64_t>(ticks, kInputDelayMin, kInputDelayMax));
}

void syncStart(InputSync* s, int me, int delay, std::uint32_t session) {
    std::memset(s, 0, sizeof *s);
    s->session = session;
    s->me = me;
    s->delay = delay;
    s->localCount = static_cast<std::uint32_t>(delay);  // the first ticks play no input
    s->rollbackFrom = kNoTick;
    s->desyncTick = kNoTick;
    clearSlots(s->localDigests);
    clearSlots(s->remoteDigests);
}

std::uint32_t syncConfirmed(const InputSync* s) {
    // A correction not yet played leaves the ticks from rollbackFrom wrong.
    return std::min({s->frame, s->remoteCount, s->rollbackFrom});
}

TickResult syncDecide(InputSync* s) {
    noteLead(s);
    const std::uint32_t next = s->frame + static_cast<std::uint32_t>(s->delay) + 1;
    if (s->frame >= s->remoteCount + kPredictMax || next - oldestLocalNeeded(s) > kInputRing) {
        ++s->stats.stalls;
        return TickResult::kStalled;
    }
    if (givesBack(s)) {
        s->lastGivenBack = s->frames;
        ++s->stats.givenBack;
        return TickResult::kGaveBack;
    }
    return TickResult::kPlayed;
}

void syncPushLocal(InputSync* s, std::uint8_t buttons) {
    s->local[ring(s->localCount)] = buttons;
    ++s->localCount;
}

TickInput syncInputAt(InputSync* s, std::uint32_t tick) {
    std::uint8_t theirs = 0;
    if (tick < s->remoteCount) {
        theirs = s->remote[ring(tick)];
    } else if (s->remoteCount > 0) {
        theirs = s->remote[ring(s->remoteCount - 1)];  // the last input, held
    }
    s->used[ring(tick)] = theirs;
    TickInput in{};
    in.buttons[s->me] = s->local[ring(tick)];
    in.buttons[1 - s->me] = theirs;
    return in;
}

TickInput syncConfirmedInput(const InputSync* s, std::uint32_t tick) {
    TickInput in{};
    in.buttons[s->me] = s->local[ring(tick)];
    in.buttons[1 - s->me] = s->remote[ring(tick)];
    return in;
}

Inputs syncOutgoing(const InputSync* s) {
    Inputs out{};
    out.session = s->session;
    out.firstTick = s->remoteAcked;
    out.count = static_cast<std::uint8_t>(
        std::min<std::uint32_t>(s->localCount - s->remoteAcked, kInputsPerPacketMax));
    for (std::uint32_t k = 0; k < out.count; ++k) {
        out.buttons[k] = s->local[ring(out.firstTick + k)];
    }
    out.ack = s->remoteCount;
    out.senderTick = s->frame;
    out.advantage = clampLead(static_cast<std::int64_t>(s->frame) - s->remoteFrame);
    return out;
}

Drop syncTakeInputs(InputSync* s, const Inputs& in) {
    if (const Drop why = checkInputs(s, in); why != Drop::kNone) {
        return why;
    }
    const std::uint32_t end = in.firstTick + in.count;
    for (std::uint32_t t = s->remoteCount; t < end; ++t) {
        const std::uint8_t buttons = in.buttons[t - in.firstTick];
        s->remote[ring(t)] = buttons;
        if (t < s->frame && s->used[ring(t)] != buttons) {
            s->rollbackFrom = std::min(s->rollbackFrom, t);
        }
    }
    s->remoteCount = std::max(s->remoteCount, end);
    s->remoteAcked = std::max(s->remoteAcked, in.ack);
    if (in.senderTick >= s->remoteFrame) {
        s->remoteFrame = in.senderTick;
        s->remoteAdvantage = in.advantage;
    }
    return Drop::kNone;
}

void syncNoteDigest(InputSync* s, std::uint32_t tick, std::uint64_t digest) {
    s->localDigests[(tick / kDigestEvery) % kDigestSlots] = DigestSlot{tick, digest};
    s->digestedUpTo = tick;
    compareDigests(s, tick);
}

bool syncOutgoingDigest(InputSync* s, Digest* out) {
    if (s->digestsSent >= s->digestedUpTo) {
        return false;
    }
    const DigestSlot* slot = findDigest(s->localDigests, s->digestedUpTo);
    *out = Digest{s->session, slot->tick, slot->digest};
    s->digestsSent = s->digestedUpTo;
    return true;
}

Drop syncTakeDigest(InputSync* s, const Digest& d) {
    if (d.session != s->session) {
        return Drop::kSession;
    }
    if (d.tick == 0 || d.tick % kDigestEvery != 0) {
        return Drop::kValue;
    }
    // The other side confirms no tick of ours it has not received.
    if (d.tick > s->localCount) {
        return Drop::kTick;
    }
    if (findDigest(s->remoteDigests, d.tick) != nullptr) {
        return Drop::kNone;  // a duplicate: compared already, or held until ours is noted
    }
    s->remoteDigests[(d.tick / kDigestEvery) % kDigestSlots] = DigestSlot{d.tick, d.digest};
    compareDigests(s, d.tick);
    return Drop::kNone;
}
