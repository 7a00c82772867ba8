#pragma once

#include "Player2Choices.h"

#include <cstdint>
#include <optional>
#include <string>

// How well the computer plays.
enum class Strength : uint8_t { Easy, Normal, Hard };

// "easy", "normal" or "hard".
const char* StrengthName(Strength strength);
// The strength a name gives, or nothing.
std::optional<Strength> StrengthNamed(const std::string& name);
// The computer's strength for a "Player 2" choice; nothing for a person.
std::optional<Strength> StrengthFor(Player2Control control);
