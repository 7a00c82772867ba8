// The online match against a scripted opponent on the loopback interface:
// a raw ENet peer of the test's own that says and sends exactly what each
// case wants, well-formed or not. The match's clock is the test's, so
// silence is tested without waiting for it.
#include "GameFixture.h"
#include "OnlineMatch.h"
#include "VirtualKeys.h"
#include "opponent/Opponents.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace NetProtocol;
using Bytes = std::vector<uint8_t>;
using SteadyClock = std::chrono::steady_clock;

// The other computer, driven by the test.
class FakeOpponent {
public:
    // Room for one peer and no bandwidth limit. Without an address the ENet host can connect out
    // but takes no connections; Listen replaces it when the opponent has to host.
    FakeOpponent() { host_ = enet_host_create(nullptr, 1, ChannelCount, 0, 0); }
    // The peer lives inside the host's memory, so it is reset first. A reset tells the other side
    // nothing; a case that wants a proper goodbye calls Leave.
    ~FakeOpponent()
    {
        if (peer_)
            enet_peer_reset(peer_);
        if (host_)
            enet_host_destroy(host_);
    }

    // This just starts the connection. It is made once Service has exchanged the packets, and
    // connected turns true then.
    void Connect(uint16_t port)
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, ChannelCount, 0);
    }

    // Listens for a match that joins.
    uint16_t Listen()
    {
        // Has to come before any Connect, since destroying the host also destroys its peers and
        // peer_ is not cleared here.
        enet_host_destroy(host_);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host_ = enet_host_create(&address, 1, ChannelCount, 0, 0);
        // Port 0 let the system choose, so the real port has to be read back from the socket
        // before a match can be told to join it.
        enet_socket_get_address(host_->socket, &address);
        return address.port;
    }

    // Sends a connection request and never takes the answer: the connection stays half-open.
    void Knock(uint16_t port)
    {
        Connect(port);
        // A flush sends what is queued without receiving, so the host's answer stays unread and
        // the handshake cannot finish.
        enet_host_flush(host_);
    }

    void Leave()
    {
        // The flush below puts the request on the wire now instead of at the next Service. The
        // value 1 travels along as the disconnect data.
        enet_peer_disconnect(peer_, 1);
        enet_host_flush(host_);
    }

    // Sent as reliable whichever channel is named, so a test's packet arrives, and arrives in
    // order within its channel. The bytes and channel go out unchecked, which lets a case send
    // what Send would not. Once queued, the packet belongs to ENet.
    void SendBytes(const Bytes& bytes, uint8_t channel)
    {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, channel, packet);
        enet_host_flush(host_);
    }
    void Send(const Message& m) { SendBytes(Encode(m), ChannelOf(m)); }

    // With a timeout of 0 this handles what has already come in and returns, so it has to be
    // called again and again for a conversation to move on.
    void Service()
    {
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                // Needed when listening, where ENet picks the peer; after Connect it is the peer
                // already held.
                peer_ = event.peer;
                connected = true;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Whatever does not decode is left out of received, so the counts cover
                // well-formed messages. The packet is destroyed either way, because its receiver
                // owns it.
                if (auto m = Decode(event.packet->data, event.packet->dataLength, event.channelID))
                    received.push_back(*m);
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                disconnectData = event.data;
                // The connection is over and its peer slot may be used again, so the pointer is
                // dropped; nothing can be sent after this without a new connection.
                peer_ = nullptr;
            }
        }
    }

    template <typename T>
    int Count() const
    {
        int n = 0;
        for (const Message& m : received)
            n += std::holds_alternative<T>(m) ? 1 : 0;
        return n;
    }
    // The newest message of the type, or null. It points into received, which may move when a
    // later Service adds to it, so it has to be read before pumping again.
    template <typename T>
    const T* Last() const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (const T* m = std::get_if<T>(&*it))
                return m;
        return nullptr;
    }

    std::vector<Message> received;
    bool connected = false;
    bool disconnected = false;
    uint32_t disconnectData = 0;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

class OnlineMatchTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        match = std::make_unique<TOnlineMatch>(*game);
        game->FOnline = match.get();
        // The menu is open with choices that can be recognized later: difficulty 2 and level 4
        // come back in the setup sent to the opponent, and level 4 as a starting score of 40000.
        Menu->FVisible = true;
        Menu->FDifficulty = 2;
        Menu->FStartLevel = 4;
    }

    void TearDown() override
    {
        // The goodbye is answered here rather than waited out.
        match->Leave();
        const auto limit = SteadyClock::now() + std::chrono::milliseconds(500);
        // The match's clock stands still here, so the half second is measured on the real one.
        // Both ends have to be served for the goodbye to be acknowledged.
        while (match->GetPhase() != TOnlineMatch::Phase::Idle && SteadyClock::now() < limit) {
            match->Poll(now);
            other.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        match.reset();
        GameFixture::TearDown();
    }

    // Polls both sides until the condition holds; false after two seconds.
    bool PumpUntil(const std::function<bool()>& done, FakeOpponent& other)
    {
        // The two seconds are real time while now does not move, so pumping cannot set off one of
        // the match's own time limits. Just the opponent passed in is served; a test with a
        // further one serves it inside its condition.
        const auto limit = SteadyClock::now() + std::chrono::seconds(2);
        while (SteadyClock::now() < limit) {
            match->Poll(now);
            other.Service();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Lets everything in flight arrive.
    void Settle(FakeOpponent& other)
    {
        // About 30 ms of real time, with the match's clock unchanged. It is used where a test has
        // to show that something does not happen, for which there is no condition to wait on.
        for (int i = 0; i < 30; ++i) {
            match->Poll(now);
            other.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The match hosts, the opponent joins and says hello.
    void Greet(FakeOpponent& other, const Hello& hello = TOnlineMatch::DefaultIdentity())
    {
        // Port 0 leaves the choice to the system, so tests do not compete for a fixed port;
        // LocalPort then tells the opponent where to connect.
        Menu->StartOnlineHost("127.0.0.1", 0);
        other.Connect(match->LocalPort());
        ASSERT_TRUE(PumpUntil([&] { return other.connected; }, other));
        other.Send(hello);
    }

    // ... is told the host's choice and starts: the match runs on both sides.
    void StartHostedMatch(FakeOpponent& other)
    {
        Greet(other);
        ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 1; }, other));
        other.Send(StartSeen{});
        // A failed ASSERT leaves just the helper it stands in and not the test, which is why tests
        // check the phase again after calling this.
        ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    }

    // One frame is 16 ms of the match's clock: first the network is polled, then the game rules
    // run, so a frame already works with what has arrived. Sixty frames make 960 ms.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 16;
            match->Poll(now);
            game->RunTwoPlayerFrameRules(1.6f);
        }
    }

    FakeOpponent other;
    std::unique_ptr<TOnlineMatch> match;
    // The match's clock in milliseconds. It moves when a test adds to it and at no other time.
    int64_t now = 1000;
};

