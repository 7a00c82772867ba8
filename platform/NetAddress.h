#pragma once

#include <cstdint>
#include <string>

// Addresses as players type them for an online match.
namespace NetAddress {

// A port 1..65535 written in decimal digits only.
bool ParsePort(const std::string& text, uint16_t& port);
// "HOST" or "HOST:PORT": a host name or IPv4 number of letters, digits,
// dots and hyphens, at most 253 characters; defaultPort when none is given.
bool ParseHostAndPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port);
// The characters the address page takes.
bool IsAddressCharacter(uint8_t ch);

} // namespace NetAddress
