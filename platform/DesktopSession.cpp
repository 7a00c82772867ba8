#include "DesktopSession.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <csignal>

namespace DesktopSession {
namespace {

volatile std::sig_atomic_t hungUp = 0;
std::atomic<bool> displayLost{false};

void OnHangUp(int) { hungUp = 1; }

#if defined(SDL_VIDEO_DRIVER_X11)
Display* watched = nullptr;

// Xlib's own handler ends the process; the game still has its lists and the
// recording to save. Returning hands over to the exit handler below.
int NoteBrokenConnection(Display* display)
{
    if (display == watched)
        displayLost = true;
    return 0;
}

// Returning leaves the connection marked broken: every later call on it
// returns at once.
void KeepRunning(Display*, void*) { displayLost = true; }
#endif

} // namespace

void WatchHangUp()
{
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

void WatchDisplayOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    watched = info.info.x11.display;
    XSetIOErrorHandler(NoteBrokenConnection);
    XSetIOErrorExitHandler(watched, KeepRunning, nullptr);
#else
    (void)window;
#endif
}

bool DisplayLost() { return displayLost; }

const char* Ended()
{
    if (hungUp)
        return "hang-up signal";
    if (displayLost)
        return "lost the connection to the display";
    return nullptr;
}

} // namespace DesktopSession
