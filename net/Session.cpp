/*
 * Runs one end of a match connection on top of ENet, as a state machine driven by repeated calls
 * to Service. A host moves from Idle through Listening to Ready; a joiner goes through LookingUp,
 * Connecting and Handshake. ENet's events are sorted there into connect, receive and disconnect
 * handlers, which change the state and append events for the caller. Before ENet reads a datagram,
 * an intercept callback sees it, notes signs of life from the opponent and takes out the meeting
 * service's messages. Ends of connections carry a code that the other side turns back into a close
 * reason.
 */
#include "Session.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

// What a disconnect carries, so the other side can tell the player why.
enum DisconnectData : enet_uint32 { Silence = 0, Goodbye = 1, BusyData = 2, MismatchData = 3, NoHelloData = 4 };

// ENet ends a connection on its own only when its resends have gone
// unanswered for this long: far above any round trip a match can be played
// over, so that one unlucky message never ends a match. The game's own rule
// (nothing at all heard for a few seconds) finds a peer that is really gone.
constexpr enet_uint32 EnetTimeoutMinimumMs = 10000;
// ENet gives up once a resend has waited this long, whatever the number of tries; the minimum
// above applies once the tries have reached the limit as well.
constexpr enet_uint32 EnetTimeoutMaximumMs = 30000;
// A computer that was turned away gets little time to take its goodbye.
constexpr enet_uint32 RefusedTimeoutMs = 3000;
// A waiting host takes this many connections at once; each is dropped once
// it takes too long, and the oldest gives way whenever fewer than two are free.
constexpr size_t HostPeers = 16;
// With 16 places, at most 14 stay taken after a pass of DropLatecomers, as long as it still has
// connections it may drop.
constexpr size_t FreePeersKept = 2;
// A message is a few hundred bytes; nothing bigger is ever put together.
constexpr size_t MaxPacketBytes = 4096;
constexpr size_t MaxWaitingBytes = 64 * 1024;
// Bounds the ENet events handled in one Service call, and also the length of the event list up to
// which HeardMeet still appends.
constexpr int MaxEventsPerService = 256;
// Every connection hears from this side at least this often, whatever
// ENet's resends are waiting for: silence then means a lost link, not a
// resend put off by its backoff. Unreliable: ENet's own pings are reliable,
// and a pile of them backing off holds up the resends of real messages.
constexpr int64_t KeepAliveMs = 250;

// The result of the first call is kept, a failure too, so later sessions get the same answer
// without starting ENet again.
bool StartEnet()
{
    static const bool started = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return started;
}

// Which session owns which ENet host; every session lives on one thread.
std::map<const ENetHost*, TNetSession*>& Owners()
{
    static std::map<const ENetHost*, TNetSession*> owners;
    return owners;
}

// ENet calls this from inside enet_host_service with nothing but the host pointer, so the session
// is found through Owners. Returning 1 tells ENet the datagram is used up, 0 hands it on.
int ENET_CALLBACK SeeDatagram(ENetHost* host, ENetEvent*)
{
    const auto it = Owners().find(host);
    // The meeting service's messages share the socket; ENet never sees them.
    if (MeetProtocol::IsMeetDatagram(host->receivedData, host->receivedDataLength)) {
        if (it != Owners().end())
            it->second->HeardMeet(host->receivedData, host->receivedDataLength, host->receivedAddress.host,
                host->receivedAddress.port);
        return 1;
    }
    // This happens before ENet has checked the datagram, so acknowledgements and pings count as a
    // sign of life just as messages do.
    if (it != Owners().end())
        it->second->Heard(host->receivedAddress.host, host->receivedAddress.port);
    return 0; // ENet reads it as usual
}

// ENet keeps the address in network byte order, which is what in_addr wants, but the port in the
// machine's own order, so neither is converted.
std::string AddressText(const ENetAddress& address)
{
    char text[INET_ADDRSTRLEN] = "?";
    in_addr number{};
    number.s_addr = address.host;
    inet_ntop(AF_INET, &number, text, sizeof text);
    return std::string(text) + ":" + std::to_string(address.port);
}