TEST_F(OnlineMatchTest, AnOpponentThatSaysHelloGetsTheHostsChoiceAndTheMatchStarts)
{
    Opponents::Seat(*game, 1, Strength::Hard, 1); // left from a match against the computer
    Greet(other);
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 1; }, other));
    // Gives the host time to start too early, if it were going to, before the phase is checked.
    Settle(other);
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Waiting) << "the host waits for the joining side's start";
    EXPECT_TRUE(Menu->FVisible);
    other.Send(StartSeen{});
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    EXPECT_EQ(other.Count<Hello>(), 1);
    EXPECT_EQ(other.Count<Name>(), 1);
    const NetProtocol::Setup* setup = other.Last<NetProtocol::Setup>();
    EXPECT_EQ(setup->Difficulty, 2);
    EXPECT_EQ(setup->StartLevel, 4);
    EXPECT_EQ(setup->Scenario, "a.ini");
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
    EXPECT_EQ(game->FOutbox, match.get());
    EXPECT_TRUE(TwoPlayer);
    EXPECT_FALSE(Menu->FVisible);
    EXPECT_EQ(game->FScore[0], 40000);
    EXPECT_EQ(Row(0, 8), "KKKKKK"); // hard: the black rows
    EXPECT_EQ(Opponents::At(1), nullptr) << "the opponent's side is played over there";
    EXPECT_FALSE(game->FComputerPlays[1]);
    // Snapshots follow, twenty a second.
    now += 1000;
    Frames(1);
    ASSERT_TRUE(PumpUntil([&] { return other.Count<Snapshot>() >= 2; }, other));
}

struct HelloCase {
    const char* name;
    Hello hello;
};

class Mismatch : public OnlineMatchTest, public testing::WithParamInterface<HelloCase> {};

TEST_P(Mismatch, IsTurnedAwayWithTheReasonWhileTheHostWaitsOn)
{
    Greet(other, GetParam().hello);
    ASSERT_TRUE(PumpUntil([&] { return other.disconnected; }, other));
    // The reason comes as ENet's disconnect data: 3 here for another version, while the tests
    // below expect 2 from a busy host and 4 after a hello that did not come in time.
    EXPECT_EQ(other.disconnectData, 3u) << "the opponent is told why";
    ASSERT_NE(other.Last<Hello>(), nullptr) << "and which version the host runs";
    EXPECT_EQ(other.Last<Hello>()->Version, TOnlineMatch::DefaultIdentity().Version);
    EXPECT_EQ(other.Count<NetProtocol::Setup>(), 0);
    EXPECT_EQ(match->Refused(), 1u);
    // A stranger's word cannot end the wait.
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Waiting);
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    EXPECT_EQ(game->FOutbox, nullptr);
}

// The first case changes the version text alone and the second the protocol number alone, so each
// check is seen to work by itself. The cast is needed because adding 1 gives an int, which braces
// do not narrow silently.
INSTANTIATE_TEST_SUITE_P(Hellos, Mismatch,
    testing::Values(HelloCase{"OtherVersion", {ProtocolNumber, "0.9"}},
        HelloCase{"OtherProtocol", {static_cast<uint16_t>(ProtocolNumber + 1), TOnlineMatch::DefaultIdentity().Version}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatchTest, AJoiningMatchRefusesAHostOfAnotherVersion)
{
    // The roles are swapped here: the match joins and the scripted peer hosts, so this peer is the
    // one to pump.
    FakeOpponent host;
    const uint16_t port = host.Listen();
    Menu->StartOnlineJoin("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(PumpUntil([&] { return host.connected; }, host));
    host.Send(Hello{ProtocolNumber, "2.0"});
    // The joining side gives up on a mismatch and says so, whereas a host turns the caller away
    // and keeps waiting.
    ASSERT_TRUE(PumpUntil([&] { return Menu->FScreen == NoticePage; }, host));
    EXPECT_EQ(Menu->FNotice, OnlineNotice::VersionMismatch);
}

TEST_F(OnlineMatchTest, ASecondComputerIsTurnedAwayWhileTheMatchRuns)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    FakeOpponent second;
    second.Connect(match->LocalPort());
    // The pump serves the opponent already playing, so the second one is served inside the
    // condition.
    ASSERT_TRUE(PumpUntil([&] { second.Service(); return second.disconnected; }, other));
    EXPECT_EQ(second.disconnectData, 2u) << "told the host is busy";
    EXPECT_EQ(match->Refused(), 1u);
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
    EXPECT_EQ(game->FOutbox, match.get());
}

// Packets a hostile or broken opponent might send once the match runs.
TEST_F(OnlineMatchTest, AComputerThatNeverSaysHelloLosesItsSeat)
{
    Menu->StartOnlineHost("127.0.0.1", 0);
    FakeOpponent quiet;
    quiet.Connect(match->LocalPort());
    ASSERT_TRUE(PumpUntil([&] { quiet.Service(); return quiet.connected; }, other));
    Settle(quiet); // the host takes the connection a moment after the other end
    // Stops 100 ms short of the limit; the 200 ms added further down go 100 ms past it. Settling
    // in between would bring out a drop that came too early.
    now += TNetSession::HandshakeLimitMs - 100;
    Settle(quiet);
    EXPECT_EQ(match->Refused(), 0u) << "not yet";
    now += 200;
    ASSERT_TRUE(PumpUntil([&] { return quiet.disconnected; }, quiet));
    EXPECT_EQ(quiet.disconnectData, 4u) << "told it said no hello in time";
    EXPECT_EQ(match->Refused(), 1u) << "counted as dropped";
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Waiting);
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    // The seat is free again for the real opponent.
    other.Connect(match->LocalPort());
    ASSERT_TRUE(PumpUntil([&] { return other.connected; }, other));
    other.Send(TOnlineMatch::DefaultIdentity());
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 1; }, other));
}

// What strangers do to a waiting host before the real opponent comes; none
// of it may keep the real opponent out.
enum class Stranger { HalfOpen, FloodOfHalfOpen, ConnectThenLeave, GarbageThenSilence, AnotherVersion, HalfOpenTimedOut };

struct LockoutCase {
    const char* name;
    Stranger stranger;
    int refused; // computers the host turned away or dropped before the real one came; -1: some
};

class Lockout : public OnlineMatchTest, public testing::WithParamInterface<LockoutCase> {};

