#pragma once

#include <cstdint>
#include <span>
#include <string>

// Who plays the right-hand side of a two-player match: a person at the
// keyboard, the computer, or a player on another computer (online, hosting
// the match or joining one).
enum class Player2Control : uint8_t { Person, ComputerEasy, ComputerNormal, ComputerHard, OnlineHost, OnlineJoin };

// One value of the new-game page's "Player 2" row.
struct Player2Choice {
    Player2Control Control;
    const char* IniValue; // dworp.ini [player2] opponent
    const char* Texture;  // the value's picture on the new-game page
};

// The row's values in the order Left and Right step through them; the
// first is the default.
std::span<const Player2Choice> Player2Choices();

// The index of the choice an ini value names, ignoring case; 0 (a person)
// for any other value.
int Player2ChoiceIndex(const std::string& iniValue);
// The index of the first choice with this control, or 0.
int Player2ChoiceIndex(Player2Control control);
