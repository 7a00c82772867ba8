#pragma once

// The long-lived services the rules call: menu, high score lists, the
// players' text and star effects and the sound system. The game's start-up
// creates them; dworpsim, the tests and the benchmarks create them the same
// way without a window. CreateServices makes only those still missing, so a
// menu made earlier stays.
void CreateServices();
void DestroyServices();

// Puts the game's shared flags (game over, pause, name entry, two-player,
// key bindings) back to their values at program start, for a fresh headless game.
void ResetGameGlobals();
