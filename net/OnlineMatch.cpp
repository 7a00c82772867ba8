/*
 * Carries a two-player match over a network session, from hosting or joining through the
 * handshake, play, the result and rematches to the close. Poll drives it: it services the session,
 * passes the events to Handle, then looks after either the running match or the handshake. phase_
 * decides how a message or a close is taken, and MatchRunning also asks that the game still has
 * this object as its outbox. The host sends the Setup and its clock is the common one; the joiner
 * starts first and answers, and only then does the host start. Side 0 is the local player on both
 * computers, side 1 the opponent.
 */
#include "OnlineMatch.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "MeetProtocol.h"
#include "NetAddress.h"
#include "ProgramOptions.h"
#include "ScenarioSet.h"
#include "SoundSystem.h"
#include "VirtualKeys.h"
#include "htmlLogger.h"
#include "opponent/Opponents.h"

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <enet/enet.h>
#include <cmath>
#include <strings.h>
#include <thread>
#include <utility>

namespace {

// Nothing at all heard for this long ends a match, or a handshake.
constexpr int64_t SilenceLimitMs = 5000;
// Nothing heard for longer than this and the player is shown the link is in trouble.
constexpr int64_t TroubleAfterMs = 1000;
// From the first word to the start of the match, however much is heard:
// enough for several of ENet's resends, which back off to seconds apart.
constexpr int64_t StartLimitMs = 30000;
constexpr int64_t SnapshotIntervalMs = 50;
// The highest colour a well cell carries in a snapshot; the falling and the next pair are capped
// at 4 instead.
constexpr uint8_t Black = 6;

// Joins the lambdas of OnMessage into one callable, from which std::visit picks by message type. A
// message type that no lambda accepts does not compile.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// None and Local give no notice, so a close this side asked for ends without a word to the player.
OnlineNotice NoticeOf(TNetSession::CloseReason reason)
{
    using R = TNetSession::CloseReason;
    switch (reason) {
    case R::Busy: return OnlineNotice::HostBusy;
    case R::Mismatch: return OnlineNotice::VersionMismatch;
    case R::ConnectFailed: return OnlineNotice::NoAnswer;
    case R::PeerLeft: return OnlineNotice::OpponentLeft;
    case R::NoSocket: return OnlineNotice::PortInUse;
    case R::NotLocal: return OnlineNotice::NotLocalAddress;
    case R::BadAddress: return OnlineNotice::BadAddress;
    case R::Lost:
    case R::NoHello: return OnlineNotice::ConnectionLost;
    case R::None:
    case R::Local: return OnlineNotice::None;
    }
    return OnlineNotice::ConnectionLost;
}

// The meeting service's timers run on real time: a headless side waiting for
// its match does not advance the game's clock.
int64_t RealMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint8_t Hundredths(float value)
{
    // Written as a negated comparison so that NaN gives 0 as well and never reaches lround.
    if (!(value > 0.0f))
        return 0;
    // A dworp still shrinking never reads as a whole one.
    return static_cast<uint8_t>(std::clamp(std::lround(value * 100.0f), 1L, 100L));
}

} // namespace

void TOnlineMatch::Note(const std::string& text) const
{
    if (Log)
        Log->LogMessage(text);
    if (noteSink_)
        noteSink_(text);
}

TOnlineMatch::TOnlineMatch(TDworpatron& game, NetProtocol::Hello identity) : game_(game), identity_(std::move(identity)) {}

// The order matters. Shutdown gives the session up to a second to close, but DropSession keeps the
// mapping while a match is in progress, so ReleaseMapping follows. It may add one more removal,
// which the loop then waits for. The game's pointers are cleared only where they still name this
// object.
TOnlineMatch::~TOnlineMatch()
{
    Shutdown(1000);
    ReleaseMapping();
    for (std::future<void>& removal : removals_)
        removal.wait();
    if (game_.FOutbox == this)
        game_.FOutbox = nullptr;
    if (game_.FOnline == this)
        game_.FOnline = nullptr;
}

NetProtocol::Hello TOnlineMatch::DefaultIdentity()
{
    NetProtocol::Hello hello;
    hello.Protocol = NetProtocol::ProtocolNumber;
    hello.Version = ProgramOptions::Version();
    return hello;
}

// Serves both a fresh start and ListenAgain. The old session goes first because ListenAgain wants
// the same port again. With relistening_ set it returns before the shown code, the reach and the
// mapping are touched.
void TOnlineMatch::Host(const std::string& bindAddress, uint16_t port)
{
    DropSession();
    hosting_ = true;
    bindAddress_ = bindAddress;
    setupSent_.reset();
    ForgetRounds();
    session_ = std::make_unique<TNetSession>(identity_);
    // Set before listening is tried: OnClosed shows its notice for a failed start only while the
    // phase is Waiting.
    phase_ = Phase::Waiting;
    if (!session_->Host(bindAddress, port)) {
        Note("Online: cannot listen on " + (bindAddress.empty() ? std::string() : bindAddress + ":") + std::to_string(port) +
            " (" + TNetSession::ReasonText(session_->GetCloseReason()) + ")");
        OnClosed(session_->GetCloseReason());
        return;
    }
    Note("Online: waiting for an opponent on port " + std::to_string(session_->LocalPort()));
    relayed_ = false;
    reachLogged_ = false;
    // A host needs no code to ask for one, and the result is not checked because hosting goes on
    // without a service.
    StartMeeting("");
    // Listening again after a stranger keeps the router's mapping and the code.
    if (relistening_)
        return;
    game_.FOnlineView.Code.clear();
    game_.FOnlineView.Reach = meet_ ? OnlineReach::Meeting : OnlineReach::None;
    // A host on the loopback interface is for this computer only: no router to ask.
    const bool loopback = bindAddress.rfind("127.", 0) == 0 || bindAddress == "localhost";
    if (portMappingWanted_ && !loopback) {
        mapping_ = std::make_unique<TPortMapping>();
        mapping_->Start(session_->LocalPort());
        mappingSeen_ = TPortMapping::State::Trying;
        Note("Online: asking the router to forward UDP port " + std::to_string(session_->LocalPort()));
        if (!meet_)
            SayReach(OnlineReach::Mapping);
    }
}

