#include "Player2Choices.h"

#include <iterator>

namespace {

constexpr Player2Choice Choices[] = {
    {Player2Control::Person, "opponent_person"},
    {Player2Control::OnlineHost, "online_host"},
    {Player2Control::OnlineJoin, "online_join"},
};

} // namespace

std::span<const Player2Choice> Player2Choices() { return Choices; }

int Player2ChoiceIndex(Player2Control control)
{
    for (size_t i = 0; i < std::size(Choices); ++i)
        if (Choices[i].Control == control)
            return static_cast<int>(i);
    return 0;
}