// Whether a socket can be bound to this address at all, whatever the port.
bool IsOwnAddress(uint32_t address)
{
    // Without a socket nothing can be learnt; true makes CreateHost report NoSocket instead of
    // blaming the address.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return true;
    // The port stays 0, any free one, so a port already in use cannot spoil the answer.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = address;
    // Only EADDRNOTAVAIL speaks against the address; other failures leave it standing. errno is
    // read before close, which could overwrite it.
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 || errno != EADDRNOTAVAIL;
    close(fd);
    return bound;
}

void GiveRoom(ENetPeer* peer)
{
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, EnetTimeoutMinimumMs, EnetTimeoutMaximumMs);
}

// Once connected: ENet would hold snapshots back whenever the round trip
// grows; a late one is still better than none, and they are small.
void KeepEverySnapshot(ENetPeer* peer)
{
    // The last argument is the deceleration: at 0 ENet has nothing to take off its throttle when
    // round trips get longer. ENet also sends these settings to the other side, so the peer must
    // be connected.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

std::string HelloText(const NetProtocol::Hello& hello)
{
    return "protocol " + std::to_string(hello.Protocol) + ", version " + hello.Version;
}

} // namespace

TNetSession::TNetSession(NetProtocol::Hello identity, TNameLookup::Resolver resolver)
    : identity_(std::move(identity)), resolver_(std::move(resolver))
{
}

// Abort comes first because its goodbyes need a living host. The entry in Owners goes before the
// host does, so the map is not left with a pointer to a destroyed host.
TNetSession::~TNetSession()
{
    Abort();
    if (host_) {
        Owners().erase(host_);
        enet_host_destroy(host_);
    }
}

// Sets state and reason but appends no event; callers that have an event list must report the end
// themselves.
void TNetSession::Fail(CloseReason reason)
{
    state_ = State::Closed;
    reason_ = reason;
}

// hosting_ must be set before the call, since it decides whether the socket is bound to the
// address. A joiner passes none and leaves its port to the system. Each failure leaves the session
// Closed with a reason.
bool TNetSession::CreateHost(const std::string& bindAddress, uint16_t port, size_t peers)
{
    if (!StartEnet()) {
        Fail(CloseReason::NoSocket);
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
        Fail(CloseReason::BadAddress);
        return false;
    }
    // The two zeros set no bandwidth limit in either direction.
    host_ = enet_host_create(hosting_ ? &address : nullptr, peers, NetProtocol::ChannelCount, 0, 0);
    if (!host_) {
        // The reason is looked for only after the failure: an address this computer can bind
        // points to the port or socket, any other to the address.
        Fail(IsOwnAddress(address.host) ? CloseReason::NoSocket : CloseReason::NotLocal);
        return false;
    }
    // Without these a peer could make ENet gather 32 MB per packet.
    host_->maximumPacketSize = MaxPacketBytes;
    host_->maximumWaitingData = MaxWaitingBytes;
    host_->intercept = SeeDatagram;
    Owners()[host_] = this;
    return true;
}

// Works once per session: a failed attempt leaves it Closed, not Idle, so another try needs a new
// session.
bool TNetSession::Host(const std::string& bindAddress, uint16_t port)
{
    if (state_ != State::Idle)
        return false;
    hosting_ = true;
    if (!CreateHost(bindAddress, port, HostPeers))
        return false;
    state_ = State::Listening;
    return true;
}

bool TNetSession::Join(const std::string& hostName, uint16_t port)
{
    if (state_ != State::Idle)
        return false;
    hosting_ = false;
    // A socket made by Open is used again, which keeps the local port the meeting service has
    // already seen. One peer is enough, as a joiner has one connection at a time.
    if (!host_ && !CreateHost("", 0, 1))
        return false;
    lookupName_ = hostName;
    lookupPort_ = port;
    lookup_ = std::make_unique<TNameLookup>(hostName, resolver_);
    state_ = State::LookingUp;
    // A number is there at once.
    std::vector<Event> none;
    // Events from this first poll are thrown away; an immediate failure reaches the caller as the
    // false returned below. Later ones come through Service.
    PollLookup(none);
    return state_ != State::Closed;
}