// Resolves the service's name before it returns. An empty address switches the service off and
// counts as success. On failure the endpoint stays zero, which StartMeeting reads as no service,
// but the text is kept, so the settings' server is no longer looked at.
bool TOnlineMatch::SetMeetService(const std::string& address)
{
    meetServiceText_ = address;
    meetService_ = {};
    if (address.empty())
        return true;
    std::string host;
    uint16_t port = 0;
    ENetAddress resolved{};
    if (!NetAddress::ParseHostAndPort(address, MeetDefaultPort, host, port) || enet_initialize() != 0)
        return false;
    // enet_initialize counts; the session's own start keeps it up.
    const bool found = enet_address_set_host(&resolved, host.c_str()) == 0;
    enet_deinitialize();
    if (!found)
        return false;
    // ENet keeps the address in network byte order, while Endpoint wants host order; the port is
    // in host order already.
    meetService_ = {ntohl(resolved.host), port};
    return true;
}

// Creates the meeting client for the current session and starts it as host or joiner; code matters
// only to a joiner. Returns false and leaves meet_ empty when there is no resolved service or no
// session, and callers then go on without one.
bool TOnlineMatch::StartMeeting(const std::string& code)
{
    meet_.reset();
    if (meetServiceText_.empty() && !game_.FOnlineSettings.MeetServer.empty() &&
        !SetMeetService(game_.FOnlineSettings.MeetServer))
        Note("Online: the meeting service " + game_.FOnlineSettings.MeetServer + " is not found");
    if (meetService_.Address == 0 || !session_)
        return false;
    meet_ = std::make_unique<TMeetClient>(*session_, meetService_);
    if (hosting_) {
        Note("Online: asking the meeting service " + MeetProtocol::EndpointText(meetService_) + " for a code");
        meet_->StartHosting(RealMs());
    } else {
        Note("Online: looking up code " + MeetProtocol::ShowCode(code));
        meet_->StartJoining(code, RealMs());
    }
    SayReach(OnlineReach::Meeting);
    return true;
}

const std::string& TOnlineMatch::Code() const { return game_.FOnlineView.Code; }

void TOnlineMatch::SayReach(OnlineReach reach)
{
    game_.FOnlineView.Reach = reach;
}

// Brings what the meeting client and the port mapping have found into the view the player sees.
// Poll calls it only in the Waiting phase, so neither is followed here once the match has started.
void TOnlineMatch::WatchReach()
{
    if (meet_) {
        meet_->Poll(RealMs());
        // Filled only while empty, so a code already on show stays when the host listens again.
        if (hosting_ && game_.FOnlineView.Code.empty() && !meet_->Code().empty())
            game_.FOnlineView.Code = MeetProtocol::ShowCode(meet_->Code());
        if (meet_->Relayed() && !relayed_) {
            relayed_ = true;
            SayReach(OnlineReach::Relayed);
        }
        const TMeetClient::Failure failure = meet_->GetFailure();
        // A host can still be reached by address or through its router, so it only loses the
        // service. A joiner with a code has no other way to its host, so its attempt ends here: an
        // unknown code shows as a bad address, any other failure as no answer.
        if (failure != TMeetClient::Failure::None && phase_ == Phase::Waiting) {
            const char* why = failure == TMeetClient::Failure::UnknownCode ? "it does not know the code"
                : failure == TMeetClient::Failure::Limited                 ? "it refused, too busy"
                                                                           : "it does not answer";
            Note(std::string("Online: no help from the meeting service: ") + why);
            meet_.reset();
            if (!hosting_) {
                session_->Abort();
                OnClosed(failure == TMeetClient::Failure::UnknownCode ? TNetSession::CloseReason::BadAddress
                                                                      : TNetSession::CloseReason::ConnectFailed);
                return;
            }
            // A reach that has already moved on to Mapped or Relayed is left as it is.
            if (game_.FOnlineView.Reach == OnlineReach::Meeting)
                SayReach(mapping_ ? OnlineReach::Mapping : OnlineReach::Unmapped);
        }
    }
    // Acts only when the state changes, so each step of the mapping is noted once rather than at
    // every poll.
    if (mapping_ && mapping_->GetState() != mappingSeen_) {
        mappingSeen_ = mapping_->GetState();
        if (mappingSeen_ == TPortMapping::State::Mapped) {
            const MeetProtocol::Endpoint external = mapping_->External();
            Note("Online: the router forwards " + MeetProtocol::EndpointText(external) + " to this computer (" +
                mapping_->Detail() + ")");
            // Without a service's code, the code carries the router's public address itself.
            if (!meet_ && game_.FOnlineView.Code.empty())
                game_.FOnlineView.Code = MeetProtocol::ShowCode(MeetProtocol::DirectCode(external));
            // Relayed describes the way the opponent really comes, so a mapping that succeeds
            // later does not replace it.
            if (game_.FOnlineView.Reach != OnlineReach::Relayed)
                SayReach(OnlineReach::Mapped);
        } else if (mappingSeen_ == TPortMapping::State::Failed) {
            Note("Online: no port mapping: " + mapping_->Detail());
            if (!meet_)
                SayReach(OnlineReach::Unmapped);
        }
    }
}

