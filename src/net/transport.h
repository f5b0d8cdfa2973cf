#pragma once
// The connection between two games: one peer at a time. The handshake, the
// match start, the end and the error reports travel reliably; input packets
// may go unsequenced, each carrying every input not yet acknowledged, so a
// lost one costs nothing. Every packet is counted once in NetLink::drops:
// the transport counts what it refuses and what it takes itself (hellos,
// ends, errors, refusals); a packet it hands on as kPacket is counted by
// whoever takes it.
//
// The rules are the same in every build (net/link.h); the wire differs
// (net/wire.h). On the desktop it is ENet over UDP: the handshake, the ends
// and the reports on channel 0, the inputs on channel 1, and the ENet host
// refuses datagrams over kEnetPacketMax bytes. In the page it is one
// WebSocket to the lobby server that served the page: the page never reaches
// the other game directly, so it hosts and joins only at a server, and every
// packet travels inside the server's relay messages.
//
// Time comes from the game's clock (platform/clock.h): the link says the
// connection is interrupted after kInterruptedAfter without a packet from the
// other side, and ends it after kEndedAfter. ENet's own timeout is set to the
// same kEndedAfter.
//
// The screen calls netService() once a frame (it never blocks) until it says
// kEnded; why it ended is then in NetLink::report, as a code and the details
// the player's line names: the screens word it (screens/online_lines.h).
//
// Two games can also meet at a lobby server (meet/message.h) by a room's
// code. The host's ENet host then holds a peer for the server beside the one
// for its guest; the server tells each game where the other is, both send a
// first datagram from their ENet socket with a low TTL, so that their own
// router maps the port without the other's router seeing it, and the guest
// connects straight to the host. When no direct connection stands within
// kDirectWait, the guest says hello through the server instead, and the
// host follows whichever way that hello came: every packet of the game then
// travels inside the server's relay messages, unread by it. A direct link
// leaves the server once the handshake is over. A game the server reaches
// only itself (a page) is never tried directly: the guest says hello
// through the server at once.

#include <cstdint>

#include "meet/message.h"
#include "net/addresses.h"
#include "net/protocol.h"
#include "net/wire.h"
#include "platform/clock.h"
#include "platform/settings.h"

// The menu's hosting and --host wait on one port unless told.
constexpr std::uint16_t kDefaultPort = kHostPortDefault;
constexpr std::size_t kEnetPacketMax = 1024;
constexpr Millis kInterruptedAfter = 500;
constexpr Millis kEndedAfter = 5000;
constexpr Millis kDirectWait = 2000;  // after the server's introduction, then the relay
constexpr Millis kPunchLead = 150;    // the guest connects once the host's first datagram left

enum class LinkState : std::uint8_t {
    kClosed,
    kMeeting,     // at the lobby server: connecting, a room open, or being introduced
    kListening,   // a host waiting for a guest
    kConnecting,  // a guest waiting for the host
    kHandshake,
    kReady,     // versions agreed, session chosen, round trip measured
    kWatching,  // a watcher seated at the server, taking the match it is handed
    kEnded,
};

enum class NetEvent : std::uint8_t {
    kNone,
    kReady,        // the handshake is over
    kPacket,       // a start, inputs, a digest: in *out
    kInterrupted,  // nothing heard for kInterruptedAfter
    kResumed,      // heard again
    kEnded,        // see report
    kHanded,       // a watcher's: a message of the match in link->handed, for the
                   // session above (net/watch.h); valid until the next service
};

// Why a link ended, or never opened: the transport's reasons, then the
// session's own.
enum class LinkEnd : std::uint8_t {
    kNone,
    kBadAddress,     // the address to host on is no IP number (report.address)
    kPortClosed,     // the UDP port to host on (report.port) cannot be opened, or ENet
                     // does not start
    kNoSocket,       // a guest's UDP socket cannot be opened, or ENet does not start
    kUnknownHost,    // the host's name does not resolve (report.address)
    kUnreachable,    // ENet cannot start a connection to it (report.address)
    kNoAnswer,       // the host never answered
    kBusy,           // the host refused: it plays with someone else
    kVersions,       // the versions differ (report.ours, report.theirs)
    kDesync,         // the digests differ at report.tick, seen here or by the other side
    kProtocol,       // the other side says this one broke the protocol
    kFinished,       // the match reached its end
    kTheyLeft,       // the other player left
    kTheyLostUs,     // the other side heard nothing from this one for too long
    kSilence,        // nothing heard from the other side for kEndedAfter
    kCut,            // the wire gave up on the connection, or the relay's room closed
    kNoServerSet,    // a room's code to join, but no lobby server to join it at
    kNoServer,       // the lobby server does not resolve or never answered (report.address),
                     // or the page was not served by one
    kServerRefused,  // the server turned the room or the code down (report.refusal)
    kRoomClosed,     // the room closed before the match (report.closing)
    kServerLost,     // the connection to the server broke before the match
    // The session's:
    kStartNotSent,  // the host could not send the match start
    kLeft,          // this side's player left
};

// How a link ended, with what the player's line names.
struct LinkReport {
    LinkEnd why;
    Versions ours;
    Versions theirs;
    std::uint32_t tick;          // the desync's
    char address[kHostNameMax];  // as asked for
    std::uint16_t port;
    Refusal refusal;  // the server's reason
    Closing closing;
};

