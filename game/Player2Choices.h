#pragma once

#include <cstdint>
#include <span>

// Who plays the right-hand side of a two-player match.
enum class Player2Control : uint8_t { Person, OnlineHost, OnlineJoin };

// One value of the new-game page's "Player 2" row.
struct Player2Choice {
    Player2Control Control;
    const char* Texture; // the value's picture on the new-game page
};

// The row's values in the order Left and Right step through them; the
// first is the default.
std::span<const Player2Choice> Player2Choices();

// The index of the first choice with this control, or 0.
int Player2ChoiceIndex(Player2Control control);