void TNetSession::PollLookup(std::vector<Event>& events)
{
    uint32_t address = 0;
    switch (lookup_->Poll(address)) {
    case TNameLookup::Status::Running:
        return;
    case TNameLookup::Status::Failed:
        lookup_.reset();
        Note("Online: the name " + lookupName_ + " was not found");
        Fail(CloseReason::BadAddress);
        events.push_back({Event::Kind::Closed, {}, CloseReason::BadAddress});
        return;
    case TNameLookup::Status::Found:
        lookup_.reset();
        Connect(address);
        // Connect has no event list, so its failure is reported here.
        if (state_ == State::Closed)
            events.push_back({Event::Kind::Closed, {}, reason_});
        return;
    }
}

// Takes the address in network byte order, as ENet stores it; the port comes from lookupPort_,
// which Join or Retarget has set.
void TNetSession::Connect(uint32_t address)
{
    ENetAddress to{};
    to.host = address;
    to.port = lookupPort_;
    peer_ = enet_host_connect(host_, &to, NetProtocol::ChannelCount, NetProtocol::ProtocolNumber);
    // ENet returns null when no peer place is free.
    if (!peer_) {
        Fail(CloseReason::NoSocket);
        return;
    }
    GiveRoom(peer_);
    Note("Online: connecting to " + AddressText(to));
    state_ = State::Connecting;
}

// Does all the receiving and must be called regularly, also after Close, so that the goodbye can
// be finished. A lookup that succeeds here is followed by the first ENet service in the same call.
void TNetSession::Service(std::vector<Event>& events, int64_t nowMs)
{
    if (state_ == State::LookingUp)
        PollLookup(events);
    if (!host_ || state_ == State::LookingUp)
        return;
    // The intercept has no clock, so it only raises this flag during the loop; the time is stamped
    // afterwards.
    heard_ = false;
    lastServiceMs_ = nowMs;
    // HeardMeet runs inside enet_host_service and needs the caller's list. The pointer is cleared
    // after the loop because the list belongs to the caller and may not outlive this call.
    meetEvents_ = &events;
    ENetEvent event;
    // A timeout of 0 makes ENet return at once; both no event and an error end the loop.
    for (int n = 0; n < MaxEventsPerService && host_ && enet_host_service(host_, &event, 0) > 0; ++n) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer, nowMs);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength, events);
            // A received packet belongs to the caller of enet_host_service. OnReceive has decoded
            // it into a message by now, so nothing needs its bytes any more.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event.peer, event.data, events);
            break;
        default:
            break;
        }
    }
    meetEvents_ = nullptr;
    if (heard_)
        lastHeardMs_ = nowMs;
    // Runs after the loop, so a hello already waiting in the socket is read before its sender can
    // be dropped as late.
    if (hosting_ && state_ == State::Listening)
        DropLatecomers(nowMs);
    if (host_ && nowMs - lastKeepAliveMs_ >= KeepAliveMs) {
        lastKeepAliveMs_ = nowMs;
        // The opponent gets one only when Send has been quiet: with snapshots going out every 50
        // ms none is added. Candidates get no match messages, so they are sent one each round.
        if (peer_ && peer_->state == ENET_PEER_STATE_CONNECTED && nowMs - lastSentMs_ >= KeepAliveMs)
            SendRaw(peer_, NetProtocol::KeepAlive{});
        for (const Candidate& c : candidates_)
            SendRaw(c.peer, NetProtocol::KeepAlive{});
    }
}

// The state stays Idle, so Join can follow, and Service already delivers the meeting service's
// messages in the meantime.
bool TNetSession::Open()
{
    if (state_ != State::Idle || host_)
        return false;
    hosting_ = false;
    return CreateHost("", 0, 1);
}

bool TNetSession::Retarget(const MeetProtocol::Endpoint& where)
{
    if (state_ != State::Connecting || !host_)
        return false;
    // A reset tells the other side nothing and raises no disconnect event, so the session does not
    // end. It also frees the single peer place, without which Connect would fail.
    if (peer_)
        enet_peer_reset(peer_);
    peer_ = nullptr;
    lookupPort_ = where.Port;
    // Endpoint holds its address in the machine's byte order, ENet in network order.
    Connect(ENET_HOST_TO_NET_32(where.Address));
    return state_ == State::Connecting;
}