// Where two games meet: a lobby server, by the code of the host's room.
struct MeetingPlace {
    char server[kHostNameMax];
    std::uint16_t serverPort;
    char code[kCodeLength];  // a guest's, as typed
    bool relayOnly;          // never try the direct way (for tests and measurements)
};

// How the games of a match reach each other.
enum class Way : std::uint8_t {
    kDirect,
    kRelayed,
};

// The link's part at the lobby server (net/meeting.cpp): which room, whether
// the server took this game, where it said the other game is.
struct Meeting {
    bool relayOnly;
    bool watching;               // a watcher's seat: the match is handed up, nothing sent
    char code[kCodeLength + 1];  // the host's room, once the server opened it
    char joinCode[kCodeLength];
    bool atServer;    // connected to the lobby server
    bool introduced;  // the server said where the other game is
    PeerAddresses other;
    Millis introducedAt;
    std::uint16_t watchers;  // a player's: how many watch, as the server last said
};

struct NetLink {
    Wire wire;  // the build's own: ENet, or the page's WebSocket
    bool hosting;
    Way way;
    LinkState state;
    bool interrupted;
    Versions ours;
    std::uint32_t session;
    std::uint32_t probe;  // the clock when our hello left
    Millis roundTrip;     // measured at the handshake
    Millis lastHeard;
    Millis startedAt;
    std::uint32_t refused;  // peers turned away while busy
    EndReason leaving;      // why this side is closing, once it is
    Millis drainUntil;      // when a closing link closes at the latest
    DropCounts drops;
    LinkReport report;  // why it ended; LinkEnd::kNone while it runs
    Meeting meeting;
    Message handed;  // the lobby message of a kHanded event
};

// Starts hosting on `port` of `address` (null: every interface). False, with
// the reason in report, when the port cannot be opened (always in the page,
// which hosts only at a server).
bool netHost(NetLink* link, const char* address, std::uint16_t port, const Versions& ours);

// Starts joining a host. False, with the reason in report, when ENet cannot
// start (always in the page). A host's name is looked up while the frames go
// on (platform/lookup.h): one that does not resolve ends the link with
// kUnknownHost at a later service.
bool netJoin(NetLink* link, const char* address, std::uint16_t port, const Versions& ours);

// Hosts on `port` through the lobby server at `place`: the server opens a
// room whose code netRoomCode() then says. False, with the reason in report,
// when the port cannot be opened or no server is set. A server's name is
// looked up while the frames go on (platform/lookup.h): one that does not
// resolve ends the link with kNoServer at a later service. The page opens a
// WebSocket to ws://SERVER:PORT/lobby instead (wss:// when the page came
// over https), and has no port of its own.
bool netHostAt(NetLink* link, const MeetingPlace& place, std::uint16_t port, const Versions& ours);

// Joins the room place.code at the lobby server. False, with the reason in
// report, when no server is set or ENet cannot start.
bool netJoinAt(NetLink* link, const MeetingPlace& place, const Versions& ours);

// Watches the room place.code at the lobby server: what the server hands on
// of the match comes as kHanded events, for the watcher's session (net/watch.h).
// False, with the reason in report, when no server is set or ENet cannot start.
bool netWatchAt(NetLink* link, const MeetingPlace& place, const Versions& ours);

// The host's room, once the server opened it ("" until then), and how many
// watch a player's match, as the server last said.
const char* netRoomCode(const NetLink* link);
int netWatchers(const NetLink* link);

// A lobby message to the server met at (a host's record of its match for
// those who watch): false when there is none or it cannot leave.
bool netToServer(NetLink* link, const Message& m);

// The port the host listens on (useful when it was asked for port 0).
std::uint16_t netPort(const NetLink* link);

// Sends and receives what is due; at most one event per call.
NetEvent netService(NetLink* link, Packet* out);

// Sends a packet: inputs unsequenced, everything else reliably. False when
// there is no peer or the packet does not encode.
bool netSend(NetLink* link, const Packet& packet);

// Tells the other side the match ends, then lets the end report leave for at
// most `waitMs`: netDrainPass() once a frame until it says the link closed.
void netBeginLeave(NetLink* link, EndReason reason, Millis waitMs);

// Lets what is queued (a refusal, an end or error report) leave for at most
// `waitMs` or until the other side has gone: netDrainPass() once a frame.
void netBeginDrain(NetLink* link, Millis waitMs);

// One frame of the drain, never waiting: true once the link is closed.
bool netDrainPass(NetLink* link);

// The same, holding the caller until the link is closed (tools and tests).
void netLeave(NetLink* link, EndReason reason, Millis waitMs);
void netDrain(NetLink* link, Millis waitMs);

// Closes at once; safe on a closed link.
void netClose(NetLink* link);

// Whether the page may offer online play: the server that served it must be
// the game's. netCheckServer() opens a WebSocket to its lobby once and
// closes it as soon as it opens, never waiting; netServerCheck() says what
// came of it. The desktop always tries, as it is told: kThere.
enum class ServerCheck : std::uint8_t {
    kAsking,
    kThere,
    kAbsent,  // no server behind the page (a file, a static host), or not the game's
};
void netCheckServer(const MeetingPlace& place);
ServerCheck netServerCheck();