TEST_P(Lockout, TheHostStillTakesARealJoin)
{
    const LockoutCase& c = GetParam();
    Menu->StartOnlineHost("127.0.0.1", 0);
    const uint16_t port = match->LocalPort();
    std::vector<std::unique_ptr<FakeOpponent>> strangers;
    // Returns a plain pointer to the newest stranger. The objects are held through unique_ptr, so
    // such a pointer stays good while the vector grows, and they live until the test ends.
    const auto stranger = [&] { return strangers.emplace_back(std::make_unique<FakeOpponent>()).get(); };
    switch (c.stranger) {
    // Both cases begin alike, with two unfinished connections; they part later, when one of them
    // has its clock moved past the handshake limit.
    case Stranger::HalfOpen:
    case Stranger::HalfOpenTimedOut:
        for (int i = 0; i < 2; ++i)
            stranger()->Knock(port);
        break;
    case Stranger::FloodOfHalfOpen:
        // More than the host has room for at once.
        for (int i = 0; i < 40; ++i)
            stranger()->Knock(port);
        break;
    case Stranger::ConnectThenLeave: {
        FakeOpponent* s = stranger();
        s->Connect(port);
        ASSERT_TRUE(PumpUntil([&] { return s->connected; }, *s));
        // The host may notice the connection a moment after the stranger does, so both settle
        // before the stranger leaves again.
        Settle(*s);
        s->Leave();
        Settle(*s);
        break;
    }
    case Stranger::GarbageThenSilence: {
        FakeOpponent* s = stranger();
        s->Connect(port);
        ASSERT_TRUE(PumpUntil([&] { return s->connected; }, *s));
        s->SendBytes({0xFF, 0x00, 0x13, 0x37}, Reliable);
        s->Send(Snapshot{});
        // Two packets count: the four bytes that decode to nothing, and a valid snapshot that
        // comes before any hello. The stranger then stays connected and silent while the real
        // opponent joins.
        ASSERT_TRUE(PumpUntil([&] { return match->Malformed() == 2; }, *s));
        break;
    }
    case Stranger::AnotherVersion: {
        FakeOpponent* s = stranger();
        s->Connect(port);
        ASSERT_TRUE(PumpUntil([&] { return s->connected; }, *s));
        s->Send(Hello{ProtocolNumber, "0.1"});
        ASSERT_TRUE(PumpUntil([&] { return s->disconnected; }, *s));
        break;
    }
    }
    // Polls the match alone. The strangers are not served, so half-open connections stay half-open
    // while the host deals with them.
    for (int i = 0; i < 30; ++i) {
        match->Poll(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (c.stranger == Stranger::HalfOpenTimedOut) {
        // 100 ms past the handshake limit, so one poll has to drop both unfinished connections,
        // which makes the 2 in the table.
        now += TNetSession::HandshakeLimitMs + 100;
        match->Poll(now);
    }
    // The flood has no exact number in the table, so -1 asks for at least two dropped; the other
    // cases must match to the unit.
    if (c.refused >= 0)
        EXPECT_EQ(match->Refused(), static_cast<uint32_t>(c.refused));
    else
        EXPECT_GE(match->Refused(), 2u) << "the oldest give way";
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Waiting);
    EXPECT_EQ(Menu->FScreen, WaitingPage);

    other.Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return other.connected; }, other)) << "no room for the real opponent";
    other.Send(TOnlineMatch::DefaultIdentity());
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 1; }, other));
    other.Send(StartSeen{});
    // Being let in is not enough: the opponent has to get through hello, setup and start, which
    // shows that the strangers left nothing behind that blocks a later step.
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
}

INSTANTIATE_TEST_SUITE_P(Strangers, Lockout,
    testing::Values(LockoutCase{"TwoHalfOpenConnects", Stranger::HalfOpen, 0},
        LockoutCase{"HalfOpenConnectsDroppedInTime", Stranger::HalfOpenTimedOut, 2},
        LockoutCase{"AFloodOfHalfOpenConnects", Stranger::FloodOfHalfOpen, -1},
        LockoutCase{"ConnectThenLeave", Stranger::ConnectThenLeave, 0},
        LockoutCase{"GarbageBeforeTheHello", Stranger::GarbageThenSilence, 0},
        LockoutCase{"AnotherVersion", Stranger::AnotherVersion, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatchTest, WhatComesBeforeTheHelloIsDroppedUnjudged)
{
    Menu->StartOnlineHost("127.0.0.1", 0);
    other.Connect(match->LocalPort());
    ASSERT_TRUE(PumpUntil([&] { return other.connected; }, other));
    other.SendBytes({0xFF, 0x00, 0x13, 0x37}, Reliable);
    other.Send(TOnlineMatch::DefaultIdentity());
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 1; }, other));
    // The garbage is counted but costs the sender nothing: the hello that follows on the same
    // connection is still taken, and nobody is refused.
    EXPECT_EQ(match->Malformed(), 1u);
    EXPECT_EQ(match->Refused(), 0u);
}

TEST_F(OnlineMatchTest, AJoinerTakesASnapshotOverTakingTheHostsHelloForNothing)
{
    FakeOpponent host;
    const uint16_t port = host.Listen();
    Menu->StartOnlineJoin("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(PumpUntil([&] { return host.connected; }, host));
    // The joining side says hello as soon as it is connected, without waiting for the host's.
    ASSERT_TRUE(PumpUntil([&] { return host.Count<Hello>() == 1; }, host));
    host.Send(Snapshot{});
    // The early snapshot is counted as malformed and dropped. Taking it for a failed hello would
    // end the join with a version notice, though the host's real hello is still to come.
    ASSERT_TRUE(PumpUntil([&] { return match->Malformed() == 1; }, host));
    EXPECT_EQ(Menu->FScreen, WaitingPage) << "no version mismatch";
    host.Send(TOnlineMatch::DefaultIdentity());
    host.Send(NetProtocol::Setup{1, 3, "a.ini"});
    // StartSeen is the joining side's answer to the setup: it starts at once and reports it, and
    // that report is what a host waits for.
    ASSERT_TRUE(PumpUntil([&] { return host.Count<StartSeen>() == 1; }, host));
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
    EXPECT_FALSE(Menu->FVisible);
}

struct NoticeCase {
    const char* name;
    const char* bindAddress;
    bool portTaken;
    OnlineNotice notice;
};

class HostingFails : public OnlineMatchTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(HostingFails, SaysWhy)
{
    // A port held by a socket of the test's own.
    FakeOpponent holder;
    // The holder lives to the end of the test, so the port stays taken while the match tries to
    // bind it. The other case passes 0 and fails on the address instead.
    const uint16_t taken = holder.Listen();
    Menu->StartOnlineHost(GetParam().bindAddress, GetParam().portTaken ? taken : 0);
    // No pumping is needed, because a failed bind is reported before StartOnlineHost returns.
    EXPECT_EQ(Menu->FScreen, NoticePage);
    EXPECT_EQ(Menu->FNotice, GetParam().notice);
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Idle);
}

INSTANTIATE_TEST_SUITE_P(Binds, HostingFails,
    testing::Values(NoticeCase{"PortInUse", "127.0.0.1", true, OnlineNotice::PortInUse},
        // A documentation address: never any computer's own; nothing is sent.
        NoticeCase{"NotThisComputersAddress", "192.0.2.1", false, OnlineNotice::NotLocalAddress}),
    [](const auto& info) { return std::string(info.param.name); });

