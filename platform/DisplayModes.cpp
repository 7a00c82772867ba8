#include "DisplayModes.h"

#include <SDL.h>

namespace Displays {

namespace {

uint32_t BitsOf(uint32_t format)
{
    const uint32_t bits = SDL_BITSPERPIXEL(format);
    // X servers call the 32-bit modes depth 24; the padding byte is still there.
    if (bits == 24 && SDL_BYTESPERPIXEL(format) == 4)
        return 32;
    return bits;
}

Mode ModeOf(const SDL_DisplayMode& mode)
{
    return {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), BitsOf(mode.format),
        static_cast<uint32_t>(mode.refresh_rate)};
}

// The caller may be another toolkit's program: leave its signal handling alone.
bool StartVideo()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

std::vector<Mode> PrimaryDisplayModes()
{
    std::vector<Mode> modes;
    if (!StartVideo())
        return modes;
    for (int i = 0;; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        modes.push_back(ModeOf(mode));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

std::optional<Mode> DesktopMode()
{
    if (!StartVideo())
        return std::nullopt;
    SDL_DisplayMode mode{};
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return known ? std::optional<Mode>(ModeOf(mode)) : std::nullopt;
}

std::optional<std::string> MissingDisplay()
{
    // Asked by name, so that neither SDL_VIDEODRIVER nor SDL's fallback to
    // drivers that draw nowhere can answer for the desktop.
    std::string reasons;
    for (const char* driver : {"x11", "wayland"}) {
        if (SDL_VideoInit(driver) == 0) {
            SDL_VideoQuit();
            return std::nullopt;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    return "No display found: a graphical desktop (X11 or Wayland) is needed; DISPLAY and WAYLAND_DISPLAY "
           "are not set or cannot be opened (" + reasons + ").";
}

} // namespace Displays