// Takes the mapping out of mapping_, so a second call finds nothing and does nothing.
void TOnlineMatch::ReleaseMapping()
{
    if (!mapping_)
        return;
    Note("Online: removing the router's port mapping");
    // Waits for the router on a thread of its own; the destructor waits for it at the end.
    removals_.push_back(std::async(std::launch::async, [mapping = std::shared_ptr<TPortMapping>(std::move(mapping_))] {
        mapping->Remove();
    }));
    mappingSeen_ = TPortMapping::State::Off;
}

// Starts hosting afresh on the same address and port after an opponent was lost before the match.
// Needs a session, since the port is read from it before Host drops it. relistening_ is set just
// for that call and keeps the mapping alive in DropSession.
void TOnlineMatch::ListenAgain(const char* why)
{
    Note(std::string("Online: ") + why + "; waiting for another opponent");
    const uint16_t port = session_->LocalPort();
    relistening_ = true;
    Host(bindAddress_, port);
    relistening_ = false;
    handshakeStart_ = -1;
}

// Reads the text in three ways, in this order: a direct code that holds the host's endpoint, a
// service code to look up, and last a host name or number with an optional port. Each way that
// fails at once ends in OnClosed, which shows the notice; this needs the phase to be Waiting
// already.
void TOnlineMatch::Join(const std::string& address)
{
    DropSession();
    hosting_ = false;
    setupSent_.reset();
    ForgetRounds();
    session_ = std::make_unique<TNetSession>(identity_, resolver_);
    phase_ = Phase::Waiting;
    game_.FOnlineView.Code.clear();
    game_.FOnlineView.Reach = OnlineReach::None;
    relayed_ = false;
    reachLogged_ = false;
    const std::string code = MeetProtocol::NormalizeCode(address);
    if (const auto direct = MeetProtocol::DirectEndpoint(code)) {
        // The code names the host's router itself.
        Note("Online: code " + MeetProtocol::ShowCode(code) + " names " + MeetProtocol::EndpointText(*direct));
        // OnReady reads this reach later to tell a direct code from a plain address.
        SayReach(OnlineReach::Mapped);
        if (!session_->Join(MeetProtocol::AddressText(direct->Address), direct->Port))
            OnClosed(session_->GetCloseReason());
        return;
    }
    // A six-character word is a code when there is a service to ask; otherwise it is a computer's name.
    if (code.size() == MeetProtocol::CodeLength && session_->Open()) {
        if (StartMeeting(code))
            return;
        // Open has already started the old session for the code, so the name begins with a new
        // one.
        session_ = std::make_unique<TNetSession>(identity_, resolver_);
    }
    std::string host;
    uint16_t port = 0;
    // Without a port the host is taken to use the same one as this side's settings.
    if (!NetAddress::ParseHostAndPort(address, game_.FOnlineSettings.Port, host, port)) {
        OnClosed(TNetSession::CloseReason::BadAddress);
        return;
    }
    if (!session_->Join(host, port)) {
        OnClosed(session_->GetCloseReason());
        return;
    }
    // Remembered so that Poll can tell when the lookup ends and bring up the waiting page.
    wasLookingUp_ = session_->LookingUp();
    if (wasLookingUp_)
        Note("Online: looking up " + host);
}

bool TOnlineMatch::LookingUp() const { return session_ && session_->LookingUp(); }

// Ends a match or an attempt at the player's wish. In a match the opponent is told before EndMatch
// closes the session. While waiting, the phase goes to Closing, where OnClosed stays quiet, and
// Poll makes it Idle once the session has closed. In other phases nothing happens.
void TOnlineMatch::Leave()
{
    if (phase_ == Phase::Playing) {
        if (session_)
            session_->Send(NetProtocol::Leave{});
        EndMatch(OnlineNotice::None);
        Menu->Show(0);
        return;
    }
    if (phase_ == Phase::Waiting) {
        // Asked before Close, while the session can still tell that a lookup was under way.
        if (LookingUp())
            Note("Online: the lookup was cancelled");
        if (session_)
            session_->Close();
        phase_ = Phase::Closing;
    }
}

// Both must hold: the phase can still be Playing when the game's outbox no longer points here.
bool TOnlineMatch::MatchRunning() const { return phase_ == Phase::Playing && game_.FOutbox == this; }

// One turn of the whole object, with nowMs on the game's clock. Events are handled before the time
// limits are checked, so a packet that has just come in counts against silence.
void TOnlineMatch::Poll(int64_t nowMs)
{
    lastNow_ = nowMs;
    if (whenReady_)
        std::exchange(whenReady_, {})();
    if (!session_)
        return;
    events_.clear();
    session_->Service(events_, nowMs);
    // The later of the two times counts, so lastHeard_ does not move back behind a message Handle
    // has already stamped.
    lastHeard_ = std::max(lastHeard_, session_->LastHeardMs());
    // A Closed event can lead through OnClosed to ListenAgain, which replaces session_. What
    // follows therefore reads session_ and phase_ anew.
    for (const TNetSession::Event& event : events_)
        Handle(event, nowMs);
    TakeNotes();
    if (wasLookingUp_ && session_ && !session_->LookingUp()) {
        wasLookingUp_ = false;
        if (phase_ == Phase::Waiting && session_->GetState() == TNetSession::State::Connecting)
            Menu->ShowWaitingPage();
    }
    if (session_ && phase_ == Phase::Waiting)
        WatchReach();
    if (MatchRunning()) {
        RunMatch(nowMs);
    } else if (phase_ == Phase::Waiting && session_) {
        WatchHandshake(nowMs);
    }
    // In the Playing phase a closed session is kept, because the end picture may still be up; it
    // goes once EndMatch has changed the phase.
    if (session_ && session_->GetState() == TNetSession::State::Closed && phase_ != Phase::Playing) {
        DropSession();
        if (phase_ == Phase::Closing)
            phase_ = Phase::Idle;
    }
}