// A name server that answers only when the test says.
class SlowNameServer {
public:
    // The returned function keeps its own share of the state, so a lookup still waiting when this
    // object goes away has a valid mutex and condition to wait on.
    TNameLookup::Resolver Resolver()
    {
        return [state = state_](const std::string& name) -> std::optional<uint32_t> {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->asked.push_back(name);
            // Blocks the calling thread until Answer is called. The wait gives up the mutex
            // meanwhile, so Asked and Answer can get in while a lookup hangs.
            state->changed.wait(lock, [&] { return state->answered; });
            return state->address;
        };
    }
    void Answer(std::optional<uint32_t> address)
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->address = address;
        // Stays true from here on, so a lookup that begins after the answer returns at once; a
        // test may answer before or after the question arrives. An empty address stands for a name
        // that was not found.
        state_->answered = true;
        state_->changed.notify_all();
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        // Returns a copy made under the lock, since a lookup on another thread may be adding a
        // name.
        return state_->asked;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        std::optional<uint32_t> address;
        std::vector<std::string> asked;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// In network byte order, the form in which the resolver's addresses are handed to the match.
uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

class NameLookup : public OnlineMatchTest {
protected:
    SlowNameServer names;
};

TEST_F(NameLookup, AHangingLookupLeavesTheGameRunningAndEscapeStopsItAtOnce)
{
    match->SetResolver(names.Resolver());
    Menu->StartOnlineJoin("far-away.example:7117");
    EXPECT_EQ(Menu->FScreen, AddressPage) << "the address page says it looks the name up";
    EXPECT_TRUE(Menu->LookingUp());
    // Polls return while the name server says nothing.
    ASSERT_TRUE(PumpUntil([&] { return !names.Asked().empty(); }, other));
    // Twenty polls cover two seconds of the match's clock. The single entry checked below shows
    // that the name is asked for once and not again at each poll.
    for (int i = 0; i < 20; ++i)
        match->Poll(now += 100);
    EXPECT_EQ(names.Asked(), std::vector<std::string>{"far-away.example"});
    // Typing is tried both as a key and as a character, and neither may change the text while the
    // lookup runs; otherwise the page could show another address than the one being looked up.
    Menu->HandleKey(VirtualKeys::Char('X'));
    game->KeyPress('x');
    EXPECT_EQ(Menu->FAddressText, "far-away.example:7117") << "the address stands while it is looked up";
    Menu->HandleKey(VirtualKeys::Escape);
    match->Poll(now);
    EXPECT_FALSE(Menu->LookingUp());
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Idle);
    EXPECT_EQ(Menu->FScreen, AddressPage) << "the address can be corrected";
    // The answer that comes after all changes nothing.
    names.Answer(Loopback());
    // Ten polls give the late answer a chance to be picked up, so a cancelled lookup that still
    // connected would show in the phase.
    for (int i = 0; i < 10; ++i)
        match->Poll(now += 10);
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Idle);
    EXPECT_EQ(Menu->FScreen, AddressPage);
    // Backspace works again after the cancel: the last 7 goes, and 7117 becomes 711.
    game->KeyPress('\b');
    EXPECT_EQ(Menu->FAddressText, "far-away.example:711");
}

TEST_F(NameLookup, ANameNotFoundSaysThereIsNoComputerThere)
{
    match->SetResolver(names.Resolver());
    Menu->StartOnlineJoin("nowhere.example");
    names.Answer(std::nullopt);
    ASSERT_TRUE(PumpUntil([&] { return Menu->FScreen == NoticePage; }, other));
    EXPECT_EQ(Menu->FNotice, OnlineNotice::BadAddress);
}

TEST_F(NameLookup, ANameFoundConnectsToTheHost)
{
    FakeOpponent host;
    const uint16_t port = host.Listen();
    match->SetResolver(names.Resolver());
    Menu->StartOnlineJoin("dworphost:" + std::to_string(port));
    EXPECT_EQ(Menu->FScreen, AddressPage);
    // The resolver supplies the address alone; the port is the one in the typed text. The page
    // changes from address to waiting once the answer is in and the connection is under way.
    names.Answer(Loopback());
    ASSERT_TRUE(PumpUntil([&] { return host.connected; }, host));
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    ASSERT_TRUE(PumpUntil([&] { return host.Count<Hello>() == 1; }, host));
}

TEST_F(NameLookup, ANumberNeedsNoNameServer)
{
    match->SetResolver(names.Resolver());
    Menu->StartOnlineJoin("127.0.0.1:7117");
    EXPECT_FALSE(Menu->LookingUp());
    // A numeric address goes straight to the waiting page, with no lookup in between, and the name
    // server's list stays empty.
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    EXPECT_TRUE(names.Asked().empty());
}

struct HostilePacket {
    const char* name;
    Bytes bytes;
    uint8_t channel;
};

// Encodes a valid message and overwrites one byte, so the packet is wrong in a single place. The
// checked access throws if the offset lies outside the message, rather than writing past its end.
Bytes With(const Message& m, size_t offset, uint8_t value)
{
    Bytes b = Encode(m);
    b.at(offset) = value;
    return b;
}

// Meant for sizes below the encoded one; a larger size would pad the message with zeros instead of
// cutting it.
Bytes Cut(const Message& m, size_t size)
{
    Bytes b = Encode(m);
    b.resize(size);
    return b;
}

Snapshot OfRound(uint8_t round)
{
    Snapshot s;
    s.Round = round;
    return s;
}

// Each row has to count as one malformed packet in a running first match. Some do not decode, some
// use the wrong channel, and some are valid but come at the wrong time: round 5 while round 0 is
// played, or black dworp 5 where number 1 is due.
const HostilePacket HostilePackets[] = {
    {"Garbage", {0xFF, 0x00, 0x13, 0x37}, Reliable},
    {"Empty", {}, Reliable},
    {"SnapshotOnTheReliableChannel", Encode(Snapshot{}), Reliable},
    {"TruncatedSnapshot", Cut(Snapshot{}, 100), Unreliable},
    {"SnapshotWithColour9", With(Snapshot{}, 23, 9), Unreliable},
    {"SnapshotOfALaterMatch", Encode(OfRound(5)), Unreliable},
    {"RematchDuringTheMatch", Encode(NetProtocol::Rematch{}), Reliable},
    {"BlackDworpInColumn9", With(BlackDworp{1, 0}, 5, 9), Reliable},
    {"BlackDworpOutOfTurn", Encode(BlackDworp{5, 1}), Reliable},
    {"NameOf200", With(Name{"abc"}, 1, 200), Reliable},
    {"SetupAgain", Encode(NetProtocol::Setup{0, 0, "a.ini"}), Reliable},
    {"HelloAgain", Encode(Hello{ProtocolNumber, "1.0"}), Reliable},
    {"TopOutSeenUnasked", Encode(TopOutSeen{}), Reliable},
    {"EventOnTheSnapshotChannel", Encode(Leave{}), Unreliable},
};

class Hostile : public OnlineMatchTest, public testing::WithParamInterface<HostilePacket> {};

