#pragma once

// The long-lived services the rules call: menu, high score lists, the
// players' text and star effects and the sound system. The game's start-up
// creates them; dworpsim, the tests and the benchmarks create them the same
// way without a window. CreateServices makes only those still missing, so a
// menu made earlier stays.
void CreateServices();
void DestroyServices();