void TOnlineMatch::TakeNotes()
{
    if (!session_)
        return;
    for (const std::string& note : session_->TakeNotes())
        Note(note);
}

// Upkeep of a running match: link trouble, silence, shared pause and the next snapshot. Each early
// return follows an EndMatch, after which there is nothing left to send.
void TOnlineMatch::RunMatch(int64_t nowMs)
{
    // At 1000 ms without a word nothing shows yet, at 1001 it does. Once the result is known the
    // link no longer matters to it.
    game_.FOnlineView.LinkTrouble = !game_.FOnlineView.ResultKnown && nowMs - lastHeard_ > TroubleAfterMs;
    if (!GameInProgress) {
        // The player left the end of the match for the menu.
        EndMatch(OnlineNotice::None);
        return;
    }
    if (!GameOver && session_ && session_->GetState() == TNetSession::State::Ready && nowMs - lastHeard_ > SilenceLimitMs) {
        Note("Online: nothing heard for 5 seconds");
        lastReason_ = TNetSession::CloseReason::Lost;
        EndMatch(OnlineNotice::ConnectionLost);
        return;
    }
    if (GameOver && RematchAwaited() && session_ && session_->GetState() == TNetSession::State::Ready &&
        nowMs - lastHeard_ > SilenceLimitMs) {
        // The result stands; only the wait for the other side ends.
        Note("Online: nothing heard for 5 seconds");
        lastReason_ = TNetSession::CloseReason::Lost;
        session_->Abort();
        SetRematch(OnlineRematch::Gone);
    }
    if (GameOver)
        game_.FOnlineView.LeaveAsked = false;
    // A P at the end picture holds nothing: the next match starts unpaused on both sides.
    if (Paused != sharedPaused_ && session_ && !GameOver) {
        sharedPaused_ = Paused;
        session_->Send(NetProtocol::Pause{Paused});
    }
    if (nowMs >= nextSnapshot_) {
        SendSnapshot(nowMs);
        // Twenty a second on average whatever the frame rate, but no burst after a stall.
        nextSnapshot_ = std::max(nextSnapshot_ + SnapshotIntervalMs, nowMs + 1);
    }
}

void TOnlineMatch::WatchHandshake(int64_t nowMs)
{
    // A waiting host's own limits are the session's; here only the time
    // between the first word and the start of the match is watched.
    const TNetSession::State state = session_->GetState();
    // Outside these two states there is no opponent to time, so the clock is put back for the next
    // one.
    if (state != TNetSession::State::Handshake && state != TNetSession::State::Ready) {
        handshakeStart_ = -1;
        return;
    }
    if (handshakeStart_ < 0) {
        handshakeStart_ = nowMs;
        handshakeHeard_ = nowMs;
    }
    // Starting from the first sighting, a last-heard time from before the handshake does not count
    // as silence.
    handshakeHeard_ = std::max(handshakeHeard_, session_->LastHeardMs());
    const bool silent = nowMs - handshakeHeard_ > SilenceLimitMs;
    if (!silent && nowMs - handshakeStart_ <= StartLimitMs)
        return;
    const char* why = silent ? "nothing heard for 5 seconds before the match started" : "the match did not start in time";
    // A host goes back to waiting with its port and code. A joiner closes instead, and must show
    // the notice itself, because after Leave the phase is Closing and OnClosed shows none.
    if (hosting_) {
        ListenAgain(why);
        return;
    }
    Note(std::string("Online: the handshake ended: ") + why);
    lastReason_ = TNetSession::CloseReason::Lost;
    Leave();
    game_.ShowNotice(OnlineNotice::ConnectionLost);
}

void TOnlineMatch::Handle(const TNetSession::Event& event, int64_t nowMs)
{
    switch (event.kind) {
    case TNetSession::Event::Kind::Ready:
        OnReady(nowMs);
        break;
    case TNetSession::Event::Kind::Message:
        lastHeard_ = nowMs;
        OnMessage(event.message, nowMs);
        break;
    case TNetSession::Event::Kind::Closed:
        OnClosed(event.reason);
        break;
    case TNetSession::Event::Kind::Meet:
        if (meet_)
            meet_->Take(event.from, event.meet, RealMs());
        break;
    }
}

// Both sides have greeted each other. Each sends its player's name; the host adds the Setup and
// then waits, and the match starts on neither side here. A Ready that comes after the player has
// left finds another phase and changes nothing more.
void TOnlineMatch::OnReady(int64_t nowMs)
{
    lastHeard_ = nowMs;
    if (phase_ != Phase::Waiting)
        return;
    Note("Online: connected");
    if (meet_) {
        meet_->Connected();
        // When the peer's endpoint is the service's own, the datagrams pass through the service,
        // whatever was found out before.
        relayed_ = meetService_.Address != 0 && session_->PeerEndpoint() == meetService_;
    }
    if (!reachLogged_) {
        reachLogged_ = true;
        const char* how = relayed_                                                   ? "relayed by the meeting service"
            : meet_                                                                  ? "directly, found through the meeting service"
            : mapping_ && mapping_->GetState() == TPortMapping::State::Mapped       ? "through the router's mapped port"
            : game_.FOnlineView.Reach == OnlineReach::Mapped                        ? "through the host's mapped port"
                                                                                     : "directly at its address";
        Note(std::string("Online: the match is reached ") + how);
    }
    session_->Send(NetProtocol::Name{game_.FOnlineSettings.Name});
    if (!hosting_)
        return;
    // The well starts when the joining side has started its own: a joiner
    // whose first packets are lost is not yet counted silent.
    NetProtocol::Setup setup;
    // Difficulty is kept within 0 to 2 and the start level within 0 to 5, whatever the menu holds.
    setup.Difficulty = static_cast<uint8_t>(std::clamp<int>(Menu->FDifficulty, 0, 2));
    setup.StartLevel = static_cast<uint8_t>(std::clamp<int>(Menu->FStartLevel, 0, 5));
    // The joining side looks the scenario up by its file name; "-" names none.
    const TDworpScenarioSet* set = game_.CurrentScenarioSet();
    const bool named = set != nullptr && !set->ScenarioName.empty();
    setup.Scenario = named ? set->ScenarioName.substr(0, NetProtocol::MaxScenarioLength) : std::string(1, '-');
    for (char& c : setup.Scenario)
        if (c < 0x20 || c > 0x7E)
            c = '_'; // the wire takes plain ASCII; such a name is not found and the joiner keeps its own
    session_->Send(setup);
    // Kept until the joiner shows that it has started. Whichever sign comes first takes it out, so
    // one Setup starts one match.
    setupSent_ = setup;
}

