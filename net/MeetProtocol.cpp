/*
 * Translates meeting messages to and from datagrams, and match codes to and from text and
 * endpoints. Encode writes the mark, the version, a type byte and then the body; Decode accepts
 * only that layout and yields nothing for any other input, so a change to one needs the same
 * change in the other. Codes come in two lengths: MakeCode draws the short kind from random
 * numbers, while DirectCode packs an address and port into the long kind, which DirectEndpoint
 * unpacks. NormalizeCode brings typed text into the form both kinds are stored in.
 */
#include "MeetProtocol.h"

#include <cstring>

namespace MeetProtocol {

// A character's position is its digit value, so 'A' is 0, 'C' is 1 and '9' is 21. Reordering them
// would make existing direct codes decode to other endpoints.
const char Alphabet[] = "ACDEFGHJKMNPRTWXY34679";
// sizeof counts the terminating null too, hence the minus one.
static_assert(sizeof Alphabet - 1 == AlphabetSize);

namespace {

constexpr uint8_t Mark[4] = {0x0F, 0xFE, 'D', 'M'};

// These values travel as the sixth byte of a datagram. They count up from 1 in order, so a type
// inserted in the middle would renumber those after it and break the exchange with programs using
// the old numbers.
enum Type : uint8_t {
    AnnounceType = 1,
    CodeGivenType,
    LookupType,
    PeerAtType,
    UnknownType,
    PunchType,
    RelayStartType,
    LimitedType,
    ReleaseType,
};

// The digit value of c, or -1 when it is not in the alphabet. strchr also finds the terminating
// null, so without the '\0' test that character would count as digit 22.
int DigitOf(char c)
{
    const char* at = std::strchr(Alphabet, c);
    return c != '\0' && at != nullptr ? static_cast<int>(at - Alphabet) : -1;
}

bool IsCode(const std::string& text)
{
    if (text.size() != CodeLength)
        return false;
    for (char c : text)
        if (DigitOf(c) < 0)
            return false;
    return true;
}

// High byte first, whatever the machine's own order: 0x1234 goes out as 0x12, 0x34. Get16 reads it
// back the same way.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v >> 16));
    Put16(out, static_cast<uint16_t>(v));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The cast comes before the shift because a uint16_t would be promoted to int, where a high
// address byte of 128 or more does not fit.
uint32_t Get32(const uint8_t* p) { return static_cast<uint32_t>(Get16(p)) << 16 | Get16(p + 2); }

// Joins several lambdas into one callable so that std::visit picks the one for the message's type.
// A Message alternative that no lambda takes stops the build.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The check character of a direct code: a weighted sum, so that a swapped
// or mistyped character is caught.
int CheckDigit(const std::string& digits)
{
    // Weights start at 1 for the first digit: "AC" gives 1*0 + 2*1 = 2, while "CA" gives 1*1 + 2*0
    // = 1. Each character must already be known to be in the alphabet, or DigitOf adds a -1.
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        sum += static_cast<int>(i + 1) * DigitOf(digits[i]);
    return sum % static_cast<int>(AlphabetSize);
}

} // namespace

bool IsMeetDatagram(const uint8_t* data, size_t size)
{
    // The size test comes first so that memcmp does not read past a short datagram.
    return size >= sizeof Mark && std::memcmp(data, Mark, sizeof Mark) == 0;
}

std::vector<uint8_t> Encode(const Message& message)
{
    std::vector<uint8_t> out(Mark, Mark + sizeof Mark);
    out.push_back(Version);
    std::visit(Overloaded{
                   [&](const Announce&) { out.push_back(AnnounceType); },
                   [&](const CodeGiven& m) {
                       out.push_back(CodeGivenType);
                       out.insert(out.end(), m.Code.begin(), m.Code.end());
                       Put16(out, m.Seconds);
                   },
                   [&](const Lookup& m) {
                       out.push_back(LookupType);
                       out.insert(out.end(), m.Code.begin(), m.Code.end());
                   },
                   [&](const PeerAt& m) {
                       out.push_back(PeerAtType);
                       Put32(out, m.Where.Address);
                       Put16(out, m.Where.Port);
                   },
                   [&](const Unknown&) { out.push_back(UnknownType); },
                   [&](const Punch&) { out.push_back(PunchType); },
                   [&](const RelayStart&) { out.push_back(RelayStartType); },
                   [&](const Limited&) { out.push_back(LimitedType); },
                   [&](const Release&) { out.push_back(ReleaseType); },
               },
        message);
    return out;
}

// Each type demands its exact body length, so a truncated or padded datagram is refused. Encode
// does not check values: a CodeGiven with zero seconds or a PeerAt with a zero address or port can
// be written but is not read back.
std::optional<Message> Decode(const uint8_t* data, size_t size)
{
    // The size limits are tested before any byte is read, which keeps the accesses to data[4] and
    // data[5] in bounds.
    if (data == nullptr || size < HeaderSize || size > MaxMessageSize || !IsMeetDatagram(data, size) ||
        data[4] != Version)
        return std::nullopt;
    const uint8_t* body = data + HeaderSize;
    const size_t length = size - HeaderSize;
    switch (data[5]) {
    case AnnounceType:
        if (length == 0)
            return Announce{};
        break;
    case CodeGivenType:
        // The code is followed by two bytes of seconds.
        if (length == CodeLength + 2) {
            std::string code(reinterpret_cast<const char*>(body), CodeLength);
            const uint16_t seconds = Get16(body + CodeLength);
            if (IsCode(code) && seconds > 0)
                return CodeGiven{std::move(code), seconds};
        }
        break;
    case LookupType:
        if (length == CodeLength) {
            std::string code(reinterpret_cast<const char*>(body), CodeLength);
            if (IsCode(code))
                return Lookup{std::move(code)};
        }
        break;
    case PeerAtType:
        // Four bytes of address and two of port.
        if (length == 6) {
            const Endpoint where{Get32(body), Get16(body + 4)};
            if (where.Address != 0 && where.Port != 0)
                return PeerAt{where};
        }
        break;
    case UnknownType:
        if (length == 0)
            return Unknown{};
        break;
    case PunchType:
        if (length == 0)
            return Punch{};
        break;
    case RelayStartType:
        if (length == 0)
            return RelayStart{};
        break;
    case LimitedType:
        if (length == 0)
            return Limited{};
        break;
    case ReleaseType:
        if (length == 0)
            return Release{};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Drops dashes and spaces and raises small letters, so "ac-d" is collected as "ACD". The result is
// empty when a character is outside the alphabet, the length fits neither kind, or a long code
// does not decode.
std::string NormalizeCode(const std::string& typed)
{
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (DigitOf(c) < 0 || code.size() >= DirectCodeLength)
            return {};
        code += c;
    }
    if (code.size() == CodeLength || (code.size() == DirectCodeLength && DirectEndpoint(code)))
        return code;
    return {};
}

std::string ShowCode(const std::string& code)
{
    // Short codes are shown in groups of three, others in groups of four. A dash goes in only
    // before a further character, and NormalizeCode takes it out again.
    const size_t group = code.size() == CodeLength ? 3 : 4;
    std::string shown;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && i % group == 0)
            shown += '-';
        shown += code[i];
    }
    return shown;
}