TEST_P(Hostile, PacketIsDroppedAndCountedAndChangesNothing)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    Settle(other);
    // Two rows of each well serve as a sample, taken after settling so that earlier traffic cannot
    // change them later.
    const std::string left = Row(0, 0) + Row(0, 7), right = Row(1, 0) + Row(1, 7);
    const uint32_t before = match->Malformed();
    other.SendBytes(GetParam().bytes, GetParam().channel);
    // Waits for the count to rise at all; after settling it must be exactly one higher, which
    // would also catch a packet counted twice.
    ASSERT_TRUE(PumpUntil([&] { return match->Malformed() > before; }, other));
    Settle(other);
    EXPECT_EQ(match->Malformed(), before + 1);
    EXPECT_EQ(Row(0, 0) + Row(0, 7), left);
    EXPECT_EQ(Row(1, 0) + Row(1, 7), right);
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
    EXPECT_FALSE(GameOver);
    // The opponent sent no name, so the field must still be empty, above all after the packet that
    // claims a name of 200 characters.
    EXPECT_EQ(game->FOnlineView.Names[1], "");
}

INSTANTIATE_TEST_SUITE_P(Table, Hostile, testing::ValuesIn(HostilePackets),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatchTest, EachBlackDworpLandsOnceInTheTopRowOfItsColumn)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    game->FPlayground[0][2][0].Colour = 3; // a dworp there is replaced, as the rule says
    other.Send(BlackDworp{1, 2});
    other.Send(BlackDworp{2, 5});
    // The same sequence number a second time, as a repeated message would bring it. It is counted
    // as malformed and as rejected, and the two placed dworps stay two.
    other.Send(BlackDworp{2, 5});
    ASSERT_TRUE(PumpUntil([&] { return match->GetStats().blackPlaced == 2 && match->Malformed() == 1; }, other));
    EXPECT_EQ(Row(0, 0), "..K..K");
    EXPECT_EQ(match->GetStats().rejected, 1u);
}

TEST_F(OnlineMatchTest, TheOpponentsWellIsDrawnFromItsLatestSnapshot)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    Snapshot s;
    s.Sequence = 10;
    s.Score = 123400;
    s.PairX = 1;
    // The height travels in 256ths of a row: 3 * 256 + 128 = 896, which is read back as 3.5.
    s.PairY = 3 * 256 + 128;
    s.Orientation = 3;
    s.PairColours[0] = 2;
    s.PairColours[1] = 4;
    s.Appear = 100;
    s.Next[0] = 1;
    // Cells are stored column by column, at column * Rows + row. These two are in row 13 of
    // columns 0 and 5: colour 1 shows as R, colour 6 as K, and the second number is the vanishing
    // in percent, 50 giving 0.5.
    s.Cells[0 * Rows + 13] = {1, 0};
    s.Cells[5 * Rows + 13] = {6, 50};
    other.Send(s);
    Snapshot older = s;
    // One below the snapshot just sent, so it must be rejected; its score of 1 would show at once
    // if it were drawn. Both arrive in order, so one rejection means that the newer one has been
    // handled too.
    older.Sequence = 9;
    older.Score = 1;
    other.Send(older);
    ASSERT_TRUE(PumpUntil([&] { return match->GetStats().rejected == 1; }, other));
    EXPECT_EQ(Row(1, 13), "R....K");
    EXPECT_FLOAT_EQ(game->FPlayground[1][5][13].Vanish, 0.5f);
    EXPECT_EQ(game->FScore[1], 123400);
    EXPECT_FLOAT_EQ(game->FPair[1].Y, 3.5f);
    EXPECT_EQ(game->FPair[1].Orientation, 3);
    EXPECT_EQ(game->FNextColours[1][0], 1);
    // The better score sets the shared level.
    Frames(1);
    // 123400 / 10000 gives 12 whole levels, against 4 from this side's 40000.
    EXPECT_EQ(game->FLevel, 12);
}

// Who loses when the wells fill, as both sides must see it.
struct TopOutCase {
    const char* name;
    bool localFirst;       // this well fills, the opponent hears of it
    bool remoteTopOut;     // the opponent's top-out arrives
    uint32_t remoteTimeMs; // by the host's clock
    bool remoteSawOurs;    // the opponent answers ours
    const char* result;
};

// The well that filled first loses. Ours fills at about 2016 ms, so a remote time of 100 makes the
// opponent the loser and 999999 makes it us. When just one well has filled, its owner loses.
const TopOutCase TopOutCases[] = {
    {"OursFirstAndHeard", true, false, 0, true, "lose"},
    {"TheirsArrivesFirst", false, true, 500, false, "win"},
    {"BothFilledTheirsEarlier", true, true, 100, false, "win"},
    {"BothFilledOursEarlier", true, true, 999999, false, "lose"},
};

class TopOuts : public OnlineMatchTest, public testing::WithParamInterface<TopOutCase> {};

TEST_P(TopOuts, SettleTheLoser)
{
    const TopOutCase& c = GetParam();
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    if (c.localFirst) {
        // The match began with the clock at 1000, so these 2000 ms and the frame below put our
        // top-out at 2016 ms of match time.
        now += 2000;
        // Blocks column 2, where the pair is then placed at the top, so the next frame finds no
        // room for it and ends the game.
        Field(0, {"..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...",
                     "..K...", "..K..."});
        Pair(0, 2, 0, 0);
        Frames(1);
        ASSERT_TRUE(GameOver);
        ASSERT_TRUE(PumpUntil([&] { return other.Count<TopOut>() == 1; }, other));
        EXPECT_NEAR(other.Last<TopOut>()->HostTimeMs, 2016, 20);
        EXPECT_FALSE(game->FOnlineView.ResultKnown) << "no result before the other side answers";
    }
    if (c.remoteTopOut)
        other.Send(TopOut{c.remoteTimeMs});
    if (c.remoteSawOurs)
        other.Send(TopOutSeen{});
    ASSERT_TRUE(PumpUntil([&] { return game->FOnlineView.ResultKnown; }, other));
    EXPECT_TRUE(GameOver);
    // Index 0 is this side and 1 the opponent.
    EXPECT_EQ(std::string(Loser == 0 ? "lose" : "win"), c.result);
    if (c.remoteTopOut) {
        // The opponent's top-out is confirmed in its turn, once, so that the other side can settle
        // its result as well.
        EXPECT_TRUE(PumpUntil([&] { return other.Count<TopOutSeen>() == 1; }, other));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TopOuts, testing::ValuesIn(TopOutCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatchTest, OnTheSameMillisecondTheHostLoses)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    Field(0, {"..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...", "..K...",
                 "..K...", "..K..."});
    Pair(0, 2, 0, 0);
    Frames(1);
    ASSERT_TRUE(PumpUntil([&] { return other.Count<TopOut>() == 1; }, other));
    // Sends back the very time this side reported, which makes an exact tie. A fixed rule has to
    // break it, or the two computers could each name a different loser.
    other.Send(TopOut{other.Last<TopOut>()->HostTimeMs});
    ASSERT_TRUE(PumpUntil([&] { return game->FOnlineView.ResultKnown; }, other));
    EXPECT_EQ(Loser, 0) << "this side hosts";
}

TEST_F(OnlineMatchTest, TheLocalWellPlaysOnWhileNothingArrives)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    Pair(0, 2, 0, 0);
    Frames(60); // a second of frames, the opponent silent all along
    // The pair began at row 2 and has fallen, although the opponent sent no message; 960 ms of
    // silence do not hold up the local game.
    EXPECT_GT(game->FPair[0].Y, 2.0f);
    EXPECT_EQ(game->FOutbox, match.get());
}

