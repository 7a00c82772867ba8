#pragma once

#include "MeetProtocol.h"
#include "NameLookup.h"
#include "Protocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

// One connection of an online match over ENet. The joining side looks the
// host's name up in the background, connects and says hello; the host
// answers the first computer whose hello says the same protocol and version,
// and only that starts anything. While it waits, the host takes several
// connections at once and drops each that does not finish connecting or say
// a valid hello in time, so no stranger can hold its seat; once the opponent
// is there, anyone else is turned away as busy. Everything is polled on the
// caller's thread and nothing blocks.
class TNetSession {
public:
    enum class State { Idle, LookingUp, Listening, Connecting, Handshake, Ready, Closing, Closed };

    enum class CloseReason {
        None,
        Local,         // this side closed
        Lost,          // silence: the other side is gone
        PeerLeft,      // the other side said goodbye
        Busy,          // the host already has an opponent
        Mismatch,      // a hello said another protocol or version
        ConnectFailed, // no host answered
        NoSocket,      // the port is taken
        NotLocal,      // the address to listen on is not one of this computer's
        BadAddress,    // the host name does not resolve
        NoHello,       // the host heard no hello from this side in time
    };

    struct Event {
        // Meet: a message of the meeting service's kind arrived on the match's socket.
        enum class Kind { Ready, Message, Closed, Meet };
        Kind kind = Kind::Message;
        NetProtocol::Message message;
        CloseReason reason = CloseReason::None;
        MeetProtocol::Message meet = {};
        MeetProtocol::Endpoint from = {};
    };

    struct Counters {
        uint32_t malformed = 0; // packets dropped because they did not decode
        uint32_t early = 0;     // packets that came before the hello, dropped unread
        uint32_t refused = 0;   // computers turned away or dropped while the host waits
        uint32_t ignored = 0;   // packets from a computer that is not the opponent
    };

    // How long a host waits for a computer to finish connecting, and then for its hello.
    static constexpr int64_t HandshakeLimitMs = 8000;

    // identity: what this side says in its hello (the tests pretend to be
    // other versions). resolver: how names are looked up (the system's when empty).
    explicit TNetSession(NetProtocol::Hello identity, TNameLookup::Resolver resolver = {});
    ~TNetSession();
    TNetSession(const TNetSession&) = delete;
    TNetSession& operator=(const TNetSession&) = delete;

    // Listens on bindAddress ("" for every interface) and port (0: any free
    // one). False, with the session Closed, when the port cannot be had.
    bool Host(const std::string& bindAddress, uint16_t port);
    // Starts looking the name up, then connects; false, with the session Closed, when nothing can start.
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

    // Sends what is queued, takes what arrived and appends at most a bounded
    // number of events, so a flood cannot hold up a frame. nowMs is the
    // caller's clock, for the host's handshake limits and LastHeardMs.
    void Service(std::vector<Event>& events, int64_t nowMs);
    // Queues a message for the opponent; false when there is none yet.
    bool Send(const NetProtocol::Message& message);
    // Says goodbye after what is queued; Service reports Closed when done.
    void Close();
    // Gives up on the goodbye and drops the connection at once.
    void Abort();

    State GetState() const { return state_; }
    bool LookingUp() const { return state_ == State::LookingUp; }
    CloseReason GetCloseReason() const { return reason_; }
    const Counters& GetCounters() const { return counters_; }
    uint16_t LocalPort() const;
    uint32_t RoundTripMs() const;
    // When anything at all last arrived from the opponent, by Service's clock; -1 before anything did.
    int64_t LastHeardMs() const { return lastHeardMs_; }
    // What happened that the log should tell: refusals with their reasons,
    // why a handshake ended. The caller takes them.
    std::vector<std::string> TakeNotes() { return std::move(notes_); }

    static const char* ReasonText(CloseReason reason);
    // Called by ENet for every datagram the host receives.
    void Heard(uint32_t host, uint16_t port);
    // Called by ENet for a datagram of the meeting service's kind; it never reaches ENet.
    void HeardMeet(const uint8_t* data, size_t size, uint32_t host, uint16_t port);

private:
    struct Candidate {
        _ENetPeer* peer;
        int64_t sinceMs;
        uint64_t arrival; // the order computers came in, which settles who is older within a millisecond
    };
    struct HalfOpen {
        _ENetPeer* peer;
        uint32_t connectId;
        int64_t sinceMs;
        uint64_t arrival;
    };

    bool CreateHost(const std::string& bindAddress, uint16_t port, size_t peers);
    void Fail(CloseReason reason);
    void Connect(uint32_t address);
    void PollLookup(std::vector<Event>& events);
    void OnConnect(_ENetPeer* peer, int64_t nowMs);
    void OnReceive(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, std::vector<Event>& events);
    void OnCandidatePacket(_ENetPeer* peer, std::optional<NetProtocol::Message> message, std::vector<Event>& events);
    void OnDisconnect(_ENetPeer* peer, uint32_t data, std::vector<Event>& events);
    void CheckHostsHello(const NetProtocol::Hello& hello, std::vector<Event>& events);
    void TakeOpponent(_ENetPeer* peer, std::vector<Event>& events);
    // Turns one computer away, telling it why (one of the disconnect codes) and noting the reason.
    void Refuse(_ENetPeer* peer, uint32_t code, const std::string& reason);
    // Drops connections that take too long to finish connecting or to say hello.
    void DropLatecomers(int64_t nowMs);
    // Ends the handshake with a host that does not speak our protocol.
    void RefuseMismatch(std::vector<Event>& events);
    void SendRaw(_ENetPeer* peer, const NetProtocol::Message& message);
    bool IsCandidate(_ENetPeer* peer) const;
    void ForgetCandidate(_ENetPeer* peer);
    void Note(std::string text) { notes_.push_back(std::move(text)); }

    NetProtocol::Hello identity_;
    TNameLookup::Resolver resolver_;
    std::unique_ptr<TNameLookup> lookup_;
    std::string lookupName_;
    uint16_t lookupPort_ = 0;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr; // the opponent, once one is there
    std::vector<Candidate> candidates_; // connected to a waiting host, no hello yet
    std::vector<HalfOpen> halfOpen_;    // still connecting to a waiting host
    bool hosting_ = false;
    uint64_t arrivals_ = 0;
    bool heard_ = false;
    int64_t lastHeardMs_ = -1;
    int64_t lastKeepAliveMs_ = 0;
    int64_t lastSentMs_ = 0; // to the opponent
    int64_t lastServiceMs_ = 0;
    State state_ = State::Idle;
    CloseReason reason_ = CloseReason::None;
    Counters counters_;
    std::vector<std::string> notes_;
    std::vector<Event>* meetEvents_ = nullptr; // where HeardMeet puts its findings during Service
};
