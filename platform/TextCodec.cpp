/*
 * Converts text between Windows-1252 and UTF-8, and from UTF-16 to Windows-1252, with code points
 * as the step between. One table covers bytes 0x80..0x9F: it is indexed on the way out to UTF-8
 * and searched on the way back, while the other bytes equal their code points. Input that is
 * malformed or has no single-byte form is dropped without an error, so a result can be shorter
 * than its source.
 */
#include "TextCodec.h"

#include <cstdint>

namespace TextCodec {
namespace {

// Code points of 0x80..0x9F. The five bytes Windows-1252 leaves undefined
// stand for the control characters of the same number, as the system's own
// conversion does, so every byte has a form and comes back unchanged.
constexpr uint16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes the lead byte with the length in its top bits, then six bits per following byte: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int Cp1252Byte(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (high[i] == cp)
            return 0x80 + i;
    return -1;
}

} // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    // Unsigned, because a signed char would turn bytes from 0x80 up negative and miss the table.
    for (unsigned char c : text)
        AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c);
    return out;
}

std::string Utf8ToCp1252(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length; 0 marks a byte that can't start a sequence.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            ++i; // stray byte
            continue;
        }
        // Strips the length bits from the lead byte: the mask is 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool valid = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            valid = valid && (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A broken sequence gives up only its first byte, so what follows is read afresh: C3 41
        // still yields "A".
        i += valid ? len : 1;
        const int byte = valid ? Cp1252Byte(cp) : -1;
        if (byte >= 0)
            out += static_cast<char>(byte);
    }
    return out;
}

std::string Utf16LeToCp1252(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The casts to uint8_t keep high bytes from being sign-extended. Bytes AC 20 make 0x20AC,
        // which becomes byte 0x80.
        const uint32_t unit = static_cast<uint8_t>(bytes[i]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        // Surrogates only build characters beyond the single-byte range.
        if (unit >= 0xD800 && unit < 0xE000)
            continue;
        const int byte = Cp1252Byte(unit);
        if (byte >= 0)
            out += static_cast<char>(byte);
    }
    return out;
}

} // namespace TextCodec