TEST_F(OnlineMatchTest, FiveSilentSecondsEndTheMatchWithConnectionLost)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    // Takes in what is still on its way, so the last thing heard is stamped with the present clock
    // and the silence is counted from here.
    Settle(other);
    now += 4900;
    match->Poll(now);
    EXPECT_EQ(game->FOutbox, match.get()) << "not yet";
    // 5100 ms in all. The opponent is not served between these polls, so nothing new arrives to
    // break the silence.
    now += 200;
    match->Poll(now);
    EXPECT_EQ(game->FOutbox, nullptr);
    EXPECT_FALSE(GameInProgress);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, NoticePage);
    EXPECT_EQ(Menu->FNotice, OnlineNotice::ConnectionLost);
}

TEST_F(OnlineMatchTest, AnythingHeardCountsAgainstSilence)
{
    StartHostedMatch(other);
    // Five seconds of the match's clock with no message at all, but the
    // other side's ENet still answering: a slow link, not a lost one.
    for (int i = 0; i < 70; ++i) {
        // Seventy rounds make 7000 ms of the match's clock but just over one real second. ENet's
        // own pings come about every half second by default, some 33 rounds or 3300 ms here, which
        // stays under the five-second limit.
        now += 100;
        match->Poll(now);
        other.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
    EXPECT_EQ(game->FOutbox, match.get());
}

TEST_F(OnlineMatchTest, ASecondOfSilenceShowsTheLinkInTroubleUntilPacketsComeAgain)
{
    StartHostedMatch(other);
    Settle(other);
    // 900 ms of silence show nothing yet; the 200 added next make 1100 and cross the one-second
    // mark.
    now += 900;
    match->Poll(now);
    EXPECT_FALSE(game->FOnlineView.LinkTrouble);
    now += 200;
    match->Poll(now);
    EXPECT_TRUE(game->FOnlineView.LinkTrouble);
    Snapshot s;
    s.Sequence = 1;
    other.Send(s);
    // The clock does not move while pumping, so it is the snapshot's arrival that clears the
    // warning.
    ASSERT_TRUE(PumpUntil([&] { return !game->FOnlineView.LinkTrouble; }, other));
    EXPECT_EQ(match->GetPhase(), TOnlineMatch::Phase::Playing);
}

TEST_F(OnlineMatchTest, EscapeAsksThenEndsTheMatchForBoth)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    // The second argument tells a key that repeats while held from a fresh press. A return of true
    // means that the match has taken the key.
    EXPECT_TRUE(match->KeyDown(VirtualKeys::Escape, false));
    EXPECT_TRUE(game->FOnlineView.LeaveAsked);
    EXPECT_FALSE(Menu->FVisible) << "the match goes on under the question";
    EXPECT_TRUE(match->KeyDown(VirtualKeys::Escape, false));
    EXPECT_FALSE(game->FOnlineView.LeaveAsked) << "Escape again takes the question back";
    EXPECT_TRUE(match->KeyDown(VirtualKeys::Escape, false));
    EXPECT_TRUE(match->KeyDown(VirtualKeys::Return, true)) << "a held Enter answers nothing";
    EXPECT_TRUE(game->FOnlineView.LeaveAsked);
    EXPECT_TRUE(match->KeyDown(VirtualKeys::Return, false));
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_FALSE(GameInProgress);
    ASSERT_TRUE(PumpUntil([&] { return other.disconnected; }, other));
    // Leaving is said twice over, as a message and then as ENet's disconnect, and the message gets
    // through before the connection closes.
    EXPECT_EQ(other.Count<NetProtocol::Leave>(), 1);
}

TEST_F(OnlineMatchTest, TheOpponentLeavingEndsTheMatchWithANotice)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    // The opponent says goodbye but stays connected, so the message by itself has to end the
    // match.
    other.Send(NetProtocol::Leave{});
    ASSERT_TRUE(PumpUntil([&] { return Menu->FVisible; }, other));
    EXPECT_EQ(Menu->FNotice, OnlineNotice::OpponentLeft);
    EXPECT_FALSE(GameInProgress);
}

TEST_F(OnlineMatchTest, APauseOnEitherSidePausesBoth)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    game->KeyDown(VirtualKeys::Char('P'));
    ASSERT_TRUE(PumpUntil([&] { return other.Count<Pause>() == 1; }, other));
    EXPECT_TRUE(other.Last<Pause>()->Paused);
    // The opponent ends a pause that this side began; either side may lift it.
    other.Send(Pause{false});
    ASSERT_TRUE(PumpUntil([&] { return !Paused; }, other));
    // The host repeats what it took, so presses that cross end alike.
    ASSERT_TRUE(PumpUntil([&] { return other.Count<Pause>() == 2; }, other));
    EXPECT_FALSE(other.Last<Pause>()->Paused);
}

TEST_F(OnlineMatchTest, AClearedGroupSendsOneBlackDworpAndLeavesTheOpponentsWellAlone)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    const std::string right = Row(1, 0);
    // Four of one colour side by side are a group that clears. That sends one black dworp, and the
    // numbering of those begins at 1.
    Field(0, {"RRRR.."});
    Frames(1);
    ASSERT_TRUE(PumpUntil([&] { return other.Count<BlackDworp>() == 1; }, other));
    EXPECT_EQ(other.Last<BlackDworp>()->Sequence, 1u);
    // The dworp goes out as a message and is not drawn here; the opponent's well is left to its
    // snapshots.
    EXPECT_EQ(Row(1, 0), right);
    EXPECT_EQ(match->GetStats().blackSent, 1u);
}

TEST_F(OnlineMatchTest, KeysOfTheSecondPlayerDoNotMoveTheOpponentsPair)
{
    StartHostedMatch(other);
    ASSERT_TRUE(PumpUntil([&] { return match->GetPhase() == TOnlineMatch::Phase::Playing; }, other));
    Pair(1, 2, 3, 0);
    // These keys would move the right-hand pair in a match at one keyboard. Here that pair is
    // played on the other computer, so its position must stay as set.
    game->KeyDown(PlayerKeys[1].Left);
    game->KeyDown(PlayerKeys[1].InstaDrop);
    EXPECT_EQ(game->FPair[1].X, 2.0f);
    EXPECT_EQ(game->FPair[1].Y, 3.0f);
}