std::string MakeCode(const uint32_t (&random)[CodeLength])
{
    std::string code;
    // The remainder picks the character: 23 % 22 is 1, which gives 'C'.
    for (uint32_t r : random)
        code += Alphabet[r % AlphabetSize];
    return code;
}

std::string DirectCode(const Endpoint& where)
{
    // The address fills bits 16 to 47 and the port the low 16, making one 48-bit number to be
    // written in base 22.
    uint64_t value = static_cast<uint64_t>(where.Address) << 16 | where.Port;
    std::string digits(DirectCodeLength - 1, Alphabet[0]);
    // Filled from the last digit backwards, since each remainder is the lowest digit left. A value
    // of 23 ends in "CC", as 1*22 + 1.
    for (size_t i = digits.size(); i-- > 0;) {
        digits[i] = Alphabet[value % AlphabetSize];
        value /= AlphabetSize;
    }
    return digits + Alphabet[CheckDigit(digits)];
}

std::optional<Endpoint> DirectEndpoint(const std::string& code)
{
    if (code.size() != DirectCodeLength)
        return std::nullopt;
    uint64_t value = 0;
    // Stops before the last character, which is the check character and not part of the value.
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        const int digit = DigitOf(code[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * AlphabetSize + static_cast<uint64_t>(digit);
    }
    const std::string digits = code.substr(0, DirectCodeLength - 1);
    // The digits may spell a number beyond 48 bits, which no address and port produce.
    if (DigitOf(code.back()) != CheckDigit(digits) || value >> 48 != 0)
        return std::nullopt;
    const Endpoint where{static_cast<uint32_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFF)};
    if (where.Address == 0 || where.Port == 0)
        return std::nullopt;
    return where;
}

// The top byte comes first in the dotted text. Shifts bind tighter than &, so each part is shifted
// down and then masked to 0..255.
std::string AddressText(uint32_t a)
{
    return std::to_string(a >> 24) + '.' + std::to_string(a >> 16 & 255) + '.' + std::to_string(a >> 8 & 255) + '.' +
        std::to_string(a & 255);
}

std::string EndpointText(const Endpoint& where) { return AddressText(where.Address) + ':' + std::to_string(where.Port); }

} // namespace MeetProtocol
