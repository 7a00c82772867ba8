/*
 * Holds the one table that links each kind of second player to its ini value and its picture. The
 * menu can walk it as a span, while the two lookups turn an ini value or a control into an index.
 * Both fall back to entry 0, so an index from here is always valid.
 */
#include "Player2Choices.h"

#include "SettingsSchema.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

using SettingsSchema::OpponentValues;
constexpr Player2Choice Choices[] = {
    {Player2Control::Person, OpponentValues[0], "opponent_person"},
    {Player2Control::ComputerEasy, OpponentValues[1], "opponent_easy"},
    {Player2Control::ComputerNormal, OpponentValues[2], "opponent_normal"},
    {Player2Control::ComputerHard, OpponentValues[3], "opponent_hard"},
    {Player2Control::OnlineHost, OpponentValues[4], "online_host"},
    {Player2Control::OnlineJoin, OpponentValues[5], "online_join"},
};
// Only the counts are compared: the entries pair up with OpponentValues by position, so a
// reordering there must be repeated here.
static_assert(std::size(Choices) == std::size(OpponentValues));

bool SameIgnoringCase(const std::string& a, const char* b)
{
    const std::string other = b;
    // Sizes are compared first so that std::equal never reads past the shorter text; the casts
    // keep negative chars out of std::tolower, which is undefined for them.
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::span<const Player2Choice> Player2Choices() { return Choices; }

int Player2ChoiceIndex(const std::string& iniValue)
{
    for (size_t i = 0; i < std::size(Choices); ++i)
        if (SameIgnoringCase(iniValue, Choices[i].IniValue))
            return static_cast<int>(i);
    return 0;
}

int Player2ChoiceIndex(Player2Control control)
{
    for (size_t i = 0; i < std::size(Choices); ++i)
        if (Choices[i].Control == control)
            return static_cast<int>(i);
    return 0;
}
