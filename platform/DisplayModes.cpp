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

} // namespace

std::vector<Mode> PrimaryDisplayModes()
{
    std::vector<Mode> modes;
    // The caller may be another toolkit's program: leave its signal handling alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return modes;
    for (int i = 0;; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        modes.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), BitsOf(mode.format),
            static_cast<uint32_t>(mode.refresh_rate)});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

} // namespace Displays
