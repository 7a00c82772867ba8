#pragma once

#include "MeetProtocol.h"
#include "Protocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// One connection of an online match over ENet: the host waits for one
// opponent, the joining side connects; both say hello and go on only when
// protocol and version agree. A second computer that knocks while the
// opponent is there is turned away as busy. Everything is polled on the
// caller's thread; nothing here blocks except resolving a host name.
class TNetSession {
public:
    enum class State { Idle, Listening, Connecting, Handshake, Ready, Closing, Closed };

    enum class CloseReason {
        None,
        Local,         // this side closed
        Lost,          // silence: the other side is gone
        PeerLeft,      // the other side said goodbye
        Busy,          // the host already has an opponent
        Mismatch,      // protocol or version differ
        ConnectFailed, // no host answered
        NoSocket,      // the port is taken or the address is not ours
        BadAddress,    // the host name does not resolve
    };

    struct Event {
        // Meet: a message of the meeting service's kind arrived on the match's socket.
        enum class Kind { Ready, Message, Closed, Meet };
        Kind kind = Kind::Message;
        NetProtocol::Message message;
        CloseReason reason = CloseReason::None;
        MeetProtocol::Message meet;
        MeetProtocol::Endpoint from;
    };

    struct Counters {
        uint32_t malformed = 0; // packets dropped because they did not decode
        uint32_t refused = 0;   // connections turned away as busy
        uint32_t ignored = 0;   // packets from a computer that is not the opponent
    };

    // What this side says about itself in its hello; the tests pretend to be other versions.
    explicit TNetSession(NetProtocol::Hello identity);
    ~TNetSession();
    TNetSession(const TNetSession&) = delete;
    TNetSession& operator=(const TNetSession&) = delete;

    // Listens on bindAddress ("" for every interface) and port (0: any free
    // one). False, with the session Closed, when the port cannot be had.
    bool Host(const std::string& bindAddress, uint16_t port);
    // Starts connecting; false, with the session Closed, when the name does not resolve.
    bool Join(const std::string& hostName, uint16_t port);
    // A joining side's socket before it knows where to connect, so that the
    // meeting service sees the public endpoint the connection will use.
    bool Open();
    // While connecting: gives up on the address tried and connects to another.
    bool Retarget(const MeetProtocol::Endpoint& where);
    // A datagram of the meeting service's kind from the match's own socket.
    void SendMeet(const MeetProtocol::Endpoint& to, const MeetProtocol::Message& message);
    // The other side's address as this socket sees it (0 without one).
    MeetProtocol::Endpoint PeerEndpoint() const;

    // Sends what is queued, takes what arrived and appends at most a
    // bounded number of events, so a flood cannot hold up a frame.
    void Service(std::vector<Event>& events);
    // Queues a message for the opponent; false when there is none yet.
    bool Send(const NetProtocol::Message& message);
    // Says goodbye after what is queued; Service reports Closed when done.
    void Close();
    // Gives up on the goodbye and drops the connection at once.
    void Abort();
    // A host forgets a computer that connected but never said hello and
    // listens again, so that nobody can hold the one seat by keeping quiet.
    void DropSilentPeer();

    State GetState() const { return state_; }
    CloseReason GetCloseReason() const { return reason_; }
    const Counters& GetCounters() const { return counters_; }
    uint16_t LocalPort() const;
    uint32_t RoundTripMs() const;

    static const char* ReasonText(CloseReason reason);

private:
    bool CreateHost(const std::string& bindAddress, uint16_t port, size_t peers);
    void OnConnect(_ENetPeer* peer);
    void OnReceive(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, std::vector<Event>& events);
    void OnDisconnect(_ENetPeer* peer, uint32_t data, std::vector<Event>& events);
    void CheckHello(const NetProtocol::Hello& hello, std::vector<Event>& events);
    // Ends the handshake with a peer that does not speak our protocol.
    void RefuseMismatch(std::vector<Event>& events);
    void SendRaw(const NetProtocol::Message& message);
    // ENet hands every datagram here first; the meeting service's are taken out.
    static int Intercept(_ENetHost* host, _ENetEvent* event);

    NetProtocol::Hello identity_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr; // the opponent, once one is there
    bool hosting_ = false;
    State state_ = State::Idle;
    CloseReason reason_ = CloseReason::None;
    Counters counters_;
    std::vector<Event>* meetEvents_ = nullptr; // where Intercept puts its findings during Service
};
