#pragma once

#include <string>

// The game's texts are single-byte Windows-1252; the desktop speaks UTF-8.
namespace TextCodec {

// Every byte has a form (NUL and the undefined 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D become the control characters U+0000, U+0081 ...), so
// Utf8ToCp1252(Cp1252ToUtf8(x)) == x for any x.
std::string Cp1252ToUtf8(const std::string& text);
// Characters without a Windows-1252 form are dropped.
std::string Utf8ToCp1252(const std::string& text);
// Little-endian UTF-16 code units; a trailing odd byte is ignored.
std::string Utf16LeToCp1252(const std::string& bytes);

} // namespace TextCodec