// Sorts each message by type and checks it against role, phase and round; what does not fit is
// counted as rejected and has no other effect. running is read once at the start, so a branch that
// may start a match asks MatchRunning again afterwards.
void TOnlineMatch::OnMessage(const NetProtocol::Message& message, int64_t nowMs)
{
    using namespace NetProtocol;
    const bool running = MatchRunning();
    std::visit(Overloaded{
                   [&](const Setup& m) {
                       if (!hosting_ && phase_ == Phase::Waiting) {
                           StartMatch(m, nowMs);
                           // Sent after the start, not before: the host takes it as word that this
                           // side is already playing.
                           session_->Send(StartSeen{});
                       } else if (!hosting_ && RematchStarting()) {
                           StartRematch(m, nowMs);
                           session_->Send(StartSeen{});
                       } else {
                           ++stats_.rejected;
                       }
                   },
                   [&](const StartSeen&) {
                       if (hosting_ && phase_ == Phase::Waiting && setupSent_)
                           StartMatch(*std::exchange(setupSent_, std::nullopt), nowMs);
                       else if (hosting_ && RematchStarting() && setupSent_)
                           StartRematch(*std::exchange(setupSent_, std::nullopt), nowMs);
                       else if (!(hosting_ && running)) // after the joiner's first snapshot it has nothing more to say
                           ++stats_.rejected;
                   },
                   [&](const Name& m) { game_.FOnlineView.Names[1] = m.Text; },
                   [&](const BlackDworp& m) { running ? PlaceBlackDworp(m) : void(++stats_.rejected); },
                   [&](const TopOut& m) { running ? TakeTopOut(m) : void(++stats_.rejected); },
                   [&](const TopOutSeen&) {
                       // Only a side that has reported its own top-out can be waiting for this
                       // answer; Resolve then settles the result.
                       if (running && localToppedOut_) {
                           topOutSeen_ = true;
                           Resolve();
                       } else {
                           ++stats_.rejected;
                       }
                   },
                   [&](const Pause& m) { running ? TakePause(m.Paused) : void(++stats_.rejected); },
                   [&](const NetProtocol::Leave&) {
                       if (!running) {
                           ++stats_.rejected;
                       } else if (GameOver) {
                           // The match is decided; its picture stays until the player leaves it.
                           session_->Close();
                           SetRematch(OnlineRematch::Gone);
                       } else {
                           Note("Online: the opponent ended the match");
                           EndMatch(OnlineNotice::OpponentLeft);
                       }
                   },
                   [&](const Snapshot& m) {
                       // The joining side's first snapshot shows it has started as well as its word does.
                       if (hosting_ && phase_ == Phase::Waiting && setupSent_)
                           StartMatch(*std::exchange(setupSent_, std::nullopt), nowMs);
                       else if (hosting_ && RematchStarting() && setupSent_ && m.Round == static_cast<uint8_t>(round_ + 1))
                           StartRematch(*std::exchange(setupSent_, std::nullopt), nowMs);
                       // In round 3, a snapshot marked 3 is used, one marked 2 is passed over
                       // without being counted, and any other is rejected.
                       if (!MatchRunning() || (m.Round != round_ && m.Round != static_cast<uint8_t>(round_ - 1)))
                           ++stats_.rejected;
                       else if (m.Round == round_) // the last match's stragglers, overtaken by its end, are let go
                           TakeSnapshot(m, nowMs);
                   },
                   [&](const NetProtocol::Rematch&) { TakeRematch(); },
                   [&](const Hello&) { ++stats_.rejected; },
                   [&](const KeepAlive&) {},
               },
        message);
}

// What a close means depends on the phase. A waiting host that still has its port listens again;
// any other waiting side goes Idle with a notice. A running match ends, unless it was decided
// already, when only the rematch is lost. In the Closing phase only the note remains.
void TOnlineMatch::OnClosed(TNetSession::CloseReason reason)
{
    lastReason_ = reason;
    Note(std::string("Online: connection closed (") + TNetSession::ReasonText(reason) + ")");
    if (phase_ == Phase::Waiting && hosting_ && session_ && session_->LocalPort() != 0) {
        // The opponent went before the match started; the port is still ours.
        ListenAgain("the opponent left before the match started");
        return;
    }
    if (phase_ == Phase::Waiting) {
        phase_ = Phase::Idle;
        if (const OnlineNotice notice = NoticeOf(reason); notice != OnlineNotice::None)
            game_.ShowNotice(notice);
        return;
    }
    if (!MatchRunning())
        return;
    // The match stays on screen here; the player leaves it later through the menu.
    if (GameOver) {
        // Nothing more can arrive: a result still open stays as this side saw it.
        if (!game_.FOnlineView.ResultKnown) {
            game_.FOnlineView.ResultKnown = true;
            Note(std::string("Online: result ") + (Loser == 0 ? "lose" : "win"));
        }
        SetRematch(OnlineRematch::Gone);
        return;
    }
    // Anything but the opponent's own leaving is shown as a lost connection.
    EndMatch(reason == TNetSession::CloseReason::PeerLeft ? OnlineNotice::OpponentLeft : OnlineNotice::ConnectionLost);
}