// The rematch: at the end picture of a decided match both sides press R, in
// either order or at once, and the same match starts again through the same
// start as the first.
class Rematches : public OnlineMatchTest {
protected:
    // The host's match decided (the opponent's well filled) and the end keys acting.
    void DecideHostedMatch()
    {
        StartHostedMatch(other);
        // This side's well has not filled, so the opponent's top-out settles the result at once,
        // with this side as the winner.
        other.Send(TopOut{500});
        ASSERT_TRUE(PumpUntil([&] { return game->FOnlineView.ResultKnown; }, other));
        // 48 frames are 768 ms, after which the end picture takes keys; before that, R would be
        // ignored.
        Frames(48);
        ASSERT_TRUE(GameOver);
        ASSERT_TRUE(game->EndKeysAccepted());
    }

    void PressR() { game->KeyDown(VirtualKeys::Char('R')); }

    OnlineRematch State() const { return game->FOnlineView.Rematch; }
};

enum class Order { ThisSideFirst, OpponentFirst, BothAtOnce };

struct OrderCase {
    const char* name;
    Order order;
};

class RematchOrder : public Rematches, public testing::WithParamInterface<OrderCase> {};

TEST_P(RematchOrder, BothPressingRStartTheSameMatchAgain)
{
    DecideHostedMatch();
    game->KeyDown(VirtualKeys::Char('P')); // at the end picture: must not hold the rematch
    switch (GetParam().order) {
    case Order::ThisSideFirst:
        PressR();
        ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Rematch>() == 1; }, other));
        EXPECT_EQ(State(), OnlineRematch::Asked);
        other.Send(NetProtocol::Rematch{});
        break;
    case Order::OpponentFirst:
        other.Send(NetProtocol::Rematch{});
        ASSERT_TRUE(PumpUntil([&] { return State() == OnlineRematch::Offered; }, other));
        PressR();
        break;
    case Order::BothAtOnce:
        // Neither side has heard from the other when it asks, so the two requests cross on the way
        // and must still make one agreement.
        PressR();
        other.Send(NetProtocol::Rematch{});
        break;
    }
    // The host's choice again, and its well waits for the joining side's start.
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 2; }, other));
    EXPECT_EQ(State(), OnlineRematch::Agreed);
    // This side sends its request once, also where it was the second to press R, so the opponent
    // can count on hearing it in each order.
    EXPECT_EQ(other.Count<NetProtocol::Rematch>(), 1);
    const NetProtocol::Setup* setup = other.Last<NetProtocol::Setup>();
    EXPECT_EQ(setup->Difficulty, 2);
    EXPECT_EQ(setup->StartLevel, 4);
    EXPECT_EQ(setup->Scenario, "a.ini");
    Settle(other);
    // Agreement and the new setup alone do not start the host: the end picture stays until the
    // joining side reports its start.
    EXPECT_TRUE(GameOver);
    other.Send(StartSeen{});
    ASSERT_TRUE(PumpUntil([&] { return !GameOver; }, other));
    // Rounds count from 0, so the rematch is round 1. The number goes into the snapshots and tells
    // the two matches apart.
    EXPECT_EQ(match->Round(), 1);
    EXPECT_EQ(State(), OnlineRematch::None);
    EXPECT_EQ(game->FOutbox, match.get());
    EXPECT_TRUE(GameInProgress);
    EXPECT_FALSE(Paused);
    EXPECT_FALSE(game->FOnlineView.ResultKnown);
    // Score and well are set up afresh: the score is back at level 4's 40000, and the black rows
    // begin at row 8 with row 7 empty above them.
    EXPECT_EQ(game->FScore[0], 40000);
    EXPECT_EQ(Row(0, 8), "KKKKKK");
    EXPECT_EQ(Row(0, 7), "......");
    EXPECT_EQ(other.Count<Pause>(), 0) << "a P at the end picture stays on this side";
    // The new match's snapshots say which match they show.
    now += 100;
    Frames(1);
    ASSERT_TRUE(PumpUntil([&] { return other.Last<Snapshot>() && other.Last<Snapshot>()->Round == 1; }, other));
}

INSTANTIATE_TEST_SUITE_P(Table, RematchOrder,
    testing::Values(OrderCase{"ThisSideFirst", Order::ThisSideFirst}, OrderCase{"OpponentFirst", Order::OpponentFirst},
        OrderCase{"BothAtOnce", Order::BothAtOnce}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rematches, TheHostStartsOnTheJoiningSidesFirstSnapshotAndLetsTheLastMatchsGo)
{
    DecideHostedMatch();
    PressR();
    other.Send(NetProtocol::Rematch{});
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Setup>() == 2; }, other));
    Snapshot last;
    // It carries the old round, so it must be ignored in spite of its high sequence number. It is
    // not counted as rejected either, since a late packet is no fault of the sender.
    last.Round = 0;
    last.Sequence = 500;
    last.Score = 1;
    other.Send(last);
    Settle(other);
    EXPECT_TRUE(GameOver) << "a snapshot of the match just played starts nothing";
    Snapshot first;
    // A snapshot of the new round proves that the joining side is playing. It may overtake
    // StartSeen, which travels on another channel, so the host starts on whichever comes first.
    first.Round = 1;
    first.Sequence = 1;
    first.Score = 40100;
    other.Send(first);
    ASSERT_TRUE(PumpUntil([&] { return !GameOver; }, other));
    EXPECT_EQ(game->FScore[1], 40100);
    // A straggler of the last match, overtaken by the new one's start.
    last.Sequence = 501;
    other.Send(last);
    // StartSeen now arrives after the match has started; it must neither start it again nor count
    // as rejected.
    other.Send(StartSeen{});
    Settle(other);
    EXPECT_EQ(game->FScore[1], 40100);
    EXPECT_EQ(match->GetStats().rejected, 0u);
    EXPECT_EQ(match->Round(), 1);
}

TEST_F(Rematches, OneSideAskingStartsNothingAndTheOtherIsTold)
{
    DecideHostedMatch();
    PressR();
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Rematch>() == 1; }, other));
    PressR(); // asked once is enough
    // 960 ms of frames with one side asking: the offer stands, but no second setup goes out and
    // the round stays at 0.
    Frames(60);
    Settle(other);
    EXPECT_EQ(other.Count<NetProtocol::Rematch>(), 1);
    EXPECT_EQ(other.Count<NetProtocol::Setup>(), 1);
    EXPECT_EQ(State(), OnlineRematch::Asked);
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(match->Round(), 0);
}

TEST_F(Rematches, TheOpponentsAskWaitsForThisSidesR)
{
    DecideHostedMatch();
    other.Send(NetProtocol::Rematch{});
    ASSERT_TRUE(PumpUntil([&] { return State() == OnlineRematch::Offered; }, other));
    other.Send(NetProtocol::Rematch{}); // asking twice is not the opponent's game
    // The second request is refused, and the count also tells the test that it has been handled
    // before the quiet period begins.
    ASSERT_TRUE(PumpUntil([&] { return match->GetStats().rejected == 1; }, other));
    Frames(60);
    Settle(other);
    EXPECT_EQ(other.Count<NetProtocol::Setup>(), 1);
    EXPECT_EQ(other.Count<NetProtocol::Rematch>(), 0);
    EXPECT_TRUE(GameOver);
    // Enter still leaves for the menu, and the opponent sees this side go.
    game->KeyDown(VirtualKeys::Return);
    EXPECT_TRUE(Menu->FVisible);
    ASSERT_TRUE(PumpUntil([&] { return other.disconnected; }, other));
    EXPECT_EQ(game->FOutbox, nullptr);
}

