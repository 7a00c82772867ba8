#pragma once

#include "Dworpatron_Global.h"

// The story intro's wait in the game: Escape, then Enter, read from the
// keyboard's current state and the game controllers' (B or Back, A or Start). A key counts once it has been seen released,
// so the Enter that chose the menu item does not also start the level. A
// request to close the window ends the wait like Escape and stays queued,
// so the main loop then closes the program.
IntroKeyPoller KeyboardIntroPoller();