// Starts the first match and each rematch alike, so whatever belongs to a single match is reset
// here. What lasts longer, such as round_, is set by the callers.
void TOnlineMatch::StartMatch(const NetProtocol::Setup& setup, int64_t nowMs)
{
    matchSetup_ = setup;
    // Set directly instead of through SetRematch, which would have the game show the change.
    rematch_ = OnlineRematch::None;
    sharedPaused_ = false;
    // The opponent's side is played on the other computer, never by this one's.
    Opponents::Unseat(game_, 1);
    game_.StartOnlineMatch(this, setup.Scenario, setup.StartLevel, setup.Difficulty);

    phase_ = Phase::Playing;
    stats_ = {};
    matchStart_ = nowMs;
    matchEnd_ = -1;
    lastHeard_ = nowMs;
    // Due at once: the joiner's first snapshot also tells the host to start, should it come before
    // StartSeen.
    nextSnapshot_ = nowMs;
    // The host starts when it hears of this start, half a round trip later.
    hostOffset_ = hosting_ ? 0 : -static_cast<int64_t>(session_->RoundTripMs() / 2);
    offsetMeasured_ = false;
    // Senders raise the number before use, so each match begins with 1, the first that
    // PlaceBlackDworp and TakeSnapshot accept.
    sentSequence_ = placedSequence_ = snapshotSequence_ = lastSnapshotSeen_ = 0;
    localToppedOut_ = remoteToppedOut_ = topOutSeen_ = false;
    Note("Online: match started (start level " + std::to_string(setup.StartLevel) + ", difficulty " +
        std::to_string(setup.Difficulty) + ")");
}

// Host and Join both call this, so the two sides count rounds from 0 together; the number marks
// their snapshots.
void TOnlineMatch::ForgetRounds()
{
    matchSetup_.reset();
    rematch_ = OnlineRematch::None;
    round_ = 0;
}

// A state that is already set is ignored, so the game is told once per change and the loss of the
// rematch is noted once.
void TOnlineMatch::SetRematch(OnlineRematch state)
{
    if (rematch_ == state)
        return;
    rematch_ = state;
    game_.ShowRematch(state);
    if (state == OnlineRematch::Gone)
        Note("Online: no rematch any more");
}

// True while this side needs something from the other. An offer the player has not answered does
// not count.
bool TOnlineMatch::RematchAwaited() const
{
    return rematch_ == OnlineRematch::Asked || rematch_ == OnlineRematch::Agreed;
}

bool TOnlineMatch::RematchStarting() const { return MatchRunning() && GameOver && rematch_ == OnlineRematch::Agreed; }

void TOnlineMatch::StartRematch(const NetProtocol::Setup& setup, int64_t nowMs)
{
    // Raised before the start, so the first snapshot of the rematch already carries the new round.
    ++round_;
    Note("Online: rematch " + std::to_string(round_));
    StartMatch(setup, nowMs);
}

// The player's wish, from None to Asked or from Offered to Agreed; in the other states a further
// press does nothing. When both ask at the same moment, both are in Asked as the other's message
// arrives, and TakeRematch agrees on each side.
void TOnlineMatch::RematchWanted()
{
    // Only a decided match whose other side is still there can start again.
    if (!MatchRunning() || !GameOver || !game_.FOnlineView.ResultKnown || !session_ ||
        session_->GetState() != TNetSession::State::Ready)
        return;
    if (rematch_ == OnlineRematch::None) {
        session_->Send(NetProtocol::Rematch{});
        Note("Online: asked for a rematch");
        SetRematch(OnlineRematch::Asked);
    } else if (rematch_ == OnlineRematch::Offered) {
        session_->Send(NetProtocol::Rematch{});
        AgreeRematch();
    }
}

void TOnlineMatch::TakeRematch()
{
    // The other side asks only at the end of a decided match, and once.
    if (!MatchRunning() || !GameOver || (rematch_ != OnlineRematch::None && rematch_ != OnlineRematch::Asked)) {
        ++stats_.rejected;
        return;
    }
    if (rematch_ == OnlineRematch::None) {
        Note("Online: the opponent asks for a rematch");
        SetRematch(OnlineRematch::Offered);
    } else {
        AgreeRematch();
    }
}

void TOnlineMatch::AgreeRematch()
{
    Note("Online: both players want a rematch");
    SetRematch(OnlineRematch::Agreed);
    // The same start as the first match: the host's choice, then the joiner's StartSeen.
    if (hosting_ && matchSetup_ && session_) {
        session_->Send(*matchSetup_);
        setupSent_ = matchSetup_;
    }
}

// A matchEnd_ of -1 means the match has not ended; its length then runs up to the last poll.
int64_t TOnlineMatch::MatchLengthMs() const
{
    if (matchEnd_ >= 0)
        return matchEnd_ - matchStart_;
    return phase_ == Phase::Playing ? lastNow_ - matchStart_ : 0;
}

// Time since the start as the host's clock shows it, the scale on which both sides' top-outs are
// compared. The clamp covers the joiner's first moments: 10 ms in with an offset of -40 gives 0,
// not a huge unsigned number.
uint32_t TOnlineMatch::HostClock(int64_t nowMs) const
{
    const int64_t t = nowMs - matchStart_ + (hosting_ ? 0 : hostOffset_);
    return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX));
}

void TOnlineMatch::BlackDworpSent(int column)
{
    // Nothing crosses once the match is decided on this side.
    if (!MatchRunning() || GameOver || !session_ || column < 0 || column >= NetProtocol::Columns)
        return;
    if (session_->Send(NetProtocol::BlackDworp{++sentSequence_, static_cast<uint8_t>(column)}))
        ++stats_.blackSent;
}

