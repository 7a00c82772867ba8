#pragma once

// The long-lived services the rules call: menu, high score lists, the
// players' text and star effects and the sound system. The game's start-up
// creates them; dworpsim, the tests and the benchmarks create them the same
// way without a window. CreateServices makes only those still missing, so a
// menu made earlier stays.
void CreateServices();
void DestroyServices();

// Puts the play flags (game over, pause, name entry, two-player, key
// bindings) and the drawing choices back to their values at program start,
// for a fresh headless game. The game object's own play state starts fresh
// with the object. The window's, language's and fonts' globals are the
// program's, not a game's, and stay.
void ResetGameGlobals();
