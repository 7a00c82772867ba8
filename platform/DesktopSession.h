#pragma once

#include <functional>

struct SDL_Window;

// The desktop session around the game going away: a hang-up (SIGHUP, as a
// logout or a closed terminal sends it) and a lost connection to the X
// server.
namespace DesktopSession {

// A hang-up asks the program to close as a window close would (the loop
// sees Ended()). Installs the SIGHUP handler; once per process.
void WatchHangUp();
// What ended the session, or null while it goes on.
const char* Ended();

// The X connection of the window breaking ends the process at once: nothing
// of the window or its rendering context can be used or freed any more, and
// the renderer itself may stumble over the broken connection. First the
// handler saves what the program holds, touching no window and no GL, and
// answers the exit code. Does nothing under another video driver.
void WatchDisplayOf(SDL_Window* window);
void SetDisplayLostHandler(std::function<int()> handler);

} // namespace DesktopSession
