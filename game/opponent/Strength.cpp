/*
 * Turns a strength into its name and back, and picks one from a Player 2 choice. StrengthNamed
 * compares with what StrengthName returns, so the spelling sits in one place and a match must be
 * exact, case included.
 */
#include "Strength.h"

const char* StrengthName(Strength strength)
{
    switch (strength) {
    case Strength::Easy:
        return "easy";
    case Strength::Normal:
        return "normal";
    case Strength::Hard:
        return "hard";
    }
    return "";
}

std::optional<Strength> StrengthNamed(const std::string& name)
{
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard})
        if (name == StrengthName(s))
            return s;
    return std::nullopt;
}

std::optional<Strength> StrengthFor(Player2Control control)
{
    switch (control) {
    case Player2Control::ComputerEasy:
        return Strength::Easy;
    case Player2Control::ComputerNormal:
        return Strength::Normal;
    case Player2Control::ComputerHard:
        return Strength::Hard;
    // Listed without a default, so compilers that check switches can warn when a new choice is
    // added.
    case Player2Control::Person:
    case Player2Control::OnlineHost:
    case Player2Control::OnlineJoin:
        break;
    }
    return std::nullopt;
}
