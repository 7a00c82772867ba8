#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Settings.h"

// The messages of an online match and their wire form. Everything that
// arrives is untrusted: Decode accepts a message only when its size, type,
// channel and every field are exactly what Encode can produce, and refuses
// anything else without touching the game.
namespace NetProtocol {

// Raised whenever the wire form changes; both sides must agree on it.
constexpr uint16_t ProtocolNumber = 3;
constexpr uint16_t DefaultPort = DefaultOnlinePort;

// Events travel in order and are resent until they arrive; snapshots and
// keep-alives are fire-and-forget, a lost one is replaced soon after.
enum Channel : uint8_t { Reliable = 0, Unreliable = 1, ChannelCount = 2 };

constexpr int Columns = 6;
constexpr int Rows = 14;
constexpr size_t MaxVersionLength = 16;
constexpr size_t MaxScenarioLength = 64;
constexpr size_t MaxNameLength = 15;

// Both sides say who they are first; the layout of this one never changes.
struct Hello {
    uint16_t Protocol = ProtocolNumber;
    std::string Version; // printable ASCII, at most MaxVersionLength
};

// Host to joiner: the host's choice for the match.
struct Setup {
    uint8_t Difficulty = 0; // 0..2
    uint8_t StartLevel = 0; // 0..5
    std::string Scenario;   // the host's scenario file name; printable ASCII, 1..MaxScenarioLength
};

// Joiner to host: the joiner's well has started with the host's choice;
// the host starts its own on hearing it.
struct StartSeen {};

// Says only that the sender is there, while nothing else is due: keeps a
// connection heard without waiting for ENet's resends, which back off.
struct KeepAlive {};

// A player's name for the other side's screen (Windows-1252 name characters).
struct Name {
    std::string Text;
};

// One black dworp into the receiver's well, row 0 of this column.
struct BlackDworp {
    uint32_t Sequence = 1; // 1, 2, 3, ... per sender, so none counts twice
    uint8_t Column = 0;    // 0..5
};

// The sender's well topped out at this time of the host's match clock.
struct TopOut {
    uint32_t HostTimeMs = 0;
};

// The receiver has taken in the other side's top-out.
struct TopOutSeen {};

struct Pause {
    bool Paused = false;
};

// The sender's player ended the match.
struct Leave {};

// At the end of a decided match the sender's player asks for a rematch, or
// takes the other's offer; once both have sent it the host sends its Setup
// again and the match starts over as the first one did.
struct Rematch {};

struct SnapshotCell {
    uint8_t Colour = 0; // 0..6
    uint8_t Vanish = 0; // hundredths of the shrink left, 0..100
};

// The sender's own well as it is now, 20 times a second.
struct Snapshot {
    uint8_t Round = 0;        // 0 for the first match, one more for each rematch (wrapping)
    uint32_t Sequence = 0;
    uint32_t MatchTimeMs = 0; // the sender's match clock
    int32_t Score = 0;
    uint8_t PairX = 0;        // 0..5
    uint16_t PairY = 0;       // rows × 256, below 14 rows
    uint8_t Orientation = 0;  // 0..3, the second dworp inside the well
    uint8_t PairColours[2] = {0, 0}; // 0..4
    uint8_t Appear = 0;       // hundredths, 0..100
    uint8_t Next[2] = {0, 0}; // 0..4
    std::array<SnapshotCell, Columns * Rows> Cells{}; // [column * Rows + row]
};

using Message =
    std::variant<Hello, Setup, Name, BlackDworp, TopOut, TopOutSeen, Pause, Leave, Snapshot, StartSeen, KeepAlive, Rematch>;

// The channel a message travels on.
Channel ChannelOf(const Message& message);
std::vector<uint8_t> Encode(const Message& message);
// The message, or nothing when the bytes are not exactly one valid message
// for this channel.
std::optional<Message> Decode(const uint8_t* data, size_t size, uint8_t channel);

} // namespace NetProtocol