// Goes straight out through the socket, past ENet's queues: nothing resends it, and a failed send
// is not reported.
void TNetSession::SendMeet(const MeetProtocol::Endpoint& to, const MeetProtocol::Message& message)
{
    if (!host_)
        return;
    const std::vector<uint8_t> bytes = MeetProtocol::Encode(message);
    ENetAddress address{};
    address.host = ENET_HOST_TO_NET_32(to.Address);
    address.port = to.Port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(host_->socket, &address, &buffer, 1);
}

MeetProtocol::Endpoint TNetSession::PeerEndpoint() const
{
    if (!peer_)
        return {};
    return {ENET_NET_TO_HOST_32(peer_->address.host), peer_->address.port};
}

void TNetSession::HeardMeet(const uint8_t* data, size_t size, uint32_t host, uint16_t port)
{
    if (meetEvents_ == nullptr)
        return;
    std::optional<MeetProtocol::Message> message = MeetProtocol::Decode(data, size);
    // The size counts what the caller's list already held. A message that finds it full is counted
    // as malformed too.
    if (!message || meetEvents_->size() >= MaxEventsPerService) {
        ++counters_.malformed;
        return;
    }
    Event event;
    event.kind = Event::Kind::Meet;
    event.meet = std::move(*message);
    event.from = {ENET_NET_TO_HOST_32(host), port};
    meetEvents_->push_back(std::move(event));
}

// Compares address and port with the opponent's alone, so strangers and waiting candidates do not
// move LastHeardMs.
void TNetSession::Heard(uint32_t host, uint16_t port)
{
    if (peer_ && peer_->address.host == host && peer_->address.port == port)
        heard_ = true;
}

// On a host the newcomer becomes a candidate and nothing is sent until its hello; on a joiner this
// is the moment to say hello first.
void TNetSession::OnConnect(ENetPeer* peer, int64_t nowMs)
{
    if (hosting_) {
        if (state_ != State::Listening) {
            // One opponent per match.
            Refuse(peer, BusyData, "already playing a match");
            return;
        }
        GiveRoom(peer);
        KeepEverySnapshot(peer);
        // The arrival number is carried over, but the time starts afresh. Seen half-open at 1000
        // and connected at 6000, a computer may take until 14000 for its hello, yet keeps its age
        // when room is short.
        const auto known = std::find_if(halfOpen_.begin(), halfOpen_.end(), [peer](const HalfOpen& h) { return h.peer == peer; });
        candidates_.push_back({peer, nowMs, known != halfOpen_.end() ? known->arrival : arrivals_++});
        std::erase_if(halfOpen_, [peer](const HalfOpen& h) { return h.peer == peer; });
        return;
    }
    if (peer != peer_)
        return;
    KeepEverySnapshot(peer_);
    state_ = State::Handshake;
    // Send would refuse here, since the state is not Ready yet.
    SendRaw(peer_, identity_);
}

// Sorts a packet by who sent it and by state: candidates first, then strangers, then the opponent.
// An undecodable packet is passed along as an empty message, so that each stage counts it in its
// own way.
void TNetSession::OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, std::vector<Event>& events)
{
    std::optional<NetProtocol::Message> message = NetProtocol::Decode(data, size, channel);
    // A keep-alive has done its work by arriving.
    if (message && std::holds_alternative<NetProtocol::KeepAlive>(*message))
        return;
    if (hosting_ && IsCandidate(peer)) {
        OnCandidatePacket(peer, std::move(message), events);
        return;
    }
    // Computers just turned away can still deliver packets until their disconnect is complete.
    if (peer != peer_ || peer_ == nullptr) {
        ++counters_.ignored;
        return;
    }
    if (state_ == State::Handshake) {
        // Until the host's hello nothing is judged: a snapshot overtaking it says nothing about who sent it.
        const auto* hello = message ? std::get_if<NetProtocol::Hello>(&*message) : nullptr;
        if (hello)
            CheckHostsHello(*hello, events);
        else
            ++counters_.early;
        return;
    }
    if (state_ != State::Ready)
        return;
    // Hellos are over once the session is Ready, so a further one is dropped like a packet that
    // did not decode.
    if (!message || std::holds_alternative<NetProtocol::Hello>(*message)) {
        ++counters_.malformed;
        return;
    }
    events.push_back({Event::Kind::Message, std::move(*message), CloseReason::None});
}

