/*
 * Checks typed addresses and splits them into host and port by their characters alone, without
 * looking anything up. The output arguments are written only on success.
 */
#include "NetAddress.h"

#include <algorithm>

namespace NetAddress {

constexpr size_t MaxHostLength = 253;

bool ParsePort(const std::string& text, uint16_t& port)
{
    // At most five digits keeps stoi within int, so it cannot throw; "00080" passes as 80, while
    // "000080" is refused.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int value = std::stoi(text);
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool IsAddressCharacter(uint8_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '.' || ch == ':' ||
        ch == '-';
}

bool ParseHostAndPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port)
{
    // Cuts at the first colon, so "a:1:2" leaves "1:2" as the port and fails, as does "a:" with
    // its empty one.
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    uint16_t number = defaultPort;
    if (colon != std::string::npos && !ParsePort(text.substr(colon + 1), number))
        return false;
    if (name.empty() || name.size() > MaxHostLength || name.front() == '-' || name.front() == '.')
        return false;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return IsAddressCharacter(static_cast<uint8_t>(c)) && c != ':'; }))
        return false;
    host = name;
    port = number;
    return true;
}

} // namespace NetAddress
