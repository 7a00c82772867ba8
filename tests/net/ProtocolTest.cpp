// The wire form of the online match: what Encode writes Decode reads back
// unchanged, and a packet that is anything but exactly one valid message is
// refused whole.
#include "Protocol.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace NetProtocol;
using Bytes = std::vector<uint8_t>;

// Builds a snapshot that is valid but has something in nearly every field, so it can serve both as
// a round-trip sample and as the base the malformed cases alter one byte at a time. It has to stay
// valid itself, or those cases would be refused for the wrong reason.
Snapshot SomeSnapshot()
{
    Snapshot s;
    s.Round = 255;
    s.Sequence = 77;
    s.MatchTimeMs = 123456;
    s.Score = -5; // the score is shown, never trusted for anything else
    s.PairX = 4;
    // This is 3327, so the low byte is 255 and the high byte 12. On the wire the low byte comes
    // first, which is why the table below reaches the high one at PairYHigh.
    s.PairY = 12 * 256 + 255;
    s.Orientation = 3;
    s.PairColours[0] = 4;
    s.PairColours[1] = 0;
    s.Appear = 100;
    s.Next[0] = 2;
    s.Next[1] = 3;
    // Colours run from 0 to 6 and a cell of colour 0 gets vanish 0. Cell 40, for example, has
    // colour 5 and vanish 120 % 101 = 19; the modulus keeps vanish within 0 to 100.
    for (size_t i = 0; i < s.Cells.size(); ++i)
        s.Cells[i] = {static_cast<uint8_t>(i % 7), static_cast<uint8_t>(i % 7 ? (i * 3) % 101 : 0)};
    return s;
}

// Samples for the loops below. Kinds with a flag, a text or a counter also appear with edge
// values: both pause states, an empty name and the largest 32-bit number.
std::vector<Message> EveryKind()
{
    Setup setup;
    setup.Difficulty = 2;
    setup.StartLevel = 5;
    setup.Scenario = "Ice Cave.ini";
    return {
        Hello{ProtocolNumber, "1.0"},
        Hello{1, "0.9"}, // an older game's hello still reads, to be refused by its number
        setup,
        Name{"J\xE4ger 2"},
        Name{""},
        BlackDworp{4000000000u, 5},
        TopOut{4294967295u},
        TopOutSeen{},
        Pause{true},
        Pause{false},
        Leave{},
        SomeSnapshot(),
        StartSeen{},
        KeepAlive{},
        Rematch{},
    };
}

TEST(Protocol, EveryMessageReadsBackAsItWasWritten)
{
    for (const Message& m : EveryKind()) {
        const Bytes bytes = Encode(m);
        const std::optional<Message> back = Decode(bytes.data(), bytes.size(), ChannelOf(m));
        // This must be an assertion that stops the test, because the next lines dereference the
        // optional.
        ASSERT_TRUE(back.has_value()) << "kind " << m.index();
        EXPECT_EQ(back->index(), m.index());
        // Comparing the second encoding with the first checks the content without needing an
        // equality operator on each kind of message.
        EXPECT_EQ(Encode(*back), bytes) << "kind " << m.index();
    }
}

TEST(Protocol, ACutOrLengthenedMessageIsRefused)
{
    for (const Message& m : EveryKind()) {
        const Bytes bytes = Encode(m);
        // Tries each shorter length from 0 up to one byte less than the whole, so a cut inside a
        // number or a text is covered as well as one between fields.
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(Decode(bytes.data(), n, ChannelOf(m))) << "kind " << m.index() << " cut to " << n;
        Bytes longer = bytes;
        // The extra byte is zero and follows a complete message, so only a check that the input is
        // fully used up can refuse it.
        longer.push_back(0);
        EXPECT_FALSE(Decode(longer.data(), longer.size(), ChannelOf(m))) << "kind " << m.index();
    }
}

// A valid message with one byte changed, or on the wrong channel.
struct Bad {
    const char* what;
    Message base;
    size_t offset; // byte to change; npos for none
    uint8_t value;
    int channel = -1; // -1: the message's own
};

// The largest size_t, used as a marker for rows that change no byte and rely on the channel or on
// the base itself to be refused.
constexpr size_t None = static_cast<size_t>(-1);
// Snapshot layout: type, round, sequence, time, score, pair x, pair y (2),
// orientation, pair colours (2), appear, next (2), then colour and vanish per cell.
constexpr size_t PairX = 14, PairYHigh = 16, Orientation = 17, PairColour = 18, Appear = 20, Next = 21, Cells = 23;

// Puts the pair at row position 0, so the case that uses it is decided by column, orientation or
// the one byte written over it.
Snapshot WithPair(uint8_t x, uint8_t orientation)
{
    Snapshot s = SomeSnapshot();
    s.PairX = x;
    s.Orientation = orientation;
    s.PairY = 0;
    return s;
}