void TNetSession::OnCandidatePacket(ENetPeer* peer, std::optional<NetProtocol::Message> message, std::vector<Event>& events)
{
    const auto* hello = message ? std::get_if<NetProtocol::Hello>(&*message) : nullptr;
    if (!hello) {
        // Nothing but a hello is read before the hello; the computer keeps its time to say one.
        ++counters_.early;
        return;
    }
    if (hello->Protocol != identity_.Protocol || hello->Version != identity_.Version) {
        // It learns ours before the goodbye, so its player is told why.
        SendRaw(peer, identity_);
        Refuse(peer, MismatchData, "version mismatch: it says " + HelloText(*hello) + ", this is " + HelloText(identity_));
        return;
    }
    TakeOpponent(peer, events);
}

void TNetSession::TakeOpponent(ENetPeer* peer, std::vector<Event>& events)
{
    // Must come before the loop below, which would otherwise turn the chosen opponent away as
    // well.
    ForgetCandidate(peer);
    peer_ = peer;
    SendRaw(peer_, identity_);
    Note("Online: " + AddressText(peer_->address) + " said hello");
    // Walks a copy because Refuse erases from candidates_.
    for (const Candidate& other : std::vector<Candidate>(candidates_))
        Refuse(other.peer, BusyData, "another computer came first");
    // These have not finished connecting, so they are dropped without a goodbye.
    for (const HalfOpen& other : std::vector<HalfOpen>(halfOpen_))
        enet_peer_reset(other.peer);
    candidates_.clear();
    halfOpen_.clear();
    state_ = State::Ready;
    events.push_back({Event::Kind::Ready, {}, CloseReason::None});
}

// The joiner's own hello went out in OnConnect, so a match on both fields completes the handshake
// without an answer.
void TNetSession::CheckHostsHello(const NetProtocol::Hello& hello, std::vector<Event>& events)
{
    if (hello.Protocol != identity_.Protocol || hello.Version != identity_.Version) {
        Note("Online: the host says " + HelloText(hello) + ", this is " + HelloText(identity_));
        RefuseMismatch(events);
        return;
    }
    state_ = State::Ready;
    events.push_back({Event::Kind::Ready, {}, CloseReason::None});
}

// For a peer that has finished connecting. It is forgotten at once, so its later disconnect event
// finds neither a candidate nor the opponent and passes without effect.
void TNetSession::Refuse(ENetPeer* peer, uint32_t code, const std::string& reason)
{
    Note("Online: turned " + AddressText(peer->address) + " away: " + reason);
    ++counters_.refused;
    ForgetCandidate(peer);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, RefusedTimeoutMs, RefusedTimeoutMs);
    enet_peer_disconnect_later(peer, code);
    enet_host_flush(host_);
}

