// The meeting service: its messages and codes, and its budgets under a
// flood from one address.
#include "MeetProtocol.h"
#include "MeetServer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace MeetProtocol;

TEST(MeetProtocol, EveryMessageWritesBackAsRead)
{
    const Message messages[] = {Announce{}, CodeGiven{"ACD479", 120}, Lookup{"XY3KMN"},
        PeerAt{{0x0B170107, 7117}}, Unknown{}, Punch{}, RelayStart{}, Limited{}, Release{}};
    for (const Message& m : messages) {
        const std::vector<uint8_t> bytes = Encode(m);
        const std::optional<Message> back = Decode(bytes.data(), bytes.size());
        ASSERT_TRUE(back) << "type " << m.index();
        // The encodings are compared rather than the messages, so a field lost in reading shows up
        // as different bytes.
        EXPECT_EQ(Encode(*back), bytes);
        EXPECT_TRUE(IsMeetDatagram(bytes.data(), bytes.size()));
    }
}

TEST(MeetProtocol, RefusesWhatItDoesNotWrite)
{
    const std::vector<uint8_t> good = Encode(Lookup{"ACD479"});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The rows that hold a plain copy of the good message are spoiled one by one below, by their
    // index in this table; a row added or moved here shifts those indexes.
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", {good.begin(), good.begin() + 5}},
        {"one byte short", {good.begin(), good.end() - 1}},
        {"one byte long", good},
        {"another version", good},
        {"unknown type", good},
        {"look-alike character in the code", good},
        {"lower-case code", good},
        {"ENet's connect", {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
    };
    cases[3].bytes.push_back('A');
    cases[4].bytes[4] = 2;
    cases[5].bytes[5] = 42;
    cases[6].bytes[7] = '0';
    cases[7].bytes[7] = 'a';
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(c.bytes.data(), c.bytes.size())) << c.what;
    // Well-formed in length and type, yet refused for its value: a peer needs a port, and a code
    // must live for some seconds.
    const std::vector<uint8_t> noPort = Encode(PeerAt{{0x0B170107, 0}});
    EXPECT_FALSE(Decode(noPort.data(), noPort.size()));
    const std::vector<uint8_t> noSeconds = Encode(CodeGiven{"ACD479", 0});
    EXPECT_FALSE(Decode(noSeconds.data(), noSeconds.size()));
}

TEST(MeetProtocol, CodesAreReadAsPlayersTypeThem)
{
    // Normalizing gives the bare six characters in capitals, whatever separator was typed; an
    // empty result means that the text is no code.
    EXPECT_EQ(NormalizeCode("acd-479"), "ACD479");
    EXPECT_EQ(NormalizeCode("ACD 479"), "ACD479");
    EXPECT_EQ(ShowCode("ACD479"), "ACD-479");
    // Look-alikes are not part of any code; addresses are not codes.
    for (const char* notCode : {"ACD-470", "OIL-ACD", "ACD47", "ACD4799", "192.168.1.2", "host:7117", "gamebox"})
        EXPECT_EQ(NormalizeCode(notCode), "") << notCode;
    for (char c : std::string(Alphabet))
        EXPECT_EQ(std::string("01OIL2Z5S8BUVQ").find(c), std::string::npos) << c;
}

TEST(MeetProtocol, DirectCodesCarryTheEndpointAndCatchTypos)
{
    // The ends of the range are among the cases, address and port both at 1 and both at their
    // maximum, so a bit dropped while packing would show.
    const Endpoint cases[] = {{0x0B170102, 7117}, {0xFFFFFFFF, 65535}, {1, 1}, {0xC0A80102, 40000}};
    for (const Endpoint& where : cases) {
        const std::string code = DirectCode(where);
        ASSERT_EQ(code.size(), DirectCodeLength);
        EXPECT_EQ(NormalizeCode(ShowCode(code)), code);
        ASSERT_TRUE(DirectEndpoint(code));
        EXPECT_EQ(*DirectEndpoint(code), where);
        // Any one character typed wrong is noticed.
        for (size_t i = 0; i < code.size(); ++i) {
            std::string typo = code;
            // Swaps in a character that surely differs from the one there but still belongs to the
            // alphabet, so the refusal has to come from the check built into the code and not from
            // an illegal character.
            typo[i] = typo[i] == Alphabet[0] ? Alphabet[1] : Alphabet[0];
            EXPECT_FALSE(DirectEndpoint(typo)) << code << " at " << i;
        }
    }
}

