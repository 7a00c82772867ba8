#pragma once

#include "GamePads.h"

#include <cstdint>

// What a game controller's button means: the key it stands for. A pad
// drives the game through the same key path as the keyboard.
//
// While a game is played the first pad (slot 0) is player 1 and the second
// player 2: left and right move, down drops one row, A rotates, X rotates
// the other way, B drops at once; those act through the player's own key
// bindings. Start is the pause key and Back the Escape key, on any pad. Everywhere else (menu, name
// entry, end of a game) any pad navigates: the directions are the cursor
// keys, A and Start are Enter, B and Back are Escape.
enum class PadContext { Navigate, Play };

// Play while a game runs and takes moves, Navigate otherwise.
PadContext CurrentPadContext();
// The virtual-key code, or 0 when the button does nothing there.
uint16_t PadKey(PadContext context, int slot, PadButton button);
