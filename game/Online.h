#pragma once

#include "Well.h"

#include <cstdint>
#include <string>

// The seams between the game and an online match, whose code lives in net/
// and is installed by the program; the game never includes it.

// The two moments the rules hand something to the other computer. While a
// match runs the game object holds one, and player 2's well is the
// opponent's: its rules run over there, its picture comes from there.
class TMatchOutbox {
public:
    virtual ~TMatchOutbox() = default;
    // A cleared group of the local player sends one black dworp into this
    // column of the opponent's top row.
    virtual void BlackDworpSent(int column) = 0;
    // The local player's well has topped out.
    virtual void ToppedOut() = 0;
    // R at the end picture of a decided match: asks the other side for a
    // rematch, or takes its offer.
    virtual void RematchWanted() = 0;
};

// What the menu and the main loop ask of the network.
class TOnlineControl {
public:
    virtual ~TOnlineControl() = default;
    // Waits for one opponent on this port; the match uses the new-game
    // page's scenario, difficulty and start level.
    // bindAddress "" listens on every interface.
    virtual void Host(const std::string& bindAddress, uint16_t port) = 0;
    // Connects to "HOST[:PORT]"; the match uses the host's choice.
    virtual void Join(const std::string& address) = 0;
    // Stops waiting, or ends a running match for both sides.
    virtual void Leave() = 0;
    // Between frames: takes in what arrived and sends what is due.
    virtual void Poll(int64_t nowMs) = 0;
    // A key during an online match, before the game sees it; true when taken.
    virtual bool KeyDown(uint16_t key, bool repeated) = 0;
    // Waiting for an opponent or in a match: the screens may change by themselves.
    virtual bool Busy() const = 0;
    // The host's name is still being looked up.
    virtual bool LookingUp() const = 0;
};

// How the match is reached, as the waiting page says it.
enum class OnlineReach : int32_t {
    None,     // nothing to say: a plain address, or a host on one address only
    Mapping,  // the host is asking its router to forward the port
    Mapped,   // the router forwards the port
    Unmapped, // no router forwards it: players outside need it forwarded by hand
    Meeting,  // found through the meeting service, directly
    Relayed,  // carried by the meeting service
};

// The default port of the meeting service.
constexpr uint16_t MeetDefaultPort = 7118;

// Where the rematch stands at the end picture of an online match.
enum class OnlineRematch : int32_t {
    None,    // nobody has asked: R asks
    Asked,   // this side asked and waits for the other
    Offered, // the other side asks: R takes it
    Agreed,  // both asked: the new match is starting
    Gone,    // the other side left or the connection ended: no rematch any more
};

// What the screens show of an online match; written between frames by the
// match.
struct TOnlineView {
    // The host's match code as shown ("" while there is none), and how the match is reached.
    std::string Code;
    OnlineReach Reach = OnlineReach::None;
    // The Escape question is up.
    bool LeaveAsked = false;
    // Both sides know who lost; until then the end picture waits.
    bool ResultKnown = false;
    // Nothing has arrived from the other computer for more than a second.
    bool LinkTrouble = false;
    OnlineRematch Rematch = OnlineRematch::None;
    // The players' names over their wells, Windows-1252; index 0 is this side.
    std::string Names[2];
};

// The opponent's well as the other computer last reported it, checked
// already: colours 0..6, vanish 0..1.
struct TOpponentSnapshot {
    struct Cell {
        uint8_t Colour = 0;
        float Vanish = 0.0f;
    };
    Cell Cells[PlaygroundColumns][PlaygroundRows];
    float PairX = 0.0f;
    float PairY = 0.0f;
    int32_t Orientation = 0;
    uint8_t PairColours[2] = {0, 0};
    float Appear = 0.0f;
    uint8_t Next[2] = {0, 0};
    int32_t Score = 0;
};

// Why the menu's notice page is up.
enum class OnlineNotice : int32_t {
    None,
    ConnectionLost,
    VersionMismatch,
    HostBusy,
    NoAnswer,
    OpponentLeft,
    PortInUse,
    BadAddress,
    NotLocalAddress,
};
