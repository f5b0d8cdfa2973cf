#pragma once
// Inside the transport (net/transport.h): the rules shared by every build,
// and the wire each build moves the bytes on (net/wire_enet.cpp on the
// desktop, net/wire_web.cpp in the page). The link (net/link.cpp) knows the
// hello and the handshake, versions, session numbers, silence and every
// report; the meeting (net/meeting.cpp) the lobby's messages, the
// introduction and the relay; the wire how bytes leave and arrive, and, on
// ENet alone, the direct way. Only net/ and its tests include this.

#include <cstddef>
#include <cstdint>

#include "net/message_ring.h"
#include "net/transport.h"

// --- The wire, as the rules use it ---

// Opens the wire's own end before meeting at a server: a host's on `port`,
// a guest's anywhere. False when it cannot.
bool wireStart(NetLink* link, bool hosting, std::uint16_t port);

// Starts towards the lobby server at `place`: kNone, or why it cannot.
LinkEnd wireMeet(NetLink* link, const MeetingPlace& place);

// Whether the wire is open: something to service.
bool wireOpen(const NetLink* link);

// Takes what arrived, handing each arrival to the rules below; returns the
// first event that is not kNone, the rest waiting for the next call.
NetEvent wireService(NetLink* link, Packet* out);

// Bytes to the other game on the direct way, inputs unsequenced and the
// rest reliably; false when there is no direct way.
bool wireToOther(NetLink* link, const std::uint8_t* bytes, std::size_t size, bool input);

// A lobby message to the server, with the delivery an input asks for where
// the wire has a choice; false when there is no server to send to.
bool wireToServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, bool input);

// This game's own address towards the server, as kOpen and kJoin name it.
Endpoint wireLocal(const NetLink* link);

// The first datagram towards the other game, opening this side's router.
void wirePunch(NetLink* link, const Endpoint& to);

// The guest's connection on the direct way, started once: false when it
// cannot start.
bool wireConnect(NetLink* link, const Endpoint& to);

// Drops the direct way at once, without a word: the relay takes over.
void wireDropOther(NetLink* link);

// Whether the connection `way` goes by stands: the direct way's to the
// other game, the relay's to the server.
bool wireReaches(const NetLink* link, Way way);

// Leaves the other game, or the server, once what is queued has left; `why`
// (an EndReason, or 0) travels with the disconnection where the wire can
// carry it.
void wireLeaveOther(NetLink* link, std::uint32_t why);
void wireLeaveServer(NetLink* link, std::uint32_t why);

// Sends what is queued now rather than at the next service.
void wireFlush(NetLink* link);

// One pass of a closing link: lets queued bytes leave, drops what arrives.
// True once the way to the other game is gone.
bool wireDrained(NetLink* link);

// Closes everything at once; safe on a closed wire.
void wireClose(NetLink* link);

// Whether this wire can ever reach the other game without the server.
constexpr bool kWireGoesDirect = !kPageLink;

// --- The rules, as the wire reports what happened ---

// The server accepted the wire: this game says what it wants there.
void meetServerUp(NetLink* link);
// The server's connection closed or failed.
NetEvent meetServerGone(NetLink* link);
// One message from the server, as it arrived (untrusted).
NetEvent meetFromServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out);

// A direct connection from another game (ENet): whether it may be the
// other game. If not, the wire sends it the refusal linkTurnAway() counts
// and fills, and lets it go.
bool linkWelcomes(const NetLink* link);
void linkTurnAway(NetLink* link, Packet* refusal);
// The other game's direct connection stands.
void linkOtherUp(NetLink* link);
// It closed, `why` being the EndReason it carried (0 when the wire gave up).
NetEvent linkOtherGone(NetLink* link, std::uint32_t why);
// One packet from the other game on the direct way (untrusted).
NetEvent linkFromOther(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out);

// A wire that keeps what arrives between two frames (the page's): one
// message as it was handed over, kept in `ring` or counted as dropped; then,
// at the next service, the kept messages handed to the rules in order until
// one makes an event. Here rather than in the page's wire, so the desktop's
// fuzz target reads them as the page does.
void linkKeepArrival(NetLink* link, MessageRing* ring, const std::uint8_t* bytes, std::size_t size,
                     bool text);
NetEvent linkTakeArrivals(NetLink* link, MessageRing* ring, Packet* out);

// Ends the link for `why`: the report filled, the wire left.
NetEvent linkEnd(NetLink* link, LinkEnd why);

// A link about to open: cleared, with what a report of its failure names.
void linkOpen(NetLink* link, const char* address, std::uint16_t port, const Versions& ours);
// A link that could not open: closed, with the reason. Returns false.
bool linkFailed(NetLink* link, LinkEnd why);

// --- Between the link (net/link.cpp) and the meeting (net/meeting.cpp) ---

// A packet to the other game, whichever way it is reached; false when it
// cannot leave.
bool linkSendToOther(NetLink* link, const Packet& packet);
// This side's hello, answering the other's probe `echo` (0 for the first).
void linkSayHello(NetLink* link, std::uint32_t echo);
// One packet from the other game, on either way (untrusted).
NetEvent linkTakePacket(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out);

// Once the handshake is over: a host that reached its guest directly tells
// the server, which then only hands its match on.
void meetReady(NetLink* link);
// The guest's direct attempt while it is due, and the relay once it did not
// stand in time.
void meetTryDirect(NetLink* link);
// Whether the link still waits for the server: until it answers, and for a
// guest until it is introduced; a host's open room waits as long as the
// server keeps it.
bool meetWaiting(const NetLink* link);
// Whether the match has not begun: a refusal or a closed room ends the link.
bool linkBeforeMatch(const NetLink* link);

// Whether a game introduced by the server tries the direct way before the
// relay: never when told not to, never towards a game the server reaches only
// itself (a page), never from a wire that cannot.
bool directWorthTrying(const PeerAddresses& other, bool relayOnly, bool wireGoesDirect);