TEST_F(Rematches, RWaitsForTheEndKeysAndTheResult)
{
    StartHostedMatch(other);
    // The match is still being played, so this press must not be remembered for later.
    PressR();
    other.Send(TopOut{500});
    ASSERT_TRUE(PumpUntil([&] { return game->FOnlineView.ResultKnown; }, other));
    Frames(10);
    // The result is known, but just 160 ms have gone by and the end picture does not take keys
    // yet. The press after it is a repeat, which would not count in any case.
    PressR();
    game->KeyDown(VirtualKeys::Char('R'), true);
    Frames(40);
    // Fifty frames have now passed, two more than DecideHostedMatch waits, so the repeat flag is
    // the one thing that keeps this key from counting.
    game->KeyDown(VirtualKeys::Char('R'), true); // a held R is no press
    Settle(other);
    EXPECT_EQ(other.Count<NetProtocol::Rematch>(), 0);
    EXPECT_EQ(State(), OnlineRematch::None);
    PressR();
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Rematch>() == 1; }, other));
}

enum class Going { Disconnects, SaysLeave };

struct GoneCase {
    const char* name;
    Going going;
    bool asked; // this side had asked
};

class RematchGone : public Rematches, public testing::WithParamInterface<GoneCase> {};

TEST_P(RematchGone, TheEndPictureSaysNoRematchAndEnterLeadsToTheMenu)
{
    DecideHostedMatch();
    if (GetParam().asked) {
        PressR();
        ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Rematch>() == 1; }, other));
    }
    if (GetParam().going == Going::SaysLeave)
        other.Send(NetProtocol::Leave{});
    else
        other.Leave();
    // During play the opponent's leaving opens the menu; after a decided match it just ends the
    // chance of a rematch, whether it came as a message or as a disconnect.
    ASSERT_TRUE(PumpUntil([&] { return State() == OnlineRematch::Gone; }, other));
    EXPECT_TRUE(GameOver);
    EXPECT_FALSE(Menu->FVisible) << "the result stays up";
    // Nobody is left to ask, so R must not bring the state back to Asked.
    PressR();
    EXPECT_EQ(State(), OnlineRematch::Gone);
    game->KeyDown(VirtualKeys::Return);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_FALSE(GameInProgress);
}

INSTANTIATE_TEST_SUITE_P(Table, RematchGone,
    testing::Values(GoneCase{"AskerAndOpponentDisconnects", Going::Disconnects, true},
        GoneCase{"AskerAndOpponentSaysLeave", Going::SaysLeave, true},
        GoneCase{"NobodyAskedAndOpponentDisconnects", Going::Disconnects, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The other computer vanishes without a word: an asker is not kept waiting
// for ENet to give up, and a decided match keeps its result all the same.
TEST_F(Rematches, FiveSilentSecondsEndTheWaitForARematchButNotTheResult)
{
    DecideHostedMatch();
    // With the two frames this adds up to 6032 ms of silence. It would end a running match, but
    // here nobody has asked for a rematch and so nothing waits.
    now += 4000;
    Frames(1);
    now += 2000;
    Frames(1);
    EXPECT_EQ(State(), OnlineRematch::None) << "nobody waits: the end picture stays as it was";
    // Hearing anything restarts the count of silence, so the wait below is measured from here and
    // not from the six seconds already gone.
    other.Send(KeepAlive{});
    Settle(other);
    PressR();
    ASSERT_TRUE(PumpUntil([&] { return other.Count<NetProtocol::Rematch>() == 1; }, other));
    Settle(other);
    // 4900 and one frame make 4916 ms, still inside the limit; 200 and another frame make 5132 ms
    // and cross it.
    now += 4900;
    Frames(1);
    EXPECT_EQ(State(), OnlineRematch::Asked) << "not yet";
    now += 200;
    Frames(1);
    EXPECT_EQ(State(), OnlineRematch::Gone);
    EXPECT_TRUE(GameOver);
    EXPECT_TRUE(game->FOnlineView.ResultKnown);
    // Losing the connection after the result must not change who lost.
    EXPECT_EQ(Loser, 1);
    EXPECT_FALSE(Menu->FVisible);
}

TEST_F(Rematches, TheJoiningSideStartsOnTheHostsSetupAndSaysSo)
{
    FakeOpponent host;
    const uint16_t port = host.Listen();
    Menu->StartOnlineJoin("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(PumpUntil([&] { return host.connected; }, host));
    host.Send(TOnlineMatch::DefaultIdentity());
    host.Send(NetProtocol::Setup{1, 3, "a.ini"});
    ASSERT_TRUE(PumpUntil([&] { return host.Count<StartSeen>() == 1; }, host));
    host.Send(TopOut{500});
    ASSERT_TRUE(PumpUntil([&] { return game->FOnlineView.ResultKnown; }, host));
    // The same 48 frames DecideHostedMatch waits before R counts, run here with this test's own
    // host in place of the fixture's opponent.
    for (int i = 0; i < 48; ++i) {
        now += 16;
        match->Poll(now);
        game->RunTwoPlayerFrameRules(1.6f);
    }
    // A setup before both have agreed starts nothing.
    host.Send(NetProtocol::Setup{1, 3, "a.ini"});
    // Waiting for the refusal makes sure that the early setup has been dealt with before GameOver
    // is checked.
    ASSERT_TRUE(PumpUntil([&] { return match->GetStats().rejected == 1; }, host));
    EXPECT_TRUE(GameOver);
    host.Send(NetProtocol::Rematch{});
    ASSERT_TRUE(PumpUntil([&] { return State() == OnlineRematch::Offered; }, host));
    PressR();
    ASSERT_TRUE(PumpUntil([&] { return host.Count<NetProtocol::Rematch>() == 1; }, host));
    // The joining side pressed R second and so knows at once that both agree, yet it does not
    // start by itself: the host's setup names the difficulty, level and scenario.
    EXPECT_EQ(State(), OnlineRematch::Agreed);
    EXPECT_TRUE(GameOver) << "the joining side waits for the host's choice";
    host.Send(NetProtocol::Setup{1, 3, "a.ini"});
    // The second StartSeen belongs to the rematch; by the time it is sent, this side's new match
    // is running.
    ASSERT_TRUE(PumpUntil([&] { return host.Count<StartSeen>() == 2; }, host));
    EXPECT_FALSE(GameOver);
    EXPECT_EQ(match->Round(), 1);
    // Level 3 gives a starting score of 30000. At difficulty 1 the black rows begin at row 11,
    // three lower than the row 8 of difficulty 2, so row 10 has to be empty.
    EXPECT_EQ(game->FScore[0], 30000);
    EXPECT_EQ(Row(0, 11), "KKKKKK");
    EXPECT_EQ(Row(0, 10), "......");
}

} // namespace