// Each row should have a single reason to be refused. Offsets count from the type byte at 0: Cells
// + 2 * 83 is 23 + 166 = 189, the colour of cell 83, and Cells + 2 * 40 + 1 is 104, the vanish
// value of cell 40.
const Bad BadMessages[] = {
    {"unknown type", Leave{}, 0, 200},
    {"type zero", Leave{}, 0, 0},
    {"snapshot on the reliable channel", SomeSnapshot(), None, 0, Reliable},
    {"event on the unreliable channel", BlackDworp{1, 0}, None, 0, Unreliable},
    {"channel out of range", Leave{}, None, 0, 7},
    {"hello with the wrong magic", Hello{ProtocolNumber, "1.0"}, 2, 'X'},
    {"version length past the end", Hello{ProtocolNumber, "1.0"}, 7, 200},
    {"version with a control character", Hello{ProtocolNumber, "1.0"}, 9, 7},
    {"empty version", Hello{ProtocolNumber, ""}, None, 0},
    {"difficulty 3", Setup{0, 0, "a.ini"}, 1, 3},
    {"start level 6", Setup{0, 0, "a.ini"}, 2, 6},
    {"scenario length 0", Setup{0, 0, "a.ini"}, 3, 0},
    {"scenario length past the end", Setup{0, 0, "a.ini"}, 3, 64},
    {"scenario with a line break", Setup{0, 0, "a.ini"}, 5, '\n'},
    {"name of 16", Name{"abc"}, 1, 16},
    {"name with punctuation", Name{"abc"}, 2, '!'},
    {"name with sharp s", Name{"abc"}, 2, 0xDF},
    {"black dworp in column 6", BlackDworp{1, 0}, 5, 6},
    {"black dworp in column 255", BlackDworp{1, 0}, 5, 255},
    {"black dworp numbered 0", BlackDworp{1, 0}, 1, 0},
    {"pause neither on nor off", Pause{true}, 1, 2},
    {"start seen on the unreliable channel", StartSeen{}, None, 0, Unreliable},
    {"keep-alive on the reliable channel", KeepAlive{}, None, 0, Reliable},
    {"rematch on the unreliable channel", Rematch{}, None, 0, Unreliable},
    {"type past the last", KeepAlive{}, 0, 13},
    {"pair column 6", SomeSnapshot(), PairX, 6},
    {"pair below the well", SomeSnapshot(), PairYHigh, 14},
    {"standing pair in the bottom row", WithPair(2, 0), PairYHigh, 13},
    {"orientation 4", SomeSnapshot(), Orientation, 4},
    {"left-pointing pair in column 0", WithPair(1, 1), PairX, 0},
    {"right-pointing pair in column 5", WithPair(1, 3), PairX, 5},
    {"pair colour 5", SomeSnapshot(), PairColour, 5},
    {"pop-in past 100", SomeSnapshot(), Appear, 101},
    {"next colour 5", SomeSnapshot(), Next + 1, 5},
    {"cell colour 7", SomeSnapshot(), Cells + 2 * 83, 7},
    {"cell vanish past 100", SomeSnapshot(), Cells + 2 * 40 + 1, 101},
};

class MalformedMessage : public testing::TestWithParam<Bad> {};

TEST_P(MalformedMessage, IsRefused)
{
    const Bad& bad = GetParam();
    Bytes bytes = Encode(bad.base);
    // If the base did not decode, a refusal after the change would prove nothing. Rows without an
    // offset are let through, since in "empty version" the base is itself the message to refuse.
    ASSERT_TRUE(Decode(bytes.data(), bytes.size(), ChannelOf(bad.base)) || bad.offset == None) << "the base must be valid";
    if (bad.offset != None) {
        // Stops a wrong offset in the table from writing past the end of the vector.
        ASSERT_LT(bad.offset, bytes.size());
        bytes[bad.offset] = bad.value;
    }
    const int channel = bad.channel >= 0 ? bad.channel : ChannelOf(bad.base);
    EXPECT_FALSE(Decode(bytes.data(), bytes.size(), static_cast<uint8_t>(channel)));
}

// Test names may not hold spaces or punctuation, so "name of 16" becomes "name_of_16". The
// descriptions must still differ after this, because names within a suite have to be unique.
std::string CaseName(const testing::TestParamInfo<Bad>& info)
{
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedMessage, testing::ValuesIn(BadMessages), CaseName);

TEST(Protocol, NothingIsReadFromNoBytes)
{
    EXPECT_FALSE(Decode(nullptr, 0, Reliable));
    // Here the pointer is good but the length is 0, so the byte must not count as a message.
    const uint8_t one = 8;
    EXPECT_FALSE(Decode(&one, 0, Reliable));
}

} // namespace