void TOnlineMatch::PlaceBlackDworp(const NetProtocol::BlackDworp& black)
{
    // Each arrives once and in order; a repeat or a gap is not the opponent's game.
    if (black.Sequence != placedSequence_ + 1) {
        ++stats_.rejected;
        return;
    }
    // Moves on even when the game does not place the dworp; otherwise every later one would look
    // like a gap.
    placedSequence_ = black.Sequence;
    if (game_.PlaceBlackDworp(black.Column))
        ++stats_.blackPlaced;
}

// This side's well is full. The opponent is told the time on the host's clock, and the result
// usually stays open until an answer comes. If the opponent's top-out was heard first, the match
// is already over here and nothing is sent.
void TOnlineMatch::ToppedOut()
{
    if (!MatchRunning() || localToppedOut_ || remoteToppedOut_)
        return;
    localToppedOut_ = true;
    localTopOutTime_ = HostClock(lastNow_);
    if (session_)
        session_->Send(NetProtocol::TopOut{localTopOutTime_});
    Note("Online: topped out at " + std::to_string(localTopOutTime_) + " ms");
    Resolve();
}

// Answers before resolving, since the other side needs TopOutSeen to settle its result when only
// its own well is full.
void TOnlineMatch::TakeTopOut(const NetProtocol::TopOut& topOut)
{
    if (remoteToppedOut_) {
        ++stats_.rejected;
        return;
    }
    remoteToppedOut_ = true;
    remoteTopOutTime_ = topOut.HostTimeMs;
    session_->Send(NetProtocol::TopOutSeen{});
    Resolve();
}

// Settles the result once, and both computers must reach the same one. A side that filled first
// sends its TopOut before any TopOutSeen. So a side that gets TopOutSeen with no TopOut before it
// knows that the other had not filled, and its own loss stands.
void TOnlineMatch::Resolve()
{
    TOnlineView& view = game_.FOnlineView;
    if (view.ResultKnown)
        return;
    if (remoteToppedOut_ && !localToppedOut_) {
        // Heard before this well filled: the match is over here as well.
        game_.RemoteToppedOut();
    } else if (remoteToppedOut_ && localToppedOut_) {
        // Both filled before hearing of the other: the earlier by the host's
        // clock loses, and on the same millisecond the host does.
        const bool localFirst = localTopOutTime_ < remoteTopOutTime_ || (localTopOutTime_ == remoteTopOutTime_ && hosting_);
        game_.DecideLoser(localFirst ? 0 : 1);
    } else if (!(localToppedOut_ && topOutSeen_)) {
        return;
    }
    view.ResultKnown = true;
    Note(std::string("Online: result ") + (Loser == 0 ? "lose" : "win"));
}

// Takes over the opponent's pause state. Only the host answers, with the state it has just taken,
// and the joiner applies that without a reply, so the exchange ends there.
void TOnlineMatch::TakePause(bool paused)
{
    if (GameOver)
        return;
    game_.SetSharedPause(paused);
    sharedPaused_ = paused;
    // The host's word settles two presses that cross.
    if (hosting_)
        session_->Send(NetProtocol::Pause{paused});
}

void TOnlineMatch::TakeSnapshot(const NetProtocol::Snapshot& s, int64_t nowMs)
{
    // Numbers must rise but may skip: a late or repeated snapshot would show the opponent's well
    // as it was before.
    if (s.Sequence <= lastSnapshotSeen_) {
        ++stats_.rejected;
        return;
    }
    lastSnapshotSeen_ = s.Sequence;
    ++stats_.snapshotsApplied;
    if (!hosting_) {
        // The host's time when sent, plus half the round trip, less this side's own elapsed time.
        // Host time 5000, a round trip of 80 and 5100 elapsed give -60. The host needs none of
        // this, as its clock is the measure.
        const int64_t estimate = static_cast<int64_t>(s.MatchTimeMs) + session_->RoundTripMs() / 2 - (nowMs - matchStart_);
        // The first estimate is taken whole, later ones move the offset by an eighth of the
        // difference, so one delayed packet shifts it little: from -60, an estimate of -20 gives
        // -55.
        hostOffset_ = offsetMeasured_ ? hostOffset_ + (estimate - hostOffset_) / 8 : estimate;
        offsetMeasured_ = true;
    }
    TOpponentSnapshot snapshot;
    for (int c = 0; c < NetProtocol::Columns; ++c)
        for (int r = 0; r < NetProtocol::Rows; ++r) {
            // Cells run column by column, in the order SendSnapshot fills them. The divisions by
            // 100 and 256 below undo its scaling.
            const NetProtocol::SnapshotCell& from = s.Cells[c * NetProtocol::Rows + r];
            snapshot.Cells[c][r] = {from.Colour, from.Vanish / 100.0f};
        }
    snapshot.PairX = s.PairX;
    snapshot.PairY = s.PairY / 256.0f;
    snapshot.Orientation = s.Orientation;
    snapshot.PairColours[0] = s.PairColours[0];
    snapshot.PairColours[1] = s.PairColours[1];
    snapshot.Appear = s.Appear / 100.0f;
    snapshot.Next[0] = s.Next[0];
    snapshot.Next[1] = s.Next[1];
    snapshot.Score = s.Score;
    game_.ApplyOpponentSnapshot(snapshot);
}

