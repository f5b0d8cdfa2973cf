// A datagram from the network is untrusted. Reads the input as a packet; one
// that the reader accepts must write back to a packet that reads the same
// and writes to the same bytes. Input, digest and leave packets then go to a
// session, which checks them against what it holds, and the session plays a
// few frames so later inputs land on a moving window.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/protocol.h"
#include "net/rollback.h"

namespace {

constexpr std::uint32_t kSession = 9;  // the seeds' session number

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void roundTrip(const Packet& packet) {
    std::uint8_t first[kPacketMax];
    const std::size_t size = writePacket(packet, first);
    check(size > 0 && size <= kPacketMax);
    // A block of exactly the written size, so ASan sees any read past it.
    std::vector<std::uint8_t> bytes(first, first + size);
    Packet again;
    check(readPacket(bytes.data(), bytes.size(), &again) == Drop::kNone);
    std::uint8_t second[kPacketMax];
    check(writePacket(again, second) == size && std::memcmp(first, second, size) == 0);
}

void feed(InputSync* sync, const Packet& packet) {
    DropCounts counts{};
    if (packet.kind == PacketKind::kInputs) {
        countPacket(&counts, syncTakeInputs(sync, packet.inputs));
    } else if (packet.kind == PacketKind::kDigest) {
        countPacket(&counts, syncTakeDigest(sync, packet.digest));
    } else if (packet.kind == PacketKind::kLeave) {
        countPacket(&counts, syncTakeInputs(sync, packet.leave.inputs));
    }
    check(sync->remoteCount <= sync->frame + 32 && sync->remoteAcked <= sync->localCount);
    for (int k = 0; k < 3 && sync->frame < 100000; ++k) {
        if (syncDecide(sync) == TickResult::kPlayed) {
            syncPushLocal(sync, static_cast<std::uint8_t>(sync->frame));
            syncInputAt(sync, sync->frame);
            ++sync->frame;
        }
    }
    Inputs out = syncOutgoing(sync);
    check(out.count <= kInputsPerPacketMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputSync sync;
    static int packets = 0;
    if (packets++ % 1000 == 0) {
        syncStart(&sync, 1, 2, kSession);  // a fresh match now and then
    }
    Packet packet;
    if (readPacket(data, size, &packet) != Drop::kNone) {
        return 0;
    }
    roundTrip(packet);
    feed(&sync, packet);
    return 0;
}
