#include "Session.h"

#include <enet/enet.h>

#include <cstdlib>
#include <map>

namespace {

// What a disconnect carries, so the other side can tell the player why.
enum DisconnectData : enet_uint32 { Silence = 0, Goodbye = 1, BusyData = 2, MismatchData = 3 };

constexpr enet_uint32 SilenceLimitMs = 5000;
// A message is a few hundred bytes; nothing bigger is ever put together.
constexpr size_t MaxPacketBytes = 4096;
constexpr size_t MaxWaitingBytes = 64 * 1024;
constexpr int MaxEventsPerService = 256;
// Tags a peer that was turned away, so its last packets are not mistaken for the opponent's.
int refusedTag;
// The session of each ENet host, for the intercept callback (ENet's host has no user pointer).
std::map<ENetHost*, TNetSession*> sessionOf;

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

} // namespace

TNetSession::TNetSession(NetProtocol::Hello identity) : identity_(std::move(identity)) {}

TNetSession::~TNetSession()
{
    Abort();
    if (host_) {
        sessionOf.erase(host_);
        enet_host_destroy(host_);
    }
}

int TNetSession::Intercept(ENetHost* host, ENetEvent*)
{
    if (!MeetProtocol::IsMeetDatagram(host->receivedData, host->receivedDataLength))
        return 0;
    const auto it = sessionOf.find(host);
    if (it == sessionOf.end() || it->second->meetEvents_ == nullptr)
        return 1;
    TNetSession& session = *it->second;
    std::optional<MeetProtocol::Message> message = MeetProtocol::Decode(host->receivedData, host->receivedDataLength);
    if (!message || session.meetEvents_->size() >= MaxEventsPerService) {
        ++session.counters_.malformed;
        return 1;
    }
    Event event;
    event.kind = Event::Kind::Meet;
    event.meet = std::move(*message);
    event.from = {ENET_NET_TO_HOST_32(host->receivedAddress.host), host->receivedAddress.port};
    session.meetEvents_->push_back(std::move(event));
    return 1;
}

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
    if (peer_)
        enet_peer_reset(peer_);
    ENetAddress address{};
    address.host = ENET_HOST_TO_NET_32(where.Address);
    address.port = where.Port;
    peer_ = enet_host_connect(host_, &address, NetProtocol::ChannelCount, NetProtocol::ProtocolNumber);
    if (!peer_) {
        state_ = State::Closed;
        reason_ = CloseReason::NoSocket;
        return false;
    }
    enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, SilenceLimitMs, SilenceLimitMs);
    return true;
}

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

bool TNetSession::CreateHost(const std::string& bindAddress, uint16_t port, size_t peers)
{
    if (!StartEnet()) {
        state_ = State::Closed;
        reason_ = CloseReason::NoSocket;
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
        state_ = State::Closed;
        reason_ = CloseReason::BadAddress;
        return false;
    }
    host_ = enet_host_create(hosting_ ? &address : nullptr, peers, NetProtocol::ChannelCount, 0, 0);
    if (!host_) {
        state_ = State::Closed;
        reason_ = CloseReason::NoSocket;
        return false;
    }
    // Without these a peer could make ENet gather 32 MB per packet.
    host_->maximumPacketSize = MaxPacketBytes;
    host_->maximumWaitingData = MaxWaitingBytes;
    host_->intercept = &TNetSession::Intercept;
    sessionOf[host_] = this;
    return true;
}

bool TNetSession::Host(const std::string& bindAddress, uint16_t port)
{
    if (state_ != State::Idle)
        return false;
    hosting_ = true;
    // One peer for the opponent and one to turn a second computer away politely.
    if (!CreateHost(bindAddress, port, 2))
        return false;
    state_ = State::Listening;
    return true;
}

bool TNetSession::Join(const std::string& hostName, uint16_t port)
{
    if (state_ != State::Idle)
        return false;
    hosting_ = false;
    if (!host_ && !CreateHost("", 0, 1))
        return false;
    ENetAddress address{};
    address.port = port;
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        state_ = State::Closed;
        reason_ = CloseReason::BadAddress;
        return false;
    }
    peer_ = enet_host_connect(host_, &address, NetProtocol::ChannelCount, NetProtocol::ProtocolNumber);
    if (!peer_) {
        state_ = State::Closed;
        reason_ = CloseReason::NoSocket;
        return false;
    }
    enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, SilenceLimitMs, SilenceLimitMs);
    state_ = State::Connecting;
    return true;
}

void TNetSession::Service(std::vector<Event>& events)
{
    if (!host_)
        return;
    meetEvents_ = &events;
    ENetEvent event;
    for (int n = 0; n < MaxEventsPerService && host_ && enet_host_service(host_, &event, 0) > 0; ++n) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength, events);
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
}