// Packs this side's well, falling pair, next pair and score into the ranges the message uses.
// Values are clamped rather than refused, so a pair in an unusual place still gives a snapshot.
void TOnlineMatch::SendSnapshot(int64_t nowMs)
{
    NetProtocol::Snapshot s;
    s.Round = round_;
    s.Sequence = ++snapshotSequence_;
    s.MatchTimeMs = HostClock(nowMs);
    s.Score = game_.FScore[0];
    const TFallingPair& pair = game_.FPair[0];
    const bool vertical = pair.Orientation == 0 || pair.Orientation == 2;
    s.Orientation = static_cast<uint8_t>(std::clamp(pair.Orientation, 0, 3));
    // Orientation 1 may not stand in column 0 and orientation 3 not in column 5, which leaves a
    // column beside X for the other half of the pair.
    s.PairX = static_cast<uint8_t>(std::clamp(static_cast<int>(pair.X), s.Orientation == 1 ? 1 : 0, s.Orientation == 3 ? 4 : 5));
    const float maxY = vertical ? NetProtocol::Rows - 1 : NetProtocol::Rows;
    // Fixed point in steps of 1/256: 3.5 becomes 896. The upper limit lies one step below maxY,
    // and an upright pair gets one row less.
    s.PairY = static_cast<uint16_t>(std::clamp(pair.Y, 0.0f, maxY - 1.0f / 256.0f) * 256.0f);
    s.PairColours[0] = static_cast<uint8_t>(std::min<int>(pair.Colours[0], 4));
    s.PairColours[1] = static_cast<uint8_t>(std::min<int>(pair.Colours[1], 4));
    s.Appear = Hundredths(std::min(pair.Appear, 1.0f));
    s.Next[0] = static_cast<uint8_t>(std::min<int>(game_.FNextColours[0][0], 4));
    s.Next[1] = static_cast<uint8_t>(std::min<int>(game_.FNextColours[0][1], 4));
    const TPlayGround& well = game_.FPlayground[0];
    // Bounded by the message and by the well itself, so a smaller well leaves the remaining cells
    // at their defaults.
    for (int c = 0; c < NetProtocol::Columns && c < static_cast<int>(well.size()); ++c)
        for (int r = 0; r < NetProtocol::Rows && r < static_cast<int>(well[c].size()); ++r) {
            const TCell& cell = well[c][r];
            NetProtocol::SnapshotCell& to = s.Cells[c * NetProtocol::Rows + r];
            to.Colour = static_cast<uint8_t>(std::min<int>(cell.Colour, Black));
            to.Vanish = cell.Colour != 0 ? Hundredths(cell.Vanish) : 0;
        }
    if (session_ && session_->Send(s))
        ++stats_.snapshotsSent;
}

// Returns true when the key is used up here. The first Escape puts up the question, Enter then
// leaves the match and another Escape takes the question down. Repeats of a held key are swallowed
// without effect, so holding Escape does not flip the question on and off.
bool TOnlineMatch::KeyDown(uint16_t key, bool repeated)
{
    if (!MatchRunning() || Menu->FVisible || GameOver)
        return false;
    TOnlineView& view = game_.FOnlineView;
    const bool enter = key == VirtualKeys::Return;
    const bool escape = key == VirtualKeys::Escape;
    if (view.LeaveAsked) {
        if (repeated)
            return enter || escape;
        if (enter)
            Leave();
        else if (escape)
            view.LeaveAsked = false;
        return enter || escape;
    }
    if (escape) {
        // The opponent plays on while the question is up.
        if (!repeated)
            view.LeaveAsked = true;
        return true;
    }
    return false;
}

// Ends the match on this side. It does not tell the opponent; Leave sends that word before calling
// it. The session is only asked to close, and Poll drops it when it has.
void TOnlineMatch::EndMatch(OnlineNotice notice)
{
    matchEnd_ = lastNow_;
    if (game_.FOutbox == this)
        game_.EndOnlineMatch();
    if (notice != OnlineNotice::None)
        game_.ShowNotice(notice);
    // Changed before the session closes, so the Closed event that follows is not taken for a lost
    // match.
    phase_ = Phase::Closing;
    if (session_)
        session_->Close();
    ReleaseMapping();
}

// Saves the session's counts and removes it. During a relisten the mapping stays for the next
// session; in a running match its release is left to the destructor.
void TOnlineMatch::DropSession()
{
    if (!session_)
        return;
    const TNetSession::Counters& counters = session_->GetCounters();
    const uint32_t dropped = counters.malformed + counters.early + counters.ignored + stats_.rejected;
    if (dropped > 0 || counters.refused > 0)
        Note("Online: " + std::to_string(dropped) + " packets dropped unread, " + std::to_string(counters.refused) +
            " computers turned away");
    // stats_.rejected is left out: it lives on in stats_, and Malformed adds it, so it would count
    // twice.
    lostMalformed_ += counters.malformed + counters.early + counters.ignored;
    lostRefused_ += counters.refused;
    // The meeting client was built on this session, so it goes first.
    meet_.reset();
    if (phase_ != Phase::Playing && !relistening_)
        ReleaseMapping();
    session_.reset();
}

uint32_t TOnlineMatch::Malformed() const
{
    if (!session_)
        return lostMalformed_ + stats_.rejected;
    const TNetSession::Counters& counters = session_->GetCounters();
    return lostMalformed_ + counters.malformed + counters.early + counters.ignored + stats_.rejected;
}

uint32_t TOnlineMatch::Refused() const { return lostRefused_ + (session_ ? session_->GetCounters().refused : 0); }

// Closes and waits, for at most timeoutMs. The opponent hears Leave only if the match is still
// undecided.
void TOnlineMatch::Shutdown(int timeoutMs)
{
    if (!session_)
        return;
    if (MatchRunning() && !GameOver)
        session_->Send(NetProtocol::Leave{});
    session_->Close();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Closing needs the session to be serviced, and no Poll runs meanwhile. The events are thrown
    // away, and the deadline uses real time because lastNow_ stands still in this loop.
    while (session_->GetState() != TNetSession::State::Closed && std::chrono::steady_clock::now() < deadline) {
        events_.clear();
        session_->Service(events_, lastNow_);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DropSession();
    phase_ = Phase::Idle;
}
