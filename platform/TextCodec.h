#pragma once

#include <string>

// The game's texts are single-byte Windows-1252; the desktop speaks UTF-8.
namespace TextCodec {

std::string Cp1252ToUtf8(const std::string& text);
// Characters without a Windows-1252 form are dropped.
std::string Utf8ToCp1252(const std::string& text);
// Little-endian UTF-16 code units; a trailing odd byte is ignored.
std::string Utf16LeToCp1252(const std::string& bytes);

} // namespace TextCodec
