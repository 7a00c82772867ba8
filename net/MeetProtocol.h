#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The messages between the game and the meeting service dworpmeet, and the
// match codes players read to each other. They share the game's UDP socket
// with ENet: every message starts with a mark no ENet datagram of ours can
// start with (peer id 0xFFE, which neither side ever hands out), so the two
// never mix. Decode accepts only exactly what Encode writes.
namespace MeetProtocol {

constexpr uint16_t DefaultPort = 7118;
constexpr uint8_t Version = 1;
constexpr size_t HeaderSize = 6;
constexpr size_t MaxMessageSize = 32;

// A code the service hands out: this many characters of the alphabet.
constexpr size_t CodeLength = 6;
// A code that carries the host's public IPv4 address and port itself.
constexpr size_t DirectCodeLength = 12;

// A public endpoint: IPv4 address and port, both in host byte order.
struct Endpoint {
    uint32_t Address = 0;
    uint16_t Port = 0;
    bool operator==(const Endpoint&) const = default;
};

// Host to service: give me a code, or keep mine (and my NAT's mapping) alive.
struct Announce {};
// Service to host: your code, valid this many seconds unless announced again.
struct CodeGiven {
    std::string Code;
    uint16_t Seconds = 0;
};
// Joiner to service: where is the host of this code?
struct Lookup {
    std::string Code;
};
// Service to either side: the other side's public endpoint.
struct PeerAt {
    Endpoint Where;
};
// Service to joiner: no such code (or it has expired).
struct Unknown {};
// Side to side, from the game's own socket: opens this side's NAT towards the other.
struct Punch {};
// Joiner to service: the direct way failed, carry our datagrams. Service to
// host: your opponent now comes through me.
struct RelayStart {};
// Service to a side: refused, this address has used its share.
struct Limited {};
// Host to service: the code is no longer needed.
struct Release {};

using Message = std::variant<Announce, CodeGiven, Lookup, PeerAt, Unknown, Punch, RelayStart, Limited, Release>;

std::vector<uint8_t> Encode(const Message& message);
std::optional<Message> Decode(const uint8_t* data, size_t size);
// True when the datagram carries the mark of these messages (valid or not).
bool IsMeetDatagram(const uint8_t* data, size_t size);

// The characters of a code: capital letters and digits that cannot be taken
// for one another when read or heard (no 0/O, 1/I/L, 2/Z, 5/S, 8/B, U/V, Q).
extern const char Alphabet[];
constexpr size_t AlphabetSize = 22;

// A code as a player types it: any case, with or without the hyphens and
// spaces the game shows. Empty when it is not a code.
std::string NormalizeCode(const std::string& typed);
// "ABC-DEF" / "ABCD-EFGH-JKMN": how the game shows a normalized code.
std::string ShowCode(const std::string& code);
// A fresh service code from 6 random numbers.
std::string MakeCode(const uint32_t (&random)[CodeLength]);
// The code that carries an endpoint by itself (with a check character), and back.
std::string DirectCode(const Endpoint& where);
std::optional<Endpoint> DirectEndpoint(const std::string& code);

std::string AddressText(uint32_t address);
std::string EndpointText(const Endpoint& where);

} // namespace MeetProtocol
