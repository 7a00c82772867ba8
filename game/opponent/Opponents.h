#pragma once

#include "Strength.h"

#include <cstdint>

class TDworpatron;
class TOpponent;

// The computer players of the game. The menu seats one when a match
// against the computer starts; the main loop and dworpsim let the seated
// ones act once after every frame.
namespace Opponents {

// Seats the computer at player p's side: from now on it presses p's keys,
// and the keyboard's presses of them are ignored in a match.
void Seat(TDworpatron& game, int p, Strength strength, uint32_t seed);
// Gives player p's keys back to the keyboard.
void Unseat(TDworpatron& game, int p);
// Forgets every seated computer, without a game to tell.
void Clear();
// The computer at player p's side, or null.
TOpponent* At(int p);
// Lets every seated computer look at the game and press its keys.
void Act(TDworpatron& game);
// A seed for a computer of the game's own, from the clock.
uint32_t FreshSeed();

} // namespace Opponents
