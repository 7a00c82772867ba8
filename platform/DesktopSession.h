#pragma once

struct SDL_Window;

// The desktop session around the game going away: a hang-up (SIGHUP, as a
// logout or a closed terminal sends it) and a lost connection to the X
// server. Either asks the program to close as a window close would, so
// that it saves what it holds and ends with exit code 0.
namespace DesktopSession {

// Installs the SIGHUP handler; once per process.
void WatchHangUp();
// Keeps the program running when the X connection of the window breaks:
// every later call on that connection does nothing instead of ending the
// process. Does nothing under another video driver.
void WatchDisplayOf(SDL_Window* window);

// What ended the session, or null while it goes on.
const char* Ended();
// The window's X connection is broken: nothing may wait on it any more.
bool DisplayLost();

} // namespace DesktopSession
