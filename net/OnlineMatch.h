#pragma once

#include "MeetClient.h"
#include "Online.h"
#include "PortMapping.h"
#include "Protocol.h"
#include "Session.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDworpatron;

// An online match between two computers. Each runs the rules for its own
// player only and shows the other's well as last received. Between frames
// Poll takes in what arrived (black dworps into the local well, the
// opponent's snapshots into the right one, top-outs, pause, leaving) and
// sends a snapshot of the local well 20 times a second. The local well never
// waits for the network.
class TOnlineMatch final : public TMatchOutbox, public TOnlineControl {
public:
    enum class Phase { Idle, Waiting, Playing, Closing };

    struct Stats {
        uint32_t blackSent = 0;
        uint32_t blackPlaced = 0;
        uint32_t snapshotsSent = 0;
        uint32_t snapshotsApplied = 0;
        uint32_t rejected = 0; // well-formed messages that came at the wrong time or out of order
    };

    explicit TOnlineMatch(TDworpatron& game, NetProtocol::Hello identity = DefaultIdentity());
    ~TOnlineMatch() override;
    TOnlineMatch(const TOnlineMatch&) = delete;
    TOnlineMatch& operator=(const TOnlineMatch&) = delete;

    // What this game says in its hello: the protocol number and the game's version.
    static NetProtocol::Hello DefaultIdentity();

    // TOnlineControl
    void Host(const std::string& bindAddress, uint16_t port) override;
    void Join(const std::string& address) override;
    void Leave() override;
    void Poll(int64_t nowMs) override;
    bool KeyDown(uint16_t key, bool repeated) override;
    bool Busy() const override { return phase_ != Phase::Idle; }
    bool LookingUp() const override;

    // TMatchOutbox
    void BlackDworpSent(int column) override;
    void ToppedOut() override;
    void RematchWanted() override;

    // The meeting service as HOST[:PORT]; "" for none. False when it does not resolve.
    bool SetMeetService(const std::string& address);
    // Whether hosting asks the router to forward the port (never for a loopback-only host).
    void SetPortMapping(bool on) { portMappingWanted_ = on; }
    // The host's match code once known ("" until then), as the waiting page shows it.
    const std::string& Code() const;
    // The match's datagrams go through the meeting service.
    bool Relayed() const { return relayed_; }
    // How names are looked up from now on (the tests stand in for a name server).
    void SetResolver(TNameLookup::Resolver resolver) { resolver_ = std::move(resolver); }

    // Where the match's log lines go besides the game's log (dworpsim has none).
    void SetNoteSink(std::function<void(const std::string&)> sink) { noteSink_ = std::move(sink); }

    // Runs once at the first Poll, when the game has loaded: the command line's host or join.
    void WhenReady(std::function<void()> action) { whenReady_ = std::move(action); }

    // Says goodbye and keeps servicing until it is out, at most timeoutMs of real time.
    void Shutdown(int timeoutMs);