// A service on a table: what it sends is collected, time is the test's.
struct Service {
    struct Sent {
        Endpoint to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    uint32_t seed = 7;
    // Declared after sent and seed, because members are built in this order and the server's
    // callbacks use both.
    TMeetServer server;

    // The callbacks hold this, so a Service has to stay where it was built. The random source is a
    // plain 32-bit sequence from a fixed seed, which wraps on overflow and gives the same codes on
    // each run.
    explicit Service(TMeetServer::Limits limits = {})
        : server(
              limits, [this](const Endpoint& to, const uint8_t* d, size_t n) { sent.push_back({to, {d, d + n}}); },
              [this] { return seed = seed * 1103515245u + 12345u; })
    {
    }
    void Receive(const Endpoint& from, const Message& m, int64_t now)
    {
        const std::vector<uint8_t> bytes = Encode(m);
        server.Receive(from, bytes.data(), bytes.size(), now);
    }
    // Searches from the newest datagram back. The result is empty when nothing went to that
    // endpoint, and also when the last thing sent there was relayed traffic that does not decode
    // as a message.
    std::optional<Message> LastTo(const Endpoint& to) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->to == to)
                return Decode(it->bytes.data(), it->bytes.size());
        return std::nullopt;
    }
};

TEST(MeetServer, IntroducesBothSidesAndRelaysOnlyBetweenThem)
{
    Service s;
    const Endpoint host{0x0B170102, 7117}, joiner{0x0B170202, 40001}, stranger{0x0B170302, 5000};
    s.Receive(host, Announce{}, 0);
    const auto given = s.LastTo(host);
    ASSERT_TRUE(given && std::holds_alternative<CodeGiven>(*given));
    const std::string code = std::get<CodeGiven>(*given).Code;

    s.Receive(joiner, Lookup{code}, 100);
    ASSERT_TRUE(std::holds_alternative<PeerAt>(*s.LastTo(joiner)));
    // One lookup answers both sides: the joiner learns the host's endpoint and the host the
    // joiner's, so that they can try each other directly.
    EXPECT_EQ(std::get<PeerAt>(*s.LastTo(joiner)).Where, host);
    EXPECT_EQ(std::get<PeerAt>(*s.LastTo(host)).Where, joiner);

    // Nothing is carried before the joiner asks, and never for a stranger.
    const uint8_t datagram[] = {0x80, 0x00, 1, 2, 3};
    const size_t before = s.sent.size();
    s.server.Receive(joiner, datagram, sizeof datagram, 200);
    s.server.Receive(stranger, datagram, sizeof datagram, 200);
    EXPECT_EQ(s.sent.size(), before);
    s.Receive(joiner, RelayStart{}, 300);
    s.server.Receive(joiner, datagram, sizeof datagram, 400);
    ASSERT_EQ(s.sent.back().to, host);
    EXPECT_EQ(s.sent.back().bytes, std::vector<uint8_t>(datagram, datagram + sizeof datagram));
    s.server.Receive(host, datagram, sizeof datagram, 500);
    EXPECT_EQ(s.sent.back().to, joiner);
    s.server.Receive(stranger, datagram, sizeof datagram, 600);
    EXPECT_EQ(s.sent.back().to, joiner);

    // A released or expired code is gone.
    s.Receive(host, Release{}, 700);
    s.Receive(stranger, Lookup{code}, 800);
    EXPECT_TRUE(std::holds_alternative<Unknown>(*s.LastTo(stranger)));
}

TEST(MeetServer, CodesAreShortLived)
{
    Service s;
    const Endpoint host{0x0B170102, 7117}, joiner{0x0B170202, 40001};
    s.Receive(host, Announce{}, 0);
    const std::string code = std::get<CodeGiven>(*s.LastTo(host)).Code;
    // Announcing again keeps it; silence lets it end.
    s.Receive(host, Announce{}, 100000);
    EXPECT_EQ(std::get<CodeGiven>(*s.LastTo(host)).Code, code);
    // The lifetime runs from the second announcement at 100000, not from the first at 0; one
    // millisecond past it the code has to be gone.
    s.server.Expire(100000 + TMeetServer::Limits{}.CodeLifetimeMs + 1);
    EXPECT_EQ(s.server.LiveCodes(), 0u);
    s.Receive(joiner, Lookup{code}, 300000);
    EXPECT_TRUE(std::holds_alternative<Unknown>(*s.LastTo(joiner)));
}

