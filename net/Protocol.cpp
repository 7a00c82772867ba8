/*
 * Turns match messages into bytes and back. Encode writes a type byte and then the fields through
 * the matching Put; Decode checks the channel, picks a reader by that byte and returns a message
 * only if each field is in range and no bytes are left over. Fields carry no tags or padding, so
 * each Put and its Read function must keep the same order and widths. Failure is remembered inside
 * Reader, which lets the read functions run straight through and test once at the end.
 */
#include "Protocol.h"

#include "NameCharacters.h"

#include <type_traits>

namespace NetProtocol {
namespace {

// The first byte of every message.
enum Type : uint8_t {
    // These values go over the wire. Those after the first count up from it, giving SnapshotType 9
    // and RematchType 12, so inserting one in the middle would renumber the rest for the other
    // side.
    HelloType = 1,
    SetupType,
    NameType,
    BlackDworpType,
    TopOutType,
    TopOutSeenType,
    PauseType,
    LeaveType,
    SnapshotType,
    StartSeenType,
    KeepAliveType,
    RematchType,
};

constexpr uint8_t Magic[4] = {'D', 'W', 'R', 'P'};
constexpr uint8_t MaxColour = 6;
constexpr uint8_t MaxPairColour = 4;
constexpr uint8_t MaxVanish = 100;
constexpr uint8_t MaxAppear = 100;
// PairY counts 256ths of a row, so this is the last position still inside the bottom row.
constexpr uint16_t MaxPairY = Rows * 256 - 1;

class Writer {
public:
    explicit Writer(uint8_t type) { bytes_.push_back(type); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    // Low byte first whatever the machine's own order: 0x1234 goes out as 0x34, 0x12. U32 sends
    // its low half first in the same way.
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // A length byte, then the text; callers keep texts under 256 bytes.
    void Text(const std::string& s)
    {
        U8(static_cast<uint8_t>(s.size()));
        // Byte by byte: g++ 12 takes a range insert here for an overflow.
        for (char c : s)
            U8(static_cast<uint8_t>(c));
    }
    // Moves the buffer out, so a Writer is good for one message.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Reads fields in order; any read past the end marks the message bad, and
// a bad message stays bad.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    // Also false when bytes remain, so a message with something extra at its end is refused, not
    // cut short.
    bool AtEnd() const { return ok_ && pos_ == size_; }
    void Fail() { ok_ = false; }

    uint8_t U8()
    {
        // Reading past the end gives 0 and marks the message bad, so callers may go on reading
        // without touching memory outside it.
        if (!ok_ || pos_ >= size_) {
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    uint16_t U16()
    {
        // The low byte is read in a statement of its own because C++ doesn't fix the order in
        // which the operands of | are evaluated.
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | (U8() << 8));
    }
    uint32_t U32()
    {
        const uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    // A length byte and that many bytes, each passing the test; a length
    // outside min..max fails before anything is copied.
    template <typename Test>
    std::string Text(size_t min, size_t max, Test allowed)
    {
        const size_t length = U8();
        // pos_ never passes size_, so the subtraction can't wrap. A length byte of 10 with 4 bytes
        // left fails here.
        if (!ok_ || length < min || length > max || length > size_ - pos_) {
            ok_ = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        for (char c : text)
            if (!allowed(static_cast<uint8_t>(c)))
                ok_ = false;
        return ok_ ? text : std::string();
    }
    // A byte that must be at most max.
    uint8_t Bounded(uint8_t max)
    {
        // Returns the value even when it is too large; the caller must check AtEnd before using
        // what it read.
        const uint8_t v = U8();
        if (v > max)
            ok_ = false;
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool IsPrintable(uint8_t ch) { return ch >= 0x20 && ch <= 0x7E; }

void Put(Writer& w, const Hello& m)
{
    for (uint8_t b : Magic)
        w.U8(b);
    w.U16(m.Protocol);
    // Cut to the limit the reader enforces, since a longer text would make the other side refuse
    // the whole message. An empty version encodes but is refused by ReadHello, which wants at
    // least one character. With version "1.0" the hello takes 11 bytes: type 1, magic 4, protocol
    // 2, length 1, text 3.
    w.Text(m.Version.substr(0, MaxVersionLength));
}

void Put(Writer& w, const Setup& m)
{
    w.U8(m.Difficulty);
    w.U8(m.StartLevel);
    w.Text(m.Scenario.substr(0, MaxScenarioLength));
}

void Put(Writer& w, const Name& m) { w.Text(m.Text.substr(0, MaxNameLength)); }

void Put(Writer& w, const BlackDworp& m)
{
    w.U32(m.Sequence);
    w.U8(m.Column);
}

void Put(Writer& w, const TopOut& m) { w.U32(m.HostTimeMs); }
void Put(Writer&, const TopOutSeen&) {}
void Put(Writer& w, const Pause& m) { w.U8(m.Paused ? 1 : 0); }
void Put(Writer&, const Leave&) {}
void Put(Writer&, const StartSeen&) {}
void Put(Writer&, const KeepAlive&) {}
void Put(Writer&, const Rematch&) {}

void Put(Writer& w, const Snapshot& m)
{
    w.U8(m.Round);
    w.U32(m.Sequence);
    w.U32(m.MatchTimeMs);
    // The score travels as its bit pattern and is cast back on reading, so a negative one
    // survives: -1 goes out as 0xFFFFFFFF.
    w.U32(static_cast<uint32_t>(m.Score));
    w.U8(m.PairX);
    w.U16(m.PairY);
    w.U8(m.Orientation);
    w.U8(m.PairColours[0]);
    w.U8(m.PairColours[1]);
    w.U8(m.Appear);
    w.U8(m.Next[0]);
    w.U8(m.Next[1]);
    // The cell count isn't sent; both sides rely on the size of Cells. The fields before it take
    // 22 bytes and each cell adds 2.
    for (const SnapshotCell& cell : m.Cells) {
        w.U8(cell.Colour);
        w.U8(cell.Vanish);
    }
}

template <typename T>
constexpr uint8_t TypeOf()
{
    // A type without a branch of its own falls through to SnapshotType, so a new message needs a
    // line here as well as a Put and a case in Decode.
    if constexpr (std::is_same_v<T, Hello>) return HelloType;
    else if constexpr (std::is_same_v<T, Setup>) return SetupType;
    else if constexpr (std::is_same_v<T, Name>) return NameType;
    else if constexpr (std::is_same_v<T, BlackDworp>) return BlackDworpType;
    else if constexpr (std::is_same_v<T, TopOut>) return TopOutType;
    else if constexpr (std::is_same_v<T, TopOutSeen>) return TopOutSeenType;
    else if constexpr (std::is_same_v<T, Pause>) return PauseType;
    else if constexpr (std::is_same_v<T, Leave>) return LeaveType;
    else if constexpr (std::is_same_v<T, StartSeen>) return StartSeenType;
    else if constexpr (std::is_same_v<T, KeepAlive>) return KeepAliveType;
    else if constexpr (std::is_same_v<T, Rematch>) return RematchType;
    else return SnapshotType;
}

std::optional<Message> ReadHello(Reader& r)
{
    // A wrong byte only marks the reader bad; the reads that follow then do nothing and AtEnd
    // turns the result into nullopt.
    for (uint8_t b : Magic)
        if (r.U8() != b)
            r.Fail();
    Hello m;
    m.Protocol = r.U16();
    m.Version = r.Text(1, MaxVersionLength, IsPrintable);
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadSetup(Reader& r)
{
    Setup m;
    m.Difficulty = r.Bounded(2);
    m.StartLevel = r.Bounded(5);
    m.Scenario = r.Text(1, MaxScenarioLength, IsPrintable);
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadName(Reader& r)
{
    Name m;
    // Unlike the version and scenario, a name may be empty. Its characters must pass
    // IsNameCharacter, a different test from IsPrintable.
    m.Text = r.Text(0, MaxNameLength, [](uint8_t ch) { return IsNameCharacter(ch); });
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadBlackDworp(Reader& r)
{
    BlackDworp m;
    m.Sequence = r.U32();
    m.Column = r.Bounded(Columns - 1);
    // Sequence 0 is refused, so valid black dworps are numbered from 1.
    if (m.Sequence == 0)
        r.Fail();
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadTopOut(Reader& r)
{
    TopOut m;
    m.HostTimeMs = r.U32();
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadPause(Reader& r)
{
    Pause m;
    // Only 0 and 1 are accepted; 2 fails instead of counting as paused.
    m.Paused = r.Bounded(1) == 1;
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

std::optional<Message> ReadSnapshot(Reader& r)
{
    Snapshot m;
    m.Round = r.U8();
    m.Sequence = r.U32();
    m.MatchTimeMs = r.U32();
    m.Score = static_cast<int32_t>(r.U32());
    // PairX, the orientation and the colours are bounded one by one here; whether they fit
    // together can only be judged after the whole message is read.
    m.PairX = r.Bounded(Columns - 1);
    m.PairY = r.U16();
    m.Orientation = r.Bounded(3);
    m.PairColours[0] = r.Bounded(MaxPairColour);
    m.PairColours[1] = r.Bounded(MaxPairColour);
    m.Appear = r.Bounded(MaxAppear);
    m.Next[0] = r.Bounded(MaxPairColour);
    m.Next[1] = r.Bounded(MaxPairColour);
    for (SnapshotCell& cell : m.Cells) {
        cell.Colour = r.Bounded(MaxColour);
        cell.Vanish = r.Bounded(MaxVanish);
    }
    // The second dworp stands inside the well and a standing pair above the floor.
    const bool vertical = m.Orientation == 0 || m.Orientation == 2;
    // In orientations 0 and 2 the limit is one row, 256 units, lower, which leaves room for the
    // second dworp of the pair.
    if (m.PairY > (vertical ? MaxPairY - 256 : MaxPairY))
        r.Fail();
    // Orientation 1 needs a free column to the left and 3 one to the right, so the outermost
    // column on that side is refused.
    if ((m.Orientation == 1 && m.PairX == 0) || (m.Orientation == 3 && m.PairX == Columns - 1))
        r.Fail();
    return r.AtEnd() ? std::optional<Message>(m) : std::nullopt;
}

} // namespace

Channel ChannelOf(const Message& message)
{
    // Decode applies the same split between channels, so a message moved to the other channel must
    // be changed in both places or the receiver drops it.
    return std::holds_alternative<Snapshot>(message) || std::holds_alternative<KeepAlive>(message) ? Unreliable : Reliable;
}

std::vector<uint8_t> Encode(const Message& message)
{
    return std::visit(
        [](const auto& m) {
            // decay_t strips the const reference so that TypeOf compares plain message types;
            // overload resolution then picks the Put for the same type.
            Writer w(TypeOf<std::decay_t<decltype(m)>>());
            Put(w, m);
            return w.Take();
        },
        message);
}

std::optional<Message> Decode(const uint8_t* data, size_t size, uint8_t channel)
{
    // Size 0 must be ruled out first, since the type byte is read and size - 1 would wrap.
    if (data == nullptr || size == 0 || channel >= ChannelCount)
        return std::nullopt;
    Reader r(data + 1, size - 1);
    const uint8_t type = data[0];
    // True when type and channel disagree, in either direction: a snapshot on the reliable channel
    // is refused, and so is a pause on the unreliable one.
    if ((type == SnapshotType || type == KeepAliveType) != (channel == Unreliable))
        return std::nullopt;
    switch (type) {
    case HelloType: return ReadHello(r);
    case SetupType: return ReadSetup(r);
    case NameType: return ReadName(r);
    case BlackDworpType: return ReadBlackDworp(r);
    case TopOutType: return ReadTopOut(r);
    // Messages without fields must be exactly their type byte; at size 2 AtEnd is false and the
    // message is refused.
    case TopOutSeenType: return r.AtEnd() ? std::optional<Message>(TopOutSeen{}) : std::nullopt;
    case PauseType: return ReadPause(r);
    case LeaveType: return r.AtEnd() ? std::optional<Message>(Leave{}) : std::nullopt;
    case SnapshotType: return ReadSnapshot(r);
    case StartSeenType: return r.AtEnd() ? std::optional<Message>(StartSeen{}) : std::nullopt;
    case KeepAliveType: return r.AtEnd() ? std::optional<Message>(KeepAlive{}) : std::nullopt;
    case RematchType: return r.AtEnd() ? std::optional<Message>(Rematch{}) : std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace NetProtocol
