#include "DesktopSession.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace DesktopSession {
namespace {

volatile std::sig_atomic_t hungUp = 0;
std::function<int()> displayLost;
std::thread::id windowThread;

void OnHangUp(int) { hungUp = 1; }

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handler calls exit(), which runs the destructors of a program
// whose renderer threads are still drawing: a crash, and nothing saved.
int OnBrokenConnection(Display*)
{
    int code = 0;
    // Another thread's call only learns of it; the window's thread saves.
    if (std::this_thread::get_id() == windowThread && displayLost) {
        const std::function<int()> handler = std::move(displayLost);
        displayLost = nullptr;
        code = handler();
    }
    std::fflush(nullptr);
    _exit(code);
}
#endif

} // namespace

void WatchHangUp()
{
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

const char* Ended() { return hungUp ? "hang-up signal" : nullptr; }

void WatchDisplayOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    windowThread = std::this_thread::get_id();
    XSetIOErrorHandler(OnBrokenConnection);
#else
    (void)window;
#endif
}

void SetDisplayLostHandler(std::function<int()> handler) { displayLost = std::move(handler); }

} // namespace DesktopSession