    Phase GetPhase() const { return phase_; }
    bool IsHost() const { return hosting_; }
    const Stats& GetStats() const { return stats_; }
    // Dropped packets of every kind: undecodable, untimely, from strangers.
    uint32_t Malformed() const;
    uint32_t Refused() const;
    // How many rematches this connection has started, wrapping at 256.
    uint8_t Round() const { return round_; }
    OnlineRematch GetRematch() const { return rematch_; }
    uint16_t LocalPort() const { return session_ ? session_->LocalPort() : 0; }
    TNetSession::CloseReason LastCloseReason() const { return lastReason_; }
    // How long the match has run on this side, or ran until it ended here; 0 before it started.
    int64_t MatchLengthMs() const;
    // The host's match clock as this side knows it.
    uint32_t HostClock(int64_t nowMs) const;

private:
    void Handle(const TNetSession::Event& event, int64_t nowMs);
    // Gives up on a connection that does not come to a match in time.
    void WatchHandshake(int64_t nowMs);
    // A host whose opponent vanished before the match started waits for another on the same port.
    void ListenAgain(const char* why);
    void TakeNotes();
    void Note(const std::string& text) const;
    void RunMatch(int64_t nowMs);
    void OnReady(int64_t nowMs);
    void OnMessage(const NetProtocol::Message& message, int64_t nowMs);
    void OnClosed(TNetSession::CloseReason reason);
    void StartMatch(const NetProtocol::Setup& setup, int64_t nowMs);
    void PlaceBlackDworp(const NetProtocol::BlackDworp& black);
    void TakeTopOut(const NetProtocol::TopOut& topOut);
    void TakeSnapshot(const NetProtocol::Snapshot& snapshot, int64_t nowMs);
    void TakePause(bool paused);
    void TakeRematch();
    // Both sides want the rematch: the host sends the match's setup again.
    void AgreeRematch();
    void SetRematch(OnlineRematch state);
    // A new connection starts again at the first match.
    void ForgetRounds();
    // This side has pressed R and waits on the other: silence there ends the wait.
    bool RematchAwaited() const;
    // Whether a Setup, StartSeen or snapshot of the next round may start the rematch here.
    bool RematchStarting() const;
    void StartRematch(const NetProtocol::Setup& setup, int64_t nowMs);
    void SendSnapshot(int64_t nowMs);
    // Settles who lost once both sides know enough.
    void Resolve();
    // Ends the match on this side; a notice says why unless None.
    void EndMatch(OnlineNotice notice);
    void DropSession();
    bool MatchRunning() const;
    // Starts the meeting service's part of hosting or joining; false when there is none.
    bool StartMeeting(const std::string& code);
    // Follows the port mapping and the meeting service: the code and the waiting page's words.
    void WatchReach();
    void SayReach(OnlineReach reach);
    // Removes the router's port mapping without holding up the frame.
    void ReleaseMapping();

    TDworpatron& game_;
    NetProtocol::Hello identity_;
    MeetProtocol::Endpoint meetService_;
    std::string meetServiceText_;
    std::unique_ptr<TMeetClient> meet_;
    bool portMappingWanted_ = true;
    std::unique_ptr<TPortMapping> mapping_;
    TPortMapping::State mappingSeen_ = TPortMapping::State::Off;
    std::vector<std::future<void>> removals_;
    bool relayed_ = false;
    bool reachLogged_ = false;
    bool relistening_ = false; // a host listening again after a stranger
    TNameLookup::Resolver resolver_;
    std::function<void(const std::string&)> noteSink_;
    std::unique_ptr<TNetSession> session_;
    std::string bindAddress_;
    bool wasLookingUp_ = false;
    // The host's choice, sent; the host starts its well once the joiner has started.
    std::optional<NetProtocol::Setup> setupSent_;
    // The choice the running match started with, for a rematch.
    std::optional<NetProtocol::Setup> matchSetup_;
    OnlineRematch rematch_ = OnlineRematch::None;
    uint8_t round_ = 0;
    std::vector<TNetSession::Event> events_;
    std::function<void()> whenReady_;
    Phase phase_ = Phase::Idle;
    bool hosting_ = false;
    TNetSession::CloseReason lastReason_ = TNetSession::CloseReason::None;
    uint32_t lostMalformed_ = 0; // counters of sessions already gone
    uint32_t lostRefused_ = 0;
    Stats stats_;

    int64_t lastNow_ = 0;
    int64_t matchStart_ = 0;
    int64_t matchEnd_ = -1;
    int64_t lastHeard_ = 0;
    int64_t handshakeStart_ = -1;
    int64_t handshakeHeard_ = 0;
    int64_t nextSnapshot_ = 0;
    int64_t hostOffset_ = 0; // host clock minus this side's match clock
    bool offsetMeasured_ = false;
    uint32_t sentSequence_ = 0;
    uint32_t placedSequence_ = 0;
    uint32_t snapshotSequence_ = 0;
    uint32_t lastSnapshotSeen_ = 0;
    bool sharedPaused_ = false;
    bool localToppedOut_ = false;
    bool remoteToppedOut_ = false;
    bool topOutSeen_ = false;
    uint32_t localTopOutTime_ = 0;
    uint32_t remoteTopOutTime_ = 0;
};