void TNetSession::OnConnect(ENetPeer* peer)
{
    if (hosting_ && (peer_ != nullptr || state_ != State::Listening)) {
        // One opponent per match.
        peer->data = &refusedTag;
        enet_peer_disconnect(peer, BusyData);
        ++counters_.refused;
        return;
    }
    if (!hosting_ && peer != peer_)
        return;
    peer_ = peer;
    enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, SilenceLimitMs, SilenceLimitMs);
    state_ = State::Handshake;
    SendRaw(identity_);
}

void TNetSession::OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, std::vector<Event>& events)
{
    if (peer != peer_ || peer_ == nullptr) {
        ++counters_.ignored;
        return;
    }
    if (state_ != State::Handshake && state_ != State::Ready)
        return;
    std::optional<NetProtocol::Message> message = NetProtocol::Decode(data, size, channel);
    if (!message) {
        ++counters_.malformed;
        // Before the hello anything unreadable means the other program does not speak ours.
        if (state_ == State::Handshake) {
            RefuseMismatch(events);
        }
        return;
    }
    if (const auto* hello = std::get_if<NetProtocol::Hello>(&*message)) {
        if (state_ == State::Handshake)
            CheckHello(*hello, events);
        else
            ++counters_.malformed;
        return;
    }
    if (state_ == State::Handshake) {
        // The hello always comes first on its channel; whatever else does is not our program.
        ++counters_.malformed;
        RefuseMismatch(events);
        return;
    }
    events.push_back({Event::Kind::Message, std::move(*message), CloseReason::None, {}, {}});
}

void TNetSession::CheckHello(const NetProtocol::Hello& hello, std::vector<Event>& events)
{
    if (hello.Protocol != identity_.Protocol || hello.Version != identity_.Version) {
        RefuseMismatch(events);
        return;
    }
    state_ = State::Ready;
    events.push_back({Event::Kind::Ready, {}, CloseReason::None, {}, {}});
}

void TNetSession::OnDisconnect(ENetPeer* peer, uint32_t data, std::vector<Event>& events)
{
    if (peer != peer_ || peer_ == nullptr)
        return;
    peer_ = nullptr;
    // This side asked for the end and has reported it already.
    if (state_ == State::Closing) {
        state_ = State::Closed;
        return;
    }
    CloseReason reason = CloseReason::Lost;
    if (data == BusyData)
        reason = CloseReason::Busy;
    else if (data == MismatchData)
        reason = CloseReason::Mismatch;
    else if (data == Goodbye)
        reason = CloseReason::PeerLeft;
    else if (state_ == State::Connecting)
        reason = CloseReason::ConnectFailed;
    state_ = State::Closed;
    reason_ = reason;
    events.push_back({Event::Kind::Closed, {}, reason, {}, {}});
}

void TNetSession::RefuseMismatch(std::vector<Event>& events)
{
    // The goodbye still goes out; its acknowledgement ends the session.
    enet_peer_disconnect(peer_, MismatchData);
    enet_host_flush(host_);
    state_ = State::Closing;
    reason_ = CloseReason::Mismatch;
    events.push_back({Event::Kind::Closed, {}, CloseReason::Mismatch, {}, {}});
}

bool TNetSession::Send(const NetProtocol::Message& message)
{
    if (state_ != State::Ready || !peer_)
        return false;
    SendRaw(message);
    return true;
}

void TNetSession::SendRaw(const NetProtocol::Message& message)
{
    const std::vector<uint8_t> bytes = NetProtocol::Encode(message);
    const NetProtocol::Channel channel = NetProtocol::ChannelOf(message);
    const enet_uint32 flags = channel == NetProtocol::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet)
        return;
    if (enet_peer_send(peer_, channel, packet) != 0)
        enet_packet_destroy(packet);
    else
        enet_host_flush(host_);
}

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

void TNetSession::Abort()
{
    if (peer_) {
        enet_peer_disconnect_now(peer_, Goodbye);
        peer_ = nullptr;
    }
    if (host_)
        enet_host_flush(host_);
    if (state_ != State::Idle)
        state_ = State::Closed;
}

void TNetSession::DropSilentPeer()
{
    if (!hosting_ || state_ != State::Handshake || !peer_)
        return;
    enet_peer_reset(peer_);
    peer_ = nullptr;
    state_ = State::Listening;
}

uint16_t TNetSession::LocalPort() const
{
    ENetAddress address{};
    if (!host_ || enet_socket_get_address(host_->socket, &address) != 0)
        return 0;
    return address.port;
}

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
    case CloseReason::BadAddress: return "unknown address";
    }
    return "?";
}