// Works in three steps: bring the list of half-open connections up to date, drop what is over its
// time limit, then drop the oldest until enough places are free.
void TNetSession::DropLatecomers(int64_t nowMs)
{
    // Connections still half-open: ENet keeps them to itself, so they are found among its peers.
    std::vector<HalfOpen> still;
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
            continue;
        // ENet uses its peer places again, so the pointer alone could match an earlier connection;
        // connectID tells them apart and gives a new one its own time and arrival number.
        const auto known = std::find_if(halfOpen_.begin(), halfOpen_.end(),
            [peer](const HalfOpen& h) { return h.peer == peer && h.connectId == peer->connectID; });
        still.push_back(known != halfOpen_.end() ? *known : HalfOpen{peer, peer->connectID, nowMs, arrivals_++});
    }
    halfOpen_ = std::move(still);

    const auto dropHalfOpen = [this](HalfOpen h, const char* why) {
        Note("Online: dropped " + AddressText(h.peer->address) + ": " + why);
        ++counters_.refused;
        enet_peer_reset(h.peer);
    };
    // Takes its argument by value because ForgetCandidate erases the entry it came from. The
    // disconnect sends its code once and frees the place immediately, without an event.
    const auto dropCandidate = [this](Candidate c, const char* why) {
        Note("Online: dropped " + AddressText(c.peer->address) + ": " + why);
        ++counters_.refused;
        ForgetCandidate(c.peer);
        enet_peer_disconnect_now(c.peer, NoHelloData);
    };
    // The copy allows erasing inside the loop. The limit itself is still in time: 8000 ms passes,
    // 8001 does not.
    for (const HalfOpen& h : std::vector<HalfOpen>(halfOpen_))
        if (nowMs - h.sinceMs > HandshakeLimitMs) {
            dropHalfOpen(h, "it never finished connecting");
            std::erase_if(halfOpen_, [&h](const HalfOpen& o) { return o.peer == h.peer; });
        }
    for (const Candidate& c : std::vector<Candidate>(candidates_))
        if (nowMs - c.sinceMs > HandshakeLimitMs)
            dropCandidate(c, "no hello in time");

    // The oldest gives way, so that a newcomer always finds a free place.
    const auto freePeers = [this] {
        return static_cast<size_t>(std::count_if(host_->peers, host_->peers + host_->peerCount,
            [](const ENetPeer& p) { return p.state == ENET_PEER_STATE_DISCONNECTED; }));
    };
    // With 15 of 16 places taken one is free, so one connection goes and the loop stops at two.
    // Places held by computers still being turned away are not free and cannot be hurried here,
    // hence the check for empty lists.
    while (freePeers() < FreePeersKept && (!halfOpen_.empty() || !candidates_.empty())) {
        const auto older = [](const auto& a, const auto& b) { return a.arrival < b.arrival; };
        const auto oldestHalf = std::min_element(halfOpen_.begin(), halfOpen_.end(), older);
        const auto oldestCandidate = std::min_element(candidates_.begin(), candidates_.end(), older);
        // An empty list gives its end, which must not be read, so that is tested first. With
        // half-open arrivals 4 and 7 and a candidate 5, number 4 goes first, then 5.
        if (oldestCandidate == candidates_.end() || (oldestHalf != halfOpen_.end() && oldestHalf->arrival < oldestCandidate->arrival)) {
            dropHalfOpen(*oldestHalf, "too many connections at once");
            halfOpen_.erase(oldestHalf);
        } else {
            dropCandidate(*oldestCandidate, "too many connections at once");
        }
    }
}

bool TNetSession::IsCandidate(ENetPeer* peer) const
{
    return std::any_of(candidates_.begin(), candidates_.end(), [peer](const Candidate& c) { return c.peer == peer; });
}

void TNetSession::ForgetCandidate(ENetPeer* peer)
{
    std::erase_if(candidates_, [peer](const Candidate& c) { return c.peer == peer; });
}

// Ends the session only for the opponent's peer; a candidate's departure leaves the host
// listening.
void TNetSession::OnDisconnect(ENetPeer* peer, uint32_t data, std::vector<Event>& events)
{
    if (IsCandidate(peer)) {
        Note("Online: " + AddressText(peer->address) + " left before saying hello");
        ForgetCandidate(peer);
        return;
    }
    if (peer != peer_ || peer_ == nullptr)
        return;
    // ENet may give this place to another connection, so the pointer is let go before anything
    // else.
    peer_ = nullptr;
    // This side asked for the end and has reported it already.
    if (state_ == State::Closing) {
        state_ = State::Closed;
        return;
    }
    // A code from the other side decides first. Without one, the end means no answer while still
    // connecting, and a lost link in any later state.
    CloseReason reason = CloseReason::Lost;
    if (data == BusyData)
        reason = CloseReason::Busy;
    else if (data == MismatchData)
        reason = CloseReason::Mismatch;
    else if (data == NoHelloData)
        reason = CloseReason::NoHello;
    else if (data == Goodbye)
        reason = CloseReason::PeerLeft;
    else if (state_ == State::Connecting)
        reason = CloseReason::ConnectFailed;
    if (!hosting_ && state_ != State::Ready)
        Note(std::string("Online: the handshake ended: ") + ReasonText(reason));
    state_ = State::Closed;
    reason_ = reason;
    events.push_back({Event::Kind::Closed, {}, reason});
}