// One address floods the service with a bounded number of datagrams from
// many ports: codes, answers and relayed bytes stay within its budgets, and
// another address is served as before.
TEST(MeetServer, HoldsItsLimitsUnderAFloodFromOneAddress)
{
    const TMeetServer::Limits limits;
    Service s(limits);
    const uint32_t flooder = 0x0B170909;
    const Endpoint partner{0x0B170A0A, 9000};
    constexpr int Seconds = 10;
    constexpr int PerMs = 5; // 5000 datagrams a second
    size_t answers = 0;
    std::set<std::string> codes;
    // A relay of its own, to flood through.
    s.Receive(partner, Announce{}, 0);
    const std::string code = std::get<CodeGiven>(*s.LastTo(partner)).Code;
    // Port 1 of the flooding address holds this relay throughout; the flood's other messages come
    // from higher ports.
    s.Receive({flooder, 1}, Lookup{code}, 0);
    s.Receive({flooder, 1}, RelayStart{}, 0);
    const std::vector<uint8_t> big(1400, 0x80);
    size_t relayedToPartner = 0;
    for (int ms = 1; ms <= Seconds * 1000; ++ms) {
        for (int k = 0; k < PerMs; ++k) {
            // ms * 5 + k runs from 5 to 50004 and does not wrap at 60000, so each datagram gets
            // its own port, from 7 to 50006, clear of port 1.
            const uint16_t port = static_cast<uint16_t>(2 + (ms * PerMs + k) % 60000);
            const size_t before = s.sent.size();
            // k runs from 0 to 4, so one millisecond brings two announcements, one lookup, 1400
            // bytes for the relay and one relay request from a port that has no relay.
            switch (k % 4) {
            case 0: s.Receive({flooder, port}, Announce{}, ms); break;
            case 1: s.Receive({flooder, port}, Lookup{"ACD479"}, ms); break;
            case 2: s.server.Receive({flooder, 1}, big.data(), big.size(), ms); break;
            default: s.Receive({flooder, port}, RelayStart{}, ms); break;
            }
            // Looks at what this one datagram caused to be sent, by starting at the count taken
            // before it.
            for (size_t i = before; i < s.sent.size(); ++i) {
                // Compares the address without the port, since the budgets are per address and the
                // answers go to thousands of ports.
                if (s.sent[i].to.Address == flooder) {
                    ++answers;
                    if (const auto m = Decode(s.sent[i].bytes.data(), s.sent[i].bytes.size()))
                        if (const auto* given = std::get_if<CodeGiven>(&*m))
                            codes.insert(given->Code);
                } else if (s.sent[i].to == partner) {
                    relayedToPartner += s.sent[i].bytes.size();
                }
            }
        }
        if (ms % 1000 == 0)
            s.server.Expire(ms);
    }
    EXPECT_LE(codes.size(), limits.CodesPerAddress);
    // Answers stay within the message budget: burst plus rate over the time.
    EXPECT_LE(answers, static_cast<size_t>(limits.MessageBurst + limits.MessagesPerSecond * Seconds) + 2);
    EXPECT_LE(relayedToPartner, static_cast<size_t>(limits.RelayBurst + limits.RelayBytesPerSecond * Seconds));
    // Guards the upper limits above from passing for the wrong reason: the relay did carry
    // something, and the limiter did step in.
    EXPECT_GT(relayedToPartner, 0u);
    EXPECT_GT(s.server.GetCounters().limited, 0u);
    // Someone else still gets a code and is found.
    const Endpoint other{0x0B170B0B, 7117}, friendly{0x0B170C0C, 7000};
    s.Receive(other, Announce{}, Seconds * 1000 + 1);
    ASSERT_TRUE(std::holds_alternative<CodeGiven>(*s.LastTo(other)));
    s.Receive(friendly, Lookup{std::get<CodeGiven>(*s.LastTo(other)).Code}, Seconds * 1000 + 2);
    EXPECT_TRUE(std::holds_alternative<PeerAt>(*s.LastTo(friendly)));
}

} // namespace
