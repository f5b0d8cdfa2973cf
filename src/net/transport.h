#pragma once
// The connection between two games over ENet: one peer at a time. The
// handshake, the match start, the end and the error reports travel reliably
// on channel 0; input packets go unsequenced on channel 1, each carrying every
// input not yet acknowledged, so a lost one costs nothing. Every packet is
// read with readPacket() and counted; the ENet host refuses datagrams over
// kEnetPacketMax bytes.
//
// Time comes from the game's clock (platform/clock.h): the link says the
// connection is interrupted after kInterruptedAfter without a packet from the
// other side, and ends it after kEndedAfter. ENet's own timeout is set to the
// same kEndedAfter.
//
// The screen calls netService() once a frame (it never blocks) until it says
// kEnded; the line to show is then in NetLink::line.

#include <enet/enet.h>

#include <cstdint>

#include "net/protocol.h"
#include "platform/clock.h"

constexpr std::uint16_t kDefaultPort = 27960;
constexpr std::size_t kEnetPacketMax = 1024;
constexpr Millis kInterruptedAfter = 500;
constexpr Millis kEndedAfter = 5000;
constexpr int kLineMax = 160;

enum class LinkState : std::uint8_t {
    kClosed,
    kListening,   // a host waiting for a guest
    kConnecting,  // a guest waiting for the host
    kHandshake,
    kReady,  // versions agreed, session chosen, round trip measured
    kEnded,
};

enum class NetEvent : std::uint8_t {
    kNone,
    kReady,        // the handshake is over
    kPacket,       // a start, inputs, a digest: in *out
    kInterrupted,  // nothing heard for kInterruptedAfter
    kResumed,      // heard again
    kEnded,        // see line
};

struct NetLink {
    ENetHost* host;
    ENetPeer* peer;
    bool hosting;
    LinkState state;
    bool interrupted;
    Versions ours;
    Versions theirs;
    std::uint32_t session;
    std::uint32_t probe;  // the clock when our hello left
    Millis roundTrip;     // measured at the handshake
    Millis lastHeard;
    Millis startedAt;
    std::uint32_t refused;  // peers turned away while busy
    EndReason leaving;      // why this side is closing, once it is
    Error reported;         // the other side's error report; code 0 when none came
    DropCounts drops;
    char line[kLineMax];  // why the link ended, one line for the player
};

// Starts hosting on `port` of `address` (null: every interface). False, with
// the reason in line, when the port cannot be opened.
bool netHost(NetLink* link, const char* address, std::uint16_t port, const Versions& ours);

// Starts joining a host. False, with the reason in line, when the address
// does not resolve or ENet cannot start.
bool netJoin(NetLink* link, const char* address, std::uint16_t port, const Versions& ours);

// The port the host listens on (useful when it was asked for port 0).
std::uint16_t netPort(const NetLink* link);

// Sends and receives what is due; at most one event per call.
NetEvent netService(NetLink* link, Packet* out);

// Sends a packet: inputs unsequenced, everything else reliably. False when
// there is no peer or the packet does not encode.
bool netSend(NetLink* link, const Packet& packet);

// Tells the other side the match ends, then closes within `waitMs` (the time
// the end report has to leave).
void netLeave(NetLink* link, EndReason reason, Millis waitMs);

// Lets what is queued (a refusal, an end or error report) leave, for at most
// `waitMs` or until the other side has gone, then closes.
void netDrain(NetLink* link, Millis waitMs);

// Closes at once; safe on a closed link.
void netClose(NetLink* link);