// The caller gets its Closed event right away, while the state stays Closing until the disconnect
// completes in OnDisconnect, which then adds no second event.
void TNetSession::RefuseMismatch(std::vector<Event>& events)
{
    // The goodbye still goes out; its acknowledgement ends the session.
    enet_peer_disconnect(peer_, MismatchData);
    enet_host_flush(host_);
    state_ = State::Closing;
    reason_ = CloseReason::Mismatch;
    events.push_back({Event::Kind::Closed, {}, CloseReason::Mismatch});
}

// True means the message was handed to SendRaw, not that it arrived.
bool TNetSession::Send(const NetProtocol::Message& message)
{
    if (state_ != State::Ready || !peer_)
        return false;
    SendRaw(peer_, message);
    // Send is given no time, so the last Service call's stands in; the keep-alive check measures
    // from it.
    lastSentMs_ = lastServiceMs_;
    return true;
}

void TNetSession::SendRaw(ENetPeer* peer, const NetProtocol::Message& message)
{
    const std::vector<uint8_t> bytes = NetProtocol::Encode(message);
    const NetProtocol::Channel channel = NetProtocol::ChannelOf(message);
    const enet_uint32 flags = channel == NetProtocol::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet)
        return;
    // ENet owns the packet once it is accepted; on failure it is still ours to destroy. The flush
    // sends it now instead of at the next Service.
    if (enet_peer_send(peer, channel, packet) != 0)
        enet_packet_destroy(packet);
    else
        enet_host_flush(host_);
}

// A goodbye is worth waiting for only when the connection is up. In the other states Abort ends
// things on the spot; no event is appended either way.
void TNetSession::Close()
{
    if (state_ == State::Closing || state_ == State::Closed)
        return;
    if (peer_ && (state_ == State::Handshake || state_ == State::Ready)) {
        enet_peer_disconnect_later(peer_, Goodbye);
        enet_host_flush(host_);
        state_ = State::Closing;
        reason_ = CloseReason::Local;
        return;
    }
    Abort();
    reason_ = CloseReason::Local;
}

// Leaves the socket open until the destructor and appends no event. An Idle session stays Idle;
// any other ends Closed, with its reason untouched.
void TNetSession::Abort()
{
    lookup_.reset();
    if (peer_) {
        enet_peer_disconnect_now(peer_, Goodbye);
        peer_ = nullptr;
    }
    for (const Candidate& c : candidates_)
        enet_peer_disconnect_now(c.peer, Goodbye);
    candidates_.clear();
    halfOpen_.clear();
    if (host_)
        enet_host_flush(host_);
    if (state_ != State::Idle)
        state_ = State::Closed;
}

// Asks the socket itself, so a port chosen by the system shows up too. A joiner's socket has none
// before its first datagram goes out.
uint16_t TNetSession::LocalPort() const
{
    ENetAddress address{};
    if (!host_ || enet_socket_get_address(host_->socket, &address) != 0)
        return 0;
    return address.port;
}

// ENet's smoothed estimate in milliseconds; before the first measurement it is ENet's starting
// value, not a real round trip.
uint32_t TNetSession::RoundTripMs() const { return peer_ ? peer_->roundTripTime : 0; }

const char* TNetSession::ReasonText(CloseReason reason)
{
    switch (reason) {
    case CloseReason::None: return "none";
    case CloseReason::Local: return "closed";
    case CloseReason::Lost: return "connection lost";
    case CloseReason::PeerLeft: return "opponent left";
    case CloseReason::Busy: return "host busy";
    case CloseReason::Mismatch: return "version mismatch";
    case CloseReason::ConnectFailed: return "no answer";
    case CloseReason::NoSocket: return "port in use";
    case CloseReason::NotLocal: return "not this computer's address";
    case CloseReason::BadAddress: return "unknown address";
    case CloseReason::NoHello: return "the host heard no hello in time";
    }
    return "?";
}
